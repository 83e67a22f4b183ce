// The user's side of the headless windows: actions through the messages real input makes.
#include "plat_ui_testing.h"

#include <windows.h>
#include <winuser.h>
#include <commctrl.h>

#include <cstring>

#include "mouse.h"
#include "property_sheet.h"
#include "ui_state.h"

namespace plat::ui::testing {

namespace {

char16_t fold(char16_t c) { return (c >= u'a' && c <= u'z') ? char16_t(c - u'a' + u'A') : c; }

bool sameNoCase(std::u16string_view a, std::u16string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (fold(a[i]) != fold(b[i])) return false;
    return true;
}

template <class Match>
HWND findBelow(HWND root, Match&& match, int& skip) {
    for (HWND c : detail::childrenOf(root)) {
        if (match(c) && skip-- == 0) return c;
        if (HWND deeper = findBelow(c, match, skip)) return deeper;
    }
    return nullptr;
}

bool usable(HWND h) { return IsWindow(h) && IsWindowEnabled(h) && (GetWindowLongW(h, GWL_STYLE) & WS_VISIBLE); }

void deliver(HWND dialog, MSG m) {
    if (dialog && IsDialogMessageW(dialog, &m)) return;
    (void)TranslateMessage(&m);  // whether it made a character is no matter
    (void)DispatchMessageW(&m);  // the answer is the window's business
}

}  // namespace

HWND findById(HWND root, int id) {
    int skip = 0;
    return findBelow(root, [id](HWND c) { return GetDlgCtrlID(c) == id; }, skip);
}

HWND findByClass(HWND root, std::u16string_view className, int nth) {
    int skip = nth;
    return findBelow(root, [className](HWND c) { return sameNoCase(classOf(c), className); }, skip);
}

HWND findByText(HWND root, std::u16string_view text) {
    int skip = 0;
    return findBelow(
        root,
        [text](HWND c) {
            const std::u16string t = textOf(c);
            return t == text || detail::withoutMarks(t) == text;
        },
        skip);
}

std::u16string textOf(HWND h) {
    const int n = GetWindowTextLengthW(h);
    std::u16string out(size_t(n) + 1, u'\0');
    out.resize(size_t(GetWindowTextW(h, out.data(), n + 1)));
    return out;
}

std::u16string classOf(HWND h) {
    WCHAR name[256];
    const int n = GetClassNameW(h, name, 256);
    return std::u16string(name, size_t(n));
}

bool click(HWND h) {
    RECT r;
    if (!usable(h) || !GetClientRect(h, &r)) return false;
    return clickAt(h, (r.right - r.left) / 2, (r.bottom - r.top) / 2);
}

bool clickAt(HWND h, int x, int y) { return drag(h, POINT{x, y}, POINT{x, y}); }

bool drag(HWND h, POINT from, POINT to) {
    if (!usable(h)) return false;
    // Each step goes where the mouse's messages go: to the window that has the capture, if any.
    auto step = [h](POINT p, UINT msg, WPARAM keys) {
        LPARAM at = 0;
        if (!IsWindow(h)) return;
        if (HWND target = detail::mouseMovedTo(h, p, msg, at))
            (void)SendMessageW(target, msg, keys, at);  // what it answers is the control's
    };
    step(from, WM_LBUTTONDOWN, 0x0001);  // MK_LBUTTON
    if (from.x != to.x || from.y != to.y) step(to, WM_MOUSEMOVE, 0x0001);
    step(to, WM_LBUTTONUP, 0);
    return true;
}

bool type(HWND h, std::u16string_view text) {
    if (!usable(h)) return false;
    (void)SetFocus(h);  // the window that had it is no matter
    for (char16_t c : text) {
        if (!IsWindow(h)) return false;
        (void)SendMessageW(h, WM_CHAR, WPARAM(c), 1);  // what it answers is the control's
    }
    return true;
}

bool pressKey(HWND dialog, int virtualKey, bool shift) {
    HWND target = GetFocus();
    if (!target || (dialog && target != dialog && !IsChild(dialog, target))) target = dialog;
    if (!target || !IsWindow(target)) return false;
    if (shift) setKeyDown(VK_SHIFT, true);
    MSG down{target, WM_KEYDOWN, WPARAM(virtualKey), 1, 0, {0, 0}};
    deliver(dialog, down);
    (void)pump(dialog);
    if (IsWindow(target)) {
        MSG up{target, WM_KEYUP, WPARAM(virtualKey), LPARAM(0xC0000001), 0, {0, 0}};
        deliver(dialog && IsWindow(dialog) ? dialog : nullptr, up);
        (void)pump(dialog && IsWindow(dialog) ? dialog : nullptr);
    }
    if (shift) setKeyDown(VK_SHIFT, false);
    return true;
}

bool choose(HWND h, int index) {
    if (!usable(h)) return false;
    const std::u16string cls = classOf(h);
    if (sameNoCase(cls, u"ComboBox")) return detail::comboUserSelect(h, index);
    if (sameNoCase(cls, u"SysListView32")) {
        // Of a report list, the title of a column, clicked in its middle.
        const HWND header = reinterpret_cast<HWND>(SendMessageW(h, LVM_GETHEADER, 0, 0));
        RECT r{};
        if (!header || !SendMessageW(header, HDM_GETITEMRECT, WPARAM(index), reinterpret_cast<LPARAM>(&r))) return false;
        return clickAt(header, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
    }
    if (!sameNoCase(cls, u"ListBox")) return false;
    if (index < 0 || index >= int(SendMessageW(h, LB_GETCOUNT, 0, 0))) return false;
    // A user scrolls the item into view before clicking it; scrolling selects nothing.
    RECT client, item;
    if (!GetClientRect(h, &client)) return false;
    if (SendMessageW(h, LB_GETITEMRECT, WPARAM(index), reinterpret_cast<LPARAM>(&item)) == LB_ERR) return false;
    if (item.top < 0 || item.bottom > client.bottom) {
        (void)SendMessageW(h, LB_SETTOPINDEX, WPARAM(index), 0);  // in range: checked above
        (void)SendMessageW(h, LB_GETITEMRECT, WPARAM(index), reinterpret_cast<LPARAM>(&item));
    }
    const LPARAM at = MAKELPARAM(item.left + 1, (item.top + item.bottom) / 2);
    (void)SendMessageW(h, WM_LBUTTONDOWN, 0x0001, at);  // MK_LBUTTON; the control answers
    if (IsWindow(h)) (void)SendMessageW(h, WM_LBUTTONUP, 0, at);
    return true;
}

int selectionOf(HWND h) {
    const std::u16string cls = classOf(h);
    if (sameNoCase(cls, u"ComboBox")) return int(SendMessageW(h, CB_GETCURSEL, 0, 0));
    return int(SendMessageW(h, LB_GETCURSEL, 0, 0));
}

UINT checkOf(HWND button) { return UINT(SendMessageW(button, BM_GETCHECK, 0, 0)); }

int pump(HWND dialog) {
    int n = 0;
    MSG m;
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
        ++n;
        if (m.message == WM_QUIT) {
            PostQuitMessage(int(m.wParam));  // left for the loop that owns it
            break;
        }
        deliver(dialog && IsWindow(dialog) ? dialog : nullptr, m);
    }
    return n;
}

bool chooseSheetPage(HWND sheet, int index) {
    HWND tabs = detail::sheetTabControl(sheet);
    return tabs && clickTab(tabs, index);
}

HWND sheetButton(HWND sheet, int psbtn) { return detail::sheetButtonOf(sheet, psbtn); }

bool moveMouse(HWND h, int x, int y) {
    if (!IsWindow(h)) return false;
    LPARAM at = 0;
    if (HWND target = detail::mouseMovedTo(h, POINT{x, y}, WM_MOUSEMOVE, at))
        (void)SendMessageW(target, WM_MOUSEMOVE, 0, at);  // what it answers is the window's
    return true;
}

bool clickTab(HWND tab, int index) {
    RECT r{};
    if (!usable(tab) || !SendMessageW(tab, TCM_GETITEMRECT, WPARAM(index), reinterpret_cast<LPARAM>(&r))) return false;
    return clickAt(tab, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
}

namespace {

// The middle of the item's text, scrolled into view as a user would scroll it.
bool treeItemPoint(HWND tree, HTREEITEM item, LPARAM& at) {
    if (!usable(tree) || !SendMessageW(tree, TVM_ENSUREVISIBLE, 0, reinterpret_cast<LPARAM>(item))) return false;
    RECT r{};
    std::memcpy(&r, &item, sizeof(item));
    if (!SendMessageW(tree, TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&r))) return false;
    at = MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    return true;
}

}  // namespace

bool clickTreeItem(HWND tree, HTREEITEM item) {
    LPARAM at = 0;
    if (!treeItemPoint(tree, item, at)) return false;
    (void)SendMessageW(tree, WM_LBUTTONDOWN, 0x0001, at);  // MK_LBUTTON; the control answers
    if (IsWindow(tree)) (void)SendMessageW(tree, WM_LBUTTONUP, 0, at);
    return true;
}

bool doubleClickTreeItem(HWND tree, HTREEITEM item) {
    LPARAM at = 0;
    if (!treeItemPoint(tree, item, at)) return false;
    // As Windows delivers a double-click: down, up, the double-click in place of the second down, up.
    for (UINT m : {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONUP}) {
        if (!IsWindow(tree)) break;
        (void)SendMessageW(tree, m, m == WM_LBUTTONUP ? 0 : 0x0001, at);  // the control answers
    }
    return true;
}


namespace {

constexpr UINT kMkLButton = 0x0001, kMkShift = 0x0004, kMkControl = 0x0008;

// Where a user clicks an item: the middle of its label, once it is in view; false for no such
// item of a usable list view.
bool listItemPoint(HWND h, int item, POINT& at) {
    if (!usable(h) || !sameNoCase(classOf(h), WC_LISTVIEWW)) return false;
    if (item < 0 || item >= int(SendMessageW(h, LVM_GETITEMCOUNT, 0, 0))) return false;
    // A user scrolls the item into view before clicking it; scrolling changes no state.
    (void)SendMessageW(h, LVM_ENSUREVISIBLE, WPARAM(item), FALSE);
    RECT r{};
    r.left = LVIR_LABEL;
    if (!SendMessageW(h, LVM_GETITEMRECT, WPARAM(item), reinterpret_cast<LPARAM>(&r))) return false;
    at = POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    return true;
}

// Ctrl and Shift held as the keys say while `act` runs.
template <class Act>
void withKeys(UINT keys, Act&& act) {
    if (keys & kMkControl) setKeyDown(VK_CONTROL, true);
    if (keys & kMkShift) setKeyDown(VK_SHIFT, true);
    act();
    if (keys & kMkControl) setKeyDown(VK_CONTROL, false);
    if (keys & kMkShift) setKeyDown(VK_SHIFT, false);
}

}  // namespace

bool clickListViewItem(HWND h, int item, UINT keys) {
    POINT p{};
    if (!listItemPoint(h, item, p)) return false;
    const LPARAM at = MAKELPARAM(p.x, p.y);
    withKeys(keys, [&] {
        (void)SendMessageW(h, WM_LBUTTONDOWN, kMkLButton | (keys & (kMkControl | kMkShift)), at);  // the list answers
        if (IsWindow(h)) (void)SendMessageW(h, WM_LBUTTONUP, keys & (kMkControl | kMkShift), at);
    });
    return true;
}

bool doubleClickListViewItem(HWND h, int item) {
    POINT p{};
    if (!listItemPoint(h, item, p)) return false;
    const LPARAM at = MAKELPARAM(p.x, p.y);
    // As Windows delivers a double click: down, up, the double click in place of the second down, up.
    (void)SendMessageW(h, WM_LBUTTONDOWN, kMkLButton, at);  // the list answers
    if (IsWindow(h)) (void)SendMessageW(h, WM_LBUTTONUP, 0, at);
    if (IsWindow(h)) (void)SendMessageW(h, WM_LBUTTONDBLCLK, kMkLButton, at);
    if (IsWindow(h)) (void)SendMessageW(h, WM_LBUTTONUP, 0, at);
    return true;
}

bool rightClickListViewItem(HWND h, int item) {
    POINT p{};
    if (!listItemPoint(h, item, p)) return false;
    const LPARAM at = MAKELPARAM(p.x, p.y);
    (void)SendMessageW(h, WM_RBUTTONDOWN, 0x0002, at);  // MK_RBUTTON; the list answers
    if (IsWindow(h)) (void)SendMessageW(h, WM_RBUTTONUP, 0, at);
    return true;
}

bool clickListViewColumn(HWND h, int column) {
    if (!usable(h) || !sameNoCase(classOf(h), WC_LISTVIEWW)) return false;
    HWND header = reinterpret_cast<HWND>(SendMessageW(h, LVM_GETHEADER, 0, 0));
    RECT r{};
    if (!header || !SendMessageW(header, HDM_GETITEMRECT, WPARAM(column), reinterpret_cast<LPARAM>(&r))) return false;
    return clickAt(header, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
}

bool dragListViewItem(HWND h, int item, int dy) {
    POINT p{};
    if (!listItemPoint(h, item, p)) return false;
    return drag(h, p, POINT{p.x, p.y + dy});
}

UINT listViewItemState(HWND h, int item) { return UINT(SendMessageW(h, LVM_GETITEMSTATE, WPARAM(item), LPARAM(0xFFFF))); }

std::vector<int> listViewSelection(HWND h) {
    std::vector<int> out;
    for (int i = int(SendMessageW(h, LVM_GETNEXTITEM, WPARAM(-1), LVNI_SELECTED)); i >= 0;
         i = int(SendMessageW(h, LVM_GETNEXTITEM, WPARAM(i), LVNI_SELECTED)))
        out.push_back(i);
    return out;
}

std::u16string listViewText(HWND h, int item, int subItem) {
    std::u16string out(260, u'\0');
    LVITEMW it{};
    it.iSubItem = subItem;
    it.pszText = out.data();
    it.cchTextMax = int(out.size());
    out.resize(size_t(SendMessageW(h, LVM_GETITEMTEXTW, WPARAM(item), reinterpret_cast<LPARAM>(&it))));
    return out;
}

}  // namespace plat::ui::testing
