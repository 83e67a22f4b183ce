// The status bar ("msctls_statusbar32"): a strip at the bottom of its parent (CCS_TOP: at its
// top) cut into parts, each with a text in a sunken border (SBT_POPOUT raised, SBT_NOBORDERS
// none); a tab in a text starts its centred piece, a second its right-aligned one. In simple
// mode (SB_SIMPLE) one pane across the whole bar shows the simple text instead (SB_SIMPLEID),
// as a frame shows a menu item's fly-by text; the parts keep theirs meanwhile.
#include <windows.h>
#include <wingdi.h>
#include <winuser.h>
#include <commctrl.h>

#include <algorithm>
#include <string>
#include <vector>

#include "bars.h"
#include "control_paint.h"
#include "ui_state.h"

namespace plat::ui::detail {

namespace {

constexpr int kMaxParts = 256;
constexpr int kTopGap = 2;        // above the panes
constexpr int kBottomGap = 1;     // below them
constexpr int kPaneGap = 2;       // between two panes
constexpr int kTextInset = 3;     // the text from its pane's border
constexpr int kGripWidth = 13;    // the size grip's corner

struct Part {
    int right = -1;  // -1: to the bar's right end
    std::u16string text;
    UINT type = 0;
};

struct StatusState : WindowState {
    ~StatusState() override {
        if (ownFont) deleteDialogFont(ownFont);
    }
    std::vector<Part> parts{Part{}};
    bool simple = false;
    Part simplePart;
    int minHeight = 0;
    HFONT font = nullptr;     // WM_SETFONT's
    HFONT ownFont = nullptr;  // the status face, until then
};

StatusState* stateOf(HWND h) {
    if (auto* st = stateAs<StatusState>(h)) return st;
    auto fresh = std::make_unique<StatusState>();
    StatusState* raw = fresh.get();
    return setWindowState(h, std::move(fresh)) ? raw : nullptr;
}

DWORD styleOf(HWND h) { return DWORD(GetWindowLongW(h, GWL_STYLE)); }

// Until it is given one, the bar draws in the non-client metrics' status font.
HFONT fontOf(StatusState& st) {
    if (st.font) return st.font;
    if (!st.ownFont) {
        NONCLIENTMETRICSW m{};
        m.cbSize = sizeof m;
        if (!SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof m, &m, 0)) return nullptr;
        const int points = std::max(1, int(-m.lfStatusFont.lfHeight) * 72 / 96);
        st.ownFont = createDialogFont(m.lfStatusFont.lfFaceName, points, m.lfStatusFont.lfWeight, false, DEFAULT_CHARSET);
    }
    return st.ownFont;
}

int barHeight(StatusState& st) {
    return kTopGap + std::max(st.minHeight, lineHeightOfFont(fontOf(st)) + 2 * kTextInset - 2) + kBottomGap;
}

void autosize(HWND h, StatusState& st) { alignBarToParent(h, barHeight(st), true); }

// The panes' places: the simple one, or each part from where the last ended.
std::vector<RECT> panes(HWND h, const StatusState& st) {
    RECT client{};
    (void)GetClientRect(h, &client);
    const int end = client.right - ((styleOf(h) & SBARS_SIZEGRIP) ? kGripWidth : 0);
    std::vector<RECT> out;
    if (st.simple) {
        out.push_back(RECT{0, kTopGap, std::max(0, end), client.bottom - kBottomGap});
        return out;
    }
    int left = 0;
    for (const Part& p : st.parts) {
        const int right = p.right < 0 ? end : std::min<int>(p.right, client.right);
        out.push_back(RECT{left, kTopGap, std::max(left, right), client.bottom - kBottomGap});
        left = std::max(left, right) + kPaneGap;
    }
    return out;
}

Part* partOf(StatusState& st, WPARAM index) {
    const UINT i = LOBYTE(index);
    if (i == SB_SIMPLEID) return &st.simplePart;
    return i < st.parts.size() ? &st.parts[i] : nullptr;
}

// The text's three pieces, split at its tabs.
void drawText(HDC dc, const std::u16string& text, RECT r, UINT type) {
    std::u16string piece[3];
    int at = 0;
    for (char16_t c : text) {
        if (c == u'\t' && !(type & SBT_NOTABPARSING) && at < 2) ++at;
        else piece[at] += c;
    }
    const UINT align[3] = {DT_LEFT, DT_CENTER, DT_RIGHT};
    for (int i = 0; i < 3; ++i) {
        if (piece[i].empty()) continue;
        RECT box = r;
        (void)DrawTextW(dc, piece[i].c_str(), int(piece[i].size()), &box,
                        align[i] | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);  // best effort
    }
}

void paint(HWND h, HDC dc, StatusState& st) {
    RECT client{};
    (void)GetClientRect(h, &client);
    fill(dc, client, GetSysColor(COLOR_3DFACE));
    const std::vector<RECT> places = panes(h, st);
    Pen pen(dc, fontOf(st));
    (void)SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));  // the pen's black, as the face's text is
    for (size_t i = 0; i < places.size(); ++i) {
        const Part& p = st.simple ? st.simplePart : st.parts[i];
        const RECT& r = places[i];
        if (r.right <= r.left) continue;
        if (p.type & SBT_POPOUT) ring(dc, r, GetSysColor(COLOR_3DHILIGHT), GetSysColor(COLOR_3DSHADOW));
        else if (!(p.type & SBT_NOBORDERS)) ring(dc, r, GetSysColor(COLOR_3DSHADOW), GetSysColor(COLOR_3DHILIGHT));
        if (p.type & SBT_OWNERDRAW) continue;  // an owner's picture is not drawn here
        drawText(dc, p.text, RECT{r.left + kTextInset, r.top + 1, r.right - kTextInset, r.bottom - 1}, p.type);
    }
    if (styleOf(h) & SBARS_SIZEGRIP) {
        // Three diagonal ridges in the corner.
        for (int k = 0; k < 3; ++k)
            for (int i = 0; i < 2 + 4 * k; ++i) {
                const int x = client.right - 3 - 4 * k + i - 2, y = client.bottom - 2 - i;
                if (x < client.right && y >= 0)
                    fill(dc, RECT{x, y, x + 1, y + 1}, GetSysColor(i % 4 < 2 ? COLOR_3DSHADOW : COLOR_3DHILIGHT));
            }
    }
}

LRESULT textOf(const Part* p, WPARAM room, LPWSTR out) {
    if (!p) return 0;
    if (out) {
        const size_t n = room ? std::min(p->text.size(), size_t(room) - 1) : p->text.size();
        p->text.copy(out, n);
        out[n] = 0;
    }
    return MAKELONG(WORD(p->text.size()), WORD(p->type & 0xFF00));
}

}  // namespace

std::vector<StatusPaneView> statusPanes(HWND bar) {
    std::vector<StatusPaneView> out;
    StatusState* st = stateAs<StatusState>(bar);
    if (!st) return out;
    const std::vector<RECT> places = panes(bar, *st);
    for (size_t i = 0; i < places.size(); ++i)
        out.push_back(StatusPaneView{places[i], st->simple ? st->simplePart.text : st->parts[i].text});
    return out;
}

LRESULT CALLBACK statusBarProc(HWND h, UINT msg, WPARAM wParam, LPARAM lParam) {
    StatusState* st = stateOf(h);
    if (!st) return DefWindowProcW(h, msg, wParam, lParam);
    switch (msg) {
    case WM_CREATE: {
        const auto* cs = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        if (cs && cs->lpszName && !IS_INTRESOURCE(cs->lpszName)) st->parts[0].text = cs->lpszName;
        autosize(h, *st);
        return 0;
    }
    case SB_SETPARTS: {
        const auto* rights = reinterpret_cast<const int*>(lParam);
        const int n = int(wParam);
        if (!rights || n <= 0 || n > kMaxParts) return FALSE;
        std::vector<Part> parts(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i) {
            parts[size_t(i)].right = rights[i];
            if (size_t(i) < st->parts.size()) {
                parts[size_t(i)].text = st->parts[size_t(i)].text;
                parts[size_t(i)].type = st->parts[size_t(i)].type;
            }
        }
        st->parts = std::move(parts);
        (void)InvalidateRect(h, nullptr, TRUE);
        return TRUE;
    }
    case SB_GETPARTS: {
        auto* rights = reinterpret_cast<int*>(lParam);
        for (size_t i = 0; rights && i < std::min(st->parts.size(), size_t(wParam)); ++i) rights[i] = st->parts[i].right;
        return LRESULT(st->parts.size());
    }
    case SB_SETTEXTW: {
        Part* p = partOf(*st, wParam);
        if (!p) return FALSE;
        p->type = UINT(wParam) & 0xFF00;
        p->text = (p->type & SBT_OWNERDRAW) || !lParam ? std::u16string() : std::u16string(reinterpret_cast<LPCWSTR>(lParam));
        (void)InvalidateRect(h, nullptr, TRUE);
        return TRUE;
    }
    case SB_GETTEXTW: return textOf(partOf(*st, wParam), 0, reinterpret_cast<LPWSTR>(lParam));
    case SB_GETTEXTLENGTHW: return textOf(partOf(*st, wParam), 0, nullptr);
    case SB_SIMPLE: {
        const bool simple = wParam != 0;
        if (simple != st->simple) {
            st->simple = simple;
            (void)InvalidateRect(h, nullptr, TRUE);
        }
        return 0;
    }
    case SB_ISSIMPLE: return st->simple ? TRUE : FALSE;
    case SB_SETMINHEIGHT:
        st->minHeight = std::max(0, int(wParam));
        autosize(h, *st);
        return 0;
    case SB_GETRECT: {
        auto* out = reinterpret_cast<RECT*>(lParam);
        const std::vector<RECT> places = panes(h, *st);
        if (!out || wParam >= places.size()) return FALSE;
        *out = places[wParam];
        return TRUE;
    }
    case SB_GETBORDERS: {
        if (auto* b = reinterpret_cast<int*>(lParam)) {
            b[0] = 0;
            b[1] = kTopGap;
            b[2] = kPaneGap;
        }
        return TRUE;
    }
    case WM_SETTEXT:
        st->parts[0].text = lParam ? reinterpret_cast<LPCWSTR>(lParam) : u"";
        (void)InvalidateRect(h, nullptr, TRUE);
        return DefWindowProcW(h, msg, wParam, lParam);
    case WM_SIZE: autosize(h, *st); return 0;
    case WM_SETFONT:
        st->font = reinterpret_cast<HFONT>(wParam);
        autosize(h, *st);
        return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(st->font);
    case WM_ERASEBKGND: return 1;  // the painting fills the whole client
    default: break;
    }
    return otherControlMessage(STATUSCLASSNAMEW, h, msg, wParam, lParam, [&](HDC dc) { paint(h, dc, *st); });
}

}  // namespace plat::ui::detail
