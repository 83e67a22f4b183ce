// Strings of the resource module the driver reads at run time: path parts, the language ID and
// the name of a user-defined paper.
#pragma once

#include <windows.h>

inline constexpr UINT kStrCustomPaper = 16;
inline constexpr UINT kStrLanguageId = 5146;

// Appends a backslash and string `id` to `path`, taking its length from *room; 0 when the
// string is missing or does not fit.
[[nodiscard]] int ResString_AppendToPath(WORD id, WCHAR* path, int* room);
[[nodiscard]] int ResString_GetLanguageId(SHORT* language);
// "Custom1"-style name of user-defined paper `index` (0-based) into `text` (32 units).
[[nodiscard]] int ResString_CustomPaperName(WORD index, WCHAR* text);
