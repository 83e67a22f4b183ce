// Control bars over the common controls: each bar takes its edge of the frame when the frame lays
// itself out (WM_SIZEPARENT), follows its commands' update handlers while the application is
// idle (WM_IDLEUPDATECMDUI), and hands what its controls report on to the frame.
#include "afx_state.h"

#include "afxext.h"

#include "plat_ui.h"

#include <algorithm>
#include <vector>

// --- Bars ---
IMPLEMENT_DYNAMIC(CControlBar, CWnd)

BEGIN_MESSAGE_MAP(CControlBar, CWnd)
ON_MESSAGE(WM_SIZEPARENT, OnSizeParent)
ON_MESSAGE(WM_IDLEUPDATECMDUI, OnIdleUpdateCmdUI)
END_MESSAGE_MAP()

CSize CControlBar::CalcFixedLayout(BOOL bStretch, BOOL bHorz) {
    CRect r;
    GetWindowRect(&r);
    CSize size = r.Size();
    if (bStretch) {
        CRect parent;
        if (CWnd* p = GetParent()) p->GetClientRect(&parent);
        if (bHorz) size.cx = parent.Width();
        else size.cy = parent.Height();
    }
    return size;
}

void CControlBar::PostNcDestroy() {
    if (m_bAutoDelete) delete this;
}

LRESULT CControlBar::OnSizeParent(WPARAM wParam, LPARAM lParam) {
    auto* layout = reinterpret_cast<AFX_SIZEPARENTPARAMS*>(lParam);
    if (!layout || !IsVisible()) return 0;
    const bool horizontal = (m_dwStyle & (CBRS_ALIGN_LEFT | CBRS_ALIGN_RIGHT)) == 0;
    const CSize size = CalcFixedLayout(layout->bStretch, horizontal);
    CRect r(layout->rect);
    if (m_dwStyle & CBRS_ALIGN_BOTTOM) {
        r.top = std::max<LONG>(r.bottom - size.cy, layout->rect.top);
        layout->rect.bottom = r.top;
    } else if (m_dwStyle & CBRS_ALIGN_LEFT) {
        r.right = std::min<LONG>(r.left + size.cx, layout->rect.right);
        layout->rect.left = r.right;
    } else if (m_dwStyle & CBRS_ALIGN_RIGHT) {
        r.left = std::max<LONG>(r.right - size.cx, layout->rect.left);
        layout->rect.right = r.left;
    } else {
        r.bottom = std::min<LONG>(r.top + size.cy, layout->rect.bottom);
        layout->rect.top = r.bottom;
    }
    if (wParam == 0) MoveWindow(r.left, r.top, r.Width(), r.Height());  // a query only measures
    return 0;
}

LRESULT CControlBar::OnIdleUpdateCmdUI(WPARAM wParam, LPARAM) {
    if (!IsVisible()) return 0;
    if (CFrameWnd* frame = GetParentFrame()) OnUpdateCmdUI(frame, BOOL(wParam));
    return 0;
}

LRESULT CControlBar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_NOTIFY:
    case WM_COMMAND:
    case WM_DRAWITEM:
    case WM_MEASUREITEM:
    case WM_DELETEITEM:
    case WM_COMPAREITEM:
    case WM_VKEYTOITEM:
    case WM_CHARTOITEM: {
        INT_PTR result = 0;
        if (OnWndMsg(message, wParam, lParam, &result)) return result;
        if (CFrameWnd* frame = GetParentFrame()) return frame->SendMessage(message, wParam, lParam);
        return DefWindowProc(message, wParam, lParam);
    }
    default: return CWnd::WindowProc(message, wParam, lParam);
    }
}

namespace {

// A button's state through its update handler: enabled and checked on the toolbar.
class CToolCmdUI : public CCmdUI {
public:
    void Enable(BOOL bOn) override {
        m_bEnableChanged = TRUE;
        (void)m_pOther->SendMessage(TB_ENABLEBUTTON, m_nID, MAKELPARAM(bOn ? TRUE : FALSE, 0));
    }
    void SetCheck(int nCheck) override {
        (void)m_pOther->SendMessage(TB_CHECKBUTTON, m_nID, MAKELPARAM(nCheck ? TRUE : FALSE, 0));
    }
    void SetText(LPCWSTR) override {}  // a toolbar button shows no text of its command's
};

// A status pane's state: a disabled pane shows no text.
class CStatusCmdUI : public CCmdUI {
public:
    void Enable(BOOL bOn) override {
        m_bEnableChanged = TRUE;
        CStatusBar* bar = static_cast<CStatusBar*>(m_pOther);
        UINT style = bar->GetPaneStyle(int(m_nIndex)) & ~SBPS_DISABLED;
        if (!bOn) style |= SBPS_DISABLED;
        bar->SetPaneStyle(int(m_nIndex), style);
    }
    void SetCheck(int nCheck) override {
        CStatusBar* bar = static_cast<CStatusBar*>(m_pOther);
        UINT style = bar->GetPaneStyle(int(m_nIndex)) & ~SBPS_POPOUT;
        if (nCheck) style |= SBPS_POPOUT;
        bar->SetPaneStyle(int(m_nIndex), style);
    }
    void SetText(LPCWSTR lpszText) override {
        (void)static_cast<CStatusBar*>(m_pOther)->SetPaneText(int(m_nIndex), lpszText);
    }
};

const WCHAR kSpace[] = {' ', 0};

}  // namespace

// --- Toolbar ---
IMPLEMENT_DYNAMIC(CToolBar, CControlBar)

BOOL CToolBar::Create(CWnd* pParentWnd, DWORD dwStyle, UINT nID) {
    return CreateEx(pParentWnd, TBSTYLE_FLAT, dwStyle, CRect(0, 0, 0, 0), nID);
}

BOOL CToolBar::CreateEx(CWnd* pParentWnd, DWORD dwCtrlStyle, DWORD dwStyle, CRect, UINT nID) {
    m_dwStyle = dwStyle & CBRS_ALL;
    DWORD style = (dwStyle & ~CBRS_ALL) | dwCtrlStyle | CCS_NOPARENTALIGN | CCS_NOMOVEY | CCS_NORESIZE | CCS_NODIVIDER;
    if (m_dwStyle & CBRS_TOOLTIPS) style |= TBSTYLE_TOOLTIPS;
    if (!CWnd::CreateEx(0, TOOLBARCLASSNAMEW, nullptr, style | WS_CHILD, CRect(0, 0, 0, 0), pParentWnd, nID)) return FALSE;
    (void)SendMessage(TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);
    return TRUE;
}

BOOL CToolBar::LoadToolBar(UINT nIDResource) { return LoadToolBar(MAKEINTRESOURCEW(nIDResource)); }

BOOL CToolBar::LoadToolBar(LPCWSTR lpszResourceName) {
    const HINSTANCE module = AfxGetResourceHandle();
    plat::ui::ToolbarResource record;
    if (!plat::ui::loadToolbarResource(module, lpszResourceName, record)) return FALSE;
    std::vector<UINT> ids(record.commands.begin(), record.commands.end());
    const int images = int(std::count_if(ids.begin(), ids.end(), [](UINT id) { return id != ID_SEPARATOR; }));
    if (HBITMAP bitmap = ::LoadBitmapW(module, lpszResourceName)) {
        TBADDBITMAP add{};
        add.hInst = nullptr;
        add.nID = reinterpret_cast<UINT_PTR>(bitmap);
        (void)SendMessage(TB_SETBITMAPSIZE, 0, MAKELPARAM(record.width, record.height));
        (void)SendMessage(TB_ADDBITMAP, WPARAM(images), reinterpret_cast<LPARAM>(&add));
    }
    SetSizes(CSize(record.width + 7, record.height + 7), CSize(record.width, record.height));
    return SetButtons(ids.data(), int(ids.size()));
}

BOOL CToolBar::SetButtons(const UINT* lpIDArray, int nIDCount) {
    // The old buttons go first.
    while (SendMessage(TB_BUTTONCOUNT, 0, 0) > 0)
        if (!SendMessage(TB_DELETEBUTTON, 0, 0)) break;
    std::vector<TBBUTTON> buttons;
    int image = 0;
    for (int i = 0; i < nIDCount; ++i) {
        TBBUTTON b{};
        const UINT id = lpIDArray ? lpIDArray[i] : 0;
        if (id == ID_SEPARATOR) {
            b.fsStyle = BTNS_SEP;
        } else {
            b.iBitmap = image++;
            b.idCommand = int(id);
            b.fsState = TBSTATE_ENABLED;
            b.fsStyle = BTNS_BUTTON;
        }
        buttons.push_back(b);
    }
    if (buttons.empty()) return TRUE;
    return BOOL(SendMessage(TB_ADDBUTTONSW, WPARAM(buttons.size()), reinterpret_cast<LPARAM>(buttons.data())));
}

void CToolBar::SetSizes(SIZE sizeButton, SIZE sizeImage) {
    (void)SendMessage(TB_SETBITMAPSIZE, 0, MAKELPARAM(sizeImage.cx, sizeImage.cy));
    (void)SendMessage(TB_SETBUTTONSIZE, 0, MAKELPARAM(sizeButton.cx, sizeButton.cy));
}

int CToolBar::CommandToIndex(UINT nIDFind) const { return int(SendMessage(TB_COMMANDTOINDEX, nIDFind, 0)); }

UINT CToolBar::GetItemID(int nIndex) const {
    TBBUTTON b{};
    if (!SendMessage(TB_GETBUTTON, WPARAM(nIndex), reinterpret_cast<LPARAM>(&b))) return 0;
    return (b.fsStyle & BTNS_SEP) ? ID_SEPARATOR : UINT(b.idCommand);
}

void CToolBar::GetItemRect(int nIndex, LPRECT lpRect) const {
    *lpRect = RECT{};
    (void)SendMessage(TB_GETITEMRECT, WPARAM(nIndex), reinterpret_cast<LPARAM>(lpRect));
}

UINT CToolBar::GetButtonStyle(int nIndex) const {
    TBBUTTON b{};
    if (!SendMessage(TB_GETBUTTON, WPARAM(nIndex), reinterpret_cast<LPARAM>(&b))) return 0;
    return UINT(b.fsStyle) | (UINT(b.fsState) << 16);
}

void CToolBar::SetButtonStyle(int nIndex, UINT nStyle) {
    const UINT id = GetItemID(nIndex);
    if (id == ID_SEPARATOR) return;
    TBBUTTONINFOW info{};
    info.cbSize = sizeof info;
    info.dwMask = TBIF_STYLE;
    info.fsStyle = BYTE(nStyle & 0xFF);
    (void)SendMessage(TB_SETBUTTONINFOW, id, reinterpret_cast<LPARAM>(&info));
}

void CToolBar::GetButtonInfo(int nIndex, UINT& nID, UINT& nStyle, int& iImage) const {
    TBBUTTON b{};
    (void)SendMessage(TB_GETBUTTON, WPARAM(nIndex), reinterpret_cast<LPARAM>(&b));
    nID = UINT(b.idCommand);
    nStyle = b.fsStyle;
    iImage = b.iBitmap;
}

void CToolBar::SetButtonInfo(int nIndex, UINT nID, UINT nStyle, int iImage) {
    const UINT id = GetItemID(nIndex);
    TBBUTTONINFOW info{};
    info.cbSize = sizeof info;
    info.dwMask = TBIF_STYLE | TBIF_COMMAND | TBIF_IMAGE;
    info.idCommand = int(nID);
    info.fsStyle = BYTE(nStyle & 0xFF);
    info.iImage = iImage;
    (void)SendMessage(TB_SETBUTTONINFOW, id, reinterpret_cast<LPARAM>(&info));
}

CToolBarCtrl& CToolBar::GetToolBarCtrl() const {
    m_ctrl.m_hWnd = m_hWnd;
    return m_ctrl;
}

CSize CToolBar::CalcFixedLayout(BOOL bStretch, BOOL bHorz) {
    SIZE max{};
    (void)SendMessage(TB_GETMAXSIZE, 0, reinterpret_cast<LPARAM>(&max));
    CSize size(max.cx, max.cy);
    if (bStretch && bHorz)
        if (CWnd* parent = GetParent()) {
            CRect r;
            parent->GetClientRect(&r);
            size.cx = std::max<LONG>(size.cx, r.Width());
        }
    return size;
}

void CToolBar::OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler) {
    CToolCmdUI state;
    state.m_pOther = this;
    state.m_nIndexMax = UINT(SendMessage(TB_BUTTONCOUNT, 0, 0));
    for (state.m_nIndex = 0; state.m_nIndex < state.m_nIndexMax; ++state.m_nIndex) {
        TBBUTTON b{};
        if (!SendMessage(TB_GETBUTTON, state.m_nIndex, reinterpret_cast<LPARAM>(&b))) continue;
        if ((b.fsStyle & BTNS_SEP) || b.idCommand == 0) continue;
        state.m_nID = UINT(b.idCommand);
        (void)state.DoUpdate(pTarget, bDisableIfNoHndler);
    }
    // Controls the program put on the bar follow their handlers too.
    UpdateDialogControls(pTarget, bDisableIfNoHndler);
}

// --- Status bar ---
IMPLEMENT_DYNAMIC(CStatusBar, CControlBar)

BEGIN_MESSAGE_MAP(CStatusBar, CControlBar)
ON_WM_SIZE()
END_MESSAGE_MAP()

BOOL CStatusBar::Create(CWnd* pParentWnd, DWORD dwStyle, UINT nID) {
    m_dwStyle = dwStyle & CBRS_ALL;
    DWORD style = (dwStyle & ~CBRS_ALL) | CCS_NOPARENTALIGN | CCS_NOMOVEY | CCS_NODIVIDER | CCS_NORESIZE;
    if (pParentWnd && (pParentWnd->GetStyle() & WS_THICKFRAME)) style |= SBARS_SIZEGRIP;
    return CWnd::CreateEx(0, STATUSCLASSNAMEW, nullptr, style | WS_CHILD, CRect(0, 0, 0, 0), pParentWnd, nID);
}

BOOL CStatusBar::SetIndicators(const UINT* lpIDArray, int nIDCount) {
    m_panes.RemoveAll();
    CClientDC dc(this);
    HGDIOBJ old = nullptr;
    if (HFONT font = reinterpret_cast<HFONT>(SendMessage(WM_GETFONT, 0, 0))) old = dc.SelectObject(font);
    for (int i = 0; i < nIDCount; ++i) {
        Pane pane;
        pane.nID = lpIDArray ? lpIDArray[i] : ID_SEPARATOR;
        if (pane.nID == ID_SEPARATOR) {
            pane.nStyle = SBPS_STRETCH | (i == 0 ? SBPS_NOBORDERS : 0);
        } else {
            // An indicator's string is the text that sizes its pane; a missing one fails the call.
            const CString text = afx::frameworkString(pane.nID);
            if (text.IsEmpty()) {
                if (old) (void)dc.SelectObject(old);
                return FALSE;
            }
            pane.cxText = dc.GetTextExtent(text).cx;
            pane.text = text;
        }
        m_panes.Add(pane);
    }
    if (old) (void)dc.SelectObject(old);
    UpdateAllPanes();
    return TRUE;
}

void CStatusBar::UpdateAllPanes() {
    if (!m_hWnd) return;
    CRect client;
    GetClientRect(&client);
    const INT_PTR n = m_panes.GetSize();
    if (n == 0) return;
    // Fixed panes keep their text's width (and room for their borders); a stretchy pane takes
    // what is left.
    constexpr int kPaneRoom = 10;
    int fixed = 0, stretchy = 0;
    for (INT_PTR i = 0; i < n; ++i) {
        if (m_panes[i].nStyle & SBPS_STRETCH) ++stretchy;
        else fixed += m_panes[i].cxText + kPaneRoom;
    }
    const int grip = (GetStyle() & SBARS_SIZEGRIP) ? ::GetSystemMetrics(SM_CXVSCROLL) : 0;
    const int left = std::max(0, int(client.Width()) - fixed - grip);
    std::vector<int> rights;
    int x = 0;
    for (INT_PTR i = 0; i < n; ++i) {
        x += (m_panes[i].nStyle & SBPS_STRETCH) ? left / std::max(stretchy, 1) : m_panes[i].cxText + kPaneRoom;
        rights.push_back(x);
    }
    rights.back() = -1;  // the last pane reaches the bar's end
    (void)SendMessage(SB_SETPARTS, WPARAM(rights.size()), reinterpret_cast<LPARAM>(rights.data()));
    for (INT_PTR i = 0; i < n; ++i) {
        const Pane& p = m_panes[i];
        const UINT type = p.nStyle & (SBT_NOBORDERS | SBT_POPOUT | SBT_OWNERDRAW);
        LPCWSTR text = (p.nStyle & SBPS_DISABLED) ? kSpace : p.text.GetString();
        (void)SendMessage(SB_SETTEXTW, WPARAM(UINT(i) | type), reinterpret_cast<LPARAM>(text));
    }
}

void CStatusBar::OnSize(UINT nType, int cx, int cy) {
    CControlBar::OnSize(nType, cx, cy);
    UpdateAllPanes();
}

BOOL CStatusBar::SetPaneText(int nIndex, LPCWSTR lpszNewText, BOOL bUpdate) {
    if (nIndex < 0) return FALSE;
    if (m_panes.GetSize() == 0 && nIndex == 0) {
        // A bar without panes is one pane.
        return BOOL(SendMessage(SB_SETTEXTW, 0, reinterpret_cast<LPARAM>(lpszNewText ? lpszNewText : kSpace)));
    }
    if (nIndex >= m_panes.GetSize()) return FALSE;
    Pane& p = m_panes[nIndex];
    const CString text(lpszNewText);
    if (p.text == text) return TRUE;
    p.text = text;
    if (!bUpdate) return TRUE;
    const UINT type = p.nStyle & (SBT_NOBORDERS | SBT_POPOUT | SBT_OWNERDRAW);
    LPCWSTR shown = (p.nStyle & SBPS_DISABLED) ? kSpace : p.text.GetString();
    return BOOL(SendMessage(SB_SETTEXTW, WPARAM(UINT(nIndex) | type), reinterpret_cast<LPARAM>(shown)));
}

CString CStatusBar::GetPaneText(int nIndex) const {
    if (nIndex >= 0 && nIndex < m_panes.GetSize()) return m_panes[nIndex].text;
    return GetStatusBarCtrl().GetText(nIndex);
}

void CStatusBar::SetPaneInfo(int nIndex, UINT nID, UINT nStyle, int cxWidth) {
    if (nIndex < 0 || nIndex >= m_panes.GetSize()) return;
    Pane& p = m_panes[nIndex];
    p.nID = nID;
    p.nStyle = nStyle;
    p.cxText = cxWidth;
    UpdateAllPanes();
}

void CStatusBar::GetPaneInfo(int nIndex, UINT& nID, UINT& nStyle, int& cxWidth) const {
    nID = nStyle = 0;
    cxWidth = 0;
    if (nIndex < 0 || nIndex >= m_panes.GetSize()) return;
    const Pane& p = m_panes[nIndex];
    nID = p.nID;
    nStyle = p.nStyle;
    cxWidth = p.cxText;
}

UINT CStatusBar::GetPaneStyle(int nIndex) const {
    return nIndex >= 0 && nIndex < m_panes.GetSize() ? m_panes[nIndex].nStyle : 0;
}

void CStatusBar::SetPaneStyle(int nIndex, UINT nStyle) {
    if (nIndex < 0 || nIndex >= m_panes.GetSize() || m_panes[nIndex].nStyle == nStyle) return;
    m_panes[nIndex].nStyle = nStyle;
    UpdateAllPanes();
}

int CStatusBar::CommandToIndex(UINT nIDFind) const {
    for (INT_PTR i = 0; i < m_panes.GetSize(); ++i)
        if (m_panes[i].nID == nIDFind) return int(i);
    return -1;
}

UINT CStatusBar::GetItemID(int nIndex) const {
    return nIndex >= 0 && nIndex < m_panes.GetSize() ? m_panes[nIndex].nID : 0;
}

void CStatusBar::GetItemRect(int nIndex, LPRECT lpRect) const { (void)GetStatusBarCtrl().GetRect(nIndex, lpRect); }

CStatusBarCtrl& CStatusBar::GetStatusBarCtrl() const {
    m_ctrl.m_hWnd = m_hWnd;
    return m_ctrl;
}

CSize CStatusBar::CalcFixedLayout(BOOL bStretch, BOOL bHorz) {
    CSize size = CControlBar::CalcFixedLayout(bStretch, bHorz);
    if (size.cy <= 0) {
        // The bar's own height: its font's and its borders'.
        TEXTMETRICW tm{};
        CClientDC dc(this);
        HGDIOBJ old = nullptr;
        if (HFONT font = reinterpret_cast<HFONT>(SendMessage(WM_GETFONT, 0, 0))) old = dc.SelectObject(font);
        (void)::GetTextMetricsW(dc.m_hDC, &tm);
        if (old) (void)dc.SelectObject(old);
        size.cy = tm.tmHeight + 8;
    }
    return size;
}

void CStatusBar::OnUpdateCmdUI(CFrameWnd* pTarget, BOOL) {
    CStatusCmdUI state;
    state.m_pOther = this;
    state.m_nIndexMax = UINT(m_panes.GetSize());
    for (state.m_nIndex = 0; state.m_nIndex < state.m_nIndexMax; ++state.m_nIndex) {
        state.m_nID = m_panes[state.m_nIndex].nID;
        if (state.m_nID == ID_SEPARATOR) continue;
        // A pane without a handler keeps what it shows.
        (void)state.DoUpdate(pTarget, FALSE);
    }
}

CString CStatusBarCtrl::GetText(int nPane, int* pType) const {
    const LRESULT r = SendMessage(SB_GETTEXTLENGTHW, WPARAM(nPane), 0);
    CString s;
    const int n = LOWORD(r);
    if (n > 0) {
        LPWSTR p = s.GetBuffer(n);
        const LRESULT got = SendMessage(SB_GETTEXTW, WPARAM(nPane), reinterpret_cast<LPARAM>(p));
        s.ReleaseBuffer(LOWORD(got));
    }
    if (pType) *pType = HIWORD(r);
    return s;
}

// --- Rebar ---
IMPLEMENT_DYNAMIC(CReBar, CControlBar)

BOOL CReBar::Create(CWnd* pParentWnd, DWORD dwCtrlStyle, DWORD dwStyle, UINT nID) {
    m_dwStyle = dwStyle & CBRS_ALL;
    const DWORD style = (dwStyle & ~CBRS_ALL) | dwCtrlStyle | CCS_NOPARENTALIGN | CCS_NODIVIDER;
    return CWnd::CreateEx(0, REBARCLASSNAMEW, nullptr, style | WS_CHILD, CRect(0, 0, 0, 0), pParentWnd, nID);
}

BOOL CReBar::AddBar(CWnd* pBar, LPCWSTR pszText, HBITMAP hbmp, DWORD dwStyle) {
    if (!pBar || !pBar->m_hWnd || !m_hWnd) return FALSE;
    (void)::SetParent(pBar->m_hWnd, m_hWnd);
    CSize size;
    if (pBar->IsKindOf(RUNTIME_CLASS(CControlBar))) size = static_cast<CControlBar*>(pBar)->CalcFixedLayout(FALSE, TRUE);
    else {
        CRect r;
        pBar->GetWindowRect(&r);
        size = r.Size();
    }
    REBARBANDINFOW band{};
    band.cbSize = sizeof band;
    band.fMask = RBBIM_CHILD | RBBIM_CHILDSIZE | RBBIM_STYLE | RBBIM_ID | RBBIM_SIZE | RBBIM_IDEALSIZE;
    band.fStyle = UINT(dwStyle);
    band.hwndChild = pBar->m_hWnd;
    band.cxMinChild = UINT(size.cx);
    band.cyMinChild = UINT(size.cy);
    band.cx = UINT(size.cx);
    band.cxIdeal = UINT(size.cx);
    band.wID = UINT(pBar->GetDlgCtrlID());
    if (pszText) {
        band.fMask |= RBBIM_TEXT;
        band.lpText = const_cast<LPWSTR>(pszText);
    }
    if (hbmp) {
        band.fMask |= RBBIM_BACKGROUND;
        band.hbmBack = hbmp;
    }
    return BOOL(SendMessage(RB_INSERTBANDW, WPARAM(-1), reinterpret_cast<LPARAM>(&band)));
}

BOOL CReBar::ShowBand(CWnd* pBar, BOOL bShow) {
    if (!pBar) return FALSE;
    const int index = GetReBarCtrl().IDToIndex(UINT(pBar->GetDlgCtrlID()));
    return index >= 0 && GetReBarCtrl().ShowBand(UINT(index), bShow);
}

CReBarCtrl& CReBar::GetReBarCtrl() const {
    m_ctrl.m_hWnd = m_hWnd;
    return m_ctrl;
}

CSize CReBar::CalcFixedLayout(BOOL bStretch, BOOL bHorz) {
    // The rebar's height is its bands'; make it measure them at the width it gets.
    CRect parent;
    if (CWnd* p = GetParent()) p->GetClientRect(&parent);
    CRect mine;
    GetWindowRect(&mine);
    if (bStretch && mine.Width() != parent.Width()) {
        SetWindowPos(nullptr, 0, 0, parent.Width(), std::max<int>(mine.Height(), 1), SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        GetWindowRect(&mine);
    }
    CSize size = mine.Size();
    if (bStretch && bHorz) size.cx = parent.Width();
    return size;
}

void CReBarCtrl::MaximizeBand(UINT uBand) { (void)SendMessage(RB_MAXIMIZEBAND, uBand, 0); }

// --- Dialog bar ---
IMPLEMENT_DYNAMIC(CDialogBar, CControlBar)

INT_PTR CALLBACK CDialogBar::BarProc(HWND, UINT message, WPARAM, LPARAM) { return message == WM_INITDIALOG; }

BOOL CDialogBar::Create(CWnd* pParentWnd, UINT nIDTemplate, UINT nStyle, UINT nID) {
    return Create(pParentWnd, MAKEINTRESOURCEW(nIDTemplate), nStyle, nID);
}

BOOL CDialogBar::Create(CWnd* pParentWnd, LPCWSTR lpszTemplateName, UINT nStyle, UINT nID) {
    const HINSTANCE module = AfxGetResourceHandle();
    const HRSRC found = ::FindResourceW(module, lpszTemplateName, RT_DIALOG);
    if (!found || !pParentWnd) return FALSE;
    auto* t = static_cast<LPCDLGTEMPLATEW>(::LockResource(::LoadResource(module, found)));
    const HWND bar = ::CreateDialogIndirectParamW(module, t, pParentWnd->m_hWnd, &BarProc, 0);
    if (!bar) return FALSE;
    m_dwStyle = nStyle & CBRS_ALL;
    (void)::SetWindowLongPtrW(bar, GWLP_ID, LONG_PTR(nID));
    if (!SubclassWindow(bar)) {
        (void)::DestroyWindow(bar);
        return FALSE;
    }
    CRect r;
    GetWindowRect(&r);
    m_sizeDefault = r.Size();
    if (nStyle & WS_VISIBLE) (void)ShowWindow(SW_SHOWNOACTIVATE);
    return TRUE;
}

CSize CDialogBar::CalcFixedLayout(BOOL bStretch, BOOL bHorz) {
    CSize size = m_sizeDefault;
    if (bStretch) {
        CRect parent;
        if (CWnd* p = GetParent()) p->GetClientRect(&parent);
        if (bHorz) size.cx = parent.Width();
        else size.cy = parent.Height();
    }
    return size;
}

void CDialogBar::OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler) {
    UpdateDialogControls(pTarget, bDisableIfNoHndler);
}
