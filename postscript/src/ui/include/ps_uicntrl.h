// The warning box every message of the user-interface plug-in goes through, and the model's own
// limits merged into a table of text-field limits.
#pragma once

#include <windows.h>

#include "ps_model.h"

// Texts of the resource module (psextras) the boxes use.
inline constexpr UINT kPsStrWarningCaption = 23100;
inline constexpr UINT kPsStrIncompatibleDriver = 23130;

// Shows `text` (a string id of the resource module when below 0x10000, else the text itself)
// under the caption "Warning" and answers the box's result; 0, and no box, when the resource
// module or either string is missing.
int UiMessageBox(HWND owner, const WCHAR* text, UINT type);

// Replaces each row of `table` (ended by id 0) that the model's field limits (question 1004)
// name by the model's row; rows the model does not name, and the whole table without an answer,
// stay as they are.
void ApplyModelFieldLimits(WORD printerType, FieldLimitRow* table);
