// Window classes: each module registers its own, CS_GLOBALCLASS ones serve every module, and the
// system classes are built in. A class is looked up as Windows does for CreateWindowExW: the
// module's own first, then the global ones, then the system's, so a module may shadow a system
// class and may superclass one (GetClassInfoExW, a new name and procedure, RegisterClassExW).
#include <windows.h>
#include <winuser.h>

#include <string>

#include "host_windows.h"
#include "ui_state.h"

namespace plat::ui::detail {

namespace {

char16_t fold(char16_t c) { return (c >= u'a' && c <= u'z') ? char16_t(c - u'a' + u'A') : c; }

bool sameName(const std::u16string& a, LPCWSTR b) {
    size_t i = 0;
    for (; b[i]; ++i)
        if (i >= a.size() || fold(a[i]) != fold(b[i])) return false;
    return i == a.size();
}

// A name given as an atom, or as "#nnnnn", which Windows reads as the same integer atom.
ATOM integerAtom(LPCWSTR name) {
    if (IS_INTRESOURCE(name)) return ATOM(reinterpret_cast<ULONG_PTR>(name));
    if (name[0] != u'#' || !name[1]) return 0;
    unsigned v = 0;
    for (LPCWSTR p = name + 1; *p; ++p) {
        if (*p < u'0' || *p > u'9' || v > 0xFFFF) return 0;
        v = v * 10 + unsigned(*p - u'0');
    }
    return v > 0 && v <= 0xFFFF ? ATOM(v) : 0;
}

bool matches(const WindowClass& c, LPCWSTR name) {
    const ATOM atom = integerAtom(name);
    if (atom) return c.atom == atom;
    return sameName(c.name, name);
}

HINSTANCE moduleOrProcess(HINSTANCE instance) { return instance ? instance : GetModuleHandleW(nullptr); }

struct SystemClassRow {
    const char16_t* name;
    ATOM atom;  // 0: one from the table of registered names
    UINT style;
    WNDPROC proc;
    int wndExtra;
};

// The classes every process has. Controls add their rows here as they are built.
const SystemClassRow kSystemClasses[] = {
    {u"#32770", 0x8002, CS_DBLCLKS | CS_SAVEBITS, DefDlgProcW, DLGWINDOWEXTRA},
    {u"Button", 0, CS_DBLCLKS | CS_PARENTDC | CS_HREDRAW | CS_VREDRAW, buttonProc, 2 * int(sizeof(LONG_PTR))},
    {u"Edit", 0, CS_DBLCLKS | CS_PARENTDC, editProc, 2 * int(sizeof(LONG_PTR))},
    {u"Static", 0, CS_DBLCLKS | CS_PARENTDC, staticProc, 2 * int(sizeof(LONG_PTR))},
    {u"ListBox", 0, CS_DBLCLKS | CS_PARENTDC, listBoxProc, int(sizeof(LONG_PTR))},
    {u"ScrollBar", 0, CS_DBLCLKS | CS_PARENTDC | CS_HREDRAW | CS_VREDRAW, scrollBarProc, int(sizeof(LONG_PTR))},
    {u"ComboBox", 0, CS_DBLCLKS | CS_PARENTDC | CS_HREDRAW | CS_VREDRAW, comboBoxProc, int(sizeof(LONG_PTR))},
    // The common controls (up-down, trackbar, list view, tree view, tab, tooltips) join here.
    {u"msctls_updown32", 0, CS_HREDRAW | CS_VREDRAW, upDownProc, int(sizeof(LONG_PTR))},
    {u"msctls_trackbar32", 0, CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW, trackbarProc, int(sizeof(LONG_PTR))},
    {u"msctls_progress32", 0, CS_HREDRAW | CS_VREDRAW, progressProc, int(sizeof(LONG_PTR))},
    {u"SysDateTimePick32", 0, CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW, dateTimeProc, int(sizeof(LONG_PTR))},
    {u"SysTreeView32", 0, CS_DBLCLKS, treeViewProc, int(sizeof(LONG_PTR))},
    {u"SysTabControl32", 0, CS_DBLCLKS | CS_PARENTDC | CS_HREDRAW | CS_VREDRAW, tabControlProc, int(sizeof(LONG_PTR))},
    {u"tooltips_class32", 0, CS_DBLCLKS | CS_SAVEBITS, tooltipProc, int(sizeof(LONG_PTR))},
    {u"SysListView32", 0, CS_DBLCLKS, listViewProc, int(sizeof(LONG_PTR))},
    {u"SysHeader32", 0, CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW, headerProc, int(sizeof(LONG_PTR))},
    {u"ToolbarWindow32", 0, CS_DBLCLKS, toolbarProc, int(sizeof(LONG_PTR))},
    {u"ReBarWindow32", 0, CS_DBLCLKS, rebarProc, int(sizeof(LONG_PTR))},
    {u"msctls_statusbar32", 0, CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW, statusBarProc, int(sizeof(LONG_PTR))},
};

std::map<std::u16string, ATOM>& atomsByName();
std::u16string folded(LPCWSTR name);

// Under the lock, as every caller is: the first call also takes the atoms of the system classes
// without a fixed one from the table of registered names.
const std::vector<std::shared_ptr<WindowClass>>& systemClasses(UiState& s) {
    static const auto* classes = [&s] {
        auto* list = new std::vector<std::shared_ptr<WindowClass>>;
        for (const SystemClassRow& row : kSystemClasses) {
            auto c = std::make_shared<WindowClass>();
            c->atom = row.atom;
            if (!c->atom) {
                auto atom = atomsByName().find(folded(row.name));
                if (atom == atomsByName().end()) atom = atomsByName().emplace(folded(row.name), s.nextAtom++).first;
                c->atom = atom->second;
            }
            c->name = row.name;
            c->style = row.style;
            c->proc = row.proc;
            c->wndExtra = row.wndExtra;
            c->system = true;
            list->push_back(std::move(c));
        }
        return list;
    }();
    return *classes;
}

// Atoms of registered names, one per name in any case, as the atom table gives them.
std::map<std::u16string, ATOM>& atomsByName() {
    static auto* atoms = new std::map<std::u16string, ATOM>;
    return *atoms;
}

std::u16string folded(LPCWSTR name) {
    std::u16string out;
    for (; *name; ++name) out.push_back(fold(*name));
    return out;
}

std::shared_ptr<WindowClass> findClassFor(UiState& s, LPCWSTR name, HINSTANCE instance, bool exactModule) {
    if (!name) return nullptr;
    for (const auto& c : s.classes)
        if (instance && c->instance == instance && matches(*c, name)) return c;
    if (exactModule) return nullptr;
    for (const auto& c : s.classes)
        if ((c->style & CS_GLOBALCLASS) && matches(*c, name)) return c;
    for (const auto& c : systemClasses(s))
        if (matches(*c, name)) return c;
    return nullptr;
}

}  // namespace

std::shared_ptr<WindowClass> findClass(UiState& s, LPCWSTR name, HINSTANCE instance) {
    return findClassFor(s, name, moduleOrProcess(instance), false);
}

std::u16string classNameText(LPCWSTR name) {
    if (!name) return u"(null)";
    if (IS_INTRESOURCE(name)) return u"#" + [&] {
        std::u16string digits;
        for (unsigned v = unsigned(reinterpret_cast<ULONG_PTR>(name)); v || digits.empty(); v /= 10)
            digits.insert(digits.begin(), char16_t(u'0' + v % 10));
        return digits;
    }();
    return name;
}

}  // namespace plat::ui::detail

using namespace plat::ui::detail;

extern "C" ATOM WINAPI RegisterClassExW(const WNDCLASSEXW* wc) {
    if (!wc || wc->cbSize != sizeof(WNDCLASSEXW) || !wc->lpszClassName || IS_INTRESOURCE(wc->lpszClassName) ||
        !wc->lpszClassName[0] || wc->cbWndExtra < 0 || wc->cbClsExtra < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    UiState& s = state();
    std::lock_guard<std::mutex> hold(s.lock);
    const HINSTANCE instance = moduleOrProcess(wc->hInstance);
    for (const auto& c : s.classes)
        if (c->instance == instance && sameName(c->name, wc->lpszClassName)) {
            SetLastError(ERROR_CLASS_ALREADY_EXISTS);
            return 0;
        }
    auto c = std::make_shared<WindowClass>();
    const std::u16string key = folded(wc->lpszClassName);
    auto atom = atomsByName().find(key);
    if (atom == atomsByName().end()) atom = atomsByName().emplace(key, s.nextAtom++).first;
    c->atom = atom->second;
    c->name = wc->lpszClassName;
    c->style = wc->style;
    c->proc = wc->lpfnWndProc;
    c->clsExtra = wc->cbClsExtra;
    c->wndExtra = wc->cbWndExtra;
    c->instance = instance;
    c->icon = wc->hIcon;
    c->cursor = wc->hCursor;
    c->background = wc->hbrBackground;
    c->menuName = wc->lpszMenuName;
    c->iconSmall = wc->hIconSm;
    s.classes.push_back(c);
    return c->atom;
}

extern "C" BOOL WINAPI UnregisterClassW(LPCWSTR lpClassName, HINSTANCE hInstance) {
    UiState& s = state();
    std::lock_guard<std::mutex> hold(s.lock);
    const HINSTANCE instance = moduleOrProcess(hInstance);
    for (auto it = s.classes.begin(); it != s.classes.end(); ++it) {
        if ((*it)->instance != instance || !lpClassName || !matches(**it, lpClassName)) continue;
        if ((*it)->windows) {
            SetLastError(ERROR_CLASS_HAS_WINDOWS);
            return FALSE;
        }
        s.classes.erase(it);
        return TRUE;
    }
    SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
    return FALSE;
}

extern "C" BOOL WINAPI GetClassInfoExW(HINSTANCE hInstance, LPCWSTR lpszClass, LPWNDCLASSEXW lpwcx) {
    if (!lpwcx) {
        SetLastError(ERROR_NOACCESS);
        return FALSE;
    }
    UiState& s = state();
    std::lock_guard<std::mutex> hold(s.lock);
    // A null module asks for the system's classes (and the global ones), not the process's own.
    std::shared_ptr<WindowClass> c = findClassFor(s, lpszClass, hInstance, false);
    if (!c) {
        SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
        return FALSE;
    }
    lpwcx->style = c->style;
    lpwcx->lpfnWndProc = c->proc;
    lpwcx->cbClsExtra = c->clsExtra;
    lpwcx->cbWndExtra = c->wndExtra;
    lpwcx->hInstance = c->instance;
    lpwcx->hIcon = c->icon;
    lpwcx->hCursor = c->cursor;
    lpwcx->hbrBackground = c->background;
    lpwcx->lpszMenuName = c->menuName;
    lpwcx->lpszClassName = lpszClass;
    lpwcx->hIconSm = c->iconSmall;
    return c->atom;
}

extern "C" int WINAPI GetClassNameW(HWND hWnd, LPWSTR lpClassName, int nMaxCount) {
    std::u16string name;
    {
        UiState& s = state();
        std::lock_guard<std::mutex> hold(s.lock);
        if (Window* w = findWindow(s, hWnd)) name = w->cls->name;
    }
    // Another process's window: its class as that process publishes it.
    PublishedWindow remote;
    if (name.empty() && findPublished(hWnd, remote)) name = remote.className;
    if (name.empty()) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    if (!lpClassName || nMaxCount <= 0) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    const size_t n = std::min(name.size(), size_t(nMaxCount - 1));
    name.copy(lpClassName, n);
    lpClassName[n] = 0;
    return int(n);
}
