// What the window layer reads of menus beside the menu calls (menus.cpp): a menu's items as
// they stand, and the way from a menu to the item of a command, for the menu bar, popup menus,
// accelerators and the test API.
#pragma once

#include <windows.h>
#include <winuser.h>

#include <string>
#include <vector>

namespace plat::ui::detail {

struct MenuEntry {
    UINT type = 0;   // MF_STRING, MF_SEPARATOR, MF_BITMAP, MF_OWNERDRAW...
    UINT state = 0;  // MF_GRAYED, MF_DISABLED, MF_CHECKED, MF_DEFAULT
    UINT_PTR id = 0;
    HMENU popup = nullptr;
    std::u16string text;
    bool disabled() const { return (state & (MF_GRAYED | MF_DISABLED)) != 0; }
};

// The menu's items in order; false for a handle that is no menu.
bool menuEntries(HMENU menu, std::vector<MenuEntry>& out);

// The way from `root` to the item of command `id` (not a popup): the menus passed through, root
// first and the one holding the item last, and in each the item's position that leads on (the
// last one the item's own). False when no item of `root` or its popups has the command.
struct MenuPath {
    std::vector<HMENU> menus;
    std::vector<int> positions;
};
bool findCommand(HMENU root, UINT id, MenuPath& out);

// A menu and every popup it opens destroyed, as a window that goes takes its menus with it.
void destroyMenuTree(HMENU menu);

}  // namespace plat::ui::detail
