// The checks and texts of the fax recipients a page adds: whether a recipient may join the
// list, whether the device takes a typed speed-dial entry number, a text fitted to a column of
// ANSI bytes, and the second text broken into its two lines.
#pragma once

#include <windows.h>

#include <string>

#include "fax_info.h"
#include "wtext.h"

// Why FaxRecipient_Validate refuses a recipient.
enum : int {
    kFaxRecipientOk = 0,
    kFaxListFull = 1,
    kFaxDuplicate = 2,
    kFaxLineTooLong = 3,
    kFaxTooManyDialled = 4,
};

// 1 when the recipient may join the list of the dialog's sheet; else 0 with *code one of the
// refusals above, or 0 with code kFaxRecipientOk when a setting cannot be read.
[[nodiscard]] int FaxRecipient_Validate(HWND dialog, const UiList* recipients, const FaxRecipient* recipient, int* code);
// The sender's dial prefixes of the dialog's printer settings. 1, or 0 when one cannot be read.
[[nodiscard]] int FaxDialPrefix_Read(HWND dialog, FaxDialSettings* prefix);

// 0 when the device accepts the ANSI entry number, else the string id of the message.
[[nodiscard]] UINT SpeedDial_Check(HWND dialog, LPCSTR number, UINT* message);
// The typed entry number's check: one or two characters and a text without an exact ANSI form
// are refused as not valid, longer ones go to SpeedDial_Check. 0 or the message's string id.
[[nodiscard]] UINT SpeedDial_CheckTyped(HWND dialog, LPCWSTR typed);

// The text cut at its first carriage return and fitted to width ANSI bytes: a longer one ends
// in "..." (".." where a double-byte character would be split), a shorter one padded with
// spaces when pad is set. Empty when it cannot be converted.
WString Text_FitColumn(LPCWSTR text, int width, bool pad);

// The second text broken again into lines of at most 40 ANSI bytes (existing breaks stay, a
// double-byte character is never split). True with the lines and the caret moved by the breaks
// put in before it; false when it needs more than two lines or has a character without an
// exact ANSI form.
[[nodiscard]] bool SecondText_Break(const WString& text, WString* lines, DWORD* caret);
