// The user's four margin values per paper: printer-wide in the printer's data
// ("PaperMarginArray"), per user under the printer's user key ("Paper Margin", seeded from the
// machine-wide key), and with each favourite. Callers speak the external order; every stored
// form keeps the stored order, which depends on the margin kind.
#pragma once

#include <windows.h>

#include "ddd_access.h"
#include "drv_results.h"

struct PaperMargin {
    LONG v[4];
};
static_assert(sizeof(PaperMargin) == 16);

inline constexpr LONG kMarginDefault = 46;
inline constexpr DWORD kMarginEntryBytes = 20;
inline constexpr int kMarginToStored = 1, kMarginToExternal = 2;

// The printer-wide array in memory.
struct MarginTable {
    BYTE* entries;  // 20-byte entries: u16 paper, u16 0, the margin
    DWORD bytes;
    DWORD count;
};

// Results (kMargin*): drv_results.h.
MarginTable* PaperMargin_Load(HANDLE printer);
[[nodiscard]] int PaperMargin_Save(HANDLE printer, const MarginTable* table);
int PaperMargin_Free(MarginTable* table);
[[nodiscard]] int PaperMargin_Find(HANDLE printer, const MarginTable* table, WORD paper, PaperMargin* stored);
[[nodiscard]] int PaperMargin_SetEntry(HANDLE printer, MarginTable* table, WORD paper, const PaperMargin* stored);
[[nodiscard]] int PaperMargin_Default(PaperMargin* stored);
[[nodiscard]] int PaperMargin_Convert(int direction, int kind, PaperMargin* stored, PaperMargin* external);
[[nodiscard]] int PaperMargin_FindConverted(HANDLE printer, const MarginTable* table, WORD paper, int kind,
                                            PaperMargin* external);
[[nodiscard]] int PaperMargin_Set(HANDLE printer, MarginTable* table, WORD paper, int kind, const PaperMargin* external);
[[nodiscard]] int PaperMargin_GetDefault(int kind, PaperMargin* external);

// machinePath: the description's machine-wide path (null: read from the description).
[[nodiscard]] int PaperMargin_OpenUserKey(HANDLE printer, DddHandle* handle, LPCWSTR machinePath, HKEY* key,
                                          WCHAR** path);
[[nodiscard]] int PaperMargin_ReadValue(HANDLE printer, DddHandle* handle, LPCWSTR machinePath, WORD paper,
                                        PaperMargin* stored);
[[nodiscard]] int PaperMargin_WriteValue(HANDLE printer, DddHandle* handle, LPCWSTR machinePath, WORD paper,
                                         const PaperMargin* stored);
[[nodiscard]] int PaperMargin_ReadValueConverted(HANDLE printer, DddHandle* handle, LPCWSTR machinePath, WORD paper,
                                                 int kind, PaperMargin* external);
[[nodiscard]] int PaperMargin_WriteValueConverted(HANDLE printer, DddHandle* handle, LPCWSTR machinePath, WORD paper,
                                                  int kind, const PaperMargin* external);
[[nodiscard]] int PaperMargin_DeleteKey(HANDLE printer, DddHandle* handle, int registry, LPCWSTR machinePath);
// The per-user value (only with `registry`), else the table's entry, else the default.
[[nodiscard]] int PaperMargin_Resolve(HANDLE printer, DddHandle* handle, WORD paper, PaperMargin* external,
                                      LPCWSTR machinePath, const MarginTable* table, int registry, int kind);
// One 16-byte stored margin of a favourite's margin key, converted; 1 on success.
[[nodiscard]] int Reg_EnumMarginValue(HKEY key, DWORD index, int kind, WCHAR name[256], PaperMargin* external);
[[nodiscard]] int Reg_ReadMarginValue(HKEY key, LPCWSTR name, int kind, PaperMargin* external);
