// MakeSureDirectoryPathExists: each folder of the path, from the top down.
#include <string>

#include "imagehlp.h"
#include "win/errors.h"
#include "win/files.h"
#include "win/text.h"

extern "C" WINBASEAPI BOOL WINAPI MakeSureDirectoryPathExists(PCSTR DirPath) {
    if (!DirPath) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const int n = MultiByteToWideChar(CP_ACP, 0, DirPath, -1, nullptr, 0);
    if (n <= 0) return FALSE;
    std::u16string path(size_t(n), u'\0');
    MultiByteToWideChar(CP_ACP, 0, DirPath, -1, path.data(), n);
    path.resize(size_t(n - 1));
    // The first folder that may be missing follows the drive ("C:\") or the share ("\\server\share\").
    size_t at = 0;
    if (path.size() >= 2 && path[1] == u':') at = 3;
    else if (path.starts_with(u"\\\\")) {
        at = path.find(u'\\', 2);
        at = at == std::u16string::npos ? path.size() : path.find(u'\\', at + 1);
        if (at == std::u16string::npos) at = path.size();
        else ++at;
    }
    for (size_t slash = path.find(u'\\', at); slash != std::u16string::npos; slash = path.find(u'\\', slash + 1)) {
        if (slash == 0 || path[slash - 1] == u'\\') continue;
        const std::u16string folder = path.substr(0, slash);
        const DWORD attributes = GetFileAttributesW(folder.c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES) {
            if (attributes & FILE_ATTRIBUTE_DIRECTORY) continue;
            SetLastError(ERROR_ALREADY_EXISTS);
            return FALSE;
        }
        if (!CreateDirectoryW(folder.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) return FALSE;
    }
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}
