// The main window: its frame and picture, the two buttons, dragging, the notification-area icon
// and its menu, hiding and showing, and starting the two programs from their registered paths.
#include "launcher_dlg.h"

#include <commctrl.h>
#include <winreg.h>

#include "launcher_dialogs.h"
#include "launcher_resource.h"
#include "wtext.h"

UINT g_launcherTaskbarCreated = 0;

namespace {

CString text(UINT id) {
    CString s;
    (void)s.LoadString(id);
    return s;
}

// Where the picture buttons stand in the client and what they show.
struct ButtonPlace {
    int id, x, y;
    UINT idle, normal, pressed, focused, disabled, tip;
};
constexpr ButtonPlace kAddressBookButton{IDC_ADDRESS_BOOK, 15, 11, IDB_BOOK_IDLE, IDB_BOOK_NORMAL, IDB_BOOK_PRESSED,
                                         IDB_BOOK_NORMAL, IDB_BOOK_IDLE, IDS_TIP_ADDRESS_BOOK};
constexpr ButtonPlace kScanManagerButton{IDC_SCAN_MANAGER, 115, 11, IDB_SCAN_IDLE, IDB_SCAN_NORMAL, IDB_SCAN_PRESSED,
                                         IDB_SCAN_NORMAL, IDB_SCAN_IDLE, IDS_TIP_SCAN_MANAGER};
// The labels' rectangles in the client.
constexpr RECT kAddressBookLabel{4, 64, 96, 97};
constexpr RECT kScanManagerLabel{104, 64, 196, 97};

void cannotStart(HWND owner) { (void)::MessageBoxW(owner, text(IDS_CANNOT_START), nullptr, MB_OK); }

}  // namespace

BEGIN_MESSAGE_MAP(CLauncherDlg, CDialog)
ON_WM_MOUSEMOVE()
ON_WM_LBUTTONUP()
ON_WM_LBUTTONDOWN()
ON_MESSAGE(WM_LAUNCHER_TRAY, OnTrayNotify)
ON_WM_WINDOWPOSCHANGING()
ON_MESSAGE(WM_LAUNCHER_SHOW, OnShowRequest)
ON_WM_PAINT()
ON_WM_CLOSE()
ON_WM_ENDSESSION()
ON_WM_CONTEXTMENU()
ON_WM_DRAWITEM()
ON_MESSAGE(WM_LAUNCHER_CLOSE, OnCloseRequest)
ON_REGISTERED_MESSAGE(g_launcherTaskbarCreated, OnTaskbarCreated)
ON_BN_CLICKED(IDC_ADDRESS_BOOK, OnStartAddressBook)
ON_COMMAND(ID_START_ADDRESS_BOOK, OnStartAddressBook)
ON_BN_CLICKED(IDC_SCAN_MANAGER, OnStartScanManager)
ON_COMMAND(ID_START_SCAN_MANAGER, OnStartScanManager)
ON_COMMAND(ID_OPEN_LAUNCHER, OnToggleWindow)
ON_COMMAND(ID_LAUNCHER_SETTINGS, OnSettings)
ON_COMMAND(ID_EXIT_LAUNCHER, OnExit)
ON_COMMAND(ID_ABOUT, OnAbout)
END_MESSAGE_MAP()

CLauncherDlg::CLauncherDlg(int captionPoints, CWnd* parent) : CDialog(IDD_LAUNCHER, parent), m_captionPoints(captionPoints) {
    m_hIcon = static_cast<HICON>(LoadImageW(AfxGetResourceHandle(), MAKEINTRESOURCEW(IDR_MAINFRAME), IMAGE_ICON, 0, 0, LR_SHARED));
}

CLauncherDlg::~CLauncherDlg() {
    if (m_background) (void)DeleteObject(m_background);
    (void)m_trayMenu.DestroyMenu();
}

BOOL CLauncherDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    (void)SetIcon(m_hIcon, TRUE);
    (void)SetIcon(m_hIcon, FALSE);

    RECT stored{};
    if (m_settings.GetPosition(&stored))
        (void)::SetWindowPos(m_hWnd, HWND_TOP, stored.left, stored.top, 0, 0, SWP_NOSIZE);
    else
        CenterWindow();

    SetWindowText(text(IDS_WINDOW_TITLE));
    (void)ModifyStyle(0, WS_POPUP | WS_SYSMENU);
    (void)ModifyStyleEx(WS_EX_DLGMODALFRAME | WS_EX_TOPMOST | WS_EX_WINDOWEDGE, 0);
    (void)::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0,
                         SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_NOZORDER);

    // The caption keeps the title and the close box only.
    if (HMENU system = ::GetSystemMenu(m_hWnd, FALSE))
        for (UINT command : {UINT(SC_MAXIMIZE), UINT(SC_MINIMIZE), UINT(SC_SIZE), UINT(SC_RESTORE)})
            (void)::DeleteMenu(system, command, MF_BYCOMMAND);

    m_background =
        static_cast<HBITMAP>(LoadImageW(AfxGetResourceHandle(), MAKEINTRESOURCEW(IDB_BACKGROUND), IMAGE_BITMAP, 0, 0, 0));
    BITMAP picture{};
    if (m_background && GetObjectW(m_background, sizeof picture, &picture))
        (void)::SetWindowPos(m_hWnd, HWND_TOP, 0, 0, picture.bmWidth + 2 * GetSystemMetrics(SM_CXEDGE),
                             picture.bmHeight + GetSystemMetrics(SM_CYCAPTION) + GetSystemMetrics(SM_CYEDGE), SWP_NOMOVE);

    CreateProgramButtons();
    g_launcherTaskbarCreated = RegisterWindowMessageW(text(IDS_TASKBAR_CREATED));
    m_shown = m_settings.GetLauncherState() == 0 ? 1 : 0;
    return TRUE;
}

void CLauncherDlg::CreateProgramButtons() {
    AddTrayIcon();
    m_toolTip = CreateWindowExW(0, TOOLTIPS_CLASSW, nullptr, 0, 0, 0, 0, 0, m_hWnd, nullptr, AfxGetInstanceHandle(), nullptr);
    for (const ButtonPlace* place : {&kAddressBookButton, &kScanManagerButton}) {
        CPictureButton& button = place == &kAddressBookButton ? m_addressBook : m_scanManager;
        const RECT at{place->x, place->y, place->x + 1, place->y + 1};
        if (!button.Create(WTEXT(""), WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, at, this, UINT(place->id))) continue;
        (void)button.LoadIdleBitmap(place->idle);
        (void)button.LoadBitmaps(place->normal, place->pressed, place->focused, place->disabled);
        button.SizeToContent();
        if (place == &kAddressBookButton) {
            button.SetProgramPath(GetProgramPath(IDS_CBK_VALUE));
            (void)button.ModifyStyleEx(0, WS_EX_TRANSPARENT | WS_EX_ACCEPTFILES);
        }
        if (m_toolTip) {
            const CString tip = text(place->tip);
            TTTOOLINFOW tool{};
            tool.cbSize = sizeof tool;
            tool.uFlags = TTF_IDISHWND;
            tool.hwnd = m_hWnd;
            tool.uId = reinterpret_cast<UINT_PTR>(button.m_hWnd);
            tool.lpszText = const_cast<LPWSTR>(tip.GetString());
            (void)::SendMessageW(m_toolTip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
        }
    }
    Invalidate(TRUE);
}

void CLauncherDlg::AddTrayIcon() {
    m_trayIcon = NOTIFYICONDATAW{};
    m_trayIcon.cbSize = sizeof m_trayIcon;
    m_trayIcon.hWnd = m_hWnd;
    m_trayIcon.uID = 0;
    m_trayIcon.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
    m_trayIcon.uCallbackMessage = WM_LAUNCHER_TRAY;
    m_trayIcon.hIcon = m_hIcon;
    const CString tip = text(IDS_TRAY_TIP);
    for (int i = 0; i < tip.GetLength() && i < 127; ++i) m_trayIcon.szTip[i] = tip.GetString()[i];
    (void)Shell_NotifyIconW(NIM_ADD, &m_trayIcon);
}

BOOL CLauncherDlg::PreTranslateMessage(MSG* pMsg) {
    if (m_toolTip) (void)::SendMessageW(m_toolTip, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(pMsg));
    if (pMsg->message == WM_KEYDOWN && (pMsg->wParam == VK_RETURN || pMsg->wParam == VK_ESCAPE)) return FALSE;
    if (pMsg->message == WM_SYSKEYDOWN && pMsg->wParam == VK_F4) {
        // Alt+F4 only ever hides the window, whatever closing the window is set to do.
        if (m_shown) ToggleWindow();
        return TRUE;
    }
    return CDialog::PreTranslateMessage(pMsg);
}

void CLauncherDlg::OnLButtonDown(UINT, CPoint point) {
    m_dragging = TRUE;
    (void)SetCapture();
    m_dragStart = point;
    (void)Default();
}

void CLauncherDlg::OnMouseMove(UINT, CPoint point) {
    if (m_dragging) {
        RECT r{};
        GetWindowRect(&r);
        (void)::SetWindowPos(m_hWnd, HWND_TOP, r.left + point.x - m_dragStart.x, r.top + point.y - m_dragStart.y, 0, 0,
                             SWP_NOSIZE | SWP_SHOWWINDOW);
    }
    (void)Default();
}

void CLauncherDlg::OnLButtonUp(UINT, CPoint) {
    if (m_dragging) {
        m_dragging = FALSE;
        (void)ReleaseCapture();
    }
    (void)Default();
}

LRESULT CLauncherDlg::OnTrayNotify(WPARAM, LPARAM mouse) {
    if (UINT(mouse) == WM_LBUTTONDBLCLK) ToggleWindow();
    else if (UINT(mouse) == WM_RBUTTONDOWN) ShowLauncherMenu();
    return 0;
}

void CLauncherDlg::OnWindowPosChanging(WINDOWPOS* pos) {
    // Hidden, the window stays hidden whoever asks to show it (the modal loop at its start).
    if (!m_shown) pos->flags &= ~UINT(SWP_SHOWWINDOW);
    CDialog::OnWindowPosChanging(pos);
}

LRESULT CLauncherDlg::OnShowRequest(WPARAM, LPARAM) {
    ToggleWindow();
    return 0;
}

LRESULT CLauncherDlg::OnCloseRequest(WPARAM, LPARAM) {
    ExitLauncher();
    return 1;
}

LRESULT CLauncherDlg::OnTaskbarCreated(WPARAM, LPARAM) {
    AddTrayIcon();
    return 0;
}

void CLauncherDlg::OnPaint() {
    CPaintDC dc(this);
    if (IsIconic(m_hWnd)) return;
    BITMAP picture{};
    if (m_background && GetObjectW(m_background, sizeof picture, &picture)) {
        HDC memory = CreateCompatibleDC(dc);
        HGDIOBJ old = SelectObject(memory, m_background);
        (void)BitBlt(dc, 0, 0, picture.bmWidth, picture.bmHeight, memory, 0, 0, SRCCOPY);
        (void)SelectObject(memory, old);
        (void)DeleteDC(memory);
    }
    HFONT font = CreateFontW(-MulDiv(m_captionPoints, dc.GetDeviceCaps(LOGPIXELSY), 72), 0, 0, 0, FW_NORMAL, FALSE, FALSE,
                             FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                             DEFAULT_PITCH | FF_SWISS, WTEXT("Arial"));
    HGDIOBJ oldFont = font ? dc.SelectObject(font) : nullptr;
    (void)dc.SetTextColor(RGB(255, 255, 255));
    (void)dc.SetBkMode(TRANSPARENT);
    RECT first = kAddressBookLabel, second = kScanManagerLabel;
    (void)dc.DrawText(text(IDS_LABEL_ADDRESS_BOOK), &first, DT_CENTER);
    (void)dc.DrawText(text(IDS_LABEL_SCAN_MANAGER), &second, DT_CENTER);
    if (font) {
        (void)dc.SelectObject(oldFont);
        (void)DeleteObject(font);
    }
}

void CLauncherDlg::OnDrawItem(int id, LPDRAWITEMSTRUCT item) {
    if (id == IDC_ADDRESS_BOOK) m_addressBook.DrawItem(item);
    else if (id == IDC_SCAN_MANAGER) m_scanManager.DrawItem(item);
    else CDialog::OnDrawItem(id, item);
}

ContextHit CLauncherDlg::HitTestContextPoint(CPoint screen) const {
    auto inside = [&](const CWnd& button) {
        RECT r{};
        if (!button.m_hWnd) return false;
        button.GetWindowRect(&r);
        return screen.x >= r.left && screen.x < r.right && screen.y >= r.top && screen.y < r.bottom;
    };
    if (inside(m_addressBook)) return ContextHit::firstButton;
    if (inside(m_scanManager)) return ContextHit::secondButton;
    RECT window{};
    GetWindowRect(&window);
    if (screen.x >= window.left && screen.x <= window.right && screen.y >= window.top &&
        screen.y <= window.top + GetSystemMetrics(SM_CYCAPTION))
        return ContextHit::caption;
    return ContextHit::elsewhere;
}

void CLauncherDlg::OnContextMenu(CWnd*, CPoint pos) {
    if (HitTestContextPoint(pos) == ContextHit::elsewhere) ShowLauncherMenu();
}

void CLauncherDlg::ShowLauncherMenu() {
    POINT at{};
    (void)GetCursorPos(&at);
    (void)m_trayMenu.DestroyMenu();
    if (!m_trayMenu.LoadMenu(IDR_TRAY_MENU)) return;
    CMenu* popup = m_trayMenu.GetSubMenu(0);
    if (!popup) return;
    if (m_shown) (void)popup->DeleteMenu(ID_OPEN_LAUNCHER, MF_BYCOMMAND);
    (void)SetForegroundWindow();
    (void)popup->TrackPopupMenu(TPM_LEFTALIGN | TPM_LEFTBUTTON, at.x, at.y, this);
}

void CLauncherDlg::ToggleWindow() {
    RECT r{};
    GetWindowRect(&r);
    if (m_shown) {
        m_shown = 0;
        (void)ShowWindow(SW_HIDE);
        return;
    }
    m_shown = 1;
    (void)SetForegroundWindow();
    (void)ShowWindow(SW_SHOWNORMAL);
    if (!IsOnWorkArea(r.left, r.top, r.right, r.bottom)) CenterWindow();
}

void CLauncherDlg::ExitLauncher() {
    RECT r{};
    GetWindowRect(&r);
    m_settings.SetPosition(r);
    (void)Shell_NotifyIconW(NIM_DELETE, &m_trayIcon);
    EndDialog(0);
}

void CLauncherDlg::OnClose() {
    if (m_settings.GetShowSysTray() == 1) ToggleWindow();
    else ExitLauncher();
}

void CLauncherDlg::OnEndSession(BOOL) { ExitLauncher(); }

CString CLauncherDlg::GetProgramPath(UINT valueName) const {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, text(IDS_PROGRAMS_KEY), 0, KEY_READ, &key) != ERROR_SUCCESS) return {};
    WCHAR path[261] = {};  // 522 bytes: 260 characters and the terminator
    DWORD size = sizeof path;
    DWORD type = 0;
    const LSTATUS rc = RegQueryValueExW(key, text(valueName), nullptr, &type, reinterpret_cast<BYTE*>(path), &size);
    RegCloseKey(key);
    if (rc != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ)) return {};
    path[260] = 0;
    return CString(path);
}

void CLauncherDlg::StartProgram(UINT valueName) {
    const CString path = GetProgramPath(valueName);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION started{};
    // The stored path is the program itself, never a command line: nothing it holds is read as
    // arguments or reaches a command interpreter.
    if (path.IsEmpty() || !CreateProcessW(path, nullptr, nullptr, nullptr, FALSE, NORMAL_PRIORITY_CLASS, nullptr, nullptr,
                                          &startup, &started)) {
        cannotStart(m_hWnd);
        return;
    }
    (void)CloseHandle(started.hThread);
    (void)CloseHandle(started.hProcess);
}

void CLauncherDlg::OnStartAddressBook() { StartProgram(IDS_CBK_VALUE); }
void CLauncherDlg::OnStartScanManager() { StartProgram(IDS_SBM_VALUE); }
void CLauncherDlg::OnToggleWindow() { ToggleWindow(); }
void CLauncherDlg::OnExit() { ExitLauncher(); }

void CLauncherDlg::OnSettings() {
    CSettingDlg settings(this);
    settings.m_doNotShowAtStart = int(m_settings.GetLauncherState());
    settings.m_startWithWindows = int(m_settings.GetStartup());
    settings.m_hideOnClose = int(m_settings.GetShowSysTray());
    if (settings.DoModal() != IDOK) return;
    m_settings.SetStartup(DWORD(settings.m_startWithWindows));
    m_settings.SetLauncherState(DWORD(settings.m_doNotShowAtStart));
    m_settings.SetShowSysTray(DWORD(settings.m_hideOnClose));
}

void CLauncherDlg::OnAbout() {
    CAboutDlg about(this);
    (void)about.DoModal();
}
