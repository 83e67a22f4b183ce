// The fax page (dialog 4000, page 0) of the driver's sheets and of the job-time dialog: the
// recipient list drawn by the page in a fixed-pitch face, the recipient being typed with its
// two-line second text and two-digit fields, and the checks as a recipient is added or the page
// is left. Its book buttons are on when bookport was found as the page started.
#pragma once

#include <windows.h>

#include "ctl_edit.h"
#include "ctl_walk.h"
#include "fax_info.h"
#include "wtext.h"

struct CtlEvent;
struct CtlItem;

inline constexpr INT32 kFaxPageDialogId = 4000, kFaxPageIndex = 0;
inline constexpr int kFaxList = 4002, kFaxDelete = 4006, kFaxEdit = 4004, kFaxAdd = 4003, kFaxNumber = 4018,
                     kFaxName = 4019, kFaxSecondText = 4021, kFaxEntrySummary = 4020, kFaxBook = 4005,
                     kFaxImport = 4427, kFaxToBook = 4425, kFaxSelectedSummary = 4007, kFaxFirstDigits = 4011,
                     kFaxFirstSpin = 4012, kFaxSecondDigits = 4015, kFaxSecondSpin = 4014, kFaxOptions = 4024,
                     kFaxBookFile = 4008, kFaxBookProgram = 4041;
inline constexpr int kFaxLineHeight = 15;

struct FaxPageState {
    FaxRecipient defaultEntry;  // what the entry fields are reset to after an add
    HFONT listFont;             // the fixed-pitch faces of the list and of the second text
    HFONT editFont;
    DWORD skipLeave;            // the next leave step skips the typed entry's check
    DWORD busy;                 // the second text is being replaced by the page itself
    WCHAR acceptedNumber[kRecipientNumberUnits];  // put back when a typed entry number is refused
    DWORD bookAvailable;        // bookport was found and started as the page started
    DWORD bookFilesListed;      // the PC-fax book files were put into their combo box
};

// The entry fields' texts: the number (at most 128 characters), the name (32) and the second
// text (two lines of 40 and their break).
extern const EditItemExtra kFaxNumberExtra, kFaxNameExtra, kFaxSecondTextExtra;

// The number field's own handler: the edit item's, and the Add button brought up to date as the
// page checks or applies its items.
int FaxNumber_Handler(CtlEvent* event, UINT message, WPARAM wParam, LPARAM lParam, CtlItem* item, void* extra);

INT_PTR CALLBACK FaxPageDlg_Proc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// The dial-prefix page (dialog 4800, page 45): the flags of the first and the second prefix and
// of dialling without one.
inline constexpr INT32 kDialPrefixDialogId = 4800, kDialPrefixPageIndex = 45;
INT_PTR CALLBACK DialPrefixDlg_Proc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// The defaults button of both pages: the settings' defaults.
extern const ButtonAction kFaxDefaultsAction;
// The dial-prefix page's defaults button: the shared action, then with printer setting 4111 at
// 1 the second prefix's flag (5144) on again, reported as changed.
int DialPrefix_OnDefaults(CtlEvent* event, UINT message, WPARAM wParam, LPARAM lParam, CtlItem* item, void* extra);

// The line of a recipient: its number column (the prefix text of its prefix choice and its
// number, or a speed-dial entry number of three digits and string 4650) and its name column,
// each fitted to its width in ANSI bytes and followed by a space.
WString FaxRecipient_LineText(const FaxRecipient* recipient, const FaxDialSettings* prefix, int numberWidth,
                              int nameWidth);
// The list box filled again from the recipients in the order they were added. Without setting
// 4112 at 1 no recipient keeps transmission mode 2; a speed-dial recipient whose entry number the
// device refuses is left out and removed. 1, or 0 when a setting or the description is missing.
[[nodiscard]] int FaxRecipients_Rebuild(HWND dialog, HWND list, UiList* recipients);
// A copy of the recipient pushed onto the list and its line appended, scrolled to and the
// selection cleared. 0 when it cannot be pushed.
[[nodiscard]] int FaxRecipients_Add(HWND dialog, HWND list, UiList* recipients, const FaxRecipient* recipient);
// The typed recipient: FaxRecipient_FromDevmode of the event's working settings; 1 only when its
// number is not empty.
[[nodiscard]] int FaxRecipient_FromEntry(CtlEvent* event, FaxRecipient* recipient);
// The recipient into the entry fields and their settings; with report the settings of the
// entry are recorded in the event as changed. 1 when the settings were written.
[[nodiscard]] int FaxRecipient_ShowInEntry(CtlEvent* event, const FaxRecipient* recipient, CtlItem* changed, bool report);
// The job-time dialog's last check of sending options that concern one recipient among several:
// 1 when the fax may be sent.
[[nodiscard]] int FaxSend_Confirm(HWND dialog);
// The column widths of the recipient and book lines in ANSI bytes, number and name: the sheet's
// font sizes 0 and 1 for the screen's resolution; 0 without a sheet.
void FaxList_ColumnWidths(HWND dialog, int* number, int* name);
// The fixed-pitch face of the recipient and book lists (string 5096) at the dialog font's size;
// the caller deletes it. Null when the dialog has no font.
HFONT FaxList_CreateFont(HWND dialog);
// One owner-drawn line of a recipient or book list: its text after the icon's room, the icon at
// its left.
void FaxList_DrawLine(const DRAWITEMSTRUCT* draw, HICON icon);
// The selected lines of the list and their recipients deleted.
void FaxRecipients_DeleteSelected(HWND list, UiList* recipients);
// The summary of the one selected recipient into the target, or a single space.
void RecipientSummary_Show(HWND dialog, HWND list, int target, LPCWSTR separator, UiList* recipients);
