// The address book sheet that button 4005 of the fax page opens: the PC-fax book page (dialog
// 4500, page 34), the device book page (4810, page 57) and the details dialog of one PC-fax book
// line (4300, page 56). Both pages add to the sheet's own recipients.
#pragma once

#include <windows.h>

#include "ctl_button.h"
#include "fax_book.h"

inline constexpr INT32 kBookPcFaxDialogId = 4500, kBookPcFaxPageIndex = 34, kBookDeviceDialogId = 4810,
                       kBookDevicePageIndex = 57, kBookDetailsDialogId = 4300, kBookDetailsPageIndex = 56;

// Button 4005's descriptor: the two pages in a sheet captioned with string 4652.
extern const ButtonAction kFaxBookSheetAction;

INT_PTR CALLBACK BookPcFaxDlg_Proc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK BookDeviceDlg_Proc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// The search field of both pages: as its text changes, and when the page checks its items, the
// first book line that begins with the text (case left aside) is selected alone.
int BookSearch_Handler(CtlEvent* event, UINT message, WPARAM wParam, LPARAM lParam, CtlItem* item, void* extra);
// Opened by a PC-fax book page for the line that was current as 4508 was pressed.
INT_PTR CALLBACK BookDetailsDlg_Proc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// The details dialog's controls filled for the PC-fax book's line of the token: a group's name and
// its members found in the book, or an entry's texts with the other kind's controls hidden. 1, or
// 0 for a device book or a token that names nothing of the cache.
int BookDetails_Fill(HWND details, const BookCache* cache, WORD token);
