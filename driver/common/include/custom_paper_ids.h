// The settings of the twenty custom paper slots, found by the slot's paper number.
#pragma once

#include <windows.h>

// For the first slot whose paper number equals *value read as type: its width, length and
// name setting IDs and its default name ("Custom" and the slot number; room for
// kCustomPaperNameUnits of res_strings.h). Each out argument may be null. 1, or 0 when no slot
// has that number.
[[nodiscard]] int Setting_IdsForRange(const void* value, WORD type, WORD* widthId, WORD* lengthId, WORD* nameId,
                                      WCHAR* name);
