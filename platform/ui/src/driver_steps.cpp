// The driver's steps in the driven program: each one what a user would do to the window the last
// window or dialog step chose (the program's first visible top-level window until one does),
// through the test API, so the program's own handling runs. The text of a password edit is
// never given out: its length stands for it.
#include "driver_steps.h"

#include <algorithm>
#include <windows.h>
#include <winuser.h>
#include <commctrl.h>

#include <cstring>
#include <filesystem>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "bars.h"
#include "dialog_manager.h"
#include "driver_hook.h"
#include "mouse.h"
#include "plat_ui.h"
#include "plat_ui_driver.h"
#include "plat_tray.h"
#include "plat_ui_testing.h"
#include "ui_state.h"
#include "win/plat.h"

namespace plat::ui::detail {

namespace {

namespace t = plat::ui::testing;
using plat::ui::driver::Step;

std::mutex& sessionLock() {
    static std::mutex l;
    return l;
}
HWND& currentWindow() {
    static HWND h = nullptr;
    return h;
}
// The window a hover step left a menu open on.
HWND& hovered() {
    static HWND h = nullptr;
    return h;
}

HWND current() {
    std::lock_guard<std::mutex> hold(sessionLock());
    return currentWindow();
}
void choose(HWND h) {
    std::lock_guard<std::mutex> hold(sessionLock());
    currentWindow() = h;
}

std::string utf8(const std::u16string& s) { return plat::toUtf8(s); }
std::u16string wide(const std::string& s) { return plat::fromUtf8(s); }

long long number(const std::string& s) {
    long long n = 0;
    (void)plat::ui::driver::stepNumber(s, n);  // the step was read before: it is one
    return n;
}

bool visibleTopLevel(HWND h) { return IsWindow(h) && (GetWindowLongW(h, GWL_STYLE) & WS_VISIBLE); }

// The program's first visible top-level window, in the order they were made.
HWND firstWindow() {
    std::vector<HWND> all = localTopLevels();
    HWND first = nullptr;
    for (HWND h : all)
        if (visibleTopLevel(h) && (!first || key(h) < key(first))) first = h;
    return first;
}

// The foremost visible dialog (a message box among them), by z-order.
HWND foremostDialog() {
    for (HWND h : localTopLevels())
        if (visibleTopLevel(h) && isDialogWindow(h)) return h;
    return nullptr;
}

HWND windowNamed(const Step& s) {
    const std::u16string name = wide(s.args[0]);
    for (HWND h : localTopLevels()) {
        if (!visibleTopLevel(h)) continue;
        if (s.quoted ? t::textOf(h) == name : compareNoCase(t::classOf(h), name) == 0) return h;
    }
    return nullptr;
}

// A control of the window by id, or a toolbar button of that command; by its text when quoted.
struct Target {
    HWND window = nullptr;
    HWND toolbar = nullptr;  // with a button command
    int command = 0;
};

// "<id>/<id>...": the control of the last id inside the window of the ids before it, for an id
// that two panes of one window both give a control of theirs. False when `a` is no such path.
bool findByIdPath(HWND w, const std::string& a, HWND& found, std::string& why) {
    if (a.find('/') == std::string::npos) return false;
    HWND at = w;
    size_t start = 0;
    for (;;) {
        const size_t slash = a.find('/', start);
        const std::string part = a.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        long long id = 0;
        if (part.empty() || !plat::ui::driver::stepNumber(part, id)) return false;
        if (!(at = t::findById(at, int(id)))) return why = "no control " + a + " in the window", true;
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    found = at;
    return true;
}

bool findTarget(HWND w, const Step& s, size_t arg, Target& out, std::string& why) {
    const std::string& a = s.args[arg];
    if (!(arg == 0 && s.quoted)) {
        HWND found = nullptr;
        if (findByIdPath(w, a, found, why)) return found ? (out.window = found, true) : false;
    }
    long long id = 0;
    const bool byId = !(arg == 0 && s.quoted) && plat::ui::driver::stepNumber(a, id);
    if (!byId) {
        if (HWND found = t::findByText(w, wide(a))) return out.window = found, true;
        return why = "no control shows \"" + a + "\" in the window", false;
    }
    if (HWND found = t::findById(w, int(id))) {
        // Ids are a parent's own: a splitter and its first pane share one, as the class library
        // gives them. A step that needs a tree or a list takes the first of that kind with the id.
        std::vector<const char16_t*> kinds;
        long long row = 0;
        if (s.verb == "right-click" && s.args.size() > 1 && plat::ui::driver::stepNumber(s.args[1], row))
            kinds = {WC_LISTVIEWW};  // a report list's row, or its empty space
        else if (s.verb == "tree" || ((s.verb == "right-click" || s.verb == "double-click") && s.args.size() > 1))
            kinds = {WC_TREEVIEWW};
        else if (s.verb == "row" || s.verb == "open-row" || s.verb == "drag") kinds = {WC_LISTVIEWW, u"ListBox"};
        else if (s.verb == "text" && s.args.size() > 1) kinds = {WC_LISTVIEWW};
        else if (s.verb == "choose") kinds = {u"ComboBox", u"ListBox", WC_TABCONTROLW, WC_LISTVIEWW};
        bool fits = kinds.empty();
        for (const char16_t* k : kinds) fits = fits || compareNoCase(t::classOf(found), k) == 0;
        for (size_t k = 0; !fits && k < kinds.size(); ++k)
            for (int n = 0; HWND c = t::findByClass(w, kinds[k], n); ++n)
                if (GetDlgCtrlID(c) == int(id)) {
                    found = c;
                    fits = true;
                    break;
                }
        return out.window = found, true;
    }
    for (int n = 0; HWND bar = t::findByClass(w, TOOLBARCLASSNAMEW, n); ++n)
        for (const ToolbarButtonView& b : toolbarButtons(bar))
            if (!b.separator && b.command == int(id)) return out.toolbar = bar, out.command = int(id), true;
    return why = "no control " + a + " in the window", false;
}

bool usable(HWND h) { return IsWindowEnabled(h) && IsWindowVisible(h); }

bool password(HWND h) {
    return compareNoCase(t::classOf(h), u"Edit") == 0 && (GetWindowLongW(h, GWL_STYLE) & ES_PASSWORD);
}

// What a control shows, as the text step prints it.
std::u16string shown(HWND h) {
    const std::u16string cls = t::classOf(h);
    if (compareNoCase(cls, STATUSCLASSNAMEW) == 0) return t::statusPaneText(h, 0);
    if (compareNoCase(cls, u"ListBox") == 0) {
        const int sel = int(SendMessageW(h, LB_GETCURSEL, 0, 0));
        if (sel < 0) return {};
        std::u16string out(size_t(SendMessageW(h, LB_GETTEXTLEN, WPARAM(sel), 0)) + 1, u'\0');
        out.resize(size_t(SendMessageW(h, LB_GETTEXT, WPARAM(sel), reinterpret_cast<LPARAM>(out.data()))));
        return out;
    }
    if (compareNoCase(cls, WC_LISTVIEWW) == 0) {
        const std::vector<int> sel = t::listViewSelection(h);
        return sel.empty() ? std::u16string() : t::listViewText(h, sel.front());
    }
    return t::textOf(h);
}

std::string shownForOutput(HWND h) {
    if (password(h)) return std::to_string(t::textOf(h).size()) + " characters";
    return utf8(shown(h));
}

// A tree item by the texts of its path from the root, its parents expanded on the way.
HTREEITEM treeItem(HWND tree, const std::string& path) {
    HTREEITEM at = reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_ROOT, 0));
    HTREEITEM found = nullptr;
    size_t from = 0;
    while (from <= path.size()) {
        const size_t slash = path.find('/', from);
        const std::u16string part = wide(path.substr(from, slash == std::string::npos ? std::string::npos : slash - from));
        found = nullptr;
        for (HTREEITEM i = at; i; i = reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_NEXT, reinterpret_cast<LPARAM>(i)))) {
            WCHAR text[260] = {};
            TVITEMW item{};
            item.mask = TVIF_TEXT;
            item.hItem = i;
            item.pszText = text;
            item.cchTextMax = 260;
            if (SendMessageW(tree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item)) && part == text) {
                found = i;
                break;
            }
        }
        if (!found || slash == std::string::npos) return found;
        (void)SendMessageW(tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(found));  // its children shown
        at = reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_CHILD, reinterpret_cast<LPARAM>(found)));
        from = slash + 1;
    }
    return found;
}

StepOutcome fail(std::string& why, const std::string& text) {
    why = text;
    return StepOutcome::failed;
}

// A press and release of the right button in the middle of the control, then the context menu
// its release asks for.
// The point a click goes to: the middle of the control, or of a tree item's text, the mouse
// put there first as a person's hand puts it.
LPARAM clickPoint(HWND h, HTREEITEM item) {
    RECT r{};
    (void)GetClientRect(h, &r);
    if (item) {
        // The message takes the item in the rectangle's place and answers the rectangle there.
        std::memcpy(&r, &item, sizeof item);
        if (!SendMessageW(h, TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&r))) (void)GetClientRect(h, &r);
    } else {
        r.left = r.top = 0;
    }
    const int x = int(r.left + r.right) / 2, y = int(r.top + r.bottom) / 2;
    (void)t::moveMouse(h, x, y);
    return MAKELPARAM(x, y);
}

void rightClick(HWND h, HTREEITEM item = nullptr) {
    const LPARAM at = clickPoint(h, item);
    (void)SendMessageW(h, WM_RBUTTONDOWN, 0x0002, at);  // MK_RBUTTON; the control answers
    if (IsWindow(h)) (void)SendMessageW(h, WM_RBUTTONUP, 0, at);
}

void doubleClick(HWND h, HTREEITEM item = nullptr) {
    const LPARAM at = clickPoint(h, item);
    for (UINT m : {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONUP})
        if (IsWindow(h)) (void)SendMessageW(h, m, m == WM_LBUTTONUP ? 0 : 0x0001, at);  // the control answers
}

// The window's control of the class with the id, the first of them; null when none.
HWND controlOfClass(HWND w, const char16_t* kind, int id) {
    for (int n = 0; HWND c = t::findByClass(w, kind, n); ++n)
        if (GetDlgCtrlID(c) == id) return c;
    return nullptr;
}

// The middle of a report list's row in its client, scrolled into view as a hand would.
bool rowPoint(HWND list, int row, POINT& at) {
    if (row < 0 || row >= int(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0))) return false;
    (void)SendMessageW(list, LVM_ENSUREVISIBLE, WPARAM(row), FALSE);
    RECT r{};
    r.left = LVIR_LABEL;
    if (!SendMessageW(list, LVM_GETITEMRECT, WPARAM(row), reinterpret_cast<LPARAM>(&r))) return false;
    at = POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    return true;
}

// A press on a list's row, a move past the drag distance, a move over the target (a row of a
// list or an item of a tree) and the release there; the cursor shown over the target printed.
// With "hold <ms>" after the target the mouse rests there first, and the source list's top row
// and rows a page are printed too. With "escape" last, the Escape key is pressed while the
// button is still down, as the keyboard gives it to the program's own loop, and the button is
// let go over the target after it.
StepOutcome dragStep(HWND w, const Step& s, std::string& output, std::string& why) {
    size_t count = s.args.size();
    const bool escape = count > 4 && s.args[count - 1] == "escape";
    if (escape) --count;
    if (count > 4 && (s.args[4] != "hold" || count != 6))
        return fail(why, "after the target comes hold <ms>, then escape");
    long long holdMs = 0;
    if (count > 5 && (!plat::ui::driver::stepNumber(s.args[5], holdMs) || holdMs < 0))
        return fail(why, "hold takes milliseconds, not \"" + s.args[5] + "\"");
    HWND list = controlOfClass(w, WC_LISTVIEWW, int(number(s.args[0])));
    if (!list || !usable(list)) return fail(why, "no usable list " + s.args[0] + " in the window");
    POINT from{};
    if (!rowPoint(list, int(number(s.args[1])), from)) return fail(why, "list " + s.args[0] + " has no row " + s.args[1]);
    long long targetRow = 0;
    const bool toRow = plat::ui::driver::stepNumber(s.args[3], targetRow);
    HWND target = controlOfClass(w, toRow ? WC_LISTVIEWW : WC_TREEVIEWW, int(number(s.args[2])));
    if (!target) return fail(why, "no " + std::string(toRow ? "list " : "tree ") + s.args[2] + " in the window");
    POINT to{};
    if (toRow) {
        if (!rowPoint(target, int(targetRow), to)) return fail(why, "list " + s.args[2] + " has no row " + s.args[3]);
    } else {
        HTREEITEM item = treeItem(target, s.args[3]);
        RECT r{};
        std::memcpy(&r, &item, sizeof item);
        if (!item || !SendMessageW(target, TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&r)))
            return fail(why, "control " + s.args[2] + " has no item " + s.args[3]);
        to = POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    }
    const POINT onTarget = to;
    (void)MapWindowPoints(target, list, &to, 1);
    // Each message goes where the mouse's go: to the window that has the capture, if any.
    auto step = [list](POINT p, UINT msg, WPARAM keys) {
        LPARAM at = 0;
        if (!IsWindow(list)) return;
        if (HWND receiver = detail::mouseMovedTo(list, p, msg, at)) (void)SendMessageW(receiver, msg, keys, at);
    };
    step(from, WM_LBUTTONDOWN, 0x0001);  // MK_LBUTTON
    step(POINT{from.x + GetSystemMetrics(SM_CXDRAG) + 1, from.y}, WM_MOUSEMOVE, 0x0001);
    step(to, WM_MOUSEMOVE, 0x0001);
    output = "cursor " + std::to_string(detail::cursorResourceId(GetCursor()));
    if (count > 5) {
        // Held still for the milliseconds of the platform clock, the program's messages and
        // timers running meanwhile; then where the source list stands.
        const DWORD start = GetTickCount();
        MSG m;
        while (GetTickCount() - start < DWORD(holdMs) && IsWindow(list)) {
            while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
                (void)TranslateMessage(&m);
                (void)DispatchMessageW(&m);
            }
            Sleep(5);
        }
        output += ", top row " + std::to_string(SendMessageW(list, LVM_GETTOPINDEX, 0, 0)) + ", " +
                  std::to_string(SendMessageW(list, LVM_GETCOUNTPERPAGE, 0, 0)) + " rows a page";
    }
    if (escape) {
        // Both wait in the queue for the program's loop: the key reaches the focus window, and
        // the release the window under the mouse, which no longer holds the capture once the
        // key ended the drag.
        HWND focus = GetFocus();
        if (!t::postKey(focus && IsWindow(focus) ? focus : list, VK_ESCAPE) ||
            !PostMessageW(target, WM_LBUTTONUP, 0, MAKELPARAM(onTarget.x, onTarget.y)))
            return fail(why, "the window is gone");
        return StepOutcome::done;
    }
    step(to, WM_LBUTTONUP, 0);
    return StepOutcome::done;
}

StepOutcome runOn(HWND w, const Step& s, std::string& output, std::string& why) {
    const std::string& v = s.verb;
    // Onto a row or a tree item; onto a whole control further below.
    if (v == "drag" && s.args.size() > 3 && !(s.args.size() == 4 && s.args[3] == "escape")) return dragStep(w, s, output, why);
    if (v == "menu" || v == "hover") {
        // A window a modal box has disabled takes no menu choice until the box is gone.
        if (!IsWindowEnabled(w)) return StepOutcome::notYet;
        const UINT id = UINT(number(s.args[0]));
        const t::MenuResult r = v == "menu" ? t::chooseMenuItem(w, id) : t::hoverMenuItem(w, id);
        if (r == t::MenuResult::absent) return fail(why, "no menu item " + s.args[0] + " in the window's menus");
        if (r == t::MenuResult::disabled) return fail(why, "the menu item " + s.args[0] + " is disabled");
        if (r == t::MenuResult::noWindow) return fail(why, "the window is gone");
        if (v == "hover") {
            std::lock_guard<std::mutex> hold(sessionLock());
            hovered() = w;
        }
        return StepOutcome::done;
    }
    if (v == "expect-menu") {
        const UINT state = t::menuItemState(w, UINT(number(s.args[0])));
        const std::string want = s.args[1];
        std::string is = state == UINT(-1)                        ? "absent"
                         : (state & (MF_GRAYED | MF_DISABLED)) ? "disabled"
                                                                : "enabled";
        const bool checked = state != UINT(-1) && (state & MF_CHECKED);
        if (want == "checked" ? checked : is == want) return StepOutcome::done;
        if (want == "checked") is += ", not checked";
        return fail(why, "the menu item " + s.args[0] + " is " + is);
    }
    if (v == "post" || v == "send") {
        UINT msg = 0;
        (void)plat::ui::driver::stepMessage(s.args[0], msg);  // read before: it is one
        const WPARAM wParam = WPARAM(number(s.args[1]));
        const LPARAM lParam = s.args.size() > 2 ? LPARAM(number(s.args[2])) : 0;
        if (v == "post") {
            if (!PostMessageW(w, msg, wParam, lParam)) return fail(why, "the window is gone");
            return StepOutcome::done;
        }
        output = "answer " + std::to_string(SendMessageW(w, msg, wParam, lParam));
        return StepOutcome::done;
    }
    if (v == "close") {
        if (!PostMessageW(w, WM_CLOSE, 0, 0)) return fail(why, "the window is gone");
        return StepOutcome::done;
    }
    if (v == "picture") {
        std::string image = s.args[0];
        const std::filesystem::path p(image);
        const std::string manifest = (p.parent_path() / p.stem()).string() + ".json";
        if (!t::writePictureManifest(w, image, manifest))
            return fail(why, "the picture " + image + " could not be written (error " + std::to_string(GetLastError()) + ")");
        output = image;
        return StepOutcome::done;
    }
    if (v == "key") {
        int vk = 0;
        (void)plat::ui::driver::stepKey(s.args[0], vk);  // read before: it is one
        bool shift = false, ctrl = false, alt = false;
        for (size_t i = 1; i < s.args.size(); ++i) {
            const std::string m = s.args[i];
            shift = shift || m == "shift";
            ctrl = ctrl || m == "ctrl";
            alt = alt || m == "alt";
        }
        // To the focus, as the keyboard gives it, else to the window.
        HWND focus = GetFocus();
        HWND to = focus && (focus == w || IsChild(w, focus)) ? focus : w;
        if (!t::postKey(to, vk, shift, ctrl, alt)) return fail(why, "the window is gone");
        return StepOutcome::done;
    }
    // The rest act on a control of the window.
    Target target;
    if (!findTarget(w, s, 0, target, why)) return StepOutcome::failed;
    // As with a menu choice: no click or key reaches a window a modal box has disabled, so a
    // step that acts waits for the box to be gone (a device read's progress box, say).
    if (v != "text" && v != "expect" && !IsWindowEnabled(w)) return StepOutcome::notYet;
    if (target.toolbar) {
        if (v != "click") return fail(why, s.args[0] + " is a toolbar button: it can only be clicked");
        if (!t::clickToolbarButton(target.toolbar, target.command)) return fail(why, "the toolbar button " + s.args[0] + " is disabled");
        return StepOutcome::done;
    }
    HWND c = target.window;
    if (v == "text") {
        if (s.args.size() > 1) {
            // A column of the list's selected row.
            const std::vector<int> sel = t::listViewSelection(c);
            output = sel.empty() ? std::string() : utf8(t::listViewText(c, sel.front(), int(number(s.args[1]))));
            return StepOutcome::done;
        }
        output = shownForOutput(c);
        return StepOutcome::done;
    }
    if (v == "expect") {
        const std::u16string want = wide(s.args[1]);
        if (password(c)) {
            if (t::textOf(c) == want) return StepOutcome::done;
            return fail(why, "the password field " + s.args[0] + " holds another text (" + shownForOutput(c) + ")");
        }
        if (shown(c) == want) return StepOutcome::done;
        return fail(why, "control " + s.args[0] + " shows \"" + utf8(shown(c)) + "\", not \"" + s.args[1] + "\"");
    }
    if (!usable(c)) return fail(why, "control " + s.args[0] + " is disabled or hidden");
    if (v == "click") {
        if (!t::click(c)) return fail(why, "control " + s.args[0] + " cannot be clicked");
        return StepOutcome::done;
    }
    if (v == "right-click" && s.args.size() > 1 && compareNoCase(t::classOf(c), WC_LISTVIEWW) == 0) {
        // On a list, a row by its index, the press on its middle; -1 just above the list's
        // bottom edge, the empty space below rows that end higher.
        const int index = int(number(s.args[1]));
        if (index < 0) {
            RECT r{};
            (void)GetClientRect(c, &r);
            const int x = int(r.right) / 2, y = std::max(0, int(r.bottom) - 2);
            (void)t::moveMouse(c, x, y);
            (void)SendMessageW(c, WM_RBUTTONDOWN, 0x0002, MAKELPARAM(x, y));  // MK_RBUTTON; the control answers
            if (IsWindow(c)) (void)SendMessageW(c, WM_RBUTTONUP, 0, MAKELPARAM(x, y));
        } else if (!t::rightClickListViewItem(c, index)) return fail(why, "control " + s.args[0] + " has no row " + s.args[1]);
        return StepOutcome::done;
    }
    if (v == "double-click" || v == "right-click") {
        // On a tree, an item by its path: the press lands on its text.
        HTREEITEM item = nullptr;
        if (s.args.size() > 1 && !(item = treeItem(c, s.args[1])))
            return fail(why, "control " + s.args[0] + " has no item " + s.args[1]);
        if (v == "double-click") doubleClick(c, item);
        else rightClick(c, item);
        return StepOutcome::done;
    }
    if (v == "type") {
        if (!t::type(c, wide(s.args[1]))) return fail(why, "control " + s.args[0] + " takes no typing");
        return StepOutcome::done;
    }
    if (v == "choose") {
        const int index = int(number(s.args[1]));
        const bool tab = compareNoCase(t::classOf(c), WC_TABCONTROLW) == 0;
        if (!(tab ? t::clickTab(c, index) : t::choose(c, index)))
            return fail(why, "control " + s.args[0] + " has no item " + s.args[1] + " to choose");
        return StepOutcome::done;
    }
    if (v == "check") {
        const UINT want = s.args[1] == "on" ? BST_CHECKED : BST_UNCHECKED;
        if (t::checkOf(c) != want && !t::click(c)) return fail(why, "control " + s.args[0] + " cannot be clicked");
        if (IsWindow(c) && t::checkOf(c) != want) return fail(why, "control " + s.args[0] + " did not turn " + s.args[1]);
        return StepOutcome::done;
    }
    if (v == "row" || v == "open-row") {
        const int index = int(number(s.args[1]));
        UINT keys = 0;
        if (s.args.size() > 2) keys = s.args[2] == "ctrl" ? 0x0008 : 0x0004;  // MK_CONTROL, MK_SHIFT
        const bool ok = v == "row" ? t::clickListViewItem(c, index, keys) : t::doubleClickListViewItem(c, index);
        if (!ok) return fail(why, "control " + s.args[0] + " has no row " + s.args[1]);
        return StepOutcome::done;
    }
    if (v == "tree") {
        HTREEITEM item = treeItem(c, s.args[1]);
        if (!item || !t::clickTreeItem(c, item)) return fail(why, "control " + s.args[0] + " has no item " + s.args[1]);
        return StepOutcome::done;
    }
    if (v == "drag") {
        // A row of a list pressed, carried with the left button to the middle of another control
        // and let go there; with escape, the Escape key pressed there first, as for a row.
        const bool escape = s.args.size() == 4;
        Target onto;
        if (!findTarget(w, s, 2, onto, why)) return StepOutcome::failed;
        if (!onto.window) return fail(why, s.args[2] + " is a toolbar button: nothing is dropped on it");
        RECT row{};
        row.left = LVIR_LABEL;
        if (!SendMessageW(c, LVM_GETITEMRECT, WPARAM(number(s.args[1])), reinterpret_cast<LPARAM>(&row)))
            return fail(why, "control " + s.args[0] + " has no row " + s.args[1]);
        RECT target{};
        (void)GetWindowRect(onto.window, &target);
        POINT to{(target.left + target.right) / 2, (target.top + target.bottom) / 2};
        (void)ScreenToClient(c, &to);
        const POINT from{(row.left + row.right) / 2, (row.top + row.bottom) / 2};
        if (escape) {
            auto step = [c](POINT p, UINT msg, WPARAM keys) {
                LPARAM at = 0;
                if (!IsWindow(c)) return;
                if (HWND receiver = detail::mouseMovedTo(c, p, msg, at)) (void)SendMessageW(receiver, msg, keys, at);
            };
            step(from, WM_LBUTTONDOWN, 0x0001);  // MK_LBUTTON
            step(to, WM_MOUSEMOVE, 0x0001);
            RECT inside{};
            (void)GetClientRect(onto.window, &inside);
            HWND focus = GetFocus();
            if (!t::postKey(focus && IsWindow(focus) ? focus : c, VK_ESCAPE) ||
                !PostMessageW(onto.window, WM_LBUTTONUP, 0, MAKELPARAM(inside.right / 2, inside.bottom / 2)))
                return fail(why, "the window is gone");
            return StepOutcome::done;
        }
        if (!t::drag(c, from, to)) return fail(why, "control " + s.args[0] + " cannot be dragged from");
        return StepOutcome::done;
    }
    if (v == "drop") {
        std::vector<std::u16string> paths;
        for (size_t i = 1; i < s.args.size(); ++i) paths.push_back(wide(s.args[i]));
        if (!t::dropFiles(c, paths)) return fail(why, "control " + s.args[0] + " takes no files");
        return StepOutcome::done;
    }
    return fail(why, "\"" + v + "\" is no step of a window");
}

// A click on a notification-area icon by its tip: the pointer put on the icon, then the owner's
// callback message for each mouse message of the click (posted, as the shell sends them without
// waiting), the icon's id in wParam and the mouse message in lParam. An icon appears a moment
// after its program starts, so the step waits for it.
StepOutcome trayStep(const Step& s, std::string& output, std::string& why) {
    const std::vector<tray::Icon> all = tray::icons();
    const std::u16string tip = wide(s.args[0]);
    for (size_t i = 0; i < all.size(); ++i) {
        const tray::Icon& icon = all[i];
        if (icon.tip != tip) continue;
        if (!icon.callbackMessage) return fail(why, "the icon \"" + s.args[0] + "\" asks for no messages");
        const POINT at = tray::iconPoint(i);
        putMouseOnScreen(at);
        std::vector<UINT> messages;
        if (s.args[1] == "click") messages = {WM_LBUTTONDOWN, WM_LBUTTONUP};
        else if (s.args[1] == "double-click") messages = {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONUP};
        else messages = {WM_RBUTTONDOWN, WM_RBUTTONUP, WM_CONTEXTMENU};
        for (UINT m : messages)
            if (!PostMessageW(icon.owner, icon.callbackMessage, WPARAM(icon.id), LPARAM(m)))
                return fail(why, "the icon's window is gone");
        output = "cursor at " + std::to_string(at.x) + " " + std::to_string(at.y);
        return StepOutcome::done;
    }
    return StepOutcome::notYet;
}

}  // namespace

// A popup menu's items as a person reads them: "-" a separator, "(grey)" and "(default)"
// after an item in that state, a submenu's items in brackets after its name.
std::string popupItems(HMENU menu) {
    std::string out;
    const int count = GetMenuItemCount(menu);
    for (int i = 0; i < count; ++i) {
        if (i) out += " | ";
        const UINT state = GetMenuState(menu, UINT(i), MF_BYPOSITION);
        if (state != UINT(-1) && (state & MF_SEPARATOR)) {
            out += "-";
            continue;
        }
        WCHAR label[256] = {};
        (void)GetMenuStringW(menu, UINT(i), label, 256, MF_BYPOSITION);
        out += utf8(label);
        if (state != UINT(-1) && (state & (MF_GRAYED | MF_DISABLED))) out += " (grey)";
        if (state != UINT(-1) && (state & MF_DEFAULT)) out += " (default)";
        if (HMENU sub = GetSubMenu(menu, i)) out += " [" + popupItems(sub) + "]";
    }
    return out;
}

StepOutcome runStep(const std::string& text, std::string& output, std::string& why) {
    Step s;
    if (!plat::ui::driver::parseStep(text, s, why)) return StepOutcome::failed;
    if (s.verb.empty()) return StepOutcome::done;
    // Idle is a queue with nothing posted or sent left to take: what the last step's handlers
    // posted (a pane's relayout after a selection) is handled before the next step looks.
    if (s.verb == "wait-idle")
        return GetQueueStatus(QS_POSTMESSAGE | QS_SENDMESSAGE) ? StepOutcome::notYet : StepOutcome::done;
    // A menu a hover step left open closes as soon as the user does something else than look.
    HWND open = nullptr;
    const bool looks = s.verb == "text" || s.verb == "expect" || s.verb == "picture" || s.verb == "window" ||
                       s.verb == "dialog" || s.verb == "hover" || s.verb == "popup";
    {
        std::lock_guard<std::mutex> hold(sessionLock());
        if (!looks) open = std::exchange(hovered(), nullptr);
    }
    if (open) t::closeMenu(open);
    if (s.verb == "window") {
        HWND w = s.args.empty() ? firstWindow() : windowNamed(s);
        if (!w) return StepOutcome::notYet;
        choose(w);
        return StepOutcome::done;
    }
    if (s.verb == "dialog") {
        HWND d = foremostDialog();
        if (!d) return StepOutcome::notYet;
        choose(d);
        return StepOutcome::done;
    }
    if (s.verb == "answer") {
        const int button = int(number(s.args[0]));
        if (HWND box = openMessageBox()) {
            HWND b = GetDlgItem(box, button);
            if (!b) return fail(why, "the message box has no button " + s.args[0]);
            if (!t::click(b)) return fail(why, "the message box's button " + s.args[0] + " cannot be pressed");
        } else {
            queueDriverAnswer(button);
        }
        return StepOutcome::done;
    }
    if (s.verb == "popup") {
        PopupMenuCall open;
        if (!openPopupMenu(open)) return fail(why, "no popup menu is open");
        output = popupItems(open.menu);
        return StepOutcome::done;
    }
    if (s.verb == "tray-restart") {
        tray::restartShell();
        return StepOutcome::done;
    }
    if (s.verb == "tray") return trayStep(s, output, why);
    if (s.verb == "pick") {
        // Where the open menu is, as a person sees it: the point it was opened at, the
        // rectangle it keeps clear of, and its place on the screen.
        PopupMenuCall open;
        if (openPopupMenu(open)) {
            auto r = [](const RECT& x) {
                return std::to_string(x.left) + " " + std::to_string(x.top) + " " + std::to_string(x.right) + " " +
                       std::to_string(x.bottom);
            };
            output = "popup menu opened at " + std::to_string(open.at.x) + " " + std::to_string(open.at.y) + ", shown at " +
                     r(open.placed) + (open.excluded ? ", kept off " + r(open.exclude) : "");
        }
        queueDriverPick(s.args[0] == "dismiss" ? 0 : UINT(number(s.args[0])));
        return StepOutcome::done;
    }
    HWND w = current();
    if (!w) {
        // Until a step chooses one, steps act on the program's first window, once it has one.
        w = firstWindow();
        if (!w) return StepOutcome::notYet;
        choose(w);
    }
    if (!IsWindow(w)) return fail(why, "the window the steps act on is gone");
    return runOn(w, s, output, why);
}

}  // namespace plat::ui::detail
