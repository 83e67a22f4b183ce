// The window table: every window the process made, by handle, with its class, thread, parent
// chain, slots, text and state. Handles count up and are never reused. Creation and destruction
// send what Windows sends, in its order, with the table unlocked while procedures run.
#include <windows.h>
#include <winuser.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "host_windows.h"
#include "menu_items.h"
#include "mouse.h"
#include "remote_messages.h"
#include "ui_state.h"
#include "win/plat.h"

namespace plat::ui::detail {

namespace {
std::atomic<UiState*> g_made{nullptr};
}  // namespace

UiState& state() {
    static auto* s = [] {
        auto* made = new UiState;
        g_made = made;
        return made;
    }();
    return *s;
}

UiState* madeState() { return g_made.load(); }

Window* findWindow(UiState& s, HWND h) {
    auto it = s.windows.find(key(h));
    return it == s.windows.end() ? nullptr : it->second.get();
}

bool setStoredText(HWND h, LPCWSTR text) {
    UiState& s = state();
    bool topLevel = false;
    {
        std::lock_guard<std::mutex> hold(s.lock);
        Window* w = findWindow(s, h);
        if (!w) return false;
        w->text = text ? text : u"";
        topLevel = !w->parent;
    }
    if (topLevel) publishTopLevels();  // its title as other processes find it
    return true;
}

bool storedText(HWND h, std::u16string& out) {
    UiState& s = state();
    std::lock_guard<std::mutex> hold(s.lock);
    Window* w = findWindow(s, h);
    if (!w) return false;
    out = w->text;
    return true;
}

WindowState* windowState(HWND h) {
    UiState& s = state();
    std::lock_guard<std::mutex> hold(s.lock);
    Window* w = findWindow(s, h);
    return w ? w->state.get() : nullptr;
}

std::vector<HWND> childrenOf(HWND h) {
    UiState& s = state();
    std::lock_guard<std::mutex> hold(s.lock);
    Window* w = findWindow(s, h);
    return w ? w->children : std::vector<HWND>{};
}

bool placeChildInZOrder(HWND child, bool top) {
    UiState& s = state();
    std::lock_guard<std::mutex> hold(s.lock);
    Window* w = findWindow(s, child);
    Window* p = w && w->parent ? findWindow(s, w->parent) : nullptr;
    if (!p) return false;
    auto& siblings = p->children;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), child), siblings.end());
    if (top) siblings.insert(siblings.begin(), child);
    else siblings.push_back(child);
    return true;
}

bool setWindowState(HWND h, std::unique_ptr<WindowState> st) {
    std::unique_ptr<WindowState> old;
    UiState& s = state();
    std::lock_guard<std::mutex> hold(s.lock);
    Window* w = findWindow(s, h);
    if (!w) return false;
    old = std::move(w->state);
    w->state = std::move(st);
    return true;
}

}  // namespace plat::ui::detail

using namespace plat::ui::detail;

namespace {

Window* liveOrFail(UiState& s, HWND h) {
    Window* w = findWindow(s, h);
    if (!w) SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return w;
}

// The top-level window above h (h itself when it is one).
Window* rootOf(UiState& s, Window* w) {
    while (w->parent) {
        Window* up = findWindow(s, w->parent);
        if (!up) break;
        w = up;
    }
    return w;
}

// The window and everything below it, parents before their children, marked as going.
void markSubtree(UiState& s, HWND h, std::vector<HWND>& order) {
    Window* w = findWindow(s, h);
    if (!w) return;
    w->destroying = true;
    order.push_back(h);
    for (HWND c : w->children) markSubtree(s, c, order);
}

// Removes the record; what pointed to it (parent's list, owned windows' owner) forgets it.
void removeRecord(UiState& s, HWND h) {
    Window* w = findWindow(s, h);
    if (!w) return;
    if (Window* p = findWindow(s, w->parent)) {
        auto& siblings = p->children;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), h), siblings.end());
    }
    for (auto& [k, other] : s.windows)
        if (other->owner == h) other->owner = nullptr;
    if (w->cls->windows) --w->cls->windows;
    forgetWindowMessages(s, h);
    forgetPlace(s, h);
    s.windows.erase(key(h));
}

// WM_NCDESTROY bottom up: the children (also any made while the window was going) first.
void finalDestroy(HWND h) {
    UiState& s = state();
    for (;;) {
        HWND child = nullptr;
        {
            std::lock_guard<std::mutex> hold(s.lock);
            Window* w = findWindow(s, h);
            if (!w) return;
            if (!w->children.empty()) child = w->children.front();
        }
        if (!child) break;
        finalDestroy(child);
        std::lock_guard<std::mutex> hold(s.lock);
        // A child the procedure could not let go (another thread's) leaves the list anyway.
        if (Window* w = findWindow(s, h)) {
            auto& kids = w->children;
            if (!kids.empty() && kids.front() == child) {
                if (Window* c = findWindow(s, child)) c->parent = nullptr;
                kids.erase(kids.begin());
            }
        }
    }
    (void)SendMessageW(h, WM_NCDESTROY, 0, 0);  // its answer means nothing
    forgetMouseWindow(h);
    HMENU menus[2] = {nullptr, nullptr};
    bool topLevel = false;
    {
        std::lock_guard<std::mutex> hold(s.lock);
        if (Window* w = findWindow(s, h)) {
            menus[0] = std::exchange(w->menu, nullptr);
            menus[1] = std::exchange(w->systemMenu, nullptr);
            topLevel = !(w->style & WS_CHILD) && !w->parent;
        }
        removeRecord(s, h);
    }
    if (topLevel) publishTopLevels();
    // A window takes its menu bar and system menu with it.
    for (HMENU m : menus)
        if (m) destroyMenuTree(m);
}

bool slotValue(const Window& w, int index, size_t width, LONG_PTR& out) {
    switch (index) {
    case GWLP_WNDPROC: out = reinterpret_cast<LONG_PTR>(w.proc); return true;
    case GWLP_HINSTANCE: out = reinterpret_cast<LONG_PTR>(w.instance); return true;
    case GWLP_HWNDPARENT: out = reinterpret_cast<LONG_PTR>(w.parent ? w.parent : w.owner); return true;
    case GWLP_ID: out = w.id; return true;
    case GWL_STYLE: out = LONG_PTR(LONG(w.style)); return true;
    case GWL_EXSTYLE: out = LONG_PTR(LONG(w.exStyle)); return true;
    case GWLP_USERDATA: out = w.userData; return true;
    default: break;
    }
    if (index < 0 || size_t(index) + width > w.extra.size()) return false;
    if (width == sizeof(LONG_PTR)) {
        std::memcpy(&out, w.extra.data() + index, width);
    } else {
        LONG v;
        std::memcpy(&v, w.extra.data() + index, width);
        out = v;
    }
    return true;
}

bool setSlot(Window& w, int index, size_t width, LONG_PTR value) {
    switch (index) {
    case GWLP_WNDPROC: w.proc = reinterpret_cast<WNDPROC>(value); return true;
    case GWLP_HINSTANCE: w.instance = reinterpret_cast<HINSTANCE>(value); return true;
    case GWLP_HWNDPARENT:
        // Changes the owner of a top-level window; a child keeps its parent.
        if (!w.parent) w.owner = reinterpret_cast<HWND>(value);
        return true;
    case GWLP_ID: w.id = value; return true;
    case GWL_STYLE: w.style = DWORD(value); return true;
    case GWL_EXSTYLE: w.exStyle = DWORD(value); return true;
    case GWLP_USERDATA: w.userData = value; return true;
    default: break;
    }
    if (index < 0 || size_t(index) + width > w.extra.size()) return false;
    if (width == sizeof(LONG_PTR)) {
        std::memcpy(w.extra.data() + index, &value, width);
    } else {
        const LONG v = LONG(value);
        std::memcpy(w.extra.data() + index, &v, width);
    }
    return true;
}

// The 32-bit calls cannot carry the pointer-sized slots on this 64-bit ABI.
bool pointerOnly(int index) { return index == GWLP_WNDPROC || index == GWLP_HINSTANCE || index == GWLP_HWNDPARENT; }

int defaultPlace(int v) { return v == CW_USEDEFAULT ? 0 : v; }

}  // namespace

extern "C" HWND WINAPI CreateWindowExW(DWORD dwExStyle, LPCWSTR lpClassName, LPCWSTR lpWindowName, DWORD dwStyle,
                                       int X, int Y, int nWidth, int nHeight, HWND hWndParent, HMENU hMenu,
                                       HINSTANCE hInstance, LPVOID lpParam) {
    UiState& s = state();
    std::unique_lock<std::mutex> hold(s.lock);
    (void)currentQueue(s);  // the thread's windows take their posted messages there
    const bool child = (dwStyle & WS_CHILD) != 0;
    HWND owner = nullptr;
    if (hWndParent) {
        Window* p = liveOrFail(s, hWndParent);
        if (!p) return nullptr;
        if (!child) owner = rootOf(s, p)->handle;
    } else if (child) {
        SetLastError(ERROR_TLW_WITH_WSCHILD);
        return nullptr;
    }
    if (!lpClassName) {
        SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
        return nullptr;
    }
    std::shared_ptr<WindowClass> cls = findClass(s, lpClassName, hInstance);
    if (!cls) {
        SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
        return nullptr;
    }

    const std::string root = plat::hostRoot().string();
    if (s.nextHandle >= s.handleLimit || s.handleRoot != root) {
        // A new block: the first, one used up, or the first of another host root's.
        const uintptr_t base = takeHandleBlock();
        s.nextHandle = base + 0x10;
        s.handleLimit = base + kHandleBlockSpan;
        s.handleRoot = root;
    }
    const HWND h = handleOf(s.nextHandle);
    s.nextHandle += 4;
    auto w = std::make_unique<Window>();
    w->handle = h;
    w->cls = cls;
    w->proc = cls->proc;
    w->style = dwStyle;
    w->exStyle = dwExStyle;
    w->parent = child ? hWndParent : nullptr;
    w->owner = owner;
    w->instance = hInstance;
    w->id = child ? reinterpret_cast<LONG_PTR>(hMenu) : 0;
    if (!child && hMenu && IsMenu(hMenu)) w->menu = hMenu;
    w->rect = RECT{defaultPlace(X), defaultPlace(Y), defaultPlace(X) + defaultPlace(nWidth),
                   defaultPlace(Y) + defaultPlace(nHeight)};
    w->client = RECT{0, 0, w->rect.right - w->rect.left, w->rect.bottom - w->rect.top};
    w->thread = GetCurrentThreadId();
    w->extra.assign(size_t(cls->wndExtra), 0);
    if (child) findWindow(s, hWndParent)->children.push_back(h);
    ++cls->windows;
    Window& made = *w;
    s.windows.emplace(key(h), std::move(w));
    if (!child) placeNewTopLevel(s, made);
    const bool classMenu = !child && !hMenu && cls->menuName;
    hold.unlock();
    if (classMenu) {
        // The class's menu, loaded for each window of it as Windows does.
        // Nothing has run on the window yet, so it is still there to take it.
        HMENU loaded = LoadMenuW(cls->instance, cls->menuName);
        hold.lock();
        if (Window* fresh = findWindow(s, h)) fresh->menu = loaded;
        hold.unlock();
    }

    CREATESTRUCTW cs{lpParam, hInstance, hMenu,   hWndParent, nHeight,    nWidth,
                     Y,       X,         LONG(dwStyle), lpWindowName, lpClassName, dwExStyle};
    if (!SendMessageW(h, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs))) {
        finalDestroy(h);
        return nullptr;
    }
    recalcClient(h);  // WM_NCCALCSIZE comes between WM_NCCREATE and WM_CREATE, as on Windows
    if (SendMessageW(h, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
        (void)DestroyWindow(h);  // creation failed either way; the caller learns it from null
        return nullptr;
    }
    if (!IsWindow(h)) return nullptr;
    exposeWindow(h);  // a window made shown owes all its paint
    if (!child) {
        // Other processes of the host root see it, and may message it.
        serveRemoteMessages();
        publishTopLevels();
    }
    return h;
}

extern "C" BOOL WINAPI DestroyWindow(HWND hWnd) {
    UiState& s = state();
    std::vector<HWND> owned;
    {
        std::lock_guard<std::mutex> hold(s.lock);
        Window* w = liveOrFail(s, hWnd);
        if (!w) return FALSE;
        if (w->thread != GetCurrentThreadId()) {
            SetLastError(ERROR_ACCESS_DENIED);
            return FALSE;
        }
        if (w->destroying) return TRUE;  // already on its way, from a WM_DESTROY further up
        w->destroying = true;
        for (const auto& [k, other] : s.windows)
            if (other->owner == hWnd && !other->destroying) owned.push_back(other->handle);
    }
    // Owned windows go first and whole, as on Windows.
    for (HWND o : owned) (void)DestroyWindow(o);  // one of another thread stays, ownerless

    std::vector<HWND> order;
    {
        std::lock_guard<std::mutex> hold(s.lock);
        markSubtree(s, hWnd, order);
    }
    for (HWND h : order)
        if (IsWindow(h)) (void)SendMessageW(h, WM_DESTROY, 0, 0);  // its answer means nothing
    finalDestroy(hWnd);
    return TRUE;
}

extern "C" BOOL WINAPI IsWindow(HWND hWnd) {
    {
        UiState& s = state();
        std::lock_guard<std::mutex> hold(s.lock);
        if (findWindow(s, hWnd)) return TRUE;
    }
    // A top-level window of another live process of the host root.
    PublishedWindow remote;
    return findPublished(hWnd, remote) ? TRUE : FALSE;
}

extern "C" HWND WINAPI GetAncestor(HWND hwnd, UINT gaFlags) {
    UiState& s = state();
    std::lock_guard<std::mutex> hold(s.lock);
    Window* w = findWindow(s, hwnd);
    if (!w) return nullptr;
    switch (gaFlags) {
    case GA_PARENT: return w->parent;
    case GA_ROOT: return rootOf(s, w)->handle;
    case GA_ROOTOWNER: {
        w = rootOf(s, w);
        while (Window* up = findWindow(s, w->owner)) w = rootOf(s, up);
        return w->handle;
    }
    default: return nullptr;
    }
}

extern "C" HWND WINAPI GetParent(HWND hWnd) {
    UiState& s = state();
    std::lock_guard<std::mutex> hold(s.lock);
    Window* w = liveOrFail(s, hWnd);
    if (!w) return nullptr;
    if (w->style & WS_CHILD) return w->parent;
    return (w->style & WS_POPUP) ? w->owner : nullptr;
}

extern "C" HWND WINAPI SetParent(HWND hWndChild, HWND hWndNewParent) {
    UiState& s = state();
    std::lock_guard<std::mutex> hold(s.lock);
    Window* w = liveOrFail(s, hWndChild);
    if (!w) return nullptr;
    Window* to = hWndNewParent ? liveOrFail(s, hWndNewParent) : nullptr;
    if (hWndNewParent && !to) return nullptr;
    // A window cannot go below itself.
    for (Window* up = to; up; up = findWindow(s, up->parent))
        if (up == w) return SetLastError(ERROR_INVALID_PARAMETER), nullptr;
    if (!(w->style & WS_CHILD) || !to) {
        // Only child windows move between parents here; a top-level window keeps its place.
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    const HWND old = w->parent;
    if (Window* p = findWindow(s, old)) std::erase(p->children, hWndChild);
    w->parent = hWndNewParent;
    to->children.push_back(hWndChild);
    // Its place stays the same number of pixels from its new parent's client, as on Windows.
    return old;
}

extern "C" BOOL WINAPI AttachThreadInput(DWORD idAttach, DWORD idAttachTo, BOOL) {
    if (idAttach == 0 || idAttachTo == 0 || idAttach == idAttachTo) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}

extern "C" DWORD WINAPI GetWindowThreadProcessId(HWND hWnd, LPDWORD lpdwProcessId) {
    {
        UiState& s = state();
        std::lock_guard<std::mutex> hold(s.lock);
        if (Window* w = findWindow(s, hWnd)) {
            if (lpdwProcessId) *lpdwProcessId = GetCurrentProcessId();
            return w->thread;
        }
    }
    PublishedWindow remote;
    if (!findPublished(hWnd, remote)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    if (lpdwProcessId) *lpdwProcessId = remote.process;
    return remote.thread;
}

extern "C" LONG_PTR WINAPI GetWindowLongPtrW(HWND hWnd, int nIndex) {
    UiState& s = state();
    std::lock_guard<std::mutex> hold(s.lock);
    Window* w = liveOrFail(s, hWnd);
    if (!w) return 0;
    LONG_PTR v = 0;
    if (!slotValue(*w, nIndex, sizeof(LONG_PTR), v)) SetLastError(ERROR_INVALID_INDEX);
    return v;
}

extern "C" LONG_PTR WINAPI SetWindowLongPtrW(HWND hWnd, int nIndex, LONG_PTR dwNewLong) {
    UiState& s = state();
    std::lock_guard<std::mutex> hold(s.lock);
    Window* w = liveOrFail(s, hWnd);
    if (!w) return 0;
    LONG_PTR old = 0;
    if (!slotValue(*w, nIndex, sizeof(LONG_PTR), old) || !setSlot(*w, nIndex, sizeof(LONG_PTR), dwNewLong)) {
        SetLastError(ERROR_INVALID_INDEX);
        return 0;
    }
    return old;
}

extern "C" LONG WINAPI GetWindowLongW(HWND hWnd, int nIndex) {
    UiState& s = state();
    std::lock_guard<std::mutex> hold(s.lock);
    Window* w = liveOrFail(s, hWnd);
    if (!w) return 0;
    LONG_PTR v = 0;
    if (pointerOnly(nIndex) || !slotValue(*w, nIndex, sizeof(LONG), v)) {
        SetLastError(ERROR_INVALID_INDEX);
        return 0;
    }
    return LONG(v);
}

extern "C" LONG WINAPI SetWindowLongW(HWND hWnd, int nIndex, LONG dwNewLong) {
    UiState& s = state();
    std::lock_guard<std::mutex> hold(s.lock);
    Window* w = liveOrFail(s, hWnd);
    if (!w) return 0;
    LONG_PTR old = 0;
    if (pointerOnly(nIndex) || !slotValue(*w, nIndex, sizeof(LONG), old) ||
        !setSlot(*w, nIndex, sizeof(LONG), dwNewLong)) {
        SetLastError(ERROR_INVALID_INDEX);
        return 0;
    }
    return LONG(old);
}

extern "C" HWND WINAPI GetDlgItem(HWND hDlg, int nIDDlgItem) {
    UiState& s = state();
    std::lock_guard<std::mutex> hold(s.lock);
    Window* w = liveOrFail(s, hDlg);
    if (!w) return nullptr;
    for (HWND c : w->children) {
        Window* cw = findWindow(s, c);
        // Ids are compared as the 32-bit values dialog items carry.
        if (cw && INT(cw->id) == nIDDlgItem) return c;
    }
    SetLastError(ERROR_CONTROL_ID_NOT_FOUND);
    return nullptr;
}

extern "C" int WINAPI GetDlgCtrlID(HWND hWnd) {
    UiState& s = state();
    std::lock_guard<std::mutex> hold(s.lock);
    Window* w = liveOrFail(s, hWnd);
    return w ? int(w->id) : 0;
}

extern "C" LRESULT WINAPI SendDlgItemMessageW(HWND hDlg, int nIDDlgItem, UINT Msg, WPARAM wParam, LPARAM lParam) {
    HWND item = GetDlgItem(hDlg, nIDDlgItem);
    return item ? SendMessageW(item, Msg, wParam, lParam) : 0;
}

extern "C" BOOL WINAPI SetWindowTextW(HWND hWnd, LPCWSTR lpString) {
    if (!IsWindow(hWnd)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    return SendMessageW(hWnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(lpString)) ? TRUE : FALSE;
}

extern "C" int WINAPI GetWindowTextW(HWND hWnd, LPWSTR lpString, int nMaxCount) {
    if (!lpString || nMaxCount <= 0) return 0;
    lpString[0] = 0;
    if (!isLocalWindow(hWnd)) {
        // Another process's window: its title as that process publishes it.
        PublishedWindow remote;
        if (!findPublished(hWnd, remote)) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return 0;
        }
        const size_t n = std::min(remote.title.size(), size_t(nMaxCount - 1));
        remote.title.copy(lpString, n);
        lpString[n] = 0;
        return int(n);
    }
    return int(SendMessageW(hWnd, WM_GETTEXT, WPARAM(nMaxCount), reinterpret_cast<LPARAM>(lpString)));
}

extern "C" int WINAPI GetWindowTextLengthW(HWND hWnd) {
    if (!isLocalWindow(hWnd)) {
        PublishedWindow remote;
        if (!findPublished(hWnd, remote)) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return 0;
        }
        return int(remote.title.size());
    }
    return int(SendMessageW(hWnd, WM_GETTEXTLENGTH, 0, 0));
}

extern "C" BOOL WINAPI EnableWindow(HWND hWnd, BOOL bEnable) {
    UiState& s = state();
    bool wasDisabled;
    {
        std::lock_guard<std::mutex> hold(s.lock);
        Window* w = liveOrFail(s, hWnd);
        if (!w) return FALSE;
        wasDisabled = (w->style & WS_DISABLED) != 0;
        if (wasDisabled == !bEnable) return wasDisabled;
        if (bEnable)
            w->style &= ~DWORD(WS_DISABLED);
        else
            w->style |= WS_DISABLED;
    }
    (void)SendMessageW(hWnd, WM_ENABLE, bEnable ? TRUE : FALSE, 0);  // a notice; its answer means nothing
    return wasDisabled;
}

extern "C" BOOL WINAPI IsWindowEnabled(HWND hWnd) {
    UiState& s = state();
    std::lock_guard<std::mutex> hold(s.lock);
    Window* w = liveOrFail(s, hWnd);
    return w && !(w->style & WS_DISABLED) ? TRUE : FALSE;
}

namespace {

// What a show command does to a window's state beside showing it.
enum class Shape { keep, normal, minimized, maximized };

Shape shapeOf(int nCmdShow) {
    switch (nCmdShow) {
    case SW_SHOWNORMAL:
    case SW_SHOWNOACTIVATE:
    case SW_RESTORE:
    case SW_SHOWDEFAULT: return Shape::normal;
    case SW_SHOWMINIMIZED:
    case SW_MINIMIZE:
    case SW_SHOWMINNOACTIVE:
    case SW_FORCEMINIMIZE: return Shape::minimized;
    case SW_SHOWMAXIMIZED: return Shape::maximized;
    default: return Shape::keep;
    }
}

// Where a minimised window lies: off the screen, as Windows puts it.
constexpr int kMinimizedAt = -32000, kMinimizedWidth = 160, kMinimizedHeight = 28;

// A maximised window fills the work area, its sizing frame just outside it.
RECT maximizedPlace(DWORD style) {
    RECT work{};
    (void)SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);  // always answered
    const int f = (style & WS_THICKFRAME) ? GetSystemMetrics(SM_CXFRAME) : 0;
    return RECT{work.left - f, work.top - f, work.right + f, work.bottom + f};
}

}  // namespace

extern "C" BOOL WINAPI ShowWindow(HWND hWnd, int nCmdShow) {
    if (!isLocalWindow(hWnd)) {
        // Another process's window: that process shows it, on the window's own thread.
        PublishedWindow remote;
        LRESULT wasVisible = 0;
        const RemoteStatus st = findPublished(hWnd, remote)
                                    ? remoteRequest(remote, RemoteKind::show, 0, WPARAM(nCmdShow), 0, INFINITE, false, false, wasVisible)
                                    : RemoteStatus::noWindow;
        if (st != RemoteStatus::done) SetLastError(remoteError(st));
        return st == RemoteStatus::done && wasVisible ? TRUE : FALSE;
    }
    UiState& s = state();
    const bool show = nCmdShow != SW_HIDE;
    Shape shape = shapeOf(nCmdShow);
    bool wasVisible;
    bool reshape = false;
    RECT place{};
    {
        std::lock_guard<std::mutex> hold(s.lock);
        Window* w = liveOrFail(s, hWnd);
        if (!w) return FALSE;
        wasVisible = (w->style & WS_VISIBLE) != 0;
        const bool minimized = (w->style & WS_MINIMIZE) != 0, maximized = (w->style & WS_MAXIMIZE) != 0;
        // Restoring a window minimised from maximised gives it back maximised.
        if (shape == Shape::normal && minimized && w->restoreMaximized && nCmdShow == SW_RESTORE) shape = Shape::maximized;
        const bool child = (w->style & WS_CHILD) != 0;
        if (!child && shape != Shape::keep) {
            const Shape now = minimized ? Shape::minimized : maximized ? Shape::maximized : Shape::normal;
            if (shape != now) {
                reshape = true;
                if (now == Shape::normal) w->normal = w->rect;
                w->style &= ~DWORD(WS_MINIMIZE | WS_MAXIMIZE);
                if (shape == Shape::minimized) {
                    w->restoreMaximized = now == Shape::maximized;
                    w->style |= WS_MINIMIZE;
                    place = RECT{kMinimizedAt, kMinimizedAt, kMinimizedAt + kMinimizedWidth, kMinimizedAt + kMinimizedHeight};
                } else if (shape == Shape::maximized) {
                    w->style |= WS_MAXIMIZE;
                    place = maximizedPlace(w->style);
                } else {
                    w->restoreMaximized = false;
                    place = w->normal;
                }
            }
        }
        if (wasVisible == show && !reshape) return wasVisible;
    }
    // The window learns of it before it changes, as on Windows.
    if (wasVisible != show)
        (void)SendMessageW(hWnd, WM_SHOWWINDOW, show ? TRUE : FALSE, 0);  // a notice; its answer means nothing
    // Then as SetWindowPos shows and hides, so what it covered or uncovers is painted; the
    // commands that show without activating leave the foreground as it is.
    const bool activates = show && nCmdShow != SW_SHOWNA && nCmdShow != SW_SHOWNOACTIVATE &&
                           nCmdShow != SW_SHOWMINNOACTIVE && nCmdShow != SW_MINIMIZE && nCmdShow != SW_FORCEMINIMIZE;
    const UINT placing = reshape ? SWP_FRAMECHANGED : (SWP_NOMOVE | SWP_NOSIZE);
    (void)SetWindowPos(hWnd, nullptr, place.left, place.top, place.right - place.left, place.bottom - place.top,
                       placing | SWP_NOZORDER | (activates ? 0 : SWP_NOACTIVATE) |
                           (wasVisible == show ? 0 : show ? SWP_SHOWWINDOW : SWP_HIDEWINDOW));  // a window gone meanwhile is no matter
    return wasVisible;
}

extern "C" BOOL WINAPI IsIconic(HWND hWnd) {
    {
        UiState& s = state();
        std::lock_guard<std::mutex> hold(s.lock);
        if (Window* w = findWindow(s, hWnd)) return (w->style & WS_MINIMIZE) ? TRUE : FALSE;
    }
    PublishedWindow remote;
    return findPublished(hWnd, remote) && remote.iconic ? TRUE : FALSE;
}

extern "C" BOOL WINAPI IsZoomed(HWND hWnd) {
    UiState& s = state();
    std::lock_guard<std::mutex> hold(s.lock);
    Window* w = findWindow(s, hWnd);
    return w && (w->style & WS_MAXIMIZE) ? TRUE : FALSE;
}

extern "C" BOOL WINAPI IsWindowVisible(HWND hWnd) {
    {
        UiState& s = state();
        std::lock_guard<std::mutex> hold(s.lock);
        Window* w = findWindow(s, hWnd);
        if (w) {
            for (; w; w = findWindow(s, w->parent)) {
                if (!(w->style & WS_VISIBLE)) return FALSE;
                if (!w->parent) return TRUE;
            }
            return FALSE;
        }
    }
    PublishedWindow remote;
    return findPublished(hWnd, remote) && remote.visible ? TRUE : FALSE;
}
