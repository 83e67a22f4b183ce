// Registered window messages: numbers from 0xC000 up, one per name without regard to case, the
// same in every process of the host root (its table, host_windows.cpp). When that table cannot
// be used the process's own atom table numbers the name, as it did before any other process
// needed to agree.
#include <windows.h>
#include <winuser.h>

#include <string>

#include "host_windows.h"

extern "C" UINT WINAPI RegisterWindowMessageW(LPCWSTR lpString) {
    if (!lpString || !*lpString || lpString[0] == u'#') {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    if (const UINT shared = plat::ui::detail::hostRegisteredMessage(lpString)) return shared;
    OutputDebugStringW(u"RegisterWindowMessageW: the host root's message table cannot be used; the number is this process's\n");
    // Registered for the process's life: the atom's count is never given back.
    const ATOM atom = GlobalAddAtomW(lpString);
    return atom >= 0xC000 ? UINT(atom) : 0;
}
