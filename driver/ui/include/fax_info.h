// The fax addressing of one open sheet: the two header texts and the recipients (742-byte
// records, oldest first in insertion order), the recipient being typed as the device mode's
// entry settings hold it, and the DFAX001 block the job reads them from.
#pragma once

#include <windows.h>

#include "devmode_convert.h"
#include "drvdevmode.h"
#include "faxlines.h"

struct CtlEvent;

// A recipient is the block's 742-byte address record; the name and the second text lie in the
// part the job lines do not read.
using FaxRecipient = FaxAddressRecord;
inline constexpr DWORD kRecipientNameUnits = 41;    // at byte 262: 40 characters and the terminator
inline constexpr DWORD kRecipientLinesUnits = 83;   // at byte 344: two lines of 40 joined by CR LF
inline constexpr DWORD kRecipientNumberUnits = 129; // at byte 2: 128 characters and the terminator
inline WCHAR* FaxRecipient_Name(FaxRecipient* r) { return reinterpret_cast<WCHAR*>(r->other); }
inline const WCHAR* FaxRecipient_Name(const FaxRecipient* r) { return reinterpret_cast<const WCHAR*>(r->other); }
inline WCHAR* FaxRecipient_SecondText(FaxRecipient* r) { return FaxRecipient_Name(r) + kRecipientNameUnits; }
inline const WCHAR* FaxRecipient_SecondText(const FaxRecipient* r) { return FaxRecipient_Name(r) + kRecipientNameUnits; }

// A zero-filled record with an empty recipient list; null (nothing left) without memory.
DirectFaxInfo* DirectFaxInfo_Create();
// Frees the recipients from the last down to the first, the list and the record. A null record
// is fine. 1.
int DirectFaxInfo_Clear(DirectFaxInfo* info);
// The target made equal to the source: texts, and a fresh copy of each recipient in the same
// order. 0 when the source has no list or memory runs out (the target may be partly filled).
[[nodiscard]] int DirectFaxInfo_Copy(DirectFaxInfo* target, const DirectFaxInfo* source);
// Builds the DFAX001 block of the record with the common library's writer and hands it to
// FaxSendList_Write (the existing file of path, else the printer's stored list). The write's
// answer, so that the sheet learns of a fax file that was not written; 0 without a list, for
// more recipients than the block holds, or without memory.
[[nodiscard]] int DirectFaxInfo_ToBlock(HANDLE printer, DWORD reserved, LPCWSTR path, const DirectFaxInfo* info);
// The fax record of the window's session (its working set), or null.
DirectFaxInfo* Dlg_GetDirectFaxInfo(HWND dialog);

// The entry settings are the device mode's own fields, which a description need not name: a text
// setting into a field of `units` code units (cut there, always terminated), a field's text
// written as a setting of that many units, and a setting as a number. 1, or 0 when it cannot be
// read or written.
[[nodiscard]] int FaxSetting_ReadText(DrvDevmode* devmode, PrinterDataBlock* settings, WORD id, WCHAR* field, DWORD units);
[[nodiscard]] int FaxSetting_WriteText(DrvDevmode* devmode, PrinterDataBlock* settings, WORD id, const WCHAR* field,
                                       DWORD units);
[[nodiscard]] int FaxSetting_ReadNumber(DrvDevmode* devmode, PrinterDataBlock* settings, WORD id, UINT64* value);

// A zero-filled recipient from the entry settings: the number (1795), the name (1797) into the
// name and again into the second text, the transmission mode (1810). 1, or 0 at the first
// setting that cannot be read.
[[nodiscard]] int FaxRecipient_FromDevmode(DrvDevmode* devmode, PrinterDataBlock* settings, FaxRecipient* recipient);
// The recipient's number, name and transmission mode into the event's working device mode. 1
// when all three were written.
[[nodiscard]] int FaxRecipient_ToDevmode(CtlEvent* event, const FaxRecipient* recipient);
// True when both the numbers and the names are equal code unit by code unit (case counts).
[[nodiscard]] bool FaxRecipient_IsSame(const FaxRecipient* a, const FaxRecipient* b);
