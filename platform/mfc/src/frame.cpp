// Frames: the main window of a document with its views, bars and menu. Commands reach the frame
// from its menu, accelerators and bars and go to the active view first; the menu's items and the
// bars' buttons are enabled by the same update handlers; while a menu is open, status pane 0
// (the bar in simple mode) shows the prompt of the item the pointer rests on.
#include "afx_state.h"

#include "afxext.h"

#include <commctrl.h>

namespace {

const WCHAR kBarSection[] = {'%', 's', '-', 'B', 'a', 'r', '%', 'd', 0};
const WCHAR kSummarySection[] = {'%', 's', '-', 'S', 'u', 'm', 'm', 'a', 'r', 'y', 0};
const WCHAR kBarsEntry[] = {'B', 'a', 'r', 's', 0};
const WCHAR kBarIdEntry[] = {'B', 'a', 'r', 'I', 'D', 0};
const WCHAR kVisibleEntry[] = {'V', 'i', 's', 'i', 'b', 'l', 'e', 0};

// The first part of a string (up to its line feed).
CString firstPart(const CString& s) {
    const int nl = s.Find('\n');
    return nl < 0 ? s : s.Left(nl);
}

// The control bars among the window's descendants, in z-order, depth first.
void collectBars(HWND parent, CPtrList& out) {
    for (HWND child = ::GetWindow(parent, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
        if (CWnd* w = CWnd::FromHandlePermanent(child); w && w->IsKindOf(RUNTIME_CLASS(CControlBar))) out.AddTail(w);
        collectBars(child, out);
    }
}

// The first view among the descendants that is the first pane of its parent (depth first).
CView* firstPaneView(HWND parent) {
    for (HWND child = ::GetWindow(parent, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
        if (::GetDlgCtrlID(child) != AFX_IDW_PANE_FIRST) continue;
        CWnd* w = CWnd::FromHandlePermanent(child);
        if (w && w->IsKindOf(RUNTIME_CLASS(CView))) return static_cast<CView*>(w);
        if (CView* inner = firstPaneView(child)) return inner;
    }
    return nullptr;
}

}  // namespace

const CRect CFrameWnd::rectDefault(CW_USEDEFAULT, CW_USEDEFAULT, 0, 0);

IMPLEMENT_DYNCREATE(CFrameWnd, CWnd)

BEGIN_MESSAGE_MAP(CFrameWnd, CWnd)
ON_WM_CREATE()
ON_WM_CLOSE()
ON_WM_DESTROY()
ON_WM_SIZE()
ON_WM_SETFOCUS()
ON_WM_INITMENUPOPUP()
ON_WM_MENUSELECT()
ON_WM_ENDSESSION()
ON_MESSAGE(WM_SETMESSAGESTRING, OnSetMessageString)
ON_MESSAGE(WM_IDLEUPDATECMDUI, OnIdleUpdateCmdUI)
ON_MESSAGE(WM_EXITMENULOOP, OnExitMenuLoop)
ON_UPDATE_COMMAND_UI(ID_VIEW_STATUS_BAR, OnUpdateControlBarMenu)
ON_COMMAND_EX(ID_VIEW_STATUS_BAR, OnBarCheck)
ON_UPDATE_COMMAND_UI(ID_VIEW_TOOLBAR, OnUpdateControlBarMenu)
ON_COMMAND_EX(ID_VIEW_TOOLBAR, OnBarCheck)
ON_UPDATE_COMMAND_UI(ID_VIEW_REBAR, OnUpdateControlBarMenu)
ON_COMMAND_EX(ID_VIEW_REBAR, OnBarCheck)
ON_NOTIFY_RANGE(TTN_GETDISPINFOW, 0, 0xFFFF, OnToolTipText)
END_MESSAGE_MAP()

BOOL CFrameWnd::PreCreateWindow(CREATESTRUCTW& cs) {
    if (!cs.lpszClass) {
        cs.lpszClass = afx::registeredClass(_afxWndFrameOrView, CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW,
                                            reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1), nullptr);
        if (!cs.lpszClass) return FALSE;
    }
    if (cs.style & FWS_ADDTOTITLE) cs.style |= FWS_PREFIXTITLE;
    return TRUE;
}

BOOL CFrameWnd::Create(LPCWSTR lpszClassName, LPCWSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                       CWnd* pParentWnd, LPCWSTR lpszMenuName, DWORD dwExStyle, CCreateContext* pContext) {
    HMENU menu = nullptr;
    if (lpszMenuName) {
        menu = ::LoadMenuW(AfxGetResourceHandle(), lpszMenuName);
        if (!menu) {
            PostNcDestroy();  // the object goes as it would with its window
            return FALSE;
        }
    }
    m_strTitle = lpszWindowName;
    const bool byDefault = CRect(rect) == rectDefault;
    const int x = byDefault ? CW_USEDEFAULT : rect.left, y = byDefault ? CW_USEDEFAULT : rect.top;
    const int cx = byDefault ? CW_USEDEFAULT : rect.right - rect.left;
    const int cy = byDefault ? CW_USEDEFAULT : rect.bottom - rect.top;
    if (!CreateEx(dwExStyle, lpszClassName, lpszWindowName, dwStyle, x, y, cx, cy,
                  pParentWnd ? pParentWnd->m_hWnd : nullptr, menu, pContext)) {
        if (menu && ::IsMenu(menu) && !::IsWindow(m_hWnd)) (void)::DestroyMenu(menu);
        return FALSE;
    }
    return TRUE;
}

BOOL CFrameWnd::LoadFrame(UINT nIDResource, DWORD dwDefaultStyle, CWnd* pParentWnd, CCreateContext* pContext) {
    m_nIDHelp = nIDResource;
    CString full;
    (void)full.LoadString(nIDResource);  // a frame may have no document string
    m_strTitle = firstPart(full);
    const HINSTANCE module = AfxGetResourceHandle();
    LPCWSTR cls = nullptr;
    if (HICON icon = ::LoadIconW(module, MAKEINTRESOURCEW(nIDResource)))
        cls = AfxRegisterWndClass(CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW, ::LoadCursorW(nullptr, IDC_ARROW),
                                  reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1), icon);
    LPCWSTR menu = ::FindResourceW(module, MAKEINTRESOURCEW(nIDResource), RT_MENU) ? MAKEINTRESOURCEW(nIDResource) : nullptr;
    if (!Create(cls, m_strTitle, dwDefaultStyle, rectDefault, pParentWnd, menu, 0, pContext)) return FALSE;
    m_nIDResourceLoaded = nIDResource;
    m_hAccelTable = ::LoadAcceleratorsW(module, MAKEINTRESOURCEW(nIDResource));
    if (!pContext) SendMessageToDescendants(WM_INITIALUPDATE, 0, 0, TRUE, TRUE);
    return TRUE;
}

int CFrameWnd::OnCreate(LPCREATESTRUCTW lpcs) {
    if (CWnd::OnCreate(lpcs) == -1) return -1;
    if (!OnCreateClient(lpcs, static_cast<CCreateContext*>(lpcs->lpCreateParams))) return -1;
    // The message bar, made after this, starts with the idle message.
    (void)PostMessage(WM_SETMESSAGESTRING, AFX_IDS_IDLEMESSAGE);
    RecalcLayout();
    return 0;
}

BOOL CFrameWnd::OnCreateClient(LPCREATESTRUCTW, CCreateContext* pContext) {
    if (pContext && pContext->m_pNewViewClass) return CreateView(pContext, AFX_IDW_PANE_FIRST) != nullptr;
    return TRUE;
}

CWnd* CFrameWnd::CreateView(CCreateContext* pContext, UINT nID) {
    CObject* made = pContext && pContext->m_pNewViewClass ? pContext->m_pNewViewClass->CreateObject() : nullptr;
    if (!made || !made->IsKindOf(RUNTIME_CLASS(CWnd))) {
        delete made;
        return nullptr;
    }
    CWnd* view = static_cast<CWnd*>(made);
    // A view that cannot be made has deleted itself (PostNcDestroy).
    if (!view->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE | WS_BORDER, CRect(0, 0, 0, 0), this, nID, pContext))
        return nullptr;
    return view;
}

void CFrameWnd::PostNcDestroy() { delete this; }

CDocument* CFrameWnd::GetActiveDocument() { return m_pViewActive ? m_pViewActive->GetDocument() : nullptr; }

void CFrameWnd::SetActiveView(CView* pViewNew, BOOL bNotify) {
    CView* old = m_pViewActive;
    if (pViewNew == old) return;
    m_pViewActive = nullptr;
    if (bNotify && old) old->OnActivateView(FALSE, pViewNew, old);
    m_pViewActive = pViewNew;
    if (bNotify && pViewNew) pViewNew->OnActivateView(TRUE, pViewNew, old);
}

BOOL CFrameWnd::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
    if (CView* view = m_pViewActive; view && view->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo)) return TRUE;
    if (CWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo)) return TRUE;
    CWinApp* app = AfxGetApp();
    return app && app->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

BOOL CFrameWnd::OnCommand(WPARAM wParam, LPARAM lParam) { return CWnd::OnCommand(wParam, lParam); }

BOOL CFrameWnd::PreTranslateMessage(MSG* pMsg) {
    if (CWnd::PreTranslateMessage(pMsg)) return TRUE;
    if (pMsg->message >= WM_KEYFIRST && pMsg->message <= WM_KEYLAST && m_hAccelTable)
        return ::TranslateAcceleratorW(m_hWnd, m_hAccelTable, pMsg) != 0;
    return FALSE;
}

void CFrameWnd::RecalcLayout(BOOL) { RepositionBars(0, 0xFFFF, AFX_IDW_PANE_FIRST); }

void CFrameWnd::OnSize(UINT nType, int cx, int cy) {
    CWnd::OnSize(nType, cx, cy);
    if (nType != SIZE_MINIMIZED) RecalcLayout();
}

void CFrameWnd::OnSetFocus(CWnd* pOldWnd) {
    if (m_pViewActive && m_pViewActive->m_hWnd) (void)m_pViewActive->SetFocus();
    else CWnd::OnSetFocus(pOldWnd);
}

void CFrameWnd::ActivateFrame(int nCmdShow) {
    if (nCmdShow == -1) {
        if (!IsWindowVisible()) nCmdShow = SW_SHOWNORMAL;
        else if (::IsIconic(m_hWnd)) nCmdShow = SW_RESTORE;
    }
    if (nCmdShow != -1) (void)ShowWindow(nCmdShow);
    (void)::BringWindowToTop(m_hWnd);
}

void CFrameWnd::InitialUpdateFrame(CDocument* pDoc, BOOL bMakeVisible) {
    if (!m_pViewActive)
        if (CView* view = firstPaneView(m_hWnd)) SetActiveView(view, FALSE);
    if (bMakeVisible) {
        SendMessageToDescendants(WM_INITIALUPDATE, 0, 0, TRUE, TRUE);
        // The main window takes the start-up show state the first time only.
        int nCmdShow = -1;
        CWinApp* app = AfxGetApp();
        if (app && app->m_pMainWnd == this) {
            nCmdShow = app->m_nCmdShow;
            app->m_nCmdShow = -1;
        }
        ActivateFrame(nCmdShow);
        if (m_pViewActive) m_pViewActive->OnActivateView(TRUE, m_pViewActive, m_pViewActive);
    }
    if (pDoc) OnUpdateFrameTitle(TRUE);
    RecalcLayout();
}

void CFrameWnd::OnUpdateFrameTitle(BOOL bAddToTitle) {
    if (!(GetStyle() & FWS_ADDTOTITLE)) return;
    CDocument* doc = GetActiveDocument();
    CString title = m_strTitle;
    if (bAddToTitle && doc && !doc->GetTitle().IsEmpty()) {
        if (GetStyle() & FWS_PREFIXTITLE) title = doc->GetTitle() + u" - " + m_strTitle;
        else title = m_strTitle + u" - " + doc->GetTitle();
    }
    CString now;
    GetWindowText(now);
    if (now != title) SetWindowText(title);
}

// --- Closing ---
void CFrameWnd::OnClose() {
    const HWND self = m_hWnd;  // the frame's object may be gone once documents have closed
    CDocument* doc = GetActiveDocument();
    if (doc && !doc->CanCloseFrame(this)) return;
    CWinApp* app = AfxGetApp();
    if (app && app->m_pMainWnd == this) {
        if (!doc && !app->SaveAllModified()) return;
        app->CloseAllDocuments(FALSE);
        if (!::IsWindow(self)) return;  // the documents took the frame with them
        (void)DestroyWindow();
        return;
    }
    if (doc && doc->m_bAutoDelete) {
        bool otherFrame = false;
        for (POSITION p = doc->GetFirstViewPosition(); p;)
            if (doc->GetNextView(p)->GetParentFrame() != this) otherFrame = true;
        if (!otherFrame) {
            doc->OnCloseDocument();
            return;
        }
        doc->PreCloseFrame(this);
    }
    (void)DestroyWindow();
}

void CFrameWnd::OnDestroy() {
    CWinApp* app = AfxGetApp();
    if (app && app->m_pMainWnd == this) (void)::WinHelpW(m_hWnd, nullptr, HELP_QUIT, 0);
    CWnd::OnDestroy();
}

void CFrameWnd::OnEndSession(BOOL bEnding) {
    if (!bEnding) return;
    CWinApp* app = AfxGetApp();
    if (app && app->m_pMainWnd == this) {
        app->CloseAllDocuments(TRUE);
        (void)app->ExitInstance();  // Windows ends the process next: the settings are written now
    }
}

// --- Menus and the message bar ---
void CFrameWnd::OnInitMenuPopup(CMenu* pMenu, UINT, BOOL bSysMenu) {
    if (bSysMenu || !pMenu) return;
    CCmdUI state;
    state.m_pMenu = pMenu;
    state.m_nIndexMax = pMenu->GetMenuItemCount();
    for (state.m_nIndex = 0; state.m_nIndex < state.m_nIndexMax; ++state.m_nIndex) {
        state.m_nID = pMenu->GetMenuItemID(int(state.m_nIndex));
        if (state.m_nID == 0) continue;  // a separator
        if (state.m_nID == UINT(-1)) {
            // A popup is updated by its first item's handler, which may only check it.
            CMenu* sub = pMenu->GetSubMenu(int(state.m_nIndex));
            if (!sub) continue;
            state.m_nID = sub->GetMenuItemID(0);
            if (state.m_nID == 0 || state.m_nID == UINT(-1)) continue;
            state.m_pSubMenu = sub;
            (void)state.DoUpdate(this, FALSE);
        } else {
            state.m_pSubMenu = nullptr;
            (void)state.DoUpdate(this, m_bAutoMenuEnable && state.m_nID < 0xF000);
        }
        // A handler may have taken items out of the menu.
        const UINT count = pMenu->GetMenuItemCount();
        if (count < state.m_nIndexMax) {
            state.m_nIndex -= state.m_nIndexMax - count;
            while (state.m_nIndex < count && pMenu->GetMenuItemID(int(state.m_nIndex)) == state.m_nID) ++state.m_nIndex;
        }
        state.m_nIndexMax = count;
    }
}

CWnd* CFrameWnd::GetMessageBar() { return GetDescendantWindow(AFX_IDW_STATUS_BAR, FALSE); }

void CFrameWnd::GetMessageString(UINT nID, CString& rMessage) const {
    rMessage = firstPart(afx::frameworkString(nID));
}

void CFrameWnd::SetMessageText(LPCWSTR lpszText) { (void)SendMessage(WM_SETMESSAGESTRING, 0, LPARAM(lpszText)); }

void CFrameWnd::SetMessageText(UINT nID) { (void)SendMessage(WM_SETMESSAGESTRING, WPARAM(nID), 0); }

LRESULT CFrameWnd::OnSetMessageString(WPARAM wParam, LPARAM lParam) {
    const UINT last = m_nIDLastMessage;
    CString text;
    if (wParam) GetMessageString(UINT(wParam), text);
    else if (lParam) text = reinterpret_cast<LPCWSTR>(lParam);
    if (CWnd* bar = GetMessageBar()) {
        // While a menu is open the bar shows one simple pane; otherwise pane 0 takes the text.
        const WPARAM part = m_bMenuTracking ? SB_SIMPLEID : 0;
        if (bar->IsKindOf(RUNTIME_CLASS(CStatusBar)) && !m_bMenuTracking)
            (void)static_cast<CStatusBar*>(bar)->SetPaneText(0, text);
        else
            (void)bar->SendMessage(SB_SETTEXTW, part, LPARAM(text.GetString()));
    }
    m_nIDLastMessage = UINT(wParam);
    return LRESULT(last);
}

void CFrameWnd::OnMenuSelect(UINT nItemID, UINT nFlags, HMENU hSysMenu) {
    CWnd* bar = GetMessageBar();
    if (nFlags == 0xFFFF && !hSysMenu) {
        (void)OnExitMenuLoop(0, 0);
        return;
    }
    if (!m_bMenuTracking) {
        m_bMenuTracking = true;
        if (bar) (void)bar->SendMessage(SB_SIMPLE, TRUE, 0);
    }
    if (nItemID == 0 || (nFlags & (MF_SEPARATOR | MF_POPUP)) || nItemID >= 0xF000) m_nIDTracking = 0;
    else m_nIDTracking = nItemID;
    // The prompt shows at once: nobody's idle moment comes while a headless menu is open.
    if (m_nIDTracking) SetMessageText(m_nIDTracking);
    else SetMessageText(LPCWSTR(nullptr));
}

LRESULT CFrameWnd::OnExitMenuLoop(WPARAM, LPARAM) {
    if (m_bMenuTracking) {
        m_bMenuTracking = false;
        if (CWnd* bar = GetMessageBar()) (void)bar->SendMessage(SB_SIMPLE, FALSE, 0);
    }
    m_nIDTracking = AFX_IDS_IDLEMESSAGE;
    SetMessageText(AFX_IDS_IDLEMESSAGE);
    return 0;
}

LRESULT CFrameWnd::OnIdleUpdateCmdUI(WPARAM, LPARAM) {
    OnUpdateFrameTitle(TRUE);
    return 0;
}

void CFrameWnd::OnToolTipText(UINT nID, NMHDR* pNMHDR, LRESULT* pResult) {
    auto* info = reinterpret_cast<NMTTDISPINFOW*>(pNMHDR);
    // The tooltip of a command: the part of its string after the line feed.
    const CString full = afx::frameworkString(nID);
    const int nl = full.Find('\n');
    const CString tip = nl < 0 ? CString() : full.Mid(nl + 1);
    wcsncpy_s(info->szText, sizeof info->szText / sizeof info->szText[0], tip, _TRUNCATE);
    info->lpszText = info->szText;
    *pResult = 0;
}

// --- Control bars ---
CControlBar* CFrameWnd::GetControlBar(UINT nID) {
    CPtrList bars;
    collectBars(m_hWnd, bars);
    for (POSITION p = bars.GetHeadPosition(); p;) {
        CControlBar* bar = static_cast<CControlBar*>(bars.GetNext(p));
        if (UINT(bar->GetDlgCtrlID()) == nID) return bar;
    }
    return nullptr;
}

void CFrameWnd::ShowControlBar(CControlBar* pBar, BOOL bShow, BOOL bDelay) {
    if (!pBar || !pBar->m_hWnd) return;
    (void)pBar->ShowWindow(bShow ? SW_SHOWNOACTIVATE : SW_HIDE);
    // A bar in a rebar's band takes its band with it.
    if (CWnd* parent = pBar->GetParent(); parent && parent->IsKindOf(RUNTIME_CLASS(CReBar)))
        static_cast<CReBar*>(parent)->ShowBand(pBar, bShow);
    if (!bDelay) RecalcLayout();
}

void CFrameWnd::OnUpdateControlBarMenu(CCmdUI* pCmdUI) {
    CControlBar* bar = GetControlBar(pCmdUI->m_nID);
    if (!bar) {
        pCmdUI->ContinueRouting();
        return;
    }
    pCmdUI->SetCheck((bar->GetStyle() & WS_VISIBLE) != 0);
}

BOOL CFrameWnd::OnBarCheck(UINT nID) {
    CControlBar* bar = GetControlBar(nID);
    if (!bar) return FALSE;
    ShowControlBar(bar, (bar->GetStyle() & WS_VISIBLE) == 0, FALSE);
    return TRUE;
}

void CFrameWnd::SaveBarState(LPCWSTR lpszProfileName) const {
    CWinApp* app = AfxGetApp();
    if (!app || !lpszProfileName) return;
    CPtrList bars;
    collectBars(m_hWnd, bars);
    int i = 0;
    for (POSITION p = bars.GetHeadPosition(); p; ++i) {
        CControlBar* bar = static_cast<CControlBar*>(bars.GetNext(p));
        CString section;
        section.Format(kBarSection, lpszProfileName, i);
        (void)app->WriteProfileInt(section, kBarIdEntry, bar->GetDlgCtrlID());
        (void)app->WriteProfileInt(section, kVisibleEntry, (bar->GetStyle() & WS_VISIBLE) ? 1 : 0);
    }
    CString summary;
    summary.Format(kSummarySection, lpszProfileName);
    (void)app->WriteProfileInt(summary, kBarsEntry, i);
}

void CFrameWnd::LoadBarState(LPCWSTR lpszProfileName) {
    CWinApp* app = AfxGetApp();
    if (!app || !lpszProfileName) return;
    CString summary;
    summary.Format(kSummarySection, lpszProfileName);
    const int count = int(app->GetProfileIntW(summary, kBarsEntry, 0));
    for (int i = 0; i < count && i < 256; ++i) {
        CString section;
        section.Format(kBarSection, lpszProfileName, i);
        const UINT id = app->GetProfileIntW(section, kBarIdEntry, 0);
        CControlBar* bar = id ? GetControlBar(id) : nullptr;
        if (bar) ShowControlBar(bar, app->GetProfileIntW(section, kVisibleEntry, 1) != 0, TRUE);
    }
    RecalcLayout();
}

void CFrameWnd::OnHelp() {
    if (CWinApp* app = AfxGetApp()) app->WinHelp(HID_BASE_RESOURCE + m_nIDHelp, HELP_CONTEXT);
}
