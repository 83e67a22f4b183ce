// The shell's path helpers (declared with the registry's light helpers in shlwapi.h), over the
// text alone: nothing of the file system is asked.
#include "shlwapi.h"

extern "C" {

WINBASEAPI LPWSTR WINAPI PathFindFileNameW(LPCWSTR pszPath) {
    if (!pszPath) return nullptr;
    LPCWSTR name = pszPath;
    for (LPCWSTR p = pszPath; *p; ++p) {
        const bool separator = *p == u'\\' || *p == u'/' || *p == u':';
        if (separator && p[1] && p[1] != u'\\' && p[1] != u'/') name = p + 1;
    }
    return const_cast<LPWSTR>(name);
}

}  // extern "C"
