// The dialog procedures of the pages and dialogs that run through the message table, the tab
// record of the preferences sheet, and the first page's own item handlers: the job-settings
// button with the check that runs as the page is left, the sub-dialog buttons, the paper list
// that opens the user-defined size, the copies edit and the summaries.
#pragma once

#include <windows.h>

#include "ctl_items.h"
#include "page_procs.h"

struct SheetState;
struct DddHandle;

// --- the dialog procedures ---
struct PageProcRecord {
    INT32 dialogId;
    DLGPROC procedure;
    INT32 pageIndex;     // kNoPage for a dialog that is no page of a sheet
    WORD hostKind;
    INT32 titleId;       // kNoControl: none
    WORD titleSetting;   // its label titles the dialog when there is no title string; 0 none
};
const PageProcRecord* PageProcRecords_Get(int* count);
// The record's title: the string, or the setting's label in the description. 1, or 0 for none.
[[nodiscard]] int PageProcRecord_GetTitle(const PageProcRecord* record, DddHandle* description, WCHAR* buffer,
                                          int chars);

INT_PTR CALLBACK Page1Dlg_Proc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK Page2Dlg_Proc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK Page5Dlg_Proc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK Page6Dlg_Proc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK Page10Dlg_Proc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK Page11Dlg_Proc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK Page14Dlg_Proc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK Page16Dlg_Proc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK Page20Dlg_Proc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK Page27Dlg_Proc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK Page29Dlg_Proc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK Page46Dlg_Proc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK Page47Dlg_Proc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// The first two pages' initialisation (the common one, then the sheet's tab record and its tips)
// and activation (the tab tips laid out, then the common one).
LRESULT TabPage_InitDialog(HWND, UINT, WPARAM, LPARAM, INT32, PageInvocation*);
LRESULT TabPage_SetActive(HWND, UINT, WPARAM, LPARAM, INT32, PageInvocation*);

// --- the tab record: one button per page the sheet added (the pages the description enabled),
// each with its page index and its tab's title as its tip, laid out beside the status picture
// 1187; made once per sheet by the first page that starts ---
struct TabButton {
    INT32 pageIndex;
    RECT rect;  // in the page that laid the buttons out last; empty before
    WCHAR title[64];
};
struct TabInfo {
    INT32 pageIndex;  // the page that made the record
    INT32 count;
    TabButton* buttons;
};
// 1 when the record was made now; 0 when the sheet has one already or it cannot be made.
[[nodiscard]] int TabInfo_Create(SheetState* state, HWND page, INT32 pageIndex);
// The buttons placed beside the dialog's control 1187, each tool moved there with its title. 1,
// or 0 without a record, that control or the sheet's page tooltip.
[[nodiscard]] int TabInfo_Layout(HWND dialog, TabInfo* tabs);
// One tool per button on the sheet's page tooltip, owned by the dialog. 1, or 0.
[[nodiscard]] int Tooltip_AddTabTips(HWND dialog, TabInfo* tabs);
// The page index the tab record holds. 1, or 0 without a record.
[[nodiscard]] int SheetState_GetTabCount(const SheetState* state, INT32* pageIndex);
int SheetState_FreeTabInfo(SheetState* state);

// --- the first page ---
// The job-settings button's alternatives, one per job type 0-4 (type 0 opens nothing).
struct JobSettingsButtons {
    const CtlItem* alternatives;
    INT32 count;
};
// The level button's alternatives by the sheet's capability level 0-2.
struct LevelButtons {
    const CtlItem* alternatives;
    INT32 count;
};

int JobSettingsButton_Handler(CtlEvent* event, UINT message, WPARAM wParam, LPARAM lParam, CtlItem* item, void* extra);
// Whether the job-settings dialog must open by itself: job type 1 or 2 whose text 5129 is empty,
// where the profile marks the job type so.
[[nodiscard]] int JobSettings_NeedsDialog(CtlEvent* event);
// 1 when a required text of the job type is missing: its warning was shown.
[[nodiscard]] int JobSettings_CheckOnLeave(CtlEvent* event, HWND dialog);
// The next leave check of the page skipped, where the description asks for that.
void LeaveCheck_SkipOnce(CtlEvent* event);
int SubDialogButton_Handler(CtlEvent* event, UINT message, WPARAM wParam, LPARAM lParam, CtlItem* item, void* extra);
int SubDialogButtonB_Handler(CtlEvent* event, UINT message, WPARAM wParam, LPARAM lParam, CtlItem* item, void* extra);
int LevelButton_Handler(CtlEvent* event, UINT message, WPARAM wParam, LPARAM lParam, CtlItem* item, void* extra);
int ChoiceRefill_Handler(CtlEvent* event, UINT message, WPARAM wParam, LPARAM lParam, CtlItem* item, void* extra);
int PaperSizeCombo_Handler(CtlEvent* event, UINT message, WPARAM wParam, LPARAM lParam, CtlItem* item, void* extra);
int EditDigits_Handler(CtlEvent* event, UINT message, WPARAM wParam, LPARAM lParam, CtlItem* item, void* extra);
int Page1SummaryText_Handler(CtlEvent* event, UINT message, WPARAM wParam, LPARAM lParam, CtlItem* item, void* extra);
int SummaryTextB_Handler(CtlEvent* event, UINT message, WPARAM wParam, LPARAM lParam, CtlItem* item, void* extra);
int SummaryButton_Handler(CtlEvent* event, UINT message, WPARAM wParam, LPARAM lParam, CtlItem* item, void* extra);

// The first page's job-setting checks, which the job-settings dialogs share: a number setting
// read (1), a text setting that holds nothing (1; 0 also when unreadable), the first number of
// the setting's first option (above 0: its text must be entered), and the warning of a required
// text left empty, named by the job type and the setting's label with the empty text's string
// (1 shown).
[[nodiscard]] int JobSetting_ReadNumber(const CtlEvent* event, WORD id, UINT64* value);
[[nodiscard]] int JobSetting_IsEmptyText(const CtlEvent* event, WORD id);
// The text setting's text in place, or null when it cannot be read or is no text.
const WCHAR* JobSetting_Text(const CtlEvent* event, WORD id);
[[nodiscard]] LONG JobSetting_FirstNumber(DddHandle* description, WORD id);
[[nodiscard]] int JobSetting_WarnMissing(CtlEvent* event, HWND dialog, WORD id, int emptyTextId);
// An entry text of the description: a name, then after its last carriage return a detail (a job
// type's description, the highest box). The carriage return (null without one), and the entry
// cut to its name.
WCHAR* JobType_Description(WCHAR* entry);
void JobType_CutDescription(WCHAR* entry);
// The kind handler of the item (or the one the walk set in the event).
int ItemKind_CallDefault(CtlEvent* event, UINT message, WPARAM wParam, LPARAM lParam, CtlItem* item, void* extra);

// The copies edit's descriptor: a number whose length the upper limit sets.
extern const struct EditItemExtra kCopiesEditExtra;
