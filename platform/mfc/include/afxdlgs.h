// The class library's property sheets: pages made from dialog templates whose messages reach
// the page object, and a sheet that builds its array of page descriptions when it runs, which
// a derived sheet may build otherwise (templates loaded its own way).
#pragma once

#include "afxwin.h"

#include <prsht.h>

#include <string>
#include <vector>

// The font the system's property sheets and wizards show their pages in.
BOOL AfxGetPropSheetFont(std::basic_string<WCHAR>& face, WORD& points, BOOL wizard);

// The face and point size a dialog template names; FALSE when it names none or is malformed.
BOOL AfxGetTemplateFont(LPCDLGTEMPLATEW dialogTemplate, size_t size, std::basic_string<WCHAR>& face, WORD& points);
// A copy of a dialog template (classic or extended, with a font) whose font is the face and
// size given; empty when the template is malformed or names no font.
std::vector<BYTE> AfxCopyTemplateWithFont(LPCDLGTEMPLATEW dialogTemplate, size_t size, LPCWSTR face, WORD points);

class CPropertyPage : public CDialog {
public:
    explicit CPropertyPage(UINT templateId, UINT captionId = 0);
    // The page's description; the sheet copies it when it runs.
    PROPSHEETPAGEW m_psp{};

protected:
    BOOL OnInitDialog() override;
    // The page's answer to PSN_SETACTIVE, PSN_KILLACTIVE and PSN_APPLY.
    virtual BOOL OnSetActive() { return TRUE; }
    // The page's fields taken (UpdateData(TRUE)); FALSE keeps the page when one is refused.
    virtual BOOL OnKillActive() { return UpdateData(TRUE); }
    virtual BOOL OnApply() { return TRUE; }
    // A wizard's answers to PSN_WIZBACK and PSN_WIZNEXT (0 the neighbouring page, -1 stay) and
    // PSN_WIZFINISH (FALSE keeps the wizard open).
    virtual LRESULT OnWizardBack() { return 0; }
    virtual LRESULT OnWizardNext() { return 0; }
    virtual BOOL OnWizardFinish() { return TRUE; }
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, INT_PTR* result) override;

private:
    friend class CPropertySheet;
    static INT_PTR CALLBACK PageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);
};

class CPropertySheet : public CWnd {
public:
    explicit CPropertySheet(LPCWSTR caption = nullptr, HWND parent = nullptr);
    void AddPage(CPropertyPage* page);
    int GetPageCount() const { return int(m_pages.size()); }
    CPropertyPage* GetPage(int i) const { return m_pages[size_t(i)]; }
    void SetWizardMode() { m_psh.dwFlags |= PSH_WIZARD; }
    BOOL IsWizard() const { return (m_psh.dwFlags & PSH_WIZARD) != 0; }
    // Builds the page array and runs the sheet modally; the sheet's result.
    virtual INT_PTR DoModal();

    PROPSHEETHEADERW m_psh{};

protected:
    // Fills m_pageArray with a copy of each page's description, header flags as the pages ask.
    virtual void BuildPropPageArray();
    std::vector<PROPSHEETPAGEW> m_pageArray;
    std::vector<CPropertyPage*> m_pages;
};
