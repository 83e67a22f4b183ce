// The named items of modeaccess's public interface: stamps, fax senders, paper margins and fax
// addresses kept as record lists in the caller's DdmContext, moved one at a time between a
// record and the current settings through the item record tables.
#pragma once

#include <windows.h>

#include "ddm_context.h"

// Item states in a list's state bytes.
inline constexpr BYTE kDmaItemEmpty = 0, kDmaItemInUse = 1, kDmaItemDeleted = 2;

extern "C" {
// Loads one item into the settings. Kinds 2-4 name it by its ANSI name; kind 5 passes the
// 1-based position in the low 16 bits of `key`.
[[nodiscard]] __declspec(dllexport) int DMA_AccessibleData(DdmContext* context, INT32 kind, const char* key);
// Stores the settings into an item (mode 0: the one `key` names; mode 1: the list's last) and
// names it from `key`.
[[nodiscard]] __declspec(dllexport) int DMA_ApplyData(DdmContext* context, INT32 kind, INT32 mode,
                                                      const char* key);
// Marks an item of kind 2-4 deleted.
[[nodiscard]] __declspec(dllexport) int DMA_DeleteData(DdmContext* context, INT32 kind, const char* name);
// The ANSI name of a record of kind 2-4; a null or short buffer gets the size (-5).
[[nodiscard]] __declspec(dllexport) int DMA_GetNameFromInfo(const void* record, INT32 kind, DWORD* size,
                                                            char* name);
[[nodiscard]] __declspec(dllexport) int DMA_GetFaxAddressNum(const void* dfaxBlock, WORD* count);
// Sets the fax address count to `number`, or with `add` to the current count plus `number`.
[[nodiscard]] __declspec(dllexport) int DMA_SetFaxAddressNum(DdmContext* context, INT32 number, INT32 add);
}
