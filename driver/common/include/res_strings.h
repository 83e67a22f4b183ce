// Strings of the resource module the driver reads at run time: path parts, the language ID and
// the name of a user-defined paper.
#pragma once

#include <windows.h>

inline constexpr UINT kStrCustomPaper = 16;
inline constexpr UINT kStrLanguageId = 5146;
// The room of a user-defined paper's name, with its terminator.
inline constexpr size_t kCustomPaperNameUnits = 32;

// Appends a backslash and string `id` to `path`, taking its length from *room; 0 when the
// string is missing or does not fit.
[[nodiscard]] int ResString_AppendToPath(WORD id, WCHAR* path, int* room);
[[nodiscard]] int ResString_GetLanguageId(SHORT* language);
// "Custom1"-style name of user-defined paper `index` (0-based) into `text` (kCustomPaperNameUnits):
// string 16 without its trailing digits, then index + 1; a text too long for the number is cut.
// 0 without a buffer.
[[nodiscard]] int ResString_CustomPaperName(WORD index, WCHAR* text);
