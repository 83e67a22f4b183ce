// The toolbar ("ToolbarWindow32"): a row of buttons, each an image of the toolbar's image list
// and a command, with separators between groups. A click on a button sends its command to the
// toolbar's parent (WM_COMMAND, or TB_SETPARENT's window); a drop-down button tells it
// TBN_DROPDOWN instead when its arrow is pressed (the whole button with BTNS_WHOLEDROPDOWN, or
// without TBSTYLE_EX_DRAWDDARROWS), so the parent can open a menu under it. With
// TBSTYLE_TOOLTIPS the toolbar keeps a tooltip with one tool per button, whose text the parent
// gives through TTN_GETDISPINFOW. Without CCS_NORESIZE it takes its parent's width and the
// height of its buttons, at the top of the parent (CCS_BOTTOM: at the bottom).
#include <windows.h>
#include <wingdi.h>
#include <winuser.h>
#include <commctrl.h>

#include <algorithm>
#include <vector>

#include "bars.h"
#include "control_paint.h"
#include "image_list.h"
#include "ui_state.h"

namespace plat::ui::detail {

namespace {

// The sizes of a toolbar before it is told others: 16 x 15 images on 23 x 22 buttons.
constexpr int kBitmapWidth = 16, kBitmapHeight = 15;
constexpr int kButtonExtraX = 7, kButtonExtraY = 7;
constexpr int kSeparatorWidth = 8;
constexpr int kArrowWidth = 14;  // a drop-down button's arrow part
constexpr int kDividerHeight = 2;  // the etched line above the buttons, without CCS_NODIVIDER
constexpr int kBelowButtons = 2;
constexpr COLORREF kMaskColour = RGB(192, 192, 192);  // a toolbar bitmap's clear colour

struct Button {
    int image = 0;
    int command = 0;
    BYTE state = TBSTATE_ENABLED;
    BYTE style = BTNS_BUTTON;
    DWORD_PTR data = 0;
    INT_PTR string = 0;
};

struct ToolbarState : WindowState {
    ~ToolbarState() override {
        if (ownsImages && images) (void)ImageList_Destroy(images);
    }
    std::vector<Button> buttons;
    UINT structSize = 0;
    int bitmapWidth = kBitmapWidth, bitmapHeight = kBitmapHeight;
    int buttonWidth = kBitmapWidth + kButtonExtraX, buttonHeight = kBitmapHeight + kButtonExtraY;
    DWORD exStyle = 0;
    HIMAGELIST images = nullptr;
    bool ownsImages = false;  // the list TB_ADDBITMAP made
    HIMAGELIST disabledImages = nullptr;
    HWND notify = nullptr;  // TB_SETPARENT; null: the parent
    HWND tooltip = nullptr;
    int pressed = -1;  // the button the left button went down on
    HFONT font = nullptr;
};

ToolbarState* stateOf(HWND h) {
    if (auto* st = stateAs<ToolbarState>(h)) return st;
    auto fresh = std::make_unique<ToolbarState>();
    ToolbarState* raw = fresh.get();
    return setWindowState(h, std::move(fresh)) ? raw : nullptr;
}

DWORD styleOf(HWND h) { return DWORD(GetWindowLongW(h, GWL_STYLE)); }

HWND notifyTarget(HWND h, const ToolbarState& st) { return st.notify ? st.notify : GetParent(h); }

bool separator(const Button& b) { return (b.style & BTNS_SEP) != 0; }

// Whether the button's arrow is a part of its own beside the face (a split drop-down button).
bool splitArrow(const ToolbarState& st, const Button& b) {
    return (b.style & BTNS_DROPDOWN) && !(b.style & BTNS_WHOLEDROPDOWN) && (st.exStyle & TBSTYLE_EX_DRAWDDARROWS);
}
bool drawsArrow(const ToolbarState& st, const Button& b) {
    return (b.style & BTNS_WHOLEDROPDOWN) || splitArrow(st, b);
}

int buttonsTop(HWND h) { return (styleOf(h) & CCS_NODIVIDER) ? 0 : kDividerHeight; }

// Each button's place in the client, left to right; a hidden one has an empty rectangle.
std::vector<RECT> layout(HWND h, const ToolbarState& st) {
    std::vector<RECT> out;
    int x = 0;
    const int top = buttonsTop(h);
    for (const Button& b : st.buttons) {
        if (b.state & TBSTATE_HIDDEN) {
            out.push_back(RECT{x, top, x, top});
            continue;
        }
        int width = separator(b) ? (b.image > 0 ? b.image : kSeparatorWidth) : st.buttonWidth;
        if (!separator(b) && drawsArrow(st, b)) width += kArrowWidth;
        out.push_back(RECT{x, top, x + width, top + st.buttonHeight});
        x += width;
    }
    return out;
}

SIZE wholeSize(HWND h, const ToolbarState& st) {
    const std::vector<RECT> places = layout(h, st);
    const int width = places.empty() ? 0 : int(places.back().right);
    return SIZE{width, buttonsTop(h) + st.buttonHeight + kBelowButtons};
}

int indexOf(const ToolbarState& st, WPARAM command) {
    for (size_t i = 0; i < st.buttons.size(); ++i)
        if (!separator(st.buttons[i]) && st.buttons[i].command == int(command)) return int(i);
    return -1;
}

// The tooltip's tools follow the buttons: one per button, over its place.
void syncTools(HWND h, ToolbarState& st) {
    if (!st.tooltip || !IsWindow(st.tooltip)) return;
    const std::vector<RECT> places = layout(h, st);
    for (size_t i = 0; i < st.buttons.size(); ++i) {
        const Button& b = st.buttons[i];
        if (separator(b)) continue;
        TTTOOLINFOW ti{};
        ti.cbSize = sizeof ti;
        ti.hwnd = h;
        ti.uId = UINT_PTR(b.command);
        ti.rect = places[i];
        ti.lpszText = LPSTR_TEXTCALLBACKW;
        // A new tool, or the place of one it has.
        if (!SendMessageW(st.tooltip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&ti)))
            (void)SendMessageW(st.tooltip, TTM_NEWTOOLRECTW, 0, reinterpret_cast<LPARAM>(&ti));  // no answer
    }
}

void dropTool(ToolbarState& st, HWND h, const Button& b) {
    if (!st.tooltip || separator(b)) return;
    TTTOOLINFOW ti{};
    ti.cbSize = sizeof ti;
    ti.hwnd = h;
    ti.uId = UINT_PTR(b.command);
    (void)SendMessageW(st.tooltip, TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&ti));  // no answer
}

void changed(HWND h, ToolbarState& st) {
    syncTools(h, st);
    (void)InvalidateRect(h, nullptr, TRUE);  // repainted when next it is drawn
}

// The toolbar at the top (or bottom) of its parent, its parent's width and its buttons' height.
void autosize(HWND h, ToolbarState& st) { alignBarToParent(h, wholeSize(h, st).cy, false); }

// A button as TBBUTTON, the caller's record of TB_BUTTONSTRUCTSIZE's size.
void describe(const Button& b, TBBUTTON& out) {
    out = TBBUTTON{};
    out.iBitmap = b.image;
    out.idCommand = b.command;
    out.fsState = b.state;
    out.fsStyle = b.style;
    out.dwData = b.data;
    out.iString = b.string;
}

Button fromRecord(const TBBUTTON& r) {
    return Button{r.iBitmap, r.idCommand, r.fsState, r.fsStyle, r.dwData, r.iString};
}

bool insert(HWND h, ToolbarState& st, size_t at, const TBBUTTON* records, size_t n) {
    if (!records) return false;
    at = std::min(at, st.buttons.size());
    for (size_t i = 0; i < n; ++i) st.buttons.insert(st.buttons.begin() + long(at + i), fromRecord(records[i]));
    changed(h, st);
    autosize(h, st);
    return true;
}

// TB_ADDBITMAP's images: the bitmap cut into images of the toolbar's bitmap size, its grey clear.
LRESULT addBitmap(ToolbarState& st, int count, const TBADDBITMAP* ab) {
    if (!ab || count <= 0) return -1;
    HBITMAP bitmap = nullptr;
    bool ownBitmap = false;
    if (!ab->hInst) {
        bitmap = reinterpret_cast<HBITMAP>(ab->nID);
    } else if (ab->hInst == HINST_COMMCTRL) {
        return -1;  // the system's standard images are not drawn here
    } else {
        bitmap = LoadBitmapW(ab->hInst, MAKEINTRESOURCEW(ab->nID));
        ownBitmap = true;
    }
    if (!bitmap) return -1;
    if (!st.images) {
        st.images = ImageList_Create(st.bitmapWidth, st.bitmapHeight, ILC_COLOR24 | ILC_MASK, count, 4);
        st.ownsImages = true;
    }
    const int first = st.images ? ImageList_GetImageCount(st.images) : -1;
    const int added = st.images ? ImageList_AddMasked(st.images, bitmap, kMaskColour) : -1;
    if (ownBitmap) (void)DeleteObject(bitmap);  // the list keeps its own copy
    return added < 0 ? -1 : first;
}

// A disabled button's image: its dark pixels in the shadow colour, a highlight one pixel below
// and right, as Windows greys images it has no disabled list for.
void drawGreyed(HIMAGELIST list, int image, HDC dc, int x, int y) {
    ImagePixels im;
    if (!imagePixels(list, image, im)) return;
    ImagePixels shadow = im, light = im;
    for (size_t i = 0; i < im.rgb.size(); ++i) {
        const uint32_t p = im.rgb[i];
        const int luma = (int((p >> 16) & 0xFF) * 30 + int((p >> 8) & 0xFF) * 59 + int(p & 0xFF) * 11) / 100;
        const bool ink = !im.clear[i] && luma < 192;
        shadow.clear[i] = light.clear[i] = ink ? 0 : 1;
        const COLORREF s = GetSysColor(COLOR_3DSHADOW), l = GetSysColor(COLOR_3DHILIGHT);
        shadow.rgb[i] = (uint32_t(GetRValue(s)) << 16) | (uint32_t(GetGValue(s)) << 8) | GetBValue(s);
        light.rgb[i] = (uint32_t(GetRValue(l)) << 16) | (uint32_t(GetGValue(l)) << 8) | GetBValue(l);
    }
    for (auto [pixels, dx] : {std::pair{&light, 1}, std::pair{&shadow, 0}}) {
        if (HIMAGELIST one = imageListOf(*pixels)) {
            (void)ImageList_Draw(one, 0, dc, x + dx, y + dx, ILD_TRANSPARENT);  // best effort drawing
            (void)ImageList_Destroy(one);
        }
    }
}

void paint(HWND h, HDC dc, ToolbarState& st) {
    RECT client{};
    (void)GetClientRect(h, &client);
    fill(dc, client, GetSysColor(COLOR_3DFACE));
    const DWORD style = styleOf(h);
    if (!(style & CCS_NODIVIDER)) {
        fill(dc, RECT{0, 0, client.right, 1}, GetSysColor(COLOR_3DSHADOW));
        fill(dc, RECT{0, 1, client.right, 2}, GetSysColor(COLOR_3DHILIGHT));
    }
    const bool flat = (style & TBSTYLE_FLAT) != 0;
    const std::vector<RECT> places = layout(h, st);
    for (size_t i = 0; i < st.buttons.size(); ++i) {
        const Button& b = st.buttons[i];
        const RECT& r = places[i];
        if (r.right <= r.left) continue;
        if (separator(b)) {
            if (flat) {
                const int x = (r.left + r.right) / 2 - 1;
                fill(dc, RECT{x, r.top + 2, x + 1, r.bottom - 2}, GetSysColor(COLOR_3DSHADOW));
                fill(dc, RECT{x + 1, r.top + 2, x + 2, r.bottom - 2}, GetSysColor(COLOR_3DHILIGHT));
            }
            continue;
        }
        const bool down = (b.state & (TBSTATE_PRESSED | TBSTATE_CHECKED)) != 0;
        RECT face = r;
        if (splitArrow(st, b)) face.right -= kArrowWidth;
        if (down) {
            ring(dc, face, GetSysColor(COLOR_3DSHADOW), GetSysColor(COLOR_3DHILIGHT));
        } else if (!flat) {
            ring(dc, face, GetSysColor(COLOR_3DHILIGHT), GetSysColor(COLOR_3DDKSHADOW));
        }
        RECT imageArea = face;
        if (b.style & BTNS_WHOLEDROPDOWN) imageArea.right -= kArrowWidth;
        const int x = imageArea.left + (imageArea.right - imageArea.left - st.bitmapWidth) / 2 + (down ? 1 : 0);
        const int y = imageArea.top + (imageArea.bottom - imageArea.top - st.bitmapHeight) / 2 + (down ? 1 : 0);
        const bool enabled = (b.state & TBSTATE_ENABLED) != 0;
        if (st.images && b.image >= 0) {
            if (enabled) (void)ImageList_Draw(st.images, b.image, dc, x, y, ILD_TRANSPARENT);  // best effort drawing
            else if (st.disabledImages) (void)ImageList_Draw(st.disabledImages, b.image, dc, x, y, ILD_TRANSPARENT);
            else drawGreyed(st.images, b.image, dc, x, y);
        }
        if (drawsArrow(st, b)) {
            RECT a{r.right - kArrowWidth, r.top, r.right, r.bottom};
            if (splitArrow(st, b) && !flat) ring(dc, a, GetSysColor(COLOR_3DHILIGHT), GetSysColor(COLOR_3DDKSHADOW));
            const int cx = (a.left + a.right) / 2, cy = (a.top + a.bottom) / 2;
            arrow(dc, RECT{cx - 6, cy - 6, cx + 6, cy + 6}, 0, -1);
        }
    }
}

// Which button lies under the point, and whether on its arrow part; -1 for none.
int hit(HWND h, const ToolbarState& st, POINT p, bool& onArrow) {
    const std::vector<RECT> places = layout(h, st);
    for (size_t i = 0; i < places.size(); ++i) {
        const RECT& r = places[i];
        if (p.x < r.left || p.x >= r.right || p.y < r.top || p.y >= r.bottom) continue;
        onArrow = splitArrow(st, st.buttons[i]) && p.x >= r.right - kArrowWidth;
        return int(i);
    }
    return -1;
}

void relay(HWND h, ToolbarState& st, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (!st.tooltip || !IsWindow(st.tooltip)) return;
    MSG m{h, msg, wParam, lParam, 0, {SHORT(LOWORD(lParam)), SHORT(HIWORD(lParam))}};
    (void)SendMessageW(st.tooltip, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&m));  // no answer
}

// TBN_DROPDOWN to the parent, with the button and its place.
void dropDown(HWND h, ToolbarState& st, int index) {
    const std::vector<RECT> places = layout(h, st);
    NMTOOLBARW nm{};
    nm.hdr.hwndFrom = h;
    nm.hdr.idFrom = UINT_PTR(GetDlgCtrlID(h));
    nm.hdr.code = TBN_DROPDOWN;
    nm.iItem = st.buttons[size_t(index)].command;
    describe(st.buttons[size_t(index)], nm.tbButton);
    nm.rcButton = places[size_t(index)];
    if (HWND to = notifyTarget(h, st))
        (void)SendMessageW(to, WM_NOTIFY, nm.hdr.idFrom, reinterpret_cast<LPARAM>(&nm));  // its answer is for the parent
}

void buttonUp(HWND h, ToolbarState& st, POINT p) {
    const int index = st.pressed;
    st.pressed = -1;
    if (GetCapture() == h) (void)ReleaseCapture();  // ours
    if (index < 0 || size_t(index) >= st.buttons.size()) return;
    Button& b = st.buttons[size_t(index)];
    b.state &= BYTE(~TBSTATE_PRESSED);
    bool onArrow = false;
    const bool same = hit(h, st, p, onArrow) == index && !onArrow;
    (void)InvalidateRect(h, nullptr, TRUE);
    if (!same || !(b.state & TBSTATE_ENABLED)) return;
    if (b.style & BTNS_CHECK) {
        if ((b.style & BTNS_GROUP) == BTNS_GROUP) {
            // One of a group is checked at a time: the neighbours of the group let go.
            for (size_t i = size_t(index); i-- > 0 && (st.buttons[i].style & BTNS_CHECKGROUP) == BTNS_CHECKGROUP;)
                st.buttons[i].state &= BYTE(~TBSTATE_CHECKED);
            for (size_t i = size_t(index) + 1; i < st.buttons.size() && (st.buttons[i].style & BTNS_CHECKGROUP) == BTNS_CHECKGROUP; ++i)
                st.buttons[i].state &= BYTE(~TBSTATE_CHECKED);
            b.state |= TBSTATE_CHECKED;
        } else {
            b.state ^= TBSTATE_CHECKED;
        }
    }
    const int command = b.command;
    if (HWND to = notifyTarget(h, st))
        (void)SendMessageW(to, WM_COMMAND, MAKEWPARAM(command, BN_CLICKED), reinterpret_cast<LPARAM>(h));  // the parent's
}

// The button's state changed by command: TRUE, or FALSE for no such button.
LRESULT setFlag(HWND h, ToolbarState& st, WPARAM command, BYTE flag, bool on) {
    const int i = indexOf(st, command);
    if (i < 0) return FALSE;
    Button& b = st.buttons[size_t(i)];
    const BYTE before = b.state;
    b.state = on ? BYTE(b.state | flag) : BYTE(b.state & ~flag);
    if (b.state != before) {
        if (flag == TBSTATE_HIDDEN) {
            changed(h, st);
            autosize(h, st);
        } else {
            (void)InvalidateRect(h, nullptr, TRUE);
        }
    }
    return TRUE;
}

LRESULT buttonInfo(HWND h, ToolbarState& st, WPARAM which, TBBUTTONINFOW* info, bool set) {
    if (!info || info->cbSize != sizeof(TBBUTTONINFOW)) return -1;
    const int i = (info->dwMask & TBIF_BYINDEX) ? (which < st.buttons.size() ? int(which) : -1) : indexOf(st, which);
    if (i < 0) return -1;
    Button& b = st.buttons[size_t(i)];
    const DWORD mask = info->dwMask;
    if (set) {
        if (mask & TBIF_COMMAND) b.command = info->idCommand;
        if (mask & TBIF_IMAGE) b.image = info->iImage;
        if (mask & TBIF_STATE) b.state = info->fsState;
        if (mask & TBIF_STYLE) b.style = info->fsStyle;
        if (mask & TBIF_LPARAM) b.data = info->lParam;
        changed(h, st);
        autosize(h, st);
        return TRUE;
    }
    if (mask & TBIF_COMMAND) info->idCommand = b.command;
    if (mask & TBIF_IMAGE) info->iImage = b.image;
    if (mask & TBIF_STATE) info->fsState = b.state;
    if (mask & TBIF_STYLE) info->fsStyle = b.style;
    if (mask & TBIF_LPARAM) info->lParam = b.data;
    if (mask & TBIF_SIZE) {
        const std::vector<RECT> places = layout(h, st);
        info->cx = WORD(places[size_t(i)].right - places[size_t(i)].left);
    }
    if ((mask & TBIF_TEXT) && info->pszText && info->cchText > 0) info->pszText[0] = 0;  // buttons show no text here
    return i;
}

bool validRecords(const ToolbarState& st) { return st.structSize == 0 || st.structSize == sizeof(TBBUTTON); }

}  // namespace

std::vector<ToolbarButtonView> toolbarButtons(HWND toolbar) {
    std::vector<ToolbarButtonView> out;
    ToolbarState* st = stateAs<ToolbarState>(toolbar);
    if (!st) return out;
    const std::vector<RECT> places = layout(toolbar, *st);
    for (size_t i = 0; i < st->buttons.size(); ++i) {
        const Button& b = st->buttons[i];
        ToolbarButtonView v;
        v.rect = v.face = places[i];
        v.command = b.command;
        v.separator = separator(b);
        v.enabled = (b.state & TBSTATE_ENABLED) != 0;
        v.hidden = (b.state & TBSTATE_HIDDEN) != 0;
        v.splitArrow = splitArrow(*st, b);
        v.dropDown = (b.style & (BTNS_DROPDOWN | BTNS_WHOLEDROPDOWN)) != 0;
        if (v.splitArrow) {
            v.face.right -= kArrowWidth;
            v.arrow = RECT{v.face.right, v.rect.top, v.rect.right, v.rect.bottom};
        }
        out.push_back(v);
    }
    return out;
}

HWND toolbarTooltip(HWND toolbar) {
    ToolbarState* st = stateAs<ToolbarState>(toolbar);
    return st ? st->tooltip : nullptr;
}

LRESULT CALLBACK toolbarProc(HWND h, UINT msg, WPARAM wParam, LPARAM lParam) {
    ToolbarState* st = stateOf(h);
    if (!st) return DefWindowProcW(h, msg, wParam, lParam);
    switch (msg) {
    case WM_CREATE:
        if (styleOf(h) & TBSTYLE_TOOLTIPS) {
            st->tooltip = CreateWindowExW(0, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP, 0, 0, 0, 0, h, nullptr,
                                          reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(h, GWLP_HINSTANCE)), nullptr);
        }
        autosize(h, *st);
        return 0;
    case WM_DESTROY:
        if (st->tooltip && IsWindow(st->tooltip)) (void)DestroyWindow(st->tooltip);  // ours, on our thread
        st->tooltip = nullptr;
        return 0;
    case TB_BUTTONSTRUCTSIZE: st->structSize = UINT(wParam); return 0;
    case TB_ADDBUTTONSW:
        if (!validRecords(*st)) return FALSE;
        return insert(h, *st, st->buttons.size(), reinterpret_cast<const TBBUTTON*>(lParam), size_t(wParam));
    case TB_INSERTBUTTONW:
        if (!validRecords(*st)) return FALSE;
        return insert(h, *st, size_t(int(wParam) < 0 ? st->buttons.size() : wParam), reinterpret_cast<const TBBUTTON*>(lParam), 1);
    case TB_DELETEBUTTON: {
        if (wParam >= st->buttons.size()) return FALSE;
        dropTool(*st, h, st->buttons[wParam]);
        st->buttons.erase(st->buttons.begin() + long(wParam));
        changed(h, *st);
        autosize(h, *st);
        return TRUE;
    }
    case TB_BUTTONCOUNT: return LRESULT(st->buttons.size());
    case TB_GETBUTTON: {
        auto* out = reinterpret_cast<TBBUTTON*>(lParam);
        if (wParam >= st->buttons.size() || !out) return FALSE;
        describe(st->buttons[wParam], *out);
        return TRUE;
    }
    case TB_COMMANDTOINDEX: return indexOf(*st, wParam);
    case TB_ENABLEBUTTON: return setFlag(h, *st, wParam, TBSTATE_ENABLED, LOWORD(lParam) != 0);
    case TB_CHECKBUTTON: return setFlag(h, *st, wParam, TBSTATE_CHECKED, LOWORD(lParam) != 0);
    case TB_PRESSBUTTON: return setFlag(h, *st, wParam, TBSTATE_PRESSED, LOWORD(lParam) != 0);
    case TB_HIDEBUTTON: return setFlag(h, *st, wParam, TBSTATE_HIDDEN, LOWORD(lParam) != 0);
    case TB_INDETERMINATE: return setFlag(h, *st, wParam, TBSTATE_INDETERMINATE, LOWORD(lParam) != 0);
    case TB_ISBUTTONENABLED:
    case TB_ISBUTTONCHECKED:
    case TB_ISBUTTONPRESSED:
    case TB_ISBUTTONHIDDEN: {
        const int i = indexOf(*st, wParam);
        if (i < 0) return 0;
        const BYTE flag = msg == TB_ISBUTTONENABLED   ? TBSTATE_ENABLED
                          : msg == TB_ISBUTTONCHECKED ? TBSTATE_CHECKED
                          : msg == TB_ISBUTTONPRESSED ? TBSTATE_PRESSED
                                                      : TBSTATE_HIDDEN;
        return (st->buttons[size_t(i)].state & flag) ? TRUE : FALSE;
    }
    case TB_GETSTATE: {
        const int i = indexOf(*st, wParam);
        return i < 0 ? -1 : LRESULT(st->buttons[size_t(i)].state);
    }
    case TB_SETSTATE: {
        const int i = indexOf(*st, wParam);
        if (i < 0) return FALSE;
        const bool hiddenChanged = ((st->buttons[size_t(i)].state ^ BYTE(LOWORD(lParam))) & TBSTATE_HIDDEN) != 0;
        st->buttons[size_t(i)].state = BYTE(LOWORD(lParam));
        changed(h, *st);
        if (hiddenChanged) autosize(h, *st);
        return TRUE;
    }
    case TB_GETITEMRECT:
    case TB_GETRECT: {
        auto* out = reinterpret_cast<RECT*>(lParam);
        const int i = msg == TB_GETRECT ? indexOf(*st, wParam) : (wParam < st->buttons.size() ? int(wParam) : -1);
        if (i < 0 || !out) return FALSE;
        *out = layout(h, *st)[size_t(i)];
        return TRUE;
    }
    case TB_HITTEST: {
        const auto* p = reinterpret_cast<const POINT*>(lParam);
        if (!p) return -1;
        bool onArrow = false;
        const int i = hit(h, *st, *p, onArrow);
        if (i < 0) return -1;
        return separator(st->buttons[size_t(i)]) ? -(i + 1) : i;
    }
    case TB_SETBUTTONSIZE:
        st->buttonWidth = std::max(1, int(LOWORD(lParam)));
        st->buttonHeight = std::max(1, int(HIWORD(lParam)));
        changed(h, *st);
        autosize(h, *st);
        return TRUE;
    case TB_GETBUTTONSIZE: return MAKELONG(st->buttonWidth, st->buttonHeight);
    case TB_SETBITMAPSIZE:
        st->bitmapWidth = std::max(1, int(LOWORD(lParam)));
        st->bitmapHeight = std::max(1, int(HIWORD(lParam)));
        // The buttons grow to hold the images, as Windows sizes them.
        st->buttonWidth = std::max(st->buttonWidth, st->bitmapWidth + kButtonExtraX);
        st->buttonHeight = std::max(st->buttonHeight, st->bitmapHeight + kButtonExtraY);
        changed(h, *st);
        autosize(h, *st);
        return TRUE;
    case TB_ADDBITMAP: return addBitmap(*st, int(wParam), reinterpret_cast<const TBADDBITMAP*>(lParam));
    case TB_SETIMAGELIST: {
        HIMAGELIST old = st->images;
        if (st->ownsImages && old) {
            (void)ImageList_Destroy(old);
            old = nullptr;
        }
        st->images = reinterpret_cast<HIMAGELIST>(lParam);
        st->ownsImages = false;
        if (st->images) {
            int cx = 0, cy = 0;
            if (ImageList_GetIconSize(st->images, &cx, &cy)) {
                st->bitmapWidth = cx;
                st->bitmapHeight = cy;
                st->buttonWidth = std::max(st->buttonWidth, cx + kButtonExtraX);
                st->buttonHeight = std::max(st->buttonHeight, cy + kButtonExtraY);
            }
        }
        changed(h, *st);
        autosize(h, *st);
        return reinterpret_cast<LRESULT>(old);
    }
    case TB_GETIMAGELIST: return reinterpret_cast<LRESULT>(st->images);
    case TB_SETDISABLEDIMAGELIST: {
        HIMAGELIST old = st->disabledImages;
        st->disabledImages = reinterpret_cast<HIMAGELIST>(lParam);
        (void)InvalidateRect(h, nullptr, TRUE);
        return reinterpret_cast<LRESULT>(old);
    }
    case TB_GETDISABLEDIMAGELIST: return reinterpret_cast<LRESULT>(st->disabledImages);
    case TB_SETEXTENDEDSTYLE: {
        const DWORD old = st->exStyle;
        st->exStyle = DWORD(lParam);
        changed(h, *st);
        autosize(h, *st);
        return LRESULT(old);
    }
    case TB_GETEXTENDEDSTYLE: return LRESULT(st->exStyle);
    case TB_SETSTYLE:
        (void)SetWindowLongW(h, GWL_STYLE, LONG(lParam));  // the old style is not answered
        changed(h, *st);
        autosize(h, *st);
        return 0;
    case TB_GETSTYLE: return LRESULT(styleOf(h));
    case TB_GETMAXSIZE: {
        auto* out = reinterpret_cast<SIZE*>(lParam);
        if (!out) return FALSE;
        const SIZE all = wholeSize(h, *st);
        *out = SIZE{all.cx, st->buttonHeight};
        return TRUE;
    }
    case TB_AUTOSIZE: autosize(h, *st); return 0;
    case TB_GETTOOLTIPS: return reinterpret_cast<LRESULT>(st->tooltip);
    case TB_SETTOOLTIPS:
        st->tooltip = reinterpret_cast<HWND>(wParam);
        syncTools(h, *st);
        return 0;
    case TB_SETPARENT: {
        HWND old = notifyTarget(h, *st);
        st->notify = reinterpret_cast<HWND>(wParam);
        return reinterpret_cast<LRESULT>(old);
    }
    case TB_GETBUTTONINFOW:
    case TB_SETBUTTONINFOW: return buttonInfo(h, *st, wParam, reinterpret_cast<TBBUTTONINFOW*>(lParam), msg == TB_SETBUTTONINFOW);
    case WM_NOTIFY: {
        // The tooltip asks the toolbar for a button's text; the parent knows it.
        const auto* hdr = reinterpret_cast<const NMHDR*>(lParam);
        HWND to = notifyTarget(h, *st);
        if (hdr && hdr->hwndFrom == st->tooltip && to) return SendMessageW(to, WM_NOTIFY, wParam, lParam);
        return 0;
    }
    case WM_SIZE: autosize(h, *st); return 0;
    case WM_SETFONT: st->font = reinterpret_cast<HFONT>(wParam); return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(st->font);
    case WM_MOUSEMOVE: relay(h, *st, msg, wParam, lParam); return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
        relay(h, *st, msg, wParam, lParam);
        const POINT p{SHORT(LOWORD(lParam)), SHORT(HIWORD(lParam))};
        bool onArrow = false;
        const int i = hit(h, *st, p, onArrow);
        if (i < 0) return 0;
        Button& b = st->buttons[size_t(i)];
        if (separator(b) || !(b.state & TBSTATE_ENABLED)) return 0;
        const bool drops = (b.style & BTNS_WHOLEDROPDOWN) || ((b.style & BTNS_DROPDOWN) && (onArrow || !splitArrow(*st, b)));
        if (drops) {
            dropDown(h, *st, i);
            return 0;
        }
        b.state |= TBSTATE_PRESSED;
        st->pressed = i;
        (void)SetCapture(h);  // the release comes here wherever the mouse goes
        (void)InvalidateRect(h, nullptr, TRUE);
        return 0;
    }
    case WM_LBUTTONUP:
        relay(h, *st, msg, wParam, lParam);
        buttonUp(h, *st, POINT{SHORT(LOWORD(lParam)), SHORT(HIWORD(lParam))});
        return 0;
    case WM_ERASEBKGND: return 1;  // the painting fills the whole client
    default: break;
    }
    return otherControlMessage(TOOLBARCLASSNAMEW, h, msg, wParam, lParam, [&](HDC dc) { paint(h, dc, *st); });
}

}  // namespace plat::ui::detail
