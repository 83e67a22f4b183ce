// The launcher's main window: a fixed picture with two picture buttons and their labels, an icon
// in the notification area with the same choices, shown or hidden by the user's settings.
#pragma once

#include <afxwin.h>
#include <shellapi.h>

#include "launcher_settings.h"
#include "picture_button.h"

// The notification area's callback and the second instance's show request.
inline constexpr UINT WM_LAUNCHER_TRAY = WM_USER + 100;
inline constexpr UINT WM_LAUNCHER_SHOW = WM_USER + 101;
// Another program's request to end the launcher (the address book program's installer sends it).
inline constexpr UINT WM_LAUNCHER_CLOSE = WM_APP + 0x500;

enum class ContextHit { firstButton, secondButton, caption, elsewhere };

class CLauncherDlg : public CDialog {
public:
    explicit CLauncherDlg(int captionPoints, CWnd* parent = nullptr);
    ~CLauncherDlg() override;

    BOOL PreTranslateMessage(MSG* pMsg) override;

    // Where a WM_CONTEXTMENU point (screen) lies.
    ContextHit HitTestContextPoint(CPoint screen) const;

protected:
    BOOL OnInitDialog() override;
    void OnOK() override {}
    void OnCancel() override {}

    virtual afx_msg void OnMouseMove(UINT flags, CPoint point);
    virtual afx_msg void OnLButtonUp(UINT flags, CPoint point);
    virtual afx_msg void OnLButtonDown(UINT flags, CPoint point);
    virtual afx_msg LRESULT OnTrayNotify(WPARAM id, LPARAM mouse);
    virtual afx_msg void OnWindowPosChanging(WINDOWPOS* pos);
    virtual afx_msg LRESULT OnShowRequest(WPARAM, LPARAM);

    afx_msg void OnPaint();
    afx_msg void OnClose();
    afx_msg void OnEndSession(BOOL ending);
    afx_msg void OnContextMenu(CWnd* pWnd, CPoint pos);
    afx_msg void OnDrawItem(int id, LPDRAWITEMSTRUCT item);
    afx_msg LRESULT OnCloseRequest(WPARAM, LPARAM);
    afx_msg LRESULT OnTaskbarCreated(WPARAM, LPARAM);
    afx_msg void OnStartAddressBook();
    afx_msg void OnStartScanManager();
    afx_msg void OnToggleWindow();
    afx_msg void OnSettings();
    afx_msg void OnExit();
    afx_msg void OnAbout();
    DECLARE_MESSAGE_MAP()

private:
    void CreateProgramButtons();
    void AddTrayIcon();
    void ShowLauncherMenu();
    void ToggleWindow();
    void ExitLauncher();
    // The path stored under value `valueName` of the program paths' key; empty when unreadable.
    CString GetProgramPath(UINT valueName) const;
    void StartProgram(UINT valueName);

    HICON m_hIcon = nullptr;
    CPictureButton m_addressBook;
    CPictureButton m_scanManager;
    HWND m_toolTip = nullptr;
    BOOL m_dragging = FALSE;
    CPoint m_dragStart;
    HBITMAP m_background = nullptr;
    NOTIFYICONDATAW m_trayIcon{};
    CMenu m_trayMenu;
    int m_shown = 1;
    CLauncherSettingData m_settings;
    int m_captionPoints;
};

// The number the shell's restart message has in this process, registered by the main window.
extern UINT g_launcherTaskbarCreated;
