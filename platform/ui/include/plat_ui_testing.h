// Driving the headless windows as a user would, for tests and host programs: finding controls
// by id, class or text, clicking, typing, pressing keys, choosing list items and reading what
// the controls show. Platform-internal, like plat_ui.h. Every action goes through the messages
// a user's input makes, so the control's own handling (and any subclass) runs.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "win/types.h"

struct _TREEITEM;  // HTREEITEM of commctrl.h

namespace plat::ui::testing {

// The first window below `root` (depth first, in creation order) with the id; null if none.
WINBASEAPI HWND findById(HWND root, int id);
// The nth (from 0) window below `root` of the class, compared without regard to case.
WINBASEAPI HWND findByClass(HWND root, std::u16string_view className, int nth = 0);
// The first window below `root` whose text is `text`, with or without its & marks.
WINBASEAPI HWND findByText(HWND root, std::u16string_view text);

WINBASEAPI std::u16string textOf(HWND h);
WINBASEAPI std::u16string classOf(HWND h);

// A press and release of the left button in the middle of the window; false when the window is
// dead, hidden or disabled, which a user could not click.
[[nodiscard]] WINBASEAPI bool click(HWND h);
// The same at (x, y) of the window's client area, for controls whose parts answer differently
// (an up-down's arrows, a trackbar's channel).
[[nodiscard]] WINBASEAPI bool clickAt(HWND h, int x, int y);
// The left button pressed at `from`, the mouse moved to `to` and the button let go there. The
// mouse is put there first (GetCursorPos), the window under it gets WM_SETCURSOR, and each
// message goes to the window that has the capture, if one has, in its client coordinates.
[[nodiscard]] WINBASEAPI bool drag(HWND h, POINT from, POINT to);
// The window takes the focus and gets each character as WM_CHAR.
[[nodiscard]] WINBASEAPI bool type(HWND h, std::u16string_view text);
// A key pressed and released at the focus window (or the dialog when nothing has the focus)
// and delivered as a message loop would deliver it: through IsDialogMessageW of `dialog`, then
// what it posted. With `shift` the Shift key is held meanwhile.
[[nodiscard]] WINBASEAPI bool pressKey(HWND dialog, int virtualKey, bool shift = false);
// The user chooses item `index` of a list box (a click on it, brought into view first) or of a
// combo box (from its dropped list), or clicks column title `index` of a report list.
[[nodiscard]] WINBASEAPI bool choose(HWND listOrCombo, int index);
// The selection of a list box or combo box (-1: none).
WINBASEAPI int selectionOf(HWND listOrCombo);
// BST_* of a button.
WINBASEAPI UINT checkOf(HWND button);

// Holds a key down for GetKeyState (true) or lets it go.
WINBASEAPI void setKeyDown(int virtualKey, bool down);
// Dispatches what waits in the calling thread's queue (through IsDialogMessageW of `dialog`
// when given); the number of messages taken.
WINBASEAPI int pump(HWND dialog = nullptr);

// The dialog picture check's manifest for check_window_png.py: the window's picture written to
// `image`, and to `manifest` (JSON) its size, client, title, and each visible control's place in
// the picture, class and text, a list's or combo box's entries with it; for a control showing a
// caption, a picture without that text (beside `image`) and the text's extent by DrawTextW
// DT_CALCRECT in the control's font, word-broken where its style breaks words. False with the
// error when a file cannot be written.
[[nodiscard]] WINBASEAPI bool writePictureManifest(HWND window, const std::string& image, const std::string& manifest);

// --- Menus ---
// The user opens the menu bar of a top-level window (or, when the bar has no such item, its
// system menu) down to the item of command `id`, as a mouse does: WM_ENTERMENULOOP, WM_INITMENU,
// WM_INITMENUPOPUP for each popup on the way (which may update the items), WM_MENUSELECT for the
// item. chooseMenuItem then closes the menu (WM_MENUSELECT with 0xFFFF, WM_EXITMENULOOP) and posts
// WM_COMMAND (WM_SYSCOMMAND for the system menu), unless the item is disabled; hoverMenuItem
// leaves the menu open with the pointer on the item, until closeMenu or the next menu step.
enum class MenuResult { chosen, absent, disabled, noWindow };
[[nodiscard]] WINBASEAPI MenuResult chooseMenuItem(HWND window, UINT id);
[[nodiscard]] WINBASEAPI MenuResult hoverMenuItem(HWND window, UINT id);
WINBASEAPI void closeMenu(HWND window);
// The item's MF_* state as a user sees it with its popup open (the window told WM_INITMENUPOPUP
// first), or UINT(-1) when the window's menus have no such item.
WINBASEAPI UINT menuItemState(HWND window, UINT id);

// --- Bars ---
// The user clicks the toolbar button of command `command` (its arrow part with `arrow`, for a
// split drop-down button), in the middle of that part; false when the toolbar has no such button
// or it is disabled or hidden, which a user could not click.
[[nodiscard]] WINBASEAPI bool clickToolbarButton(HWND toolbar, int command, bool arrow = false);
// The text the button's tooltip would show, asked of the toolbar's parent as the tooltip asks
// (TTN_GETDISPINFOW); empty for a toolbar without tooltips or no such button.
WINBASEAPI std::u16string toolbarButtonTip(HWND toolbar, int command);
// What pane `pane` of a status bar shows now: while the bar is simple, pane 0 is the simple text.
WINBASEAPI std::u16string statusPaneText(HWND bar, int pane);

// --- Keys through the queue ---
// A key pressed and released as the keyboard makes it: posted to the window's queue as
// WM_KEYDOWN/WM_KEYUP (WM_SYSKEYDOWN/WM_SYSKEYUP with Alt), each of Shift, Ctrl and Alt asked
// for pressed before and released after, so the program's own loop takes them
// (TranslateAcceleratorW, TranslateMessage) and GetKeyState follows what it has taken. False for
// a dead window.
[[nodiscard]] WINBASEAPI bool postKey(HWND window, int virtualKey, bool shift = false, bool ctrl = false, bool alt = false);

// --- Property sheets ---
// The user clicks the tab of page `index` (from 0) of a property sheet; false when the sheet
// shows no such tab (a wizard shows none).
[[nodiscard]] WINBASEAPI bool chooseSheetPage(HWND sheet, int index);
// The sheet's button for a PSBTN_* code (OK, Apply, Back, Next…); null when it has none. A
// test clicks it with click(), which fails while the button is disabled or hidden.
WINBASEAPI HWND sheetButton(HWND sheet, int psbtn);
// The mouse moves to (x, y) of the window's client area (WM_MOUSEMOVE through its procedure, so
// a tooltip's subclass sees it, or to the window that has the capture), after WM_SETCURSOR and
// the leave and hover notices TrackMouseEvent asked for; false for a dead window.
[[nodiscard]] WINBASEAPI bool moveMouse(HWND h, int x, int y);
// The user drops files (machine paths, C:\...) on the window at (x, y) of its client area: the
// window, or the nearest ancestor that accepts files (WS_EX_ACCEPTFILES), is posted
// WM_DROPFILES with a block of the names; false when none accepts them or the window is dead.
[[nodiscard]] WINBASEAPI bool dropFiles(HWND h, const std::vector<std::u16string>& paths, int x = 0, int y = 0);
// A click on tab `index` of a tab control; false when there is no such tab or no user could click.
[[nodiscard]] WINBASEAPI bool clickTab(HWND tab, int index);
// A click on a tree item's text (brought into view first), which selects it, and a double-click
// there, which expands or collapses it; false when the item is not in the tree.
[[nodiscard]] WINBASEAPI bool clickTreeItem(HWND tree, _TREEITEM* item);
[[nodiscard]] WINBASEAPI bool doubleClickTreeItem(HWND tree, _TREEITEM* item);

// --- List views ---
// The user clicks item `item` of a list view (on its label, brought into view first); `keys`
// holds MK_CONTROL (0x0008) or MK_SHIFT (0x0004) as a user holds Ctrl or Shift meanwhile. False
// for a dead, hidden or disabled list or no such item.
[[nodiscard]] WINBASEAPI bool clickListViewItem(HWND listView, int item, UINT keys = 0);
// The same with a double click, and with the right button.
[[nodiscard]] WINBASEAPI bool doubleClickListViewItem(HWND listView, int item);
[[nodiscard]] WINBASEAPI bool rightClickListViewItem(HWND listView, int item);
// The user clicks the title of column `column` in the list view's header.
[[nodiscard]] WINBASEAPI bool clickListViewColumn(HWND listView, int column);
// The user drags item `item` down by `dy` pixels with the left button.
[[nodiscard]] WINBASEAPI bool dragListViewItem(HWND listView, int item, int dy);
// LVIS_* of an item (0 for no such item), the selected items in order, the text of a cell.
WINBASEAPI UINT listViewItemState(HWND listView, int item);
WINBASEAPI std::vector<int> listViewSelection(HWND listView);
WINBASEAPI std::u16string listViewText(HWND listView, int item, int subItem = 0);

}  // namespace plat::ui::testing
