// The LISTBOX and COMBOBOX classes over one list core, as Windows' combo box owns a list box: the
// items (text and item data, kept sorted with LBS_SORT / CBS_SORT, compared without regard to
// case), the selection, the font and the owner-drawn painting. A program's LB_SETCURSEL or
// CB_SETCURSEL changes the selection quietly; only the user's clicks and keys send
// LBN_SELCHANGE / CBN_SELCHANGE, as on Windows, a combo box's choice taken or dropped first
// (CBN_SELENDOK / CBN_SELENDCANCEL). A combo box here keeps its edit text itself
// rather than in a child edit window, and its list is not a window of its own.
#include <windows.h>
#include <winuser.h>
#include <commctrl.h>

#include <algorithm>
#include <vector>

#include "control_paint.h"
#include "plat_ui_testing.h"
#include "ui_state.h"

namespace plat::ui::detail {

int compareNoCase(const std::u16string& a, const std::u16string& b) {
    auto fold = [](char16_t c) { return (c >= u'a' && c <= u'z') ? char16_t(c - u'a' + u'A') : c; };
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        const char16_t x = fold(a[i]), y = fold(b[i]);
        if (x != y) return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

bool startsWithNoCase(const std::u16string& text, const std::u16string& prefix) {
    return text.size() >= prefix.size() && compareNoCase(text.substr(0, prefix.size()), prefix) == 0;
}

namespace {

struct Item {
    std::u16string text;
    ULONG_PTR data = 0;
    bool selected = false;
};

struct ItemList {
    std::vector<Item> items;

    int add(Item item, bool sorted) {
        if (!sorted) {
            items.push_back(std::move(item));
            return int(items.size() - 1);
        }
        auto at = std::upper_bound(items.begin(), items.end(), item,
                                   [](const Item& a, const Item& b) { return compareNoCase(a.text, b.text) < 0; });
        // The insert may move the items: the index is taken from what it answers, after it.
        const auto placed = items.insert(at, std::move(item));
        return int(placed - items.begin());
    }
    int insert(INT_PTR index, Item item) {
        if (index == -1 || size_t(index) == items.size()) {
            items.push_back(std::move(item));
            return int(items.size() - 1);
        }
        if (index < 0 || size_t(index) > items.size()) return -1;
        items.insert(items.begin() + index, std::move(item));
        return int(index);
    }
    bool valid(INT_PTR i) const { return i >= 0 && size_t(i) < items.size(); }
    // From after `start` round to it: the first item that begins with (or is) the text.
    int find(INT_PTR start, const std::u16string& text, bool exact) const {
        const size_t n = items.size();
        if (!n) return -1;
        const size_t from = (start < 0 || size_t(start) >= n) ? 0 : size_t(start) + 1;
        for (size_t k = 0; k < n; ++k) {
            const size_t i = (from + k) % n;
            if (exact ? compareNoCase(items[i].text, text) == 0 : startsWithNoCase(items[i].text, text)) return int(i);
        }
        return -1;
    }
};

Item itemFrom(bool hasStrings, LPARAM lParam) {
    Item item;
    if (hasStrings) {
        const auto* text = reinterpret_cast<LPCWSTR>(lParam);
        item.text = text ? text : u"";
    } else {
        item.data = ULONG_PTR(lParam);
    }
    return item;
}

LRESULT copyText(const Item& item, LPARAM lParam, bool hasStrings) {
    if (!hasStrings) {
        if (lParam) *reinterpret_cast<ULONG_PTR*>(lParam) = item.data;
        return sizeof(ULONG_PTR);
    }
    auto* out = reinterpret_cast<LPWSTR>(lParam);
    if (!out) return LB_ERR;
    item.text.copy(out, item.text.size());
    out[item.text.size()] = 0;
    return LRESULT(item.text.size());
}

DWORD styleOf(HWND h) { return DWORD(GetWindowLongW(h, GWL_STYLE)); }

// What a list box and the list a combo box owns (as Windows' combo box owns a list box) keep
// alike: the entries, the selection, the entries' height and the font.
struct ListCore {
    ItemList list;
    int current = -1;  // the selection of a single-selection list, the caret of a multiple one
    int itemHeight = lineHeightOfFont(nullptr);
    HFONT font = nullptr;
    bool measured = false;  // an owner-drawn list's height, as its owner measured it
};

// An owner-drawn list of one height asks its owner for it when it is made, as Windows' does
// before the dialog's WM_INITDIALOG: a combo box for its field (item -1), then for its items.
void measureItems(HWND h, ListCore& core, UINT type, bool combo) {
    HWND parent = GetParent(h);
    if (!parent) return;
    RECT r{};
    (void)GetClientRect(h, &r);
    for (const UINT item : combo ? std::vector<UINT>{UINT(-1), 0u} : std::vector<UINT>{0u}) {
        MEASUREITEMSTRUCT mi{type, UINT(GetDlgCtrlID(h)), item, UINT(r.right - r.left), UINT(core.itemHeight), 0};
        (void)SendMessageW(parent, WM_MEASUREITEM, WPARAM(mi.CtlID), reinterpret_cast<LPARAM>(&mi));  // the struct answers
        if (item == 0 && mi.itemHeight > 0 && mi.itemHeight < 0x8000) {
            core.itemHeight = int(mi.itemHeight);
            core.measured = true;
        }
    }
}

// The item messages a list box and a combo box answer alike, by each class's own names.
struct ItemMessages {
    UINT add, insert, remove, count, text, textLength, data, setData, find, findExact, reserve;
    DWORD sortStyle;
};
static_assert(LB_ERR == CB_ERR);

// Answers `msg` into `answer` when it is one of the item messages `names` lists, or the font;
// the selection follows the items' moves.
bool coreMessage(const ItemMessages& names, HWND h, ListCore& core, bool strings, UINT msg, WPARAM wParam,
                 LPARAM lParam, LRESULT& answer) {
    ItemList& list = core.list;
    int& current = core.current;
    if (msg == WM_SETFONT) {
        core.font = reinterpret_cast<HFONT>(wParam);
        if (!core.measured) core.itemHeight = lineHeightOfFont(core.font);
        answer = 0;
        return true;
    }
    if (msg == WM_GETFONT) {
        answer = reinterpret_cast<LRESULT>(core.font);
        return true;
    }
    const INT_PTR index = INT_PTR(wParam);
    if (msg == names.add) {
        answer = list.add(itemFrom(strings, lParam), strings && (styleOf(h) & names.sortStyle));
    } else if (msg == names.insert) {
        const int at = list.insert(index, itemFrom(strings, lParam));
        if (at >= 0 && current >= at) ++current;
        answer = at;
    } else if (msg == names.remove) {
        if (!list.valid(index)) {
            answer = LB_ERR;
            return true;
        }
        list.items.erase(list.items.begin() + index);
        if (current == index)
            current = -1;
        else if (current > index)
            --current;
        answer = LRESULT(list.items.size());
    } else if (msg == names.count) {
        answer = LRESULT(list.items.size());
    } else if (msg == names.text) {
        answer = list.valid(index) ? copyText(list.items[size_t(index)], lParam, strings) : LB_ERR;
    } else if (msg == names.textLength) {
        if (!list.valid(index)) answer = LB_ERR;
        else answer = strings ? LRESULT(list.items[size_t(index)].text.size()) : LRESULT(sizeof(ULONG_PTR));
    } else if (msg == names.data) {
        answer = list.valid(index) ? LRESULT(list.items[size_t(index)].data) : LB_ERR;
    } else if (msg == names.setData) {
        if (!list.valid(index)) {
            answer = LB_ERR;
            return true;
        }
        list.items[size_t(index)].data = ULONG_PTR(lParam);
        answer = TRUE;
    } else if (msg == names.find || msg == names.findExact) {
        const auto* text = reinterpret_cast<LPCWSTR>(lParam);
        const int found = list.find(index, text ? text : u"", msg == names.findExact);
        answer = found < 0 ? LB_ERR : found;
    } else if (msg == names.reserve) {
        list.items.reserve(list.items.size() + wParam);
        answer = LRESULT(list.items.capacity());
    } else {
        return false;
    }
    return true;
}

// The entries as the owner draws them, each selected where `selected` says.
template <class Selected>
void paintOwnerCore(HWND h, HDC dc, bool combo, const ListCore& core, int top, Selected selected) {
    std::vector<OwnerItem> items;
    for (size_t i = 0; i < core.list.items.size(); ++i) items.push_back({core.list.items[i].data, selected(i)});
    paintOwnerItems(h, dc, combo, items, top, core.itemHeight, core.font);
}

// ---- LISTBOX ----

struct ListBoxState : WindowState {
    ListCore core;
    int top = 0;
    int anchor = -1;            // where an extended selection's Shift range starts
    std::vector<int> tabUnits;  // in dialog units, for LBS_USETABSTOPS
};

ListBoxState* listState(HWND h) {
    if (auto* st = stateAs<ListBoxState>(h)) return st;
    auto fresh = std::make_unique<ListBoxState>();
    ListBoxState* raw = fresh.get();
    return setWindowState(h, std::move(fresh)) ? raw : nullptr;
}

// Tab stops in dialog units (a quarter of the list's font's average character width) as
// pixels: none given, every 32 units; one, every that many.
std::vector<int> tabStopsOf(const std::vector<int>& units, HFONT font) {
    const int width = baseUnitsOfFont(font).cx;
    std::vector<int> out;
    if (units.empty()) out.push_back(MulDiv(32, width, 4));
    for (int u : units) out.push_back(MulDiv(u, width, 4));
    return out;
}

bool multiSelect(HWND h) { return (styleOf(h) & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL)) != 0; }
bool listHasStrings(HWND h) {
    const DWORD s = styleOf(h);
    return !(s & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE)) || (s & LBS_HASSTRINGS);
}

void listNotify(HWND h, WORD code) {
    if (styleOf(h) & LBS_NOTIFY) notifyParent(h, code);
}

// How the user's choice of a line meets a list of several choices: a multiple-selection list's
// click toggles the line and its keys add it; an extended-selection list takes the line alone,
// with Ctrl held toggles it, with Shift held takes the lines from the anchor to it.
enum class Pick { Alone, Add, Toggle, Extend };

// The user chose item i (a click or a key): the selection moves and the parent hears of it.
void userPick(HWND h, ListBoxState& st, int i, Pick how) {
    if (!st.core.list.valid(i) || (styleOf(h) & LBS_NOSEL)) return;
    if (multiSelect(h)) {
        auto& items = st.core.list.items;
        if (how == Pick::Extend && !st.core.list.valid(st.anchor)) how = Pick::Alone;
        if (how == Pick::Toggle) items[size_t(i)].selected = !items[size_t(i)].selected;
        else if (how == Pick::Add) items[size_t(i)].selected = true;
        else {
            const int lo = how == Pick::Extend ? std::min(st.anchor, i) : i;
            const int hi = how == Pick::Extend ? std::max(st.anchor, i) : i;
            for (size_t k = 0; k < items.size(); ++k) items[k].selected = int(k) >= lo && int(k) <= hi;
        }
        if (how != Pick::Extend) st.anchor = i;
        st.core.current = i;
        listNotify(h, LBN_SELCHANGE);
        return;
    }
    if (st.core.current == i) return;
    st.core.current = i;
    listNotify(h, LBN_SELCHANGE);
}

constexpr ItemMessages kListBoxItems{LB_ADDSTRING,   LB_INSERTSTRING, LB_DELETESTRING,  LB_GETCOUNT,
                                     LB_GETTEXT,     LB_GETTEXTLEN,   LB_GETITEMDATA,   LB_SETITEMDATA,
                                     LB_FINDSTRING,  LB_FINDSTRINGEXACT, LB_INITSTORAGE, LBS_SORT};

}  // namespace

LRESULT CALLBACK listBoxProc(HWND h, UINT msg, WPARAM wParam, LPARAM lParam) {
    ListBoxState* st = listState(h);
    if (!st) return DefWindowProcW(h, msg, wParam, lParam);
    const INT_PTR index = INT_PTR(wParam);
    const bool strings = listHasStrings(h);
    if (LRESULT answer; coreMessage(kListBoxItems, h, st->core, strings, msg, wParam, lParam, answer))
        return answer;
    switch (msg) {
    case WM_CREATE:
        if (styleOf(h) & LBS_OWNERDRAWFIXED) measureItems(h, st->core, ODT_LISTBOX, false);
        return 0;
    case LB_RESETCONTENT:
        st->core.list.items.clear();
        st->core.current = -1;
        st->top = 0;
        return 0;
    case LB_SETCURSEL:
        if (multiSelect(h)) return LB_ERR;
        if (!st->core.list.valid(index)) {
            st->core.current = -1;
            return LB_ERR;  // also for -1, which only clears the selection
        }
        st->core.current = int(index);
        return index;
    case LB_GETCURSEL: return st->core.current;
    case LB_SETSEL: {
        if (!multiSelect(h)) return LB_ERR;
        const INT_PTR which = INT_PTR(lParam);
        if (which == -1) {
            for (Item& item : st->core.list.items) item.selected = wParam != 0;
            return 0;
        }
        if (!st->core.list.valid(which)) return LB_ERR;
        st->core.list.items[size_t(which)].selected = wParam != 0;
        st->core.current = int(which);
        return 0;
    }
    case LB_GETSEL:
        if (!st->core.list.valid(index)) return LB_ERR;
        return multiSelect(h) ? (st->core.list.items[size_t(index)].selected ? 1 : 0) : (st->core.current == index ? 1 : 0);
    case LB_GETSELCOUNT:
        if (!multiSelect(h)) return LB_ERR;
        return LRESULT(std::count_if(st->core.list.items.begin(), st->core.list.items.end(),
                                     [](const Item& i) { return i.selected; }));
    case LB_GETSELITEMS: {
        if (!multiSelect(h)) return LB_ERR;
        auto* out = reinterpret_cast<int*>(lParam);
        int n = 0;
        for (size_t i = 0; i < st->core.list.items.size() && n < int(wParam); ++i)
            if (st->core.list.items[i].selected) out[n++] = int(i);
        return n;
    }
    case LB_SELECTSTRING: {
        const auto* text = reinterpret_cast<LPCWSTR>(lParam);
        const int found = st->core.list.find(index, text ? text : u"", false);
        if (found < 0) return LB_ERR;
        if (!multiSelect(h)) st->core.current = found;
        return found;
    }
    case LB_GETTOPINDEX: return st->top;
    case LB_SETTOPINDEX:
        if (!st->core.list.valid(index)) return LB_ERR;
        st->top = int(index);
        return 0;
    case LB_SETTABSTOPS:
        if (!(styleOf(h) & LBS_USETABSTOPS)) return FALSE;
        if (wParam && !lParam) return FALSE;
        st->tabUnits.assign(reinterpret_cast<const INT*>(lParam), reinterpret_cast<const INT*>(lParam) + wParam);
        return TRUE;
    case LB_GETITEMHEIGHT: return st->core.itemHeight;
    case LB_SETITEMHEIGHT:
        if (LOWORD(lParam) == 0 || LOWORD(lParam) > 255) return LB_ERR;
        st->core.itemHeight = LOWORD(lParam);
        return 0;
    case LB_GETITEMRECT: {
        auto* r = reinterpret_cast<RECT*>(lParam);
        RECT client;
        if (!r || !st->core.list.valid(index) || !GetClientRect(h, &client)) return LB_ERR;
        const int y = (int(index) - st->top) * st->core.itemHeight;
        *r = RECT{0, y, client.right, y + st->core.itemHeight};
        return 1;
    }
    case LB_ITEMFROMPOINT: {
        const int y = SHORT(HIWORD(lParam));
        const int i = st->top + (st->core.itemHeight ? (y < 0 ? -1 : y / st->core.itemHeight) : 0);
        if (!st->core.list.valid(i)) return MAKELRESULT(st->core.list.items.empty() ? 0 : st->core.list.items.size() - 1, 1);
        return MAKELRESULT(i, 0);
    }
    case LB_SETCARETINDEX:
        if (!st->core.list.valid(index)) return LB_ERR;
        if (multiSelect(h)) st->core.current = int(index);
        return 0;
    case LB_GETCARETINDEX: return st->core.current < 0 ? 0 : st->core.current;
    case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
        (void)SetFocus(h);  // the window that had it is no matter
        if (!(st = listState(h))) return 0;
        const int y = SHORT(HIWORD(lParam));
        const int i = st->top + (st->core.itemHeight ? y / st->core.itemHeight : 0);
        if (y < 0 || !st->core.list.valid(i)) return 0;
        if (msg == WM_LBUTTONDBLCLK) {
            listNotify(h, LBN_DBLCLK);
            return 0;
        }
        Pick how = Pick::Toggle;
        if (styleOf(h) & LBS_EXTENDEDSEL)
            how = (wParam & MK_SHIFT) ? Pick::Extend : (wParam & MK_CONTROL) ? Pick::Toggle : Pick::Alone;
        userPick(h, *st, i, how);
        return 0;
    }
    case WM_KEYDOWN: {
        const int n = int(st->core.list.items.size());
        if (!n) return 0;
        int i = st->core.current;
        switch (wParam) {
        case VK_UP: i = std::max(0, i - 1); break;
        case VK_DOWN: i = std::min(n - 1, i + 1); break;
        case VK_HOME: i = 0; break;
        case VK_END: i = n - 1; break;
        case VK_PRIOR: i = std::max(0, i - 8); break;
        case VK_NEXT: i = std::min(n - 1, i + 8); break;
        default: return 0;
        }
        userPick(h, *st, i, (styleOf(h) & LBS_EXTENDEDSEL) ? Pick::Alone : Pick::Add);
        return 0;
    }
    case WM_CHAR: {
        if (!strings || wParam < 0x20) return 0;
        const int found = st->core.list.find(st->core.current, std::u16string(1, char16_t(wParam)), false);
        if (found >= 0) userPick(h, *st, found, (styleOf(h) & LBS_EXTENDEDSEL) ? Pick::Alone : Pick::Add);
        return 0;
    }
    case WM_SETFOCUS: notifyParent(h, LBN_SETFOCUS); return 0;
    case WM_KILLFOCUS: notifyParent(h, LBN_KILLFOCUS); return 0;
    case WM_PRINTCLIENT:
    case WM_PAINT: {
        PaintTarget target(h, msg, wParam);
        if (HDC dc = target.dc(); dc && (GetWindowLongW(h, GWL_STYLE) & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE))) {
            const bool multiple = multiSelect(h);
            paintOwnerCore(h, dc, false, st->core, st->top, [&](size_t i) {
                return multiple ? st->core.list.items[i].selected : int(i) == st->core.current;
            });
        } else if (dc) {
            std::vector<std::u16string> texts;
            std::vector<bool> selected;
            for (size_t i = 0; i < st->core.list.items.size(); ++i) {
                texts.push_back(st->core.list.items[i].text);
                selected.push_back(multiSelect(h) ? st->core.list.items[i].selected : int(i) == st->core.current);
            }
            // Until the program sets its own, the stops are every 32 dialog units.
            const std::vector<int> stops = tabStopsOf(st->tabUnits, st->core.font);
            const bool tabs = (styleOf(h) & LBS_USETABSTOPS) != 0;
            paintList(h, dc, texts, selected, st->top, st->core.itemHeight, st->core.font, tabs ? &stops : nullptr);
        }
        return 0;
    }
    default: break;
    }
    return DefWindowProcW(h, msg, wParam, lParam);
}

namespace {

// ---- COMBOBOX ----

struct ComboState : WindowState {
    ListCore core;
    bool dropped = false;
    std::u16string text;  // the edit text (the selected item's for a drop-down list)
    size_t limit = 0x7FFFFFFE;
    size_t selStart = 0, selEnd = 0;
    int minVisible = 30;  // the entries the dropped list shows at least
    int droppedHeight = 0;  // the height asked for: the closed box and its dropped list
};

ComboState* comboState(HWND h) {
    if (auto* st = stateAs<ComboState>(h)) return st;
    auto fresh = std::make_unique<ComboState>();
    ComboState* raw = fresh.get();
    return setWindowState(h, std::move(fresh)) ? raw : nullptr;
}

constexpr ItemMessages kComboItems{CB_ADDSTRING,  CB_INSERTSTRING, CB_DELETESTRING,    CB_GETCOUNT,
                                   CB_GETLBTEXT,  CB_GETLBTEXTLEN, CB_GETITEMDATA,     CB_SETITEMDATA,
                                   CB_FINDSTRING, CB_FINDSTRINGEXACT, CB_INITSTORAGE, CBS_SORT};

DWORD comboKind(HWND h) { return styleOf(h) & 0x3; }
bool editable(HWND h) { return comboKind(h) != CBS_DROPDOWNLIST; }
bool comboHasStrings(HWND h) {
    const DWORD s = styleOf(h);
    return !(s & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE)) || (s & CBS_HASSTRINGS);
}

void selectQuietly(HWND h, ComboState& st, int i) {
    st.core.current = st.core.list.valid(i) ? i : -1;
    st.text = st.core.current >= 0 ? st.core.list.items[size_t(st.core.current)].text : u"";
    st.selStart = 0;
    st.selEnd = st.text.size();
    (void)setStoredText(h, st.text.c_str());  // the window is alive: it is being told
}

void showDropDown(HWND h, ComboState& st, bool show) {
    if (comboKind(h) == CBS_SIMPLE || st.dropped == show) return;
    if (show) notifyParent(h, CBN_DROPDOWN);
    // The parent may have done anything meanwhile: the state is looked up again.
    (void)st;
    if (ComboState* now = comboState(h)) {
        now->dropped = show;
        if (!show) notifyParent(h, CBN_CLOSEUP);
    }
}

// A key moved the selection: a closed list's choice is taken at once, an open list's only when
// it closes with Enter.
void keyChoice(HWND h, const ComboState& st) {
    if (!st.dropped) notifyParent(h, CBN_SELENDOK);
    if (comboState(h)) notifyParent(h, CBN_SELCHANGE);  // the owner may have done anything meanwhile
}

}  // namespace

// A user's choice in the dropped list: it opens, the item is taken, it closes.
bool comboUserSelect(HWND h, int index) {
    ComboState* st = comboState(h);
    if (!st || !st->core.list.valid(index) || !IsWindowEnabled(h)) return false;
    (void)SetFocus(h);  // the window that had it is no matter
    if ((st = comboState(h))) showDropDown(h, *st, true);
    if (!(st = comboState(h))) return false;
    const bool changedSel = st->core.current != index;
    selectQuietly(h, *st, index);
    notifyParent(h, CBN_SELENDOK);
    if ((st = comboState(h))) showDropDown(h, *st, false);
    if (changedSel) notifyParent(h, CBN_SELCHANGE);
    return true;
}

// As on Windows, a drop-down combo box's window is its closed box, whatever height it is given:
// that height is its dropped list's, and the box follows the font.
void fitClosedHeight(HWND h, const ComboState& st) {
    RECT r{};
    if (comboKind(h) == CBS_SIMPLE || !GetWindowRect(h, &r)) return;
    (void)SetWindowPos(h, nullptr, 0, 0, r.right - r.left, st.droppedHeight ? st.droppedHeight : r.bottom - r.top,
                       SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);  // alive: its own message
}

LRESULT CALLBACK comboBoxProc(HWND h, UINT msg, WPARAM wParam, LPARAM lParam) {
    ComboState* st = comboState(h);
    if (!st) return DefWindowProcW(h, msg, wParam, lParam);
    const INT_PTR index = INT_PTR(wParam);
    const bool strings = comboHasStrings(h);
    if (msg == WM_WINDOWPOSCHANGING && comboKind(h) != CBS_SIMPLE) {
        auto* wp = reinterpret_cast<WINDOWPOS*>(lParam);
        if (wp && !(wp->flags & SWP_NOSIZE)) {
            st->droppedHeight = wp->cy;
            wp->cy = std::min(wp->cy, st->core.itemHeight + 6);
        }
        return 0;
    }
    if (LRESULT answer; coreMessage(kComboItems, h, st->core, strings, msg, wParam, lParam, answer)) {
        if (msg == WM_SETFONT) fitClosedHeight(h, *st);
        return answer;
    }
    switch (msg) {
    case WM_NCCREATE: {
        const auto* cs = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        if (cs && cs->lpszName && !IS_INTRESOURCE(cs->lpszName) && cs->lpszName[0] != 0xFFFF && editable(h))
            st->text = cs->lpszName;
        break;
    }
    case WM_CREATE:
        if (styleOf(h) & CBS_OWNERDRAWFIXED) measureItems(h, st->core, ODT_COMBOBOX, true);
        if ((st = comboState(h))) fitClosedHeight(h, *st);
        return 0;
    case CB_RESETCONTENT:
        st->core.list.items.clear();
        st->core.current = -1;
        if (!editable(h)) st->text.clear();
        return CB_OKAY;
    case CB_SETCURSEL:
        selectQuietly(h, *st, int(index));
        return st->core.current == index && index >= 0 ? index : CB_ERR;
    case CB_GETCURSEL: return st->core.current;
    case CB_SELECTSTRING: {
        const auto* text = reinterpret_cast<LPCWSTR>(lParam);
        const int found = st->core.list.find(index, text ? text : u"", false);
        if (found < 0) return CB_ERR;
        selectQuietly(h, *st, found);
        return found;
    }
    case CB_SHOWDROPDOWN: showDropDown(h, *st, wParam != 0); return TRUE;
    case CB_GETDROPPEDSTATE: return st->dropped ? TRUE : FALSE;
    case CB_LIMITTEXT:
        if (!editable(h)) return CB_ERR;
        st->limit = wParam ? size_t(DWORD(wParam)) : 0x7FFFFFFE;
        return TRUE;
    case CB_GETEDITSEL:
        if (!editable(h)) return CB_ERR;
        if (wParam) *reinterpret_cast<DWORD*>(wParam) = DWORD(st->selStart);
        if (lParam) *reinterpret_cast<DWORD*>(lParam) = DWORD(st->selEnd);
        return MAKELRESULT(st->selStart, st->selEnd);
    case CB_SETEDITSEL: {
        if (!editable(h)) return CB_ERR;
        const SHORT from = SHORT(LOWORD(lParam)), to = SHORT(HIWORD(lParam));
        st->selStart = from < 0 ? st->text.size() : std::min(size_t(from), st->text.size());
        st->selEnd = to < 0 ? st->text.size() : std::min(size_t(to), st->text.size());
        if (st->selStart > st->selEnd) std::swap(st->selStart, st->selEnd);
        return TRUE;
    }
    case CB_SETMINVISIBLE:
        if (INT_PTR(wParam) <= 0) return FALSE;
        st->minVisible = int(wParam);
        return TRUE;
    case CB_GETMINVISIBLE: return st->minVisible;
    case CB_GETITEMHEIGHT: return st->core.itemHeight;
    case CB_SETITEMHEIGHT:
        if (LOWORD(lParam) == 0) return CB_ERR;
        st->core.itemHeight = LOWORD(lParam);
        return 0;
    case WM_SETTEXT: {
        const auto* text = reinterpret_cast<LPCWSTR>(lParam);
        const std::u16string t = text ? text : u"";
        if (!editable(h)) {
            // A drop-down list shows only its items: the text selects one or is refused.
            const int found = st->core.list.find(-1, t, true);
            if (found < 0) return CB_ERR;
            selectQuietly(h, *st, found);
            return TRUE;
        }
        st->text = t;
        st->selStart = st->selEnd = 0;
        (void)setStoredText(h, st->text.c_str());  // the window is alive: it is being told
        return TRUE;
    }
    case WM_GETTEXT: {
        auto* out = reinterpret_cast<LPWSTR>(lParam);
        if (!out || wParam == 0) return 0;
        const size_t n = std::min(st->text.size(), size_t(wParam - 1));
        st->text.copy(out, n);
        out[n] = 0;
        return LRESULT(n);
    }
    case WM_GETTEXTLENGTH: return LRESULT(st->text.size());
    case WM_GETDLGCODE: {
        UINT code = DLGC_WANTARROWS | DLGC_WANTCHARS;
        if (editable(h)) code |= DLGC_HASSETSEL;
        // An open list takes Enter and Esc: they close it.
        const auto* m = reinterpret_cast<const MSG*>(lParam);
        if (st->dropped && m && m->message == WM_KEYDOWN && (m->wParam == VK_RETURN || m->wParam == VK_ESCAPE))
            code |= DLGC_WANTMESSAGE;
        return code;
    }
    case WM_KEYDOWN: {
        const int n = int(st->core.list.items.size());
        if (st->dropped && (wParam == VK_RETURN || wParam == VK_ESCAPE)) {
            notifyParent(h, wParam == VK_ESCAPE ? CBN_SELENDCANCEL : CBN_SELENDOK);
            if ((st = comboState(h))) showDropDown(h, *st, false);
            return 0;
        }
        if (!n) return 0;
        int i = st->core.current;
        switch (wParam) {
        case VK_UP: i = std::max(0, i - 1); break;
        case VK_DOWN: i = std::min(n - 1, i + 1); break;
        case VK_HOME: i = 0; break;
        case VK_END: i = n - 1; break;
        default: return 0;
        }
        if (i == st->core.current) return 0;
        selectQuietly(h, *st, i);
        keyChoice(h, *st);
        return 0;
    }
    case WM_CHAR: {
        if (!editable(h)) {
            if (wParam < 0x20) return 0;
            const int found = st->core.list.find(st->core.current, std::u16string(1, char16_t(wParam)), false);
            if (found >= 0 && found != st->core.current) {
                selectQuietly(h, *st, found);
                keyChoice(h, *st);
            }
            return 0;
        }
        std::u16string t = st->text;
        if (wParam == VK_BACK) {
            if (st->selStart == st->selEnd && st->selStart > 0) --st->selStart;
            t.erase(st->selStart, st->selEnd - st->selStart);
        } else if (wParam >= 0x20) {
            if (t.size() - (st->selEnd - st->selStart) >= st->limit) return 0;
            t.replace(st->selStart, st->selEnd - st->selStart, 1, char16_t(wParam));
            ++st->selStart;
        } else {
            return 0;
        }
        st->selEnd = st->selStart;
        st->text = t;
        (void)setStoredText(h, st->text.c_str());  // the window is alive: it is being told
        notifyParent(h, CBN_EDITUPDATE);
        notifyParent(h, CBN_EDITCHANGE);
        return 0;
    }
    case WM_LBUTTONDOWN:
        (void)SetFocus(h);  // the window that had it is no matter
        if ((st = comboState(h))) showDropDown(h, *st, !st->dropped);
        return 0;
    case WM_SETFOCUS: notifyParent(h, CBN_SETFOCUS); return 0;
    case WM_KILLFOCUS:
        if (st->dropped) {
            notifyParent(h, CBN_SELENDCANCEL);
            if ((st = comboState(h))) showDropDown(h, *st, false);
        }
        notifyParent(h, CBN_KILLFOCUS);
        return 0;
    case WM_PRINTCLIENT:
    case WM_PAINT: {
        PaintTarget target(h, msg, wParam);
        if (HDC dc = target.dc(); dc && (GetWindowLongW(h, GWL_STYLE) & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE))) {
            // The field is the selected item, drawn by the owner; nothing when none is chosen.
            paintOwnerCore(h, dc, true, st->core, st->core.current,
                           [&](size_t i) { return int(i) == st->core.current; });
        } else if (dc) {
            paintCombo(h, dc, st->text, st->core.font);
        }
        return 0;
    }
    default: break;
    }
    return DefWindowProcW(h, msg, wParam, lParam);
}

}  // namespace plat::ui::detail
