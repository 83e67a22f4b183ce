// The rebar ("ReBarWindow32"): rows of bands, each holding a child window (a toolbar, a dialog
// bar) after its gripper and title, at the top of its parent across its width. A band with
// RBBS_BREAK starts a new row; in a row each band takes its width (at least its title and its
// child's minimum width) and the last takes what is left; a maximised band takes all its row's
// neighbours leave at their minimum. The rebar places the children in their bands and passes on
// to its parent what they tell it (WM_COMMAND, WM_NOTIFY), as a toolbar in a band tells its frame.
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

constexpr int kGripperWidth = 8;   // the gripper's ridges and the room around them
constexpr int kTitleGap = 4;       // after a band's title
constexpr int kRowPad = 2;         // above and below a band's child
constexpr int kChildRightPad = 2;  // after a band's child
constexpr int kBorder = 2;         // RBS_BANDBORDERS: the etched line between bands and rows

struct Band {
    UINT style = 0;
    std::u16string text;
    HWND child = nullptr;
    UINT cxMinChild = 0, cyMinChild = 0, cx = 0;
    UINT id = 0;
    UINT cyChild = 0, cyMaxChild = 0, cyIntegral = 0, cxIdeal = 0;
    LPARAM lParam = 0;
    UINT cxHeader = 0;
    bool headerSet = false;
    COLORREF fore = CLR_DEFAULT, back = CLR_DEFAULT;
    int image = -1;
    HBITMAP background = nullptr;
};

struct RebarState : WindowState {
    std::vector<Band> bands;
    int height = 0;
    HFONT font = nullptr;
    bool laying = false;  // its own move's WM_SIZE comes while it lays the bands out
};

RebarState* stateOf(HWND h) {
    if (auto* st = stateAs<RebarState>(h)) return st;
    auto fresh = std::make_unique<RebarState>();
    RebarState* raw = fresh.get();
    return setWindowState(h, std::move(fresh)) ? raw : nullptr;
}

DWORD styleOf(HWND h) { return DWORD(GetWindowLongW(h, GWL_STYLE)); }
bool hidden(const Band& b) { return (b.style & RBBS_HIDDEN) != 0; }

size_t visibleCount(const RebarState& st) {
    return size_t(std::count_if(st.bands.begin(), st.bands.end(), [](const Band& b) { return !hidden(b); }));
}

bool hasGripper(const RebarState& st, const Band& b) {
    if (b.style & RBBS_GRIPPERALWAYS) return true;
    return !(b.style & (RBBS_NOGRIPPER | RBBS_FIXEDSIZE)) && visibleCount(st) > 1;
}

int headerOf(const RebarState& st, const Band& b) {
    if (b.headerSet) return int(b.cxHeader);
    int w = hasGripper(st, b) ? kGripperWidth : kRowPad;
    if (!b.text.empty() && !(b.style & RBBS_HIDETITLE)) w += textExtentOfFont(st.font, b.text).cx + kTitleGap;
    return w;
}

int minimumOf(const RebarState& st, const Band& b) { return headerOf(st, b) + int(b.cxMinChild) + kChildRightPad; }

struct Placed {
    RECT band{};
    RECT child{};
    int row = 0;
};

// Each band's place in the rebar's client (empty for a hidden one), and the height all rows take.
std::vector<Placed> layout(HWND h, const RebarState& st, int& height) {
    RECT client{};
    (void)GetClientRect(h, &client);
    const int width = client.right;
    const bool borders = (styleOf(h) & RBS_BANDBORDERS) != 0;
    std::vector<Placed> out(st.bands.size());
    // Rows of visible bands, a break starting each after the first.
    std::vector<std::vector<size_t>> rows;
    for (size_t i = 0; i < st.bands.size(); ++i) {
        if (hidden(st.bands[i])) continue;
        if (rows.empty() || (st.bands[i].style & RBBS_BREAK)) rows.emplace_back();
        rows.back().push_back(i);
    }
    int y = 0;
    for (size_t r = 0; r < rows.size(); ++r) {
        const std::vector<size_t>& row = rows[r];
        std::vector<int> widths;
        int total = 0, rowHeight = 0;
        for (size_t i : row) {
            const Band& b = st.bands[i];
            widths.push_back(std::max(int(b.cx), minimumOf(st, b)));
            total += widths.back();
            rowHeight = std::max(rowHeight, int(b.cyMinChild));
        }
        const int gaps = borders ? kBorder * int(row.size() - 1) : 0;
        // Too wide: the bands give back what they have above their minimum, the last first.
        for (size_t k = row.size(); k-- > 0 && total + gaps > width;) {
            const int give = std::min(total + gaps - width, widths[k] - minimumOf(st, st.bands[row[k]]));
            widths[k] -= give;
            total -= give;
        }
        rowHeight += 2 * kRowPad;
        int x = 0;
        for (size_t k = 0; k < row.size(); ++k) {
            const Band& b = st.bands[row[k]];
            const int right = k + 1 == row.size() ? std::max(x + widths[k], width) : x + widths[k];
            Placed& p = out[row[k]];
            p.row = int(r);
            p.band = RECT{x, y, right, y + rowHeight};
            const int childTop = y + kRowPad + (rowHeight - 2 * kRowPad - int(b.cyMinChild)) / 2;
            p.child = RECT{x + headerOf(st, b), childTop, std::max(x + headerOf(st, b), right - kChildRightPad),
                           childTop + int(b.cyMinChild)};
            x = right + (borders ? kBorder : 0);
        }
        y += rowHeight + (borders && r + 1 < rows.size() ? kBorder : 0);
    }
    height = y;
    return out;
}

void notifyParent(HWND h, UINT code) {
    HWND parent = GetParent(h);
    if (!parent) return;
    NMHDR hdr{h, UINT_PTR(GetDlgCtrlID(h)), code};
    (void)SendMessageW(parent, WM_NOTIFY, hdr.idFrom, reinterpret_cast<LPARAM>(&hdr));  // a notice
}

// The rebar's height from its rows, its place in its parent, then each child in its band.
void relayout(HWND h, RebarState& st) {
    if (st.laying) return;
    st.laying = true;
    int height = 0;
    (void)layout(h, st, height);
    const int before = st.height;
    st.height = height;
    alignBarToParent(h, height, false);
    std::vector<Placed> places = layout(h, st, height);
    for (size_t i = 0; i < st.bands.size(); ++i) {
        const Band& b = st.bands[i];
        if (!b.child || !IsWindow(b.child) || hidden(b)) continue;
        const RECT& c = places[i].child;
        (void)SetWindowPos(b.child, nullptr, c.left, c.top, c.right - c.left, c.bottom - c.top,
                           SWP_NOZORDER | SWP_NOACTIVATE);  // a child of ours
    }
    (void)InvalidateRect(h, nullptr, TRUE);
    st.laying = false;
    if (height != before) notifyParent(h, RBN_HEIGHTCHANGE);
}

// The fields of a record the caller sized (an older record ends earlier).
bool readable(const REBARBANDINFOW* info) { return info && info->cbSize >= REBARBANDINFOW_V3_SIZE; }
bool reaches(const REBARBANDINFOW* info, size_t end) { return info->cbSize >= end; }

void take(HWND h, Band& b, const REBARBANDINFOW& info) {
    const UINT mask = info.fMask;
    if (mask & RBBIM_STYLE) b.style = info.fStyle;
    if (mask & RBBIM_COLORS) {
        b.fore = info.clrFore;
        b.back = info.clrBack;
    }
    if (mask & RBBIM_TEXT) b.text = info.lpText && info.lpText != LPSTR_TEXTCALLBACKW ? info.lpText : u"";
    if (mask & RBBIM_IMAGE) b.image = info.iImage;
    if (mask & RBBIM_CHILD) {
        b.child = info.hwndChild;
        // The band's child becomes the rebar's, as it is on Windows.
        if (b.child && IsWindow(b.child) && GetParent(b.child) != h) (void)SetParent(b.child, h);
    }
    if (mask & RBBIM_CHILDSIZE) {
        b.cxMinChild = info.cxMinChild;
        b.cyMinChild = info.cyMinChild;
        if (reaches(&info, offsetof(REBARBANDINFOW, cyIntegral) + sizeof(UINT))) {
            b.cyChild = info.cyChild;
            b.cyMaxChild = info.cyMaxChild;
            b.cyIntegral = info.cyIntegral;
        }
    }
    if (mask & RBBIM_SIZE) b.cx = info.cx;
    if (mask & RBBIM_BACKGROUND) b.background = info.hbmBack;
    if (mask & RBBIM_ID) b.id = info.wID;
    if ((mask & RBBIM_IDEALSIZE) && reaches(&info, offsetof(REBARBANDINFOW, cxIdeal) + sizeof(UINT))) b.cxIdeal = info.cxIdeal;
    if ((mask & RBBIM_LPARAM) && reaches(&info, offsetof(REBARBANDINFOW, lParam) + sizeof(LPARAM))) b.lParam = info.lParam;
    if ((mask & RBBIM_HEADERSIZE) && reaches(&info, REBARBANDINFOW_V6_SIZE)) {
        b.cxHeader = info.cxHeader;
        b.headerSet = true;
    }
}

void give(const RebarState& st, const Band& b, REBARBANDINFOW& info) {
    const UINT mask = info.fMask;
    if (mask & RBBIM_STYLE) info.fStyle = b.style;
    if (mask & RBBIM_COLORS) {
        info.clrFore = b.fore;
        info.clrBack = b.back;
    }
    if ((mask & RBBIM_TEXT) && info.lpText && info.cch) {
        const size_t n = std::min(b.text.size(), size_t(info.cch) - 1);
        b.text.copy(info.lpText, n);
        info.lpText[n] = 0;
    }
    if (mask & RBBIM_IMAGE) info.iImage = b.image;
    if (mask & RBBIM_CHILD) info.hwndChild = b.child;
    if (mask & RBBIM_CHILDSIZE) {
        info.cxMinChild = b.cxMinChild;
        info.cyMinChild = b.cyMinChild;
        if (reaches(&info, offsetof(REBARBANDINFOW, cyIntegral) + sizeof(UINT))) {
            info.cyChild = b.cyChild;
            info.cyMaxChild = b.cyMaxChild;
            info.cyIntegral = b.cyIntegral;
        }
    }
    if (mask & RBBIM_SIZE) info.cx = b.cx;
    if (mask & RBBIM_BACKGROUND) info.hbmBack = b.background;
    if (mask & RBBIM_ID) info.wID = b.id;
    if ((mask & RBBIM_IDEALSIZE) && reaches(&info, offsetof(REBARBANDINFOW, cxIdeal) + sizeof(UINT))) info.cxIdeal = b.cxIdeal;
    if ((mask & RBBIM_LPARAM) && reaches(&info, offsetof(REBARBANDINFOW, lParam) + sizeof(LPARAM))) info.lParam = b.lParam;
    if ((mask & RBBIM_HEADERSIZE) && reaches(&info, REBARBANDINFOW_V6_SIZE)) info.cxHeader = UINT(headerOf(st, b));
}

void paint(HWND h, HDC dc, RebarState& st) {
    RECT client{};
    (void)GetClientRect(h, &client);
    fill(dc, client, GetSysColor(COLOR_3DFACE));
    int height = 0;
    const std::vector<Placed> places = layout(h, st, height);
    const bool borders = (styleOf(h) & RBS_BANDBORDERS) != 0;
    Pen pen(dc, st.font);
    for (size_t i = 0; i < st.bands.size(); ++i) {
        const Band& b = st.bands[i];
        if (hidden(b)) continue;
        const RECT& r = places[i].band;
        if (borders) {
            // The etched lines after the band and below its row.
            if (r.right < client.right) {
                fill(dc, RECT{r.right, r.top, r.right + 1, r.bottom}, GetSysColor(COLOR_3DSHADOW));
                fill(dc, RECT{r.right + 1, r.top, r.right + 2, r.bottom}, GetSysColor(COLOR_3DHILIGHT));
            }
            if (r.bottom < height) {
                fill(dc, RECT{r.left, r.bottom, r.right, r.bottom + 1}, GetSysColor(COLOR_3DSHADOW));
                fill(dc, RECT{r.left, r.bottom + 1, r.right, r.bottom + 2}, GetSysColor(COLOR_3DHILIGHT));
            }
        }
        int x = r.left + kRowPad;
        if (hasGripper(st, b)) {
            const RECT grip{r.left + 2, r.top + kRowPad, r.left + 5, r.bottom - kRowPad};
            ring(dc, grip, GetSysColor(COLOR_3DHILIGHT), GetSysColor(COLOR_3DSHADOW));
            x = r.left + kGripperWidth;
        }
        if (!b.text.empty() && !(b.style & RBBS_HIDETITLE)) {
            RECT t{x, r.top, places[i].child.left, r.bottom};
            (void)SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));  // the old colour is of no use
            (void)DrawTextW(dc, b.text.c_str(), int(b.text.size()), &t, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
        }
    }
}

// A band of the rebar by index; null past the end.
Band* bandAt(RebarState& st, WPARAM index) { return index < st.bands.size() ? &st.bands[index] : nullptr; }

}  // namespace

LRESULT CALLBACK rebarProc(HWND h, UINT msg, WPARAM wParam, LPARAM lParam) {
    RebarState* st = stateOf(h);
    if (!st) return DefWindowProcW(h, msg, wParam, lParam);
    switch (msg) {
    case WM_CREATE: relayout(h, *st); return 0;
    case RB_INSERTBANDW: {
        const auto* info = reinterpret_cast<const REBARBANDINFOW*>(lParam);
        if (!readable(info)) return FALSE;
        Band b;
        take(h, b, *info);
        const size_t at = int(wParam) < 0 || wParam > st->bands.size() ? st->bands.size() : size_t(wParam);
        st->bands.insert(st->bands.begin() + long(at), b);
        if (b.child && IsWindow(b.child)) (void)ShowWindow(b.child, hidden(b) ? SW_HIDE : SW_SHOWNA);  // was as it was
        relayout(h, *st);
        return TRUE;
    }
    case RB_SETBANDINFOW: {
        const auto* info = reinterpret_cast<const REBARBANDINFOW*>(lParam);
        Band* b = bandAt(*st, wParam);
        if (!b || !readable(info)) return FALSE;
        take(h, *b, *info);
        relayout(h, *st);
        return TRUE;
    }
    case RB_GETBANDINFOW: {
        auto* info = reinterpret_cast<REBARBANDINFOW*>(lParam);
        const Band* b = bandAt(*st, wParam);
        if (!b || !readable(info)) return FALSE;
        give(*st, *b, *info);
        return TRUE;
    }
    case RB_DELETEBAND: {
        Band* b = bandAt(*st, wParam);
        if (!b) return FALSE;
        if (b->child && IsWindow(b->child)) (void)ShowWindow(b->child, SW_HIDE);  // the child stays the caller's
        st->bands.erase(st->bands.begin() + long(wParam));
        relayout(h, *st);
        return TRUE;
    }
    case RB_SHOWBAND: {
        Band* b = bandAt(*st, wParam);
        if (!b) return FALSE;
        b->style = lParam ? (b->style & ~UINT(RBBS_HIDDEN)) : (b->style | RBBS_HIDDEN);
        if (b->child && IsWindow(b->child)) (void)ShowWindow(b->child, lParam ? SW_SHOWNA : SW_HIDE);  // was as it was
        relayout(h, *st);
        return TRUE;
    }
    case RB_MAXIMIZEBAND:
    case RB_MINIMIZEBAND: {
        Band* b = bandAt(*st, wParam);
        if (!b) return 0;
        int height = 0;
        const std::vector<Placed> places = layout(h, *st, height);
        RECT client{};
        (void)GetClientRect(h, &client);
        if (msg == RB_MINIMIZEBAND) {
            b->cx = UINT(minimumOf(*st, *b));
        } else {
            // The others of its row at their minimum, this one the rest.
            int others = 0;
            for (size_t i = 0; i < st->bands.size(); ++i) {
                if (i == wParam || hidden(st->bands[i]) || places[i].row != places[wParam].row) continue;
                st->bands[i].cx = UINT(minimumOf(*st, st->bands[i]));
                others += int(st->bands[i].cx);
            }
            b->cx = UINT(std::max(minimumOf(*st, *b), int(client.right) - others));
        }
        relayout(h, *st);
        return 0;
    }
    case RB_GETBANDCOUNT: return LRESULT(st->bands.size());
    case RB_GETROWCOUNT: {
        int height = 0;
        int rows = 0;
        const std::vector<Placed> places = layout(h, *st, height);
        for (size_t i = 0; i < places.size(); ++i)
            if (!hidden(st->bands[i])) rows = std::max(rows, places[i].row + 1);
        return rows;
    }
    case RB_GETROWHEIGHT: {
        int height = 0;
        const std::vector<Placed> places = layout(h, *st, height);
        return wParam < places.size() ? places[wParam].band.bottom - places[wParam].band.top : 0;
    }
    case RB_GETBARHEIGHT: return st->height;
    case RB_GETRECT: {
        auto* out = reinterpret_cast<RECT*>(lParam);
        int height = 0;
        const std::vector<Placed> places = layout(h, *st, height);
        if (!out || wParam >= places.size()) return FALSE;
        *out = places[wParam].band;
        return TRUE;
    }
    case RB_IDTOINDEX:
        for (size_t i = 0; i < st->bands.size(); ++i)
            if (st->bands[i].id == UINT(wParam)) return LRESULT(i);
        return -1;
    case WM_COMMAND:
    case WM_NOTIFY:
        // What the bands' children tell goes on to the rebar's parent.
        if (HWND parent = GetParent(h)) return SendMessageW(parent, msg, wParam, lParam);
        return 0;
    case WM_SIZE: relayout(h, *st); return 0;
    case WM_SETFONT:
        st->font = reinterpret_cast<HFONT>(wParam);
        relayout(h, *st);
        return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(st->font);
    case WM_ERASEBKGND: return 1;  // the painting fills the whole client
    default: break;
    }
    return otherControlMessage(REBARCLASSNAMEW, h, msg, wParam, lParam, [&](HDC dc) { paint(h, dc, *st); });
}

}  // namespace plat::ui::detail
