// Popup menus without a display: TrackPopupMenuEx tells the window what a shown menu would
// (WM_ENTERMENULOOP, WM_INITMENUPOPUP), keeps where the menu would have opened for the test API,
// and takes the next scripted pick: an item, which is chosen as a click chooses it (posted as
// WM_COMMAND, or answered with TPM_RETURNCMD), or none, which dismisses the menu. With no pick
// scripted the menu is dismissed with one debugger-output line, as a modal loop with no step
// ends: nobody is there to choose.
#include <windows.h>
#include <wingdi.h>
#include <winuser.h>

#include <algorithm>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "driver_hook.h"
#include "menu_items.h"
#include "plat_ui.h"
#include "ui_state.h"
#include "win/plat.h"

namespace plat::ui {

namespace {

std::mutex& popupLock() {
    static std::mutex l;
    return l;
}
std::deque<UINT>& picks() {
    static auto* d = new std::deque<UINT>;
    return *d;
}
std::vector<PopupMenuCall>& calls() {
    static auto* c = new std::vector<PopupMenuCall>;
    return *c;
}

}  // namespace

namespace detail {

bool takePopupPick(UINT& out) {
    std::lock_guard<std::mutex> hold(popupLock());
    if (picks().empty()) return false;
    out = picks().front();
    picks().pop_front();
    return true;
}

namespace {
// The popup menus open now, the innermost last.
std::vector<PopupMenuCall>& openOnes() {
    static auto* v = new std::vector<PopupMenuCall>;
    return *v;
}
}  // namespace

void recordPopupOpen(const PopupMenuCall& call) {
    std::lock_guard<std::mutex> hold(popupLock());
    calls().push_back(call);
    openOnes().push_back(call);
}

void recordPopupResult(UINT chosen, bool refused) {
    std::lock_guard<std::mutex> hold(popupLock());
    if (!openOnes().empty()) openOnes().pop_back();
    if (calls().empty()) return;
    calls().back().picked = chosen;
    calls().back().refused = refused;
}

bool openPopupMenu(PopupMenuCall& out) {
    std::lock_guard<std::mutex> hold(popupLock());
    if (openOnes().empty()) return false;
    out = openOnes().back();
    return true;
}

}  // namespace detail

void setPopupMenuPicks(std::vector<UINT> more) {
    std::lock_guard<std::mutex> hold(popupLock());
    picks().assign(more.begin(), more.end());
}

size_t pendingPopupMenuPicks() {
    std::lock_guard<std::mutex> hold(popupLock());
    return picks().size();
}

std::vector<PopupMenuCall> popupMenuCalls() {
    std::lock_guard<std::mutex> hold(popupLock());
    return calls();
}

void clearPopupMenuCalls() {
    std::lock_guard<std::mutex> hold(popupLock());
    calls().clear();
}

}  // namespace plat::ui

using namespace plat::ui::detail;

namespace {

constexpr int kBorder = 3;         // around the items
constexpr int kItemPad = 4;        // above and below an item's text
constexpr int kSeparatorHeight = 9;
constexpr int kCheckRoom = 20;     // the check mark's column before the texts
constexpr int kAfterText = 20;     // after the longest text, and before its accelerator's text

// The size the menu would take on the screen: its items' texts in the menu font.
SIZE menuSize(HMENU menu) {
    std::vector<MenuEntry> items;
    if (!menuEntries(menu, items)) return SIZE{0, 0};
    NONCLIENTMETRICSW m{};
    m.cbSize = sizeof m;
    HFONT font = SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof m, &m, 0) ? CreateFontIndirectW(&m.lfMenuFont) : nullptr;
    int width = 0, height = 2 * kBorder;
    for (const MenuEntry& e : items) {
        if (e.type & MF_SEPARATOR) {
            height += kSeparatorHeight;
            continue;
        }
        const size_t tab = e.text.find(u'\t');
        const std::u16string label = withoutMarks(e.text.substr(0, tab));
        const SIZE a = textExtentOfFont(font, label);
        const SIZE b = tab == std::u16string::npos ? SIZE{0, 0} : textExtentOfFont(font, e.text.substr(tab + 1));
        width = std::max<int>(width, a.cx + (b.cx ? kAfterText + b.cx : 0));
        height += a.cy + 2 * kItemPad;
    }
    if (font) (void)DeleteObject(font);
    return SIZE{width + kCheckRoom + kAfterText + 2 * kBorder, height};
}

// Where the menu opens: aligned on the point as the flags say, kept off the excluded rectangle
// (below or above it with TPM_VERTICAL, beside it otherwise) and on the screen.
RECT placeMenu(SIZE size, int x, int y, UINT flags, const RECT* exclude) {
    int left = (flags & TPM_RIGHTALIGN) ? x - size.cx : (flags & TPM_CENTERALIGN) ? x - size.cx / 2 : x;
    int top = (flags & TPM_BOTTOMALIGN) ? y - size.cy : (flags & TPM_VCENTERALIGN) ? y - size.cy / 2 : y;
    const int cx = GetSystemMetrics(SM_CXSCREEN), cy = GetSystemMetrics(SM_CYSCREEN);
    auto overlaps = [&](int l, int t) {
        return exclude && l < exclude->right && exclude->left < l + size.cx && t < exclude->bottom && exclude->top < t + size.cy;
    };
    if (overlaps(left, top)) {
        if (flags & TPM_VERTICAL) top = exclude->bottom + size.cy <= cy ? exclude->bottom : exclude->top - size.cy;
        else left = exclude->right + size.cx <= cx ? exclude->right : exclude->left - size.cx;
    }
    // Off the screen's right or bottom edge it opens the other way from the point.
    if (left + size.cx > cx) left = std::max(0, cx - size.cx);
    if (top + size.cy > cy) top = exclude && (flags & TPM_VERTICAL) ? exclude->top - size.cy : y - size.cy;
    left = std::max(0, left);
    top = std::max(0, top);
    return RECT{left, top, left + size.cx, top + size.cy};
}

void report(const std::u16string& line) { OutputDebugStringW((line + u"\n").c_str()); }

// The window told the menu is gone.
void closeLoop(HWND h, bool notify) {
    if (!notify || !IsWindow(h)) return;
    (void)SendMessageW(h, WM_MENUSELECT, MAKEWPARAM(0, 0xFFFF), 0);  // notices
    (void)SendMessageW(h, WM_EXITMENULOOP, TRUE, 0);
}

}  // namespace

extern "C" BOOL WINAPI TrackPopupMenuEx(HMENU hMenu, UINT uFlags, int x, int y, HWND hWnd, LPTPMPARAMS lptpm) {
    if (!IsMenu(hMenu)) return SetLastError(ERROR_INVALID_MENU_HANDLE), FALSE;
    if (!IsWindow(hWnd)) return SetLastError(ERROR_INVALID_WINDOW_HANDLE), FALSE;
    if (lptpm && lptpm->cbSize != sizeof(TPMPARAMS)) return SetLastError(ERROR_INVALID_PARAMETER), FALSE;
    const bool notify = !(uFlags & TPM_NONOTIFY);
    if (notify) {
        (void)SendMessageW(hWnd, WM_ENTERMENULOOP, TRUE, 0);  // notices: their answers mean nothing
        (void)SendMessageW(hWnd, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(hMenu), MAKELPARAM(0, FALSE));
    }
    plat::ui::PopupMenuCall call{};
    call.owner = hWnd;
    call.menu = hMenu;
    call.flags = uFlags;
    call.at = POINT{x, y};
    call.excluded = lptpm != nullptr;
    if (lptpm) call.exclude = lptpm->rcExclude;
    call.placed = placeMenu(menuSize(hMenu), x, y, uFlags, lptpm ? &lptpm->rcExclude : nullptr);
    recordPopupOpen(call);
    // The pick: scripted, or the driver's next step while one drives the program.
    UINT pick = 0;
    bool picked = takePopupPick(pick);
    if (!picked) picked = waitForDriverPick(hWnd, pick);
    UINT chosen = 0;
    if (!picked) {
        report(u"TrackPopupMenuEx: a popup menu opened and no pick is scripted; it is dismissed");
    } else if (pick != 0) {
        MenuPath path;
        if (findCommand(hMenu, pick, path)) {
            for (size_t i = 1; i < path.menus.size() && notify && IsWindow(hWnd); ++i)
                (void)SendMessageW(hWnd, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(path.menus[i]),
                                   MAKELPARAM(path.positions[i - 1], FALSE));
            const UINT state = GetMenuState(path.menus.back(), UINT(path.positions.back()), MF_BYPOSITION);
            if (state != UINT(-1) && !(state & (MF_GRAYED | MF_DISABLED))) {
                chosen = pick;
                if (notify)
                    (void)SendMessageW(hWnd, WM_MENUSELECT, MAKEWPARAM(pick, MF_HILITE | MF_MOUSESELECT),
                                       reinterpret_cast<LPARAM>(path.menus.back()));  // a notice
            }
        }
        if (!chosen)
            report(u"TrackPopupMenuEx: the pick " + plat::fromUtf8(std::to_string(pick)) +
                   u" is no enabled item of the menu; it is dismissed");
    }
    recordPopupResult(chosen, picked && pick != 0 && !chosen);
    closeLoop(hWnd, notify);
    if (uFlags & TPM_RETURNCMD) return BOOL(chosen);
    if (chosen && IsWindow(hWnd)) (void)PostMessageW(hWnd, WM_COMMAND, MAKEWPARAM(chosen, 0), 0);  // alive: checked
    return TRUE;
}

extern "C" BOOL WINAPI TrackPopupMenu(HMENU hMenu, UINT uFlags, int x, int y, int, HWND hWnd, const RECT*) {
    return TrackPopupMenuEx(hMenu, uFlags, x, y, hWnd, nullptr);
}
