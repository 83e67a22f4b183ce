// The common dialogs of "comdlg32.dll": choosing a file to open or a name to save under, and
// choosing a colour. Each is a modal dialog of the area's own templates, run by the windowing
// layer's modal loop, so a test drives it as a user would (plat_ui_testing.h, comdlg_ids.h).
#pragma once

#include <cstddef>

#include "cderr.h"
#include "win/types.h"

#define OFN_READONLY 0x00000001
#define OFN_OVERWRITEPROMPT 0x00000002
#define OFN_HIDEREADONLY 0x00000004
#define OFN_NOCHANGEDIR 0x00000008
#define OFN_SHOWHELP 0x00000010
#define OFN_ENABLEHOOK 0x00000020
#define OFN_ENABLETEMPLATE 0x00000040
#define OFN_ENABLETEMPLATEHANDLE 0x00000080
#define OFN_NOVALIDATE 0x00000100
#define OFN_ALLOWMULTISELECT 0x00000200
#define OFN_EXTENSIONDIFFERENT 0x00000400
#define OFN_PATHMUSTEXIST 0x00000800
#define OFN_FILEMUSTEXIST 0x00001000
#define OFN_CREATEPROMPT 0x00002000
#define OFN_SHAREAWARE 0x00004000
#define OFN_NOREADONLYRETURN 0x00008000
#define OFN_NOTESTFILECREATE 0x00010000
#define OFN_NONETWORKBUTTON 0x00020000
#define OFN_NOLONGNAMES 0x00040000
#define OFN_EXPLORER 0x00080000
#define OFN_NODEREFERENCELINKS 0x00100000
#define OFN_LONGNAMES 0x00200000
#define OFN_ENABLESIZING 0x00800000

#define CC_RGBINIT 0x00000001
#define CC_FULLOPEN 0x00000002
#define CC_PREVENTFULLOPEN 0x00000004
#define CC_SHOWHELP 0x00000008
#define CC_ENABLEHOOK 0x00000010
#define CC_ENABLETEMPLATE 0x00000020
#define CC_ENABLETEMPLATEHANDLE 0x00000040
#define CC_SOLIDCOLOR 0x00000080
#define CC_ANYCOLOR 0x00000100

#define PD_ALLPAGES 0x00000000
#define PD_SELECTION 0x00000001
#define PD_PAGENUMS 0x00000002
#define PD_NOSELECTION 0x00000004
#define PD_NOPAGENUMS 0x00000008
#define PD_COLLATE 0x00000010
#define PD_PRINTTOFILE 0x00000020
#define PD_PRINTSETUP 0x00000040
#define PD_NOWARNING 0x00000080
#define PD_RETURNDC 0x00000100
#define PD_RETURNIC 0x00000200
#define PD_RETURNDEFAULT 0x00000400

#define DN_DEFAULTPRN 0x0001

typedef UINT_PTR(CALLBACK* LPOFNHOOKPROC)(HWND, UINT, WPARAM, LPARAM);
typedef UINT_PTR(CALLBACK* LPPRINTHOOKPROC)(HWND, UINT, WPARAM, LPARAM);
typedef UINT_PTR(CALLBACK* LPSETUPHOOKPROC)(HWND, UINT, WPARAM, LPARAM);
typedef UINT_PTR(CALLBACK* LPCCHOOKPROC)(HWND, UINT, WPARAM, LPARAM);

typedef struct tagOFNW {
    DWORD lStructSize;
    HWND hwndOwner;
    HINSTANCE hInstance;
    LPCWSTR lpstrFilter;        // pairs of description and pattern, ended by an empty string
    LPWSTR lpstrCustomFilter;
    DWORD nMaxCustFilter;
    DWORD nFilterIndex;         // from 1; 0 is taken as the first pair
    LPWSTR lpstrFile;           // in: the proposed name; out: the full path
    DWORD nMaxFile;             // characters of lpstrFile, its terminator included
    LPWSTR lpstrFileTitle;
    DWORD nMaxFileTitle;
    LPCWSTR lpstrInitialDir;
    LPCWSTR lpstrTitle;
    DWORD Flags;
    WORD nFileOffset;
    WORD nFileExtension;
    LPCWSTR lpstrDefExt;
    LPARAM lCustData;
    LPOFNHOOKPROC lpfnHook;
    LPCWSTR lpTemplateName;
    void* pvReserved;
    DWORD dwReserved;
    DWORD FlagsEx;
} OPENFILENAMEW, *LPOPENFILENAMEW;

// The record before its last three members, which callers written for older systems pass.
#define OPENFILENAME_SIZE_VERSION_400W offsetof(OPENFILENAMEW, pvReserved)

static_assert(sizeof(OPENFILENAMEW) == 152);
static_assert(offsetof(OPENFILENAMEW, lpstrFilter) == 24 && offsetof(OPENFILENAMEW, nFilterIndex) == 44 &&
              offsetof(OPENFILENAMEW, lpstrFile) == 48 && offsetof(OPENFILENAMEW, nMaxFile) == 56 &&
              offsetof(OPENFILENAMEW, lpstrInitialDir) == 80 && offsetof(OPENFILENAMEW, Flags) == 96 &&
              offsetof(OPENFILENAMEW, nFileOffset) == 100 && offsetof(OPENFILENAMEW, nFileExtension) == 102 &&
              offsetof(OPENFILENAMEW, lpstrDefExt) == 104 && offsetof(OPENFILENAMEW, pvReserved) == 136 &&
              offsetof(OPENFILENAMEW, FlagsEx) == 148);

typedef struct tagCHOOSECOLORW {
    DWORD lStructSize;
    HWND hwndOwner;
    HWND hInstance;
    COLORREF rgbResult;
    COLORREF* lpCustColors;  // 16 colours, read at the start and written back on OK
    DWORD Flags;
    LPARAM lCustData;
    LPCCHOOKPROC lpfnHook;
    LPCWSTR lpTemplateName;
} CHOOSECOLORW, *LPCHOOSECOLORW;

typedef struct tagPDW {
    DWORD lStructSize;
    HWND hwndOwner;
    HGLOBAL hDevMode;
    HGLOBAL hDevNames;
    HDC hDC;
    DWORD Flags;
    WORD nFromPage;
    WORD nToPage;
    WORD nMinPage;
    WORD nMaxPage;
    WORD nCopies;
    HINSTANCE hInstance;
    LPARAM lCustData;
    LPPRINTHOOKPROC lpfnPrintHook;
    LPSETUPHOOKPROC lpfnSetupHook;
    LPCWSTR lpPrintTemplateName;
    LPCWSTR lpSetupTemplateName;
    HGLOBAL hPrintTemplateName;
    HGLOBAL hSetupTemplateName;
} PRINTDLGW, *LPPRINTDLGW;

// Offsets in characters from the start of the block to the driver, device and port names.
typedef struct tagDEVNAMES {
    WORD wDriverOffset;
    WORD wDeviceOffset;
    WORD wOutputOffset;
    WORD wDefault;
} DEVNAMES, *LPDEVNAMES;

static_assert(sizeof(PRINTDLGW) == 120);
static_assert(offsetof(PRINTDLGW, hDevMode) == 16 && offsetof(PRINTDLGW, hDevNames) == 24 && offsetof(PRINTDLGW, Flags) == 40 &&
              offsetof(PRINTDLGW, nCopies) == 52 && offsetof(PRINTDLGW, hInstance) == 56);
static_assert(sizeof(DEVNAMES) == 8);

static_assert(sizeof(CHOOSECOLORW) == 72);
static_assert(offsetof(CHOOSECOLORW, rgbResult) == 24 && offsetof(CHOOSECOLORW, lpCustColors) == 32 &&
              offsetof(CHOOSECOLORW, Flags) == 40 && offsetof(CHOOSECOLORW, lpTemplateName) == 64);

#ifdef __cplusplus
extern "C" {
#endif

// TRUE when the user chose a file with OK; FALSE on Cancel (CommDlgExtendedError 0) or on an
// error: CDERR_STRUCTSIZE, CDERR_INITIALIZATION (no name buffer), FNERR_BUFFERTOOSMALL (the
// size needed, terminator included, in the buffer's first WORD), CDERR_DIALOGFAILURE.
WINBASEAPI BOOL WINAPI GetOpenFileNameW(LPOPENFILENAMEW lpofn);
WINBASEAPI BOOL WINAPI GetSaveFileNameW(LPOPENFILENAMEW lpofn);
// TRUE with rgbResult and the custom colours the user left on OK; FALSE on Cancel or an error.
WINBASEAPI BOOL WINAPI ChooseColorW(LPCHOOSECOLORW lpcc);
// With PD_RETURNDEFAULT (the one form offered): no dialog, hDevMode and hDevNames filled with
// the default printer's device mode and names (both must be null on entry, else
// PDERR_RETDEFFAILURE); FALSE with PDERR_NODEFAULTPRN when the machine has no default printer,
// PDERR_PRINTERNOTFOUND when it cannot be opened. Any other form: FALSE, CDERR_INITIALIZATION.
WINBASEAPI BOOL WINAPI PrintDlgW(LPPRINTDLGW lppd);
// The calling thread's error of its last common dialog, 0 when it ended by OK or Cancel.
WINBASEAPI DWORD WINAPI CommDlgExtendedError(void);

#ifdef __cplusplus
}
#endif

#define OPENFILENAME OPENFILENAMEW
#define LPOPENFILENAME LPOPENFILENAMEW
#define CHOOSECOLOR CHOOSECOLORW
#define LPCHOOSECOLOR LPCHOOSECOLORW
#define GetOpenFileName GetOpenFileNameW
#define GetSaveFileName GetSaveFileNameW
#define ChooseColor ChooseColorW
#define PRINTDLG PRINTDLGW
#define LPPRINTDLG LPPRINTDLGW
#define PrintDlg PrintDlgW
