// Registered window messages: numbers from 0xC000 up, one per name without regard to case, as
// Windows gives them, taken from the atom table that holds names that way.
#include <windows.h>
#include <winuser.h>

extern "C" UINT WINAPI RegisterWindowMessageW(LPCWSTR lpString) {
    if (!lpString || !*lpString || lpString[0] == u'#') {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // Registered for the process's life: the atom's count is never given back.
    const ATOM atom = GlobalAddAtomW(lpString);
    return atom >= 0xC000 ? UINT(atom) : 0;
}
