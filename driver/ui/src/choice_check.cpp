// Choice checks: the evaluation flags of a setting, the engine's evaluation, the user's answer to
// a conflict and the writing of the accepted values.
#include "choice_check.h"

#include <winuser.h>

#include <cstring>
#include <utility>

#include "conflict_messages.h"
#include "constraint_ids.h"
#include "ctl_edit.h"
#include "ctl_list.h"
#include "ctl_items.h"
#include "drvmem.h"
#include "module_paths.h"
#include "position_codes.h"
#include "setting_context.h"
#include "setting_names.h"
#include "sheet_state.h"
#include "ui_units.h"

namespace {

struct FlagsRow {
    WORD first, last;  // a range of function IDs
    WORD a, b;
};
// The evaluation flags by function ID, searched from the top.
constexpr FlagsRow kFlags[] = {
    {11, 12, 0x0C, 2},     {1814, 1814, 0x0C, 2}, {1801, 1802, 0x0C, 2}, {1812, 1812, 0x0C, 2},
    {8210, 8210, 0x0C, 2}, {323, 323, 0x0C, 2},
    {451, 452, 0x08, 2},   {268, 269, 0x08, 2},   {460, 461, 0x08, 2},   {274, 285, 0x08, 2},
    {324, 324, 0x08, 2},   {401, 401, 0x08, 2},   {392, 392, 0x08, 2},   {395, 395, 0x08, 2},
    {398, 398, 0x08, 2},   {393, 393, 0x08, 2},   {402, 402, 0x08, 2},   {396, 396, 0x08, 2},
    {399, 399, 0x08, 2},   {403, 403, 0x08, 2},   {394, 394, 0x08, 2},   {397, 397, 0x08, 2},
    {400, 400, 0x08, 2},   {263, 263, 0x08, 2},   {306, 306, 0x08, 2},   {359, 359, 0x08, 2},
    {385, 385, 0x08, 2},   {311, 311, 0x08, 2},   {309, 310, 0x08, 2},   {1863, 1864, 0x08, 2},
    {1856, 1856, 0x08, 2},
    {36865, 36865, 0x10, 2}, {272, 272, 0x10, 2},
    {296, 296, 0x24, 0x44},
    {321, 321, 0x64, 2},   {8, 8, 0x64, 2},
    {262, 262, 0x44, 2},
    {295, 295, 0x01, 0x84}, {7, 7, 0x01, 0x84},
    {1333, 1333, 0x24, 2}, {298, 298, 0x24, 2},
};
constexpr WORD kDefaultA = 4, kDefaultB = 2;

// Settings whose equal value is evaluated all the same.
constexpr WORD kAlwaysEvaluated[] = {263, 266};

constexpr int kStrCaption = 265, kStrNotPossible = 427;
constexpr WORD kTypeWord = 3;

// A counted list of changed IDs: in `room` until it grows past it.
struct ChangedIds {
    WORD room[kRoomApplied] = {};
    WORD* list = room;
    WORD count = 0;
    ~ChangedIds() { IdList_Reset(kRoomApplied, &list, &count, room); }
    [[nodiscard]] WORD add(WORD id) { return IdList_Add(id, kRoomApplied, &list, &count); }
    // The IDs as a zero-ended block of the caller's, without zeros; null when memory is short.
    WORD* handOver() const {
        auto* out = static_cast<WORD*>(Mem_Alloc(sizeof(WORD) * (count + 1u)));
        if (!out) return nullptr;
        WORD n = 0;
        for (WORD i = 0; i < count; ++i)
            if (list[i]) out[n++] = list[i];
        return out;
    }
};

bool readNumber(const SettingContext* ctx, WORD id, INT64* value) {
    WORD kind = 0;
    UINT64 raw = 0;
    if (SettingCtx_Read(ctx, id, &kind, &raw) != 0) return false;
    *value = kind == 2 ? INT64(SHORT(WORD(raw))) : INT64(raw);
    return true;
}

bool changeValue(const SettingChange* change, INT64* value) {
    if (!change->value) return false;
    switch (TypedValue_Width(change->type)) {
        case 1: *value = *static_cast<const BYTE*>(change->value); return true;
        case 2: *value = *static_cast<const SHORT*>(change->value); return true;
        case 4: *value = *static_cast<const LONG*>(change->value); return true;
        default: return false;
    }
}

bool writeWord(const SettingContext* ctx, WORD id, SHORT value) {
    const SettingChange write{id, kTypeWord, &value};
    return SettingCtx_SetValue(ctx, &write) == 0;
}

// Writes the change and what the fired rules and the accepted further changes call for: 4
// written, 3 nothing given, 1 a failed step.
WORD applyChanges(const SettingContext* ctx, const SettingChange* change, const ConfirmTexts* texts,
                  const ConflictText* record, ChangedIds& changed) {
    WORD result = kChoiceNothing;
    if (change->value) {
        if (SettingCtx_SetValue(ctx, change) != 0 || changed.add(change->id) != 0) return kChoiceFailed;
        result = kChoiceApplied;
    }
    if (!record->kind) return result;
    WORD r = Constraint_CheckList(1, ctx, &changed.list, &changed.count, record->countA, record->listA);
    if (r != kChoiceFailed)
        r = Constraint_CheckList(0, ctx, &changed.list, &changed.count, record->countB, record->listB);
    if (r != kChoiceFailed && texts && texts->count)
        r = Constraint_ApplyList(ctx, &changed.list, &changed.count, texts->count, texts->entries);
    return r == kChoiceFailed ? kChoiceFailed : kChoiceApplied;
}

}  // namespace

WORD ChoiceFlags_For(WORD id, bool hasValue) {
    WORD a = kDefaultA, b = kDefaultB;
    for (const FlagsRow& row : kFlags)
        if (id >= row.first && id <= row.last) {
            a = row.a;
            b = row.b;
            break;
        }
    return (b & 2) || !hasValue ? a : b;
}

WORD PositionTables_Update(const SettingContext* ctx, const SettingChange* change) {
    if (!ctx || !change || (change->id != kFidOrientation && change->id != kFidPagesPerSheet)) return 1;
    INT64 side = 0, cls = 0, code = 0, fresh = 0;
    if (!readNumber(ctx, kFidOrientation, &side) || !readNumber(ctx, kFidPagesPerSheet, &cls) ||
        !readNumber(ctx, kFidBindingEdgeCode, &code) || !changeValue(change, &fresh))
        return 1;
    (change->id == kFidOrientation ? side : cls) = fresh;
    PositionRequest request{WORD(side), WORD(cls), WORD(code)};
    SHORT table = 0;
    if (PosTable_Build(&request, &table) != 0 || !writeWord(ctx, kFidBindingEdge, table)) return 1;
    for (const auto& [codeId, tableId] :
         {std::pair{kFidFirstPositionCode, kFidStaple}, std::pair{kFidSecondPositionCode, kFidPunch}}) {
        if (!readNumber(ctx, codeId, &code)) return 1;
        request.code = WORD(code);
        if (PosTable_BuildFor(tableId, &request, &table) != 0 || !writeWord(ctx, tableId, table)) return 1;
    }
    return 0;
}

WORD Conflict_Prompt(HWND dialog, HANDLE, const SettingContext* ctx, const SettingChange* change,
                     const ConflictText* record, WORD promptKind, const RangeInfo* range, const ConfirmTexts* texts) {
    SheetState* state = Dlg_GetSheetState(dialog);
    DWORD units[2] = {};
    if (!state || !SheetState_GetUnitPrefs(state, units)) return kChoiceFailed;
    const WCHAR* oldText = texts ? texts->oldText : nullptr;
    const WCHAR* newText = texts ? texts->newText : nullptr;
    switch (promptKind) {
        case kDialogResolve: return Constraint_Dispatch(dialog, ctx, change, oldText, newText, record);
        case kDialogRange:
            if (range)
                (void)Constraint_ShowWarning(dialog, ctx, range->divisor, range->wholeNumbers, change->id, range->text,
                                             range->valueType, &range->minimum, &range->maximum, units);
            return kChoiceNothing;
        case kDialogFixedWarning:
            (void)Res_MessageBox(dialog, kStrCaption, nullptr, MB_OK | MB_ICONWARNING, kStrNotPossible, nullptr);
            return kChoiceWarned;
        case kDialogResolveThenLayout: {
            const WORD r = Constraint_Dispatch(dialog, ctx, change, oldText, newText, record);
            return r == kAnswerGoAhead ? Constraint_ResolveOne(dialog, ctx, change) : r;
        }
        default: return kChoiceNothing;
    }
}

int TabItem_FindForSetting(HWND dialog, WORD mode, WORD id, INT32* controlId, WORD* flags, SHORT* decimals) {
    if (flags) *flags = kRangeFlagNoRecord;
    SheetState* state = Dlg_GetSheetState(dialog);
    const INT32 page = SheetState_GetActivePage(state);
    const CtlItem* items = nullptr;
    INT32 count = 0;
    if (!flags || !state || !PageTable_GetPageItems(dialog, page, &items, &count)) return 0;
    constexpr WORD kKindCombo = 1, kKindEdit = 4;
    for (INT32 i = 0; i < count; ++i) {
        const CtlItem& item = items[i];
        if ((item.kind != kKindEdit && item.kind != kKindCombo) || !item.extra) continue;
        // An editable combo box shows its setting through the edit descriptor it types with.
        const auto* list = item.kind == kKindCombo ? static_cast<const ListDescriptor*>(item.extra) : nullptr;
        if (list && !(list->flags & kListEditable)) continue;
        // The lists of the settings with a fixed range (font sizes) hold sizes, not limits: a size
        // typed into one is judged by that fixed range.
        if (list && (id == kCidRangeA || id == kCidRangeB || id == kCidRangeC)) continue;
        INT32 at = -1;
        const bool shows = mode ? CtlItem_FindChoice(&item, id, &at) != 0 : CtlItem_GetSelectedValue(dialog, &item) == id;
        const EditDescriptor* edit = list ? list->edit : static_cast<const EditItemExtra*>(item.extra)->edit;
        if (!shows || !edit) continue;
        if (controlId) *controlId = item.controlId;
        *flags = 0;
        if (edit->flags & kEditDisplayUnit) *flags |= kRangeFlagMarginOffset;
        if (edit->format && edit->format->unitScale) *flags |= kRangeFlagDisplayUnits;
        if (decimals) *decimals = SHORT(edit->format ? edit->format->decimals : 0);
        return 1;
    }
    return 0;
}

WORD Setting_ApplyChoice(HWND dialog, HANDLE printer, WORD, DddHandle* description, DrvDevmode* devmode,
                         PrinterDataBlock* settings, WORD id, WORD type, const void* value, WORD** idList,
                         ConflictText* record) {
    if (idList) *idList = nullptr;
    if (!dialog || !description || !devmode || !settings || !record || !idList || id == 0) return kChoiceFailed;
    const SettingContext ctx{description, devmode, settings};
    const SettingChange change{id, type, value};
    const WORD flags = ChoiceFlags_For(id, value != nullptr);
    RangeInfo range{};
    if (flags & kCheckEditItem) {
        // The unit the sheet shows sizes in, and how the active page's edit shows the setting.
        DWORD units[2] = {};
        if (SheetState* state = Dlg_GetSheetState(dialog); state && SheetState_GetUnitPrefs(state, units))
            range.unitKind = WORD(units[0]);
        INT32 control = kNoControl;
        (void)TabItem_FindForSetting(dialog, 1, id, &control, &range.flags, &range.decimals);
    }
    WORD prompt = 0;
    WORD result = Constraint_Evaluate(printer, &ctx, &change, record, flags, &prompt, &range);
    if (result == kChoiceFailed) return kChoiceFailed;
    ConfirmTexts texts{};
    if (result == kCheckDialog) {
        // Collected conflicts are the ones the caller shows; only without them is the user asked.
        const bool collected = (flags & kCheckCollect) && Constraint_Collect(printer, &ctx, &change, &texts) == 0;
        if (!collected) result = Conflict_Prompt(dialog, printer, &ctx, &change, record, prompt, &range, &texts);
        else result = kCheckFine;
    }
    ChangedIds changed;
    if (result == kCheckFine) {
        result = applyChanges(&ctx, &change, &texts, record, changed);
        if (result == kChoiceApplied) {
            // The tables follow the new value where they can; the value stands either way.
            if ((flags & kCheckPositions) && value) (void)PositionTables_Update(&ctx, &change);
            if (record->kind == kCheckFine) (void)Constraint_Notify(dialog, &ctx, record);
        }
    }
    ConfirmTexts_Free(&texts);
    if (result == kChoiceApplied) {
        *idList = changed.handOver();
        if (!*idList) return kChoiceFailed;
    }
    return ChoiceResult_Final(result);
}

WORD ChoiceResult_Final(WORD result) { return result == 2 ? kChoiceFailed : result; }

WORD Setting_CheckChoice(HWND dialog, HANDLE printer, WORD mode, DddHandle* description, DrvDevmode* devmode,
                         PrinterDataBlock* settings, WORD id, WORD type, const void* value, WORD** idList,
                         ConflictText* record) {
    if (!devmode || !description || !settings || !record || !dialog || !idList) return kChoiceFailed;
    *idList = nullptr;
    if (value) {
        const SettingContext ctx{description, devmode, settings};
        const SettingChange change{id, type, value};
        const WORD same = SettingCtx_Compare(&ctx, &change);
        bool always = false;
        for (WORD a : kAlwaysEvaluated) always = always || a == id;
        if (same == 9 && !always) return kChoiceNothing;  // the rule compare's "true"
        if (same != 9 && same != 10) return kChoiceFailed;
    }
    return Setting_ApplyChoice(dialog, printer, mode, description, devmode, settings, id, type, value, idList, record);
}
