// The settings summary tree of the favourites dialogs: a device mode (given, or a favourite's)
// shown as headings and groups of rows "name : value", a row whose value differs from the
// description's default marked "*" and every group on a marked row's path opened.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include "ctl_event.h"

struct DddHandle;
struct DrvDevmode;
struct PrinterDataBlock;

// A row of the outline: a value row (function ID), a group (function ID and sub table) or a
// heading (string, no function ID). Tables end with a row of string id kEndOfRows.
inline constexpr INT32 kEndOfRows = -3;
struct SummaryRow {
    INT32 stringId;  // 0 none
    WORD id;         // 0 none
    const SummaryRow* sub;
    BYTE choice;     // a sub table chosen when the tree is filled (SummaryChoice), 0 none
};

// What the rows read while the tree is filled.
struct SummaryContext {
    CtlEvent* event;
    HWND tree;
    DddHandle* description;
    DrvDevmode* devmode;  // the device mode shown
    PrinterDataBlock* settings;
    int favorite;         // its margins' favourite, -1 for none
};

// Fills the tree control of the dialog with the outline over the device mode, or when it is null
// over favourite number `favorite` read with the dialog's working settings. 0 without the sheet's
// state or when the favourite cannot be read, else 1.
[[nodiscard]] int SummaryTree_Fill(CtlEvent* event, HWND dialog, DddHandle* description, const DrvDevmode* devmode,
                                   int favorite, INT32 treeId);
// Adds the rows of one table under the parent; *changed is set when one of them is marked. 1.
int SummaryTree_AddRows(const SummaryContext* context, const SummaryRow* rows, HTREEITEM parent, bool* changed);
// The generic text of a value row into text: mark, name, " : " and the value's text. 1, 3 when
// the row is left out (its name begins with "!"), 0 failure.
[[nodiscard]] int SummaryRow_FormatValue(const SummaryContext* context, const SummaryRow* row, WORD id, UINT64 value,
                                         WORD type, WCHAR** text, bool* changed);
// 0 for a text beginning with "!", else 1 after joining its lines (every line feed removed).
[[nodiscard]] int SummaryText_Unwrap(WCHAR* text);
// The root table of the outline.
const SummaryRow* SummaryTree_Root();
