// The address book program's main frame, its search bar and splitter, the per-user values and
// the two settings dialogs.
#include <commctrl.h>

#include <algorithm>
#include <cstring>

#include "contactbook_app.h"
#include "contactbook_edit_resource.h"
#include "wtext.h"

namespace {

CString text(UINT id) {
    CString s;
    (void)s.LoadString(id);
    return s;
}

constexpr WCHAR kSection[] = WTEXT("");

// A binary value of exactly the size given, else nothing.
bool readExact(LPCWSTR name, void* out, UINT size) {
    LPBYTE data = nullptr;
    UINT bytes = 0;
    const bool ok = AfxGetApp()->GetProfileBinary(kSection, name, &data, &bytes) && data && bytes == size;
    if (ok) std::memcpy(out, data, size);
    delete[] data;
    return ok;
}

bool write(LPCWSTR name, const void* data, UINT size) {
    return AfxGetApp()->WriteProfileBinary(kSection, name, LPBYTE(data), size);
}

}  // namespace

// --- The per-user values ---
void CUserInfo::DefaultColumns(CArray<WORD, WORD>& order, CArray<_COLUMNDATA>& columns) {
    order.RemoveAll();
    for (WORD id = 0; id <= 5; ++id) order.Add(id);
    columns.SetSize(16);
    for (WORD id = 0; id < 16; ++id) {
        columns[id].wId = id;
        columns[id].nWidth = id <= 1 ? 25 : id == 2 ? 70 : 150;
        columns[id].strTitle = text(UINT(IDS_COLUMN_FIRST + id));
    }
}

BOOL CUserInfo::LoadColumns(CArray<WORD, WORD>& order, CArray<_COLUMNDATA>& columns) const {
    LPBYTE data = nullptr;
    UINT bytes = 0;
    if (!AfxGetApp()->GetProfileBinary(kSection, WTEXT("ColumnData"), &data, &bytes) || !data) {
        delete[] data;
        return FALSE;
    }
    // Records of eight bytes; a value of another length is not this program's.
    const bool ok = bytes > 0 && bytes % 8 == 0;
    if (ok) {
        order.RemoveAll();
        for (UINT at = 0; at + 8 <= bytes; at += 8) {
            WORD id = 0;
            int width = 0;
            std::memcpy(&id, data + at, 2);
            std::memcpy(&width, data + at + 4, 4);
            if (id > 15) continue;
            order.Add(id);
            columns[id].nWidth = width;
        }
    }
    delete[] data;
    return ok;
}

BOOL CUserInfo::SaveColumns(const CArray<WORD, WORD>& order, const CArray<_COLUMNDATA>& columns) const {
    CArray<BYTE, BYTE> bytes;
    for (INT_PTR i = 0; i < order.GetSize(); ++i) {
        BYTE record[8] = {};
        const WORD id = order[i];
        const int width = columns[id].nWidth;
        std::memcpy(record, &id, 2);
        std::memcpy(record + 4, &width, 4);
        for (BYTE b : record) bytes.Add(b);
    }
    return write(WTEXT("ColumnData"), bytes.GetData(), UINT(bytes.GetSize()));
}

BOOL CUserInfo::ReadConfig(CbkConfig& config) const {
    int32_t v[4];
    if (!readExact(WTEXT("Config"), v, sizeof v)) return FALSE;
    config = {v[0], v[1], v[2], DWORD(v[3])};
    return TRUE;
}

BOOL CUserInfo::LoadConfig(CbkConfig& config) const {
    if (!ReadConfig(config)) config = CbkConfig{};
    return TRUE;
}

BOOL CUserInfo::SaveConfig(const CbkConfig& config) const {
    const int32_t v[4] = {config.bRetrieveDevice, config.nSearchMode, config.nIdMode, int32_t(config.dwMessageFlags)};
    return write(WTEXT("Config"), v, sizeof v);
}

CString CUserInfo::LoadLastFile() const {
    LPBYTE data = nullptr;
    UINT bytes = 0;
    CString path;
    // UTF-16 with its terminating zero; anything else is taken as no file.
    if (AfxGetApp()->GetProfileBinary(kSection, WTEXT("LastFileName"), &data, &bytes) && data && bytes >= 2 &&
        bytes % 2 == 0) {
        const auto* w = reinterpret_cast<const WCHAR*>(data);
        const UINT n = bytes / 2;
        if (w[n - 1] == 0) path = w;
    }
    delete[] data;
    return path;
}

BOOL CUserInfo::SaveLastFile(const CString& path) const {
    return write(WTEXT("LastFileName"), path.GetString(), UINT((path.GetLength() + 1) * sizeof(WCHAR)));
}

int CUserInfo::GetDebugFlag() const { return int(AfxGetApp()->GetProfileIntW(kSection, WTEXT("DebugFlag"), 0)); }

// --- The splitter ---
BEGIN_MESSAGE_MAP(CCbkSplitterWnd, CSplitterWnd)
ON_WM_LBUTTONDBLCLK()
END_MESSAGE_MAP()

void CCbkSplitterWnd::OnLButtonDblClk(UINT, CPoint) {
    if (CWnd* main = AfxGetMainWnd()) (void)main->SendMessage(WM_CBK_FIT_TREE, 0, 0);
}

// --- The search bar ---
BEGIN_MESSAGE_MAP(CTpDlgBar, CDialogBar)
ON_WM_ERASEBKGND()
ON_WM_CTLCOLOR()
ON_WM_SIZE()
END_MESSAGE_MAP()

CTpDlgBar::CTpDlgBar() {
    LOGBRUSH hollow{BS_HOLLOW, 0, 0};
    m_hHollow = CreateBrushIndirect(&hollow);
}

CTpDlgBar::~CTpDlgBar() {
    if (m_hHollow) (void)DeleteObject(m_hHollow);
}

BOOL CTpDlgBar::OnEraseBkgnd(CDC* pDC) {
    // The rebar's own background shows through.
    CWnd* parent = GetParent();
    if (!parent) return CDialogBar::OnEraseBkgnd(pDC);
    POINT origin{0, 0};
    ::MapWindowPoints(m_hWnd, parent->m_hWnd, &origin, 1);
    POINT previous{};
    (void)SetWindowOrgEx(pDC->m_hDC, origin.x, origin.y, &previous);
    // A rebar may leave its erase to its painting: the painting is asked for too.
    (void)parent->SendMessage(WM_ERASEBKGND, WPARAM(pDC->m_hDC), 0);
    (void)parent->SendMessage(WM_PRINTCLIENT, WPARAM(pDC->m_hDC), PRF_CLIENT);
    (void)SetWindowOrgEx(pDC->m_hDC, previous.x, previous.y, nullptr);
    return TRUE;
}

HBRUSH CTpDlgBar::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor) {
    if (nCtlColor == CTLCOLOR_STATIC) {
        pDC->SetBkMode(TRANSPARENT);
        return m_hHollow;
    }
    return CDialogBar::OnCtlColor(pDC, pWnd, nCtlColor);
}

void CTpDlgBar::OnSize(UINT nType, int cx, int cy) {
    CDialogBar::OnSize(nType, cx, cy);
    HWND edit = ::GetDlgItem(m_hWnd, IDC_SEARCH_TEXT);
    if (!edit) return;
    RECT r{};
    (void)::GetWindowRect(edit, &r);
    (void)::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&r), 2);
    if (cx > r.left) (void)::MoveWindow(edit, r.left, r.top, cx - r.left, r.bottom - r.top, TRUE);
}

// --- The frame ---
IMPLEMENT_DYNCREATE(CMainFrame, CFrameWnd)

BEGIN_MESSAGE_MAP(CMainFrame, CFrameWnd)
ON_WM_CREATE()
ON_WM_CLOSE()
ON_WM_DESTROY()
ON_WM_ENDSESSION()
ON_WM_SETTINGCHANGE()
ON_COMMAND(ID_CBK_TOOLBAR_STANDARD, OnToolbarStandard)
ON_COMMAND(ID_CBK_TOOLBAR_SEARCH, OnToolbarSearch)
ON_UPDATE_COMMAND_UI(ID_CBK_TOOLBAR_STANDARD, OnUpdateToolbarStandard)
ON_UPDATE_COMMAND_UI(ID_CBK_TOOLBAR_SEARCH, OnUpdateToolbarSearch)
ON_MESSAGE(WM_CBK_FIT_TREE, OnFitTree)
ON_MESSAGE(WM_CBK_CLOSE_REQUEST, OnCloseRequest)
ON_NOTIFY(TBN_DROPDOWN, AFX_IDW_TOOLBAR, OnDropDown)
END_MESSAGE_MAP()

CContactbookDoc* CMainFrame::Doc() const {
    return m_pList ? dynamic_cast<CContactbookDoc*>(m_pList->GetDocument()) : nullptr;
}

BOOL CMainFrame::PreCreateWindow(CREATESTRUCTW& cs) {
    if (!CFrameWnd::PreCreateWindow(cs)) return FALSE;
    cs.style &= ~FWS_ADDTOTITLE;
    // The program's default size, centred on the work area until the stored place is read.
    RECT work{};
    if (SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0)) {
        cs.cx = std::min<LONG>(800, work.right - work.left);
        cs.cy = std::min<LONG>(560, work.bottom - work.top);
        cs.x = int(work.left + (work.right - work.left - cs.cx) / 2);
        cs.y = int(work.top + (work.bottom - work.top - cs.cy) / 2);
    }
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    if (!GetClassInfoExW(AfxGetInstanceHandle(), cs.lpszClass, &wc)) return FALSE;
    wc.lpszClassName = kCbkInstanceName;
    if (!AfxRegisterClass(&wc)) return FALSE;
    cs.lpszClass = kCbkInstanceName;
    return TRUE;
}

int CMainFrame::OnCreate(LPCREATESTRUCTW lpcs) {
    if (CFrameWnd::OnCreate(lpcs) == -1) return -1;
    if (!m_wndToolBar.CreateEx(this, TBSTYLE_FLAT | TBSTYLE_TRANSPARENT,
                               WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_TOOLTIPS | CBRS_FLYBY) ||
        !m_wndToolBar.LoadToolBar(IDR_CONTACTBOOK))
        return -1;
    // The buttons' 32 x 32 pictures, one slot for each button, in the buttons' order.
    static constexpr UINT kImages[] = {IDB_CBK_NEW_PRINTER, IDB_CBK_NEW_PCFAX, IDB_CBK_EDIT, IDB_CBK_SAVE_ALL, IDB_CBK_COPY,
                                       IDB_CBK_PASTE,       IDB_CBK_DELETE,    IDB_CBK_UNDO, IDB_CBK_REDO,     IDB_CBK_SEARCH};
    constexpr int kImageCount = int(sizeof kImages / sizeof kImages[0]);
    if (!m_toolbarImages.Create(32, 32, ILC_COLOR32 | ILC_MASK, kImageCount, 0)) return -1;
    for (UINT id : kImages) {
        const HBITMAP bitmap = ::LoadBitmapW(AfxGetResourceHandle(), MAKEINTRESOURCEW(id));
        // A missing picture leaves its slot empty; the button keeps its place and its tip.
        if (bitmap) (void)m_toolbarImages.Add(bitmap, RGB(255, 0, 255));
        if (bitmap) (void)DeleteObject(bitmap);
    }
    (void)m_wndToolBar.GetToolBarCtrl().SetImageList(&m_toolbarImages);
    m_wndToolBar.SetSizes(CSize(32 + 7, 32 + 7), CSize(32, 32));
    (void)m_wndToolBar.GetToolBarCtrl().SetExtendedStyle(TBSTYLE_EX_DRAWDDARROWS);
    m_wndToolBar.SetButtonStyle(m_wndToolBar.CommandToIndex(ID_CBK_NEW_PRINTER_DROP), BTNS_WHOLEDROPDOWN);
    m_wndToolBar.SetButtonStyle(m_wndToolBar.CommandToIndex(ID_CBK_NEW_PCFAX_DROP), BTNS_WHOLEDROPDOWN);
    const int save = m_wndToolBar.CommandToIndex(ID_CBK_SAVE_ALL);
    if (save >= 0) m_wndToolBar.SetButtonStyle(save, m_wndToolBar.GetButtonStyle(save) | BTNS_DROPDOWN);
    if (!m_wndSearchBar.Create(this, IDD_CBK_SEARCH_BAR, CBRS_TOP, AFX_IDW_DIALOGBAR)) return -1;
    if (!m_wndReBar.Create(this) || !m_wndReBar.AddBar(&m_wndToolBar) || !m_wndReBar.AddBar(&m_wndSearchBar))
        return -1;
    if (!m_wndStatusBar.Create(this)) return -1;
    int32_t visible[2];
    if (readExact(WTEXT("ToolBarVisible"), visible, sizeof visible)) {
        m_bToolbarVisible = visible[0] != 0;
        m_bSearchVisible = visible[1] != 0;
        ShowControlBar(&m_wndToolBar, m_bToolbarVisible, FALSE);
        ShowControlBar(&m_wndSearchBar, m_bSearchVisible, FALSE);
    }
    RecalcLayout();
    return 0;
}

BOOL CMainFrame::OnCreateClient(LPCREATESTRUCTW lpcs, CCreateContext* pContext) {
    WINDOWPLACEMENT placement{};
    int32_t pane1[2] = {250, 200}, pane2[2] = {200, 200};
    const bool restored = readExact(WTEXT("WindowPosition"), &placement, sizeof placement) &&
                          placement.length == sizeof placement &&
                          readExact(WTEXT("WindowPosition_Pane1"), pane1, sizeof pane1) &&
                          readExact(WTEXT("WindowPosition_Pane2"), pane2, sizeof pane2);
    if (!restored) {
        pane1[0] = 250, pane1[1] = 200, pane2[0] = 200, pane2[1] = 200;
    }
    // The tree on the left; on the right the list over the detail pane.
    if (!m_wndOuter.CreateStatic(this, 1, 2) ||
        !m_wndOuter.CreateView(0, 0, RUNTIME_CLASS(CCbkTreeView), CSize(pane1[0], pane1[1]), pContext) ||
        !m_wndInner.CreateStatic(&m_wndOuter, 2, 1, WS_CHILD | WS_VISIBLE, UINT(m_wndOuter.IdFromRowCol(0, 1))) ||
        !m_wndInner.CreateView(0, 0, RUNTIME_CLASS(CCbkListView), CSize(pane2[0], pane2[1]), pContext) ||
        !m_wndInner.CreateView(1, 0, RUNTIME_CLASS(CCbkDetailView), CSize(0, 0), pContext))
        return FALSE;
    m_pTree = dynamic_cast<CCbkTreeView*>(m_wndOuter.GetPane(0, 0));
    m_pList = dynamic_cast<CCbkListView*>(m_wndInner.GetPane(0, 0));
    m_pDetail = dynamic_cast<CCbkDetailView*>(m_wndInner.GetPane(1, 0));
    if (!m_pTree || !m_pList || !m_pDetail) return FALSE;

    RECT work{};
    (void)SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    const CRect frame(0, 0, lpcs->cx, lpcs->cy);
    auto centre = [&](int cx, int cy) {
        const int x = int(work.left + (work.right - work.left - cx) / 2);
        const int y = int(work.top + (work.bottom - work.top - cy) / 2);
        (void)SetWindowPos(nullptr, x, y, cx, cy, SWP_NOZORDER | SWP_NOACTIVATE);
    };
    if (!restored) {
        centre(frame.Width(), frame.Height());
    } else {
        const RECT& n = placement.rcNormalPosition;
        const bool inverted = n.right < n.left || n.bottom < n.top;
        const bool touches = !inverted && n.left <= work.right && n.right >= work.left && n.top <= work.bottom &&
                             n.bottom >= work.top;
        if (touches) (void)SetWindowPos(nullptr, n.left, n.top, n.right - n.left, n.bottom - n.top, SWP_NOZORDER | SWP_NOACTIVATE);
        else if (inverted) centre(frame.Width(), frame.Height());
        else centre(n.right - n.left, n.bottom - n.top);
        if (placement.showCmd == SW_SHOWMAXIMIZED) (void)ShowWindow(SW_SHOWMAXIMIZED);
    }
    return TRUE;
}

void CMainFrame::SaveState() {
    WINDOWPLACEMENT placement{};
    placement.length = sizeof placement;
    if (::GetWindowPlacement(m_hWnd, &placement) && m_pTree && m_pList) {
        CRect tree, list;
        m_pTree->GetWindowRect(&tree);
        m_pList->GetWindowRect(&list);
        const int32_t pane1[2] = {tree.Width(), tree.Height()}, pane2[2] = {list.Width(), list.Height()};
        if (write(WTEXT("WindowPosition"), &placement, sizeof placement) &&
            write(WTEXT("WindowPosition_Pane1"), pane1, sizeof pane1))
            (void)write(WTEXT("WindowPosition_Pane2"), pane2, sizeof pane2);
    }
    const int32_t visible[2] = {m_bToolbarVisible ? 1 : 0, m_bSearchVisible ? 1 : 0};
    (void)write(WTEXT("ToolBarVisible"), visible, sizeof visible);
}

void CMainFrame::OnClose() {
    CContactbookDoc* doc = Doc();
    // Asked while a command's box or dialog is still on its way out: the command ends first.
    if (doc && doc->m_nRunning) {
        doc->m_bCloseWanted = TRUE;
        return;
    }
    if (doc && !doc->CanCloseDocument()) return;
    SaveState();
    CFrameWnd::OnClose();
}

void CMainFrame::OnDestroy() {
    // The views go after the frame: what they tell each other while they die reaches no one.
    m_pTree = nullptr;
    m_pList = nullptr;
    m_pDetail = nullptr;
    CFrameWnd::OnDestroy();
}

void CMainFrame::OnEndSession(BOOL bEnding) {
    if (bEnding) SaveState();
    CFrameWnd::OnEndSession(bEnding);
}

void CMainFrame::OnToolbarStandard() {
    m_bToolbarVisible = !m_bToolbarVisible;
    ShowControlBar(&m_wndToolBar, m_bToolbarVisible, FALSE);
}

void CMainFrame::OnToolbarSearch() {
    m_bSearchVisible = !m_bSearchVisible;
    ShowControlBar(&m_wndSearchBar, m_bSearchVisible, FALSE);
}

void CMainFrame::OnUpdateToolbarStandard(CCmdUI* pCmdUI) { pCmdUI->SetCheck(m_bToolbarVisible); }
void CMainFrame::OnUpdateToolbarSearch(CCmdUI* pCmdUI) { pCmdUI->SetCheck(m_bSearchVisible); }

void CMainFrame::OnSettingChange(UINT uFlags, LPCWSTR lpszSection) {
    CFrameWnd::OnSettingChange(uFlags, lpszSection);
    if (uFlags == SPI_SETNONCLIENTMETRICS && m_pDetail) m_pDetail->PostRelayout(TRUE, TRUE);
}

LRESULT CMainFrame::OnFitTree(WPARAM, LPARAM) {
    if (m_pTree) {
        m_wndOuter.SetColumnInfo(0, std::max(10, m_pTree->GetIdealWidth()), 10);
        m_wndOuter.RecalcLayout();
    }
    return 0;
}

LRESULT CMainFrame::OnCloseRequest(WPARAM, LPARAM) {
    CContactbookDoc* doc = Doc();
    if (doc && (doc->m_bPcFaxModified || doc->m_bDeviceModified)) return 0;
    (void)PostMessage(WM_CLOSE, 0, 0);
    return 1;
}

CString CMainFrame::GetSearchText() const {
    CString s;
    if (m_wndSearchBar.GetSafeHwnd()) (void)m_wndSearchBar.GetDlgItemText(IDC_SEARCH_TEXT, s);
    return s;
}

BOOL CMainFrame::OnCommand(WPARAM wParam, LPARAM lParam) {
    // Only the search bar's own edit searches: the detail pane's edits number from the same id,
    // and a change of their texts must not refill the list they describe.
    if (LOWORD(wParam) == IDC_SEARCH_TEXT && HIWORD(wParam) == EN_CHANGE && lParam) {
        const HWND search = m_wndSearchBar.GetSafeHwnd() ? ::GetDlgItem(m_wndSearchBar.m_hWnd, IDC_SEARCH_TEXT) : nullptr;
        if (search && reinterpret_cast<HWND>(lParam) == search) OnSearchChange();
        return TRUE;
    }
    return CFrameWnd::OnCommand(wParam, lParam);
}

void CMainFrame::OnSearchChange() {
    CbkConfig config;
    (void)m_userInfo.LoadConfig(config);
    if (m_pList && Doc() && config.nSearchMode == 1) m_pList->FillList();
}

void CMainFrame::OnDropDown(NMHDR* pNMHDR, LRESULT* pResult) {
    const auto* n = reinterpret_cast<NMTOOLBARW*>(pNMHDR);
    const UINT menuId = n->iItem == ID_CBK_SAVE_ALL           ? 138
                        : n->iItem == ID_CBK_NEW_PRINTER_DROP ? IDR_MENU_NEW_PRINTER
                        : n->iItem == ID_CBK_NEW_PCFAX_DROP   ? IDR_MENU_NEW_PCFAX
                                                              : 143;
    HMENU menu = LoadMenuW(AfxGetResourceHandle(), MAKEINTRESOURCEW(menuId));
    if (menu) {
        RECT button{};
        (void)m_wndToolBar.SendMessage(TB_GETRECT, WPARAM(n->iItem), reinterpret_cast<LPARAM>(&button));
        (void)::MapWindowPoints(m_wndToolBar.m_hWnd, nullptr, reinterpret_cast<POINT*>(&button), 2);
        TPMPARAMS params{sizeof params, button};
        (void)TrackPopupMenuEx(GetSubMenu(menu, 0), TPM_LEFTALIGN | TPM_TOPALIGN | TPM_VERTICAL, button.left,
                               button.bottom, m_hWnd, &params);
        (void)DestroyMenu(menu);
    }
    *pResult = TBDDRET_DEFAULT;
}

BOOL CMainFrame::PreTranslateMessage(MSG* pMsg) {
    if (pMsg->message == WM_KEYDOWN && ::GetForegroundWindow() == m_hWnd) {
        HWND search = m_wndSearchBar.GetSafeHwnd() ? ::GetDlgItem(m_wndSearchBar.m_hWnd, IDC_SEARCH_TEXT) : nullptr;
        if (search && pMsg->hwnd == search) {
            if (pMsg->wParam == VK_RETURN) {
                if (m_pList) m_pList->FillList();
                return CFrameWnd::PreTranslateMessage(pMsg);
            }
            return FALSE;  // the edit's own keys: no accelerator acts while the user types
        }
        if (pMsg->wParam == VK_TAB && m_pTree && m_pList) {
            CView* active = GetActiveView();
            SetActiveView(active == m_pList || active == m_pDetail ? static_cast<CView*>(m_pTree) : m_pList);
            return TRUE;
        }
        // Escape calls off a drag of the list's rows: nothing is dropped, and the key goes no
        // further.
        if (pMsg->wParam == VK_ESCAPE && m_pList && m_pList->m_bDragging) {
            (void)m_pList->EndDrag();
            return TRUE;
        }
    }
    return CFrameWnd::PreTranslateMessage(pMsg);
}

// --- The settings dialogs ---
BOOL CDlgConnectCaution::OnInitDialog() {
    CDialog::OnInitDialog();
    // The system's warning icon.
    HICON warning = LoadIconW(nullptr, MAKEINTRESOURCEW(32515));
    (void)::SendDlgItemMessageW(m_hWnd, IDC_CAUTION_ICON, STM_SETICON, WPARAM(warning), 0);
    return TRUE;
}

void CDlgConnectCaution::OnOK() {
    m_bDoNotShow = ::IsDlgButtonChecked(m_hWnd, IDC_CAUTION_CHECK) == BST_CHECKED;
    CDialog::OnOK();
}

BEGIN_MESSAGE_MAP(CDlgConfiguration, CDialog)
ON_BN_CLICKED(IDC_CFG_RESET, OnReset)
END_MESSAGE_MAP()

BOOL CDlgConfiguration::OnInitDialog() {
    CDialog::OnInitDialog();
    (void)::CheckRadioButton(m_hWnd, IDC_CFG_SMALLEST, IDC_CFG_LARGEST,
                           m_config.nIdMode == 1 ? IDC_CFG_SMALLEST : IDC_CFG_LARGEST);
    (void)::CheckRadioButton(m_hWnd, IDC_CFG_REALTIME, IDC_CFG_ENTER, m_config.nSearchMode ? IDC_CFG_REALTIME : IDC_CFG_ENTER);
    (void)::CheckDlgButton(m_hWnd, IDC_CFG_RETRIEVE, m_config.bRetrieveDevice ? BST_CHECKED : BST_UNCHECKED);
    (void)EnableDlgItem(IDC_CFG_RESET, m_config.dwMessageFlags != 0);
    return TRUE;
}

void CDlgConfiguration::OnReset() {
    m_bResetPressed = TRUE;
    (void)EnableDlgItem(IDC_CFG_RESET, FALSE);
}

void CDlgConfiguration::OnOK() {
    m_config.nIdMode = ::IsDlgButtonChecked(m_hWnd, IDC_CFG_SMALLEST) == BST_CHECKED ? 1 : 2;
    m_config.nSearchMode = ::IsDlgButtonChecked(m_hWnd, IDC_CFG_REALTIME) == BST_CHECKED ? 1 : 0;
    if (m_bResetPressed) m_config.dwMessageFlags = 0;
    m_config.bRetrieveDevice = ::IsDlgButtonChecked(m_hWnd, IDC_CFG_RETRIEVE) == BST_CHECKED ? 1 : 0;
    CDialog::OnOK();
}

// --- The context menus' "New" part ---
namespace {

// One item of the source appended to the target: a sub-menu copied whole when deep, else moved.
bool appendItem(HMENU target, HMENU source, int position, bool deep) {
    const UINT state = GetMenuState(source, UINT(position), MF_BYPOSITION);
    if (state == UINT(-1)) return false;
    WCHAR label[256] = {};
    (void)GetMenuStringW(source, UINT(position), label, 256, MF_BYPOSITION);
    UINT flags = state & (MF_SEPARATOR | MF_GRAYED | MF_DISABLED | MF_CHECKED);
    UINT_PTR id = GetMenuItemID(source, position);
    HMENU copy = nullptr;
    if (HMENU sub = GetSubMenu(source, position)) {
        if (deep) {
            copy = CreatePopupMenu();
            if (!copy || !CMainFrame::CopyMenuItems(copy, sub, 0)) {
                if (copy) (void)DestroyMenu(copy);
                return false;
            }
        }
        flags = (flags & ~MF_SEPARATOR) | MF_POPUP;
        id = UINT_PTR(deep ? copy : sub);
    }
    if (AppendMenuW(target, flags, id, (flags & MF_SEPARATOR) ? nullptr : label)) return true;
    if (copy) (void)DestroyMenu(copy);
    return false;
}

}  // namespace

BOOL CMainFrame::CopyMenuItems(HMENU target, HMENU source, UINT before) {
    // The target's items from the command on wait aside, and come back after the copies.
    HMENU rest = CreatePopupMenu();
    if (!rest) return FALSE;
    if (before) {
        int at = -1;
        for (int i = 0; i < GetMenuItemCount(target) && at < 0; ++i)
            if (GetMenuItemID(target, i) == before) at = i;
        while (at >= 0 && at < GetMenuItemCount(target)) {
            if (!appendItem(rest, target, at, false)) return DestroyMenu(rest), FALSE;
            (void)RemoveMenu(target, UINT(at), MF_BYPOSITION);
        }
    }
    BOOL ok = TRUE;
    for (int i = 0; ok && i < GetMenuItemCount(source); ++i) ok = appendItem(target, source, i, true);
    while (GetMenuItemCount(rest) > 0) {
        ok = appendItem(target, rest, 0, false) && ok;
        (void)RemoveMenu(rest, 0, MF_BYPOSITION);
    }
    (void)DestroyMenu(rest);
    return ok;
}

HMENU CMainFrame::BuildNewMenu(int kind, BOOL deviceRead, BOOL serverMenu) {
    HINSTANCE module = AfxGetResourceHandle();
    auto load = [module](UINT id) { return LoadMenuW(module, MAKEINTRESOURCEW(id)); };
    if (kind == ADR_VIEW_SERVER && deviceRead) {
        HMENU server = load(IDR_MENU_CTX_SERVER);
        if (server && serverMenu) {
            HMENU popup = GetSubMenu(server, 0);
            (void)DeleteMenu(popup, 2, MF_BYPOSITION);  // Paste
            (void)DeleteMenu(popup, 1, MF_BYPOSITION);  // and its separator
        }
        return server;
    }
    const bool served = kind == ADR_VIEW_PCFAX || kind == ADR_VIEW_BOOKS ||
                        (deviceRead && (kind == ADR_VIEW_DEVICE || kind == ADR_VIEW_FAX || kind == ADR_VIEW_EMAIL));
    if (!served) return nullptr;
    HMENU menu = load(IDR_MENU_CTX_NEW);
    HMENU popup = menu ? GetSubMenu(menu, 0) : nullptr;
    if (!popup) {
        if (menu) (void)DestroyMenu(menu);
        return nullptr;
    }
    HMENU printer = load(IDR_MENU_CTX_NEW_PRINTER), pcfax = load(IDR_MENU_CTX_NEW_PCFAX);
    HMENU printerItems = printer ? GetSubMenu(printer, 0) : nullptr, pcfaxItems = pcfax ? GetSubMenu(pcfax, 0) : nullptr;
    BOOL ok = printer && pcfax && printerItems && pcfaxItems;
    if (ok && kind == ADR_VIEW_BOOKS) {
        // Both books' "New" popups as submenus, the printer book's only when it was read.
        ok = (!deviceRead || CopyMenuItems(popup, printer, ID_CBK_NEW_PLACEHOLDER)) &&
             CopyMenuItems(popup, pcfax, ID_CBK_NEW_PLACEHOLDER);
    } else if (ok && kind == ADR_VIEW_DEVICE) {
        ok = CopyMenuItems(popup, printerItems, ID_CBK_NEW_PLACEHOLDER);
    } else if (ok && (kind == ADR_VIEW_FAX || kind == ADR_VIEW_EMAIL)) {
        ok = CopyMenuItems(popup, GetSubMenu(printerItems, kind == ADR_VIEW_FAX ? 0 : 1), ID_CBK_NEW_PLACEHOLDER);
    } else if (ok) {
        ok = CopyMenuItems(popup, pcfaxItems, ID_CBK_NEW_PLACEHOLDER);
    }
    if (printer) (void)DestroyMenu(printer);
    if (pcfax) (void)DestroyMenu(pcfax);
    (void)DeleteMenu(popup, ID_CBK_NEW_PLACEHOLDER, MF_BYCOMMAND);
    if (!ok) {
        (void)DestroyMenu(menu);
        return nullptr;
    }
    return menu;
}

// --- The column chooser ---
BEGIN_MESSAGE_MAP(CDlgDisplayItemConfig, CDialog)
ON_BN_CLICKED(IDC_COLUMNS_ADD, OnAdd)
ON_BN_CLICKED(IDC_COLUMNS_REMOVE, OnRemove)
ON_BN_CLICKED(IDC_COLUMNS_UP, OnUp)
ON_BN_CLICKED(IDC_COLUMNS_DOWN, OnDown)
ON_BN_CLICKED(IDC_COLUMNS_RESET, OnReset)
ON_NOTIFY(LVN_ITEMCHANGED, IDC_COLUMNS_AVAILABLE, OnListChanged)
ON_NOTIFY(LVN_ITEMCHANGED, IDC_COLUMNS_SHOWN, OnListChanged)
ON_NOTIFY(NM_DBLCLK, IDC_COLUMNS_AVAILABLE, OnListChanged)
ON_NOTIFY(NM_DBLCLK, IDC_COLUMNS_SHOWN, OnListChanged)
ON_NOTIFY(LVN_BEGINDRAG, IDC_COLUMNS_AVAILABLE, OnBeginDrag)
ON_NOTIFY(LVN_BEGINDRAG, IDC_COLUMNS_SHOWN, OnBeginDrag)
ON_WM_MOUSEMOVE()
ON_WM_LBUTTONUP()
ON_MESSAGE(WM_CAPTURECHANGED, OnCaptureChanged)
END_MESSAGE_MAP()

CDlgDisplayItemConfig::CDlgDisplayItemConfig(CArray<WORD, WORD>& shown, const CArray<_COLUMNDATA>& columns)
    : CDialog(IDD_CBK_COLUMNS), m_shown(shown) {
    m_columns.SetSize(columns.GetSize());
    for (INT_PTR i = 0; i < columns.GetSize(); ++i) m_columns[i] = columns[i];
}

void CDlgDisplayItemConfig::Append(int list, WORD id) {
    for (INT_PTR i = 0; i < m_columns.GetSize(); ++i)
        if (m_columns[i].wId == id) {
            HWND h = ::GetDlgItem(m_hWnd, list);
            LVITEMW item{};
            item.mask = LVIF_TEXT | LVIF_PARAM;
            item.iItem = int(::SendMessageW(h, LVM_GETITEMCOUNT, 0, 0));
            item.pszText = const_cast<LPWSTR>(m_columns[i].strTitle.GetString());
            item.lParam = id;
            (void)::SendMessageW(h, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
            return;
        }
}

BOOL CDlgDisplayItemConfig::OnInitDialog() {
    CDialog::OnInitDialog();
    for (int list : {IDC_COLUMNS_AVAILABLE, IDC_COLUMNS_SHOWN}) {
        HWND h = ::GetDlgItem(m_hWnd, list);
        (void)::SendMessageW(h, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, LVS_EX_FULLROWSELECT);
        RECT r{};
        (void)::GetClientRect(h, &r);
        LVCOLUMNW column{};
        column.mask = LVCF_WIDTH;
        column.cx = r.right - r.left;
        (void)::SendMessageW(h, LVM_INSERTCOLUMNW, 0, reinterpret_cast<LPARAM>(&column));
    }
    auto shown = [this](WORD id) {
        for (INT_PTR i = 0; i < m_shown.GetSize(); ++i)
            if (m_shown[i] == id) return true;
        return false;
    };
    for (INT_PTR i = 0; i < m_shown.GetSize(); ++i)
        if (m_shown[i] > 1) Append(IDC_COLUMNS_SHOWN, m_shown[i]);
    for (INT_PTR i = 0; i < m_columns.GetSize(); ++i)
        if (m_columns[i].wId > 1 && !shown(m_columns[i].wId)) Append(IDC_COLUMNS_AVAILABLE, m_columns[i].wId);
    HWND available = ::GetDlgItem(m_hWnd, IDC_COLUMNS_AVAILABLE);
    LVITEMW first{};
    first.stateMask = first.state = LVIS_SELECTED | LVIS_FOCUSED;
    (void)::SendMessageW(available, LVM_SETITEMSTATE, 0, reinterpret_cast<LPARAM>(&first));
    (void)::SetFocus(available);
    UpdateButtons();
    return FALSE;
}

void CDlgDisplayItemConfig::UpdateButtons() {
    HWND available = ::GetDlgItem(m_hWnd, IDC_COLUMNS_AVAILABLE), shown = ::GetDlgItem(m_hWnd, IDC_COLUMNS_SHOWN);
    const int selected = int(::SendMessageW(shown, LVM_GETNEXTITEM, WPARAM(-1), LVNI_SELECTED));
    const int count = int(::SendMessageW(shown, LVM_GETITEMCOUNT, 0, 0));
    (void)EnableDlgItem(IDC_COLUMNS_ADD, ::SendMessageW(available, LVM_GETSELECTEDCOUNT, 0, 0) > 0);
    (void)EnableDlgItem(IDC_COLUMNS_REMOVE, selected >= 0);
    (void)EnableDlgItem(IDC_COLUMNS_UP, selected > 0);
    (void)EnableDlgItem(IDC_COLUMNS_DOWN, selected >= 0 && selected + 1 < count);
}

// The selected items of one list go, in their order, to the end of the other, selected there.
void CDlgDisplayItemConfig::Move(int from, int to) {
    HWND source = ::GetDlgItem(m_hWnd, from), target = ::GetDlgItem(m_hWnd, to);
    if (::SendMessageW(source, LVM_GETSELECTEDCOUNT, 0, 0) <= 0) return;
    LVITEMW none{};
    none.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    (void)::SendMessageW(target, LVM_SETITEMSTATE, WPARAM(-1), reinterpret_cast<LPARAM>(&none));
    for (int row; (row = int(::SendMessageW(source, LVM_GETNEXTITEM, WPARAM(-1), LVNI_SELECTED))) >= 0;) {
        LVITEMW item{};
        item.mask = LVIF_PARAM;
        item.iItem = row;
        (void)::SendMessageW(source, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item));
        (void)::SendMessageW(source, LVM_DELETEITEM, WPARAM(row), 0);
        Append(to, WORD(item.lParam));
        LVITEMW mark{};
        mark.stateMask = mark.state = LVIS_SELECTED | LVIS_FOCUSED;
        (void)::SendMessageW(target, LVM_SETITEMSTATE, WPARAM(::SendMessageW(target, LVM_GETITEMCOUNT, 0, 0) - 1),
                             reinterpret_cast<LPARAM>(&mark));
    }
    // What stays in the source keeps a selection where its focus is.
    const int focused = int(::SendMessageW(source, LVM_GETNEXTITEM, WPARAM(-1), LVNI_FOCUSED));
    if (focused >= 0) {
        LVITEMW mark{};
        mark.stateMask = mark.state = LVIS_SELECTED;
        (void)::SendMessageW(source, LVM_SETITEMSTATE, WPARAM(focused), reinterpret_cast<LPARAM>(&mark));
    }
    UpdateButtons();
}

void CDlgDisplayItemConfig::OnAdd() { Move(IDC_COLUMNS_AVAILABLE, IDC_COLUMNS_SHOWN); }
void CDlgDisplayItemConfig::OnRemove() { Move(IDC_COLUMNS_SHOWN, IDC_COLUMNS_AVAILABLE); }

void CDlgDisplayItemConfig::OnUp() {
    HWND shown = ::GetDlgItem(m_hWnd, IDC_COLUMNS_SHOWN);
    const int row = int(::SendMessageW(shown, LVM_GETNEXTITEM, WPARAM(-1), LVNI_SELECTED));
    if (row <= 0) return;
    LVITEMW item{};
    item.mask = LVIF_PARAM;
    item.iItem = row;
    (void)::SendMessageW(shown, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item));
    (void)::SendMessageW(shown, LVM_DELETEITEM, WPARAM(row), 0);
    for (INT_PTR i = 0; i < m_columns.GetSize(); ++i)
        if (m_columns[i].wId == WORD(item.lParam)) {
            LVITEMW put{};
            put.mask = LVIF_TEXT | LVIF_PARAM | LVIF_STATE;
            put.iItem = row - 1;
            put.pszText = const_cast<LPWSTR>(m_columns[i].strTitle.GetString());
            put.lParam = item.lParam;
            put.stateMask = put.state = LVIS_SELECTED | LVIS_FOCUSED;
            (void)::SendMessageW(shown, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&put));
        }
    UpdateButtons();
}

void CDlgDisplayItemConfig::OnDown() {
    HWND shown = ::GetDlgItem(m_hWnd, IDC_COLUMNS_SHOWN);
    const int row = int(::SendMessageW(shown, LVM_GETNEXTITEM, WPARAM(-1), LVNI_SELECTED));
    const int count = int(::SendMessageW(shown, LVM_GETITEMCOUNT, 0, 0));
    if (row < 0 || row + 1 >= count) return;
    // Down is the next one up.
    LVITEMW next{};
    next.stateMask = next.state = LVIS_SELECTED | LVIS_FOCUSED;
    LVITEMW none{};
    none.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    (void)::SendMessageW(shown, LVM_SETITEMSTATE, WPARAM(row), reinterpret_cast<LPARAM>(&none));
    (void)::SendMessageW(shown, LVM_SETITEMSTATE, WPARAM(row + 1), reinterpret_cast<LPARAM>(&next));
    OnUp();
    const int moved = int(::SendMessageW(shown, LVM_GETNEXTITEM, WPARAM(-1), LVNI_SELECTED));
    (void)::SendMessageW(shown, LVM_SETITEMSTATE, WPARAM(moved), reinterpret_cast<LPARAM>(&none));
    (void)::SendMessageW(shown, LVM_SETITEMSTATE, WPARAM(row + 1), reinterpret_cast<LPARAM>(&next));
    UpdateButtons();
}

void CDlgDisplayItemConfig::OnReset() {
    for (int list : {IDC_COLUMNS_AVAILABLE, IDC_COLUMNS_SHOWN}) (void)::SendDlgItemMessageW(m_hWnd, list, LVM_DELETEALLITEMS, 0, 0);
    for (INT_PTR i = 0; i < m_columns.GetSize(); ++i) {
        const WORD id = m_columns[i].wId;
        if (id >= 2 && id <= 5) Append(IDC_COLUMNS_SHOWN, id);
        else if (id >= 6 && id <= 15) Append(IDC_COLUMNS_AVAILABLE, id);
    }
    UpdateButtons();
}

void CDlgDisplayItemConfig::OnListChanged(NMHDR* pNMHDR, LRESULT* pResult) {
    if (pNMHDR->code == NM_DBLCLK)
        Move(int(pNMHDR->idFrom), int(pNMHDR->idFrom) == IDC_COLUMNS_AVAILABLE ? IDC_COLUMNS_SHOWN : IDC_COLUMNS_AVAILABLE);
    else
        UpdateButtons();
    *pResult = 0;
}

int CDlgDisplayItemConfig::ListAt(POINT screen) const {
    for (int list : {IDC_COLUMNS_AVAILABLE, IDC_COLUMNS_SHOWN}) {
        RECT r{};
        if (::GetWindowRect(::GetDlgItem(m_hWnd, list), &r) && screen.x >= r.left && screen.x < r.right && screen.y >= r.top &&
            screen.y < r.bottom)
            return list;
    }
    return 0;
}

void CDlgDisplayItemConfig::OnBeginDrag(NMHDR* pNMHDR, LRESULT* pResult) {
    *pResult = 0;
    const HWND list = pNMHDR->hwndFrom;
    const int first = int(::SendMessageW(list, LVM_GETNEXTITEM, WPARAM(-1), LVNI_SELECTED));
    if (m_nDragFrom || first < 0) return;
    m_nDragFrom = int(pNMHDR->idFrom);
    // The first selected item's picture follows the mouse over the whole screen, 4 pixels below it.
    POINT origin{0, 0};
    if (HIMAGELIST image = reinterpret_cast<HIMAGELIST>(::SendMessageW(list, LVM_CREATEDRAGIMAGE, WPARAM(first),
                                                                         reinterpret_cast<LPARAM>(&origin)))) {
        (void)m_dragImage.Attach(image);
        POINT cursor{};
        (void)::GetCursorPos(&cursor);
        if (m_dragImage.BeginDrag(0, CPoint(0, -4))) (void)CImageList::DragEnter(nullptr, cursor);
    }
    SetCapture();
}

void CDlgDisplayItemConfig::OnMouseMove(UINT nFlags, CPoint point) {
    if (!m_nDragFrom) return CDialog::OnMouseMove(nFlags, point);
    POINT screen = point;
    (void)::ClientToScreen(m_hWnd, &screen);
    if (m_dragImage.GetSafeHandle()) (void)CImageList::DragMove(screen);
    const UINT cursor = ListAt(screen) ? IDC_ED_DRAG_OVER : IDC_ED_DRAG_OUT;
    if (HCURSOR c = ::LoadCursorW(AfxGetResourceHandle(), MAKEINTRESOURCEW(cursor))) (void)::SetCursor(c);
}

void CDlgDisplayItemConfig::OnLButtonUp(UINT nFlags, CPoint point) {
    if (!m_nDragFrom) return CDialog::OnLButtonUp(nFlags, point);
    EndDrag(true);
}

LRESULT CDlgDisplayItemConfig::OnCaptureChanged(WPARAM, LPARAM) {
    // The capture taken away (another window, a box) ends the drag where it is, moving nothing.
    if (m_nDragFrom) EndDrag(false);
    return 0;
}

BOOL CDlgDisplayItemConfig::PreTranslateMessage(MSG* pMsg) {
    if (m_nDragFrom && pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_ESCAPE) {
        EndDrag(false);
        return TRUE;  // the dialog stays: Escape only ended the drag
    }
    return CDialog::PreTranslateMessage(pMsg);
}

void CDlgDisplayItemConfig::EndDrag(bool drop) {
    const int from = m_nDragFrom;
    m_nDragFrom = 0;
    if (m_dragImage.GetSafeHandle()) {
        (void)CImageList::DragLeave(nullptr);
        CImageList::EndDrag();
        (void)m_dragImage.DeleteImageList();
    }
    if (::GetCapture() == m_hWnd) (void)::ReleaseCapture();
    POINT cursor{};
    (void)::GetCursorPos(&cursor);
    const int over = ListAt(cursor);
    if (drop && over && over != from) Move(from, over);
}

void CDlgDisplayItemConfig::OnOK() {
    m_shown.RemoveAll();
    m_shown.Add(0);
    m_shown.Add(1);
    HWND shown = ::GetDlgItem(m_hWnd, IDC_COLUMNS_SHOWN);
    const int count = int(::SendMessageW(shown, LVM_GETITEMCOUNT, 0, 0));
    for (int row = 0; row < count; ++row) {
        LVITEMW item{};
        item.mask = LVIF_PARAM;
        item.iItem = row;
        (void)::SendMessageW(shown, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item));
        m_shown.Add(WORD(item.lParam));
    }
    CDialog::OnOK();
}
