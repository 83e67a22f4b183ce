// The library's dialogs, strings and message boxes in the user-interface language its caller
// set for the thread, not the one Windows would pick: one lookup rule for every resource, and
// the dialog base that loads its template by it.
#pragma once

#include <afxdlgs.h>
#include <afxwin.h>
#include <windows.h>

#include "wtext.h"

namespace abif {

// The caption of every message box of the library.
constexpr UINT kIdsCaption = 70;
// L10NLoadString's buffer, terminator included.
constexpr int kL10NStringCapacity = 1024;
// The Help button of the library's dialogs.
constexpr int kIdcHelp = 1018;
// The class library's dialog-initialisation data.
#define ABIF_RT_DLGINIT MAKEINTRESOURCEW(240)

// The language a lookup for `language` uses: the thread's user-interface language for 0.
WORD effectiveLanguage(WORD language);
// The resource of the module in `language` (0: the thread's user-interface language), else in
// the same primary language's default sublanguage, else in the platform's choice; null when it
// is in none.
HRSRC FindResourceInLanguage(HMODULE module, LPCWSTR type, LPCWSTR name, WORD language);
// The resource's bytes found by that rule for the thread's library language, in the module (null:
// the library's); null when missing.
const void* LockResourceInLanguage(LPCWSTR type, LPCWSTR name, DWORD* size = nullptr, HMODULE module = nullptr);

// The string in the thread's library language, at most 1023 characters, terminated in a buffer
// of kL10NStringCapacity; its length, 0 and an empty string when it is missing.
int L10NLoadString(UINT id, WCHAR* buffer);
WString L10NLoadString(UINT id);
// The string in a message box of the type, captioned with string 70 in the same language; the
// button pressed.
int L10NMessageBox(UINT id, UINT type);
// The string as a wide printf format with the values, shown as L10NMessageBox shows it.
int L10NFormatMessageBox(UINT type, int helpId, UINT id, ...);
// The string as that format with the values.
WString L10NFormatString(UINT id, ...);
// A text of the caller's in the library's message box, captioned as the others.
int L10NTextMessageBox(LPCWSTR text, UINT type);
// The library's help for the context, wherever the help file set sends it (nowhere without one).
void L10NShowHelp(HWND window, DWORD context);

class CL10NDialog : public CDialog {
public:
    using CDialog::CDialog;
    // The template found by the language rule (or the one in memory); -1 when there is none.
    INT_PTR DoModal() override;

protected:
    // Applies the dialog-initialisation data of the template's name, found by the same rule;
    // FALSE when it is malformed or a control refuses it.
    BOOL ExecuteDlgInit(LPCWSTR templateName);
    // The initialisation data applied, and the Help button disabled while no help file is set.
    // Ends the dialog with -1 when the data cannot be applied.
    BOOL OnInitDialog() override;
};

// A page of the library's sheets; the sheet loads its template in the thread's language.
class CL10NPropPage : public CPropertyPage {
public:
    using CPropertyPage::CPropertyPage;

private:
    friend class CL10NPropSheet;
    std::vector<BYTE> m_template;  // the copy in the sheet's font, when one was needed
};

class CL10NPropSheet : public CPropertySheet {
public:
    using CPropertySheet::CPropertySheet;
    // Pages are the library's pages.
    void AddPage(CL10NPropPage* page) { CPropertySheet::AddPage(page); }

protected:
    // Each page's template found by the language rule in its module and handed to the sheet in
    // memory, copied into the sheet's font when it names another; the Help buttons only while a
    // help file is set.
    void BuildPropPageArray() override;
};

}  // namespace abif
