// The library's own texts: a module may hold its own (translated) string of the same id, which
// is preferred; otherwise the library's English one is used.
#include "afx_state.h"

namespace {

struct Text {
    UINT id;
    const char* text;
};

// Texts a program's resources usually carry; the library falls back on these.
constexpr Text kTexts[] = {
    {AFX_IDS_IDLEMESSAGE, "Ready"},
    {AFX_IDS_HELPMODEMESSAGE, "Select an object on which to get Help"},
    {AFX_IDS_UNTITLED, "Untitled"},
    {AFX_IDS_SAVEFILE, "Save As"},
    {AFX_IDS_ALLFILTER, "All Files (*.*)"},
    {AFX_IDP_INVALID_FILENAME, "Invalid filename."},
    {AFX_IDP_FAILED_TO_OPEN_DOC, "Failed to open document."},
    {AFX_IDP_FAILED_TO_SAVE_DOC, "Failed to save document."},
    {AFX_IDP_ASK_TO_SAVE, "Save changes to %1?"},
    {AFX_IDP_FAILED_TO_CREATE_DOC, "Failed to create empty document."},
    {AFX_IDP_FAILED_TO_CREATE, "Failed to create the window."},
    {AFX_IDP_PARSE_INT, "Please enter an integer."},
    {AFX_IDP_PARSE_INT_RANGE, "Please enter an integer between %1 and %2."},
    {AFX_IDP_PARSE_STRING_SIZE, "Please enter no more than %1 characters."},
    {AFX_IDP_PARSE_RADIO_BUTTON, "Please select a button."},
    {AFX_IDP_PARSE_UINT, "Please enter a positive integer."},
    {ID_INDICATOR_EXT, "EXT"},
    {ID_INDICATOR_CAPS, "CAP"},
    {ID_INDICATOR_NUM, "NUM"},
    {ID_INDICATOR_SCRL, "SCRL"},
    {ID_INDICATOR_OVR, "OVR"},
    {ID_INDICATOR_REC, "REC"},
    {ID_APP_EXIT, "Quit the application; prompts to save documents\nExit"},
    {ID_NEXT_PANE, "Switch to the next window pane\nNext Pane"},
    {ID_PREV_PANE, "Switch back to the previous window pane\nPrevious Pane"},
    {ID_VIEW_TOOLBAR, "Show or hide the toolbar\nToggle ToolBar"},
    {ID_VIEW_STATUS_BAR, "Show or hide the status bar\nToggle Status Bar"},
    {ID_HELP, "Display help for current task or command\nHelp"},
};

}  // namespace

namespace afx {

CString frameworkString(UINT nID) {
    CString s;
    if (s.LoadString(nID)) return s;
    for (const Text& t : kTexts)
        if (t.id == nID) return CString(t.text);
    return CString();
}

CString formatInserts(const CString& format, LPCWSTR first, LPCWSTR second) {
    CString out;
    for (int i = 0; i < format.GetLength(); ++i) {
        const WCHAR c = format[i];
        if (c == '%' && i + 1 < format.GetLength() && (format[i + 1] == '1' || format[i + 1] == '2')) {
            LPCWSTR insert = format[i + 1] == '1' ? first : second;
            if (insert) out += insert;
            ++i;
        } else {
            out.AppendChar(c);
        }
    }
    return out;
}

}  // namespace afx

void AfxFormatString1(CString& rString, UINT nIDS, LPCWSTR lpsz1) {
    rString = afx::formatInserts(afx::frameworkString(nIDS), lpsz1);
}

void AfxFormatString2(CString& rString, UINT nIDS, LPCWSTR lpsz1, LPCWSTR lpsz2) {
    rString = afx::formatInserts(afx::frameworkString(nIDS), lpsz1, lpsz2);
}
