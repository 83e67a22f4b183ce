// Paths as the property pages take them apart and make them.
#pragma once

#include <windows.h>

// The part of the path after its last backslash, or the whole path; null for a null path.
LPCWSTR Path_FileName(LPCWSTR path);
// Creates every directory along a path of at most 267 characters (existing ones are fine).
// 1 when the whole path names a directory afterwards; 0 for a null or longer path, or when a
// directory could not be made.
int Path_CreateDirectories(LPCWSTR path);
