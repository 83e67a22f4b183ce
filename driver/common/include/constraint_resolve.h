// Resolving one setting change: the built-in rules of a few settings and the description's
// rules judged into a ConflictText (`Constraint_Resolve`), the extra checks a setting's check
// flags call for (a numeric range, the stamp limit), and the writing of accepted changes.
#pragma once

#include <windows.h>

#include "constraint_rules.h"

// One change to write. For a text the value points at a pointer to the text.
struct ChangeEntry {
    WORD id;
    WORD type;
    WORD length;
    void* value;
};

// The range a value broke, for the range message; the property sheets own it and set the unit
// fields.
inline constexpr WORD kRangeTextUnits = 128;
inline constexpr WORD kRangeFlagDisplayUnits = 0x1;
inline constexpr WORD kRangeFlagMarginOffset = 0x2;
inline constexpr WORD kRangeFlagNoRecord = 0x4;
struct RangeInfo {
    WCHAR text[kRangeTextUnits];
    LONG minimum;
    LONG maximum;
    WORD valueType;
    WORD wholeNumbers;
    LONG divisor;
    WORD flags;
    WORD unitKind;
    SHORT decimals;
};

// Results of the checks: 9 fine, 11 a dialog of the given kind, 3 nothing to do, 1 error.
inline constexpr WORD kCheckFine = 9;
inline constexpr WORD kCheckDialog = 11;
inline constexpr WORD kCheckNothing = 3;
// Dialog kinds: 1 resolve and dispatch, 2 the range message, 3 the fixed warning, 4 dispatch
// followed by the layout check.
inline constexpr WORD kDialogResolve = 1;
inline constexpr WORD kDialogRange = 2;
inline constexpr WORD kDialogFixedWarning = 3;
inline constexpr WORD kDialogResolveThenLayout = 4;

// Judges a change: 0 evaluated (the record holds the result), 1 error, 2 no memory, or the
// code of a failing step. Modes as the rule walk's (0, 1 or 3). `idList`, when given, gets a new
// zero-terminated list (Mem_Free) of the settings the fired rules name and the changed setting,
// or null.
[[nodiscard]] WORD Constraint_Resolve(WORD mode, HANDLE printer, DddHandle* description, DrvDevmode* devmode,
                                      PrinterDataBlock* printerData, const WORD* filter, WORD id, WORD type,
                                      const void* value, ConflictText* record, WORD** idList, WORD wholeSetting);
// The built-in rules: 6 none for the setting, 1 error, else 0 or a list failure.
[[nodiscard]] WORD BuiltinRules_Check(HANDLE printer, const SettingContext* ctx, const SettingChange* change,
                                      const ConflictText* saved, ConflictText* record, WORD** list, WORD* count);
// 0 none of the settings is under a kind-1 conflict, 1 one is, 2 error.
[[nodiscard]] WORD Setting_CheckIdsClean(HANDLE printer, const SettingContext* ctx, const WORD* ids, WORD n);
// The check a setting's flags call for; `dialogKind` is set to 1 first.
[[nodiscard]] WORD Constraint_Evaluate(HANDLE printer, const SettingContext* ctx, const SettingChange* change,
                                       ConflictText* record, WORD checkFlags, WORD* dialogKind, RangeInfo* range);
[[nodiscard]] WORD RangeCheck_Evaluate(const SettingContext* ctx, const SettingChange* change, ConflictText* record,
                                       WORD* dialogKind, RangeInfo* range);
[[nodiscard]] WORD Builtin_CheckLimit9001(HANDLE printer, const SettingContext* ctx, const SettingChange* change,
                                          ConflictText* record, WORD* dialogKind);
// Writes the actions of the listed rules (kind 7 when `kind7` is 1): 4 some had actions, 3 none
// had, 1 error.
[[nodiscard]] WORD Constraint_CheckList(WORD kind7, const SettingContext* ctx, WORD** list, WORD* count, WORD n,
                                        const WORD* ruleNumbers);
// Writes the entries: 4 all written, 3 none given, or the first failing code.
[[nodiscard]] WORD Constraint_ApplyList(const SettingContext* ctx, WORD** list, WORD* count, WORD n,
                                        const ChangeEntry* entries);
// When the IDs are equal, copies the new value; otherwise reads the wanted setting. 1 success.
[[nodiscard]] int Setting_ReadIfOther(DrvDevmode* devmode, PrinterDataBlock* printerData, WORD changedId,
                                      WORD wantedId, const void* newValue, void* out, INT32 length);
