// The item tables of the driver's pages, generated at build time from pages/page_items.txt: one
// per page item info, keyed by page index and the dialog template the page has (-1 for a page
// that a group's page opens).
#pragma once

#include <windows.h>

#include "ctl_items.h"

struct PageItemTable {
    INT32 pageIndex;
    INT32 dialogId;
    PageItemInfo info;
};

extern const PageItemTable kPageItemTables[];
extern const int kPageItemTableCount;

// The table of the page (with that template, or -1 for one without), or null.
const PageItemInfo* PageItems_Find(INT32 pageIndex, INT32 dialogId);
