// The pages of the driver's three sheets: groups of page descriptors, one per property-sheet page
// with the pages of the child dialogs and own dialogs it opens, chosen by the sheet kind, the
// description's job language kind and the variants the settings call for; the property-sheet
// page records of the pages that have a dialog; and the sheet's page table made of the list.
#pragma once

#include <windows.h>
#include <prsht.h>

#include "ctl_items.h"

struct DddHandle;
struct DrvDevmode;
struct PrinterDataBlock;
struct SheetState;

inline constexpr INT32 kNoTitle = -3;
inline constexpr int kMostPageGroups = 20;

struct PageDialogDesc;
struct PageDescriptor {
    INT32 pageIndex;
    INT32 tableDialog;  // the dialog template its item table is kept under, -1 for a page without one
    const PageDialogDesc* dialog;  // null: a child dialog or own dialog a group's page opens
};
struct PageDialogDesc {
    INT32 templateId;
    DLGPROC procedure;
    INT32 pageIndex;     // also the key of the variants
    INT32 titleStringId; // kNoTitle: none
    WORD titleSetting;   // its feature name titles the page when there is no title string; 0 none
    const PageDescriptor* subPages;
    INT32 subPageCount;
};

// The page's item table, or null for a page none describes.
const PageItemInfo* PageDescriptor_GetInfo(const PageDescriptor* page);

// The groups of the sheet kind (1 printer properties, 2 printing preferences, 4 the job-time
// dialog), of the table for kind-3/4 descriptions when kind34 is set: 1 with *count groups, 0 for
// another sheet kind or more than kMostPageGroups groups (which shows its message box). `groups`
// has room for kMostPageGroups.
[[nodiscard]] int PageList_SelectGroups(WORD sheetKind, int jobLanguageKind, BOOL kind34, int* count,
                                        const PageDescriptor** groups);
// The same over a given list of candidate groups.
[[nodiscard]] int PageList_TakeGroups(const PageDescriptor* const* candidates, int candidateCount,
                                      int jobLanguageKind, int* count, const PageDescriptor** groups);
// The group or the variant that replaces it.
const PageDescriptor* PageGroup_PickVariant(BOOL kind34, DrvDevmode* devmode, PrinterDataBlock* settings,
                                            const PageDescriptor* group, const SheetState* state);
// A new array of each group's descriptor followed by its sub pages, with its length; null when
// it cannot be allocated. Freed with Mem_Free.
const PageDescriptor** PageGroup_Flatten(const PageDescriptor* const* groups, int count, int* total);
// The flattened fax page group when it belongs before the anchor page (printing preferences of a
// description not of kind 3/4 asked for it by the flag, anchored before page 1), else null.
const PageDescriptor** PageList_ExtraGroup(DrvDevmode* devmode, PrinterDataBlock* settings, INT32 anchor,
                                           const SheetState* state, BOOL kind34, int* count, WORD sheetKind,
                                           BOOL flag);
// A new zeroed array with room for the sheet's whole list and its length; null for a null state or
// a failed selection. Freed with Mem_Free.
const PageDescriptor** PageList_Build(DrvDevmode* devmode, PrinterDataBlock* settings, WORD sheetKind,
                                      const SheetState* state, int* count, BOOL flag, int jobLanguageKind);
// Writes the list into the array: 1, or 0 for a null state or a failed selection.
[[nodiscard]] int PageList_Fill(DrvDevmode* devmode, PrinterDataBlock* settings, WORD sheetKind,
                                const SheetState* state, const PageDescriptor** list, BOOL flag, int jobLanguageKind);
// A new array of the dialog descriptors of the list's pages that have one, in list order.
const PageDialogDesc** PageList_CollectDialogs(const PageDescriptor* const* list, int count, int* n);
// A new array of *n property-sheet page records (96 bytes, PSP_HASHELP, the title string or the
// title setting's feature name kept in the state's strings array), or null with *n 0.
PROPSHEETPAGEW* PropPages_Build(const PageDescriptor* const* list, SheetState* state, int count, int* n);
// The sheet's page table of the list: each page's item table under its page index.
PageTable* PageTable_CreateFromList(const PageDescriptor* const* list, int count);
