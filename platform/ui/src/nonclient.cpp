// The non-client area of top-level windows: the frame, the caption bar with the title and its
// close and help boxes, in the classic look at 96 dpi. One layout, from the styles and the
// window's size, gives AdjustWindowRectEx, WM_NCCALCSIZE's client, WM_NCPAINT's drawing and
// WM_NCHITTEST's answers, so what is hit is what is drawn. Sizes come from GetSystemMetrics and
// colours from GetSysColor. Child windows keep no frame of their own: a control draws its border
// inside its client, as the layer's controls always have.
#include "nonclient.h"

#include <windows.h>
#include <wingdi.h>
#include <winuser.h>

#include <algorithm>
#include <string>

#include "control_paint.h"
#include "menu_items.h"
#include "ui_state.h"

namespace plat::ui::detail {

namespace {

enum class FrameKind { none, border, dialog, sizing };

FrameKind frameKind(DWORD style, DWORD exStyle) {
    if (style & WS_THICKFRAME) return FrameKind::sizing;
    if ((style & WS_DLGFRAME) || (exStyle & WS_EX_DLGMODALFRAME)) return FrameKind::dialog;
    if (style & WS_BORDER) return FrameKind::border;
    return FrameKind::none;
}

int frameWidth(FrameKind kind) {
    switch (kind) {
    case FrameKind::sizing: return GetSystemMetrics(SM_CXFRAME);
    case FrameKind::dialog: return GetSystemMetrics(SM_CXDLGFRAME);
    case FrameKind::border: return GetSystemMetrics(SM_CXBORDER);
    case FrameKind::none: break;
    }
    return 0;
}

bool hasCaption(DWORD style) { return (style & WS_CAPTION) == WS_CAPTION; }

int captionHeight(DWORD exStyle) {
    return GetSystemMetrics((exStyle & WS_EX_TOOLWINDOW) ? SM_CYSMCAPTION : SM_CYCAPTION);
}

int clientEdge(DWORD exStyle) {
    if (exStyle & WS_EX_CLIENTEDGE) return GetSystemMetrics(SM_CXEDGE);
    if (exStyle & WS_EX_STATICEDGE) return GetSystemMetrics(SM_CXBORDER);
    return 0;
}

struct Insets {
    int left, top, right, bottom;
};

Insets insetsOf(DWORD style, DWORD exStyle, bool menu) {
    const int f = frameWidth(frameKind(style, exStyle)), e = clientEdge(exStyle);
    Insets in{f + e, f + e, f + e, f + e};
    if (hasCaption(style)) in.top += captionHeight(exStyle);
    if (menu) in.top += GetSystemMetrics(SM_CYMENU);
    return in;
}

bool empty(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }
bool inside(const RECT& r, POINT p) { return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom; }

}  // namespace

bool framed(DWORD style, DWORD exStyle) {
    if (style & WS_CHILD) return false;
    return frameKind(style, exStyle) != FrameKind::none || clientEdge(exStyle) != 0;
}

FrameLayout frameLayout(DWORD style, DWORD exStyle, int width, int height, bool menu) {
    FrameLayout l;
    l.window = RECT{0, 0, width, height};
    l.client = l.window;
    menu = menu && !(style & WS_CHILD);
    if (!framed(style, exStyle) && !menu) return l;
    const FrameKind kind = frameKind(style, exStyle);
    l.frame = frameWidth(kind);
    l.dialogFrame = kind == FrameKind::dialog || kind == FrameKind::sizing;
    l.edge = clientEdge(exStyle);
    const Insets in = insetsOf(style, exStyle, menu);
    if (menu) {
        const int top = l.frame + (hasCaption(style) ? captionHeight(exStyle) : 0);
        l.menuBar = RECT{l.frame, top, std::max(l.frame, width - l.frame), top + GetSystemMetrics(SM_CYMENU)};
    }
    l.client = RECT{in.left, in.top, std::max(int(in.left), width - in.right), std::max(int(in.top), height - in.bottom)};
    if (hasCaption(style)) {
        const int f = l.frame, bar = captionHeight(exStyle);
        // The band is the caption less the line below it, which keeps the frame's face colour.
        l.caption = RECT{f, f, std::max(f, width - f), f + bar - 1};
        const bool tool = (exStyle & WS_EX_TOOLWINDOW) != 0;
        const int boxWidth = GetSystemMetrics(tool ? SM_CXSMSIZE : SM_CXSIZE) - 2;
        const int boxHeight = bar - 1 - 4;
        if (style & WS_SYSMENU) {
            const int top = l.caption.top + 2;
            l.close = RECT{l.caption.right - 2 - boxWidth, top, l.caption.right - 2, top + boxHeight};
            if (exStyle & WS_EX_CONTEXTHELP)
                l.help = RECT{l.close.left - 2 - boxWidth, top, l.close.left - 2, top + boxHeight};
        }
    }
    return l;
}

namespace {

struct WindowLook {
    DWORD style = 0, exStyle = 0;
    RECT rect{};
    HMENU menu = nullptr;
};

bool lookOf(HWND h, WindowLook& out) {
    UiState& s = state();
    std::lock_guard<std::mutex> hold(s.lock);
    Window* w = findWindow(s, h);
    if (!w) return false;
    out = WindowLook{w->style, w->exStyle, w->rect, (w->style & WS_CHILD) ? nullptr : w->menu};
    return true;
}

FrameLayout layoutOfWindow(const WindowLook& look) {
    return frameLayout(look.style, look.exStyle, look.rect.right - look.rect.left, look.rect.bottom - look.rect.top,
                       look.menu != nullptr);
}

// The menu bar's items are this far from their neighbours' text on either side.
constexpr int kMenuItemMargin = 6;

HFONT menuFont() {
    NONCLIENTMETRICSW m{};
    m.cbSize = sizeof(m);
    if (!SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(m), &m, 0)) return nullptr;
    return CreateFontIndirectW(&m.lfMenuFont);
}

std::vector<MenuBarItem> barItems(const WindowLook& look, const FrameLayout& l) {
    std::vector<MenuBarItem> out;
    std::vector<MenuEntry> entries;
    if (!look.menu || empty(l.menuBar) || !menuEntries(look.menu, entries)) return out;
    HFONT font = menuFont();
    int x = l.menuBar.left;
    const int bottom = l.menuBar.bottom - 1;  // the line below stays the frame's
    for (size_t i = 0; i < entries.size(); ++i) {
        const MenuEntry& e = entries[i];
        if (e.type & MF_SEPARATOR) continue;
        const SIZE extent = textExtentOfFont(font, withoutMarks(e.text));
        const int right = x + extent.cx + 2 * kMenuItemMargin;
        if (right > l.menuBar.right) break;
        out.push_back(MenuBarItem{RECT{x, l.menuBar.top, right, bottom}, e.text, e.popup ? 0 : e.id, e.popup,
                                  e.disabled(), int(i)});
        x = right;
    }
    if (font) (void)DeleteObject(font);
    return out;
}

RECT shrunk(RECT r, int by) { return RECT{r.left + by, r.top + by, r.right - by, r.bottom - by}; }

// A caption box: a raised button face.
void drawBox(HDC dc, const RECT& r) {
    fill(dc, r, GetSysColor(COLOR_3DFACE));
    ring(dc, r, GetSysColor(COLOR_3DHILIGHT), GetSysColor(COLOR_3DDKSHADOW));
    ring(dc, shrunk(r, 1), GetSysColor(COLOR_3DLIGHT), GetSysColor(COLOR_3DSHADOW));
}

// The close box's cross: two strokes two pixels wide, corner to corner of a square in the face.
void drawCross(HDC dc, const RECT& box) {
    const int side = std::min(box.right - box.left, box.bottom - box.top) - 7;
    if (side < 2) return;
    const int x0 = box.left + ((box.right - box.left) - side) / 2 - 1, y0 = box.top + ((box.bottom - box.top) - side) / 2 - 1;
    const COLORREF ink = GetSysColor(COLOR_BTNTEXT);
    for (int i = 0; i < side; ++i) {
        fill(dc, RECT{x0 + i, y0 + i, x0 + i + 2, y0 + i + 1}, ink);
        fill(dc, RECT{x0 + side - 1 - i, y0 + i, x0 + side + 1 - i, y0 + i + 1}, ink);
    }
}

HFONT captionFont(LONG weight) {
    NONCLIENTMETRICSW m{};
    m.cbSize = sizeof(m);
    if (!SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(m), &m, 0)) return nullptr;
    LOGFONTW lf = m.lfCaptionFont;
    lf.lfWeight = weight;
    return CreateFontIndirectW(&lf);
}

void drawText(HDC dc, const std::u16string& text, RECT r, UINT format, COLORREF colour) {
    HFONT font = captionFont(FW_BOLD);
    {
        Pen pen(dc, font);
        (void)SetTextColor(dc, colour);  // the previous colour is of no use
        (void)DrawTextW(dc, text.c_str(), int(text.size()), &r, format | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    }
    if (font) (void)DeleteObject(font);  // selected out again by the pen
}

}  // namespace

void drawNonClient(HWND h, HDC dc) {
    WindowLook look;
    if (!lookOf(h, look) || (!framed(look.style, look.exStyle) && !look.menu)) return;
    const FrameLayout l = layoutOfWindow(look);
    const RECT whole = l.window;
    if (l.dialogFrame) {
        // A raised edge outside, then the frame's face up to the client.
        ring(dc, whole, GetSysColor(COLOR_3DLIGHT), GetSysColor(COLOR_3DDKSHADOW));
        ring(dc, shrunk(whole, 1), GetSysColor(COLOR_3DHILIGHT), GetSysColor(COLOR_3DSHADOW));
        const COLORREF face = GetSysColor((look.style & WS_THICKFRAME) ? COLOR_ACTIVEBORDER : COLOR_3DFACE);
        for (int i = 2; i < l.frame; ++i) ring(dc, shrunk(whole, i), face, face);
    } else if (l.frame) {
        ring(dc, whole, GetSysColor(COLOR_WINDOWFRAME), GetSysColor(COLOR_WINDOWFRAME));
    }
    const RECT inner = shrunk(whole, l.frame);
    if (!empty(l.caption)) {
        fill(dc, l.caption, GetSysColor(COLOR_ACTIVECAPTION));
        // The line between the caption and the client.
        fill(dc, RECT{inner.left, l.caption.bottom, inner.right, l.client.top - l.edge}, GetSysColor(COLOR_3DFACE));
        RECT title = l.caption;
        title.left += 2;
        if (!empty(l.help)) title.right = l.help.left - 2;
        else if (!empty(l.close)) title.right = l.close.left - 2;
        WCHAR text[512];
        const int n = GetWindowTextW(h, text, 512);
        if (n > 0)
            drawText(dc, std::u16string(text, size_t(n)), title, DT_LEFT | DT_END_ELLIPSIS, GetSysColor(COLOR_CAPTIONTEXT));
        if (!empty(l.close)) {
            drawBox(dc, l.close);
            drawCross(dc, l.close);
        }
        if (!empty(l.help)) {
            drawBox(dc, l.help);
            RECT mark = l.help;
            mark.top -= 1;
            drawText(dc, u"?", mark, DT_CENTER, GetSysColor(COLOR_BTNTEXT));
        }
    }
    if (!empty(l.menuBar)) {
        fill(dc, l.menuBar, GetSysColor(COLOR_MENU));
        fill(dc, RECT{l.menuBar.left, l.menuBar.bottom - 1, l.menuBar.right, l.menuBar.bottom}, GetSysColor(COLOR_3DFACE));
        HFONT font = menuFont();
        {
            Pen pen(dc, font);
            for (const MenuBarItem& item : barItems(look, l)) {
                RECT r = item.rect;
                (void)SetTextColor(dc, GetSysColor(item.disabled ? COLOR_GRAYTEXT : COLOR_MENUTEXT));  // the old colour is no use
                (void)DrawTextW(dc, item.text.c_str(), int(item.text.size()), &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
            }
        }
        if (font) (void)DeleteObject(font);  // selected out again by the pen
    }
    if (l.edge) {
        const RECT edge{l.client.left - l.edge, l.client.top - l.edge, l.client.right + l.edge, l.client.bottom + l.edge};
        if (l.edge >= 2) {
            ring(dc, edge, GetSysColor(COLOR_3DSHADOW), GetSysColor(COLOR_3DHILIGHT));
            ring(dc, shrunk(edge, 1), GetSysColor(COLOR_3DDKSHADOW), GetSysColor(COLOR_3DLIGHT));
        } else {
            ring(dc, edge, GetSysColor(COLOR_3DSHADOW), GetSysColor(COLOR_3DHILIGHT));
        }
    }
}

LRESULT hitTest(HWND h, POINT screen) {
    WindowLook look;
    if (!lookOf(h, look)) return HTNOWHERE;
    RECT place{};
    if (!GetWindowRect(h, &place)) return HTNOWHERE;
    const POINT p{screen.x - place.left, screen.y - place.top};
    const FrameLayout l = layoutOfWindow(look);
    if (!inside(l.window, p)) return HTNOWHERE;
    if (inside(l.client, p)) return HTCLIENT;
    if (inside(l.menuBar, p)) return HTMENU;
    if (inside(l.close, p)) return HTCLOSE;
    if (inside(l.help, p)) return HTHELP;
    const RECT inner = shrunk(l.window, l.frame);
    if (inside(inner, p)) return empty(l.caption) || p.y >= l.client.top - l.edge ? HTBORDER : HTCAPTION;
    if (!(look.style & WS_THICKFRAME)) return HTBORDER;
    // The sizing frame: its corners reach a caption's height along each side.
    const int corner = GetSystemMetrics(SM_CYCAPTION);
    const bool left = p.x < corner, right = p.x >= l.window.right - corner;
    const bool top = p.y < corner, bottom = p.y >= l.window.bottom - corner;
    if (p.y < l.frame) return left ? HTTOPLEFT : right ? HTTOPRIGHT : HTTOP;
    if (p.y >= l.window.bottom - l.frame) return left ? HTBOTTOMLEFT : right ? HTBOTTOMRIGHT : HTBOTTOM;
    if (p.x < l.frame) return top ? HTTOPLEFT : bottom ? HTBOTTOMLEFT : HTLEFT;
    return top ? HTTOPRIGHT : bottom ? HTBOTTOMRIGHT : HTRIGHT;
}

std::vector<MenuBarItem> menuBarItems(HWND h) {
    WindowLook look;
    if (!lookOf(h, look)) return {};
    return barItems(look, layoutOfWindow(look));
}

void calcClient(HWND h, RECT& r) {
    WindowLook look;
    if (!lookOf(h, look)) return;
    const FrameLayout l = frameLayout(look.style, look.exStyle, r.right - r.left, r.bottom - r.top, look.menu != nullptr);
    r = RECT{r.left + l.client.left, r.top + l.client.top, r.left + l.client.right, r.top + l.client.bottom};
}

void recalcClient(HWND h) {
    UiState& s = state();
    RECT place{};
    {
        std::lock_guard<std::mutex> hold(s.lock);
        Window* w = findWindow(s, h);
        if (!w) return;
        place = w->rect;
    }
    RECT r = place;
    (void)SendMessageW(h, WM_NCCALCSIZE, FALSE, reinterpret_cast<LPARAM>(&r));  // the answer is in r
    std::lock_guard<std::mutex> hold(s.lock);
    Window* w = findWindow(s, h);
    if (!w) return;
    // The client stays within the window, whatever the procedure answered.
    const LONG width = w->rect.right - w->rect.left, height = w->rect.bottom - w->rect.top;
    const LONG left = std::clamp<LONG>(r.left - place.left, 0, width), top = std::clamp<LONG>(r.top - place.top, 0, height);
    w->client = RECT{left, top, std::clamp<LONG>(r.right - place.left, left, width),
                     std::clamp<LONG>(r.bottom - place.top, top, height)};
}

void paintNonClientIntoPicture(HWND h, HDC dc) {
    UiState& s = state();
    HWND outerWindow;
    HDC outerDc;
    {
        std::lock_guard<std::mutex> hold(s.lock);
        outerWindow = s.pictureWindow;
        outerDc = s.pictureDc;
        s.pictureWindow = h;
        s.pictureDc = dc;
    }
    // The whole frame is to be drawn: the region 1.
    (void)SendMessageW(h, WM_NCPAINT, 1, 0);  // drawn; the answer means nothing
    std::lock_guard<std::mutex> hold(s.lock);
    s.pictureWindow = outerWindow;
    s.pictureDc = outerDc;
}

HDC nonClientPictureDc(HWND h) {
    UiState& s = state();
    std::lock_guard<std::mutex> hold(s.lock);
    return s.pictureWindow == h ? s.pictureDc : nullptr;
}

}  // namespace plat::ui::detail

using namespace plat::ui::detail;

extern "C" BOOL WINAPI AdjustWindowRectEx(LPRECT lpRect, DWORD dwStyle, BOOL bMenu, DWORD dwExStyle) {
    if (!lpRect) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const Insets in = insetsOf(dwStyle, dwExStyle, bMenu != FALSE);
    lpRect->left -= in.left;
    lpRect->top -= in.top;
    lpRect->right += in.right;
    lpRect->bottom += in.bottom;
    return TRUE;
}

extern "C" BOOL WINAPI AdjustWindowRect(LPRECT lpRect, DWORD dwStyle, BOOL bMenu) {
    return AdjustWindowRectEx(lpRect, dwStyle, bMenu, 0);
}
