// The list view ("SysListView32") in its report view: rows of items with subitem texts under a
// header control that holds the columns (widths, titles, order), images from image lists, item
// states with one focused item and one or many selected ones. Every state change a program or
// the user makes is asked about (LVN_ITEMCHANGING, TRUE refuses) and told (LVN_ITEMCHANGED)
// item by item, as on Windows; clicks, double clicks, right clicks and the start of a drag
// reach the parent as NM_CLICK, NM_DBLCLK, NM_RCLICK and LVN_BEGINDRAG, the header's notices
// are passed on to the parent, and a click on a column title becomes LVN_COLUMNCLICK.
#include <windows.h>
#include <wingdi.h>
#include <winuser.h>
#include <commctrl.h>

#include <algorithm>
#include <numeric>
#include <vector>

#include "control_paint.h"
#include "header_control.h"
#include "image_list.h"
#include "ui_state.h"

namespace plat::ui::detail {

namespace {

constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kHighlight = RGB(0, 120, 215);
constexpr COLORREF kInactiveHighlight = RGB(204, 204, 204);
constexpr WPARAM kMkLButton = 0x0001, kMkShift = 0x0004, kMkControl = 0x0008;
constexpr int kCellMargin = 6;
constexpr int kIconMargin = 2;

struct Item {
    std::vector<std::u16string> texts{std::u16string()};  // [0] the label, then the subitems
    std::vector<int> images{0};                          // [0] the item's, then subitems' (I_IMAGENONE)
    UINT state = 0;
    LPARAM param = 0;
    int indent = 0;
};

// What the list knows of a column beyond what its header item holds.
struct Column {
    int format = LVCFMT_LEFT;
};

struct ListViewState : WindowState {
    std::vector<Item> items;
    std::vector<Column> columns;
    HWND header = nullptr;
    HIMAGELIST normalImages = nullptr, smallImages = nullptr, stateImages = nullptr;
    DWORD exStyle = 0;
    HFONT font = nullptr;
    int top = 0;      // the first row shown
    int scrollX = 0;  // pixels the columns are pulled to the left
    int focus = -1;
    int mark = -1;
    bool redraw = true;
    COLORREF background = kWhite, text = kBlack, textBackground = CLR_DEFAULT;
    bool pressed = false;
    int pressedItem = -1;
    int pressedSubItem = 0;
    POINT pressedAt{};
    bool dragStarted = false;
    bool selectOnRelease = false;  // a press on a selected item of many: the others go on release
    bool rightPressed = false;
};

ListViewState* stateOf(HWND h) { return stateAs<ListViewState>(h); }

DWORD styleOf(HWND h) { return DWORD(GetWindowLongW(h, GWL_STYLE)); }
bool singleSelect(HWND h) { return (styleOf(h) & LVS_SINGLESEL) != 0; }
bool headerShown(HWND h) {
    const DWORD style = styleOf(h);
    return (style & LVS_TYPEMASK) == LVS_REPORT && !(style & LVS_NOCOLUMNHEADER);
}

bool valid(const ListViewState& st, int i) { return i >= 0 && i < int(st.items.size()); }

int lineHeight(const ListViewState& st) { return lineHeightOfFont(st.font); }
int headerHeight(HWND h, const ListViewState& st) { return headerShown(h) ? lineHeight(st) + 7 : 0; }

SIZE smallIconSize(const ListViewState& st) {
    int cx = 0, cy = 0;
    if (!st.smallImages || !ImageList_GetIconSize(st.smallImages, &cx, &cy)) return SIZE{0, 0};
    return SIZE{cx, cy};
}

int rowHeight(const ListViewState& st) { return std::max(lineHeight(st) + 4, int(smallIconSize(st).cy) + 1); }

RECT clientOf(HWND h) {
    RECT r{};
    (void)GetClientRect(h, &r);  // a dead window has an empty one
    return r;
}

int columnCount(const ListViewState& st) {
    return st.header ? int(SendMessageW(st.header, HDM_GETITEMCOUNT, 0, 0)) : 0;
}

int columnWidth(const ListViewState& st, int c) {
    HDITEMW hd{};
    hd.mask = HDI_WIDTH;
    return st.header && SendMessageW(st.header, HDM_GETITEMW, WPARAM(c), reinterpret_cast<LPARAM>(&hd)) ? hd.cxy : 0;
}

std::vector<int> columnOrder(const ListViewState& st) {
    std::vector<int> order(size_t(columnCount(st)));
    if (!order.empty()) (void)SendMessageW(st.header, HDM_GETORDERARRAY, order.size(), reinterpret_cast<LPARAM>(order.data()));
    return order;
}

// Column c's cell across, in client pixels.
bool columnSpan(const ListViewState& st, int c, int& left, int& right) {
    int x = -st.scrollX;
    for (int i : columnOrder(st)) {
        const int w = columnWidth(st, i);
        if (i == c) {
            left = x;
            right = x + w;
            return true;
        }
        x += w;
    }
    return false;
}

int totalWidth(const ListViewState& st) {
    int w = 0;
    for (int c = 0; c < columnCount(st); ++c) w += columnWidth(st, c);
    return w;
}

// The header follows the list's style, width and horizontal scroll.
void layoutHeader(HWND h, ListViewState& st) {
    if (!st.header) return;
    const RECT client = clientOf(h);
    const bool shown = headerShown(h);
    const bool visible = (GetWindowLongW(st.header, GWL_STYLE) & WS_VISIBLE) != 0;
    if (shown != visible) (void)ShowWindow(st.header, shown ? SW_SHOWNA : SW_HIDE);  // was the other way
    RECT now{};
    (void)GetClientRect(st.header, &now);
    const int width = int(client.right) + st.scrollX, height = shown ? headerHeight(h, st) : 0;
    if (now.right != width || now.bottom != height) (void)MoveWindow(st.header, -st.scrollX, 0, width, height, FALSE);
    const DWORD want = (styleOf(h) & LVS_NOSORTHEADER ? 0 : HDS_BUTTONS) | (st.exStyle & LVS_EX_HEADERDRAGDROP ? HDS_DRAGDROP : 0);
    const DWORD style = DWORD(GetWindowLongW(st.header, GWL_STYLE));
    if ((style & (HDS_BUTTONS | HDS_DRAGDROP)) != want)
        (void)SetWindowLongW(st.header, GWL_STYLE, LONG((style & ~DWORD(HDS_BUTTONS | HDS_DRAGDROP)) | want));
}

int countPerPage(HWND h, const ListViewState& st) {
    const int rows = (int(clientOf(h).bottom) - headerHeight(h, st)) / rowHeight(st);
    return std::max(0, rows);
}

void clampTop(HWND h, ListViewState& st) {
    st.top = std::clamp(st.top, 0, std::max(0, int(st.items.size()) - countPerPage(h, st)));
}

int rowTop(HWND h, const ListViewState& st, int i) { return headerHeight(h, st) + (i - st.top) * rowHeight(st); }

// The parts of item i's row (LVIR_*), in client pixels; column c for a subitem's rectangle.
RECT itemPart(HWND h, const ListViewState& st, int i, int code, int c = 0) {
    const int y = rowTop(h, st, i), height = rowHeight(st);
    int left = -st.scrollX, right = left;
    if (!columnSpan(st, c, left, right)) right = left;
    const RECT row{-st.scrollX, y, -st.scrollX + totalWidth(st), y + height};
    if (c != 0) {
        const bool image = (st.exStyle & LVS_EX_SUBITEMIMAGES) && st.smallImages;
        const int iconWidth = image ? int(smallIconSize(st).cx) + kIconMargin : 0;
        if (code == LVIR_ICON) return RECT{left, y, std::min(right, left + iconWidth), y + height};
        if (code == LVIR_LABEL) return RECT{std::min(right, left + iconWidth), y, right, y + height};
        return RECT{left, y, right, y + height};
    }
    const SIZE icon = smallIconSize(st);
    const int indent = valid(st, i) ? st.items[size_t(i)].indent * int(icon.cx) : 0;
    const int iconLeft = std::min<int>(right, left + kIconMargin + indent);
    const int iconRight = std::min<int>(right, iconLeft + icon.cx);
    const RECT iconRect{iconLeft, y, iconRight, y + height};
    const RECT label{std::min<int>(right, iconRight + (icon.cx ? kIconMargin : 0)), y, right, y + height};
    switch (code) {
    case LVIR_ICON: return iconRect;
    case LVIR_LABEL: return label;
    case LVIR_SELECTBOUNDS:
        return (st.exStyle & LVS_EX_FULLROWSELECT) ? row : RECT{iconRect.left, y, label.right, y + height};
    default: return row;
    }
}

// Which item and subitem a client point lies on, with LVHT_* flags.
int hitTest(HWND h, const ListViewState& st, POINT p, UINT& flags, int& subItem, bool anyColumn) {
    const RECT client = clientOf(h);
    flags = 0;
    subItem = 0;
    if (p.y < 0) flags |= LVHT_ABOVE;
    if (p.y >= client.bottom) flags |= LVHT_BELOW;
    if (p.x < 0) flags |= LVHT_TOLEFT;
    if (p.x >= client.right) flags |= LVHT_TORIGHT;
    if (flags) return -1;
    flags = LVHT_NOWHERE;
    const int hh = headerHeight(h, st);
    if (p.y < hh) return -1;
    const int i = st.top + (p.y - hh) / rowHeight(st);
    if (!valid(st, i)) return -1;
    for (int c = 0; c < columnCount(st); ++c) {
        int left = 0, right = 0;
        if (!columnSpan(st, c, left, right) || p.x < left || p.x >= right) continue;
        if (c != 0 && !anyColumn && !(st.exStyle & LVS_EX_FULLROWSELECT)) return -1;
        subItem = c;
        const RECT icon = itemPart(h, st, i, LVIR_ICON, c);
        flags = (p.x >= icon.left && p.x < icon.right) ? LVHT_ONITEMICON : LVHT_ONITEMLABEL;
        return i;
    }
    return -1;
}

// A notice to the parent in a WM_NOTIFY; its answer. The parent may do anything meanwhile, the
// list's end too: callers look at their state again afterwards.
LRESULT notify(HWND h, NMHDR& hdr, UINT code) {
    hdr.hwndFrom = h;
    hdr.idFrom = UINT_PTR(GetDlgCtrlID(h));
    hdr.code = code;
    HWND parent = GetParent(h);
    return parent ? SendMessageW(parent, WM_NOTIFY, WPARAM(hdr.idFrom), reinterpret_cast<LPARAM>(&hdr)) : 0;
}

LRESULT notifyItem(HWND h, UINT code, int item, int subItem = 0, UINT newState = 0, UINT oldState = 0,
                   UINT changed = 0, POINT at = POINT{0, 0}, LPARAM param = 0) {
    NMLISTVIEW nm{};
    nm.iItem = item;
    nm.iSubItem = subItem;
    nm.uNewState = newState;
    nm.uOldState = oldState;
    nm.uChanged = changed;
    nm.ptAction = at;
    nm.lParam = param;
    return notify(h, nm.hdr, code);
}

UINT keyFlags(WPARAM keys) {
    return ((keys & kMkShift) ? LVKF_SHIFT : 0) | ((keys & kMkControl) ? LVKF_CONTROL : 0) |
           (GetKeyState(VK_MENU) < 0 ? LVKF_ALT : 0);
}

LRESULT notifyActivate(HWND h, UINT code, int item, int subItem, POINT at, WPARAM keys) {
    ListViewState* st = stateOf(h);
    NMITEMACTIVATE nm{};
    nm.iItem = item;
    nm.iSubItem = subItem;
    nm.ptAction = at;
    if (st && valid(*st, item)) {
        nm.uNewState = nm.uOldState = st->items[size_t(item)].state;
        nm.lParam = st->items[size_t(item)].param;
    }
    nm.uKeyFlags = keyFlags(keys);
    return notify(h, nm.hdr, code);
}

bool setState(HWND h, int i, UINT state, UINT mask);

// Takes `bits` off every item but `except`; false when the parent refused one.
bool clearOthers(HWND h, int except, UINT bits) {
    bool ok = true;
    for (int j = 0;; ++j) {
        ListViewState* st = stateOf(h);
        if (!st || j >= int(st->items.size())) break;
        if (j != except && (st->items[size_t(j)].state & bits)) ok = setState(h, j, 0, bits) && ok;
    }
    return ok;
}

// The one place item states change: asked, then told. Selecting in a single-selection list and
// focusing take the mark off the item that had it first, as its own change.
bool setState(HWND h, int i, UINT state, UINT mask) {
    ListViewState* st = stateOf(h);
    if (!st || !valid(*st, i)) return false;
    UINT old = st->items[size_t(i)].state;
    UINT now = (old & ~mask) | (state & mask);
    if (now == old) return true;
    if ((now & ~old & LVIS_SELECTED) && singleSelect(h)) (void)clearOthers(h, i, LVIS_SELECTED);
    if (now & ~old & LVIS_FOCUSED) (void)clearOthers(h, i, LVIS_FOCUSED);
    if (!(st = stateOf(h)) || !valid(*st, i)) return false;
    old = st->items[size_t(i)].state;
    now = (old & ~mask) | (state & mask);
    if (now == old) return true;
    if (notifyItem(h, LVN_ITEMCHANGING, i, 0, now, old, LVIF_STATE, POINT{0, 0}, st->items[size_t(i)].param))
        return false;
    if (!(st = stateOf(h)) || !valid(*st, i)) return false;
    Item& it = st->items[size_t(i)];
    old = it.state;
    now = (old & ~mask) | (state & mask);
    it.state = now;
    if (now & LVIS_FOCUSED) st->focus = i;
    else if (st->focus == i) st->focus = -1;
    (void)notifyItem(h, LVN_ITEMCHANGED, i, 0, now, old, LVIF_STATE, POINT{0, 0}, it.param);  // a notice
    return true;
}

// What a plain click does: this item alone selected, and focused.
void selectOnly(HWND h, int i) {
    ListViewState* st = stateOf(h);
    if (!st) return;
    const int focus = st->focus;
    // The focused item gives up both marks in one change, as the user sees them go together.
    if (focus != i && st && valid(*st, focus)) (void)setState(h, focus, 0, LVIS_SELECTED | LVIS_FOCUSED);
    (void)clearOthers(h, i, LVIS_SELECTED);
    if (i >= 0) {
        (void)setState(h, i, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
        if ((st = stateOf(h))) st->mark = i;
    }
}

void ensureVisible(HWND h, ListViewState& st, int i) {
    if (!valid(st, i)) return;
    const int page = std::max(1, countPerPage(h, st));
    if (i < st.top) st.top = i;
    else if (i >= st.top + page) st.top = i - page + 1;
    clampTop(h, st);
}

void adjustIndices(ListViewState& st, int at, int delta) {
    for (int* index : {&st.focus, &st.mark}) {
        if (*index < 0) continue;
        if (delta < 0 && *index == at) *index = -1;
        else if (*index >= at) *index += delta;
    }
}

std::u16string textOf(LPCWSTR p) {
    if (!p || p == LPSTR_TEXTCALLBACKW) return {};
    return std::u16string(p);
}

void copyText(const std::u16string& s, LPWSTR out, int capacity, size_t& copied) {
    copied = 0;
    if (!out || out == LPSTR_TEXTCALLBACKW || capacity <= 0) return;
    copied = std::min(s.size(), size_t(capacity - 1));
    s.copy(out, copied);
    out[copied] = 0;
}

void growTo(Item& it, size_t n) {
    if (it.texts.size() < n) it.texts.resize(n);
    if (it.images.size() < n) it.images.resize(n, I_IMAGENONE);
}

int insertItem(HWND h, const LVITEMW* in) {
    ListViewState* st = stateOf(h);
    if (!st || !in || in->iSubItem != 0 || in->iItem < 0) return -1;
    Item it;
    if (in->mask & LVIF_TEXT) it.texts[0] = textOf(in->pszText);
    if (in->mask & LVIF_IMAGE) it.images[0] = in->iImage;
    if (in->mask & LVIF_PARAM) it.param = in->lParam;
    if (in->mask & LVIF_INDENT) it.indent = std::max(0, in->iIndent);
    const UINT wanted = (in->mask & LVIF_STATE) ? (in->state & in->stateMask) : 0;
    int at = std::min(in->iItem, int(st->items.size()));
    const DWORD style = styleOf(h);
    if (style & (LVS_SORTASCENDING | LVS_SORTDESCENDING)) {
        const bool down = (style & LVS_SORTDESCENDING) != 0;
        at = 0;
        while (at < int(st->items.size())) {
            const int c = compareNoCase(st->items[size_t(at)].texts[0], it.texts[0]);
            if (down ? c < 0 : c > 0) break;
            ++at;
        }
    }
    st->items.insert(st->items.begin() + at, std::move(it));
    adjustIndices(*st, at, 1);
    (void)notifyItem(h, LVN_INSERTITEM, at);  // a notice
    // A state asked for at insertion goes through the same change as a later one.
    if (wanted) (void)setState(h, at, wanted, wanted);
    return at;
}

bool deleteItem(HWND h, int i) {
    ListViewState* st = stateOf(h);
    if (!st || !valid(*st, i)) return false;
    (void)notifyItem(h, LVN_DELETEITEM, i, 0, 0, 0, 0, POINT{0, 0}, st->items[size_t(i)].param);  // a notice
    if (!(st = stateOf(h)) || !valid(*st, i)) return false;
    st->items.erase(st->items.begin() + i);
    adjustIndices(*st, i, -1);
    clampTop(h, *st);
    return true;
}

void deleteAll(HWND h) {
    ListViewState* st = stateOf(h);
    if (!st || st->items.empty()) return;
    // The parent answers TRUE when it wants no LVN_DELETEITEM for each item.
    const bool quiet = notifyItem(h, LVN_DELETEALLITEMS, -1) != 0;
    if (!(st = stateOf(h))) return;
    if (!quiet)
        for (size_t i = 0; i < st->items.size(); ++i) {
            (void)notifyItem(h, LVN_DELETEITEM, int(i), 0, 0, 0, 0, POINT{0, 0}, st->items[i].param);  // a notice
            if (!(st = stateOf(h))) return;
        }
    st->items.clear();
    st->focus = st->mark = -1;
    st->top = 0;
}

bool getItem(const ListViewState& st, LVITEMW& out) {
    if (!valid(st, out.iItem) || out.iSubItem < 0) return false;
    const Item& it = st.items[size_t(out.iItem)];
    const size_t sub = size_t(out.iSubItem);
    if (out.mask & LVIF_TEXT) {
        size_t copied = 0;
        copyText(sub < it.texts.size() ? it.texts[sub] : std::u16string(), out.pszText, out.cchTextMax, copied);
    }
    if (out.mask & LVIF_IMAGE) out.iImage = sub < it.images.size() ? it.images[sub] : I_IMAGENONE;
    if (out.iSubItem == 0) {
        if (out.mask & LVIF_PARAM) out.lParam = it.param;
        if (out.mask & LVIF_STATE) out.state = it.state & out.stateMask;
        if (out.mask & LVIF_INDENT) out.iIndent = it.indent;
    }
    return true;
}

// A program's change of an item or subitem; an item's own values are asked about and told, as a
// state change is.
bool setItem(HWND h, const LVITEMW& in) {
    ListViewState* st = stateOf(h);
    if (!st || !valid(*st, in.iItem) || in.iSubItem < 0) return false;
    const int i = in.iItem;
    const size_t sub = size_t(in.iSubItem);
    if (sub > 0) {
        if (int(sub) >= std::max(1, columnCount(*st))) return false;
        Item& it = st->items[size_t(i)];
        growTo(it, sub + 1);
        if (in.mask & LVIF_TEXT) it.texts[sub] = textOf(in.pszText);
        if (in.mask & LVIF_IMAGE) it.images[sub] = in.iImage;
        return true;
    }
    UINT changed = 0;
    {
        const Item& it = st->items[size_t(i)];
        if ((in.mask & LVIF_TEXT) && textOf(in.pszText) != it.texts[0]) changed |= LVIF_TEXT;
        if ((in.mask & LVIF_IMAGE) && in.iImage != it.images[0]) changed |= LVIF_IMAGE;
        if ((in.mask & LVIF_PARAM) && in.lParam != it.param) changed |= LVIF_PARAM;
    }
    if (changed) {
        const LPARAM param = st->items[size_t(i)].param;
        if (notifyItem(h, LVN_ITEMCHANGING, i, 0, 0, 0, changed, POINT{0, 0}, param)) return false;
        if (!(st = stateOf(h)) || !valid(*st, i)) return false;
        Item& it = st->items[size_t(i)];
        if (changed & LVIF_TEXT) it.texts[0] = textOf(in.pszText);
        if (changed & LVIF_IMAGE) it.images[0] = in.iImage;
        if (changed & LVIF_PARAM) it.param = in.lParam;
        (void)notifyItem(h, LVN_ITEMCHANGED, i, 0, 0, 0, changed, POINT{0, 0}, it.param);  // a notice
        if (!(st = stateOf(h)) || !valid(*st, i)) return false;
    }
    if (in.mask & LVIF_INDENT) st->items[size_t(i)].indent = std::max(0, in.iIndent);
    if (in.mask & LVIF_STATE) return setState(h, i, in.state, in.stateMask);
    return true;
}

// LVM_SETITEMSTATE of item -1 changes every item, but never selects all of a single-selection
// list nor focuses them all.
bool setItemState(HWND h, int i, const LVITEMW& in) {
    if (i != -1) return setState(h, i, in.state, in.stateMask);
    const UINT wanted = in.state & in.stateMask;
    if ((wanted & LVIS_FOCUSED) || ((wanted & LVIS_SELECTED) && singleSelect(h))) return false;
    bool ok = true;
    for (int j = 0;; ++j) {
        ListViewState* st = stateOf(h);
        if (!st || j >= int(st->items.size())) break;
        ok = setState(h, j, in.state, in.stateMask) && ok;
    }
    return ok;
}

bool stateMatches(UINT state, UINT flags) {
    const UINT need = ((flags & LVNI_FOCUSED) ? LVIS_FOCUSED : 0) | ((flags & LVNI_SELECTED) ? LVIS_SELECTED : 0) |
                      ((flags & LVNI_CUT) ? LVIS_CUT : 0) | ((flags & LVNI_DROPHILITED) ? LVIS_DROPHILITED : 0);
    return (state & need) == need;
}

int nextItem(const ListViewState& st, int start, UINT flags) {
    const int n = int(st.items.size());
    // In the report view the rows above and below are the ones before and after.
    const bool up = (flags & LVNI_ABOVE) != 0;
    int i = start;
    for (;;) {
        i = up ? (i < 0 ? -1 : i - 1) : i + 1;
        if (i < 0 || i >= n) return -1;
        if (stateMatches(st.items[size_t(i)].state, flags)) return i;
    }
}

int findItem(const ListViewState& st, int start, const LVFINDINFOW* f) {
    if (!f) return -1;
    const int n = int(st.items.size());
    const std::u16string wanted = (f->flags & (LVFI_STRING | LVFI_PARTIAL | LVFI_SUBSTRING)) ? textOf(f->psz) : u"";
    auto matches = [&](const Item& it) {
        if (f->flags & LVFI_PARAM) return it.param == f->lParam;
        if (f->flags & (LVFI_PARTIAL | LVFI_SUBSTRING)) return startsWithNoCase(it.texts[0], wanted);
        if (f->flags & LVFI_STRING) return compareNoCase(it.texts[0], wanted) == 0;
        return false;
    };
    const int first = std::max(0, start + 1);
    for (int i = first; i < n; ++i)
        if (matches(st.items[size_t(i)])) return i;
    if (f->flags & LVFI_WRAP)
        for (int i = 0; i < std::min(first, n); ++i)
            if (matches(st.items[size_t(i)])) return i;
    return -1;
}

// The program's comparison orders the items by their lParam; the focused item stays focused.
bool sortItems(HWND h, LPARAM sortParam, PFNLVCOMPARE compare) {
    ListViewState* st = stateOf(h);
    if (!st || !compare) return false;
    std::vector<LPARAM> params;
    for (const Item& it : st->items) params.push_back(it.param);
    std::vector<size_t> order(st->items.size());
    std::iota(order.begin(), order.end(), size_t(0));
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return compare(params[a], params[b], sortParam) < 0; });
    if (!(st = stateOf(h)) || st->items.size() != order.size()) return false;  // changed under the comparison
    std::vector<Item> sorted;
    sorted.reserve(order.size());
    int focus = -1, mark = -1;
    for (size_t k = 0; k < order.size(); ++k) {
        if (int(order[k]) == st->focus) focus = int(k);
        if (int(order[k]) == st->mark) mark = int(k);
        sorted.push_back(std::move(st->items[order[k]]));
    }
    st->items = std::move(sorted);
    st->focus = focus;
    st->mark = mark;
    return true;
}

HDITEMW headerItemOf(const LVCOLUMNW& c) {
    HDITEMW hd{};
    if (c.mask & LVCF_FMT) {
        hd.mask |= HDI_FORMAT;
        hd.fmt = (c.fmt & (LVCFMT_JUSTIFYMASK | LVCFMT_IMAGE | LVCFMT_BITMAP_ON_RIGHT)) | HDF_STRING;
    }
    if (c.mask & LVCF_WIDTH) {
        hd.mask |= HDI_WIDTH;
        hd.cxy = c.cx;
    }
    if (c.mask & LVCF_TEXT) {
        hd.mask |= HDI_TEXT;
        hd.pszText = c.pszText;
    }
    if (c.mask & LVCF_IMAGE) {
        hd.mask |= HDI_IMAGE;
        hd.iImage = c.iImage;
    }
    if (c.mask & LVCF_ORDER) {
        hd.mask |= HDI_ORDER;
        hd.iOrder = c.iOrder;
    }
    return hd;
}

int insertColumn(HWND h, int at, const LVCOLUMNW* c) {
    ListViewState* st = stateOf(h);
    if (!st || !c || at < 0 || !st->header) return -1;
    at = std::min(at, columnCount(*st));
    HDITEMW hd = headerItemOf(*c);
    if (!(hd.mask & HDI_FORMAT)) {
        hd.mask |= HDI_FORMAT;
        hd.fmt = HDF_LEFT | HDF_STRING;
    }
    hd.mask |= HDI_WIDTH;
    if (!(c->mask & LVCF_WIDTH)) hd.cxy = 0;
    const int index = int(SendMessageW(st->header, HDM_INSERTITEMW, WPARAM(at), reinterpret_cast<LPARAM>(&hd)));
    if (index < 0 || !(st = stateOf(h))) return -1;
    Column col;
    if (c->mask & LVCF_FMT) col.format = c->fmt;
    st->columns.insert(st->columns.begin() + std::min<size_t>(size_t(index), st->columns.size()), col);
    // The subitems after the new column move along with their columns; the label stays.
    const size_t shift = size_t(std::max(1, index));
    if (columnCount(*st) > 1)
        for (Item& it : st->items)
            if (it.texts.size() > shift) {
                it.texts.insert(it.texts.begin() + shift, std::u16string());
                it.images.insert(it.images.begin() + std::min(shift, it.images.size()), I_IMAGENONE);
            }
    return index;
}

bool deleteColumn(HWND h, int c) {
    ListViewState* st = stateOf(h);
    if (!st || c < 0 || c >= columnCount(*st)) return false;
    const bool last = columnCount(*st) == 1;
    if (!SendMessageW(st->header, HDM_DELETEITEM, WPARAM(c), 0) || !(st = stateOf(h))) return false;
    if (size_t(c) < st->columns.size()) st->columns.erase(st->columns.begin() + c);
    // The column's texts go with it; the last column's label stays with its items.
    if (!last)
        for (Item& it : st->items) {
            if (size_t(c) < it.texts.size()) it.texts.erase(it.texts.begin() + c);
            if (size_t(c) < it.images.size()) it.images.erase(it.images.begin() + c);
            if (it.texts.empty()) it.texts.emplace_back();
            if (it.images.empty()) it.images.push_back(0);
        }
    return true;
}

bool getColumn(const ListViewState& st, int c, LVCOLUMNW& out) {
    if (c < 0 || c >= columnCount(st)) return false;
    HDITEMW hd{};
    hd.mask = HDI_WIDTH | HDI_FORMAT | HDI_IMAGE | HDI_ORDER;
    if ((out.mask & LVCF_TEXT) && out.pszText && out.cchTextMax > 0) {
        hd.mask |= HDI_TEXT;
        hd.pszText = out.pszText;
        hd.cchTextMax = out.cchTextMax;
    }
    if (!SendMessageW(st.header, HDM_GETITEMW, WPARAM(c), reinterpret_cast<LPARAM>(&hd))) return false;
    const int format = size_t(c) < st.columns.size() ? st.columns[size_t(c)].format : LVCFMT_LEFT;
    if (out.mask & LVCF_FMT) out.fmt = format;
    if (out.mask & LVCF_WIDTH) out.cx = hd.cxy;
    if (out.mask & LVCF_SUBITEM) out.iSubItem = c;
    if (out.mask & LVCF_IMAGE) out.iImage = hd.iImage;
    if (out.mask & LVCF_ORDER) out.iOrder = hd.iOrder;
    return true;
}

bool setColumn(HWND h, int c, const LVCOLUMNW& in) {
    ListViewState* st = stateOf(h);
    if (!st || c < 0 || c >= columnCount(*st)) return false;
    if ((in.mask & LVCF_FMT) && size_t(c) < st->columns.size()) st->columns[size_t(c)].format = in.fmt;
    HDITEMW hd = headerItemOf(in);
    return hd.mask == 0 || SendMessageW(st->header, HDM_SETITEMW, WPARAM(c), reinterpret_cast<LPARAM>(&hd)) != 0;
}

bool showsImage(const ListViewState& st, int c, const Item& it) {
    if (!st.smallImages) return false;
    if (c == 0) return it.images[0] >= 0;
    return (st.exStyle & LVS_EX_SUBITEMIMAGES) && size_t(c) < it.images.size() && it.images[size_t(c)] >= 0;
}

// The width that shows every text of the column whole (with the title's too when asked).
int fittingWidth(const ListViewState& st, int c, bool withTitle) {
    int widest = 0;
    for (const Item& it : st.items) {
        const std::u16string& t = size_t(c) < it.texts.size() ? it.texts[size_t(c)] : std::u16string();
        int w = textWidthOf(st.font, t) + 2 * kCellMargin;
        if (c == 0 && st.smallImages) w += int(smallIconSize(st).cx) + 2 * kIconMargin + it.indent * int(smallIconSize(st).cx);
        else if (showsImage(st, c, it)) w += int(smallIconSize(st).cx) + kIconMargin;
        widest = std::max(widest, w);
    }
    if (withTitle) {
        WCHAR title[260] = {};
        HDITEMW hd{};
        hd.mask = HDI_TEXT | HDI_FORMAT;
        hd.pszText = title;
        hd.cchTextMax = 260;
        if (SendMessageW(st.header, HDM_GETITEMW, WPARAM(c), reinterpret_cast<LPARAM>(&hd))) {
            int w = textWidthOf(st.font, title) + 2 * kCellMargin;
            int cx = 0, cy = 0;
            HIMAGELIST images = reinterpret_cast<HIMAGELIST>(SendMessageW(st.header, HDM_GETIMAGELIST, 0, 0));
            if ((hd.fmt & HDF_IMAGE) && images && ImageList_GetIconSize(images, &cx, &cy))
                w += cx + int(SendMessageW(st.header, HDM_GETBITMAPMARGIN, 0, 0));
            widest = std::max(widest, w);
        }
    }
    return widest;
}

bool setColumnWidth(HWND h, int c, int cx) {
    ListViewState* st = stateOf(h);
    if (!st || c < 0 || c >= columnCount(*st)) return false;
    int width = cx;
    if (cx == LVSCW_AUTOSIZE) width = fittingWidth(*st, c, false);
    if (cx == LVSCW_AUTOSIZE_USEHEADER) {
        width = fittingWidth(*st, c, true);
        // The last column in display order fills what is left of the list's width.
        const std::vector<int> order = columnOrder(*st);
        if (!order.empty() && order.back() == c) {
            int left = 0, right = 0;
            if (columnSpan(*st, c, left, right)) width = std::max(width, int(clientOf(h).right) - left);
        }
    }
    if (width < 0) return false;
    HDITEMW hd{};
    hd.mask = HDI_WIDTH;
    hd.cxy = width;
    return SendMessageW(st->header, HDM_SETITEMW, WPARAM(c), reinterpret_cast<LPARAM>(&hd)) != 0;
}

// An image of the item as a drag shows it: its icon on white, as wide as its icon and label.
HIMAGELIST createDragImage(HWND h, int i, POINT* upperLeft) {
    ListViewState* st = stateOf(h);
    if (!st || !valid(*st, i)) return nullptr;
    const RECT bounds = itemPart(h, *st, i, LVIR_SELECTBOUNDS);
    ImagePixels image;
    image.cx = std::max<int>(1, bounds.right - bounds.left);
    image.cy = std::max<int>(1, bounds.bottom - bounds.top);
    image.rgb.assign(size_t(image.cx) * size_t(image.cy), 0xFFFFFF);
    image.clear.assign(image.rgb.size(), 0);
    ImagePixels icon;
    const RECT iconRect = itemPart(h, *st, i, LVIR_ICON);
    if (st->smallImages && imagePixels(st->smallImages, st->items[size_t(i)].images[0], icon)) {
        const int dx = int(iconRect.left - bounds.left), dy = (image.cy - icon.cy) / 2;
        for (int y = 0; y < icon.cy; ++y)
            for (int x = 0; x < icon.cx; ++x) {
                const int tx = x + dx, ty = y + dy;
                if (tx < 0 || ty < 0 || tx >= image.cx || ty >= image.cy) continue;
                const size_t from = size_t(y) * size_t(icon.cx) + size_t(x);
                if (!icon.clear[from]) image.rgb[size_t(ty) * size_t(image.cx) + size_t(tx)] = icon.rgb[from];
            }
    }
    if (upperLeft) *upperLeft = POINT{bounds.left, bounds.top};
    return imageListOf(image);
}

POINT pointOf(LPARAM l) { return POINT{SHORT(LOWORD(l)), SHORT(HIWORD(l))}; }

// A point of the client on the screen.
POINT screenOf(HWND h, POINT p) {
    (void)ClientToScreen(h, &p);  // a dead window's point stays as it is
    return p;
}

void onButtonDown(HWND h, WPARAM keys, POINT p) {
    ListViewState* st = stateOf(h);
    if (!st) return;
    UINT flags = 0;
    int sub = 0;
    const int hit = hitTest(h, *st, p, flags, sub, false);
    st->pressed = true;
    st->pressedItem = hit;
    st->pressedSubItem = sub;
    st->pressedAt = p;
    st->dragStarted = false;
    st->selectOnRelease = false;
    const bool many = !singleSelect(h);
    if (hit < 0) {
        if (!(many && (keys & kMkControl))) (void)clearOthers(h, -1, LVIS_SELECTED);
        return;
    }
    if (many && (keys & kMkShift)) {
        const int from = valid(*st, st->mark) ? st->mark : hit;
        const int lo = std::min(from, hit), hi = std::max(from, hit);
        for (int j = 0;; ++j) {
            if (!(st = stateOf(h)) || j >= int(st->items.size())) break;
            (void)setState(h, j, (j >= lo && j <= hi) ? LVIS_SELECTED : 0, LVIS_SELECTED);
        }
        (void)setState(h, hit, LVIS_FOCUSED, LVIS_FOCUSED);
        return;
    }
    if (many && (keys & kMkControl)) {
        const UINT now = st->items[size_t(hit)].state & LVIS_SELECTED;
        (void)setState(h, hit, (now ? 0 : LVIS_SELECTED) | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
        if ((st = stateOf(h))) st->mark = hit;
        return;
    }
    if (many && (st->items[size_t(hit)].state & LVIS_SELECTED) && SendMessageW(h, LVM_GETSELECTEDCOUNT, 0, 0) > 1) {
        // The selection may be about to be dragged: it stays until the button comes up.
        (void)setState(h, hit, LVIS_FOCUSED, LVIS_FOCUSED);
        if ((st = stateOf(h))) st->selectOnRelease = true;
        return;
    }
    selectOnly(h, hit);
}

void onKey(HWND h, WPARAM key) {
    NMLVKEYDOWN nm{};
    nm.wVKey = WORD(key);
    (void)notify(h, nm.hdr, LVN_KEYDOWN);  // a notice
    ListViewState* st = stateOf(h);
    if (!st || st->items.empty()) return;
    const int n = int(st->items.size()), page = std::max(1, countPerPage(h, *st));
    const int at = valid(*st, st->focus) ? st->focus : -1;
    int to;
    switch (key) {
    case VK_UP: to = at < 0 ? 0 : at - 1; break;
    case VK_DOWN: to = at + 1; break;
    case VK_HOME: to = 0; break;
    case VK_END: to = n - 1; break;
    case VK_PRIOR: to = at - page; break;
    case VK_NEXT: to = at + page; break;
    case VK_SPACE: to = at < 0 ? 0 : at; break;
    default: return;
    }
    to = std::clamp(to, 0, n - 1);
    selectOnly(h, to);
    if ((st = stateOf(h))) ensureVisible(h, *st, to);
}

// The parent's answers to the stages of a paint it asked to take part in (NM_CUSTOMDRAW).
LRESULT customDraw(HWND h, DWORD stage, HDC dc, const RECT& r, int item, UINT itemState, LPARAM param, COLORREF& text,
                   COLORREF& back) {
    NMLVCUSTOMDRAW nm{};
    nm.nmcd.dwDrawStage = stage;
    nm.nmcd.hdc = dc;
    nm.nmcd.rc = r;
    nm.nmcd.dwItemSpec = DWORD_PTR(item);
    nm.nmcd.uItemState = itemState;
    nm.nmcd.lItemlParam = param;
    nm.clrText = text;
    nm.clrTextBk = back;
    const LRESULT answer = notify(h, nm.nmcd.hdr, NM_CUSTOMDRAW);
    text = nm.clrText;
    back = nm.clrTextBk;
    return answer;
}

void paintListView(HWND h, HDC dc) {
    ListViewState* st = stateOf(h);
    if (!st) return;
    layoutHeader(h, *st);
    const RECT client = clientOf(h);
    HGDIOBJ oldFont = st->font ? SelectObject(dc, st->font) : nullptr;
    (void)SetBkMode(dc, TRANSPARENT);  // the previous mode is of no use
    fillCell(dc, client, st->background == CLR_NONE ? kWhite : st->background);
    COLORREF t = st->text, b = st->textBackground;
    const LRESULT asked = customDraw(h, CDDS_PREPAINT, dc, client, 0, 0, 0, t, b);
    if (!(st = stateOf(h))) return;
    const bool focused = GetFocus() == h;
    const bool showSelection = focused || (styleOf(h) & LVS_SHOWSELALWAYS);
    const int height = rowHeight(*st);
    for (int i = std::max(0, st->top); !(asked & CDRF_SKIPDEFAULT) && i < int(st->items.size()); ++i) {
        const RECT row = itemPart(h, *st, i, LVIR_BOUNDS);
        if (row.top >= client.bottom) break;
        const UINT state = st->items[size_t(i)].state;
        COLORREF textColour = st->text, backColour = st->textBackground;
        UINT cdis = ((state & LVIS_SELECTED) ? CDIS_SELECTED : 0) | ((state & LVIS_FOCUSED) && focused ? CDIS_FOCUS : 0);
        if (asked & CDRF_NOTIFYITEMDRAW) {
            const LRESULT itemAnswer = customDraw(h, CDDS_ITEMPREPAINT, dc, row, i, cdis, st->items[size_t(i)].param,
                                                  textColour, backColour);
            if (!(st = stateOf(h)) || !valid(*st, i)) return;
            if (itemAnswer & CDRF_SKIPDEFAULT) continue;
            if (!(itemAnswer & CDRF_NEWFONT)) {
                textColour = st->text;
                backColour = st->textBackground;
            }
        }
        const Item& it = st->items[size_t(i)];
        const bool highlighted = (state & (LVIS_SELECTED | LVIS_DROPHILITED)) && showSelection;
        if (backColour != CLR_DEFAULT && backColour != CLR_NONE) fillCell(dc, row, backColour);
        if (highlighted) {
            const RECT mark = itemPart(h, *st, i, LVIR_SELECTBOUNDS);
            const RECT label = (st->exStyle & LVS_EX_FULLROWSELECT) ? mark : itemPart(h, *st, i, LVIR_LABEL);
            fillCell(dc, label, focused || (state & LVIS_DROPHILITED) ? kHighlight : kInactiveHighlight);
            if (focused || (state & LVIS_DROPHILITED)) textColour = kWhite;
        }
        for (int c : columnOrder(*st)) {
            const RECT cell = itemPart(h, *st, i, LVIR_BOUNDS, c);
            int left = 0, right = 0;
            if (!columnSpan(*st, c, left, right) || right <= left) continue;
            if (showsImage(*st, c, it)) {
                const RECT icon = itemPart(h, *st, i, LVIR_ICON, c);
                (void)ImageList_Draw(st->smallImages, it.images[size_t(c)], dc, icon.left,
                                     icon.top + (height - int(smallIconSize(*st).cy)) / 2, ILD_TRANSPARENT);
            }
            const RECT label = itemPart(h, *st, i, LVIR_LABEL, c);
            const std::u16string& s = size_t(c) < it.texts.size() ? it.texts[size_t(c)] : std::u16string();
            const int format = size_t(c) < st->columns.size() ? st->columns[size_t(c)].format & LVCFMT_JUSTIFYMASK : 0;
            const int room = int(label.right - label.left) - 2 * kCellMargin, width = textWidthOf(st->font, s);
            int x = label.left + kCellMargin;
            if (format == LVCFMT_RIGHT) x += std::max(0, room - width);
            if (format == LVCFMT_CENTER) x += std::max(0, (room - width) / 2);
            const bool onMark = highlighted && (c == 0 || (st->exStyle & LVS_EX_FULLROWSELECT));
            textInCell(dc, x, label, s, st->font, onMark ? textColour : (highlighted ? st->text : textColour));
            if (st->exStyle & LVS_EX_GRIDLINES) frameCell(dc, cell);
        }
    }
    if (asked & CDRF_NOTIFYPOSTPAINT) {
        (void)customDraw(h, CDDS_POSTPAINT, dc, client, 0, 0, 0, t, b);
        if (!(st = stateOf(h))) return;
    }
    if (styleOf(h) & WS_BORDER) frameCell(dc, client);
    if (oldFont) (void)SelectObject(dc, oldFont);  // putting back what was there
    // The header sits at the list's own client origin, so it draws into the same DC.
    if (st->header && headerShown(h)) (void)SendMessageW(st->header, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), 0);
}

// The header's notices go on to the list's parent as they are; a click on a title is also the
// list's LVN_COLUMNCLICK, and a double click on a divider fits the column to its texts unless
// the parent answered.
LRESULT onHeaderNotice(HWND h, NMHDR* hdr) {
    ListViewState* st = stateOf(h);
    if (!st || !hdr || hdr->hwndFrom != st->header) return 0;
    const UINT code = hdr->code;
    const int item = reinterpret_cast<NMHEADERW*>(hdr)->iItem;
    HWND parent = GetParent(h);
    const LRESULT answer = parent ? SendMessageW(parent, WM_NOTIFY, WPARAM(hdr->idFrom), reinterpret_cast<LPARAM>(hdr)) : 0;
    if (!IsWindow(h)) return answer;
    if (code == HDN_ITEMCLICKW || code == HDN_ITEMCLICKA) (void)notifyItem(h, LVN_COLUMNCLICK, -1, item);  // a notice
    if ((code == HDN_DIVIDERDBLCLICKW || code == HDN_DIVIDERDBLCLICKA) && !answer)
        (void)setColumnWidth(h, item, LVSCW_AUTOSIZE);  // a column that went meanwhile stays gone
    return answer;
}

void scrollRows(HWND h, ListViewState& st, int rows) {
    st.top += rows;
    clampTop(h, st);
}

bool onCreate(HWND h) {
    auto fresh = std::make_unique<ListViewState>();
    ListViewState* st = fresh.get();
    if (!setWindowState(h, std::move(fresh))) return false;
    const RECT client = clientOf(h);
    HINSTANCE instance = reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(h, GWLP_HINSTANCE));
    const DWORD style = WS_CHILD | HDS_HORZ | HDS_FULLDRAG | (styleOf(h) & LVS_NOSORTHEADER ? 0 : HDS_BUTTONS) |
                        (headerShown(h) ? WS_VISIBLE : 0);
    st->header = CreateWindowExW(0, WC_HEADERW, u"", style, 0, 0, client.right, headerHeight(h, *st), h, nullptr,
                                 instance, nullptr);
    if (!(st = stateOf(h))) return false;
    return st->header != nullptr;
}

void onDestroy(HWND h) {
    deleteAll(h);
    ListViewState* st = stateOf(h);
    if (!st) return;
    // Without LVS_SHAREIMAGELISTS the list owns the image lists it was given.
    if (!(styleOf(h) & LVS_SHAREIMAGELISTS)) {
        for (HIMAGELIST* list : {&st->normalImages, &st->smallImages, &st->stateImages}) {
            if (*list) (void)ImageList_Destroy(*list);  // one the program destroyed first is already gone
            *list = nullptr;
        }
    }
}

}  // namespace

LRESULT CALLBACK listViewProc(HWND h, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_CREATE) return onCreate(h) ? 0 : -1;
    ListViewState* st = stateOf(h);
    if (!st) return DefWindowProcW(h, msg, wParam, lParam);
    const int index = int(wParam);
    switch (msg) {
    case WM_DESTROY: onDestroy(h); return 0;
    case LVM_GETITEMCOUNT: return LRESULT(st->items.size());
    case LVM_INSERTITEMW: return insertItem(h, reinterpret_cast<const LVITEMW*>(lParam));
    case LVM_DELETEITEM: return deleteItem(h, index) ? TRUE : FALSE;
    case LVM_DELETEALLITEMS: deleteAll(h); return TRUE;
    case LVM_GETITEMW: {
        auto* out = reinterpret_cast<LVITEMW*>(lParam);
        return out && getItem(*st, *out) ? TRUE : FALSE;
    }
    case LVM_SETITEMW: {
        const auto* in = reinterpret_cast<const LVITEMW*>(lParam);
        return in && setItem(h, *in) ? TRUE : FALSE;
    }
    case LVM_GETITEMTEXTW: {
        auto* out = reinterpret_cast<LVITEMW*>(lParam);
        if (!out || !valid(*st, index) || out->iSubItem < 0) return 0;
        const Item& it = st->items[size_t(index)];
        size_t copied = 0;
        copyText(size_t(out->iSubItem) < it.texts.size() ? it.texts[size_t(out->iSubItem)] : std::u16string(),
                 out->pszText, out->cchTextMax, copied);
        return LRESULT(copied);
    }
    case LVM_SETITEMTEXTW: {
        const auto* in = reinterpret_cast<const LVITEMW*>(lParam);
        if (!in) return FALSE;
        LVITEMW item{};
        item.mask = LVIF_TEXT;
        item.iItem = index;
        item.iSubItem = in->iSubItem;
        item.pszText = in->pszText;
        return setItem(h, item) ? TRUE : FALSE;
    }
    case LVM_SETITEMSTATE: {
        const auto* in = reinterpret_cast<const LVITEMW*>(lParam);
        return in && setItemState(h, index, *in) ? TRUE : FALSE;
    }
    case LVM_GETITEMSTATE: return valid(*st, index) ? LRESULT(st->items[size_t(index)].state & UINT(lParam)) : 0;
    case LVM_GETNEXTITEM: return nextItem(*st, index, UINT(lParam));
    case LVM_GETSELECTEDCOUNT: {
        LRESULT n = 0;
        for (const Item& it : st->items) n += (it.state & LVIS_SELECTED) != 0;
        return n;
    }
    case LVM_GETSELECTIONMARK: return st->mark;
    case LVM_SETSELECTIONMARK: {
        const int old = st->mark;
        st->mark = int(lParam) >= -1 && int(lParam) < int(st->items.size()) ? int(lParam) : old;
        return old;
    }
    case LVM_SORTITEMS: return sortItems(h, LPARAM(wParam), reinterpret_cast<PFNLVCOMPARE>(lParam)) ? TRUE : FALSE;
    case LVM_FINDITEMW: return findItem(*st, index, reinterpret_cast<const LVFINDINFOW*>(lParam));
    case LVM_GETITEMRECT: {
        auto* r = reinterpret_cast<RECT*>(lParam);
        if (!r || !valid(*st, index)) return FALSE;
        layoutHeader(h, *st);
        *r = itemPart(h, *st, index, int(r->left));
        return TRUE;
    }
    case LVM_GETSUBITEMRECT: {
        auto* r = reinterpret_cast<RECT*>(lParam);
        if (!r || !valid(*st, index) || r->top < 0 || r->top >= std::max(1, columnCount(*st))) return FALSE;
        layoutHeader(h, *st);
        const int sub = int(r->top), code = int(r->left);
        *r = sub == 0 && code == LVIR_BOUNDS ? itemPart(h, *st, index, LVIR_BOUNDS) : itemPart(h, *st, index, code, sub);
        if (sub == 0 && code == LVIR_BOUNDS) {
            int left = 0, right = 0;
            if (columnSpan(*st, 0, left, right)) r->right = right;
        }
        return TRUE;
    }
    case LVM_HITTEST:
    case LVM_SUBITEMHITTEST: {
        auto* info = reinterpret_cast<LVHITTESTINFO*>(lParam);
        if (!info) return -1;
        layoutHeader(h, *st);
        int sub = 0;
        info->iItem = hitTest(h, *st, info->pt, info->flags, sub, msg == LVM_SUBITEMHITTEST);
        info->iSubItem = info->iItem >= 0 ? sub : 0;
        return info->iItem;
    }
    case LVM_ENSUREVISIBLE:
        if (!valid(*st, index)) return FALSE;
        ensureVisible(h, *st, index);
        return TRUE;
    case LVM_SCROLL: {
        const int dy = int(lParam), height = rowHeight(*st);
        if (dy) scrollRows(h, *st, dy > 0 ? std::max(1, dy / height) : std::min(-1, dy / height));
        st->scrollX = std::clamp(st->scrollX + index, 0, std::max(0, totalWidth(*st) - int(clientOf(h).right)));
        layoutHeader(h, *st);
        return TRUE;
    }
    case LVM_GETTOPINDEX: return st->top;
    case LVM_GETCOUNTPERPAGE: return countPerPage(h, *st);
    case LVM_REDRAWITEMS:
    case LVM_UPDATE: return TRUE;  // nothing is on a screen to bring up to date
    case LVM_GETHEADER: return reinterpret_cast<LRESULT>(st->header);
    case LVM_SETIMAGELIST:
    case LVM_GETIMAGELIST: {
        HIMAGELIST* slot = index == LVSIL_NORMAL ? &st->normalImages
                           : index == LVSIL_SMALL ? &st->smallImages
                           : index == LVSIL_STATE ? &st->stateImages
                                                  : nullptr;
        if (!slot) return 0;
        HIMAGELIST old = *slot;
        if (msg == LVM_SETIMAGELIST) *slot = reinterpret_cast<HIMAGELIST>(lParam);
        return reinterpret_cast<LRESULT>(old);
    }
    case LVM_SETEXTENDEDLISTVIEWSTYLE: {
        const DWORD old = st->exStyle, mask = wParam ? DWORD(wParam) : 0xFFFFFFFF;
        st->exStyle = (old & ~mask) | (DWORD(lParam) & mask);
        layoutHeader(h, *st);
        return old;
    }
    case LVM_GETEXTENDEDLISTVIEWSTYLE: return st->exStyle;
    case LVM_INSERTCOLUMNW: return insertColumn(h, index, reinterpret_cast<const LVCOLUMNW*>(lParam));
    case LVM_DELETECOLUMN: return deleteColumn(h, index) ? TRUE : FALSE;
    case LVM_GETCOLUMNW: {
        auto* out = reinterpret_cast<LVCOLUMNW*>(lParam);
        return out && getColumn(*st, index, *out) ? TRUE : FALSE;
    }
    case LVM_SETCOLUMNW: {
        const auto* in = reinterpret_cast<const LVCOLUMNW*>(lParam);
        return in && setColumn(h, index, *in) ? TRUE : FALSE;
    }
    case LVM_GETCOLUMNWIDTH: return index >= 0 && index < columnCount(*st) ? columnWidth(*st, index) : 0;
    case LVM_SETCOLUMNWIDTH: return setColumnWidth(h, index, int(SHORT(LOWORD(lParam)))) ? TRUE : FALSE;
    case LVM_GETCOLUMNORDERARRAY:
        return st->header ? SendMessageW(st->header, HDM_GETORDERARRAY, wParam, lParam) : FALSE;
    case LVM_SETCOLUMNORDERARRAY:
        return st->header ? SendMessageW(st->header, HDM_SETORDERARRAY, wParam, lParam) : FALSE;
    case LVM_GETSTRINGWIDTHW:
        return lParam ? textWidthOf(st->font, textOf(reinterpret_cast<LPCWSTR>(lParam))) : 0;
    case LVM_CREATEDRAGIMAGE:
        layoutHeader(h, *st);
        return reinterpret_cast<LRESULT>(createDragImage(h, index, reinterpret_cast<POINT*>(lParam)));
    case LVM_SETBKCOLOR: st->background = COLORREF(lParam); return TRUE;
    case LVM_GETBKCOLOR: return st->background;
    case LVM_SETTEXTCOLOR: st->text = COLORREF(lParam); return TRUE;
    case LVM_GETTEXTCOLOR: return st->text;
    case LVM_SETTEXTBKCOLOR: st->textBackground = COLORREF(lParam); return TRUE;
    case LVM_GETTEXTBKCOLOR: return st->textBackground;
    case WM_SETREDRAW: st->redraw = wParam != 0; return 0;
    case WM_SETFONT:
        st->font = reinterpret_cast<HFONT>(wParam);
        if (st->header) (void)SendMessageW(st->header, WM_SETFONT, wParam, lParam);  // the header's is no answer
        if ((st = stateOf(h))) layoutHeader(h, *st);
        return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(st->font);
    case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_NOTIFY: return onHeaderNotice(h, reinterpret_cast<NMHDR*>(lParam));
    case WM_SETFOCUS: {
        NMHDR nm{};
        (void)notify(h, nm, NM_SETFOCUS);  // a notice
        return 0;
    }
    case WM_KILLFOCUS: {
        NMHDR nm{};
        (void)notify(h, nm, NM_KILLFOCUS);  // a notice
        return 0;
    }
    case WM_LBUTTONDOWN:
        if (!IsWindowEnabled(h)) return 0;
        (void)SetFocus(h);  // the window that had it is no matter
        layoutHeader(h, *st);
        onButtonDown(h, wParam, pointOf(lParam));
        return 0;
    case WM_MOUSEMOVE: {
        const POINT p = pointOf(lParam);
        if (!(wParam & kMkLButton) || !st->pressed || st->dragStarted || st->pressedItem < 0) return 0;
        if (std::abs(int(p.x - st->pressedAt.x)) <= GetSystemMetrics(SM_CXDRAG) &&
            std::abs(int(p.y - st->pressedAt.y)) <= GetSystemMetrics(SM_CYDRAG))
            return 0;
        st->dragStarted = true;
        st->selectOnRelease = false;
        const int item = st->pressedItem;
        (void)notifyItem(h, LVN_BEGINDRAG, item, 0, 0, 0, 0, st->pressedAt, valid(*st, item) ? st->items[size_t(item)].param : 0);
        return 0;
    }
    case WM_LBUTTONUP: {
        const bool clicked = st->pressed && !st->dragStarted;
        const bool deferred = st->selectOnRelease;
        const int item = st->pressedItem, sub = st->pressedSubItem;
        st->pressed = st->dragStarted = st->selectOnRelease = false;
        if (!clicked) return 0;
        if (deferred && valid(*st, item)) selectOnly(h, item);
        if (IsWindow(h)) (void)notifyActivate(h, NM_CLICK, item, sub, pointOf(lParam), wParam);  // a notice
        return 0;
    }
    case WM_LBUTTONDBLCLK: {
        if (!IsWindowEnabled(h)) return 0;
        layoutHeader(h, *st);
        UINT flags = 0;
        int sub = 0;
        const POINT p = pointOf(lParam);
        const int hit = hitTest(h, *st, p, flags, sub, false);
        st->pressed = false;
        if (hit >= 0 && !(st->items[size_t(hit)].state & LVIS_SELECTED)) selectOnly(h, hit);
        if (!IsWindow(h)) return 0;
        (void)notifyActivate(h, NM_DBLCLK, hit, sub, p, wParam);  // a notice
        if (hit >= 0 && IsWindow(h)) (void)notifyActivate(h, LVN_ITEMACTIVATE, hit, sub, p, wParam);  // a notice
        return 0;
    }
    case WM_RBUTTONDOWN: {
        if (!IsWindowEnabled(h)) return 0;
        (void)SetFocus(h);  // the window that had it is no matter
        if (!(st = stateOf(h))) return 0;
        layoutHeader(h, *st);
        UINT flags = 0;
        int sub = 0;
        const int hit = hitTest(h, *st, pointOf(lParam), flags, sub, false);
        st->rightPressed = true;
        // A right click on an unselected item selects it alone; on a selected one it keeps the
        // selection the context menu is about.
        if (hit < 0) (void)clearOthers(h, -1, LVIS_SELECTED);
        else if (!(st->items[size_t(hit)].state & LVIS_SELECTED)) selectOnly(h, hit);
        else (void)setState(h, hit, LVIS_FOCUSED, LVIS_FOCUSED);
        return 0;
    }
    case WM_RBUTTONUP: {
        if (!st->rightPressed) return 0;
        st->rightPressed = false;
        UINT flags = 0;
        int sub = 0;
        const POINT p = pointOf(lParam);
        const int hit = hitTest(h, *st, p, flags, sub, false);
        // A parent that answers NM_RCLICK with non-zero has dealt with it; otherwise the context
        // menu is asked for at the click's screen position.
        if (!notifyActivate(h, NM_RCLICK, hit, sub, p, wParam) && IsWindow(h)) {
            const POINT at = screenOf(h, p);
            (void)SendMessageW(h, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(h), MAKELPARAM(at.x, at.y));  // no answer
        }
        return 0;
    }
    case WM_CONTEXTMENU:
        // As DefWindowProcW does for a child: the parent decides.
        if (HWND parent = GetParent(h)) return SendMessageW(parent, WM_CONTEXTMENU, wParam, lParam);
        return 0;
    case WM_KEYDOWN:
        if (IsWindowEnabled(h)) onKey(h, wParam);
        return 0;
    case WM_VSCROLL: {
        const int page = std::max(1, countPerPage(h, *st));
        switch (LOWORD(wParam)) {
        case SB_LINEUP: scrollRows(h, *st, -1); break;
        case SB_LINEDOWN: scrollRows(h, *st, 1); break;
        case SB_PAGEUP: scrollRows(h, *st, -page); break;
        case SB_PAGEDOWN: scrollRows(h, *st, page); break;
        case SB_THUMBPOSITION:
        case SB_THUMBTRACK: scrollRows(h, *st, int(SHORT(HIWORD(wParam))) - st->top); break;
        case SB_TOP: scrollRows(h, *st, -st->top); break;
        case SB_BOTTOM: scrollRows(h, *st, int(st->items.size())); break;
        default: break;
        }
        return 0;
    }
    case WM_PRINTCLIENT:
    case WM_PAINT:
        if (PaintTarget target(h, msg, wParam); HDC dc = target.dc())paintListView(h, dc);
        return 0;
    default:
        if (reportUnknownControlMessage(WC_LISTVIEWW, h, msg)) return 0;
        break;
    }
    return DefWindowProcW(h, msg, wParam, lParam);
}

}  // namespace plat::ui::detail
