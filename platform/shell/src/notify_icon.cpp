// Shell_NotifyIconW over the simulated shell's notification area (plat_tray.h): the record is
// read as far as its size says, which must be one of the sizes the shell's versions know.
#include <windows.h>
#include <winuser.h>

#include <cstddef>

#include "plat_tray.h"
#include "shellapi.h"

namespace {

// The tip's room for the record's size: 64 characters in the first version's record, else 128;
// 0 for a size no version of the shell has.
size_t tipRoom(DWORD size) {
    if (size == NOTIFYICONDATAW_V1_SIZE) return 64;
    if (size == DWORD(NOTIFYICONDATAW_V2_SIZE) || size == DWORD(NOTIFYICONDATAW_V3_SIZE) || size == sizeof(NOTIFYICONDATAW))
        return 128;
    return 0;
}

// The record's fields its flags name, over what the icon had.
void take(const NOTIFYICONDATAW& data, size_t room, plat::ui::tray::Icon& icon) {
    if (data.uFlags & NIF_MESSAGE) icon.callbackMessage = data.uCallbackMessage;
    if (data.uFlags & NIF_ICON) icon.hasIcon = data.hIcon != nullptr;
    if (data.uFlags & NIF_TIP) {
        icon.tip.clear();
        for (size_t i = 0; i < room - 1 && data.szTip[i]; ++i) icon.tip += data.szTip[i];  // an unterminated tip is cut
    }
}

}  // namespace

extern "C" BOOL WINAPI Shell_NotifyIconW(DWORD dwMessage, PNOTIFYICONDATAW lpData) {
    if (!lpData) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const size_t room = tipRoom(lpData->cbSize);
    if (!room) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    plat::ui::tray::Icon icon;
    icon.owner = lpData->hWnd;
    icon.id = lpData->uID;
    switch (dwMessage) {
    case NIM_ADD:
        take(*lpData, room, icon);
        return plat::ui::tray::add(icon) ? TRUE : FALSE;
    case NIM_MODIFY:
        if (!plat::ui::tray::find(lpData->hWnd, lpData->uID, icon)) {
            SetLastError(ERROR_FILE_NOT_FOUND);
            return FALSE;
        }
        take(*lpData, room, icon);
        return plat::ui::tray::modify(icon) ? TRUE : FALSE;
    case NIM_DELETE: return plat::ui::tray::remove(lpData->hWnd, lpData->uID) ? TRUE : FALSE;
    default: SetLastError(ERROR_INVALID_PARAMETER); return FALSE;
    }
}
