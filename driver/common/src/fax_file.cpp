// The fax data file a job may delete at its end.
#include "fax_file.h"

bool FaxFile_IsOurs(const WCHAR* path) {
    if (!path || !path[0]) return false;
    WCHAR temp[MAX_PATH + 1] = {};
    const DWORD n = GetTempPathW(MAX_PATH + 1, temp);
    if (n == 0 || n > MAX_PATH) return false;
    size_t i = 0;
    for (; i < n; ++i) {
        WCHAR a = path[i], b = temp[i];
        if (a >= 'a' && a <= 'z') a = WCHAR(a - 'a' + 'A');
        if (b >= 'a' && b <= 'z') b = WCHAR(b - 'a' + 'A');
        if (a == '/') a = '\\';
        if (b == '/') b = '\\';
        if (a != b) return false;
    }
    // A name of its own, directly in the folder: no further folder and no way back up.
    if (!path[i]) return false;
    for (const WCHAR* c = path + i; *c; ++c)
        if (*c == '\\' || *c == '/' || *c == ':') return false;
    return !(path[i] == '.' && (!path[i + 1] || (path[i + 1] == '.' && !path[i + 2])));
}
