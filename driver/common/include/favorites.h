// The user's favourites of a printer: named, commented device modes with their own paper
// margins, under "Favorite" of the per-printer user key, numbered and listed in display order
// by "UserIndex"; some are made from the description's presets. The ID groups the favourites
// file of the user interface walks.
#pragma once

#include <windows.h>

#include "ddd_access.h"
#include "drvdevmode.h"
#include "paper_margins.h"

inline constexpr DWORD kFavoriteNameUnits = 129;     // 128 characters and the terminator
inline constexpr DWORD kFavoriteCommentUnits = 207;  // 206 and the terminator
inline constexpr DWORD kFavoritePresetFlag = 0;

// Each 1 done, 0 at the first failure (nothing written is taken back).
[[nodiscard]] int Favorite_WriteSel(HANDLE printer, DddHandle* handle, int number, const DrvDevmode* devmode,
                                    LPCWSTR name, LPCWSTR comment, const DWORD* flag);
// The outputs that are given: the working device mode, the name and comment (cut to their
// room) and the flag. A device mode made for another model is taken only when the favourite
// is a preset, whose set is then made again for the current model.
[[nodiscard]] int Favorite_ReadSel(HANDLE printer, DddHandle* handle, DrvDevmode* current, PrinterDataBlock* printerData,
                                   int number, DrvDevmode* devmode, WCHAR* name, WCHAR* comment, DWORD* flag,
                                   WORD indexLength);
[[nodiscard]] int Favorite_WriteIndex(HANDLE printer, DddHandle* handle, const WORD* list, WORD length);
[[nodiscard]] int Favorite_ReadIndex(HANDLE printer, DddHandle* handle, WORD* destination, WORD length);
// The stored device mode (storedSize bytes) in working form: the upgrade's result (0, 1, 2, -1).
[[nodiscard]] int Favorite_ReadDevmode(HANDLE printer, const void* stored, DWORD storedSize, DrvDevmode* out);
// The description's presets stored as favourites (reusing those of the same name); the list
// gains the new numbers.
[[nodiscard]] int Favorite_Add(HANDLE printer, DddHandle* handle, LPCWSTR defaultsName, WORD* index, WORD indexLength);
// The first listed favourite of that flag and exact name; -1 when none.
[[nodiscard]] int Favorite_FindByName(HANDLE printer, DddHandle* handle, DrvDevmode* current, const WORD* index,
                                      WORD indexLength, LPCWSTR name, DWORD flag);

[[nodiscard]] int Favorite_WriteMargin(HANDLE printer, DddHandle* handle, int number, int kind, LPCWSTR valueName,
                                       const PaperMargin* external);
[[nodiscard]] int Favorite_WriteMarginCount(HANDLE printer, DddHandle* handle, int number, DWORD count);
[[nodiscard]] DWORD Favorite_ReadMarginCount(HANDLE printer, DddHandle* handle, int number);
[[nodiscard]] int Favorite_DeleteMargins(HANDLE printer, DddHandle* handle, int number);
[[nodiscard]] int Favorite_OpenMarginKey(HANDLE printer, DddHandle* handle, HKEY* key, int number);
// Stores the margins of every paper of the description that differ from the default.
[[nodiscard]] int Favorite_CopyMargins(HANDLE printer, DddHandle* handle, int registry, int number, int kind);

// The twelve ID groups: private values by rows, bits, NdevData, printer-wide block, public.
[[nodiscard]] int FavConv_GetColumn(WORD group, WORD* area);
[[nodiscard]] WORD FavConv_GetCell(WORD group, WORD index);
