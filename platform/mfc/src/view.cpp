// Views: child windows of a frame that show a document. A view joins its document as it is made
// and leaves it as it goes; commands it does not handle go on to its document. F6 and Shift+F6
// move among the panes of the splitter the view lies in.
#include "afx_state.h"

#include "afxcview.h"
#include "afxext.h"

IMPLEMENT_DYNAMIC(CView, CWnd)

BEGIN_MESSAGE_MAP(CView, CWnd)
ON_WM_CREATE()
ON_WM_DESTROY()
ON_WM_PAINT()
ON_WM_MOUSEACTIVATE()
ON_MESSAGE(WM_INITIALUPDATE, OnInitialUpdateMessage)
ON_COMMAND_EX(ID_NEXT_PANE, OnNextPaneCmd)
ON_COMMAND_EX(ID_PREV_PANE, OnNextPaneCmd)
ON_UPDATE_COMMAND_UI(ID_NEXT_PANE, OnUpdateNextPaneMenu)
ON_UPDATE_COMMAND_UI(ID_PREV_PANE, OnUpdateNextPaneMenu)
END_MESSAGE_MAP()

CView::~CView() {
    if (m_pDocument) m_pDocument->RemoveView(this);
}

BOOL CView::PreCreateWindow(CREATESTRUCTW& cs) {
    if (!cs.lpszClass) {
        cs.lpszClass = afx::registeredClass(_afxWndFrameOrView, CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW,
                                            reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1), nullptr);
        if (!cs.lpszClass) return FALSE;
    }
    return TRUE;
}

BOOL CView::Create(LPCWSTR lpszClassName, LPCWSTR lpszWindowName, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd,
                   UINT nID, CCreateContext* pContext) {
    if (!CWnd::Create(lpszClassName, lpszWindowName, dwStyle, rect, pParentWnd, nID, pContext)) return FALSE;
    // A view over another module's class saw no WM_CREATE of its own: it joins its document here.
    if (pContext && pContext->m_pCurrentDoc && !m_pDocument) pContext->m_pCurrentDoc->AddView(this);
    return TRUE;
}

int CView::OnCreate(LPCREATESTRUCTW lpcs) {
    if (CWnd::OnCreate(lpcs) == -1) return -1;
    auto* context = static_cast<CCreateContext*>(lpcs->lpCreateParams);
    if (context && context->m_pCurrentDoc && !m_pDocument) context->m_pCurrentDoc->AddView(this);
    return 0;
}

void CView::OnDestroy() {
    if (CFrameWnd* frame = GetParentFrame(); frame && frame->GetActiveView() == this) frame->SetActiveView(nullptr, FALSE);
    CWnd::OnDestroy();
}

void CView::PostNcDestroy() { delete this; }

void CView::OnPaint() {
    CPaintDC dc(this);
    OnDraw(&dc);
}

int CView::OnMouseActivate(CWnd* pDesktopWnd, UINT nHitTest, UINT message) {
    const int result = CWnd::OnMouseActivate(pDesktopWnd, nHitTest, message);
    if (result == MA_NOACTIVATE || result == MA_NOACTIVATEANDEAT) return result;
    if (CFrameWnd* frame = GetParentFrame(); frame && frame->GetActiveView() != this) frame->SetActiveView(this);
    return result;
}

LRESULT CView::OnInitialUpdateMessage(WPARAM, LPARAM) {
    OnInitialUpdate();
    return 0;
}

void CView::OnInitialUpdate() { OnUpdate(nullptr, 0, nullptr); }

void CView::OnUpdate(CView*, LPARAM, CObject*) { Invalidate(TRUE); }

void CView::OnActivateView(BOOL bActivate, CView* pActivateView, CView*) {
    if (bActivate && pActivateView == this && m_hWnd) (void)SetFocus();
}

BOOL CView::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
    if (CWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo)) return TRUE;
    return m_pDocument && m_pDocument->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

BOOL CView::OnNextPaneCmd(UINT nID) {
    CSplitterWnd* splitter = CSplitterWnd::ParentSplitter(this);
    if (!splitter) return FALSE;
    splitter->ActivateNext(nID == ID_PREV_PANE);
    return TRUE;
}

void CView::OnUpdateNextPaneMenu(CCmdUI* pCmdUI) {
    CSplitterWnd* splitter = CSplitterWnd::ParentSplitter(this);
    pCmdUI->Enable(splitter && splitter->CanActivateNext());
}

// --- Views over a control ---
IMPLEMENT_DYNCREATE(CCtrlView, CView)

BEGIN_MESSAGE_MAP(CCtrlView, CView)
ON_WM_PAINT()
END_MESSAGE_MAP()

CCtrlView::CCtrlView(LPCWSTR lpszClass, DWORD dwStyle) : m_strClass(lpszClass), m_dwDefaultStyle(dwStyle) {}

BOOL CCtrlView::PreCreateWindow(CREATESTRUCTW& cs) {
    cs.lpszClass = m_strClass;
    cs.style |= LONG(m_dwDefaultStyle);
    return TRUE;
}

void CCtrlView::OnDraw(CDC*) {}
void CCtrlView::OnPaint() { (void)Default(); }

namespace {
const WCHAR kListViewClass[] = {'S', 'y', 's', 'L', 'i', 's', 't', 'V', 'i', 'e', 'w', '3', '2', 0};
const WCHAR kTreeViewClass[] = {'S', 'y', 's', 'T', 'r', 'e', 'e', 'V', 'i', 'e', 'w', '3', '2', 0};
}  // namespace

IMPLEMENT_DYNCREATE(CListView, CCtrlView)
CListView::CListView() : CCtrlView(kListViewClass, 0) {}
CListView::~CListView() { m_listCtrl.m_hWnd = nullptr; }
CListCtrl& CListView::GetListCtrl() const {
    m_listCtrl.m_hWnd = m_hWnd;
    return m_listCtrl;
}

IMPLEMENT_DYNCREATE(CTreeView, CCtrlView)
CTreeView::CTreeView() : CCtrlView(kTreeViewClass, 0) {}
CTreeView::~CTreeView() { m_treeCtrl.m_hWnd = nullptr; }
CTreeCtrl& CTreeView::GetTreeCtrl() const {
    m_treeCtrl.m_hWnd = m_hWnd;
    return m_treeCtrl;
}
