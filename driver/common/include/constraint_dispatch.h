// What the property sheets do with a judged change: the confirmation texts of the built-in
// rules (`Constraint_Collect`), the message a conflict kind calls for and the answer it gives
// (`Constraint_Dispatch`), the notice of kind-9 rules, the layout check of one change and the
// notice of settings a change altered.
#pragma once

#include <windows.h>

#include "constraint_resolve.h"

// What the user is asked to accept: the texts of the old and the new state and the changes
// that go with it. All of it is new global memory (ConfirmTexts_Free).
struct ConfirmTexts {
    WCHAR* oldText;
    WCHAR* newText;
    WORD count;
    ChangeEntry* entries;
};
void ConfirmTexts_Free(ConfirmTexts* texts);

// Answers of the dispatch: 9 go ahead, 3 refused, 10 warned, 1 error.
inline constexpr WORD kAnswerGoAhead = 9;
inline constexpr WORD kAnswerRefused = 3;
inline constexpr WORD kAnswerWarned = 10;
inline constexpr WORD kAnswerError = 1;

// 0 texts made or none needed (left null), 1 no built-in confirmation or a failed read, 2 no
// memory.
[[nodiscard]] WORD Constraint_Collect(HANDLE printer, const SettingContext* ctx, const SettingChange* change,
                                      ConfirmTexts* texts);
[[nodiscard]] WORD Builtin_ConfirmText(DrvDevmode* devmode, PrinterDataBlock* printerData, ConfirmTexts* texts);
[[nodiscard]] WORD Output_ConfirmText(const SettingContext* ctx, ConfirmTexts* texts);
// The message of the record's kind and the answer by the kind table.
[[nodiscard]] WORD Constraint_Dispatch(HWND window, const SettingContext* ctx, const SettingChange* change,
                                       const WCHAR* oldText, const WCHAR* newText, const ConflictText* record);
// Shows the notice of the record's kind-9 rules; always 4.
WORD Constraint_Notify(HWND window, const SettingContext* ctx, const ConflictText* record);
// The layout check of a change: 9 fine or accepted, 3 refused, 1 error.
[[nodiscard]] WORD Constraint_ResolveOne(HWND window, const SettingContext* ctx, const SettingChange* change);
// The notice of the n listed settings: 0 nothing to show or OK, 8 Cancel, 1 error.
[[nodiscard]] WORD Constraint_Prepare(HWND window, DddHandle* description, DrvDevmode* devmode,
                                      PrinterDataBlock* printerData, const WORD* ids, WORD n);
