// The launcher's settings dialog (its three check boxes) and its About box.
#pragma once

#include <afxwin.h>

class CSettingDlg : public CDialog {
public:
    explicit CSettingDlg(CWnd* parent = nullptr);

    int m_doNotShowAtStart = 0;   // LauncherState
    int m_startWithWindows = 0;   // Startup
    int m_hideOnClose = 0;        // ShowSysTray

protected:
    void DoDataExchange(CDataExchange* pDX) override;
};

class CAboutDlg : public CDialog {
public:
    explicit CAboutDlg(CWnd* parent = nullptr);
    ~CAboutDlg() override;

protected:
    BOOL OnInitDialog() override;
    afx_msg void OnHomePage();
    DECLARE_MESSAGE_MAP()

private:
    CStatic m_program;   // 1020
    CStatic m_product;   // 1019
    CStatic m_logo;      // 1018
    HFONT m_productFont = nullptr;
};

// The product version of the first translation of the program's version resource that has one;
// empty when the file has no version resource or none of its translations a product version.
CString LauncherProductVersion(LPCWSTR file);
