// The user-interface side of one new value for a setting: whether anything is to be done, how the
// description's constraints evaluate it, the user's answer to a conflict, and the accepted values
// written into the working settings with the list of every setting that changed.
#pragma once

#include <windows.h>

#include "constraint_dispatch.h"

// Results: 1 refused or failed, 3 nothing to do, 4 applied, 10 the user was told it cannot be;
// the engine's other codes pass through, 2 as 1.
inline constexpr WORD kChoiceFailed = 1, kChoiceNothing = 3, kChoiceApplied = 4, kChoiceWarned = 10;

// Check flags the engine evaluates a setting with: A when `hasValue` is false or B holds bit 2,
// else B; a setting the table lacks has A 4 and B 2. Bits acted on here: 0x08 the display unit
// and edit item, 0x20 collect conflicts instead of asking, 0x80 recompute the position tables.
inline constexpr WORD kCheckEditItem = 0x08, kCheckCollect = 0x20, kCheckPositions = 0x80;
[[nodiscard]] WORD ChoiceFlags_For(WORD id, bool hasValue);

// The first edit item of the sheet's active page that shows the setting (mode 0: as its selected
// choice, else among its choices): its control id, and the range flags its descriptor asks of
// the engine (the display unit's conversions, the scaled values) with its decimals. 1 found; 0
// with the flags kRangeFlagNoRecord.
[[nodiscard]] int TabItem_FindForSetting(HWND dialog, WORD mode, WORD id, INT32* controlId, WORD* flags,
                                         SHORT* decimals);

// Mode 0 from trying a value, 1 from re-checking a changed setting. `record` is the judged
// ConflictText of this value (Constraint_Resolve). On 4 *idList is a new zero-ended list of the
// changed function IDs (Mem_Free, the caller's); otherwise null.
[[nodiscard]] WORD Setting_CheckChoice(HWND dialog, HANDLE printer, WORD mode, DddHandle* description,
                                       DrvDevmode* devmode, PrinterDataBlock* settings, WORD id, WORD type,
                                       const void* value, WORD** idList, ConflictText* record);
// The same past the equality test.
[[nodiscard]] WORD Setting_ApplyChoice(HWND dialog, HANDLE printer, WORD mode, DddHandle* description,
                                       DrvDevmode* devmode, PrinterDataBlock* settings, WORD id, WORD type,
                                       const void* value, WORD** idList, ConflictText* record);
// The answer handed back for the engine's last result: its 2 (a step that could not be done) is
// a refusal like any other, 1; every other result as it is.
[[nodiscard]] WORD ChoiceResult_Final(WORD result);
// Asks or tells the user by the engine's prompt kind: 1 the dispatch's answer, 2 the range
// message (3), 3 the warning of string 427 (10), 4 the dispatch and then the layout check,
// anything else 3; 1 without the sheet's state.
[[nodiscard]] WORD Conflict_Prompt(HWND dialog, HANDLE printer, const SettingContext* ctx, const SettingChange* change,
                                   const ConflictText* record, WORD promptKind, const RangeInfo* range,
                                   const ConfirmTexts* texts);
// Settings 267, 320 and 341 made again from 295, 7 and 325 (326, 344) with the change's new
// value of 7 or 295: 0, or 1 for another setting or a failed step.
[[nodiscard]] WORD PositionTables_Update(const SettingContext* ctx, const SettingChange* change);
