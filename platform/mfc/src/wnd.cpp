// Window objects over their handles. Each thread keeps a map of the handles its objects hold; a
// window of one of the library's classes is attached to the object CreateEx makes it for at its
// first message, any other window is subclassed once it exists. Every message then goes through
// AfxWndProc to the object's WindowProc, its message map (OnWndMsg) and, unless a handler took
// it, the window's default handling.
#include "afx_state.h"

#include "mfc_state.h"

#include <algorithm>
#include <cassert>
#include <cstdio>
#include <mutex>
#include <set>
#include <string>

namespace afx {

ThreadState::~ThreadState() {
    // The thread is ending: its objects let their handles go without destroying anything.
    for (auto& [h, w] : temporaryWindows) w->m_hWnd = nullptr;
    for (auto& [h, m] : temporaryMenus) m->m_hMenu = nullptr;
}

ThreadState& state() {
    thread_local ThreadState s;
    return s;
}

}  // namespace afx

using afx::state;

// --- Classes ---
const WCHAR _afxWnd[] = {'A', 'f', 'x', 'W', 'n', 'd', 0};
const WCHAR _afxWndFrameOrView[] = {'A', 'f', 'x', 'F', 'r', 'a', 'm', 'e', 'O', 'r', 'V', 'i', 'e', 'w', 0};
const WCHAR _afxWndControlBar[] = {'A', 'f', 'x', 'C', 'o', 'n', 't', 'r', 'o', 'l', 'B', 'a', 'r', 0};

BOOL AfxRegisterClass(WNDCLASSEXW* lpWndClass) {
    WNDCLASSEXW existing{};
    existing.cbSize = sizeof existing;
    if (GetClassInfoExW(lpWndClass->hInstance, lpWndClass->lpszClassName, &existing)) return TRUE;
    lpWndClass->cbSize = sizeof(WNDCLASSEXW);
    return RegisterClassExW(lpWndClass) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

namespace afx {

LPCWSTR registeredClass(LPCWSTR base, UINT style, HBRUSH background, HICON icon) {
    static std::mutex lock;
    static std::set<std::basic_string<WCHAR>> names;
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.style = style;
    wc.lpfnWndProc = &AfxWndProc;
    wc.hInstance = AfxGetInstanceHandle();
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.hbrBackground = background;
    wc.hIcon = icon;
    wc.lpszClassName = base;
    std::lock_guard<std::mutex> hold(lock);
    if (!AfxRegisterClass(&wc)) return nullptr;
    return names.insert(base).first->c_str();
}

}  // namespace afx

LPCWSTR AfxRegisterWndClass(UINT nClassStyle, HCURSOR hCursor, HBRUSH hbrBackground, HICON hIcon) {
    char name[96];
    std::snprintf(name, sizeof name, "Afx:%p:%x:%p:%p:%p", static_cast<void*>(AfxGetInstanceHandle()), nClassStyle,
                  static_cast<void*>(hCursor), static_cast<void*>(hbrBackground), static_cast<void*>(hIcon));
    std::basic_string<WCHAR> wide(name, name + std::strlen(name));
    static std::mutex lock;
    static std::set<std::basic_string<WCHAR>> names;
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.style = nClassStyle;
    wc.lpfnWndProc = &AfxWndProc;
    wc.hInstance = AfxGetInstanceHandle();
    wc.hCursor = hCursor;
    wc.hbrBackground = hbrBackground;
    wc.hIcon = hIcon;
    wc.lpszClassName = wide.c_str();
    std::lock_guard<std::mutex> hold(lock);
    if (!AfxRegisterClass(&wc)) return nullptr;
    return names.insert(wide).first->c_str();
}

// --- Command targets ---
IMPLEMENT_DYNAMIC(CCmdTarget, CObject)

const AFX_MSGMAP* CCmdTarget::GetThisMessageMap() {
    static const AFX_MSGMAP_ENTRY entries[] = {{0, 0, 0, 0, AfxSig_end, nullptr}};
    static const AFX_MSGMAP map = {nullptr, &entries[0]};
    return &map;
}
const AFX_MSGMAP* CCmdTarget::GetMessageMap() const { return GetThisMessageMap(); }

const AFX_MSGMAP_ENTRY* CCmdTarget::FindMessageEntry(UINT message) const {
    for (const AFX_MSGMAP* map = GetMessageMap(); map; map = map->pfnGetBaseMap ? map->pfnGetBaseMap() : nullptr) {
        for (const AFX_MSGMAP_ENTRY* e = map->lpEntries; e->nSig != AfxSig_end; ++e) {
            if (e->nCode != 0 || e->nID != 0) continue;
            if (e->nMessage != 0xC000 && e->nSig < AfxSig_vv) continue;  // a command's entry
            if (e->nMessage == message && message < 0xC000) return e;
            if (e->nMessage == 0xC000 && message >= 0xC000 && *reinterpret_cast<const UINT*>(e->nSig) == message)
                return e;
        }
    }
    return nullptr;
}

BOOL CCmdTarget::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
    UINT message = WM_COMMAND, code = 0xFFFF;
    if (nCode != CN_UPDATE_COMMAND_UI) {
        message = HIWORD(UINT(nCode)) ? HIWORD(UINT(nCode)) : WM_COMMAND;
        code = LOWORD(UINT(nCode));
    }
    for (const AFX_MSGMAP* map = GetMessageMap(); map; map = map->pfnGetBaseMap ? map->pfnGetBaseMap() : nullptr) {
        for (const AFX_MSGMAP_ENTRY* e = map->lpEntries; e->nSig != AfxSig_end; ++e) {
            if (e->nMessage != message || e->nCode != code || nID < e->nID || nID > e->nLastID) continue;
            if (e->nSig > AfxSigNotify_RANGE) continue;  // a window message's entry
            if (pHandlerInfo) {
                pHandlerInfo->pTarget = this;
                pHandlerInfo->pmf = e->pfn;
                return TRUE;
            }
            switch (e->nSig) {
            case AfxSigCmd_v: (this->*AfxHandlerAs<void (CCmdTarget::*)()>(e->pfn))(); return TRUE;
            case AfxSigCmd_b: return (this->*AfxHandlerAs<BOOL (CCmdTarget::*)(UINT)>(e->pfn))(nID);
            case AfxSigCmd_RANGE: (this->*AfxHandlerAs<void (CCmdTarget::*)(UINT)>(e->pfn))(nID); return TRUE;
            case AfxSigCmdUI: {
                CCmdUI* ui = static_cast<CCmdUI*>(pExtra);
                if (!ui) return FALSE;
                ui->m_bContinueRouting = FALSE;
                (this->*AfxHandlerAs<void (CCmdTarget::*)(CCmdUI*)>(e->pfn))(ui);
                return !ui->m_bContinueRouting;
            }
            case AfxSigNotify_v: {
                AFX_NOTIFY* notify = static_cast<AFX_NOTIFY*>(pExtra);
                if (!notify) return FALSE;
                (this->*AfxHandlerAs<void (CCmdTarget::*)(NMHDR*, LRESULT*)>(e->pfn))(notify->pNMHDR,
                                                                                           notify->pResult);
                return TRUE;
            }
            case AfxSigNotify_RANGE: {
                AFX_NOTIFY* notify = static_cast<AFX_NOTIFY*>(pExtra);
                if (!notify) return FALSE;
                (this->*AfxHandlerAs<void (CCmdTarget::*)(UINT, NMHDR*, LRESULT*)>(e->pfn))(nID, notify->pNMHDR,
                                                                                                 notify->pResult);
                return TRUE;
            }
            default: break;
            }
        }
    }
    return FALSE;
}

void CCmdTarget::BeginWaitCursor() { (void)SetCursor(LoadCursorW(nullptr, IDC_WAIT)); }
void CCmdTarget::EndWaitCursor() { (void)SetCursor(LoadCursorW(nullptr, IDC_ARROW)); }
void CCmdTarget::RestoreWaitCursor() { BeginWaitCursor(); }

// --- Command user interface ---
void CCmdUI::Enable(BOOL bOn) {
    if (m_pMenu) {
        if (!m_pSubMenu)
            (void)m_pMenu->EnableMenuItem(m_nIndex, MF_BYPOSITION | (bOn ? MF_ENABLED : (MF_DISABLED | MF_GRAYED)));
    } else if (m_pOther) {
        // A control losing its enabled state must not keep the focus.
        if (!bOn && ::GetFocus() == m_pOther->m_hWnd) {
            if (HWND parent = ::GetParent(m_pOther->m_hWnd))
                (void)::SendMessageW(parent, WM_NEXTDLGCTL, 0, 0);
        }
        (void)m_pOther->EnableWindow(bOn);
    }
    m_bEnableChanged = TRUE;
}

void CCmdUI::SetCheck(int nCheck) {
    if (m_pMenu) {
        if (!m_pSubMenu) (void)m_pMenu->CheckMenuItem(m_nIndex, MF_BYPOSITION | (nCheck ? MF_CHECKED : MF_UNCHECKED));
    } else if (m_pOther && (::SendMessageW(m_pOther->m_hWnd, WM_GETDLGCODE, 0, 0) & DLGC_BUTTON)) {
        (void)m_pOther->SendMessage(BM_SETCHECK, WPARAM(nCheck), 0);
    }
}

void CCmdUI::SetRadio(BOOL bOn) { SetCheck(bOn ? 1 : 0); }

void CCmdUI::SetText(LPCWSTR lpszText) {
    // A menu item keeps the text of its resource: the windowing layer has no call that renames one.
    if (m_pMenu || !m_pOther || !lpszText) return;
    CString now;
    m_pOther->GetWindowText(now);
    if (now != lpszText) m_pOther->SetWindowText(lpszText);
}

BOOL CCmdUI::DoUpdate(CCmdTarget* pTarget, BOOL bDisableIfNoHndler) {
    if (!pTarget) return FALSE;
    m_bEnableChanged = FALSE;
    const BOOL answered = pTarget->OnCmdMsg(m_nID, CN_UPDATE_COMMAND_UI, this, nullptr);
    if (bDisableIfNoHndler && !m_bEnableChanged) {
        AFX_CMDHANDLERINFO info{};
        Enable(pTarget->OnCmdMsg(m_nID, CN_COMMAND, this, &info));
    }
    return answered;
}

namespace {

// Records what an update handler says of a command, for the check before it runs.
class CTestCmdUI : public CCmdUI {
public:
    void Enable(BOOL bOn) override {
        m_bEnabled = bOn;
        m_bEnableChanged = TRUE;
    }
    void SetCheck(int) override {}
    void SetRadio(BOOL) override {}
    void SetText(LPCWSTR) override {}
    BOOL m_bEnabled = TRUE;
};

// A dialog control's state through its update handler.
class CControlCmdUI : public CCmdUI {};

bool isPushButton(HWND h) {
    const LRESULT code = ::SendMessageW(h, WM_GETDLGCODE, 0, 0);
    return (code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) != 0;
}

}  // namespace

// --- Window objects and the handle map ---
IMPLEMENT_DYNCREATE(CWnd, CCmdTarget)

BEGIN_MESSAGE_MAP(CWnd, CCmdTarget)
ON_WM_NCDESTROY()
END_MESSAGE_MAP()

CWnd::~CWnd() {
    if (m_hWnd && FromHandlePermanent(m_hWnd) == this) (void)DestroyWindow();
    if (m_hWnd && FromHandlePermanent(m_hWnd) == this) (void)Detach();
}

CWnd* CWnd::FromHandlePermanent(HWND hWnd) {
    if (!hWnd) return nullptr;
    auto& map = state().permanentWindows;
    const auto it = map.find(hWnd);
    return it == map.end() ? nullptr : it->second;
}

CWnd* CWnd::FromHandle(HWND hWnd) {
    if (!hWnd) return nullptr;
    if (CWnd* w = FromHandlePermanent(hWnd)) return w;
    auto& temps = state().temporaryWindows;
    auto& slot = temps[hWnd];
    if (!slot) {
        slot = std::make_unique<CWnd>();
        slot->m_hWnd = hWnd;
    }
    return slot.get();
}

void CWnd::DeleteTempMap() {
    auto& temps = state().temporaryWindows;
    for (auto& [h, w] : temps) w->m_hWnd = nullptr;
    temps.clear();
    auto& menus = state().temporaryMenus;
    for (auto& [h, m] : menus) m->m_hMenu = nullptr;
    menus.clear();
}

BOOL CWnd::Attach(HWND hWndNew) {
    if (!hWndNew || m_hWnd) return FALSE;
    auto& s = state();
    // A temporary object of the handle gives way to this one.
    if (auto it = s.temporaryWindows.find(hWndNew); it != s.temporaryWindows.end()) {
        it->second->m_hWnd = nullptr;
        s.temporaryWindows.erase(it);
    }
    s.permanentWindows[hWndNew] = this;
    m_hWnd = hWndNew;
    return TRUE;
}

HWND CWnd::Detach() {
    HWND h = m_hWnd;
    if (h) {
        auto& map = state().permanentWindows;
        if (auto it = map.find(h); it != map.end() && it->second == this) map.erase(it);
    }
    m_hWnd = nullptr;
    return h;
}

BOOL CWnd::SubclassWindow(HWND hWnd) {
    if (!Attach(hWnd)) return FALSE;
    const WNDPROC old = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&AfxWndProc)));
    if (!old) {
        (void)Detach();
        return FALSE;
    }
    if (old != &AfxWndProc) m_pfnSuper = old;
    return TRUE;
}

BOOL CWnd::SubclassDlgItem(UINT nID, CWnd* pParent) {
    HWND control = pParent ? ::GetDlgItem(pParent->m_hWnd, int(nID)) : nullptr;
    return control && SubclassWindow(control);
}

HWND CWnd::UnsubclassWindow() {
    if (m_hWnd && m_pfnSuper)
        (void)SetWindowLongPtrW(m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_pfnSuper));
    m_pfnSuper = nullptr;
    return Detach();
}

CWnd* AfxDlgItem::Object() const { return CWnd::FromHandle(m_hWnd); }
AfxParentWnd::AfxParentWnd(const CWnd* pWnd) : m_hWnd(pWnd ? pWnd->m_hWnd : nullptr) {}

// --- Creation ---
BOOL CWnd::PreCreateWindow(CREATESTRUCTW& cs) {
    if (!cs.lpszClass) {
        cs.lpszClass = afx::registeredClass(_afxWnd, CS_DBLCLKS, nullptr, nullptr);
        if (!cs.lpszClass) return FALSE;
    }
    return TRUE;
}

BOOL CWnd::CreateEx(DWORD dwExStyle, LPCWSTR lpszClassName, LPCWSTR lpszWindowName, DWORD dwStyle, int x, int y,
                    int nWidth, int nHeight, HWND hWndParent, HMENU nIDorHMenu, LPVOID lpParam) {
    assert(!m_hWnd && "a window object makes one window");
    CREATESTRUCTW cs{};
    cs.dwExStyle = dwExStyle;
    cs.lpszClass = lpszClassName;
    cs.lpszName = lpszWindowName;
    cs.style = LONG(dwStyle);
    cs.x = x;
    cs.y = y;
    cs.cx = nWidth;
    cs.cy = nHeight;
    cs.hwndParent = hWndParent;
    cs.hMenu = nIDorHMenu;
    cs.hInstance = AfxGetInstanceHandle();
    cs.lpCreateParams = lpParam;
    if (!PreCreateWindow(cs)) {
        PostNcDestroy();
        return FALSE;
    }
    auto& s = state();
    CWnd* outer = s.creating;
    s.creating = this;
    const HWND h = CreateWindowExW(cs.dwExStyle, cs.lpszClass, cs.lpszName, DWORD(cs.style), cs.x, cs.y, cs.cx, cs.cy,
                                   cs.hwndParent, cs.hMenu, cs.hInstance, cs.lpCreateParams);
    const bool unattached = s.creating == this;
    s.creating = outer;
    if (!h) return FALSE;
    // A window of another module's class: its messages come to the object from now on.
    if (unattached && !m_hWnd) return SubclassWindow(h);
    return TRUE;
}

BOOL CWnd::CreateEx(DWORD dwExStyle, LPCWSTR lpszClassName, LPCWSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                    CWnd* pParentWnd, UINT nID, LPVOID lpParam) {
    return CreateEx(dwExStyle, lpszClassName, lpszWindowName, dwStyle, rect.left, rect.top, rect.right - rect.left,
                    rect.bottom - rect.top, pParentWnd ? pParentWnd->m_hWnd : nullptr,
                    reinterpret_cast<HMENU>(UINT_PTR(nID)), lpParam);
}

BOOL CWnd::Create(LPCWSTR lpszClassName, LPCWSTR lpszWindowName, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd,
                  UINT nID, CCreateContext* pContext) {
    return CreateEx(0, lpszClassName, lpszWindowName, dwStyle | WS_CHILD, rect, pParentWnd, nID, pContext);
}

BOOL CWnd::DestroyWindow() {
    if (!m_hWnd) return FALSE;
    return ::DestroyWindow(m_hWnd);
}

void CWnd::PostNcDestroy() {}

// --- Messages ---
LRESULT AfxCallWndProc(CWnd* pWnd, HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam) {
    auto& s = state();
    const MSG outer = s.current;
    s.current = MSG{};
    s.current.hwnd = hWnd;
    s.current.message = nMsg;
    s.current.wParam = wParam;
    s.current.lParam = lParam;
    LRESULT result = 0;
    try {
        result = pWnd->WindowProc(nMsg, wParam, lParam);
    } catch (CException* e) {
        // A failure the handler reported already; the message ends as not done.
        e->Delete();
        result = nMsg == WM_CREATE ? -1 : 0;
    }
    // The object still holds the window after its last message: let it go now.
    if (nMsg == WM_NCDESTROY)
        if (CWnd* still = CWnd::FromHandlePermanent(hWnd)) still->FinalNcDestroy();
    s.current = outer;
    return result;
}

LRESULT CALLBACK AfxWndProc(HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam) {
    CWnd* pWnd = CWnd::FromHandlePermanent(hWnd);
    if (!pWnd) {
        auto& s = state();
        if (!s.creating) return DefWindowProcW(hWnd, nMsg, wParam, lParam);
        pWnd = s.creating;
        s.creating = nullptr;
        (void)pWnd->Attach(hWnd);
    }
    return AfxCallWndProc(pWnd, hWnd, nMsg, wParam, lParam);
}

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    INT_PTR result = 0;
    if (!OnWndMsg(message, wParam, lParam, &result)) result = DefWindowProc(message, wParam, lParam);
    return result;
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (m_bDialogProcedure) {
        // The dialog manager's own handling, past the dialog's procedure, which is this object.
        auto& s = state();
        const HWND outerWindow = s.dialogDefaultWindow;
        const UINT outerMessage = s.dialogDefaultMessage;
        s.dialogDefaultWindow = m_hWnd;
        s.dialogDefaultMessage = message;
        const LRESULT r = ::DefDlgProcW(m_hWnd, message, wParam, lParam);
        s.dialogDefaultWindow = outerWindow;
        s.dialogDefaultMessage = outerMessage;
        return r;
    }
    if (m_pfnSuper) return CallWindowProcW(m_pfnSuper, m_hWnd, message, wParam, lParam);
    return ::DefWindowProcW(m_hWnd, message, wParam, lParam);
}

LRESULT CWnd::Default() {
    const MSG& m = state().current;
    return DefWindowProc(m.message, m.wParam, m.lParam);
}

const MSG* CWnd::GetCurrentMessage() { return &state().current; }

BOOL CWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, INT_PTR* pResult) {
    LRESULT result = 0;
    if (message == WM_COMMAND) {
        if (!OnCommand(wParam, lParam)) return FALSE;
        result = 1;
    } else if (message == WM_NOTIFY) {
        if (!lParam || !OnNotify(wParam, lParam, &result)) return FALSE;
    } else {
        const AFX_MSGMAP_ENTRY* entry = FindMessageEntry(message);
        if (!entry || !afx::dispatchWindowEntry(this, entry, message, wParam, lParam, &result)) return FALSE;
    }
    if (pResult) *pResult = result;
    return TRUE;
}

BOOL CWnd::OnCommand(WPARAM wParam, LPARAM lParam) {
    const UINT nID = LOWORD(wParam);
    const HWND control = reinterpret_cast<HWND>(lParam);
    int nCode = HIWORD(wParam);
    if (!control) {
        if (nCode != 0 && nCode != 1) return FALSE;
        if (nID == 0) return FALSE;
        // A menu or accelerator command whose update handler disables it does not run.
        CTestCmdUI ui;
        ui.m_nID = nID;
        (void)OnCmdMsg(nID, CN_UPDATE_COMMAND_UI, &ui, nullptr);
        if (!ui.m_bEnabled) return TRUE;
        nCode = CN_COMMAND;
    } else {
        if (state().lockedOut == m_hWnd) return TRUE;
        if (CWnd* child = FromHandlePermanent(control); child && child != this)
            if (child->OnChildNotify(WM_COMMAND, wParam, lParam, nullptr)) return TRUE;
        if (nID == 0) return FALSE;
    }
    return OnCmdMsg(nID, nCode, nullptr, nullptr);
}

BOOL CWnd::OnNotify(WPARAM, LPARAM lParam, LRESULT* pResult) {
    NMHDR* n = reinterpret_cast<NMHDR*>(lParam);
    if (state().lockedOut == m_hWnd) return TRUE;
    if (CWnd* child = FromHandlePermanent(n->hwndFrom); child && child != this)
        if (child->OnChildNotify(WM_NOTIFY, n->idFrom, lParam, pResult)) return TRUE;
    AFX_NOTIFY notify{pResult, n};
    return OnCmdMsg(UINT(n->idFrom), int(MAKELONG(WORD(n->code), WM_NOTIFY)), &notify, nullptr);
}

BOOL CWnd::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
    return ReflectChildNotify(message, wParam, lParam, pResult);
}

BOOL CWnd::ReflectChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
    switch (message) {
    case WM_COMMAND:
        if (CCmdTarget::OnCmdMsg(0, int(MAKELONG(HIWORD(wParam), WM_REFLECT_BASE + WM_COMMAND)), nullptr, nullptr)) {
            if (pResult) *pResult = 1;
            return TRUE;
        }
        return FALSE;
    case WM_NOTIFY: {
        NMHDR* n = reinterpret_cast<NMHDR*>(lParam);
        LRESULT ignored = 0;
        AFX_NOTIFY notify{pResult ? pResult : &ignored, n};
        return CCmdTarget::OnCmdMsg(0, int(MAKELONG(WORD(n->code), WM_REFLECT_BASE + WM_NOTIFY)), &notify, nullptr);
    }
    default: return FALSE;
    }
}

BOOL CWnd::ReflectLastMsg(HWND hWndChild, LRESULT* pResult) {
    CWnd* child = FromHandlePermanent(hWndChild);
    const MSG& m = state().current;
    return child && child->OnChildNotify(m.message, m.wParam, m.lParam, pResult);
}

BOOL CWnd::PreTranslateMessage(MSG*) { return FALSE; }

BOOL CWnd::WalkPreTranslateTree(HWND hWndStop, MSG* pMsg) {
    for (HWND h = pMsg->hwnd; h; h = ::GetParent(h)) {
        if (CWnd* w = FromHandlePermanent(h))
            if (w->PreTranslateMessage(pMsg)) return TRUE;
        if (h == hWndStop) break;
    }
    return FALSE;
}

void CWnd::FinalNcDestroy() {
    if (CWinThread* thread = state().thread; thread && thread->m_pMainWnd == this) {
        thread->m_pMainWnd = nullptr;
        PostQuitMessage(0);
    }
    if (CWinApp* app = AfxGetApp(); app && app->m_pMainWnd == this) {
        app->m_pMainWnd = nullptr;
        PostQuitMessage(0);
    }
    if (m_pfnSuper) (void)UnsubclassWindow();
    else (void)Detach();
    PostNcDestroy();
}

void CWnd::OnNcDestroy() {
    (void)Default();
    FinalNcDestroy();
}

// --- Handlers that answer as the default handling does ---
int CWnd::OnCreate(LPCREATESTRUCTW) { return int(Default()); }
void CWnd::OnDestroy() { (void)Default(); }
void CWnd::OnClose() { (void)Default(); }
void CWnd::OnPaint() { (void)Default(); }
void CWnd::OnSize(UINT, int, int) { (void)Default(); }
void CWnd::OnMove(int, int) { (void)Default(); }
void CWnd::OnTimer(UINT_PTR) { (void)Default(); }
void CWnd::OnContextMenu(CWnd*, CPoint) { (void)Default(); }
void CWnd::OnLButtonDown(UINT, CPoint) { (void)Default(); }
void CWnd::OnLButtonUp(UINT, CPoint) { (void)Default(); }
void CWnd::OnLButtonDblClk(UINT, CPoint) { (void)Default(); }
void CWnd::OnRButtonDown(UINT, CPoint) { (void)Default(); }
void CWnd::OnRButtonUp(UINT, CPoint) { (void)Default(); }
void CWnd::OnMouseMove(UINT, CPoint) { (void)Default(); }
void CWnd::OnKeyDown(UINT, UINT, UINT) { (void)Default(); }
void CWnd::OnKeyUp(UINT, UINT, UINT) { (void)Default(); }
void CWnd::OnChar(UINT, UINT, UINT) { (void)Default(); }
void CWnd::OnSettingChange(UINT, LPCWSTR) { (void)Default(); }
void CWnd::OnEndSession(BOOL) { (void)Default(); }
void CWnd::OnDropFiles(HDROP) { (void)Default(); }
BOOL CWnd::OnEraseBkgnd(CDC*) { return BOOL(Default()); }
HBRUSH CWnd::OnCtlColor(CDC*, CWnd*, UINT) { return reinterpret_cast<HBRUSH>(Default()); }
void CWnd::OnDrawItem(int, LPDRAWITEMSTRUCT) { (void)Default(); }
void CWnd::OnWindowPosChanging(WINDOWPOS*) { (void)Default(); }
void CWnd::OnWindowPosChanged(WINDOWPOS*) { (void)Default(); }
void CWnd::OnSetFocus(CWnd*) { (void)Default(); }
void CWnd::OnKillFocus(CWnd*) { (void)Default(); }
void CWnd::OnInitMenuPopup(CMenu*, UINT, BOOL) { (void)Default(); }
void CWnd::OnMenuSelect(UINT, UINT, HMENU) { (void)Default(); }
int CWnd::OnMouseActivate(CWnd*, UINT, UINT) { return int(Default()); }
BOOL CWnd::OnSetCursor(CWnd*, UINT, UINT) { return BOOL(Default()); }
void CWnd::OnActivate(UINT, CWnd*, BOOL) { (void)Default(); }

namespace afx {

BOOL dispatchWindowEntry(CWnd* w, const AFX_MSGMAP_ENTRY* e, UINT message, WPARAM wParam, LPARAM lParam,
                         LRESULT* pResult) {
    LRESULT r = 0;
    const AFX_PMSG f = e->pfn;
    if (e->nMessage == 0xC000) {
        *pResult = (w->*AfxHandlerAs<LRESULT (CWnd::*)(WPARAM, LPARAM)>(f))(wParam, lParam);
        return TRUE;
    }
    switch (e->nSig) {
    case AfxSig_vv: (w->*AfxHandlerAs<void (CWnd::*)()>(f))(); break;
    case AfxSig_lwl: r = (w->*AfxHandlerAs<LRESULT (CWnd::*)(WPARAM, LPARAM)>(f))(wParam, lParam); break;
    case AfxSig_is: r = (w->*AfxHandlerAs<int (CWnd::*)(LPCREATESTRUCTW)>(f))(reinterpret_cast<LPCREATESTRUCTW>(lParam)); break;
    case AfxSig_vwii:
        (w->*AfxHandlerAs<void (CWnd::*)(UINT, int, int)>(f))(UINT(wParam), LOWORD(lParam), HIWORD(lParam));
        break;
    case AfxSig_vii:
        (w->*AfxHandlerAs<void (CWnd::*)(int, int)>(f))(short(LOWORD(lParam)), short(HIWORD(lParam)));
        break;
    case AfxSig_vt: (w->*AfxHandlerAs<void (CWnd::*)(UINT_PTR)>(f))(UINT_PTR(wParam)); break;
    case AfxSig_vWp:
        (w->*AfxHandlerAs<void (CWnd::*)(CWnd*, CPoint)>(f))(CWnd::FromHandle(reinterpret_cast<HWND>(wParam)),
                                                                 CPoint(lParam));
        break;
    case AfxSig_vwp: (w->*AfxHandlerAs<void (CWnd::*)(UINT, CPoint)>(f))(UINT(wParam), CPoint(lParam)); break;
    case AfxSig_vwww:
        (w->*AfxHandlerAs<void (CWnd::*)(UINT, UINT, UINT)>(f))(UINT(wParam), LOWORD(lParam), HIWORD(lParam));
        break;
    case AfxSig_vws:
        (w->*AfxHandlerAs<void (CWnd::*)(UINT, LPCWSTR)>(f))(UINT(wParam), reinterpret_cast<LPCWSTR>(lParam));
        break;
    case AfxSig_vb: (w->*AfxHandlerAs<void (CWnd::*)(BOOL)>(f))(BOOL(wParam)); break;
    case AfxSig_vh: (w->*AfxHandlerAs<void (CWnd::*)(HDROP)>(f))(reinterpret_cast<HDROP>(wParam)); break;
    case AfxSig_bD: {
        CDC dc;
        (void)dc.Attach(reinterpret_cast<HDC>(wParam));
        r = (w->*AfxHandlerAs<BOOL (CWnd::*)(CDC*)>(f))(&dc);
        (void)dc.Detach();
        break;
    }
    case AfxSig_hDWw: {
        CDC dc;
        (void)dc.Attach(reinterpret_cast<HDC>(wParam));
        const HBRUSH brush = (w->*AfxHandlerAs<HBRUSH (CWnd::*)(CDC*, CWnd*, UINT)>(f))(
            &dc, CWnd::FromHandle(reinterpret_cast<HWND>(lParam)), message - WM_CTLCOLORMSGBOX);
        (void)dc.Detach();
        r = reinterpret_cast<LRESULT>(brush);
        break;
    }
    case AfxSig_viD:
        (w->*AfxHandlerAs<void (CWnd::*)(int, LPDRAWITEMSTRUCT)>(f))(int(wParam),
                                                                          reinterpret_cast<LPDRAWITEMSTRUCT>(lParam));
        r = TRUE;
        break;
    case AfxSig_vpos: (w->*AfxHandlerAs<void (CWnd::*)(WINDOWPOS*)>(f))(reinterpret_cast<WINDOWPOS*>(lParam)); break;
    case AfxSig_vW:
        (w->*AfxHandlerAs<void (CWnd::*)(CWnd*)>(f))(CWnd::FromHandle(reinterpret_cast<HWND>(wParam)));
        break;
    case AfxSig_vMwb:
        (w->*AfxHandlerAs<void (CWnd::*)(CMenu*, UINT, BOOL)>(f))(
            CMenu::FromHandle(reinterpret_cast<HMENU>(wParam)), LOWORD(lParam), BOOL(HIWORD(lParam)));
        break;
    case AfxSig_vwwh:
        (w->*AfxHandlerAs<void (CWnd::*)(UINT, UINT, HMENU)>(f))(LOWORD(wParam), HIWORD(wParam),
                                                                     reinterpret_cast<HMENU>(lParam));
        break;
    case AfxSig_iWww:
        r = (w->*AfxHandlerAs<int (CWnd::*)(CWnd*, UINT, UINT)>(f))(
            CWnd::FromHandle(reinterpret_cast<HWND>(wParam)), LOWORD(lParam), HIWORD(lParam));
        break;
    case AfxSig_bWww:
        r = (w->*AfxHandlerAs<BOOL (CWnd::*)(CWnd*, UINT, UINT)>(f))(
            CWnd::FromHandle(reinterpret_cast<HWND>(wParam)), LOWORD(lParam), HIWORD(lParam));
        break;
    case AfxSig_vwWb:
        (w->*AfxHandlerAs<void (CWnd::*)(UINT, CWnd*, BOOL)>(f))(
            LOWORD(wParam), CWnd::FromHandle(reinterpret_cast<HWND>(lParam)), BOOL(HIWORD(wParam)));
        break;
    default: return FALSE;
    }
    *pResult = r;
    return TRUE;
}

}  // namespace afx

// --- Attributes and operations ---
DWORD CWnd::GetStyle() const { return DWORD(GetWindowLongW(m_hWnd, GWL_STYLE)); }
DWORD CWnd::GetExStyle() const { return DWORD(GetWindowLongW(m_hWnd, GWL_EXSTYLE)); }

BOOL CWnd::ModifyStyle(DWORD dwRemove, DWORD dwAdd, UINT nFlags) {
    const DWORD before = GetStyle(), after = (before & ~dwRemove) | dwAdd;
    if (before == after) return FALSE;
    (void)SetWindowLongW(m_hWnd, GWL_STYLE, LONG(after));
    if (nFlags) (void)::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | nFlags);
    return TRUE;
}

BOOL CWnd::ModifyStyleEx(DWORD dwRemove, DWORD dwAdd, UINT nFlags) {
    const DWORD before = GetExStyle(), after = (before & ~dwRemove) | dwAdd;
    if (before == after) return FALSE;
    (void)SetWindowLongW(m_hWnd, GWL_EXSTYLE, LONG(after));
    if (nFlags) (void)::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | nFlags);
    return TRUE;
}

CWnd* CWnd::GetParent() const { return FromHandle(::GetParent(m_hWnd)); }
CWnd* CWnd::GetOwner() const { return FromHandle(::GetWindow(m_hWnd, GW_OWNER)); }
CWnd* CWnd::GetTopLevelParent() const { return FromHandle(::GetAncestor(m_hWnd, GA_ROOT)); }

CFrameWnd* CWnd::GetParentFrame() const {
    for (HWND h = ::GetParent(m_hWnd); h; h = ::GetParent(h))
        if (CWnd* w = FromHandlePermanent(h); w && w->IsKindOf(RUNTIME_CLASS(CFrameWnd))) return static_cast<CFrameWnd*>(w);
    return nullptr;
}

CFrameWnd* CWnd::GetTopLevelFrame() const {
    CFrameWnd* found = nullptr;
    if (IsKindOf(RUNTIME_CLASS(CFrameWnd))) found = const_cast<CFrameWnd*>(static_cast<const CFrameWnd*>(this));
    for (CFrameWnd* up = found ? found->GetParentFrame() : GetParentFrame(); up; up = up->GetParentFrame()) found = up;
    return found;
}

int CWnd::SetDlgCtrlID(int nID) { return int(SetWindowLongPtrW(m_hWnd, GWLP_ID, nID)); }

int CWnd::GetDlgItemText(int nID, CString& rString) const {
    rString.Empty();
    if (HWND h = ::GetDlgItem(m_hWnd, nID)) CWnd::FromHandle(h)->GetWindowText(rString);
    return rString.GetLength();
}

void CWnd::GetWindowText(CString& rString) const {
    const int n = ::GetWindowTextLengthW(m_hWnd);
    if (n <= 0) return rString.Empty();
    LPWSTR p = rString.GetBuffer(n);
    const int got = ::GetWindowTextW(m_hWnd, p, n + 1);
    rString.ReleaseBuffer(got > 0 ? got : 0);
}

BOOL CWnd::SetWindowPos(const CWnd* pWndInsertAfter, int x, int y, int cx, int cy, UINT nFlags) {
    return ::SetWindowPos(m_hWnd, pWndInsertAfter ? pWndInsertAfter->m_hWnd : nullptr, x, y, cx, cy, nFlags);
}

void CWnd::ClientToScreen(LPRECT lpRect) const {
    (void)::MapWindowPoints(m_hWnd, nullptr, reinterpret_cast<LPPOINT>(lpRect), 2);
}

void CWnd::ScreenToClient(LPRECT lpRect) const {
    (void)::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<LPPOINT>(lpRect), 2);
}

void CWnd::CenterWindow(CWnd* pAlternateOwner) {
    RECT area{};
    HWND over = pAlternateOwner ? pAlternateOwner->m_hWnd : nullptr;
    const DWORD style = GetStyle();
    if (!over) over = (style & WS_CHILD) ? ::GetParent(m_hWnd) : ::GetWindow(m_hWnd, GW_OWNER);
    if (over && (style & WS_CHILD)) {
        (void)::GetClientRect(over, &area);
    } else if (over && ::IsWindowVisible(over)) {
        (void)::GetWindowRect(over, &area);
    } else {
        (void)SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
    }
    RECT mine{};
    (void)::GetWindowRect(m_hWnd, &mine);
    const int w = mine.right - mine.left, h = mine.bottom - mine.top;
    int x = (area.left + area.right - w) / 2, y = (area.top + area.bottom - h) / 2;
    if (!(style & WS_CHILD)) {
        RECT work{};
        (void)SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
        x = std::max<int>(work.left, std::min<int>(x, work.right - w));
        y = std::max<int>(work.top, std::min<int>(y, work.bottom - h));
    }
    (void)::SetWindowPos(m_hWnd, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

CWnd* CWnd::SetFocus() { return FromHandle(::SetFocus(m_hWnd)); }
CWnd* CWnd::GetFocus() { return FromHandle(::GetFocus()); }
CWnd* CWnd::SetCapture() { return FromHandle(::SetCapture(m_hWnd)); }
CWnd* CWnd::GetCapture() { return FromHandle(::GetCapture()); }
CWnd* CWnd::GetForegroundWindow() { return FromHandle(::GetForegroundWindow()); }
CWnd* CWnd::GetActiveWindow() { return FromHandle(::GetActiveWindow()); }

HICON CWnd::SetIcon(HICON hIcon, BOOL bBigIcon) {
    return reinterpret_cast<HICON>(SendMessage(WM_SETICON, bBigIcon ? ICON_BIG : ICON_SMALL, LPARAM(hIcon)));
}

void CWnd::DragAcceptFiles(BOOL bAccept) { ::DragAcceptFiles(m_hWnd, bAccept); }

void CWnd::SendMessageToDescendants(UINT message, WPARAM wParam, LPARAM lParam, BOOL bDeep, BOOL bOnlyPerm) {
    for (HWND child = ::GetWindow(m_hWnd, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
        if (bOnlyPerm) {
            if (CWnd* w = FromHandlePermanent(child)) (void)AfxCallWndProc(w, child, message, wParam, lParam);
        } else {
            (void)::SendMessageW(child, message, wParam, lParam);
        }
        if (bDeep && ::IsWindow(child) && ::GetWindow(child, GW_CHILD)) {
            CWnd temp;
            temp.m_hWnd = child;
            temp.SendMessageToDescendants(message, wParam, lParam, bDeep, bOnlyPerm);
            temp.m_hWnd = nullptr;
        }
    }
}

int CWnd::MessageBox(LPCWSTR lpszText, LPCWSTR lpszCaption, UINT nType) {
    if (!lpszCaption) {
        CWinApp* app = AfxGetApp();
        lpszCaption = app && app->m_pszAppName ? app->m_pszAppName : nullptr;
    }
    return ::MessageBoxW(m_hWnd, lpszText, lpszCaption, nType);
}

void CWnd::DoDataExchange(CDataExchange*) {}

BOOL CWnd::UpdateData(BOOL bSaveAndValidate) {
    auto& s = state();
    const HWND outer = s.lockedOut;
    s.lockedOut = m_hWnd;
    CDataExchange dx(this, bSaveAndValidate);
    BOOL ok = FALSE;
    try {
        DoDataExchange(&dx);
        ok = TRUE;
    } catch (CException* e) {
        // The field's message was shown and the field selected already.
        e->Delete();
    }
    s.lockedOut = outer;
    return ok;
}

void CWnd::UpdateDialogControls(CCmdTarget* pTarget, BOOL bDisableIfNoHndler) {
    CControlCmdUI ui;
    for (HWND child = ::GetWindow(m_hWnd, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
        const UINT id = UINT(::GetDlgCtrlID(child)) & 0xFFFF;
        if (id == 0 || id == 0xFFFF) continue;
        ui.m_nID = id;
        ui.m_pOther = FromHandle(child);
        ui.m_bEnableChanged = FALSE;
        (void)ui.DoUpdate(pTarget, FALSE);
        if (bDisableIfNoHndler && !ui.m_bEnableChanged && isPushButton(child)) {
            AFX_CMDHANDLERINFO info{};
            ui.Enable(pTarget->OnCmdMsg(id, CN_COMMAND, &ui, &info));
        }
    }
}

// --- Controls ---
IMPLEMENT_DYNAMIC(CStatic, CWnd)
IMPLEMENT_DYNAMIC(CButton, CWnd)
IMPLEMENT_DYNAMIC(CEdit, CWnd)

namespace {
const WCHAR kStaticClass[] = {'S', 't', 'a', 't', 'i', 'c', 0};
const WCHAR kButtonClass[] = {'B', 'u', 't', 't', 'o', 'n', 0};
const WCHAR kEditClass[] = {'E', 'd', 'i', 't', 0};
}  // namespace

BOOL CStatic::Create(LPCWSTR lpszText, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
    return CWnd::Create(kStaticClass, lpszText, dwStyle, rect, pParentWnd, nID);
}

BOOL CButton::Create(LPCWSTR lpszCaption, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
    return CWnd::Create(kButtonClass, lpszCaption, dwStyle, rect, pParentWnd, nID);
}

BOOL CEdit::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
    return CWnd::Create(kEditClass, nullptr, dwStyle, rect, pParentWnd, nID);
}

void CEdit::SetSel(int nStartChar, int nEndChar, BOOL bNoScroll) {
    (void)SendMessage(EM_SETSEL, WPARAM(nStartChar), LPARAM(nEndChar));
    if (!bNoScroll) (void)SendMessage(EM_SCROLLCARET, 0, 0);
}

void CEdit::GetSel(int& nStartChar, int& nEndChar) const {
    DWORD start = 0, end = 0;
    (void)SendMessage(EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    nStartChar = int(start);
    nEndChar = int(end);
}

CWnd* CWnd::GetDescendantWindow(int nID, BOOL bOnlyPerm) const {
    for (HWND child = ::GetWindow(m_hWnd, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
        if (::GetDlgCtrlID(child) != nID) continue;
        if (!bOnlyPerm) return FromHandle(child);
        if (CWnd* w = FromHandlePermanent(child)) return w;
    }
    for (HWND child = ::GetWindow(m_hWnd, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
        CWnd temp;
        temp.m_hWnd = child;
        CWnd* found = temp.GetDescendantWindow(nID, bOnlyPerm);
        temp.m_hWnd = nullptr;
        if (found) return found;
    }
    return nullptr;
}

void CWnd::RepositionBars(UINT nIDFirst, UINT nIDLast, UINT nIDLeftOver, UINT nFlag, LPRECT lpRectParam,
                          LPCRECT lpRectClient, BOOL bStretch) {
    AFX_SIZEPARENTPARAMS layout{};
    layout.bStretch = bStretch;
    if (lpRectClient) layout.rect = *lpRectClient;
    else (void)::GetClientRect(m_hWnd, &layout.rect);
    HWND leftOver = nullptr;
    for (HWND child = ::GetWindow(m_hWnd, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
        const UINT id = UINT(::GetDlgCtrlID(child)) & 0xFFFF;
        if (id == nIDLeftOver) leftOver = child;
        else if (id >= nIDFirst && id <= nIDLast && nFlag != reposQuery)
            (void)::SendMessageW(child, WM_SIZEPARENT, 0, reinterpret_cast<LPARAM>(&layout));
        else if (id >= nIDFirst && id <= nIDLast) {
            // A query measures without moving: a copy of the rectangle each bar would leave.
            AFX_SIZEPARENTPARAMS probe = layout;
            probe.hDWP = nullptr;
            (void)::SendMessageW(child, WM_SIZEPARENT, 1, reinterpret_cast<LPARAM>(&probe));
            layout.rect = probe.rect;
        }
    }
    if (nFlag == reposQuery) {
        if (lpRectParam) *lpRectParam = layout.rect;
        return;
    }
    if (nFlag == reposExtra && lpRectParam) {
        layout.rect.left += lpRectParam->left;
        layout.rect.top += lpRectParam->top;
        layout.rect.right -= lpRectParam->right;
        layout.rect.bottom -= lpRectParam->bottom;
    }
    if (leftOver) {
        const RECT& r = layout.rect;
        (void)::MoveWindow(leftOver, r.left, r.top, r.right - r.left > 0 ? r.right - r.left : 0,
                           r.bottom - r.top > 0 ? r.bottom - r.top : 0, TRUE);
    }
}
