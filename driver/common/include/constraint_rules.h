// The constraint engine's rules: the kind-7 (conflict) and kind-8 (pull-along) records of the
// description tested against a proposed change and the stored settings, the walk over the
// rules a setting or option lists, the writing of a fired rule's actions, and the
// `ConflictText` record that gathers what fired. Results of this layer: 0 done (or did not
// fire), 1 error, 2 no memory (lists) or cannot be evaluated (conditions), 3 nothing to test or
// apply, 4 actions written, 9 true, 10 false, 11 operator not allowed for the type.
#pragma once

#include <windows.h>

#include "ddd_access.h"
#include "setting_context.h"

inline constexpr WORD kRoomRulesA = 8;
inline constexpr WORD kRoomRulesB = 8;
inline constexpr WORD kRoomInvolved = 20;
inline constexpr WORD kRoomApplied = 5;  // the lists of written settings
inline constexpr WORD kRoomTerms = 10;   // the lists of IDs that fired terms and built-in rules name
inline constexpr WORD kListGrowth = 5;  // what a list past its inline room grows by

// The gathered result of one evaluation. Each list keeps its first entries in its inline room
// and moves to a heap block once it outgrows it; the list pointer of an inline list points at
// its own room, so a record is copied only with ConflictText_CopyFrom.
struct ConflictText {
    WORD kind;       // the rule type of highest priority that fired (0 none)
    WORD paperBits;  // the paper, source, paper type and output settings a paper check involved
    WORD countA;     // kind-7 rules that fired
    WORD* listA;
    WORD roomA[kRoomRulesA];
    WORD countB;     // kind-8 rules that fired
    WORD* listB;
    WORD roomB[kRoomRulesB];
    WORD countC;     // the settings involved
    WORD* listC;
    WORD roomC[kRoomInvolved];
};

// Rule flags: bits 0-7 the rule type, the paper group, and the mode filters.
inline constexpr WORD kRuleTypeMask = 0x00FF;
// The rule type whose actions are only told the user, as a notice: nothing is decided on it.
inline constexpr WORD kRuleNotify = 9;
inline constexpr WORD kRuleSkipMode2 = 0x0100;
inline constexpr WORD kRuleSkipMode1 = 0x0200;
inline constexpr WORD kRuleGroupMask = 0x3C00;
inline constexpr WORD kRuleModeThree = 0x4000;

// Walk modes: 0 all rules, 1 the option lists, 2 applying, 3 only the mode-3 rules.
inline constexpr WORD kWalkAll = 0;
inline constexpr WORD kWalkOptions = 1;
inline constexpr WORD kWalkApply = 2;
inline constexpr WORD kWalkModeThree = 3;

// True when `mode` leaves out a rule with these flags.
[[nodiscard]] constexpr bool Rule_SkippedInMode(WORD mode, WORD flags) {
    switch (mode) {
        case kWalkOptions: return (flags & (kRuleSkipMode1 | kRuleModeThree)) != 0;
        case kWalkApply: return (flags & (kRuleSkipMode2 | kRuleModeThree)) != 0;
        case kWalkModeThree: return (flags & kRuleModeThree) == 0;
        default: return false;
    }
}

// --- counted ID lists ---
// Adds `value` unless present: 0, or 2 when the list must grow and cannot (left unchanged).
// `room` is the list's inline room; a list whose count is above it lives in a heap block.
[[nodiscard]] WORD IdList_Add(WORD value, WORD room, WORD** list, WORD* count);
// Adds each value in turn, stopping at the first failure: 0, 1 for a null list, or 2.
[[nodiscard]] WORD IdList_AddAll(WORD room, WORD** list, WORD* count, const WORD* values, WORD n);
// Frees a list's heap block when its count is above the room, and points it back at `inlineRoom`.
void IdList_Reset(WORD room, WORD** list, WORD* count, WORD* inlineRoom);
[[nodiscard]] bool IdList_Contains(const WORD* list, WORD count, WORD value);

// --- the record ---
ConflictText* ConflictText_Alloc();
// 1, or 0 for a null record.
int ConflictText_Free(ConflictText* record);
// Releases the heap lists and zeroes the record (lists back inline).
void ConflictText_Clear(ConflictText* record);
// A deep copy into `dst` (cleared first): 0, or 2 when a list cannot be copied.
[[nodiscard]] WORD ConflictText_CopyFrom(ConflictText* dst, const ConflictText* src);
// Adds a rule number to list B (kind 8) or A: the codes of IdList_Add.
[[nodiscard]] WORD ConflictText_AddRule(int kind8, ConflictText* record, WORD ruleNumber);
// Replaces the kind by `ruleType` only when that type has the higher priority.
void ConflictText_RaiseKind(WORD* kind, WORD ruleType);
// The priority of a rule type; 0 for a type outside the table.
[[nodiscard]] WORD RuleType_Priority(WORD ruleType);

// --- values ---
// 9 true, 10 false, 11 operator not allowed, 6 a null operand or string, 7 types differ, 8 a
// type without comparison. Numbers are read at their type's width.
[[nodiscard]] WORD RuleValue_Compare(BYTE op, WORD ruleType, const void* ruleValue, WORD storedType,
                                     const void* storedValue);
[[nodiscard]] WORD RuleValue_CompareSigned(BYTE op, LONG ruleValue, LONG storedValue);
[[nodiscard]] WORD RuleValue_CompareUnsigned(BYTE op, DWORD ruleValue, DWORD storedValue);
// The change's value against the stored one with operator 1; 1 when the read fails.
[[nodiscard]] WORD SettingCtx_Compare(const SettingContext* ctx, const SettingChange* change);

// --- evaluation ---
// One condition: 1 holds, 0 does not, 2 cannot be evaluated. `bits` (cleared first) gets the
// paper bits a size check involved.
[[nodiscard]] WORD Rule_EvalCondition(const SettingContext* ctx, const SettingChange* change, DddItem* item,
                                      const DddValue* settingRecord, WORD* bits);
// A rule's body: 1 fires, 0 does not, 2 error. With a term list the IDs of the terms that held
// are added to it (room 10).
[[nodiscard]] WORD Rule_EvalBody(WORD mode, int kind8, HANDLE printer, const SettingContext* ctx,
                                 const SettingChange* change, const DddValue* settingRecord, DddRule* rule,
                                 WORD** terms, WORD* termCount, WORD* bits);
// One try of a rule with `trigger` (the rule's trigger narrowed to the value tried): 0, 1 fires,
// 2 error, 3 fires without conditions.
[[nodiscard]] WORD Rule_Fire(WORD mode, int collect, int kind8, HANDLE printer, const SettingContext* ctx,
                             const SettingChange* change, DddRule* rule, const DddItem* trigger,
                             ConflictText* record, const DddValue* settingRecord, WORD** terms, WORD* termCount,
                             WORD* bits);
// Adds the settings a rule involves to list C (room 20).
[[nodiscard]] WORD Rule_CollectGroupIds(int kind8, ConflictText* record, const DddRule* rule);
// Walks the kind-7 or kind-8 rules the setting record lists: 0, 1 or 2. Collect mode records
// what fired in `record`; apply mode writes the actions and lists the changed IDs.
[[nodiscard]] WORD RuleWalk(WORD mode, int collect, int kind8, HANDLE printer, const SettingContext* ctx,
                            const SettingChange* change, ConflictText* record, const DddValue* settingRecord,
                            WORD** applied, WORD* appliedCount, WORD** terms, WORD* termCount);
// Writes a rule's actions: 4 written, 3 none, 1 error. Settings already listed are written again
// (once listed) except by a rule whose flags are exactly 3.
[[nodiscard]] WORD Rule_ApplyActions(const SettingContext* ctx, const DddRule* rule, WORD** list, WORD* count);
// The description rules of one change in collect mode: 6 filtered out or no description record,
// else the walk's result.
[[nodiscard]] WORD Rule_EvalForSetting(WORD mode, HANDLE printer, const SettingContext* ctx,
                                       const SettingChange* change, const WORD* filter, const ConflictText* saved,
                                       ConflictText* record, WORD** terms, WORD* termCount, WORD wholeSetting);
