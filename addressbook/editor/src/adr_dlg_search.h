// CDlgSearch: the entry list's modeless search box. It collects the words, the kind of match
// and the direction, and asks its owner (the list view) for each step; the owner matches the
// rows and selects the one found.
#pragma once

#include <afxwin.h>

// Sent to the owner with lParam the SearchRequest; the answer is above 0 when a row was found.
constexpr UINT WM_SEARCH_NEXT = WM_APP + 0xC9;
// Sent to the owner when the dialog closes; the owner forgets it.
constexpr UINT WM_SEARCH_CLOSED = WM_APP + 0xC8;

// The kinds of match, in the order of the dialog's list.
enum : WORD { ADR_SEARCH_ANY = 0, ADR_SEARCH_ALL = 1, ADR_SEARCH_NONE = 2, ADR_SEARCH_START = 3, ADR_SEARCH_END = 4 };

struct SearchRequest {
    CString text;
    WORD kind = ADR_SEARCH_ANY;
    BOOL down = TRUE;
    BOOL matchCase = FALSE;
    BOOL fromStart = FALSE;
};

class CDlgSearch : public CDialog {
public:
    explicit CDlgSearch(CWnd* owner);
    // Creates the window, shown and centred on the owner; the object deletes itself after the
    // window is destroyed. FALSE (and the object deleted) when the window cannot be made.
    BOOL Open();

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    void PostNcDestroy() override;
    void OnTextChanged();
    void OnNext();
    void OnClear();
    void OnHelp();
    afx_msg void OnClose();
    DECLARE_MESSAGE_MAP()

private:
    void Reset();
    // One request to the owner: TRUE when it found and selected a row.
    BOOL Ask(const CString& text, BOOL fromStart);

    CWnd* m_pOwner;
};
