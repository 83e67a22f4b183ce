// The tab control ("SysTabControl32"): one row of tabs over a display area where the program shows
// the page of the current tab. A user's choice of another tab (a click, or the Left and Right
// keys) asks the parent first with TCN_SELCHANGING, which may refuse it, then moves and tells it
// with TCN_SELCHANGE; TCM_SETCURSEL moves quietly, as on Windows. The image list is kept by handle;
// a tab's image is drawn from it before the text, in room the list's size gives, and the text is
// measured in the control's font as it is drawn.
#include <windows.h>
#include <wingdi.h>
#include <winuser.h>
#include <commctrl.h>

#include <algorithm>
#include <string>
#include <vector>

#include "control_paint.h"
#include "ui_state.h"

namespace plat::ui::detail {

namespace {

constexpr int kPadX = 6;  // each side of a tab's text
constexpr int kPadY = 3;
constexpr int kFirstTab = 2;  // the row starts this far in
constexpr int kFrame = 4;     // the display area's margin inside the control

struct Tab {
    std::u16string text;
    int image = -1;
    LPARAM lParam = 0;
    DWORD state = 0;
};

struct TabState : WindowState {
    std::vector<Tab> tabs;
    int current = -1;
    HIMAGELIST images = nullptr;
    HFONT font = nullptr;
    int fixedWidth = 0;   // TCM_SETITEMSIZE's, used with TCS_FIXEDWIDTH
    int fixedHeight = 0;  // TCM_SETITEMSIZE's; 0: from the font
};

TabState* stateOf(HWND h) {
    if (auto* st = stateAs<TabState>(h)) return st;
    auto fresh = std::make_unique<TabState>();
    TabState* raw = fresh.get();
    return setWindowState(h, std::move(fresh)) ? raw : nullptr;
}

DWORD styleOf(HWND h) { return DWORD(GetWindowLongW(h, GWL_STYLE)); }

RECT clientOf(HWND h) {
    RECT r{};
    (void)GetClientRect(h, &r);  // a dead control lays out in an empty rectangle
    return r;
}

// The size of the image list's images; 0 x 0 without one.
SIZE imageSize(const TabState& st) {
    int cx = 0, cy = 0;
    if (!st.images || !ImageList_GetIconSize(st.images, &cx, &cy)) return SIZE{0, 0};
    return SIZE{cx, cy};
}

// A tab holds its text and its image, whichever is higher.
int tabHeight(const TabState& st) {
    if (st.fixedHeight > 0) return st.fixedHeight;
    return std::max(lineHeightOfFont(st.font), int(imageSize(st).cy)) + 2 * kPadY + 1;
}

bool hasImage(const TabState& st, const Tab& t) { return st.images && t.image >= 0; }

int tabWidth(HWND h, const TabState& st, const Tab& t) {
    if ((styleOf(h) & (TCS_FIXEDWIDTH | TCS_OWNERDRAWFIXED)) && st.fixedWidth > 0) return st.fixedWidth;
    const int image = hasImage(st, t) ? int(imageSize(st).cx) + kPadX : 0;
    return int(textExtentOfFont(st.font, t.text).cx) + 2 * kPadX + image;
}

// Where tab i lies in client pixels (one row, at the top, or the bottom with TCS_BOTTOM).
RECT tabRect(HWND h, const TabState& st, int i) {
    const RECT c = clientOf(h);
    int x = kFirstTab;
    for (int k = 0; k < i; ++k) x += tabWidth(h, st, st.tabs[size_t(k)]);
    const int height = tabHeight(st);
    const int y = (styleOf(h) & TCS_BOTTOM) ? int(c.bottom) - kFirstTab - height : kFirstTab;
    return RECT{x, y, x + tabWidth(h, st, st.tabs[size_t(i)]), y + height};
}

// TCM_ADJUSTRECT: from the control's rectangle to its display area (larger: the other way).
void adjust(HWND h, const TabState& st, bool larger, RECT& r) {
    const int row = tabHeight(st) + kFirstTab;
    const bool bottom = (styleOf(h) & TCS_BOTTOM) != 0;
    const int sign = larger ? -1 : 1;
    r.left += sign * kFrame;
    r.right -= sign * kFrame;
    r.top += sign * (bottom ? kFrame : row + kFrame);
    r.bottom -= sign * (bottom ? row + kFrame : kFrame);
}

int hitTab(HWND h, const TabState& st, POINT pt, UINT* flags) {
    for (int i = 0; i < int(st.tabs.size()); ++i) {
        const RECT r = tabRect(h, st, i);
        if (pt.x >= r.left && pt.x < r.right && pt.y >= r.top && pt.y < r.bottom) {
            if (flags) *flags = TCHT_ONITEMLABEL;
            return i;
        }
    }
    if (flags) *flags = TCHT_NOWHERE;
    return -1;
}

// The parent is told; it may do anything meanwhile, destroying the control too.
LRESULT notify(HWND h, UINT code) {
    NMHDR hdr{h, UINT_PTR(GetDlgCtrlID(h)), code};
    HWND parent = GetParent(h);
    if (!parent) return 0;
    return SendMessageW(parent, WM_NOTIFY, WPARAM(hdr.idFrom), reinterpret_cast<LPARAM>(&hdr));
}

// A user's choice of tab i: the parent may refuse it.
void userSelect(HWND h, int i) {
    TabState* st = stateOf(h);
    if (!st || i < 0 || i >= int(st->tabs.size()) || i == st->current) return;
    if (notify(h, TCN_SELCHANGING)) return;
    if (!(st = stateOf(h)) || i >= int(st->tabs.size())) return;
    st->current = i;
    (void)notify(h, TCN_SELCHANGE);
}

std::u16string textOf(LPCWSTR p) {
    if (!p || p == LPSTR_TEXTCALLBACKW) return {};
    return p;
}

void takeFields(Tab& t, const TCITEMW& item) {
    if (item.mask & TCIF_TEXT) t.text = textOf(item.pszText);
    if (item.mask & TCIF_IMAGE) t.image = item.iImage;
    if (item.mask & TCIF_PARAM) t.lParam = item.lParam;
    if (item.mask & TCIF_STATE) t.state = (t.state & ~item.dwStateMask) | (item.dwState & item.dwStateMask);
}

bool getItem(const TabState& st, int i, TCITEMW& item) {
    if (i < 0 || i >= int(st.tabs.size())) return false;
    const Tab& t = st.tabs[size_t(i)];
    if ((item.mask & TCIF_TEXT) && item.pszText && item.cchTextMax > 0) {
        const size_t len = std::min(t.text.size(), size_t(item.cchTextMax - 1));
        t.text.copy(item.pszText, len);
        item.pszText[len] = 0;
    }
    if (item.mask & TCIF_IMAGE) item.iImage = t.image;
    if (item.mask & TCIF_PARAM) item.lParam = t.lParam;
    if (item.mask & TCIF_STATE) item.dwState = t.state & item.dwStateMask;
    return true;
}

// --- Drawing ---

[[maybe_unused]] constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kWhite = RGB(255, 255, 255);

void paintTabs(HWND h, HDC dc, const TabState& st) {
    const RECT c = clientOf(h);
    Pen pen(dc, st.font);
    RECT area = c;
    adjust(h, st, false, area);
    const RECT frame{area.left - 2, area.top - 2, area.right + 2, area.bottom + 2};
    fill(dc, frame, kWhite);
    (void)Rectangle(dc, frame.left, frame.top, frame.right, frame.bottom);  // best effort drawing
    const bool bottom = (styleOf(h) & TCS_BOTTOM) != 0;
    for (int i = 0; i < int(st.tabs.size()); ++i) {
        RECT r = tabRect(h, st, i);
        const bool current = i == st.current;
        // The current tab stands out and joins the display area.
        if (current) {
            r.left -= 2;
            r.right += 2;
            if (bottom) r.bottom += 2;
            else r.top -= 2;
        }
        fill(dc, r, current ? kWhite : RGB(224, 224, 224));
        (void)Rectangle(dc, r.left, r.top, r.right, r.bottom);
        const Tab& t = st.tabs[size_t(i)];
        int textLeft = r.left + kPadX;
        if (hasImage(st, t)) {
            const SIZE image = imageSize(st);
            const int top = r.top + (int(r.bottom - r.top) - int(image.cy)) / 2;
            (void)ImageList_Draw(st.images, t.image, dc, textLeft, top, ILD_TRANSPARENT);  // best effort drawing
            textLeft += int(image.cx) + kPadX;
        }
        const int y = r.top + std::max(0, (int(r.bottom - r.top) - lineHeightOfFont(st.font)) / 2);
        (void)TextOutW(dc, textLeft, y, t.text.c_str(), int(t.text.size()));  // best effort drawing
    }
}

}  // namespace

LRESULT CALLBACK tabControlProc(HWND h, UINT msg, WPARAM wParam, LPARAM lParam) {
    TabState* st = stateOf(h);
    if (!st) return DefWindowProcW(h, msg, wParam, lParam);
    const int count = int(st->tabs.size());
    switch (msg) {
    case TCM_INSERTITEMW: {
        const auto* item = reinterpret_cast<const TCITEMW*>(lParam);
        const int at = int(wParam);
        if (!item || at < 0) return -1;
        Tab t;
        takeFields(t, *item);
        const int i = std::min(at, count);
        st->tabs.insert(st->tabs.begin() + i, std::move(t));
        // The first tab becomes the current one; later ones keep the current tab where it is.
        if (count == 0) st->current = 0;
        else if (st->current >= 0 && i <= st->current) ++st->current;
        return i;
    }
    case TCM_DELETEITEM: {
        const int i = int(wParam);
        if (i < 0 || i >= count) return FALSE;
        st->tabs.erase(st->tabs.begin() + i);
        if (i == st->current) st->current = -1;
        else if (i < st->current) --st->current;
        return TRUE;
    }
    case TCM_DELETEALLITEMS:
        st->tabs.clear();
        st->current = -1;
        return TRUE;
    case TCM_GETITEMW: {
        auto* item = reinterpret_cast<TCITEMW*>(lParam);
        return item && getItem(*st, int(wParam), *item);
    }
    case TCM_SETITEMW: {
        const auto* item = reinterpret_cast<const TCITEMW*>(lParam);
        const int i = int(wParam);
        if (!item || i < 0 || i >= count) return FALSE;
        takeFields(st->tabs[size_t(i)], *item);
        return TRUE;
    }
    case TCM_GETITEMCOUNT: return count;
    case TCM_GETCURSEL: return st->current;
    case TCM_GETCURFOCUS: return st->current;
    case TCM_SETCURSEL: {
        const int i = int(wParam);
        if (i < 0 || i >= count) return -1;
        const int old = st->current;
        st->current = i;
        return old;
    }
    case TCM_GETITEMRECT: {
        auto* r = reinterpret_cast<RECT*>(lParam);
        const int i = int(wParam);
        if (!r || i < 0 || i >= count) return FALSE;
        *r = tabRect(h, *st, i);
        return TRUE;
    }
    case TCM_HITTEST: {
        auto* info = reinterpret_cast<TCHITTESTINFO*>(lParam);
        return info ? hitTab(h, *st, info->pt, &info->flags) : -1;
    }
    case TCM_ADJUSTRECT: {
        auto* r = reinterpret_cast<RECT*>(lParam);
        if (r) adjust(h, *st, wParam != 0, *r);
        return 0;
    }
    case TCM_SETITEMSIZE: {
        const int oldWidth = count ? tabWidth(h, *st, st->tabs.front()) : st->fixedWidth;
        const LRESULT old = MAKELONG(WORD(oldWidth), WORD(tabHeight(*st)));
        st->fixedWidth = short(LOWORD(lParam));
        st->fixedHeight = short(HIWORD(lParam));
        return old;
    }
    case TCM_GETROWCOUNT: return 1;
    case TCM_GETIMAGELIST: return reinterpret_cast<LRESULT>(st->images);
    case TCM_SETIMAGELIST: {
        HIMAGELIST old = st->images;
        st->images = reinterpret_cast<HIMAGELIST>(lParam);
        return reinterpret_cast<LRESULT>(old);
    }
    case WM_SETFONT: st->font = reinterpret_cast<HFONT>(wParam); return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(st->font);
    case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_LBUTTONDOWN: {
        if (!IsWindowEnabled(h)) return 0;
        const int i = hitTab(h, *st, POINT{short(LOWORD(lParam)), short(HIWORD(lParam))}, nullptr);
        if (i < 0) return 0;
        if (!(styleOf(h) & TCS_FOCUSNEVER)) (void)SetFocus(h);  // the window that had it is no matter
        userSelect(h, i);
        return 0;
    }
    case WM_KEYDOWN:
        if (!IsWindowEnabled(h)) return 0;
        if (wParam == VK_LEFT) userSelect(h, st->current - 1);
        else if (wParam == VK_RIGHT) userSelect(h, st->current + 1);
        return 0;
    default:
        break;
    }
    return otherControlMessage(WC_TABCONTROLW, h, msg, wParam, lParam, [&](HDC dc) { paintTabs(h, dc, *st); });
}

}  // namespace plat::ui::detail
