// What the entry list's selection allows: the drag of its rows, a drop on a group row or a
// tree node, the context menu's items and group list, and the drag's scrolling; all decided
// from the row keys ((category << 16) | id) and the model snapshot.
#pragma once

#include "adr_data.h"

// A drag holds entries and groups of one family only.
BOOL AdrCanStartDrag(const DWORD* keys, int count);
// Entries of the group's family (fax and PC-fax entries for fax and PC-fax groups) only.
BOOL AdrCanDropOnRow(const DWORD* keys, int count, DWORD targetKey);
// By the node kind (ADR_VIEW_*); the printer book's nodes refuse while it is not read.
BOOL AdrCanDropOnNode(const DWORD* keys, int count, int nodeKind, BOOL deviceRead);
// The node the tree selects after a drop on a node (0 none): PC-fax entries dropped on the Fax
// node show it, fax entries dropped on the PC-fax node show that.
int AdrNodeAfterDrop(const DWORD* keys, int count, int nodeKind, int selectedKind);

// The selection's context menu: its greyed items and the group list of "Current Membership".
struct AdrSelectionMenu {
    BOOL show = TRUE;          // FALSE: a selected entry is gone, no menu
    BOOL editEnabled = TRUE;   // exactly one row
    BOOL copyEnabled = TRUE;
    DWORD category = 0;        // 0x10000 fax, 0x20000 e-mail, 0x80000 PC-fax: whose groups
    CArray<WORD, WORD> entryIds;
    CArray<WORD, WORD> groupIds;
    CStringArray groupNames;
};
void AdrBuildSelectionMenu(const CAdrData& data, const DWORD* keys, int count, AdrSelectionMenu& menu);

// The drag's scrolling every 50 ms: -1 one row up when the point is over the top visible row
// (not row 0), 1 one row down over the last visible row (not the list's last), else 0. hit is
// the row under the point (-1 none).
int AdrDragScrollStep(int hit, int topIndex, int rowsPerPage, int rowCount);
