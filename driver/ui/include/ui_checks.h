// What the property pages ask of the machine: whether a path names a directory, and whether
// the user may change the machine-wide settings in the registry.
#pragma once

#include <windows.h>

// 1 when the path names a directory; 0 for a null path, a file or nothing there. The path's
// attributes are read: the process's current directory, which every thread shares, stays put.
[[nodiscard]] int Path_IsDirectory(LPCWSTR path);
// 1 when a value can be written into HKEY_LOCAL_MACHINE (the probe value "WriteCheck" is
// written and deleted again), else 0.
[[nodiscard]] int Reg_CanWriteLocalMachine();
// The same probe in the machine's key `subkey` (made where it is missing); null: the root.
[[nodiscard]] int Reg_CanWriteLocalMachineKey(LPCWSTR subkey);
