// The tree view ("SysTreeView32"): items under items, each shown on its own row while every item
// above it is expanded. Its parent learns through WM_NOTIFY what Windows tells it: TVN_SELCHANGING
// (which may refuse) and TVN_SELCHANGED around every change of the selection, TVN_ITEMEXPANDING
// (which may refuse) and TVN_ITEMEXPANDED around an expansion, TVN_DELETEITEM for every item that
// goes, NM_CLICK, NM_DBLCLK and NM_RCLICK for the mouse. A user's expansion or collapse always
// notifies; TVM_EXPAND notifies only the first expansion of an item (until TVE_COLLAPSERESET) and
// never a collapse, as on Windows. The image lists are kept by handle: an item's image is drawn
// from the normal list (its selected image while it is selected) in room the list's size gives,
// and its text is measured in the control's font as it is drawn.
#include <windows.h>
#include <wingdi.h>
#include <winuser.h>
#include <commctrl.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "control_paint.h"
#include "ui_state.h"

namespace plat::ui::detail {

namespace {

constexpr int kDefaultIndent = 19;
constexpr int kImageGap = 3;  // between an item's image and its text
constexpr int kTextPad = 2;  // on each side of the text inside its rectangle
constexpr WPARAM kVkAdd = 0x6B;
constexpr WPARAM kVkSubtract = 0x6D;

struct Node {
    uintptr_t parent = 0;  // 0: a top-level item
    std::vector<uintptr_t> children;
    std::u16string text;
    int image = 0;
    int selectedImage = 0;
    UINT state = 0;
    LPARAM lParam = 0;
    int cChildren = 0;  // as set with TVIF_CHILDREN: children announced before they exist
};

struct TreeState : WindowState {
    std::map<uintptr_t, Node> nodes;
    std::vector<uintptr_t> roots;
    uintptr_t caret = 0;
    uintptr_t dropHilite = 0;
    int top = 0;  // the row shown first
    HIMAGELIST normalImages = nullptr;
    HIMAGELIST stateImages = nullptr;
    HFONT font = nullptr;
    int indent = kDefaultIndent;
    bool leftDown = false;
    uintptr_t pressed = 0;  // the item a left button went down on
    bool rightPressed = false;
};

// Handles count up across every tree, so a stale one never names an item of another tree.
uintptr_t nextHandle() {
    static std::atomic<uintptr_t> next{0x20000};
    return next.fetch_add(0x10);
}

uintptr_t keyOf(HTREEITEM item) { return reinterpret_cast<uintptr_t>(item); }
HTREEITEM itemOf(uintptr_t k) { return reinterpret_cast<HTREEITEM>(k); }
bool isRootName(HTREEITEM item) { return !item || item == TVI_ROOT; }

TreeState* stateOf(HWND h) {
    if (auto* st = stateAs<TreeState>(h)) return st;
    auto fresh = std::make_unique<TreeState>();
    TreeState* raw = fresh.get();
    return setWindowState(h, std::move(fresh)) ? raw : nullptr;
}

DWORD styleOf(HWND h) { return DWORD(GetWindowLongW(h, GWL_STYLE)); }

Node* nodeOf(TreeState& st, uintptr_t k) {
    auto it = st.nodes.find(k);
    return it == st.nodes.end() ? nullptr : &it->second;
}

std::vector<uintptr_t>& siblingsOf(TreeState& st, const Node& n) {
    return n.parent ? st.nodes[n.parent].children : st.roots;
}

bool hasChildren(const Node& n) { return !n.children.empty() || n.cChildren > 0; }

int depthOf(TreeState& st, uintptr_t k) {
    int d = 0;
    for (Node* n = nodeOf(st, k); n && n->parent; n = nodeOf(st, n->parent)) ++d;
    return d;
}

// The rows shown: every item whose ancestors are all expanded, in order.
void addVisible(TreeState& st, const std::vector<uintptr_t>& list, std::vector<uintptr_t>& out) {
    for (uintptr_t k : list) {
        out.push_back(k);
        const Node& n = st.nodes[k];
        if (n.state & TVIS_EXPANDED) addVisible(st, n.children, out);
    }
}
std::vector<uintptr_t> visibleRows(TreeState& st) {
    std::vector<uintptr_t> out;
    addVisible(st, st.roots, out);
    return out;
}
int rowOf(TreeState& st, uintptr_t k) {
    const std::vector<uintptr_t> rows = visibleRows(st);
    auto it = std::find(rows.begin(), rows.end(), k);
    return it == rows.end() ? -1 : int(it - rows.begin());
}

// The size of the normal image list's images; 0 x 0 without one.
SIZE imageSize(const TreeState& st) {
    int cx = 0, cy = 0;
    if (!st.normalImages || !ImageList_GetIconSize(st.normalImages, &cx, &cy)) return SIZE{0, 0};
    return SIZE{cx, cy};
}

// A row holds the text and the image, whichever is higher.
int itemHeight(const TreeState& st) { return std::max(lineHeightOfFont(st.font) + 3, int(imageSize(st).cy)); }

// Lines or buttons at the root give the top-level items an indent of their own.
int levelOf(HWND h, TreeState& st, uintptr_t k) {
    const DWORD style = styleOf(h);
    const bool atRoot = (style & TVS_LINESATROOT) && (style & (TVS_HASLINES | TVS_HASBUTTONS));
    return depthOf(st, k) + (atRoot ? 1 : 0);
}

// Where an item's parts lie on its row, in client pixels.
struct RowGeometry {
    RECT row;
    RECT button;  // empty without a button
    int imageLeft;  // == text.left without an image list
    RECT text;
};

RowGeometry geometryOf(HWND h, TreeState& st, uintptr_t k, int row) {
    RECT client{};
    (void)GetClientRect(h, &client);  // a dead control lays out in an empty rectangle
    const int height = itemHeight(st);
    const int y = (row - st.top) * height;
    RowGeometry g{};
    g.row = RECT{0, y, client.right, y + height};
    const int level = levelOf(h, st, k);
    const int x = level * st.indent;
    const Node& n = st.nodes[k];
    if ((styleOf(h) & TVS_HASBUTTONS) && level > 0 && hasChildren(n)) {
        const int cx = x - st.indent / 2, cy = y + height / 2;
        g.button = RECT{cx - 4, cy - 4, cx + 5, cy + 5};
    }
    g.imageLeft = x;
    const SIZE image = imageSize(st);
    const int textLeft = x + (image.cx > 0 ? int(image.cx) + kImageGap : 0);
    const int width = int(textExtentOfFont(st.font, n.text).cx) + 2 * kTextPad;
    g.text = RECT{textLeft, y, textLeft + width, y + height};
    return g;
}

// The parent is told; it may do anything meanwhile, destroying the control too, so callers look
// their state up again afterwards.
LRESULT notify(HWND h, NMHDR& hdr, UINT code) {
    hdr.hwndFrom = h;
    hdr.idFrom = UINT_PTR(GetDlgCtrlID(h));
    hdr.code = code;
    HWND parent = GetParent(h);
    if (!parent) return 0;
    return SendMessageW(parent, WM_NOTIFY, WPARAM(hdr.idFrom), reinterpret_cast<LPARAM>(&hdr));
}

// What a notification tells of an item: its handle, state, images and lParam (no text).
TVITEMW describe(TreeState& st, uintptr_t k) {
    TVITEMW item{};
    Node* n = nodeOf(st, k);
    if (!n) return item;
    item.mask = TVIF_HANDLE | TVIF_STATE | TVIF_PARAM | TVIF_IMAGE | TVIF_SELECTEDIMAGE;
    item.hItem = itemOf(k);
    item.state = n->state;
    item.stateMask = 0xFFFF;
    item.iImage = n->image;
    item.iSelectedImage = n->selectedImage;
    item.lParam = n->lParam;
    return item;
}

LRESULT notifyTree(HWND h, UINT code, UINT action, uintptr_t oldItem, uintptr_t newItem) {
    TreeState* st = stateOf(h);
    if (!st) return 0;
    NMTREEVIEWW nm{};
    nm.action = action;
    nm.itemOld = describe(*st, oldItem);
    nm.itemNew = describe(*st, newItem);
    return notify(h, nm.hdr, code);
}

bool notifyPlain(HWND h, UINT code) {
    NMHDR hdr{};
    return notify(h, hdr, code) != 0;
}

// Scrolls as little as shows the row.
void scrollTo(HWND h, TreeState& st, int row) {
    RECT client{};
    (void)GetClientRect(h, &client);  // a dead control shows no rows
    const int shown = std::max(1, int(client.bottom) / std::max(1, itemHeight(st)));
    if (row < st.top) st.top = row;
    else if (row >= st.top + shown) st.top = row - shown + 1;
}

void clampTop(HWND h, TreeState& st) {
    const int rows = int(visibleRows(st).size());
    RECT client{};
    (void)GetClientRect(h, &client);  // a dead control shows no rows
    const int shown = std::max(1, int(client.bottom) / std::max(1, itemHeight(st)));
    st.top = std::clamp(st.top, 0, std::max(0, rows - shown));
}

bool expandItem(HWND h, uintptr_t k, UINT code, bool byUser);

// Every item above is expanded (as a program's expansion expands it) and the row scrolled into
// view; false when the item is gone.
bool ensureVisible(HWND h, uintptr_t k) {
    TreeState* st = stateOf(h);
    if (!st || !nodeOf(*st, k)) return false;
    std::vector<uintptr_t> above;
    for (Node* n = nodeOf(*st, k); n && n->parent; n = nodeOf(*st, n->parent)) above.push_back(n->parent);
    for (auto it = above.rbegin(); it != above.rend(); ++it) {
        st = stateOf(h);
        Node* n = st ? nodeOf(*st, *it) : nullptr;
        if (n && !(n->state & TVIS_EXPANDED)) (void)expandItem(h, *it, TVE_EXPAND, false);
    }
    st = stateOf(h);
    if (!st || !nodeOf(*st, k)) return false;
    const int row = rowOf(*st, k);
    if (row >= 0) scrollTo(h, *st, row);
    return true;
}

// The selection moves to k (0: none), unless the parent refuses.
bool selectCaret(HWND h, uintptr_t k, UINT action) {
    TreeState* st = stateOf(h);
    if (!st) return false;
    const uintptr_t old = st->caret;
    if (old == k) {
        if (k) (void)ensureVisible(h, k);
        return true;
    }
    if (notifyTree(h, TVN_SELCHANGINGW, action, old, k)) return false;
    st = stateOf(h);
    if (!st || (k && !nodeOf(*st, k))) return false;
    if (Node* n = nodeOf(*st, st->caret)) n->state &= ~UINT(TVIS_SELECTED);
    st->caret = k;
    if (Node* n = nodeOf(*st, k)) n->state |= TVIS_SELECTED;
    const uintptr_t now = st->caret;
    if (now) (void)ensureVisible(h, now);
    (void)notifyTree(h, TVN_SELCHANGEDW, action, old, now);
    return true;
}

void setDropHilite(TreeState& st, uintptr_t k) {
    if (Node* n = nodeOf(st, st.dropHilite)) n->state &= ~UINT(TVIS_DROPHILITED);
    st.dropHilite = k;
    if (Node* n = nodeOf(st, k)) n->state |= TVIS_DROPHILITED;
}

// TVN_DELETEITEM for the item and everything below it, children first, then the records go.
void deleteSubtree(HWND h, uintptr_t k) {
    TreeState* st = stateOf(h);
    Node* n = st ? nodeOf(*st, k) : nullptr;
    if (!n) return;
    const std::vector<uintptr_t> children = n->children;
    for (uintptr_t c : children) deleteSubtree(h, c);
    (void)notifyTree(h, TVN_DELETEITEMW, 0, k, 0);
    st = stateOf(h);
    if (!st || !(n = nodeOf(*st, k))) return;
    auto& siblings = siblingsOf(*st, *n);
    siblings.erase(std::remove(siblings.begin(), siblings.end(), k), siblings.end());
    if (st->dropHilite == k) st->dropHilite = 0;
    if (st->caret == k) st->caret = 0;
    if (st->pressed == k) st->pressed = 0;
    st->nodes.erase(k);
}

bool isBelow(TreeState& st, uintptr_t k, uintptr_t ancestor) {
    for (Node* n = nodeOf(st, k); n; n = nodeOf(st, n->parent))
        if (n->parent == ancestor) return true;
    return false;
}

bool deleteItem(HWND h, HTREEITEM item) {
    TreeState* st = stateOf(h);
    if (!st) return false;
    if (isRootName(item)) {
        const std::vector<uintptr_t> roots = st->roots;
        for (uintptr_t k : roots) deleteSubtree(h, k);
        if ((st = stateOf(h))) st->top = 0;
        return true;
    }
    const uintptr_t k = keyOf(item);
    Node* n = nodeOf(*st, k);
    if (!n) return false;
    // A selection that goes with the item moves, as on Windows, to the next sibling, else the
    // parent, else the previous sibling.
    if (st->caret && (st->caret == k || isBelow(*st, st->caret, k))) {
        const auto& siblings = siblingsOf(*st, *n);
        auto at = std::find(siblings.begin(), siblings.end(), k);
        uintptr_t next = 0;
        if (at != siblings.end() && at + 1 != siblings.end()) next = *(at + 1);
        else if (n->parent) next = n->parent;
        else if (at != siblings.begin()) next = *(at - 1);
        if (next) (void)selectCaret(h, next, TVC_UNKNOWN);
    }
    deleteSubtree(h, k);
    if ((st = stateOf(h))) clampTop(h, *st);
    return true;
}

// One expansion or collapse (TVE_* in code). A user's always notifies the parent; a program's
// (TVM_EXPAND) only the first expansion of an item, and never a collapse.
bool expandItem(HWND h, uintptr_t k, UINT code, bool byUser) {
    TreeState* st = stateOf(h);
    Node* n = st ? nodeOf(*st, k) : nullptr;
    if (!n) return false;
    UINT action = code & TVE_TOGGLE;
    if (action == TVE_TOGGLE) action = (n->state & TVIS_EXPANDED) ? TVE_COLLAPSE : TVE_EXPAND;
    if (action == 0) return false;
    if (!hasChildren(*n)) return false;
    if (action == TVE_COLLAPSE) {
        if (byUser && notifyTree(h, TVN_ITEMEXPANDINGW, TVE_COLLAPSE, 0, k)) return false;
        st = stateOf(h);
        if (!st || !(n = nodeOf(*st, k))) return false;
        const bool was = (n->state & TVIS_EXPANDED) != 0;
        n->state &= ~UINT(TVIS_EXPANDED | TVIS_EXPANDPARTIAL);
        if (code & TVE_COLLAPSERESET) {
            n->state &= ~UINT(TVIS_EXPANDEDONCE);
            const std::vector<uintptr_t> children = n->children;
            for (uintptr_t c : children) deleteSubtree(h, c);
            if (!(st = stateOf(h))) return false;
        }
        // A selection hidden by the collapse moves up to the item.
        if (st->caret && isBelow(*st, st->caret, k)) (void)selectCaret(h, k, TVC_UNKNOWN);
        if ((st = stateOf(h))) clampTop(h, *st);
        if (was && byUser) (void)notifyTree(h, TVN_ITEMEXPANDEDW, TVE_COLLAPSE, 0, k);
        return was;
    }
    if ((n->state & TVIS_EXPANDED) && !byUser) return true;
    const bool notifies = byUser || !(n->state & TVIS_EXPANDEDONCE);
    if (notifies && notifyTree(h, TVN_ITEMEXPANDINGW, TVE_EXPAND, 0, k)) return false;
    st = stateOf(h);
    if (!st || !(n = nodeOf(*st, k))) return false;
    if (n->children.empty()) return false;  // announced children the parent did not supply
    n->state |= TVIS_EXPANDED;
    if (code & TVE_EXPANDPARTIAL) n->state |= TVIS_EXPANDPARTIAL;
    else n->state &= ~UINT(TVIS_EXPANDPARTIAL);
    if (notifies) {
        n->state |= TVIS_EXPANDEDONCE;
        (void)notifyTree(h, TVN_ITEMEXPANDEDW, TVE_EXPAND, 0, k);
    }
    return true;
}

std::u16string textOf(LPCWSTR p) {
    if (!p || p == LPSTR_TEXTCALLBACKW) return {};
    return p;
}

// What TVM_INSERTITEM and TVM_SETITEM take from a record, by its mask.
void takeFields(Node& n, const TVITEMW& item) {
    if (item.mask & TVIF_TEXT) n.text = textOf(item.pszText);
    if (item.mask & TVIF_IMAGE) n.image = item.iImage;
    if (item.mask & TVIF_SELECTEDIMAGE) n.selectedImage = item.iSelectedImage;
    if (item.mask & TVIF_PARAM) n.lParam = item.lParam;
    if (item.mask & TVIF_CHILDREN) n.cChildren = item.cChildren;
}

// Selection and drop highlight are the tree's to give (TVM_SELECTITEM); a record's state sets
// the other bits.
constexpr UINT kOwnStates = TVIS_SELECTED | TVIS_DROPHILITED;

HTREEITEM insertItem(HWND h, TreeState& st, const TVINSERTSTRUCTW& ins) {
    uintptr_t parent = 0;
    if (!isRootName(ins.hParent)) {
        parent = keyOf(ins.hParent);
        if (!nodeOf(st, parent)) return nullptr;
    }
    const uintptr_t k = nextHandle();
    Node n;
    n.parent = parent;
    takeFields(n, ins.item);
    if (ins.item.mask & TVIF_STATE) {
        const UINT mask = ins.item.stateMask & ~kOwnStates;
        n.state = ins.item.state & mask;
    }
    std::vector<uintptr_t>& list = parent ? st.nodes[parent].children : st.roots;
    auto at = list.end();
    if (ins.hInsertAfter == TVI_FIRST) {
        at = list.begin();
    } else if (ins.hInsertAfter == TVI_SORT) {
        at = std::find_if(list.begin(), list.end(),
                          [&](uintptr_t other) { return compareNoCase(st.nodes[other].text, n.text) > 0; });
    } else if (ins.hInsertAfter != TVI_LAST) {
        // After a sibling; one that is not a child of the parent puts it last.
        auto after = std::find(list.begin(), list.end(), keyOf(ins.hInsertAfter));
        if (after != list.end()) at = after + 1;
    }
    list.insert(at, k);
    st.nodes.emplace(k, std::move(n));
    (void)h;
    return itemOf(k);
}

bool getItem(TreeState& st, TVITEMW& item) {
    Node* n = nodeOf(st, keyOf(item.hItem));
    if (!n) return false;
    if (item.mask & TVIF_TEXT) {
        if (item.pszText && item.cchTextMax > 0) {
            const size_t len = std::min(n->text.size(), size_t(item.cchTextMax - 1));
            n->text.copy(item.pszText, len);
            item.pszText[len] = 0;
        }
    }
    if (item.mask & TVIF_IMAGE) item.iImage = n->image;
    if (item.mask & TVIF_SELECTEDIMAGE) item.iSelectedImage = n->selectedImage;
    if (item.mask & TVIF_PARAM) item.lParam = n->lParam;
    if (item.mask & TVIF_STATE) item.state = n->state & item.stateMask;
    if (item.mask & TVIF_CHILDREN) item.cChildren = hasChildren(*n) ? 1 : 0;
    return true;
}

bool setItem(TreeState& st, const TVITEMW& item) {
    Node* n = nodeOf(st, keyOf(item.hItem));
    if (!n) return false;
    takeFields(*n, item);
    if (item.mask & TVIF_STATE) {
        const UINT mask = item.stateMask & ~kOwnStates;
        n->state = (n->state & ~mask) | (item.state & mask);
        // The drop highlight may be set through the state as well, as a drag does.
        if (item.stateMask & TVIS_DROPHILITED) {
            if (item.state & TVIS_DROPHILITED) setDropHilite(st, keyOf(item.hItem));
            else if (st.dropHilite == keyOf(item.hItem)) setDropHilite(st, 0);
        }
    }
    return true;
}

HTREEITEM nextItem(HWND h, TreeState& st, UINT code, HTREEITEM from) {
    const uintptr_t k = keyOf(from);
    Node* n = nodeOf(st, k);
    switch (code) {
    case TVGN_ROOT: return st.roots.empty() ? nullptr : itemOf(st.roots.front());
    case TVGN_CARET: return st.caret ? itemOf(st.caret) : nullptr;
    case TVGN_DROPHILITE: return st.dropHilite ? itemOf(st.dropHilite) : nullptr;
    case TVGN_CHILD: {
        if (isRootName(from)) return st.roots.empty() ? nullptr : itemOf(st.roots.front());
        return n && !n->children.empty() ? itemOf(n->children.front()) : nullptr;
    }
    case TVGN_PARENT: return n && n->parent ? itemOf(n->parent) : nullptr;
    case TVGN_NEXT:
    case TVGN_PREVIOUS: {
        if (!n) return nullptr;
        const auto& siblings = siblingsOf(st, *n);
        auto at = std::find(siblings.begin(), siblings.end(), k);
        if (code == TVGN_NEXT) return at + 1 < siblings.end() ? itemOf(*(at + 1)) : nullptr;
        return at != siblings.begin() ? itemOf(*(at - 1)) : nullptr;
    }
    case TVGN_FIRSTVISIBLE: {
        const std::vector<uintptr_t> rows = visibleRows(st);
        return st.top < int(rows.size()) ? itemOf(rows[size_t(st.top)]) : nullptr;
    }
    case TVGN_LASTVISIBLE: {
        const std::vector<uintptr_t> rows = visibleRows(st);
        return rows.empty() ? nullptr : itemOf(rows.back());
    }
    case TVGN_NEXTVISIBLE:
    case TVGN_PREVIOUSVISIBLE: {
        const std::vector<uintptr_t> rows = visibleRows(st);
        auto at = std::find(rows.begin(), rows.end(), k);
        if (at == rows.end()) return nullptr;
        if (code == TVGN_NEXTVISIBLE) return at + 1 < rows.end() ? itemOf(*(at + 1)) : nullptr;
        return at != rows.begin() ? itemOf(*(at - 1)) : nullptr;
    }
    default: (void)h; return nullptr;
    }
}

uintptr_t hitTest(HWND h, TreeState& st, POINT pt, UINT& flags) {
    RECT client{};
    (void)GetClientRect(h, &client);  // a dead control is hit nowhere
    flags = 0;
    if (pt.x < 0) flags |= TVHT_TOLEFT;
    if (pt.x >= client.right) flags |= TVHT_TORIGHT;
    if (pt.y < 0) flags |= TVHT_ABOVE;
    if (pt.y >= client.bottom) flags |= TVHT_BELOW;
    if (flags) return 0;
    const std::vector<uintptr_t> rows = visibleRows(st);
    const int row = st.top + pt.y / std::max(1, itemHeight(st));
    if (row >= int(rows.size())) {
        flags = TVHT_NOWHERE;
        return 0;
    }
    const uintptr_t k = rows[size_t(row)];
    const RowGeometry g = geometryOf(h, st, k, row);
    if (pt.x >= g.button.left && pt.x < g.button.right && g.button.right > g.button.left) flags = TVHT_ONITEMBUTTON;
    else if (pt.x < g.imageLeft) flags = TVHT_ONITEMINDENT;
    else if (pt.x < g.text.left) flags = TVHT_ONITEMICON;
    else if (pt.x < g.text.right) flags = TVHT_ONITEMLABEL;
    else flags = TVHT_ONITEMRIGHT;
    return k;
}

POINT pointOf(LPARAM l) { return POINT{short(LOWORD(l)), short(HIWORD(l))}; }

// A key's move of the selection, or its expansion or collapse.
void keyDown(HWND h, WPARAM key) {
    TreeState* st = stateOf(h);
    if (!st) return;
    const std::vector<uintptr_t> rows = visibleRows(*st);
    if (rows.empty()) return;
    const uintptr_t caret = st->caret;
    auto at = std::find(rows.begin(), rows.end(), caret);
    const int row = at == rows.end() ? -1 : int(at - rows.begin());
    Node* n = nodeOf(*st, caret);
    switch (key) {
    case VK_UP:
        if (row > 0) (void)selectCaret(h, rows[size_t(row - 1)], TVC_BYKEYBOARD);
        else if (row < 0) (void)selectCaret(h, rows.front(), TVC_BYKEYBOARD);
        return;
    case VK_DOWN:
        if (row + 1 < int(rows.size())) (void)selectCaret(h, rows[size_t(row + 1)], TVC_BYKEYBOARD);
        return;
    case VK_HOME: (void)selectCaret(h, rows.front(), TVC_BYKEYBOARD); return;
    case VK_END: (void)selectCaret(h, rows.back(), TVC_BYKEYBOARD); return;
    case VK_LEFT:
        if (!n) return;
        if (n->state & TVIS_EXPANDED) (void)expandItem(h, caret, TVE_COLLAPSE, true);
        else if (n->parent) (void)selectCaret(h, n->parent, TVC_BYKEYBOARD);
        return;
    case VK_RIGHT:
        if (!n) return;
        if (!(n->state & TVIS_EXPANDED)) (void)expandItem(h, caret, TVE_EXPAND, true);
        else if (!n->children.empty()) (void)selectCaret(h, n->children.front(), TVC_BYKEYBOARD);
        return;
    case kVkAdd:
        if (n && !(n->state & TVIS_EXPANDED)) (void)expandItem(h, caret, TVE_EXPAND, true);
        return;
    case kVkSubtract:
        if (n && (n->state & TVIS_EXPANDED)) (void)expandItem(h, caret, TVE_COLLAPSE, true);
        return;
    default: return;
    }
}

// --- Drawing ---

constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kWhite = RGB(255, 255, 255);

void paintTree(HWND h, HDC dc, TreeState& st) {
    RECT client{};
    (void)GetClientRect(h, &client);  // a dead window draws into an empty rectangle
    Pen pen(dc, st.font);
    fill(dc, client, kWhite);
    (void)Rectangle(dc, client.left, client.top, client.right, client.bottom);  // best effort drawing
    const DWORD style = styleOf(h);
    const bool focused = GetFocus() == h;
    const std::vector<uintptr_t> rows = visibleRows(st);
    for (int row = st.top; row < int(rows.size()); ++row) {
        const uintptr_t k = rows[size_t(row)];
        const RowGeometry g = geometryOf(h, st, k, row);
        if (g.row.top >= client.bottom) break;
        const Node& n = st.nodes[k];
        const int middle = (g.row.top + g.row.bottom) / 2;
        if ((style & TVS_HASLINES) && g.imageLeft > 0) {
            (void)MoveToEx(dc, g.imageLeft - st.indent / 2, middle, nullptr);
            (void)LineTo(dc, g.imageLeft, middle);
        }
        if (g.button.right > g.button.left) {
            fill(dc, g.button, kWhite);
            (void)Rectangle(dc, g.button.left, g.button.top, g.button.right, g.button.bottom);
            (void)MoveToEx(dc, g.button.left + 2, middle, nullptr);
            (void)LineTo(dc, g.button.right - 2, middle);
            if (!(n.state & TVIS_EXPANDED)) {
                const int cx = (g.button.left + g.button.right) / 2;
                (void)MoveToEx(dc, cx, g.button.top + 2, nullptr);
                (void)LineTo(dc, cx, g.button.bottom - 2);
            }
        }
        if (const SIZE image = imageSize(st); image.cx > 0) {
            const int i = (n.state & TVIS_SELECTED) ? n.selectedImage : n.image;
            const int top = g.row.top + (int(g.row.bottom - g.row.top) - int(image.cy)) / 2;
            (void)ImageList_Draw(st.normalImages, i, dc, g.imageLeft, top, ILD_TRANSPARENT);  // none: no image
        }
        const bool shownSelected = (k == st.caret && (focused || (style & TVS_SHOWSELALWAYS))) || k == st.dropHilite;
        if (shownSelected) fill(dc, g.text, kBlack);
        (void)SetTextColor(dc, shownSelected ? kWhite : kBlack);
        const int y = g.row.top + std::max(0, (int(g.row.bottom - g.row.top) - lineHeightOfFont(st.font)) / 2);
        (void)TextOutW(dc, g.text.left + kTextPad, y, n.text.c_str(), int(n.text.size()));  // best effort
    }
    (void)SetTextColor(dc, kBlack);
}

}  // namespace

LRESULT CALLBACK treeViewProc(HWND h, UINT msg, WPARAM wParam, LPARAM lParam) {
    TreeState* st = stateOf(h);
    if (!st) return DefWindowProcW(h, msg, wParam, lParam);
    switch (msg) {
    case TVM_INSERTITEMW: {
        const auto* ins = reinterpret_cast<const TVINSERTSTRUCTW*>(lParam);
        return ins ? reinterpret_cast<LRESULT>(insertItem(h, *st, *ins)) : 0;
    }
    case TVM_DELETEITEM: return deleteItem(h, reinterpret_cast<HTREEITEM>(lParam));
    case TVM_EXPAND: return expandItem(h, keyOf(reinterpret_cast<HTREEITEM>(lParam)), UINT(wParam), false);
    case TVM_GETITEMRECT: {
        auto* r = reinterpret_cast<RECT*>(lParam);
        if (!r) return FALSE;
        HTREEITEM item;
        std::memcpy(&item, r, sizeof(item));  // the item's handle comes in the rectangle's place
        const int row = nodeOf(*st, keyOf(item)) ? rowOf(*st, keyOf(item)) : -1;
        if (row < 0) return FALSE;
        const RowGeometry g = geometryOf(h, *st, keyOf(item), row);
        *r = wParam ? g.text : g.row;
        return TRUE;
    }
    case TVM_GETCOUNT: return LRESULT(st->nodes.size());
    case TVM_GETINDENT: return st->indent;
    case TVM_SETINDENT: st->indent = std::max(0, int(wParam)); return 0;
    case TVM_GETIMAGELIST:
        return reinterpret_cast<LRESULT>(wParam == TVSIL_STATE ? st->stateImages : st->normalImages);
    case TVM_SETIMAGELIST: {
        HIMAGELIST* slot = wParam == TVSIL_NORMAL ? &st->normalImages : wParam == TVSIL_STATE ? &st->stateImages : nullptr;
        if (!slot) return 0;
        HIMAGELIST old = *slot;
        *slot = reinterpret_cast<HIMAGELIST>(lParam);
        return reinterpret_cast<LRESULT>(old);
    }
    case TVM_GETNEXTITEM: return reinterpret_cast<LRESULT>(nextItem(h, *st, UINT(wParam), reinterpret_cast<HTREEITEM>(lParam)));
    case TVM_SELECTITEM: {
        const uintptr_t k = keyOf(reinterpret_cast<HTREEITEM>(lParam));
        if (k && !nodeOf(*st, k)) return FALSE;
        switch (wParam & 0xFF) {
        case TVGN_CARET: return selectCaret(h, k, TVC_UNKNOWN);
        case TVGN_DROPHILITE: setDropHilite(*st, k); return TRUE;
        case TVGN_FIRSTVISIBLE: {
            const int row = k ? rowOf(*st, k) : -1;
            if (row < 0) return FALSE;
            st->top = row;
            clampTop(h, *st);
            return TRUE;
        }
        default: return FALSE;
        }
    }
    case TVM_GETVISIBLECOUNT: {
        RECT client{};
        (void)GetClientRect(h, &client);  // the control is alive: it is answering
        return client.bottom / std::max(1, itemHeight(*st));
    }
    case TVM_HITTEST: {
        auto* info = reinterpret_cast<TVHITTESTINFO*>(lParam);
        if (!info) return 0;
        const uintptr_t k = hitTest(h, *st, info->pt, info->flags);
        info->hItem = k ? itemOf(k) : nullptr;
        return reinterpret_cast<LRESULT>(info->hItem);
    }
    case TVM_ENSUREVISIBLE: return ensureVisible(h, keyOf(reinterpret_cast<HTREEITEM>(lParam)));
    case TVM_GETITEMHEIGHT: return itemHeight(*st);
    case TVM_GETITEMSTATE: {
        Node* n = nodeOf(*st, keyOf(reinterpret_cast<HTREEITEM>(wParam)));
        return n ? LRESULT(n->state & UINT(lParam)) : 0;
    }
    case TVM_GETITEMW: {
        auto* item = reinterpret_cast<TVITEMW*>(lParam);
        return item && getItem(*st, *item);
    }
    case TVM_SETITEMW: {
        const auto* item = reinterpret_cast<const TVITEMW*>(lParam);
        return item && setItem(*st, *item);
    }
    case WM_SETFONT: st->font = reinterpret_cast<HFONT>(wParam); return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(st->font);
    case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_KEYDOWN:
        if (IsWindowEnabled(h)) keyDown(h, wParam);
        return 0;
    case WM_LBUTTONDOWN: {
        if (!IsWindowEnabled(h)) return 0;
        (void)SetFocus(h);  // the window that had it is no matter
        if (!(st = stateOf(h))) return 0;
        UINT flags = 0;
        const uintptr_t k = hitTest(h, *st, pointOf(lParam), flags);
        // A button opens or closes at once; a row is chosen when the mouse button comes up.
        if (flags == TVHT_ONITEMBUTTON) {
            (void)expandItem(h, k, TVE_TOGGLE, true);
            return 0;
        }
        st->leftDown = true;
        st->pressed = k;
        return 0;
    }
    case WM_LBUTTONUP: {
        if (!st->leftDown) return 0;
        const uintptr_t k = st->pressed;
        st->leftDown = false;
        st->pressed = 0;
        if (notifyPlain(h, NM_CLICK)) return 0;
        if (!(st = stateOf(h))) return 0;
        UINT flags = 0;
        const uintptr_t under = hitTest(h, *st, pointOf(lParam), flags);
        const bool onItem = (flags & TVHT_ONITEM) || ((styleOf(h) & TVS_FULLROWSELECT) && under);
        if (k && under == k && onItem) (void)selectCaret(h, k, TVC_BYMOUSE);
        return 0;
    }
    case WM_LBUTTONDBLCLK: {
        if (!IsWindowEnabled(h)) return 0;
        if (notifyPlain(h, NM_DBLCLK)) return 0;
        if (!(st = stateOf(h))) return 0;
        UINT flags = 0;
        const uintptr_t k = hitTest(h, *st, pointOf(lParam), flags);
        if (k && (flags & TVHT_ONITEM)) (void)expandItem(h, k, TVE_TOGGLE, true);
        return 0;
    }
    case WM_RBUTTONDOWN:
        if (IsWindowEnabled(h)) st->rightPressed = true;
        return 0;
    case WM_RBUTTONUP: {
        if (!st->rightPressed) return 0;
        st->rightPressed = false;
        // Unanswered, a right click asks for the context menu, as on Windows.
        if (notifyPlain(h, NM_RCLICK) || !IsWindow(h)) return 0;
        RECT w{};
        (void)GetWindowRect(h, &w);  // alive: checked above
        const POINT at = pointOf(lParam);
        (void)SendMessageW(h, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(h),
                           MAKELPARAM(w.left + at.x, w.top + at.y));  // the menu is the program's
        return 0;
    }
    case WM_DESTROY:
        // Every item goes with the control, each with its TVN_DELETEITEM.
        (void)deleteItem(h, TVI_ROOT);
        return 0;
    default:
        break;
    }
    return otherControlMessage(WC_TREEVIEWW, h, msg, wParam, lParam, [&](HDC dc) { paintTree(h, dc, *st); });
}

}  // namespace plat::ui::detail
