// The simulated shell's notification area: the icons programs put there with Shell_NotifyIconW,
// kept as owner-only files under <host root>/ui/tray so that every process of the host root (the
// program driver's tray steps among them) sees the same icons. An icon whose owner window is gone,
// or whose process died, counts as gone and is dropped when met. Platform-internal.
#pragma once

#include <string>
#include <vector>

#include "win/types.h"

namespace plat::ui::tray {

struct Icon {
    HWND owner = nullptr;
    UINT id = 0;
    UINT callbackMessage = 0;  // 0: none given (NIF_MESSAGE never set)
    bool hasIcon = false;
    std::u16string tip;
};

// Adds the icon; false (ERROR_ALREADY_EXISTS) when the owner already has one of that id, or
// (ERROR_INVALID_WINDOW_HANDLE) when the owner is no window.
WINBASEAPI bool add(const Icon& icon);
// Replaces what is stored for the owner's id; false (ERROR_FILE_NOT_FOUND) when there is none.
WINBASEAPI bool modify(const Icon& icon);
// Removes it; false (ERROR_FILE_NOT_FOUND) when there is none.
WINBASEAPI bool remove(HWND owner, UINT id);
// The owner's icon of that id; false when there is none.
WINBASEAPI bool find(HWND owner, UINT id, Icon& out);
// Every live icon, in the order they were added.
WINBASEAPI std::vector<Icon> icons();
// The shell restarts: every icon is forgotten and the registered message "TaskbarCreated" goes to
// every top-level window of the host root.
WINBASEAPI void restartShell();
// Where the pointer is put for a click on the icon at that place of the list: the notification
// area at the screen's bottom right, one icon 16 pixels wide after another from the right.
WINBASEAPI POINT iconPoint(size_t index);

}  // namespace plat::ui::tray
