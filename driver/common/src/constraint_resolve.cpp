// Resolving one setting change: the built-in rules, the description's rules through the rule
// walk, the checks a setting's check flags call for, and the writing of accepted changes.
#include "constraint_resolve.h"

#include <cstring>

#include "cfg_profile.h"
#include "constraint_ids.h"
#include "ddd_settings.h"
#include "drv_platform.h"
#include "drvdma.h"
#include "drvmem.h"
#include "drvservices.h"
#include "module_paths.h"
#include "profile_rules.h"
#include "setting_units.h"
#include "stamps.h"

namespace {

constexpr UINT kStrRangeOffset = 300;  // the label of the offset and fixed-size ranges
constexpr UINT kStrRangeNumber = 301;  // the label of the fixed number ranges
constexpr DWORD kStampLimit = 32;
constexpr WORD kCidFixedFirstB = 0x12C;  // read before 0x12D, with no decision made on it
constexpr WORD kCidFixedSecondB = 0x508;  // read before 0x12F

// The built-in rules read their values through this: the change's value when it is the setting
// read and carries one, else the stored value.
struct Reader {
    const SettingContext* ctx;
    const SettingChange* change;
    bool number(WORD id, DWORD* out) const { return SettingCtx_Number(ctx, change, id, out); }
    // A text setting: false when it cannot be read; *out may be empty.
    bool text(WORD id, const WCHAR** out) const {
        if (change && change->id == id && change->value) {
            *out = static_cast<const WCHAR*>(change->value);
            return true;
        }
        WORD kind = 0;
        UINT64 raw = 0;
        if (SettingCtx_Read(ctx, id, &kind, &raw) != 0 || kind != 6) return false;
        *out = reinterpret_cast<const WCHAR*>(UINT_PTR(raw));
        return *out != nullptr;
    }
    bool nonEmpty(WORD id, bool* out) const {
        const WCHAR* t = nullptr;
        if (!text(id, &t)) return false;
        *out = t && t[0];
        return true;
    }
};

// The outcome of one built-in rule: a kind and the settings it names, or no rule (6), or 1.
struct Builtin {
    WORD code = 0;  // 0 decided, 6 no rule, 1 error
    WORD kind = 0;
    WORD named[2] = {};
    WORD count = 0;
};
Builtin decided(WORD kind) { return Builtin{0, kind, {}, 0}; }
Builtin decided(WORD kind, WORD a) { return Builtin{0, kind, {a}, 1}; }
Builtin decided(WORD kind, WORD a, WORD b) { return Builtin{0, kind, {a, b}, 2}; }
const Builtin kNoRule{6};
const Builtin kError{1};

// The setting's rule by the built-in table.
Builtin judge(HANDLE printer, const SettingContext* ctx, const SettingChange* change) {
    const Reader rd{ctx, change};
    const bool hasValue = change->value != nullptr;
    DWORD n = 0;
    bool text = false;
    switch (change->id) {
        case kCidPublicPaper:
            if (!rd.number(kCidPublicPaper, &n) || !rd.nonEmpty(kCidOverlayText, &text)) return kError;
            // The papers of the overlay range cannot carry the overlay text.
            return hasValue && SHORT(n) >= 307 && SHORT(n) <= 310 && text ? decided(3, kCidOverlayText) : decided(0);
        case kCidFixedSetting:
            return decided(0);
        case kCidColorMatching: {
            if (!hasValue) return decided(0);
            if (change->type != 3) return kError;
            if (!rd.number(kCidColorMatching, &n)) return kError;
            if (n != 3) return decided(0);
            WORD version = 0;
            const int c = Version_Classify(&version);
            if (c < 0) return kError;
            return decided(c == 0 ? 1 : 0);
        }
        case kCidStampName: {
            DWORD journal = 0;
            if (!hasValue) return decided(0);
            if (change->type != 6 || !rd.number(kCidJournal, &journal)) return kError;
            if (!journal) return decided(0);
            auto* record = static_cast<StampRecord*>(Mem_Alloc(sizeof(StampRecord)));
            if (!record) return kError;
            const bool closing = Stamp_Get(printer, static_cast<const WCHAR*>(change->value), record, 0,
                                           ctx->description) == kStampOk &&
                                 record->zero != 0;
            Mem_Free(record);
            return closing ? decided(3, kCidJournal) : decided(0);
        }
        case kCidLayoutKind:
            if (!rd.number(kCidLayoutKind, &n) || !rd.nonEmpty(kCidOverlayText, &text)) return kError;
            return hasValue && n == 1 && text ? decided(3, kCidOverlayText) : decided(0);
        case kCidSettingA:
        case kCidStampB:
            if (!rd.number(kCidLayoutKind, &n) || !rd.nonEmpty(kCidOverlayText, &text)) return kError;
            return hasValue || (n != 1 && text) ? decided(0) : decided(1, kCidPoster, kCidOverlayText);
        case kCidJournal: {
            if (hasValue) {
                if (!rd.number(kCidJournal, &n) || !rd.nonEmpty(kCidOverlayText3, &text)) return kError;
                return (n == 0 || !text) ? kNoRule : decided(3, kCidStampName);
            }
            const CfgProfile* profile = ctx->description->cfgProfile;
            BYTE override = 0;
            if (Profile_ItemFlagBit1(kCidJobType, profile) &&
                Profile_GetOverride(kCidJobType, profile, &override, 8) && override != 0)
                return decided(15, kCidJobType);
            return kNoRule;
        }
        case kCidAccountMode: {
            int available = 0;
            if (!JobAccountServer_IsAvailable(ctx->description, &available)) return kError;
            if (!rd.number(kCidAccountOwner, &n)) return kError;
            if (hasValue || n == 0 || !available) return kNoRule;
            return decided(1, kCidAccountOwner);
        }
        case kCidAccountOwner: {
            int available = 0;
            if (!JobAccountServer_IsAvailable(ctx->description, &available)) return kError;
            if (hasValue || available) return kNoRule;
            return decided(6);
        }
        case kCidSettingB:
            return decided(6);
        case kCidStampCount: {
            DWORD stamps = 0;
            if (!printer || Stamps_Count(printer, &stamps, ctx->description) != kStampOk) return kError;
            if (!rd.number(kCidLayoutKind, &n)) return kError;
            if (hasValue || n != 1) return stamps < kStampLimit ? decided(0) : decided(8, kCidOverlayText);
            return decided(1, kCidPoster);
        }
        case kCidStampC: {
            if (!rd.number(kCidLayoutKind, &n) || !rd.nonEmpty(kCidOverlayText, &text)) return kError;
            if (hasValue) return decided(0);
            if (n != 1 && text) {
                const WCHAR* name = nullptr;
                if (!rd.text(kCidOverlayText, &name)) return kError;
                if (Stamp_Exists(printer, name, ctx->description) == kStampOk) return decided(0);
            }
            return decided(1, kCidPoster, kCidOverlayText);
        }
        default:
            // 0x12D and 0x12F read a companion setting but decide nothing; no rule either way.
            (void)kCidFixedFirstB;
            (void)kCidFixedSecondB;
            return kNoRule;
    }
}

WORD loadLabel(UINT id, WCHAR* out) {
    out[0] = 0;
    HMODULE module = ResModule_Get();
    return module && LoadStringW(module, id, out, kRangeTextUnits) > 0 ? 1 : 0;
}

}  // namespace

WORD BuiltinRules_Check(HANDLE printer, const SettingContext* ctx, const SettingChange* change,
                        const ConflictText* saved, ConflictText* record, WORD** list, WORD* count) {
    (void)saved;  // the built-in rules judge the change alone
    if (!ctx || !ctx->description || !change || !record) return 1;
    const Builtin b = judge(printer, ctx, change);
    if (b.code) return b.code;
    record->kind = b.kind;
    if (list && *list && count) {
        WORD r = IdList_AddAll(kRoomTerms, list, count, b.named, b.count);
        if (r) return r;
    }
    // The settings that follow the changed one, so that a filtered walk still visits them.
    WORD dependents[2] = {};
    WORD n = 0;
    switch (change->id) {
        case kCidSettingA: case kCidStampCount: case kCidStampB: case kCidStampC:
            dependents[0] = kCidPoster, dependents[1] = kCidOverlayText, n = 2;
            break;
        case kCidAccountMode:
            dependents[0] = kCidAccountOwner, n = 1;
            break;
        default:
            break;
    }
    for (WORD i = 0; i < n; ++i) {
        WORD r = IdList_Add(dependents[i], kRoomInvolved, &record->listC, &record->countC);
        if (r) return r;
    }
    return 0;
}

WORD Constraint_Resolve(WORD mode, HANDLE printer, DddHandle* description, DrvDevmode* devmode,
                        PrinterDataBlock* printerData, const WORD* filter, WORD id, WORD type, const void* value,
                        ConflictText* record, WORD** idList, WORD wholeSetting) {
    if (idList) *idList = nullptr;
    if (!description || !devmode || !printerData || !record) return 1;
    const SettingContext ctx{description, devmode, printerData};
    const SettingChange change{id, type, value};

    if (mode == kWalkOptions && value) {
        // A setting restricted as a whole has none of its options judged one by one.
        ConflictText* scratch = ConflictText_Alloc();
        if (!scratch) return 2;
        WORD r = ConflictText_CopyFrom(scratch, record);
        if (r) {
            ConflictText_Free(scratch);
            return r;
        }
        r = Constraint_Resolve(kWalkOptions, printer, description, devmode, printerData, filter, id, type, nullptr,
                               scratch, nullptr, wholeSetting);
        const WORD k = scratch->kind;
        if (r == 0 && (k == 1 || k == 6 || k == 7 || k == 8)) {
            r = ConflictText_CopyFrom(record, scratch);
            record->kind = 0;
            ConflictText_Free(scratch);
            return r;
        }
        ConflictText_Free(scratch);
    }

    WORD termRoom[kRoomTerms];
    WORD* terms = termRoom;
    WORD termCount = 0;
    ConflictText* saved = ConflictText_Alloc();
    if (!saved) return 2;
    WORD r = ConflictText_CopyFrom(saved, record);
    if (r) {
        ConflictText_Free(saved);
        return r;
    }
    ConflictText_Clear(record);
    auto finish = [&](WORD result) {
        ConflictText_Free(saved);
        IdList_Reset(kRoomTerms, &terms, &termCount, termRoom);
        return result;
    };
    if (!printer) return finish(1);

    const WORD builtin = BuiltinRules_Check(printer, &ctx, &change, saved, record, &terms, &termCount);
    if (builtin != 0 && builtin != 6) return finish(builtin);
    r = Rule_EvalForSetting(mode, printer, &ctx, &change, filter, saved, record, &terms, &termCount, wholeSetting);
    if (r == 6) {
        r = 0;
        if (builtin == 6) {
            const WORD c = ConflictText_CopyFrom(record, saved);
            if (c) return finish(c);
        }
    }
    if (r) return finish(r);

    if (idList && termCount) {
        const WORD c = IdList_Add(id, kRoomTerms, &terms, &termCount);
        if (c) return finish(c);
        auto* out = static_cast<WORD*>(Mem_Alloc(sizeof(WORD) * (termCount + 1u)));
        if (!out) return finish(2);
        std::memcpy(out, terms, sizeof(WORD) * termCount);
        out[termCount] = 0;  // Mem_Alloc zero-fills; the terminator is written for the reader
        *idList = out;
    }
    return finish(0);
}

WORD Setting_CheckIdsClean(HANDLE printer, const SettingContext* ctx, const WORD* ids, WORD n) {
    if (!ctx || (n && !ids)) return 2;
    ConflictText* scratch = ConflictText_Alloc();
    if (!scratch) return 2;
    WORD result = 0;
    for (WORD i = 0; i < n && result == 0; ++i) {
        // The judged settings resolve their own rules in mode 0, which asks this nothing: the
        // loop between the walk and the resolution ends there.
        const WORD r = Constraint_Resolve(kWalkAll, printer, ctx->description, ctx->devmode, ctx->printerData,
                                          nullptr, ids[i], 0, nullptr, scratch, nullptr, 0);
        if (r) result = 2;
        else if (scratch->kind == 1) result = 1;
    }
    ConflictText_Free(scratch);
    return result;
}

WORD Constraint_Evaluate(HANDLE printer, const SettingContext* ctx, const SettingChange* change,
                         ConflictText* record, WORD checkFlags, WORD* dialogKind, RangeInfo* range) {
    if (!ctx || !change || !dialogKind) return 1;
    *dialogKind = kDialogResolve;
    switch (checkFlags) {
        case 1: return kCheckNothing;
        case 8: return RangeCheck_Evaluate(ctx, change, record, dialogKind, range);
        case 12: {
            const WORD r = RangeCheck_Evaluate(ctx, change, record, dialogKind, range);
            if (r != kCheckFine) return r;
            *dialogKind = kDialogResolve;
            return kCheckDialog;
        }
        case 4: case 36: case 132: return kCheckDialog;
        case 16: return Builtin_CheckLimit9001(printer, ctx, change, record, dialogKind);
        case 68: case 100:
            *dialogKind = kDialogResolveThenLayout;
            return kCheckDialog;
        default: return 1;
    }
}

namespace {

// A typed number as a signed value: 16-bit types by their sign, the rest as 32 bits.
LONG numberOf(WORD type, const void* p) {
    if (type == 2) {
        SHORT s;
        std::memcpy(&s, p, 2);
        return s;
    }
    if (type == 3) {
        WORD w;
        std::memcpy(&w, p, 2);
        return w;
    }
    if (type == 8) return *static_cast<const BYTE*>(p);
    LONG l;
    std::memcpy(&l, p, 4);
    return l;
}

// An option's value at the width a change of `type` is read with.
bool optionNumber(const DddValue* record, WORD type, LONG* out) {
    if (!record || (record->kind != kDddKindOption && record->kind != kDddKindOption2)) return false;
    const DddTypedValue& v = reinterpret_cast<const DddOption*>(record)->value;
    if (!v.count) return false;
    BYTE bytes[4] = {};
    if (v.kind == 1 || v.kind == 10 || !v.data) {
        std::memcpy(bytes, &v.number, 4);
    } else {
        std::memcpy(bytes, v.data, v.length < 4 ? v.length : 4);
    }
    if (type == 2 || type == 3) *out = numberOf(type, bytes);
    else *out = numberOf(4, bytes);
    return true;
}

}  // namespace

WORD RangeCheck_Evaluate(const SettingContext* ctx, const SettingChange* change, ConflictText* record,
                         WORD* dialogKind, RangeInfo* range) {
    (void)record;  // the range check gathers no rules
    if (!ctx || !change || !dialogKind || !range) return 1;
    if (!change->value) return kCheckNothing;
    if (range->flags & kRangeFlagNoRecord) {
        LONG value = 0, minimum = 0, maximum = 0, divisor = 1;
        UINT label = kStrRangeNumber;
        switch (change->id) {
            case kCidRangeA: minimum = 7, maximum = 600; break;
            case kCidRangeB: minimum = 5, maximum = 24; break;
            case kCidRangeC: minimum = 50, maximum = 240, divisor = 10; break;
            case kCidOffsetX: case kCidOffsetY: case kCidOffsetZ:
                minimum = -900, maximum = 900, label = kStrRangeOffset;
                break;
            case kCidRangeD: minimum = 0, maximum = 10000, label = kStrRangeOffset; break;
            default: return 1;
        }
        if (label == kStrRangeNumber) {
            WORD w;
            std::memcpy(&w, change->value, 2);
            value = w;
        } else {
            value = numberOf(change->type, change->value);
        }
        if (value >= minimum && value <= maximum) return kCheckFine;
        (void)loadLabel(label, range->text);  // a missing label shows the numbers alone
        if (label == kStrRangeNumber) {
            range->minimum = minimum / divisor;
            range->maximum = maximum / divisor;
            range->divisor = 1;
        } else {
            range->minimum = minimum;
            range->maximum = maximum;
            range->divisor = 10;
        }
        range->wholeNumbers = 1;
        range->valueType = change->type;
        *dialogKind = kDialogRange;
        return kCheckDialog;
    }

    if (change->id == kCidLayout) {
        DWORD on = 0;
        if (!SettingCtx_Number(ctx, nullptr, kCidTrayBit, &on)) return 1;
        if (!on) return kCheckFine;
    }
    DddReader* main = ctx->description->main;
    DddReader* secondary = ctx->description->secondary;
    DddValue* setting = nullptr;
    WORD kind = 0;
    if (Ddd_QuerySetting(0, main, secondary, change->id, nullptr, &kind, &setting) != kDddOk) return 1;
    if (kind == kDddKindHeader) {
        Mem_Free(setting);
        return 1;
    }
    DddValue* first = nullptr;
    DddValue* second = nullptr;
    LONG minimum = 0, maximum = 0;
    bool ok = setting->kind == kDddKindSetting || setting->kind == kDddKindRangeSetting;
    if (ok) {
        auto* s = reinterpret_cast<DddSetting*>(setting);
        ok = Ddd_GetSettingOption(0, 0, main, secondary, s, 1, nullptr, &first) == kDddOk &&
             Ddd_GetSettingOption(0, 0, main, secondary, s, 2, nullptr, &second) == kDddOk &&
             optionNumber(first, change->type, &minimum) && optionNumber(second, change->type, &maximum);
    }
    if (first) (void)DddValue_Free(&first, -1);  // releases
    if (second) (void)DddValue_Free(&second, -1);
    (void)DddValue_Free(&setting, -1);
    if (!ok) return 1;
    const LONG value = (change->type == 2 || change->type == 3) ? numberOf(change->type, change->value)
                                                                : numberOf(4, change->value);
    if (value >= minimum && value <= maximum) return kCheckFine;
    if (range->flags & (kRangeFlagDisplayUnits | kRangeFlagMarginOffset)) {
        LONG divisor = 1;
        for (SHORT i = 0; i < range->decimals; ++i) divisor *= 10;
        range->divisor = divisor;
        range->wholeNumbers = range->decimals <= 0 ? 1 : 0;
        // The limits as the page shows them; a limit without a shown form stays as stored.
        if (range->flags & kRangeFlagDisplayUnits) {
            // The conversion reads a 16-bit setting's value from the low half of the limit.
            for (LONG* limit : {&minimum, &maximum}) {
                LONG shown = *limit;
                if (Unit_ScaleValue(2, change->id, change->type, limit, &shown)) *limit = shown;
            }
        }
        if ((range->flags & kRangeFlagMarginOffset) && range->unitKind == 1) {
            minimum = Unit_ClampMarginOffset(minimum, change->id);
            maximum = Unit_ClampMarginOffset(maximum, change->id);
        }
    } else {
        range->divisor = 1;
        range->wholeNumbers = 1;
    }
    range->minimum = minimum;
    range->maximum = maximum;
    range->text[0] = 0;
    range->valueType = 4;
    *dialogKind = kDialogRange;
    return kCheckDialog;
}

WORD Builtin_CheckLimit9001(HANDLE printer, const SettingContext* ctx, const SettingChange* change,
                            ConflictText* record, WORD* dialogKind) {
    (void)record;
    if (!change || !dialogKind) return 1;
    if (change->id == kCidStampLimitFree) return kCheckFine;
    if (change->id != kCidStampCount || !printer || !ctx) return 1;
    DWORD stamps = 0;
    if (Stamps_Count(printer, &stamps, ctx->description) != kStampOk) return 1;
    if (stamps < kStampLimit) return kCheckNothing;
    *dialogKind = kDialogFixedWarning;
    return kCheckDialog;
}

WORD Constraint_CheckList(WORD kind7, const SettingContext* ctx, WORD** list, WORD* count, WORD n,
                          const WORD* ruleNumbers) {
    if (!ctx || !ctx->description || (n && !ruleNumbers)) return 1;
    bool any = false;
    for (WORD i = 0; i < n; ++i) {
        DddValue* v = nullptr;
        // By identifier: the description compiler numbers each rule by its position, so these
        // are the rules the walk fired.
        if (Ddd_GetRecord(0, ctx->description->main, ctx->description->secondary,
                          kind7 ? kDddKindRule : kDddKindRule2, ruleNumbers[i], 0, &v) != kDddOk)
            return 1;
        const WORD r = Rule_ApplyActions(ctx, reinterpret_cast<DddRule*>(v), list, count);
        (void)DddValue_Free(&v, -1);  // a release
        if (r == 1) return 1;
        if (r == 4) any = true;
    }
    return any ? 4 : 3;
}

WORD Constraint_ApplyList(const SettingContext* ctx, WORD** list, WORD* count, WORD n, const ChangeEntry* entries) {
    if (!ctx || (list && !count) || (n && !entries)) return 1;
    if (n == 0) return 3;
    for (WORD i = 0; i < n; ++i) {
        const ChangeEntry& e = entries[i];
        const void* value = e.type == 6 ? *static_cast<WCHAR* const*>(e.value) : e.value;
        const SettingChange write{e.id, e.type, value};
        WORD r = SettingCtx_SetValue(ctx, &write);
        if (r) return r;
        if (list && *list) {
            r = IdList_Add(e.id, kRoomApplied, list, count);
            if (r) return r;
        }
    }
    return 4;
}

int Setting_ReadIfOther(DrvDevmode* devmode, PrinterDataBlock* printerData, WORD changedId, WORD wantedId,
                        const void* newValue, void* out, INT32 length) {
    if (!out) return 0;
    if (changedId == wantedId) {
        if (!newValue || length < 0) return 0;
        std::memcpy(out, newValue, size_t(length));
        return 1;
    }
    WORD kind = 0;
    INT32 size = 0;
    return DrvDmaGetValue(wantedId, devmode, printerData, &kind, &size, out) == 0 ? 1 : 0;
}
