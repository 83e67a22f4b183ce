// The user-defined paper sizes dialog (514, a dialog of its own, page index 24): the driver's 20
// user sizes as the spooler's forms with their labels, changed in millimetres or inches and
// stored in the forms and the printer settings on OK.
#pragma once

#include <windows.h>

#include "ctl_event.h"
#include "page_procs.h"

struct SheetState;

inline constexpr INT32 kPaperDialogId = 514, kPaperPageIndex = 24;
inline constexpr int kUserPaperCount = 20;
inline constexpr int kPaperList = 1286, kPaperWidth = 1010, kPaperWidthSpin = 1029, kPaperHeight = 1011,
                     kPaperHeightSpin = 1030, kPaperMillimetres = 1565, kPaperInches = 1566, kPaperHasLabel = 1014,
                     kPaperLabelName = 1274, kPaperLabel = 1204, kPaperDefaults = 1304, kPaperOk = 1306,
                     kPaperClose = 1305;
inline constexpr int kPaperLabelChars = 14;

// One size; the first entry also carries what the whole list shares.
struct UserPaperEntry {
    WCHAR formName[33];
    WORD paper;                // the description's paper code with a size range
    WORD width, height;        // tenths of a millimetre
    WCHAR label[kPaperLabelChars + 1];
    UserPaperEntry* next;
    LONG minWidth, minHeight, maxWidth, maxHeight;  // tenths of a millimetre
    WORD lastWidthSpin, lastHeightSpin;
    DWORD messagePending;      // a refusal is on screen: the next leave or scroll is passed over
    WORD unit;                 // 0 millimetres, 1 inches
    DWORD sizesWritable;       // the machine-wide registry may be written
};

// The codes of apply and step: 1 stored, -1 outside the limits, -2 lower than wide (height),
// -3 wider than high (width), -4 refused by the paper's margins.
inline constexpr int kPaperStored = 1, kPaperOutside = -1, kPaperLowerThanWide = -2, kPaperWiderThanHigh = -3,
                     kPaperMarginsRefuse = -4;

[[nodiscard]] int PaperList_Load(SheetState* sheet, DrvDevmode* devmode, PrinterDataBlock* printerSettings);
void PaperList_Reset(SheetState* sheet, UserPaperEntry* first);
void PaperList_Free(SheetState* sheet);
void PaperList_Fill(HWND dialog, UserPaperEntry* first);
[[nodiscard]] int PaperList_SaveSizes(HWND dialog, SheetState* sheet, DrvDevmode* devmode,
                                      PrinterDataBlock* printerSettings);
[[nodiscard]] int PaperList_SaveLabels(HWND dialog, SheetState* sheet, DrvDevmode* devmode,
                                       PrinterDataBlock* printerSettings);
UserPaperEntry* PaperList_At(UserPaperEntry* first, int index);

// Tenths of a millimetre or hundredths of an inch from the text; -1 for anything else.
[[nodiscard]] LONG PaperSize_Parse(LPCWSTR text, WORD unit);
void PaperSize_Format(LONG value, WCHAR* text, WORD unit);
// The limits in the display unit.
void PaperSize_Limits(HWND dialog, const UserPaperEntry* first, LONG* minWidth, LONG* maxWidth, LONG* minHeight,
                      LONG* maxHeight);
[[nodiscard]] int PaperSize_ApplyWidth(CtlEvent* event, UserPaperEntry* first, int index);
[[nodiscard]] int PaperSize_ApplyHeight(CtlEvent* event, UserPaperEntry* first, int index);
[[nodiscard]] int PaperSize_StepWidth(CtlEvent* event, HWND dialog, UserPaperEntry* first, int index, bool down);
[[nodiscard]] int PaperSize_StepHeight(CtlEvent* event, HWND dialog, UserPaperEntry* first, int index, bool down);
void PaperSize_WarnRange(HWND dialog, HINSTANCE instance, const UserPaperEntry* first, int height);
void PaperSize_ShowWidth(HWND dialog, const UserPaperEntry* first, int index);
void PaperSize_ShowHeight(HWND dialog, const UserPaperEntry* first, int index);
void PaperLabel_Show(HWND dialog, const UserPaperEntry* first, int index);
[[nodiscard]] int PaperLabel_Store(HWND dialog, UserPaperEntry* first, int index);
[[nodiscard]] int PaperLabel_Check(HWND dialog, UserPaperEntry* first, int index);
void PaperLabel_EnableByCheck(HWND dialog, UserPaperEntry* first, int index);
void PaperDlg_ShowUnitTexts(HWND dialog, const UserPaperEntry* first);

INT_PTR CALLBACK PaperDlg_Proc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT PaperDlg_OnInitDialog(HWND, UINT, WPARAM, LPARAM, INT32, PageInvocation*);
LRESULT PaperDlg_OnCommand(HWND, UINT, WPARAM, LPARAM, INT32, PageInvocation*);
LRESULT PaperDlg_OnDestroy(HWND, UINT, WPARAM, LPARAM, INT32, PageInvocation*);

// The item handlers of the dialog's controls.
int PaperDlgList_OnItem(CtlEvent*, UINT, WPARAM, LPARAM, CtlItem*, void*);
int PaperDlgWidth_OnItem(CtlEvent*, UINT, WPARAM, LPARAM, CtlItem*, void*);
int PaperDlgHeight_OnItem(CtlEvent*, UINT, WPARAM, LPARAM, CtlItem*, void*);
int PaperDlgSpin_OnItem(CtlEvent*, UINT, WPARAM, LPARAM, CtlItem*, void*);
int PaperDlgUnit_OnItem(CtlEvent*, UINT, WPARAM, LPARAM, CtlItem*, void*);
int PaperDlgLabelCheck_OnItem(CtlEvent*, UINT, WPARAM, LPARAM, CtlItem*, void*);
int PaperDlgLabel_OnItem(CtlEvent*, UINT, WPARAM, LPARAM, CtlItem*, void*);
int PaperDlgDefaults_OnItem(CtlEvent*, UINT, WPARAM, LPARAM, CtlItem*, void*);
int PaperDlgOk_OnItem(CtlEvent*, UINT, WPARAM, LPARAM, CtlItem*, void*);
int PaperDlgClose_OnItem(CtlEvent*, UINT, WPARAM, LPARAM, CtlItem*, void*);
