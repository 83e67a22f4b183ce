// The header control ("SysHeader32"): a row of column titles above a report list. Items keep
// their index while the user reorders them (HDS_DRAGDROP), so the display order is a separate
// permutation; a click on a title (HDS_BUTTONS), a drag of a divider and a drag of a title tell
// the parent through WM_NOTIFY with HDN_* codes before anything changes, and an answer of TRUE
// to the codes that ask keeps things as they were, as on Windows.
#include <windows.h>
#include <wingdi.h>
#include <winuser.h>
#include <commctrl.h>

#include <algorithm>
#include <vector>

#include "control_paint.h"
#include "header_control.h"
#include "ui_state.h"

namespace plat::ui::detail {

namespace {

constexpr COLORREF kBlack = RGB(0, 0, 0);
[[maybe_unused]] constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kFace = RGB(240, 240, 240);
// How far either side of a divider the mouse grabs it (a press drags once it moves SM_CXDRAG).
constexpr int kDividerReach = 4;
constexpr int kTextMargin = 6;

struct HeaderItem {
    int width = 0;
    std::u16string text;
    int format = HDF_LEFT;
    LPARAM param = 0;
    int image = 0;
    HBITMAP bitmap = nullptr;
};

struct HeaderState : WindowState {
    std::vector<HeaderItem> items;
    std::vector<int> order;  // display position -> item index
    HIMAGELIST images = nullptr;
    int bitmapMargin = 3;
    HFONT font = nullptr;
    enum class Press { none, item, divider } press = Press::none;
    int pressed = -1;
    POINT pressedAt{};
    int trackStartWidth = 0;
    bool dragging = false;
};

HeaderState* stateOf(HWND h) {
    if (auto* st = stateAs<HeaderState>(h)) return st;
    auto fresh = std::make_unique<HeaderState>();
    HeaderState* raw = fresh.get();
    return setWindowState(h, std::move(fresh)) ? raw : nullptr;
}

DWORD styleOf(HWND h) { return DWORD(GetWindowLongW(h, GWL_STYLE)); }

bool valid(const HeaderState& st, int i) { return i >= 0 && i < int(st.items.size()); }

// The item's cell in client pixels: widths in display order from the left edge.
RECT itemRect(HWND h, const HeaderState& st, int index) {
    RECT client{};
    (void)GetClientRect(h, &client);  // a dead header has no height
    int x = 0;
    for (int i : st.order) {
        if (i == index) return RECT{x, 0, x + st.items[size_t(i)].width, client.bottom};
        x += st.items[size_t(i)].width;
    }
    return RECT{0, 0, 0, 0};
}

// Which item the point is on, and whether on its right divider.
int hitTest(HWND h, const HeaderState& st, POINT p, UINT& flags) {
    RECT client{};
    (void)GetClientRect(h, &client);
    flags = 0;
    if (p.y < 0) flags |= HHT_ABOVE;
    if (p.y >= client.bottom) flags |= HHT_BELOW;
    if (p.x < 0) flags |= HHT_TOLEFT;
    if (p.x >= client.right) flags |= HHT_TORIGHT;
    if (flags) return -1;
    // The divider right of an item wins over the item beside it; of dividers that meet (a
    // zero-width item) the last one, so a hidden column can be pulled open.
    int x = 0, divider = -1;
    for (int i : st.order) {
        x += st.items[size_t(i)].width;
        if (p.x >= x - kDividerReach && p.x < x + kDividerReach) divider = i;
    }
    if (divider >= 0) {
        flags = HHT_ONDIVIDER;
        return divider;
    }
    x = 0;
    for (int i : st.order) {
        const int w = st.items[size_t(i)].width;
        if (p.x >= x && p.x < x + w) {
            flags = HHT_ONHEADER;
            return i;
        }
        x += w;
    }
    flags = HHT_NOWHERE;
    return -1;
}

// The parent's answer; the parent may do anything meanwhile, so callers look at their state
// again afterwards.
LRESULT notify(HWND h, UINT code, int item, int button, HDITEMW* values) {
    HWND parent = GetParent(h);
    if (!parent) return 0;
    NMHEADERW nm{};
    nm.hdr.hwndFrom = h;
    nm.hdr.idFrom = UINT_PTR(GetDlgCtrlID(h));
    nm.hdr.code = code;
    nm.iItem = item;
    nm.iButton = button;
    nm.pitem = values;
    return SendMessageW(parent, WM_NOTIFY, WPARAM(nm.hdr.idFrom), reinterpret_cast<LPARAM>(&nm));
}

void copyOut(const HeaderState& st, int index, HDITEMW& out) {
    const HeaderItem& it = st.items[size_t(index)];
    if (out.mask & HDI_WIDTH) out.cxy = it.width;
    if (out.mask & HDI_FORMAT) out.fmt = it.format;
    if (out.mask & HDI_LPARAM) out.lParam = it.param;
    if (out.mask & HDI_IMAGE) out.iImage = it.image;
    if (out.mask & HDI_BITMAP) out.hbm = it.bitmap;
    if (out.mask & HDI_ORDER)
        out.iOrder = int(std::find(st.order.begin(), st.order.end(), index) - st.order.begin());
    if ((out.mask & HDI_TEXT) && out.pszText && out.pszText != LPSTR_TEXTCALLBACKW && out.cchTextMax > 0) {
        const size_t n = std::min(it.text.size(), size_t(out.cchTextMax - 1));
        it.text.copy(out.pszText, n);
        out.pszText[n] = 0;
    }
}

std::u16string textOf(LPCWSTR p) {
    if (!p || p == LPSTR_TEXTCALLBACKW) return {};
    return std::u16string(p);
}

void copyIn(const HDITEMW& in, HeaderItem& it) {
    if (in.mask & HDI_WIDTH) it.width = std::max(0, in.cxy);
    if (in.mask & HDI_FORMAT) it.format = in.fmt;
    if (in.mask & HDI_LPARAM) it.param = in.lParam;
    if (in.mask & HDI_IMAGE) it.image = in.iImage;
    if (in.mask & HDI_BITMAP) it.bitmap = in.hbm;
    if (in.mask & HDI_TEXT) it.text = textOf(in.pszText);
}

void moveToOrder(HeaderState& st, int index, int position) {
    st.order.erase(std::find(st.order.begin(), st.order.end(), index));
    position = std::clamp(position, 0, int(st.order.size()));
    st.order.insert(st.order.begin() + position, index);
}

int insertItem(HWND h, HeaderState& st, int index, const HDITEMW* in) {
    if (!in || index < 0) return -1;
    index = std::min(index, int(st.items.size()));
    HeaderItem it;
    copyIn(*in, it);
    st.items.insert(st.items.begin() + index, it);
    for (int& i : st.order)
        if (i >= index) ++i;
    const int position = (in->mask & HDI_ORDER) ? in->iOrder : index;
    st.order.insert(st.order.begin() + std::clamp(position, 0, int(st.order.size())), index);
    (void)h;
    return index;
}

bool deleteItem(HeaderState& st, int index) {
    if (!valid(st, index)) return false;
    st.items.erase(st.items.begin() + index);
    st.order.erase(std::find(st.order.begin(), st.order.end(), index));
    for (int& i : st.order)
        if (i > index) --i;
    return true;
}

// A change the parent is asked about first (HDN_ITEMCHANGING, TRUE refuses) and told after.
bool setItem(HWND h, int index, const HDITEMW& in) {
    HeaderState* st = stateOf(h);
    if (!st || !valid(*st, index)) return false;
    HDITEMW values = in;
    if (notify(h, HDN_ITEMCHANGINGW, index, 0, &values)) return false;
    st = stateOf(h);
    if (!st || !valid(*st, index)) return false;
    copyIn(in, st->items[size_t(index)]);
    if (in.mask & HDI_ORDER) moveToOrder(*st, index, in.iOrder);
    values = in;
    (void)notify(h, HDN_ITEMCHANGEDW, index, 0, &values);  // a notice
    return true;
}

void setWidth(HWND h, int index, int width) {
    HDITEMW w{};
    w.mask = HDI_WIDTH;
    w.cxy = std::max(0, width);
    (void)setItem(h, index, w);  // refused: the width stays
}

void paintHeader(HWND h, HDC dc, const HeaderState& st) {
    RECT client{};
    (void)GetClientRect(h, &client);
    HGDIOBJ oldFont = st.font ? SelectObject(dc, st.font) : nullptr;
    (void)SetBkMode(dc, TRANSPARENT);  // the previous mode is of no use
    fillCell(dc, client, kFace);
    int x = 0;
    for (int i : st.order) {
        const HeaderItem& it = st.items[size_t(i)];
        const RECT cell{x, 0, x + it.width, client.bottom};
        x += it.width;
        if (it.width <= 0) continue;
        frameCell(dc, cell);
        int imageWidth = 0, imageHeight = 0;
        const bool withImage = (it.format & HDF_IMAGE) && st.images &&
                               ImageList_GetIconSize(st.images, &imageWidth, &imageHeight);
        const std::u16string& caption = it.text;
        const int textWidth = textWidthOf(st.font, caption);
        int textLeft = cell.left + kTextMargin;
        const int justify = it.format & HDF_JUSTIFYMASK;
        const int room = int(cell.right - cell.left) - 2 * kTextMargin - (withImage ? imageWidth + st.bitmapMargin : 0);
        if (justify == HDF_RIGHT) textLeft += std::max(0, room - textWidth);
        if (justify == HDF_CENTER) textLeft += std::max(0, (room - textWidth) / 2);
        if (withImage) {
            const int y = (int(client.bottom) - imageHeight) / 2;
            int imageLeft;
            if (it.format & HDF_BITMAP_ON_RIGHT) {
                imageLeft = std::min(textLeft + textWidth + st.bitmapMargin, int(cell.right) - imageWidth - st.bitmapMargin);
            } else {
                imageLeft = cell.left + st.bitmapMargin;
                textLeft += imageWidth + st.bitmapMargin;
            }
            if (imageLeft >= cell.left) (void)ImageList_Draw(st.images, it.image, dc, imageLeft, y, ILD_TRANSPARENT);
        }
        textInCell(dc, textLeft, RECT{cell.left + 1, cell.top, cell.right - 1, cell.bottom}, caption, st.font, kBlack);
    }
    if (oldFont) (void)SelectObject(dc, oldFont);  // putting back what was there
}

POINT pointOf(LPARAM l) { return POINT{SHORT(LOWORD(l)), SHORT(HIWORD(l))}; }

// Where the dragged item lands: the display position whose cell holds the point.
int dropPosition(HWND h, const HeaderState& st, POINT p) {
    int x = 0, position = 0;
    for (int i : st.order) {
        const int w = st.items[size_t(i)].width;
        if (p.x < x + w / 2) return position;
        x += w;
        ++position;
    }
    (void)h;
    return std::max(0, int(st.order.size()) - 1);
}

}  // namespace

void fillCell(HDC dc, const RECT& r, COLORREF colour) {
    HBRUSH brush = CreateSolidBrush(colour);
    if (!brush) return;
    HGDIOBJ old = SelectObject(dc, brush);
    (void)PatBlt(dc, r.left, r.top, r.right - r.left, r.bottom - r.top, PATCOPY);  // best effort drawing
    if (old) (void)SelectObject(dc, old);
    (void)DeleteObject(brush);
}

void frameCell(HDC dc, const RECT& r) {
    HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
    HGDIOBJ oldPen = SelectObject(dc, GetStockObject(BLACK_PEN));
    (void)Rectangle(dc, r.left, r.top, r.right, r.bottom);  // best effort drawing
    if (oldBrush) (void)SelectObject(dc, oldBrush);
    if (oldPen) (void)SelectObject(dc, oldPen);
}

void textInCell(HDC dc, int x, const RECT& r, const std::u16string& s, HFONT font, COLORREF colour) {
    if (s.empty() || r.right <= r.left) return;
    const int lineHeight = lineHeightOfFont(font);
    const int y = r.top + std::max(0, (int(r.bottom - r.top) - lineHeight) / 2);
    (void)SetTextColor(dc, colour);
    (void)ExtTextOutW(dc, x, y, ETO_CLIPPED, &r, s.c_str(), UINT(s.size()), nullptr);  // best effort drawing
}

// Measured as the tree, tab and tooltip measure: by the engine with the control's font.
int textWidthOf(HFONT font, const std::u16string& s) { return int(textExtentOfFont(font, s).cx); }

LRESULT CALLBACK headerProc(HWND h, UINT msg, WPARAM wParam, LPARAM lParam) {
    HeaderState* st = stateOf(h);
    if (!st) return DefWindowProcW(h, msg, wParam, lParam);
    const int index = int(wParam);
    switch (msg) {
    case HDM_GETITEMCOUNT: return LRESULT(st->items.size());
    case HDM_INSERTITEMW: {
        const int at = insertItem(h, *st, index, reinterpret_cast<const HDITEMW*>(lParam));
        return at;
    }
    case HDM_DELETEITEM: return deleteItem(*st, index) ? TRUE : FALSE;
    case HDM_GETITEMW: {
        auto* out = reinterpret_cast<HDITEMW*>(lParam);
        if (!out || !valid(*st, index)) return FALSE;
        copyOut(*st, index, *out);
        return TRUE;
    }
    case HDM_SETITEMW: {
        const auto* in = reinterpret_cast<const HDITEMW*>(lParam);
        return in && setItem(h, index, *in) ? TRUE : FALSE;
    }
    case HDM_GETITEMRECT: {
        auto* out = reinterpret_cast<RECT*>(lParam);
        if (!out || !valid(*st, index)) return FALSE;
        *out = itemRect(h, *st, index);
        return TRUE;
    }
    case HDM_HITTEST: {
        auto* info = reinterpret_cast<HDHITTESTINFO*>(lParam);
        if (!info) return -1;
        info->iItem = hitTest(h, *st, info->pt, info->flags);
        return info->iItem;
    }
    case HDM_SETIMAGELIST: {
        HIMAGELIST old = st->images;
        st->images = reinterpret_cast<HIMAGELIST>(lParam);
        return reinterpret_cast<LRESULT>(old);
    }
    case HDM_GETIMAGELIST: return reinterpret_cast<LRESULT>(st->images);
    case HDM_ORDERTOINDEX: return index >= 0 && index < int(st->order.size()) ? st->order[size_t(index)] : index;
    case HDM_GETORDERARRAY: {
        auto* out = reinterpret_cast<int*>(lParam);
        if (!out || index < int(st->order.size())) return FALSE;
        std::copy(st->order.begin(), st->order.end(), out);
        return TRUE;
    }
    case HDM_SETORDERARRAY: {
        const auto* in = reinterpret_cast<const int*>(lParam);
        if (!in || index != int(st->order.size())) return FALSE;
        std::vector<int> order(in, in + index), sorted = order;
        std::sort(sorted.begin(), sorted.end());
        for (int i = 0; i < index; ++i)
            if (sorted[size_t(i)] != i) return FALSE;  // not a permutation of the items
        st->order = std::move(order);
        return TRUE;
    }
    case HDM_SETBITMAPMARGIN: {
        const int old = st->bitmapMargin;
        st->bitmapMargin = std::max(0, index);
        return old;
    }
    case HDM_GETBITMAPMARGIN: return st->bitmapMargin;
    case WM_SETFONT: st->font = reinterpret_cast<HFONT>(wParam); return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(st->font);
    case WM_LBUTTONDOWN: {
        if (!IsWindowEnabled(h)) return 0;
        UINT flags = 0;
        const int hit = hitTest(h, *st, pointOf(lParam), flags);
        st->pressedAt = pointOf(lParam);
        st->pressed = hit;
        st->dragging = false;
        if (hit < 0) return 0;
        if (flags & HHT_ONDIVIDER) {
            HDITEMW values{};
            values.mask = HDI_WIDTH;
            values.cxy = st->items[size_t(hit)].width;
            if (notify(h, HDN_BEGINTRACKW, hit, 0, &values)) return 0;  // the parent keeps the width
            if (!(st = stateOf(h)) || !valid(*st, hit)) return 0;
            st->press = HeaderState::Press::divider;
            st->trackStartWidth = st->items[size_t(hit)].width;
        } else {
            st->press = HeaderState::Press::item;
        }
        return 0;
    }
    case WM_MOUSEMOVE: {
        if (!(wParam & 0x0001) || st->press == HeaderState::Press::none || !valid(*st, st->pressed)) return 0;
        const POINT p = pointOf(lParam);
        const int item = st->pressed;
        if (st->press == HeaderState::Press::divider) {
            HDITEMW values{};
            values.mask = HDI_WIDTH;
            values.cxy = std::max(0, st->trackStartWidth + int(p.x - st->pressedAt.x));
            if (notify(h, HDN_TRACKW, item, 0, &values)) {
                if ((st = stateOf(h))) st->press = HeaderState::Press::none;
                return 0;
            }
            // With HDS_FULLDRAG the column follows the mouse; otherwise it changes at the end.
            if (styleOf(h) & HDS_FULLDRAG) setWidth(h, item, values.cxy);
            return 0;
        }
        if (!st->dragging && (styleOf(h) & HDS_DRAGDROP) &&
            (std::abs(int(p.x - st->pressedAt.x)) > GetSystemMetrics(SM_CXDRAG) ||
             std::abs(int(p.y - st->pressedAt.y)) > GetSystemMetrics(SM_CYDRAG))) {
            if (notify(h, HDN_BEGINDRAG, item, 0, nullptr)) {
                if ((st = stateOf(h))) st->press = HeaderState::Press::none;  // the parent takes it over
                return 0;
            }
            if ((st = stateOf(h))) st->dragging = true;
        }
        return 0;
    }
    case WM_LBUTTONUP: {
        const auto press = st->press;
        const int item = st->pressed;
        const bool dragged = st->dragging;
        const POINT start = st->pressedAt, p = pointOf(lParam);
        st->press = HeaderState::Press::none;
        st->dragging = false;
        if (!valid(*st, item)) return 0;
        if (press == HeaderState::Press::divider) {
            HDITEMW values{};
            values.mask = HDI_WIDTH;
            values.cxy = std::max(0, st->trackStartWidth + int(p.x - start.x));
            (void)notify(h, HDN_ENDTRACKW, item, 0, &values);  // a notice
            if ((st = stateOf(h)) && valid(*st, item) && st->items[size_t(item)].width != values.cxy)
                setWidth(h, item, values.cxy);
            return 0;
        }
        if (press != HeaderState::Press::item) return 0;
        if (dragged) {
            HDITEMW values{};
            values.mask = HDI_ORDER;
            values.iOrder = dropPosition(h, *st, p);
            if (notify(h, HDN_ENDDRAG, item, 0, &values)) return 0;  // the parent keeps the order
            if ((st = stateOf(h)) && valid(*st, item)) moveToOrder(*st, item, values.iOrder);
            return 0;
        }
        UINT flags = 0;
        if (hitTest(h, *st, p, flags) == item && (flags & HHT_ONHEADER) && (styleOf(h) & HDS_BUTTONS))
            (void)notify(h, HDN_ITEMCLICKW, item, 0, nullptr);  // a notice
        return 0;
    }
    case WM_LBUTTONDBLCLK: {
        UINT flags = 0;
        const int hit = hitTest(h, *st, pointOf(lParam), flags);
        if (hit < 0) return 0;
        (void)notify(h, (flags & HHT_ONDIVIDER) ? HDN_DIVIDERDBLCLICKW : HDN_ITEMDBLCLICKW, hit, 0, nullptr);  // a notice
        return 0;
    }
    case WM_PRINTCLIENT:
    case WM_PAINT:
        if (PaintTarget target(h, msg, wParam); HDC dc = target.dc())paintHeader(h, dc, *st);
        return 0;
    default:
        if (reportUnknownControlMessage(WC_HEADERW, h, msg)) return 0;
        break;
    }
    return DefWindowProcW(h, msg, wParam, lParam);
}

}  // namespace plat::ui::detail
