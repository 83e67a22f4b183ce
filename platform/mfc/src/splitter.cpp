// Static splitters: panes in rows and columns with a bar between each two, drawn in the button
// face with raised edges; dragging a bar sets the size of the row or column before it. The panes
// of a splitter and of the splitters within it are one ring for F6 and Shift+F6.
#include "afx_state.h"

#include "afxext.h"

#include <algorithm>
#include <vector>

IMPLEMENT_DYNAMIC(CSplitterWnd, CWnd)

BEGIN_MESSAGE_MAP(CSplitterWnd, CWnd)
ON_WM_SIZE()
ON_WM_PAINT()
ON_WM_LBUTTONDOWN()
ON_WM_MOUSEMOVE()
ON_WM_LBUTTONUP()
ON_WM_SETCURSOR()
END_MESSAGE_MAP()

CSplitterWnd::~CSplitterWnd() {
    delete[] m_pRowInfo;
    delete[] m_pColInfo;
}

BOOL CSplitterWnd::CreateStatic(CWnd* pParentWnd, int nRows, int nCols, DWORD dwStyle, UINT nID) {
    if (!pParentWnd || nRows < 1 || nCols < 1 || nRows > 16 || nCols > 16 || m_hWnd) return FALSE;
    m_nRows = nRows;
    m_nCols = nCols;
    delete[] m_pRowInfo;
    delete[] m_pColInfo;
    m_pRowInfo = new Info[size_t(nRows)];
    m_pColInfo = new Info[size_t(nCols)];
    LPCWSTR cls = afx::registeredClass(_afxWnd, CS_DBLCLKS, reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1), nullptr);
    if (!cls) return FALSE;
    CRect r;
    pParentWnd->GetClientRect(&r);
    return CreateEx(0, cls, nullptr, dwStyle | WS_CHILD | WS_CLIPCHILDREN, r, pParentWnd, nID);
}

BOOL CSplitterWnd::CreateView(int row, int col, CRuntimeClass* pViewClass, SIZE sizeInit, CCreateContext* pContext) {
    if (row < 0 || row >= m_nRows || col < 0 || col >= m_nCols || GetPane(row, col)) return FALSE;
    m_pColInfo[col].nIdealSize = sizeInit.cx;
    m_pRowInfo[row].nIdealSize = sizeInit.cy;
    CObject* made = pViewClass ? pViewClass->CreateObject() : nullptr;
    if (!made || !made->IsKindOf(RUNTIME_CLASS(CWnd))) {
        delete made;
        return FALSE;
    }
    CWnd* view = static_cast<CWnd*>(made);
    // A view that cannot be made has deleted itself (PostNcDestroy).
    CCreateContext context;
    if (pContext) context = *pContext;
    context.m_pNewViewClass = pViewClass;
    if (!view->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE | WS_BORDER, CRect(0, 0, 0, 0), this,
                      UINT(IdFromRowCol(row, col)), &context))
        return FALSE;
    RecalcLayout();
    return TRUE;
}

void CSplitterWnd::GetRowInfo(int row, int& cyCur, int& cyMin) const {
    cyCur = cyMin = 0;
    if (row < 0 || row >= m_nRows) return;
    cyCur = m_pRowInfo[row].nCurSize;
    cyMin = m_pRowInfo[row].nMinSize;
}

void CSplitterWnd::SetRowInfo(int row, int cyIdeal, int cyMin) {
    if (row < 0 || row >= m_nRows) return;
    m_pRowInfo[row].nIdealSize = std::max(cyIdeal, 0);
    m_pRowInfo[row].nMinSize = std::max(cyMin, 0);
}

void CSplitterWnd::GetColumnInfo(int col, int& cxCur, int& cxMin) const {
    cxCur = cxMin = 0;
    if (col < 0 || col >= m_nCols) return;
    cxCur = m_pColInfo[col].nCurSize;
    cxMin = m_pColInfo[col].nMinSize;
}

void CSplitterWnd::SetColumnInfo(int col, int cxIdeal, int cxMin) {
    if (col < 0 || col >= m_nCols) return;
    m_pColInfo[col].nIdealSize = std::max(cxIdeal, 0);
    m_pColInfo[col].nMinSize = std::max(cxMin, 0);
}

CWnd* CSplitterWnd::GetPane(int row, int col) const {
    if (!m_hWnd || row < 0 || row >= m_nRows || col < 0 || col >= m_nCols) return nullptr;
    const HWND pane = ::GetDlgItem(m_hWnd, IdFromRowCol(row, col));
    return pane ? CWnd::FromHandle(pane) : nullptr;
}

BOOL CSplitterWnd::IsChildPane(CWnd* pWnd, int* pRow, int* pCol) const {
    if (!pWnd || ::GetParent(pWnd->m_hWnd) != m_hWnd) return FALSE;
    const int id = pWnd->GetDlgCtrlID() - AFX_IDW_PANE_FIRST;
    if (id < 0 || id / 16 >= m_nRows || id % 16 >= m_nCols) return FALSE;
    if (pRow) *pRow = id / 16;
    if (pCol) *pCol = id % 16;
    return TRUE;
}

int CSplitterWnd::Start(const Info* info, int index, int gap) const {
    int at = 0;
    for (int i = 0; i < index; ++i) at += info[i].nCurSize + gap;
    return at;
}

namespace {

// Sizes along one side: each row or column its ideal size while room lasts, the last the rest.
void layOut(CSplitterWnd::Info* info, int n, int total, int gap) {
    int left = total;
    for (int i = 0; i < n; ++i) {
        if (i == n - 1) {
            info[i].nCurSize = std::max(left, 0);
            break;
        }
        const int size = std::clamp(info[i].nIdealSize, 0, std::max(left - gap, 0));
        info[i].nCurSize = size;
        left -= size + gap;
    }
}

}  // namespace

void CSplitterWnd::RecalcLayout() {
    if (!m_hWnd || !m_pRowInfo) return;
    CRect client;
    GetClientRect(&client);
    layOut(m_pColInfo, m_nCols, client.Width(), m_cxSplitter);
    layOut(m_pRowInfo, m_nRows, client.Height(), m_cySplitter);
    for (int row = 0; row < m_nRows; ++row)
        for (int col = 0; col < m_nCols; ++col)
            if (CWnd* pane = GetPane(row, col))
                pane->MoveWindow(Start(m_pColInfo, col, m_cxSplitter), Start(m_pRowInfo, row, m_cySplitter),
                                 m_pColInfo[col].nCurSize, m_pRowInfo[row].nCurSize, TRUE);
    Invalidate(TRUE);
}

void CSplitterWnd::OnSize(UINT nType, int cx, int cy) {
    CWnd::OnSize(nType, cx, cy);
    if (nType != SIZE_MINIMIZED) RecalcLayout();
}

void CSplitterWnd::OnPaint() {
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    const COLORREF face = ::GetSysColor(COLOR_BTNFACE), light = ::GetSysColor(COLOR_BTNHIGHLIGHT),
                   shadow = ::GetSysColor(COLOR_BTNSHADOW);
    // Each bar: the face, lit on its leading edge and shaded on its trailing one.
    for (int col = 0; col + 1 < m_nCols; ++col) {
        const int x = Start(m_pColInfo, col, m_cxSplitter) + m_pColInfo[col].nCurSize;
        const CRect bar(x, 0, x + m_cxSplitter, client.bottom);
        dc.FillSolidRect(&bar, face);
        dc.FillSolidRect(bar.left, 0, 1, bar.Height(), light);
        dc.FillSolidRect(bar.right - 1, 0, 1, bar.Height(), shadow);
    }
    for (int row = 0; row + 1 < m_nRows; ++row) {
        const int y = Start(m_pRowInfo, row, m_cySplitter) + m_pRowInfo[row].nCurSize;
        const CRect bar(0, y, client.right, y + m_cySplitter);
        dc.FillSolidRect(&bar, face);
        dc.FillSolidRect(0, bar.top, bar.Width(), 1, light);
        dc.FillSolidRect(0, bar.bottom - 1, bar.Width(), 1, shadow);
    }
}

bool CSplitterWnd::HitBar(CPoint point, bool& vertical, int& index) const {
    for (int col = 0; col + 1 < m_nCols; ++col) {
        const int x = Start(m_pColInfo, col, m_cxSplitter) + m_pColInfo[col].nCurSize;
        if (point.x >= x && point.x < x + m_cxSplitter) return vertical = true, index = col, true;
    }
    for (int row = 0; row + 1 < m_nRows; ++row) {
        const int y = Start(m_pRowInfo, row, m_cySplitter) + m_pRowInfo[row].nCurSize;
        if (point.y >= y && point.y < y + m_cySplitter) return vertical = false, index = row, true;
    }
    return false;
}

void CSplitterWnd::OnLButtonDown(UINT, CPoint point) {
    bool vertical = false;
    int index = -1;
    if (!HitBar(point, vertical, index)) return;
    m_bTracking = true;
    m_bTrackVertical = vertical;
    m_nTrackIndex = index;
    // Where in the bar it was taken, which stays under the pointer while it moves.
    m_nTrackOffset = vertical ? int(point.x) - Start(m_pColInfo, index, m_cxSplitter) - m_pColInfo[index].nCurSize
                              : int(point.y) - Start(m_pRowInfo, index, m_cySplitter) - m_pRowInfo[index].nCurSize;
    (void)SetCapture();
}

void CSplitterWnd::OnMouseMove(UINT, CPoint point) {
    if (!m_bTracking) return;
    // The row or column before the bar ends where the pointer is, no smaller than its minimum.
    if (m_bTrackVertical) {
        Info& info = m_pColInfo[m_nTrackIndex];
        info.nIdealSize =
            std::max(int(point.x) - m_nTrackOffset - Start(m_pColInfo, m_nTrackIndex, m_cxSplitter), info.nMinSize);
    } else {
        Info& info = m_pRowInfo[m_nTrackIndex];
        info.nIdealSize =
            std::max(int(point.y) - m_nTrackOffset - Start(m_pRowInfo, m_nTrackIndex, m_cySplitter), info.nMinSize);
    }
    RecalcLayout();
}

void CSplitterWnd::OnLButtonUp(UINT nFlags, CPoint point) {
    if (!m_bTracking) return;
    OnMouseMove(nFlags, point);
    m_bTracking = false;
    if (::GetCapture() == m_hWnd) (void)::ReleaseCapture();
}

BOOL CSplitterWnd::OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message) {
    POINT p{};
    (void)::GetCursorPos(&p);
    ScreenToClient(&p);
    bool vertical = false;
    int index = -1;
    if (pWnd == this && nHitTest == HTCLIENT && HitBar(CPoint(p), vertical, index)) {
        (void)::SetCursor(::LoadCursorW(nullptr, vertical ? IDC_SIZEWE : IDC_SIZENS));
        return TRUE;
    }
    return CWnd::OnSetCursor(pWnd, nHitTest, message);
}

CSplitterWnd* CSplitterWnd::ParentSplitter(const CWnd* pWnd) {
    for (HWND h = pWnd ? ::GetParent(pWnd->m_hWnd) : nullptr; h; h = ::GetParent(h)) {
        CWnd* w = CWnd::FromHandlePermanent(h);
        if (w && w->IsKindOf(RUNTIME_CLASS(CSplitterWnd))) return static_cast<CSplitterWnd*>(w);
        if (w && w->IsKindOf(RUNTIME_CLASS(CFrameWnd))) break;
    }
    return nullptr;
}

namespace {

// The views of the splitter's panes, row by row, a splitter pane's own views in its place.
void collectViews(const CSplitterWnd* splitter, std::vector<CView*>& out) {
    for (int row = 0; row < splitter->GetRowCount(); ++row)
        for (int col = 0; col < splitter->GetColumnCount(); ++col) {
            CWnd* pane = splitter->GetPane(row, col);
            CWnd* object = pane ? CWnd::FromHandlePermanent(pane->m_hWnd) : nullptr;
            if (!object) continue;
            if (object->IsKindOf(RUNTIME_CLASS(CSplitterWnd))) collectViews(static_cast<CSplitterWnd*>(object), out);
            else if (object->IsKindOf(RUNTIME_CLASS(CView))) out.push_back(static_cast<CView*>(object));
        }
}

const CSplitterWnd* outermost(const CSplitterWnd* s) {
    while (CSplitterWnd* up = CSplitterWnd::ParentSplitter(s)) s = up;
    return s;
}

}  // namespace

BOOL CSplitterWnd::CanActivateNext(BOOL) {
    std::vector<CView*> views;
    collectViews(outermost(this), views);
    return views.size() > 1;
}

void CSplitterWnd::ActivateNext(BOOL bPrev) {
    CFrameWnd* frame = GetParentFrame();
    if (!frame) return;
    std::vector<CView*> views;
    collectViews(outermost(this), views);
    if (views.empty()) return;
    const auto at = std::find(views.begin(), views.end(), frame->GetActiveView());
    size_t next = 0;
    if (at != views.end()) {
        const size_t i = size_t(at - views.begin());
        next = bPrev ? (i + views.size() - 1) % views.size() : (i + 1) % views.size();
    }
    frame->SetActiveView(views[next]);
}

CWnd* CSplitterWnd::GetActivePane(int* pRow, int* pCol) {
    CFrameWnd* frame = GetParentFrame();
    CView* view = frame ? frame->GetActiveView() : nullptr;
    if (!view || !IsChildPane(view, pRow, pCol)) return nullptr;
    return view;
}

void CSplitterWnd::SetActivePane(int row, int col, CWnd* pWnd) {
    CWnd* pane = pWnd ? pWnd : GetPane(row, col);
    CWnd* object = pane ? CWnd::FromHandlePermanent(pane->m_hWnd) : nullptr;
    CFrameWnd* frame = GetParentFrame();
    if (frame && object && object->IsKindOf(RUNTIME_CLASS(CView))) frame->SetActiveView(static_cast<CView*>(object));
    else if (pane) (void)pane->SetFocus();
}
