// Taking an application's device mode into one of the driver's own: the valid public fields,
// this driver's private part when the incoming record carries it, the paper resolved against
// the spooler's forms and the description's papers, and the settings that depend on those
// brought into agreement. Every incoming device mode is read only within the bytes its caller
// gives, whatever its size words claim.
#pragma once

#include <windows.h>

#include "ddd_access.h"
#include "drvdevmode.h"

// dmFields bits the merge works with.
inline constexpr DWORD kDmOrientation = 0x1, kDmPaperSize = 0x2, kDmPaperLength = 0x4, kDmPaperWidth = 0x8,
                       kDmScale = 0x10, kDmCopies = 0x100, kDmDefaultSource = 0x200, kDmPrintQuality = 0x400,
                       kDmColor = 0x800, kDmDuplex = 0x1000, kDmYResolution = 0x2000, kDmTTOption = 0x4000,
                       kDmCollate = 0x8000, kDmFormName = 0x10000, kDmIcmMethod = 0x800000,
                       kDmIcmIntent = 0x1000000, kDmMediaType = 0x2000000, kDmDitherType = 0x4000000;
inline constexpr DWORD kDmAnyPaper = kDmPaperSize | kDmPaperLength | kDmPaperWidth | kDmFormName;
inline constexpr WORD kPaperUserDefined = 256;
// The smallest incoming device mode the merge reads.
inline constexpr WORD kMergeMinPublic = 188;

// The paper as the resolution sees it: code, size in tenths of a millimetre, form name.
struct PaperDesc {
    WORD code;
    WORD width;
    WORD height;
    WCHAR name[32];
    bool named;
};

// `in` holds `inBytes` bytes (null: nothing to merge, 1). 1/0.
[[nodiscard]] int Devmode_Merge(DddHandle* handle, DrvDevmode* out, const void* in, DWORD inBytes,
                                PrinterDataBlock* printerData, HANDLE printer, WORD request);
// The same with the trace dumps around it and, when the configuration asks for it, the merge
// profile's mapping of the incoming values.
[[nodiscard]] int Devmode_MergeWithRules(DddHandle* handle, DrvDevmode* out, const void* in, DWORD inBytes,
                                         PrinterDataBlock* printerData, HANDLE printer, WORD request);
[[nodiscard]] int Devmode_IsOwn(DddHandle* handle, DrvDevmode* devmode, PrinterDataBlock* printerData);
// `publicSize` is the part of the incoming public area really held.
[[nodiscard]] int Devmode_CheckPublicField(DddHandle* handle, DrvDevmode* in, WORD publicSize,
                                           PrinterDataBlock* printerData, WORD id, WORD request);
// out null: `in` itself is corrected (and, unresolved, given the printer's current paper).
[[nodiscard]] int Paper_Merge(DddHandle* handle, DrvDevmode* out, DrvDevmode* in, PrinterDataBlock* printerData,
                              HANDLE printer, DWORD inputFields);
[[nodiscard]] int Paper_Resolve(DddHandle* handle, PrinterDataBlock* printerData, HANDLE printer,
                                const PaperDesc* paper, PaperDesc* result, DWORD fields, int flag, DrvDevmode* devmode);
[[nodiscard]] int Paper_Normalize(DddHandle* handle, HANDLE printer, DrvDevmode* devmode, PrinterDataBlock* printerData);
[[nodiscard]] int Paper_ResetFromPrinter(DddHandle* handle, DrvDevmode* devmode, PrinterDataBlock* printerData,
                                         HANDLE printer);
// 1 when one of the 20 user paper names stored in the printer-wide block begins `text`.
[[nodiscard]] int UserPaper_NameUsed(DrvDevmode* devmode, PrinterDataBlock* printerData, const WCHAR* text);

// --- dependent settings, each 1/0 ---
[[nodiscard]] int Resolution_Merge(DddHandle* handle, DrvDevmode* out, DrvDevmode* in, PrinterDataBlock* printerData,
                                   WORD request);
[[nodiscard]] int TTOption_Sync(DrvDevmode* devmode, PrinterDataBlock* printerData, WORD which);
[[nodiscard]] int Color_SyncPublic(DrvDevmode* devmode, PrinterDataBlock* printerData);
[[nodiscard]] int Color_FromPair(INT64 value345, INT64 value270);
[[nodiscard]] int Setting_SyncPair52C(DrvDevmode* devmode, PrinterDataBlock* printerData);
[[nodiscard]] int Setting_SyncPair533(DrvDevmode* devmode, PrinterDataBlock* printerData);
[[nodiscard]] int Source_SyncPair(DrvDevmode* devmode, PrinterDataBlock* printerData, INT64 except, WORD from, WORD to);
[[nodiscard]] int Source_SyncToPublic(DrvDevmode* devmode, PrinterDataBlock* printerData);
[[nodiscard]] int Icm_SyncMethod(DrvDevmode* devmode, PrinterDataBlock* printerData);
[[nodiscard]] int Color_MergeByRule(DddHandle* handle, DrvDevmode* out, DrvDevmode* in, PrinterDataBlock* printerData);
// The incoming dmColor into the colour mode (setting 270), as a Windows driver honours an
// application's black-and-white or colour request; 1/0.
[[nodiscard]] int Color_MergePublic(DddHandle* handle, DrvDevmode* out, DrvDevmode* in, PrinterDataBlock* printerData,
                                    WORD request);
[[nodiscard]] int Media_MergeByRule(DddHandle* handle, DrvDevmode* out, PrinterDataBlock* printerData);
[[nodiscard]] int TrayFlags_Summarize(DrvDevmode* devmode, PrinterDataBlock* printerData);
