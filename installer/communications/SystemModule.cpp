#include "SystemModule.h"

HMODULE LoadSystemModule(const WCHAR* fileName) {
    WCHAR path[MAX_PATH];
    const UINT n = GetSystemDirectoryW(path, MAX_PATH);
    if (n == 0 || n >= MAX_PATH - 1 || !fileName) return nullptr;
    size_t at = n;
    path[at++] = '\\';
    for (size_t i = 0; fileName[i]; ++i) {
        if (at + 1 >= MAX_PATH) return nullptr;
        path[at++] = fileName[i];
    }
    path[at] = 0;
    return LoadLibraryW(path);
}
