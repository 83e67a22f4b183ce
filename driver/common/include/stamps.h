// The user's stamps of a printer (texts printed across the page) under "Stamps" of the
// per-printer user key, seeded from the machine's key or from the six built-in stamps, and the
// geometry that places a turned stamp box on a page, once or tiled.
#pragma once

#include <windows.h>

#include "ddd_access.h"
#include "drv_results.h"
#include "stamp_defaults.h"
#include "wtext.h"

inline constexpr DWORD kStampMax = 32;
inline constexpr DWORD kStampNameUnits = 33;

// Results (kStamp*): drv_results.h.
[[nodiscard]] int Stamps_OpenKey(HKEY* key, HANDLE printer, DddHandle* handle);
[[nodiscard]] int Stamps_CreateDefaults(HKEY* key, HANDLE printer, DddHandle* handle);
[[nodiscard]] int Stamp_IsBuiltin(LPCWSTR name);
// Kind 0 the machine-wide "Stamps" key, kind 1 its "Others".
[[nodiscard]] int Stamps_MachinePath(int kind, DddHandle* handle, WString* path);
// Zero-terminated names ended by an empty one; sizes in bytes.
[[nodiscard]] int Stamps_BuiltinNames(WCHAR* buffer, DWORD* count, DWORD* size);
[[nodiscard]] int Stamps_Count(HANDLE printer, DWORD* count, DddHandle* handle);
[[nodiscard]] int Stamps_Names(HANDLE printer, WCHAR* buffer, DWORD* count, DWORD* size, DddHandle* handle);
[[nodiscard]] int Stamp_Get(HANDLE printer, LPCWSTR name, StampRecord* record, int builtin, DddHandle* handle);
[[nodiscard]] int Stamp_Exists(HANDLE printer, LPCWSTR name, DddHandle* handle);
[[nodiscard]] int Stamp_Delete(HANDLE printer, LPCWSTR name, DddHandle* handle);
[[nodiscard]] int Stamp_CheckName(HANDLE printer, LPCWSTR name, DddHandle* handle, int kind);
[[nodiscard]] int Stamp_Write(HANDLE printer, const StampRecord* record, DddHandle* handle);
[[nodiscard]] int Stamp_Compare(HANDLE printer, const StampRecord* record, DddHandle* handle);

// Where a stamp box lands: the turn, the offset, and for tiling the cell and the tile counts.
struct StampPlacement {
    float m11, m12, m21, m22;
    float offsetX, offsetY;
    float cellWidth, cellHeight;
    WORD across, down;
};
inline constexpr int kStampTurnAboutCentre = 2;
// Placement 0 tiles the page (result: the tile count); else 0x100/0x200/0x300 left, centre,
// right and 1/2/3 top, middle, bottom (result 1). -1 for a missing argument.
[[nodiscard]] int Stamp_Layout(const float page[2], const float box[2], INT16 angle, int mode, WORD placement,
                               StampPlacement* out);
[[nodiscard]] int Stamp_MapPoint(const StampPlacement* placement, const float point[2], DWORD tile, float out[2]);
