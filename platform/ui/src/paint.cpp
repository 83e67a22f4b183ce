// The paint cycle: each window's update region, the WM_PAINT a message loop owes for it, and
// the DC BeginPaint hands out. There is no screen, so no window hides another: a visible
// window's whole client is on view. A paint outside a picture draws into memory of the
// window's size, which goes at EndPaint; a picture hands its own DC to the window it paints.
#include <windows.h>
#include <wingdi.h>
#include <winuser.h>

#include <algorithm>
#include <vector>

#include "plat_gdi_windows.h"
#include "ui_state.h"

namespace plat::ui::detail {

Window::~Window() {
    if (update) (void)DeleteObject(update);  // ours alone
}

namespace {

// Under the lock: the window and all its parents are shown.
bool shownLocked(UiState& s, const Window* w) {
    for (; w; w = findWindow(s, w->parent)) {
        if (!(w->style & WS_VISIBLE)) return false;
        if (!w->parent) return true;
    }
    return false;
}

RECT clientOf(const Window& w) { return clientSize(w); }

HRGN rectRegion(const RECT& r) { return CreateRectRgn(r.left, r.top, r.right, r.bottom); }

bool emptyRegion(HRGN r) {
    RECT box;
    return !r || GetRgnBox(r, &box) == NULLREGION;
}

bool owesPaint(const Window& w) { return w.internalPaint || !emptyRegion(w.update); }

void wake(UiState& s, const Window& w) {
    if (auto q = queueOf(s, w.thread); q && q->wake) (void)SetEvent(q->wake);  // our live event
}

enum class Children { Clipped, All, None };

Children childrenOf(UINT flags) {
    if (flags & RDW_ALLCHILDREN) return Children::All;
    if (flags & RDW_NOCHILDREN) return Children::None;
    return Children::Clipped;
}

// Whether the change of a window's area reaches its children too.
bool reachesChildren(const Window& w, Children mode) {
    return mode == Children::All || (mode == Children::Clipped && !(w.style & WS_CLIPCHILDREN));
}

// Under the lock: the area (client coordinates; null: the whole client) added to the window's
// update region, and to its shown children's where it covers them.
void invalidateLocked(UiState& s, Window& w, HRGN area, bool erase, Children mode) {
    if (!shownLocked(s, &w)) return;
    HRGN part = rectRegion(clientOf(w));
    if (area) (void)CombineRgn(part, part, area, RGN_AND);
    if (!emptyRegion(part)) {
        if (!w.update) w.update = CreateRectRgn(0, 0, 0, 0);
        (void)CombineRgn(w.update, w.update, part, RGN_OR);
        w.erase = w.erase || erase;
        wake(s, w);
        if (reachesChildren(w, mode))
            for (HWND c : w.children) {
                Window* cw = findWindow(s, c);
                if (!cw) continue;
                (void)OffsetRgn(part, -cw->rect.left, -cw->rect.top);
                invalidateLocked(s, *cw, part, erase, mode);
                (void)OffsetRgn(part, cw->rect.left, cw->rect.top);
            }
    }
    (void)DeleteObject(part);
}

// Under the lock: the area (null: all of it) taken out of the window's update region, and out
// of its children's as the mode says.
void validateLocked(UiState& s, Window& w, HRGN area, bool noErase, bool noInternal, Children mode) {
    if (noInternal) w.internalPaint = false;
    if (w.update) {
        if (area)
            (void)CombineRgn(w.update, w.update, area, RGN_DIFF);
        else
            (void)SetRectRgn(w.update, 0, 0, 0, 0);
        if (emptyRegion(w.update)) {
            (void)DeleteObject(w.update);
            w.update = nullptr;
        }
    }
    if (!w.update || noErase) w.erase = false;
    if (mode != Children::All) return;
    for (HWND c : w.children) {
        Window* cw = findWindow(s, c);
        if (!cw) continue;
        if (area) (void)OffsetRgn(area, -cw->rect.left, -cw->rect.top);
        validateLocked(s, *cw, area, noErase, noInternal, mode);
        if (area) (void)OffsetRgn(area, cw->rect.left, cw->rect.top);
    }
}

// Under the lock: the region a paint of the window may draw in, in client coordinates: the
// update area less what clipping keeps out.
HRGN paintClipLocked(UiState& s, const Window& w, HRGN area) {
    HRGN clip = CreateRectRgn(0, 0, 0, 0);
    if (area) (void)CombineRgn(clip, area, nullptr, RGN_COPY);
    auto exclude = [&](const RECT& r) {
        HRGN out = rectRegion(r);
        (void)CombineRgn(clip, clip, out, RGN_DIFF);
        (void)DeleteObject(out);
    };
    if (w.style & WS_CLIPCHILDREN)
        for (HWND c : w.children)
            if (Window* cw = findWindow(s, c); cw && (cw->style & WS_VISIBLE)) exclude(cw->rect);
    if ((w.style & WS_CLIPSIBLINGS) && w.parent)
        if (Window* p = findWindow(s, w.parent))
            // The siblings before it in the list are above it.
            for (HWND c : p->children) {
                if (c == w.handle) break;
                Window* cw = findWindow(s, c);
                if (!cw || !(cw->style & WS_VISIBLE)) continue;
                exclude(RECT{cw->rect.left - w.rect.left, cw->rect.top - w.rect.top, cw->rect.right - w.rect.left,
                             cw->rect.bottom - w.rect.top});
            }
    return clip;
}

// A DC handed out by BeginPaint (or for an erase), given back by endPaint.
struct Handed {
    HDC dc = nullptr;
    HWND window = nullptr;
    HBITMAP bitmap = nullptr;  // the memory it draws into, when it is not a picture's
    HGDIOBJ oldBitmap = nullptr;
    int saved = 0;             // the picture DC's state before, when it is a picture's
    bool screen = false;       // handed out by GetDC: the screen's DC until it is given back
    bool wasScreen = false;
};

std::mutex g_handedLock;
std::vector<Handed>& handed() {
    static auto* v = new std::vector<Handed>;  // DCs of paints not yet ended, of any thread
    return *v;
}

// A DC for painting the window, clipped to `clip` (client coordinates, consumed): the
// picture's when a picture is painting the window, else one over memory of the client's size.
HDC handOut(HWND h, HRGN clip, const RECT& client, bool screen = false) {
    UiState& s = state();
    HDC pictureDc = nullptr;
    {
        std::lock_guard<std::mutex> hold(s.lock);
        if (s.pictureWindow == h) pictureDc = s.pictureDc;
    }
    Handed d;
    d.window = h;
    if (pictureDc) {
        d.dc = pictureDc;
        d.saved = SaveDC(pictureDc);
    } else {
        BITMAPINFO info{};
        info.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), std::max<LONG>(client.right, 1),
                                          -std::max<LONG>(client.bottom, 1), 1, 32, BI_RGB, 0, 0, 0, 0, 0};
        void* bits = nullptr;
        d.bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        d.dc = d.bitmap ? CreateCompatibleDC(nullptr) : nullptr;
        if (!d.dc) {
            if (d.bitmap) (void)DeleteObject(d.bitmap);  // ours, unused
            (void)DeleteObject(clip);
            return nullptr;
        }
        d.oldBitmap = SelectObject(d.dc, d.bitmap);
    }
    // The clip is on the device, where the DC's origin puts the client.
    POINT origin{};
    (void)GetViewportOrgEx(d.dc, &origin);
    (void)OffsetRgn(clip, origin.x, origin.y);
    (void)ExtSelectClipRgn(d.dc, clip, RGN_AND);
    (void)DeleteObject(clip);
    if (screen) {
        d.screen = true;
        d.wasScreen = plat::gdi::setScreenDc(d.dc, true);
    }
    std::lock_guard<std::mutex> hold(g_handedLock);
    handed().push_back(d);
    return d.dc;
}

bool giveBack(HWND h, HDC dc) {
    Handed d;
    {
        std::lock_guard<std::mutex> hold(g_handedLock);
        auto& all = handed();
        // The latest first: a picture's DC may be handed out to one window inside another's paint.
        auto it = std::find_if(all.rbegin(), all.rend(), [&](const Handed& x) { return x.dc == dc && x.window == h; });
        if (it == all.rend()) return false;
        d = *it;
        all.erase(std::next(it).base());
    }
    if (d.screen) (void)plat::gdi::setScreenDc(d.dc, d.wasScreen);
    if (d.bitmap) {
        (void)SelectObject(d.dc, d.oldBitmap);  // the memory back out, so it can go
        (void)DeleteDC(d.dc);
        (void)DeleteObject(d.bitmap);
    } else {
        (void)RestoreDC(d.dc, d.saved);
    }
    return true;
}

// What the window's pending erase needs now: the area to erase, taken from the window (null
// when nothing is to be erased), and its client.
HRGN takeEraseArea(HWND h, RECT& client) {
    UiState& s = state();
    std::lock_guard<std::mutex> hold(s.lock);
    Window* w = findWindow(s, h);
    if (!w || !w->erase || emptyRegion(w->update)) return nullptr;
    w->erase = false;
    client = clientOf(*w);
    return paintClipLocked(s, *w, w->update);
}

// The window's pending erase done at once (GetUpdateRect, RDW_ERASENOW); false when none was.
bool eraseNow(HWND h) {
    RECT client{};
    HRGN area = takeEraseArea(h, client);
    if (!area) return false;
    HDC dc = handOut(h, area, client);
    if (!dc) return false;
    (void)SendMessageW(h, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);  // what it answers is the window's
    (void)giveBack(h, dc);
    return true;
}

// The window and its children as the mode says, parents first (under the lock).
void collect(UiState& s, HWND h, Children mode, std::vector<HWND>& out) {
    Window* w = findWindow(s, h);
    if (!w) return;
    out.push_back(h);
    if (reachesChildren(*w, mode))
        for (HWND c : w->children) collect(s, c, mode, out);
}

// GetDC and ReleaseDC of a window: a DC over its whole client, as a paint's is made (so what a
// picture of the window is painting at the time lands in the picture), given back the same way.
HDC windowDc(HWND h) {
    RECT client{};
    {
        UiState& s = state();
        std::lock_guard<std::mutex> hold(s.lock);
        Window* w = findWindow(s, h);
        if (!w) return nullptr;
        client = clientOf(*w);
    }
    // A window's DC is the screen's: its compatible bitmaps are the screen's.
    return handOut(h, rectRegion(client), client, true);
}

const bool g_windowDcsRegistered = (plat::gdi::setWindowDcs(windowDc, giveBack), true);

bool sendPaintIfOwed(HWND h) {
    {
        UiState& s = state();
        std::lock_guard<std::mutex> hold(s.lock);
        Window* w = findWindow(s, h);
        if (!w || emptyRegion(w->update)) return false;
    }
    (void)SendMessageW(h, WM_PAINT, 0, 0);  // a paint's answer means nothing
    return true;
}

}  // namespace

bool owedPaint(UiState& s, DWORD thread, HWND filter, MSG& out) {
    if (filter == reinterpret_cast<HWND>(-1)) return false;  // thread messages only
    // Handles count up and a parent is made before its children, so the table's order puts
    // parents first.
    for (const auto& [k, w] : s.windows) {
        if (w->thread != thread || (filter && w->handle != filter) || !owesPaint(*w) || !shownLocked(s, w.get()))
            continue;
        out = MSG{};
        out.hwnd = w->handle;
        out.message = WM_PAINT;
        out.time = DWORD(nowMs());
        return true;
    }
    return false;
}

void exposeWindow(HWND h) {
    (void)RedrawWindow(h, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);  // a dead one has nothing
}

void paintIntoPicture(HWND h, HDC dc) {
    UiState& s = state();
    HRGN kept = nullptr;
    bool keptErase = false, keptInternal = false;
    HWND outerWindow;
    HDC outerDc;
    {
        std::lock_guard<std::mutex> hold(s.lock);
        Window* w = findWindow(s, h);
        if (!w) return;
        kept = w->update;
        keptErase = w->erase;
        keptInternal = w->internalPaint;
        w->update = rectRegion(clientOf(*w));
        w->erase = true;
        w->internalPaint = false;
        outerWindow = s.pictureWindow;
        outerDc = s.pictureDc;
        s.pictureWindow = h;
        s.pictureDc = dc;
    }
    (void)SendMessageW(h, WM_PAINT, 0, 0);  // drawn; the answer means nothing
    std::lock_guard<std::mutex> hold(s.lock);
    s.pictureWindow = outerWindow;
    s.pictureDc = outerDc;
    // What the window's own loop was owed stays owed: the picture painted for itself.
    if (Window* w = findWindow(s, h)) {
        if (w->update) (void)DeleteObject(w->update);
        w->update = kept;
        w->erase = keptErase;
        w->internalPaint = keptInternal;
    } else if (kept) {
        (void)DeleteObject(kept);
    }
}

}  // namespace plat::ui::detail

using namespace plat::ui::detail;

extern "C" BOOL WINAPI RedrawWindow(HWND hWnd, const RECT* lprcUpdate, HRGN hrgnUpdate, UINT flags) {
    UiState& s = state();
    const Children mode = childrenOf(flags);
    std::vector<HWND> now;
    {
        std::lock_guard<std::mutex> hold(s.lock);
        std::vector<Window*> targets;
        if (hWnd) {
            Window* w = findWindow(s, hWnd);
            if (!w) {
                SetLastError(ERROR_INVALID_WINDOW_HANDLE);
                return FALSE;
            }
            targets.push_back(w);
        } else {
            // The desktop: every top-level window.
            for (const auto& [k, w] : s.windows)
                if (!w->parent) targets.push_back(w.get());
        }
        HRGN area = nullptr;
        if (hrgnUpdate) {
            area = CreateRectRgn(0, 0, 0, 0);
            if (CombineRgn(area, hrgnUpdate, nullptr, RGN_COPY) == ERROR) {
                (void)DeleteObject(area);
                SetLastError(ERROR_INVALID_HANDLE);
                return FALSE;
            }
        } else if (lprcUpdate) {
            area = rectRegion(*lprcUpdate);
        }
        for (Window* w : targets) {
            if (flags & RDW_INVALIDATE) invalidateLocked(s, *w, area, (flags & RDW_ERASE) != 0, mode);
            // A paint owed with no area of its own.
            if ((flags & RDW_INTERNALPAINT) && shownLocked(s, w)) {
                w->internalPaint = true;
                wake(s, *w);
            }
            if (flags & RDW_VALIDATE)
                validateLocked(s, *w, area, (flags & RDW_NOERASE) != 0, (flags & RDW_NOINTERNALPAINT) != 0, mode);
            else if (flags & (RDW_NOERASE | RDW_NOINTERNALPAINT)) {
                if (flags & RDW_NOERASE) w->erase = false;
                if (flags & RDW_NOINTERNALPAINT) w->internalPaint = false;
            }
            if (flags & (RDW_UPDATENOW | RDW_ERASENOW)) collect(s, w->handle, mode, now);
        }
        if (area) (void)DeleteObject(area);
    }
    for (HWND h : now) {
        if (!IsWindow(h)) continue;
        if (flags & RDW_UPDATENOW)
            (void)sendPaintIfOwed(h);  // nothing owed is no matter
        else
            (void)eraseNow(h);
    }
    return TRUE;
}

extern "C" BOOL WINAPI InvalidateRect(HWND hWnd, const RECT* lpRect, BOOL bErase) {
    return RedrawWindow(hWnd, lpRect, nullptr, RDW_INVALIDATE | (bErase ? RDW_ERASE : 0));
}

extern "C" BOOL WINAPI InvalidateRgn(HWND hWnd, HRGN hRgn, BOOL bErase) {
    return RedrawWindow(hWnd, nullptr, hRgn, RDW_INVALIDATE | (bErase ? RDW_ERASE : 0));
}

extern "C" BOOL WINAPI ValidateRect(HWND hWnd, const RECT* lpRect) {
    return RedrawWindow(hWnd, lpRect, nullptr, RDW_VALIDATE | RDW_NOCHILDREN);
}

extern "C" BOOL WINAPI ValidateRgn(HWND hWnd, HRGN hRgn) {
    return RedrawWindow(hWnd, nullptr, hRgn, RDW_VALIDATE | RDW_NOCHILDREN);
}

extern "C" BOOL WINAPI GetUpdateRect(HWND hWnd, LPRECT lpRect, BOOL bErase) {
    RECT box{};
    {
        UiState& s = state();
        std::lock_guard<std::mutex> hold(s.lock);
        Window* w = findWindow(s, hWnd);
        if (!w) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return FALSE;
        }
        if (w->update) (void)GetRgnBox(w->update, &box);
    }
    if (lpRect) *lpRect = box;
    if (box.left >= box.right || box.top >= box.bottom) return FALSE;
    if (bErase) (void)eraseNow(hWnd);  // whether one was pending is no matter
    return TRUE;
}

extern "C" int WINAPI GetUpdateRgn(HWND hWnd, HRGN hRgn, BOOL bErase) {
    int kind;
    {
        UiState& s = state();
        std::lock_guard<std::mutex> hold(s.lock);
        Window* w = findWindow(s, hWnd);
        if (!w) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return ERROR;
        }
        kind = w->update ? CombineRgn(hRgn, w->update, nullptr, RGN_COPY)
                         : (SetRectRgn(hRgn, 0, 0, 0, 0) ? NULLREGION : ERROR);
    }
    if (kind != ERROR && kind != NULLREGION && bErase) (void)eraseNow(hWnd);  // whether one was pending is no matter
    return kind;
}

extern "C" BOOL WINAPI UpdateWindow(HWND hWnd) {
    if (!IsWindow(hWnd)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    (void)sendPaintIfOwed(hWnd);  // nothing owed is no matter
    return TRUE;
}

extern "C" HDC WINAPI BeginPaint(HWND hWnd, LPPAINTSTRUCT lpPaint) {
    if (!lpPaint) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    UiState& s = state();
    HRGN clip;
    RECT client{}, bounds{};
    bool erase;
    {
        std::lock_guard<std::mutex> hold(s.lock);
        Window* w = findWindow(s, hWnd);
        if (!w) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return nullptr;
        }
        // The window is valid from here: what it invalidates while it paints is owed again.
        client = clientOf(*w);
        HRGN area = w->update;
        w->update = nullptr;
        w->internalPaint = false;
        erase = w->erase && area;
        w->erase = false;
        if (area) {
            HRGN inside = rectRegion(client);
            (void)CombineRgn(area, area, inside, RGN_AND);
            (void)DeleteObject(inside);
            (void)GetRgnBox(area, &bounds);
        }
        clip = paintClipLocked(s, *w, area);
        if (area) (void)DeleteObject(area);
    }
    HDC dc = handOut(hWnd, clip, client);
    if (!dc) return nullptr;
    *lpPaint = PAINTSTRUCT{};
    lpPaint->hdc = dc;
    lpPaint->rcPaint = bounds;
    // The window erases itself when WM_ERASEBKGND left the background to it.
    if (erase) lpPaint->fErase = SendMessageW(hWnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0) ? FALSE : TRUE;
    return dc;
}

extern "C" BOOL WINAPI EndPaint(HWND hWnd, const PAINTSTRUCT* lpPaint) {
    if (!lpPaint || !giveBack(hWnd, lpPaint->hdc)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return TRUE;
}
