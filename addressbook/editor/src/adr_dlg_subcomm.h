// CDlgEmailSubComm: the device's default e-mail subject line and message body.
#pragma once

#include "adr_data.h"

#include <afxwin.h>

class CDlgEmailSubComm : public CDialog {
public:
    // The record is changed only on OK.
    explicit CDlgEmailSubComm(CAdrSubComm* texts, CWnd* parent = nullptr);

    static constexpr int kSubjectLimit = 50;
    static constexpr int kBodyLimit = 200;

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnHelp();
    DECLARE_MESSAGE_MAP()

private:
    // Selects the field's text and gives it the focus, so the user sees what was refused.
    void Refuse(int id);

    CAdrSubComm* m_pTexts;
};

// The help topic of a dialog in the application's help file, when the program has one.
void AdrShowHelp(HWND owner, DWORD context);
