// The user's per-printer keys that start from a machine-wide seed: opened when they exist,
// else created and filled with a copy of the seed key when the machine has one.
#pragma once

#include <windows.h>

#include "ddd_access.h"
#include "wtext.h"

// The description's machine-wide path (path 0) + "\" + `tail`; false without one.
[[nodiscard]] bool Ddd_MachinePath(DddHandle* description, LPCWSTR tail, WString* path);
// Opens the user key + subkey; when it does not exist, creates it and copies HKLM\seedPath
// into it when that exists (*seeded 1), else leaves it empty (*seeded 0). *existed tells which
// case it was. 1/0; a key made but not filled whole is deleted again.
[[nodiscard]] int UserReg_OpenSeeded(HANDLE printer, DddHandle* description, LPCWSTR subkey, LPCWSTR seedPath, HKEY* key,
                                     int* existed, int* seeded);
