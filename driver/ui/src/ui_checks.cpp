// Directory and machine-registry probes.
#include "ui_checks.h"

#include "wtext.h"

int Path_IsDirectory(LPCWSTR path) {
    if (!path) return 0;
    const DWORD attributes = GetFileAttributesW(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) ? 1 : 0;
}

int Reg_CanWriteLocalMachine() { return Reg_CanWriteLocalMachineKey(nullptr); }

int Reg_CanWriteLocalMachineKey(LPCWSTR subkey) {
    HKEY machine = nullptr;
    const LSTATUS opened =
        subkey ? RegCreateKeyExW(HKEY_LOCAL_MACHINE, subkey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &machine, nullptr)
               : RegOpenKeyExW(HKEY_LOCAL_MACHINE, nullptr, 0, KEY_SET_VALUE, &machine);
    if (opened != ERROR_SUCCESS) return 0;
    const DWORD one = 1;
    const bool wrote = RegSetValueExW(machine, WTEXT("WriteCheck"), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&one),
                                      sizeof one) == ERROR_SUCCESS;
    // The probe leaves nothing behind; a value it could write it can delete.
    if (wrote) (void)RegDeleteValueW(machine, WTEXT("WriteCheck"));
    RegCloseKey(machine);
    return wrote ? 1 : 0;
}
