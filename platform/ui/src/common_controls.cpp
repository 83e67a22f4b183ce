// InitCommonControlsEx. The common control classes are built into the window layer beside the
// standard ones, as a process with the current common controls has them from the start, so the
// call only checks that it was asked properly; a program that calls it works as on Windows.
#include <windows.h>
#include <winuser.h>
#include <commctrl.h>

#include "ui_state.h"

namespace plat::ui::detail {

bool reportUnknownControlMessage(const char16_t* className, HWND h, UINT msg) {
    if (msg < WM_USER || msg > 0x7FFF) return false;
    reportUnhandled(className, h, msg);
    return true;
}

}  // namespace plat::ui::detail

extern "C" BOOL WINAPI InitCommonControlsEx(const INITCOMMONCONTROLSEX* picce) {
    if (!picce || picce->dwSize != sizeof(INITCOMMONCONTROLSEX)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return TRUE;
}
