// The font substitution dialog (513, a dialog of its own, page index 23): each screen font family
// beside the device font the printer prints it with, or none (the font is downloaded), changed in
// the dialog's own record and stored in the printer's data on OK.
#pragma once

#include <windows.h>
#include <wingdi.h>

#include "ctl_event.h"
#include "page_procs.h"

struct SheetState;

inline constexpr INT32 kFontSubDialogId = 513, kFontSubPageIndex = 23;
inline constexpr int kFontSubList = 1223, kFontSubCombo = 1268, kFontSubOk = 1307, kFontSubCancel = 1308,
                     kFontSubDefaults = 1309;
inline constexpr int kFontSubTabStop = 145;           // dialog units
inline constexpr int kDeviceFontChars = 33;           // 32 characters and the terminator

// One screen font family and its substitute: 0 none, n the nth device font.
struct FontSubNode {
    FontSubNode* next;
    WCHAR* name;
    int substitute;
};

// The dialog's record, kept in the sheet state while the dialog is open.
struct FontSubRecord {
    HDC dc;                 // the screen's, during the enumeration only
    DWORD count;
    FontSubNode* head;
    FontSubNode* tail;
    WCHAR* table;           // the substitution pairs as edited so far
    int deviceCount;
    WCHAR (*deviceNames)[kDeviceFontChars];
    BOOL succeeded;         // cleared by the enumeration when memory ran out
};

// Enumeration callback: each family once, in the order the screen gives them.
int CALLBACK FontSubDlg_AddFamily(const LOGFONTW* family, const TEXTMETRICW* metrics, DWORD fontType, LPARAM record);

[[nodiscard]] int FontSubDlg_Prepare(HWND dialog, SheetState* sheet);
void FontSubDlg_Free(SheetState* sheet);
void FontSubDlg_FillCombo(HWND dialog, HINSTANCE instance, FontSubRecord* record);
void FontSubDlg_FillList(HWND dialog, FontSubRecord* record);
void FontSubDlg_MatchDeviceFonts(FontSubRecord* record);
void FontSubDlg_ShowRow(HWND dialog, int row, DWORD permission);
void FontSubDlg_UpdateRow(HWND dialog, FontSubRecord* record, int row, DWORD permission);

INT_PTR CALLBACK FontSubDlg_Proc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT FontSubDlg_Init(HWND, UINT, WPARAM, LPARAM, INT32, PageInvocation*);
LRESULT FontSubDlg_Command(HWND, UINT, WPARAM, LPARAM, INT32, PageInvocation*);
LRESULT FontSubDlg_Destroy(HWND, UINT, WPARAM, LPARAM, INT32, PageInvocation*);

// The item handlers of the dialog's controls.
int FontSubDlg_ListHandler(CtlEvent*, UINT, WPARAM, LPARAM, CtlItem*, void*);
int FontSubDlg_ComboHandler(CtlEvent*, UINT, WPARAM, LPARAM, CtlItem*, void*);
int FontSubDlg_OkHandler(CtlEvent*, UINT, WPARAM, LPARAM, CtlItem*, void*);
int FontSubDlg_CancelHandler(CtlEvent*, UINT, WPARAM, LPARAM, CtlItem*, void*);
int FontSubDlg_DefaultsHandler(CtlEvent*, UINT, WPARAM, LPARAM, CtlItem*, void*);
