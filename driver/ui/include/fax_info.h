// The fax addressing of one open sheet: the two header texts and the recipients (742-byte
// records, oldest first in insertion order), and the DFAX001 block the job reads them from.
#pragma once

#include <windows.h>

#include "devmode_convert.h"

// A zero-filled record with an empty recipient list; null (nothing left) without memory.
DirectFaxInfo* DirectFaxInfo_Create();
// Frees the recipients from the last down to the first, the list and the record. A null record
// is fine. 1.
int DirectFaxInfo_Clear(DirectFaxInfo* info);
// The target made equal to the source: texts, and a fresh copy of each recipient in the same
// order. 0 when the source has no list or memory runs out (the target may be partly filled).
[[nodiscard]] int DirectFaxInfo_Copy(DirectFaxInfo* target, const DirectFaxInfo* source);
// Builds the DFAX001 block of the record and hands it to FaxSendList_Write (the existing file of
// path, else the printer's stored list). 1 when it was handed on, whatever the write answered;
// 0 without a list, for more recipients than the block holds, or without memory.
[[nodiscard]] int DirectFaxInfo_ToBlock(HANDLE printer, DWORD reserved, LPCWSTR path, const DirectFaxInfo* info);
