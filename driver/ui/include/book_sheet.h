// The address book sheet's book pages: the book list filled from a dialog's BookCache in its
// display order, the search over the names' first letters, and the chosen entries and groups
// added to the sheet's recipients.
#pragma once

#include <windows.h>

#include "fax_book.h"
#include "ui_list.h"

// The book list: one line per token of the cache's order, the token as the line's item data.
// 1, or 0 when a line cannot be added.
[[nodiscard]] int BookList_Fill(HWND list, const BookCache* cache);
// The first line from the first selected one on (from the top when none is) whose name begins
// with the typed text (at most 80 characters, case left aside) becomes the only selected line,
// scrolled to. Its index, or -1 when none begins so.
int BookList_Search(HWND list, const BookCache* cache, LPCWSTR typed);
// The selected lines of the book list added as recipients to the recipient list: refused whole
// with message 5001 when they would overflow it; a group's members found among the entries by
// their Id, those already listed asked about once (5207) and then one by one. 1 when the adding
// ran to its end, 0 when it stopped or was refused.
[[nodiscard]] int BookDialog_AddSelected(HWND dialog, HWND bookList, HWND recipientList, const BookCache* cache,
                                         UiList* recipients);
