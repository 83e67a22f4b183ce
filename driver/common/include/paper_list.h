// The paper list of an open description when the configuration builds it from the printer's
// forms: each description paper matched to a system form, then the printer's further forms
// that fit the custom-size range as user forms. Without a list callers use the description's
// papers.
#pragma once

#include <windows.h>

#include "ddd_access.h"
#include "drv_results.h"
#include "drvdevmode.h"
#include "paper_entry.h"

// Result codes of the readers (kPaper*): drv_results.h.

// Printer-wide setting 0x1451 when the merge profile builds the list from the forms; else 0.
[[nodiscard]] DWORD PaperList_UserFormsEnabled(DddHandle* handle, PrinterDataBlock* printerData);
// Builds the handle's list; 1 (also when user forms are off and no list is built), -1, -100.
[[nodiscard]] int PaperList_Load(HANDLE printer, DddHandle* handle, PrinterDataBlock* printerData);
int PaperList_Free(DddHandle* handle);
[[nodiscard]] int PaperList_Has(DddHandle* handle);
// Kind 1 description papers, 2 user forms, 3 both, 4 both without the custom-size entry.
[[nodiscard]] int PaperList_Count(DddHandle* handle, WORD* count, WORD kind);
// Key kind 1 paper code, 2 form number, 3 name; result kind 1 paper code, 2 form number (16
// bits), 3 the name's address, 4 the size in tenths of a millimetre (width low, height high).
[[nodiscard]] int PaperList_GetItem(DddHandle* handle, WORD keyKind, const void* key, WORD resultKind, void* out);
[[nodiscard]] int PaperList_GetItemAt(DddHandle* handle, WORD index, WORD resultKind, void* out);
// A new array (the caller frees it) of the kind's values; without `withCustom` the custom
// entry is left out, with it *customElement points at that entry's element.
[[nodiscard]] int PaperList_GetArray(DddHandle* handle, WORD kind, void** array, WORD* byteCount, int withCustom,
                       void** customElement);
// The first entry of that paper code in tenths of a millimetre: size, printable size, margins
// A (left, height - bottom) and margins B (width - right, top).
[[nodiscard]] int PaperList_GetEntry(DddHandle* handle, WORD paperCode, INT32 size[2], INT32 printable[2], INT32 marginsA[2],
                       INT32 marginsB[2]);
