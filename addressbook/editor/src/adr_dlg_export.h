// CDlgExportFrom: which address book to export and the file to write it to.
#pragma once

#include <afxwin.h>

class CDlgExportFrom : public CDialog {
public:
    // Without the device book read, only the PC-fax book can be chosen.
    explicit CDlgExportFrom(BOOL deviceBookRead, CWnd* parent = nullptr);
    ~CDlgExportFrom() override;
    CString GetPath() const { return m_strPath; }

    // 0 the PC-fax book, 1 device fax entries, 2 device e-mail entries: read after OK.
    int m_nResult = 0;

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnPathChanged();
    void OnBrowse();
    void OnHelp();
    DECLARE_MESSAGE_MAP()

private:
    BOOL m_bDevice;
    CString m_strPath;
    HFONT m_hBold = nullptr;
};
