// The "Advanced" tree page's callback: changes made in the tree go through the feature
// context, the Collated box follows the device's ability to collate, and the tree's buttons
// run; and the small services it uses: help through the HTML Help control found by its class,
// and which sheet a window belongs to.
#pragma once

#include <windows.h>

#include <compstui.h>

class FeatureContext;

// The page's session: whether the user may change settings, the settings, and the sheet to
// report the result to.
struct TreeSession {
    BYTE mayChange;
    FeatureContext* context;
    PFNCOMPROPSHEET sheet;
    HANDLE sheetHandle;
    // The printer the sheet is for and the sheet's flags (OEMUIPSPARAM.dwFlags), which the
    // About box reads.
    HANDLE printer;
    DWORD sheetFlags;
};

// CPSUICBPARAM.UserData is the sheet's OEMUIPSPARAM, whose pOEMUserData is the TreeSession.
LONG CALLBACK TreePageCallback(PCPSUICBPARAM param);

// HtmlHelpW of the HTML Help control, bound once per process through its class's
// InprocServer32 (or by its file name); null when the control cannot be had.
HWND ShowHtmlHelp(HWND window, const WCHAR* file, UINT command, DWORD_PTR data);
// The plug-in's help file, "<module folder>\<resource module>.chm".
BOOL GetHelpFilePath(WCHAR* out, DWORD chars);

// 2 for the printer's "Printing Defaults" sheet, 3 for another printer sheet, 1 for an
// application's sheet or no window.
int GetDialogKind(HWND window, const WCHAR* printerName, DWORD sheetFlag, DWORD sheetFlags);
