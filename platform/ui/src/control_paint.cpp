// The drawing of the standard controls: black frames and marks, text through the engine's
// FreeType text in the colours and on the brush the parent answers WM_CTLCOLOR* with, the
// selected list item inverted. Owner-drawn buttons and statics are the parent's to draw
// (WM_DRAWITEM).
#include "control_paint.h"

#include <wingdi.h>

#include <algorithm>

#include "icon_testing.h"
#include "ui_state.h"

namespace plat::ui::detail {

namespace {

constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kWhite = RGB(255, 255, 255);

RECT clientOf(HWND h) {
    RECT r{};
    (void)GetClientRect(h, &r);  // a dead window draws into an empty rectangle
    return r;
}

// What the parent answers WM_CTLCOLOR* with: the brush of the control's background, and the
// text and background colours it set in the DC (black on white before it is asked). Null when
// the control has no parent or the parent gives no brush: the control keeps its own colours.
HBRUSH askColours(HWND h, HDC dc, UINT msg) {
    (void)SetTextColor(dc, kBlack);  // the previous colours are of no use
    (void)SetBkColor(dc, kWhite);
    HWND parent = GetParent(h);
    HBRUSH brush = nullptr;
    if (parent && (GetWindowLongW(h, GWL_STYLE) & WS_CHILD))
        brush = reinterpret_cast<HBRUSH>(
            SendMessageW(parent, msg, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(h)));
    // A disabled control's text is grey whatever the parent chose, as Windows draws it.
    if (!IsWindowEnabled(h)) (void)SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
    return brush;
}

void fillWith(HDC dc, const RECT& r, HBRUSH brush) {
    if (brush) (void)FillRect(dc, &r, brush);  // best effort drawing
}

}  // namespace

void fill(HDC dc, const RECT& r, COLORREF colour) {
    HBRUSH brush = CreateSolidBrush(colour);
    if (!brush) return;
    HGDIOBJ old = SelectObject(dc, brush);
    (void)PatBlt(dc, r.left, r.top, r.right - r.left, r.bottom - r.top, PATCOPY);  // best effort drawing
    (void)SelectObject(dc, old);
    (void)DeleteObject(brush);
}

void ring(HDC dc, const RECT& r, COLORREF light, COLORREF dark) {
    if (r.right <= r.left || r.bottom <= r.top) return;
    fill(dc, RECT{r.left, r.top, r.right - 1, r.top + 1}, light);
    fill(dc, RECT{r.left, r.top, r.left + 1, r.bottom - 1}, light);
    fill(dc, RECT{r.left, r.bottom - 1, r.right, r.bottom}, dark);
    fill(dc, RECT{r.right - 1, r.top, r.right, r.bottom}, dark);
}

void arrow(HDC dc, const RECT& r, int dx, int dy) {
    const int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
    const int s = std::max(1, std::min<int>(r.right - r.left, r.bottom - r.top) / 4);
    POINT p[3];
    if (dy) p[0] = {cx, cy - dy * s}, p[1] = {cx - s, cy + dy * s}, p[2] = {cx + s, cy + dy * s};
    else p[0] = {cx + dx * s, cy}, p[1] = {cx - dx * s, cy - s}, p[2] = {cx - dx * s, cy + s};
    HBRUSH brush = CreateSolidBrush(kBlack);
    if (!brush) return;
    HGDIOBJ old = SelectObject(dc, brush);
    (void)Polygon(dc, p, 3);  // best effort drawing
    (void)SelectObject(dc, old);
    (void)DeleteObject(brush);
}

namespace {

// Text without its mnemonic marks (&&: one &), starting at x, centred on the rectangle's height.
void text(HDC dc, int x, const RECT& r, const std::u16string& s, HFONT font) {
    const std::u16string shown = withoutMarks(s);
    const int lineHeight = lineHeightOfFont(font);
    const int y = r.top + std::max(0, (int(r.bottom - r.top) - lineHeight) / 2);
    (void)TextOutW(dc, x, y, shown.c_str(), int(shown.size()));  // best effort drawing
}

// An owner-drawn control's whole drawing, asked of its parent with the control's font selected,
// as on Windows.
void askOwnerToDraw(HWND h, HDC dc, UINT type, UINT itemState, const RECT& r, HFONT font) {
    DRAWITEMSTRUCT di{};
    di.CtlType = type;
    di.CtlID = UINT(GetDlgCtrlID(h));
    di.itemAction = ODA_DRAWENTIRE;
    di.itemState = itemState | (IsWindowEnabled(h) ? 0 : ODS_DISABLED);
    di.hwndItem = h;
    di.hDC = dc;
    di.rcItem = r;
    HGDIOBJ oldFont = font ? SelectObject(dc, font) : nullptr;
    if (HWND parent = GetParent(h))
        (void)SendMessageW(parent, WM_DRAWITEM, WPARAM(di.CtlID), reinterpret_cast<LPARAM>(&di));  // drawn
    if (oldFont) (void)SelectObject(dc, oldFont);  // putting back what was there
}

}  // namespace


void paintButton(HWND h, HDC dc, DWORD type, UINT state, HFONT font) {
    const RECT r = clientOf(h);
    std::u16string caption;
    (void)storedText(h, caption);  // a dead window has none
    if (type == BS_OWNERDRAW) {
        askOwnerToDraw(h, dc, ODT_BUTTON,
                       ((state & BST_PUSHED) ? ODS_SELECTED : 0) | ((state & BST_FOCUS) ? ODS_FOCUS : 0), r, font);
        return;
    }
    Pen pen(dc, font);
    // Check boxes, radio buttons and group boxes ask as statics do, push buttons as buttons.
    const bool pushLike = type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON;
    HBRUSH background = askColours(h, dc, pushLike ? WM_CTLCOLORBTN : WM_CTLCOLORSTATIC);
    const int box = std::min<int>(13, int(r.bottom - r.top));
    const RECT mark{r.left, r.top + (r.bottom - r.top - box) / 2, r.left + box, r.top + (r.bottom - r.top - box) / 2 + box};
    switch (type) {
    case BS_CHECKBOX:
    case BS_AUTOCHECKBOX:
    case BS_3STATE:
    case BS_AUTO3STATE:
        fillWith(dc, r, background);
        fill(dc, mark, kWhite);
        (void)Rectangle(dc, mark.left, mark.top, mark.right, mark.bottom);  // best effort drawing
        if (state & BST_CHECKED) {
            (void)MoveToEx(dc, mark.left + 2, mark.top + 2, nullptr);
            (void)LineTo(dc, mark.right - 2, mark.bottom - 2);
            (void)MoveToEx(dc, mark.right - 3, mark.top + 2, nullptr);
            (void)LineTo(dc, mark.left + 1, mark.bottom - 2);
        } else if (state & BST_INDETERMINATE) {
            fill(dc, RECT{mark.left + 3, mark.top + 3, mark.right - 3, mark.bottom - 3}, RGB(128, 128, 128));
        }
        text(dc, mark.right + 4, r, caption, font);
        return;
    case BS_RADIOBUTTON:
    case BS_AUTORADIOBUTTON:
        fillWith(dc, r, background);
        (void)Ellipse(dc, mark.left, mark.top, mark.right, mark.bottom);  // best effort drawing
        if (state & BST_CHECKED) fill(dc, RECT{mark.left + 4, mark.top + 4, mark.right - 4, mark.bottom - 4}, kBlack);
        text(dc, mark.right + 4, r, caption, font);
        return;
    case BS_GROUPBOX: {
        const int half = lineHeightOfFont(font) / 2;
        (void)Rectangle(dc, r.left, r.top + half, r.right, r.bottom);  // best effort drawing
        const RECT head{r.left + 6, r.top, r.right, r.top + 2 * half};
        // The caption breaks the frame: its background goes behind it, the inside stays.
        SIZE extent{};
        const std::u16string shown = withoutMarks(caption);
        if (background && !shown.empty() && GetTextExtentPoint32W(dc, shown.c_str(), int(shown.size()), &extent))
            fillWith(dc, RECT{head.left - 2, head.top, std::min<LONG>(head.right, head.left + extent.cx + 2), head.bottom},
                     background);
        text(dc, head.left, head, caption, font);
        return;
    }
    default: {
        // A push button's face is the system's, whatever the parent answered.
        fillWith(dc, r, GetSysColorBrush(COLOR_BTNFACE));
        if (state & BST_PUSHED) fill(dc, r, RGB(192, 192, 192));
        (void)Rectangle(dc, r.left, r.top, r.right, r.bottom);  // best effort drawing
        if (type == BS_DEFPUSHBUTTON) (void)Rectangle(dc, r.left + 1, r.top + 1, r.right - 1, r.bottom - 1);
        // The caption in the middle of the face.
        const std::u16string shown = withoutMarks(caption);
        SIZE extent{};
        const int x = GetTextExtentPoint32W(dc, shown.c_str(), int(shown.size()), &extent)
                          ? std::max<int>(r.left + 4, int(r.left + (r.right - r.left - extent.cx) / 2))
                          : int(r.left + 4);
        text(dc, x, r, caption, font);
        return;
    }
    }
}

void paintEdit(HWND h, HDC dc, const std::u16string& shown, HFONT font) {
    const RECT r = clientOf(h);
    Pen pen(dc, font);
    // A read-only or disabled edit asks as a static does.
    const bool asStatic = (GetWindowLongW(h, GWL_STYLE) & ES_READONLY) || !IsWindowEnabled(h);
    HBRUSH background = askColours(h, dc, asStatic ? WM_CTLCOLORSTATIC : WM_CTLCOLOREDIT);
    if (background) fillWith(dc, r, background);
    else fill(dc, r, kWhite);
    (void)Rectangle(dc, r.left, r.top, r.right, r.bottom);  // best effort drawing
    text(dc, r.left + 2, r, shown, font);
}

void paintStatic(HWND h, HDC dc, DWORD style, const std::u16string& caption, HFONT font) {
    const RECT r = clientOf(h);
    if ((style & SS_TYPEMASK) == SS_OWNERDRAW) {
        askOwnerToDraw(h, dc, ODT_STATIC, 0, r, font);
        return;
    }
    Pen pen(dc, font);
    HBRUSH background = askColours(h, dc, WM_CTLCOLORSTATIC);
    switch (style & SS_TYPEMASK) {
    case SS_BLACKRECT: fill(dc, r, kBlack); return;
    case SS_GRAYRECT: fill(dc, r, RGB(128, 128, 128)); return;
    case SS_WHITERECT: fill(dc, r, kWhite); return;
    case SS_BLACKFRAME:
    case SS_GRAYFRAME:
    case SS_WHITEFRAME:
    case SS_ETCHEDFRAME:
    case SS_ETCHEDHORZ:
    case SS_ETCHEDVERT: (void)Rectangle(dc, r.left, r.top, r.right, r.bottom); return;  // best effort drawing
    case SS_ICON:
    case SS_BITMAP:
        return;  // pictures are drawn by whoever supplies them
    default: {
        fillWith(dc, r, background);
        // Text statics break their lines at spaces to fit, as Windows lays them out.
        UINT format = DT_WORDBREAK;
        switch (style & SS_TYPEMASK) {
        case SS_CENTER: format = DT_CENTER | DT_WORDBREAK; break;
        case SS_RIGHT: format = DT_RIGHT | DT_WORDBREAK; break;
        case SS_SIMPLE:
        case SS_LEFTNOWORDWRAP: format = DT_SINGLELINE; break;
        default: break;
        }
        if (style & SS_NOPREFIX) format |= DT_NOPREFIX;
        RECT place = r;
        (void)DrawTextW(dc, caption.c_str(), int(caption.size()), &place, format);  // best effort drawing
        return;
    }
    }
}

void paintStaticIcon(HWND h, HDC dc, DWORD style, HICON icon) {
    const RECT r = clientOf(h);
    fillWith(dc, r, askColours(h, dc, WM_CTLCOLORSTATIC));
    const auto facts = icon ? plat::ui::iconFacts(icon) : std::nullopt;
    if (!facts) return;
    const int cx = facts->width, cy = facts->height;
    const bool centred = (style & SS_CENTERIMAGE) != 0;
    const int x = centred ? int(r.left + (r.right - r.left - cx) / 2) : int(r.left);
    const int y = centred ? int(r.top + (r.bottom - r.top - cy) / 2) : int(r.top);
    (void)DrawIconEx(dc, x, y, icon, 0, 0, 0, nullptr, DI_NORMAL);  // best effort drawing
}

void paintList(HWND h, HDC dc, const std::vector<std::u16string>& texts, const std::vector<bool>& selected, int top,
               int itemHeight, HFONT font, const std::vector<int>* tabStops) {
    const RECT r = clientOf(h);
    Pen pen(dc, font);
    HBRUSH background = askColours(h, dc, WM_CTLCOLORLISTBOX);
    const COLORREF ink = GetTextColor(dc);
    if (background) fillWith(dc, r, background);
    else fill(dc, r, kWhite);
    (void)Rectangle(dc, r.left, r.top, r.right, r.bottom);  // best effort drawing
    for (size_t i = size_t(std::max(0, top)); i < texts.size(); ++i) {
        const int y = (int(i) - top) * itemHeight;
        if (y >= r.bottom) break;
        const RECT line{r.left + 1, y, r.right - 1, y + itemHeight};
        if (selected[i]) {
            fill(dc, line, kBlack);
            (void)SetTextColor(dc, kWhite);
        }
        if (tabStops && !tabStops->empty()) {
            const int y = line.top + std::max(0, (int(line.bottom - line.top) - lineHeightOfFont(font)) / 2);
            (void)TabbedTextOutW(dc, line.left + 1, y, texts[i].c_str(), int(texts[i].size()), int(tabStops->size()),
                                 tabStops->data(), line.left + 1);  // best effort drawing
        } else {
            text(dc, line.left + 1, line, texts[i], font);
        }
        (void)SetTextColor(dc, ink);
    }
}

void paintCombo(HWND h, HDC dc, const std::u16string& caption, HFONT font) {
    const RECT r = clientOf(h);
    Pen pen(dc, font);
    HBRUSH background = askColours(h, dc, WM_CTLCOLOREDIT);
    const RECT box{r.left, r.top, r.right, std::min<LONG>(r.bottom, r.top + lineHeightOfFont(font) + 6)};
    if (background) fillWith(dc, box, background);
    else fill(dc, box, kWhite);
    (void)Rectangle(dc, box.left, box.top, box.right, box.bottom);  // best effort drawing
    const int side = box.bottom - box.top;
    const RECT button{box.right - side, box.top, box.right, box.bottom};
    (void)Rectangle(dc, button.left, button.top, button.right, button.bottom);
    arrow(dc, button, 0, -1);
    text(dc, box.left + 2, box, caption, font);
}

void paintOwnerItems(HWND h, HDC dc, bool combo, const std::vector<OwnerItem>& items, int top, int itemHeight,
                     HFONT font) {
    const RECT r = clientOf(h);
    HGDIOBJ oldFont = font ? SelectObject(dc, font) : nullptr;
    HBRUSH background = askColours(h, dc, combo ? WM_CTLCOLOREDIT : WM_CTLCOLORLISTBOX);
    const RECT field = combo ? RECT{r.left, r.top, r.right, std::min<LONG>(r.bottom, r.top + itemHeight + 6)} : r;
    if (background) fillWith(dc, field, background);
    else fill(dc, field, kWhite);
    HWND parent = GetParent(h);
    DRAWITEMSTRUCT di{};
    di.CtlType = combo ? ODT_COMBOBOX : ODT_LISTBOX;
    di.CtlID = UINT(GetDlgCtrlID(h));
    di.itemAction = ODA_DRAWENTIRE;
    di.hwndItem = h;
    di.hDC = dc;
    for (size_t i = size_t(std::max(0, top)); parent && !(combo && top < 0) && i < items.size(); ++i) {
        const int y = combo ? int(r.top) + 3 : (int(i) - top) * itemHeight;
        if (y >= r.bottom) break;
        di.itemID = UINT(i);
        di.itemState = (items[i].selected ? ODS_SELECTED : 0) | (combo ? ODS_COMBOBOXEDIT : 0) |
                       (IsWindowEnabled(h) ? 0 : ODS_DISABLED);
        di.rcItem = combo ? RECT{field.left + 2, y, field.right - (field.bottom - field.top), y + itemHeight}
                          : RECT{r.left, y, r.right, y + itemHeight};
        di.itemData = items[i].data;
        (void)SendMessageW(parent, WM_DRAWITEM, WPARAM(di.CtlID), reinterpret_cast<LPARAM>(&di));  // drawn
        if (combo) break;  // the field shows the one item
    }
    if (combo) {
        Pen pen(dc, nullptr);
        const RECT button{field.right - (field.bottom - field.top), field.top, field.right, field.bottom};
        (void)Rectangle(dc, button.left, button.top, button.right, button.bottom);  // best effort drawing
        arrow(dc, button, 0, -1);
    }
    if (oldFont) (void)SelectObject(dc, oldFont);  // putting back what was there
}

void paintScrollBar(HWND h, HDC dc, bool vertical, int min, int max, UINT page, int pos) {
    const RECT r = clientOf(h);
    Pen pen(dc, nullptr);
    HBRUSH background = askColours(h, dc, WM_CTLCOLORSCROLLBAR);
    if (background) fillWith(dc, r, background);
    else fill(dc, r, RGB(224, 224, 224));
    (void)Rectangle(dc, r.left, r.top, r.right, r.bottom);  // best effort drawing
    // An arrow button at each end, square as the bar is thick unless the bar is too short for
    // two; the thumb moves in the track between them.
    const int length = vertical ? r.bottom - r.top : r.right - r.left;
    const int thickness = vertical ? r.right - r.left : r.bottom - r.top;
    const int button = std::max(0, std::min(thickness, length / 2));
    const RECT first = vertical ? RECT{r.left, r.top, r.right, r.top + button} : RECT{r.left, r.top, r.left + button, r.bottom};
    const RECT last = vertical ? RECT{r.left, r.bottom - button, r.right, r.bottom}
                               : RECT{r.right - button, r.top, r.right, r.bottom};
    for (const RECT& b : {first, last}) {
        fill(dc, b, GetSysColor(COLOR_BTNFACE));
        (void)Rectangle(dc, b.left, b.top, b.right, b.bottom);  // best effort drawing
    }
    arrow(dc, first, vertical ? 0 : -1, vertical ? 1 : 0);
    arrow(dc, last, vertical ? 0 : 1, vertical ? -1 : 0);
    const int track = length - 2 * button;
    if (track < 8) return;  // no room for a thumb, as on Windows
    const int span = std::max(1, max - min + 1);
    const int thumb = std::min(track, std::max(8, page ? int(track * int(page) / span) : button));
    const int at = button + int((long long)(track - thumb) * (pos - min) / std::max(1, span - int(std::max(1u, page))));
    const RECT t = vertical ? RECT{r.left + 1, r.top + at, r.right - 1, r.top + at + thumb}
                            : RECT{r.left + at, r.top + 1, r.left + at + thumb, r.bottom - 1};
    fill(dc, t, RGB(128, 128, 128));
}


namespace {

constexpr int kTrackbarMargin = 8;     // from each end of the control to the channel's
constexpr int kTrackbarThumbHalf = 5;  // the thumb is 2 * 5 + 1 pixels along the channel

int trackbarPixel(const TrackbarGeometry& g, int min, int max, int value) {
    const long long span = std::max(1LL, (long long)max - min);
    return g.channelStart + int((long long)(g.channelEnd - g.channelStart) * ((long long)value - min) / span);
}

}  // namespace

TrackbarGeometry trackbarGeometry(const RECT& client, bool vertical, int min, int max, int pos) {
    const int length = vertical ? client.bottom - client.top : client.right - client.left;
    TrackbarGeometry g{kTrackbarMargin, std::max(kTrackbarMargin, length - kTrackbarMargin), 0, 0};
    const int at = trackbarPixel(g, min, max, pos);
    g.thumbStart = at - kTrackbarThumbHalf;
    g.thumbEnd = at + kTrackbarThumbHalf + 1;
    return g;
}

void paintUpDown(HWND h, HDC dc, bool horizontal) {
    const RECT r = clientOf(h);
    Pen pen(dc, nullptr);
    fill(dc, r, RGB(224, 224, 224));
    // The up (or right) arrow takes the first half for a vertical control, the second otherwise.
    const RECT first = horizontal ? RECT{r.left, r.top, (r.left + r.right) / 2, r.bottom}
                                  : RECT{r.left, r.top, r.right, (r.top + r.bottom) / 2};
    const RECT second = horizontal ? RECT{first.right, r.top, r.right, r.bottom}
                                   : RECT{r.left, first.bottom, r.right, r.bottom};
    for (const RECT& b : {first, second}) (void)Rectangle(dc, b.left, b.top, b.right, b.bottom);  // best effort
    if (horizontal) {
        arrow(dc, first, -1, 0);
        arrow(dc, second, 1, 0);
    } else {
        arrow(dc, first, 0, 1);
        arrow(dc, second, 0, -1);
    }
}

void paintTrackbar(HWND h, HDC dc, bool vertical, int min, int max, int pos, const std::vector<int>& tics) {
    const RECT r = clientOf(h);
    Pen pen(dc, nullptr);
    const TrackbarGeometry g = trackbarGeometry(r, vertical, min, max, pos);
    const int across = vertical ? r.right - r.left : r.bottom - r.top;
    const int middle = across / 2;
    const RECT channel = vertical ? RECT{middle - 2, g.channelStart, middle + 2, g.channelEnd}
                                  : RECT{g.channelStart, middle - 2, g.channelEnd, middle + 2};
    fill(dc, channel, kWhite);
    (void)Rectangle(dc, channel.left, channel.top, channel.right, channel.bottom);  // best effort drawing
    for (int t : tics) {
        const int at = trackbarPixel(g, min, max, t);
        if (vertical) {
            (void)MoveToEx(dc, across - 4, at, nullptr);
            (void)LineTo(dc, across - 1, at);
        } else {
            (void)MoveToEx(dc, at, across - 4, nullptr);
            (void)LineTo(dc, at, across - 1);
        }
    }
    const RECT thumb = vertical ? RECT{middle - 8, g.thumbStart, middle + 8, g.thumbEnd}
                                : RECT{g.thumbStart, middle - 8, g.thumbEnd, middle + 8};
    fill(dc, thumb, RGB(192, 192, 192));
    (void)Rectangle(dc, thumb.left, thumb.top, thumb.right, thumb.bottom);
}

void paintProgress(HWND h, HDC dc, bool vertical, int low, int high, int pos) {
    const RECT r = clientOf(h);
    Pen pen(dc, nullptr);
    fill(dc, r, kWhite);
    (void)Rectangle(dc, r.left, r.top, r.right, r.bottom);  // best effort drawing
    const long long span = (long long)high - low;
    if (span <= 0) return;
    const int length = vertical ? r.bottom - r.top - 2 : r.right - r.left - 2;
    const int filled = int(length * ((long long)pos - low) / span);
    if (filled <= 0) return;
    // A vertical bar fills from the bottom, as on Windows.
    const RECT bar = vertical ? RECT{r.left + 1, r.bottom - 1 - filled, r.right - 1, r.bottom - 1}
                              : RECT{r.left + 1, r.top + 1, r.left + 1 + filled, r.bottom - 1};
    fill(dc, bar, RGB(0, 0, 128));
}

}  // namespace plat::ui::detail
