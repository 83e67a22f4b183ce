// The shell's light path helpers.
#pragma once

#include "win/types.h"

#ifdef __cplusplus
extern "C" {
#endif

// The file name part of a path: what follows its last '\', '/' or ':' that is not at the end
// (so "C:\dir\" answers "dir\"); the path itself when it has none; null for a null path.
WINBASEAPI LPWSTR WINAPI PathFindFileNameW(LPCWSTR pszPath);

#ifdef __cplusplus
}
#endif
