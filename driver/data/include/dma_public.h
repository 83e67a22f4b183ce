// modeaccess's public settings interface: settings named by public ID, read and changed in the
// device mode and printer data block of a caller's DdmContext. Texts cross it as ANSI in the
// system code page, fonts as LOGFONTA. Results are the DMA_* codes of drv_results.h.
#pragma once

#include <windows.h>

#include <cstddef>

#include "ddm_context.h"
#include "dma_public_ids.h"

// Public IDs outside the table: the two texts of the fax-number header.
inline constexpr WORD kDmaIdFaxName = 0xA001;
inline constexpr WORD kDmaIdFaxNote = 0xA002;
// The texts that are stored scrambled: written only, their length can be asked.
inline constexpr WORD kDmaIdScrambledFirst = 0x9001;
inline constexpr WORD kDmaIdScrambledLast = 0x9008;

// Sizes DMA_QueryStructSize answers.
inline constexpr int kDmaStampRecordSize = 308;
inline constexpr int kDmaFaxSenderRecordSize = 706;
inline constexpr int kDmaMarginRecordSize = 20;
inline constexpr int kLogFontASize = 60;

extern "C" {
[[nodiscard]] __declspec(dllexport) int DMA_GetValue(DdmContext* context, WORD publicId, INT32* value);
[[nodiscard]] __declspec(dllexport) int DMA_SetValue(DdmContext* context, WORD publicId, INT32 value);
// `*size` in: the buffer's bytes; a null buffer with 0 asks for the size (-5 with it stored).
[[nodiscard]] __declspec(dllexport) int DMA_GetStringData(DdmContext* context, WORD publicId, char* text,
                                                          DWORD* size);
// `length` is the text's length with its terminator.
[[nodiscard]] __declspec(dllexport) int DMA_SetStringData(DdmContext* context, WORD publicId, const char* text,
                                                          DWORD length);
// As DMA_GetStringData, but the size asked for is that of the text, not of its field.
[[nodiscard]] __declspec(dllexport) int DMA_GetStringData_StrLength(DdmContext* context, WORD publicId,
                                                                    char* text, DWORD* size);
[[nodiscard]] __declspec(dllexport) int DMA_SetStringData_StrLength(DdmContext* context, WORD publicId,
                                                                    const char* text);
[[nodiscard]] __declspec(dllexport) int DMA_GetLogFontData(DdmContext* context, WORD publicId, LOGFONTA* font,
                                                           DWORD* size);
[[nodiscard]] __declspec(dllexport) int DMA_SetLogFontData(DdmContext* context, WORD publicId,
                                                           const LOGFONTA* font, DWORD size);
// Target 1: every setting; 2-5 the record tables of the named items. `pairs` receives two
// words per setting: its public ID and, in bits 0-1, 0 number, 1 text, 2 font.
[[nodiscard]] __declspec(dllexport) int DMA_EnumDMAID_ByTargetInfo(DdmContext* context, INT32 target,
                                                                   WORD* count, INT32* pairs);
[[nodiscard]] __declspec(dllexport) int DMA_QueryStructSize(INT32 kind);
}
