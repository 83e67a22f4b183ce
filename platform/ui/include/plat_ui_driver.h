// The steps of the program driver (m714e-ui), one a line, as the driver reads them and the
// window layer of the driven program runs them. Platform-internal, like plat_ui.h.
//   window [<class|"title">]   the top-level window later steps act on (the program's first
//                              visible one without an argument); waits for it
//   dialog                     the program's foremost dialog or message box
//   menu <command id>          chooses the command from the window's menus
//   hover <command id>         the pointer rests on the item (its fly-by text shows)
//   click|double-click|right-click <control id|"text"> [tree item/item/...]
//                              (right-click on a report list: [row index], -1 its bottom edge)
//   type <control id> <text>   key <virtual key> [shift] [ctrl] [alt]
//   choose <control id> <index>   check <control id> on|off   (a report list: a column title)
//   row <control id> <index> [ctrl|shift]   open-row <control id> <index>
//   tree <control id> <item/item/...>       drop <control id> <machine path>...
//   drag <list id> <row> <target id> [<row|"tree item/item..."> [hold <ms>]]   a list's row
//                              dragged onto the middle of a control, or onto a row of a list or an
//                              item of a tree, and released; onto a row or item it prints the
//                              cursor's resource id over the target (held: resting there the
//                              milliseconds first, then the list's top row and rows a page)
//   answer <button id>         the next message box      pick <command id>|dismiss  the next popup menu
//   popup                      printed: the open popup menu's items ("-" a separator, "(grey)",
//                              "(default)", a submenu's items in brackets)
//   text <control id> [column] printed (a list's column of its selected row)
//                                                expect <control id> <text>
//   expect-menu <command id> enabled|disabled|checked|absent
//   picture <out.png>          the window and <out>.json, the picture check's manifest
//   post|send <message> <wparam> [lparam]   wait-idle   close   wait-exit [seconds]
//   tray <tip> click|double-click|right-click   the notification-area icon of that tip clicked:
//                              its owner gets its callback message with the mouse messages in
//                              lParam; printed: the cursor's place ("cursor at x y")
//   tray-restart               the shell restarts: its icons are forgotten and "TaskbarCreated"
//                              goes to every top-level window
// A line starting with # is a comment; numbers are decimal or 0x hexadecimal.
#pragma once

#include <string>
#include <vector>

#include "win/types.h"

namespace plat::ui::driver {

struct Step {
    std::string verb;               // as written, in lower case
    std::vector<std::string> args;  // quotes taken off; `type`'s text and `expect`'s one argument
    bool quoted = false;            // the first argument was in quotes (a text, not an id)
};

// Reads one line of a script. False with why when the line is no step the driver knows or its
// arguments do not fit it; a blank line or a comment gives true with an empty verb.
[[nodiscard]] WINBASEAPI bool parseStep(const std::string& line, Step& out, std::string& why);

// A number of a step (decimal, or hexadecimal after 0x); false when it is none.
[[nodiscard]] WINBASEAPI bool stepNumber(const std::string& text, long long& out);
// A message of a post or send step: a number or a known name (WM_CLOSE, WM_COMMAND...).
[[nodiscard]] WINBASEAPI bool stepMessage(const std::string& text, UINT& out);
// A virtual key of a key step: a number, a letter or digit, or a name (F6, DELETE, RETURN...).
[[nodiscard]] WINBASEAPI bool stepKey(const std::string& text, int& out);

// Whether the program's layer is driven now (M714E_UI_DRIVER named a driver that is attached):
// a host program leaves to the driver what it would otherwise script itself.
WINBASEAPI bool driven();

// The environment variable that names the driver's channel to the program it starts.
inline constexpr const char* kDriverVariable = "M714E_UI_DRIVER";

}  // namespace plat::ui::driver
