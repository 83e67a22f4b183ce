// The document's changes of address book contents, each one step of the edit history: an entry
// or group stored after its editor, rows deleted, copied and pasted (also across books), and
// dragged entries added to a group. They change the model only; the caller shows the messages
// they name, sets the modified flags they report and refreshes its views.
#pragma once

#include "adr_history.h"

// What a change did: whether a step was stored, which book it changed, the message to show
// (0 none: 118 or 119 when a paste or drop did not fit).
struct AdrEditResult {
    BOOL stored = FALSE;
    BOOL device = FALSE;
    BOOL pcfax = FALSE;
    UINT message = 0;
};

// The id a new object of the category takes: the smallest free one, or with the configured id
// mode 2 the one above the highest in use (PC-fax objects always the smallest); -1 for none.
int AdrNewObjectId(const CAdrData& data, WORD category, int configIdMode);

// The ids of the category's groups that hold the entry id, ascending.
void AdrGroupsOfEntry(const CAdrData& data, WORD entryCategory, WORD id, CArray<WORD, WORD>& out);

// An entry after its editor: stored with its membership in every group of its kind as the
// chosen group ids say (a full group leaves it out); an id changed in the editor moves the
// entry. Nothing is stored when neither the entry nor its groups changed.
AdrEditResult AdrStoreAioFaxEntry(CAdrHistory& history, const CAdrMemberAioFax& before, const CAdrMemberAioFax& after,
                                  const CArray<WORD, WORD>& groupIds);
AdrEditResult AdrStoreAioEmailEntry(CAdrHistory& history, const CAdrMemberAioEmail& before, const CAdrMemberAioEmail& after,
                                    const CArray<WORD, WORD>& groupIds);
AdrEditResult AdrStorePcFaxEntry(CAdrHistory& history, const CAdrMemberPcFax& before, const CAdrMemberPcFax& after,
                                 const CArray<WORD, WORD>& groupIds, int64_t now);
// A group after its editor: stored, each entry that joined or left it stored again (marked),
// an id changed in the editor moving the group.
AdrEditResult AdrStoreAioFaxGroup(CAdrHistory& history, const CAdrGroupAioFax& before, const CAdrGroupAioFax& after);
AdrEditResult AdrStoreAioEmailGroup(CAdrHistory& history, const CAdrGroupAioEmail& before, const CAdrGroupAioEmail& after);
AdrEditResult AdrStorePcFaxGroup(CAdrHistory& history, const CAdrGroupPcFax& before, const CAdrGroupPcFax& after, int64_t now);

// The objects of the rows removed in one step.
AdrEditResult AdrDeleteRows(CAdrHistory& history, const DWORD* keys, int count);

// The copy buffer: the copied objects, and the state they were copied from.
struct AdrClipboard {
    CAdrData objects;
    CAdrData snapshot;
    void Clear();
};
// The rows' objects copied out of the current state.
BOOL AdrCopyRows(const CAdrHistory& history, const DWORD* keys, int count, AdrClipboard& clipboard);
// The buffer pasted into the book of a tree node (kinds 1..6 of ADR_VIEW_*), by the first kind
// of objects the buffer holds that the node takes; configIdMode as for AdrNewObjectId.
AdrEditResult AdrPaste(CAdrHistory& history, const AdrClipboard& clipboard, int viewKind, int configIdMode, int64_t now);
// Dragged entries added to the group of a row key; 118 or 119 when the group has no room.
AdrEditResult AdrAddMembers(CAdrHistory& history, const AdrClipboard& source, DWORD groupKey);

// The name a pasted PC-fax object takes: "Copy - name", then "Copy (n) - name", each cut to 32
// characters (never inside a surrogate pair), the first that taken() refuses; the name itself
// when all are taken.
template <class F> CString AdrUniqueCopyName(const CString& name, F&& taken);
// A text cut to at most count characters without splitting a surrogate pair.
CString AdrCutName(const CString& text, int count);
CString AdrCopyNameCandidate(const CString& name, int n);

template <class F> CString AdrUniqueCopyName(const CString& name, F&& taken) {
    for (int n = 0; n <= 9999; ++n) {
        const CString candidate = AdrCopyNameCandidate(name, n);
        if (!taken(candidate)) return candidate;
    }
    return name;
}
