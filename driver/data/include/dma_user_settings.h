// The per-user settings record modeaccess exchanges through its public interface: 980 bytes
// (version 3) of printer-data settings at fixed offsets, with the model name; versions 1 and 2
// are accepted on input.
#pragma once

#include <windows.h>

#include "ddm_context.h"

inline constexpr DWORD kUserSettingInfoSize = 980;
inline constexpr DWORD kUserSettingInfoV1Size = 484;
inline constexpr DWORD kUserSettingInfoV2Size = 556;
inline constexpr WORD kUserSettingInfoVersion = 3;
// The owner-source value an older record stands for when the account mode is on.
inline constexpr WORD kUserSettingOldOwnerSource = 7;

extern "C" {
// A null record with `*size` 0 asks for the size (-5 with 980 stored).
[[nodiscard]] __declspec(dllexport) int DMA_GetUserSettingInfo(DdmContext* context, void* record,
                                                               DWORD* size);
// Writes the record's settings (not its model fields); a version other than 1-3 writes none.
[[nodiscard]] __declspec(dllexport) int DMA_SetUserSettingInfo(DdmContext* context, const void* record);
}
