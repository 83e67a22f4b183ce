// The document's editing commands from start to end, for the frame's command handlers: New of
// a category and Edit of a row run the category's editor on a working copy of a fresh snapshot
// and store the result as one step; Delete asks first. The caller sets the modified flags the
// result names and refreshes its views.
#pragma once

#include "adr_edit_ops.h"

// New of a category (fax, e-mail, PC-fax entry or group): the id by the configured mode, or
// message 119 and no dialog when none is free.
AdrEditResult AdrCommandNew(CAdrHistory& history, WORD category, int configIdMode, int64_t now);
// Edit of the row with the key; nothing when its object is gone.
AdrEditResult AdrCommandEdit(CAdrHistory& history, DWORD key, int64_t now);
// Delete of the rows, after question 101.
AdrEditResult AdrCommandDelete(CAdrHistory& history, const DWORD* keys, int count);
