// The constraint engine's rules: conditions, rule bodies and triggers, the walk over a
// setting's rule lists, the actions of fired rules and the ConflictText with its lists.
#include "constraint_rules.h"

#include <cstring>

#include "constraint_ids.h"
#include "constraint_resolve.h"
#include "ddd_settings.h"
#include "drvdma.h"
#include "drvmem.h"
#include "paper_checks.h"

namespace {

constexpr BYTE kConnectorOr = 2;
constexpr bool endsTerm(BYTE connector) { return connector == 3 || connector == 4; }

// Operators whose comparison is equality, followed for some by a size test.
constexpr bool isEqualGroup(BYTE op) {
    return op == 0 || op == 1 || op == 7 || op == 8 || op == 10 || op == 11 || op == 12;
}
constexpr bool isSizeOp(BYTE op) { return op == 7 || op == 8 || op == 10 || op == 11 || op == 12; }
constexpr BYTE kOpUnequal = 2;
constexpr BYTE kOpRangeRecord = 9;

constexpr bool isSettingKind(WORD kind) { return kind == kDddKindSetting || kind == kDddKindRangeSetting; }
constexpr bool isOptionKind(WORD kind) { return kind == kDddKindOption || kind == kDddKindOption2; }

constexpr int numberWidth(WORD type) { return TypedValue_Width(type); }
constexpr bool isSigned(WORD type) { return type == 2 || type == 4 || type == 10; }

DWORD loadUnsigned(const void* p, int width) { return TypedValue_LoadUnsigned(p, width); }
LONG loadSigned(WORD type, const void* p) {
    if (type == 2) {
        SHORT s;
        std::memcpy(&s, p, 2);
        return s;
    }
    return LONG(loadUnsigned(p, 4));
}

// Value i of an item: its bytes (a text: the text) and the item's type.
const void* elementOf(const DddTypedValue& v, WORD i) {
    if (v.count == 0) return nullptr;
    if (v.kind == 6) return v.data;
    if (!v.data) return &v.number;  // plain values of kinds 1 and 10 live in `number`
    const WORD width = (v.kind == 1 || v.kind == 10) ? 4 : v.length;
    return static_cast<const BYTE*>(v.data) + DWORD(i) * width;
}

// False when a value's bytes are fewer than its kind is read at: a damaged description must not
// make a comparison read past the value.
bool valueFits(const DddTypedValue& v) {
    if (v.count == 0 || v.kind == 6 || !v.data) return true;
    if (v.kind == 1 || v.kind == 10) return v.length == 4;  // kept widened in a block of their own
    const int w = numberWidth(v.kind);
    return !w || v.length >= w;
}

// A copy of `item` narrowed to its value i.
DddItem narrowed(const DddItem& item, WORD i) {
    DddItem one = item;
    one.value.owned = 0;
    if (item.value.count == 0) return one;
    one.value.count = 1;
    if (item.value.kind == 6) return one;
    const void* e = elementOf(item.value, i);
    if (item.value.kind == 1 || item.value.kind == 10) {
        std::memcpy(&one.value.number, e, 4);
        one.value.data = nullptr;
    } else {
        one.value.data = e;
    }
    return one;
}

DddReader* mainOf(const SettingContext* ctx) { return ctx->description->main; }
DddReader* secondaryOf(const SettingContext* ctx) { return ctx->description->secondary; }

// The range number of operator 9 that a setting or option record carries.
WORD rangeOf(const DddValue* record) {
    if (!record) return 0;
    if (isSettingKind(record->kind)) return reinterpret_cast<const DddSetting*>(record)->sizeRange;
    if (isOptionKind(record->kind)) return reinterpret_cast<const DddOption*>(record)->sizeRange;
    return 0;
}

// The value of a stored setting in an 8-byte buffer read by its kind: a text's address for
// kind 6, else the number's bytes.
struct Stored {
    WORD kind = 0;
    UINT64 raw = 0;
    const void* bytes() const { return kind == 6 ? reinterpret_cast<const void*>(UINT_PTR(raw)) : &raw; }
};

// Resolves an array reference in place: 0, or the reader's code.
WORD resolveArray(const SettingContext* ctx, DddTypedValue* value) {
    if (value->kind != 128) return 0;
    return Ddd_ReadArrayRecord(mainOf(ctx), secondaryOf(ctx), value);
}

// Frees a rule or setting record read for one evaluation.
void release(DddValue* record) {
    if (record) (void)DddValue_Free(&record, -1);  // a release: nothing to do after a failure
}

}  // namespace

// --- lists ---

bool IdList_Contains(const WORD* list, WORD count, WORD value) {
    for (WORD i = 0; i < count; ++i)
        if (list[i] == value) return true;
    return false;
}

WORD IdList_Add(WORD value, WORD room, WORD** list, WORD* count) {
    if (!list || !*list || !count) return 1;
    if (IdList_Contains(*list, *count, value)) return 0;
    const WORD n = *count;
    const bool full = n == room || (n > room && (n - room) % kListGrowth == 0);
    if (full) {
        auto* grown = static_cast<WORD*>(Mem_Alloc(sizeof(WORD) * (n + kListGrowth)));
        if (!grown) return 2;
        std::memcpy(grown, *list, sizeof(WORD) * n);
        if (n > room) Mem_Free(*list);
        *list = grown;
    }
    (*list)[n] = value;
    *count = WORD(n + 1);
    return 0;
}

WORD IdList_AddAll(WORD room, WORD** list, WORD* count, const WORD* values, WORD n) {
    if (!list || !*list || !count) return 1;
    for (WORD i = 0; i < n; ++i) {
        WORD r = IdList_Add(values[i], room, list, count);
        if (r) return r;
    }
    return 0;
}

void IdList_Reset(WORD room, WORD** list, WORD* count, WORD* inlineRoom) {
    if (*count > room && *list != inlineRoom) Mem_Free(*list);
    *list = inlineRoom;
    *count = 0;
}

// --- the record ---

namespace {

void pointInline(ConflictText* r) {
    r->listA = r->roomA;
    r->listB = r->roomB;
    r->listC = r->roomC;
}

void releaseLists(ConflictText* r) {
    if (r->countA > kRoomRulesA && r->listA != r->roomA) Mem_Free(r->listA);
    if (r->countB > kRoomRulesB && r->listB != r->roomB) Mem_Free(r->listB);
    if (r->countC > kRoomInvolved && r->listC != r->roomC) Mem_Free(r->listC);
}

WORD copyList(const WORD* src, WORD count, WORD room, WORD** dst, WORD* inlineRoom) {
    if (count > room) {
        // Kept at a capacity the list can grow from in steps of five.
        const WORD capacity = WORD(room + ((count - room + kListGrowth - 1) / kListGrowth) * kListGrowth);
        auto* block = static_cast<WORD*>(Mem_Alloc(sizeof(WORD) * capacity));
        if (!block) return 2;
        *dst = block;
    } else {
        *dst = inlineRoom;
    }
    if (count) std::memcpy(*dst, src, sizeof(WORD) * count);
    return 0;
}

}  // namespace

ConflictText* ConflictText_Alloc() {
    auto* r = static_cast<ConflictText*>(Mem_Alloc(sizeof(ConflictText)));
    if (r) pointInline(r);
    return r;
}

int ConflictText_Free(ConflictText* record) {
    if (!record) return 0;
    releaseLists(record);
    Mem_Free(record);
    return 1;
}

void ConflictText_Clear(ConflictText* record) {
    if (!record) return;
    releaseLists(record);
    std::memset(record, 0, sizeof *record);
    pointInline(record);
}

WORD ConflictText_CopyFrom(ConflictText* dst, const ConflictText* src) {
    if (!dst || !src) return 1;
    ConflictText_Clear(dst);
    dst->kind = src->kind;
    dst->paperBits = src->paperBits;
    if (copyList(src->listA, src->countA, kRoomRulesA, &dst->listA, dst->roomA)) return 2;
    dst->countA = src->countA;
    if (copyList(src->listB, src->countB, kRoomRulesB, &dst->listB, dst->roomB)) return 2;
    dst->countB = src->countB;
    if (copyList(src->listC, src->countC, kRoomInvolved, &dst->listC, dst->roomC)) return 2;
    dst->countC = src->countC;
    return 0;
}

WORD ConflictText_AddRule(int kind8, ConflictText* record, WORD ruleNumber) {
    if (!record) return 1;
    return kind8 ? IdList_Add(ruleNumber, kRoomRulesB, &record->listB, &record->countB)
                 : IdList_Add(ruleNumber, kRoomRulesA, &record->listA, &record->countA);
}

WORD RuleType_Priority(WORD ruleType) {
    switch (ruleType) {
        case 6: return 900;
        case 1: return 800;
        case 7: return 700;
        case 8: return 600;
        case 15: return 590;
        case 14: return 580;
        case 12: return 555;
        case 10: return 550;
        case 13: return 545;
        case 11: return 540;
        case 2: return 500;
        case 5: return 400;
        case 3: return 300;
        case 9: return 270;
        case 4: return 200;
        default: return 0;  // type 0 stands in the table at 100 but never replaces a kind
    }
}

void ConflictText_RaiseKind(WORD* kind, WORD ruleType) {
    if (!kind) return;
    const WORD wanted = RuleType_Priority(ruleType);
    if (wanted && wanted > RuleType_Priority(*kind)) *kind = ruleType;
}

// --- values ---

WORD RuleValue_CompareSigned(BYTE op, LONG rule, LONG stored) {
    switch (op) {
        case 2: return stored != rule ? 9 : 10;
        case 3: return stored < rule ? 9 : 10;
        case 4: return stored <= rule ? 9 : 10;
        case 5: return stored > rule ? 9 : 10;
        case 6: return stored >= rule ? 9 : 10;
        default: return isEqualGroup(op) ? (stored == rule ? 9 : 10) : 11;
    }
}

WORD RuleValue_CompareUnsigned(BYTE op, DWORD rule, DWORD stored) {
    switch (op) {
        case 2: return stored != rule ? 9 : 10;
        case 3: return stored < rule ? 9 : 10;
        case 4: return stored <= rule ? 9 : 10;
        case 5: return stored > rule ? 9 : 10;
        case 6: return stored >= rule ? 9 : 10;
        default: return isEqualGroup(op) ? (stored == rule ? 9 : 10) : 11;
    }
}

WORD RuleValue_Compare(BYTE op, WORD ruleType, const void* ruleValue, WORD storedType, const void* storedValue) {
    if (!ruleValue || !storedValue) return 6;
    if (ruleType != storedType) return 7;
    if (ruleType != 6 && !numberWidth(ruleType)) return 8;
    const bool equalOrUnequal = isEqualGroup(op) || op == kOpUnequal;
    if (ruleType == 6 || ruleType == 1) {
        if (!equalOrUnequal) return 11;
        if (ruleType == 1) return RuleValue_CompareUnsigned(op, loadUnsigned(ruleValue, 4) ? 1 : 0,
                                                            loadUnsigned(storedValue, 4) ? 1 : 0);
        const auto* a = static_cast<const WCHAR*>(ruleValue);
        const auto* b = static_cast<const WCHAR*>(storedValue);
        bool same = true;
        for (size_t i = 0;; ++i) {
            if (a[i] != b[i]) {
                same = false;
                break;
            }
            if (!a[i]) break;
        }
        return (same == (op != kOpUnequal)) ? 9 : 10;
    }
    if (isSigned(ruleType)) return RuleValue_CompareSigned(op, loadSigned(ruleType, ruleValue),
                                                           loadSigned(storedType, storedValue));
    const int w = numberWidth(ruleType);
    return RuleValue_CompareUnsigned(op, loadUnsigned(ruleValue, w), loadUnsigned(storedValue, w));
}

WORD SettingCtx_Compare(const SettingContext* ctx, const SettingChange* change) {
    if (!ctx || !change) return 1;
    Stored s;
    if (SettingCtx_Read(ctx, change->id, &s.kind, &s.raw) != 0) return 1;
    return RuleValue_Compare(1, change->type, change->value, s.kind, s.bytes());
}

// --- conditions ---

WORD Rule_EvalCondition(const SettingContext* ctx, const SettingChange* change, DddItem* item,
                        const DddValue* settingRecord, WORD* bits) {
    if (bits) *bits = 0;
    if (!ctx || !item) return 2;
    WORD localBits = 0;
    if (item->op == kOpRangeRecord) {
        if (resolveArray(ctx, &item->value) || !valueFits(item->value)) return 2;
        WORD range = 0;
        bool fromRecord = false;
        if (settingRecord && change && item->functionId == change->id) {
            if (isSettingKind(settingRecord->kind) && item->value.count == 0) {
                fromRecord = true;
            } else if (isOptionKind(settingRecord->kind) && item->value.count && change->value) {
                const DddItem one = narrowed(*item, 0);
                fromRecord = RuleValue_Compare(1, one.value.kind, elementOf(one.value, 0), change->type,
                                               change->value) == 9;
            }
        }
        if (fromRecord) {
            range = rangeOf(settingRecord);
        } else {
            const DddItem one = narrowed(*item, 0);
            DddValue* record = nullptr;
            WORD kind = 0;
            if (Ddd_QuerySetting(1, mainOf(ctx), secondaryOf(ctx), item->functionId, elementOf(one.value, 0),
                                 &kind, &record) != kDddOk)
                return 0;
            if (kind == kDddKindHeader) {
                Mem_Free(record);  // the header answers with its name
                return 0;
            }
            range = rangeOf(record);
            release(record);
        }
        if (!range) return 0;
        WORD r = Rule_CheckRangeRecord(ctx, change, range, &localBits);
        if (r == 9) {
            if (bits) *bits |= localBits;
            return 1;
        }
        return r == 10 ? 0 : 2;
    }

    Stored stored;
    WORD r = SettingCtx_Read(ctx, item->functionId, &stored.kind, &stored.raw);
    if (r == 1) return 0;  // the ID lies in no range of the ID tables
    if (r) return 2;
    if (resolveArray(ctx, &item->value) || !valueFits(item->value)) return 2;
    if (item->value.count == 0) {
        if (item->op == 1) return 0;
        return item->op == kOpUnequal ? 1 : 2;
    }
    bool holds = item->op == kOpUnequal;
    const WORD n = item->value.kind == 6 ? 1 : item->value.count;
    for (WORD i = 0; i < n; ++i) {
        const WORD c = RuleValue_Compare(item->op, item->value.kind, elementOf(item->value, i), stored.kind,
                                         stored.bytes());
        if (c != 9 && c != 10) return 2;
        if (item->op == kOpUnequal) {
            if (c == 10) {
                holds = false;
                break;
            }
        } else if (c == 9) {
            holds = true;
            break;
        }
    }
    if (!holds) return 0;
    if (isSizeOp(item->op)) {
        r = Rule_CheckSizeOp(ctx, change, item, &localBits);
        if (r == 9) {
            if (bits) *bits |= localBits;
            return 1;
        }
        return r == 10 ? 0 : 2;
    }
    return 1;
}

// --- bodies, triggers and the walk ---

WORD Rule_EvalBody(WORD mode, int kind8, HANDLE printer, const SettingContext* ctx, const SettingChange* change,
                   const DddValue* settingRecord, DddRule* rule, WORD** terms, WORD* termCount, WORD* bits) {
    if (!rule) return 2;
    if (Rule_SkippedInMode(mode, rule->flags)) return 0;
    if (kind8) {
        WORD r = Rule_EvalCondition(ctx, change, &rule->trigger, settingRecord, nullptr);
        if (r == 2) return 2;
        if (terms && termCount && IdList_Add(rule->trigger.functionId, kRoomTerms, terms, termCount)) return 2;
        // Fires when the stored value is not yet the trigger's: the change pulls the others along.
        return r == 1 ? 0 : 1;
    }
    WORD scratchRoom[kRoomTerms];
    WORD* scratch = scratchRoom;
    WORD scratchCount = 0;
    WORD termBits = 0;
    bool fired = false;
    WORD result = 0;
    const DddConditionList& list = rule->conditions;
    auto clearScratch = [&] { IdList_Reset(kRoomTerms, &scratch, &scratchCount, scratchRoom); };
    WORD i = 0;
    while (i < list.count) {
        DddCondition& cond = list.items[i];
        WORD condBits = 0;
        WORD r = Rule_EvalCondition(ctx, change, &cond.item, settingRecord, &condBits);
        if (r == 2) {
            result = 2;
            break;
        }
        WORD termEnd = 0xFFFF;  // the condition at which a term held
        if (r == 1) {
            if (IdList_Add(cond.item.functionId, kRoomTerms, &scratch, &scratchCount)) {
                result = 2;
                break;
            }
            termBits |= condBits;
            if (endsTerm(cond.connector)) {
                termEnd = i;
            } else if (cond.connector == kConnectorOr) {
                WORD j = i;
                if (j + 1 < list.count) {
                    ++j;
                    while (j + 1 < list.count && list.items[j].connector == kConnectorOr) ++j;
                }
                if (endsTerm(list.items[j].connector)) termEnd = j;
                else i = j;
            }
            if (termEnd == 0xFFFF) {
                ++i;
                continue;
            }
        } else {
            if (cond.connector == kConnectorOr) {
                ++i;
                continue;
            }
            // The term fails: on after the condition that ends it. Its IDs go with it, so a
            // later term is judged on its own settings.
            WORD j = i;
            while (j < list.count && !endsTerm(list.items[j].connector)) ++j;
            if (j == list.count) j = i;
            termBits = 0;
            clearScratch();
            i = WORD(j + 1);
            continue;
        }
        // A term held at termEnd.
        if (mode == kWalkOptions) {
            const WORD clean = Setting_CheckIdsClean(printer, ctx, scratch, scratchCount);
            if (clean == 2) {
                result = 2;
                break;
            }
            if (clean == 1) {
                clearScratch();
                i = WORD(termEnd + 1);
                continue;
            }
        }
        if (bits) *bits |= termBits;
        fired = true;
        if (!terms || !termCount) {
            result = 1;
            break;
        }
        if (IdList_AddAll(kRoomTerms, terms, termCount, scratch, scratchCount)) {
            result = 2;
            break;
        }
        clearScratch();
        i = WORD(termEnd + 1);
    }
    clearScratch();
    if (result) return result;
    return fired ? 1 : 0;
}

WORD Rule_CollectGroupIds(int kind8, ConflictText* record, const DddRule* rule) {
    if (!record || !rule) return 1;
    auto add = [&](WORD id) { return IdList_Add(id, kRoomInvolved, &record->listC, &record->countC); };
    if (kind8) return add(rule->trigger.functionId);
    for (WORD i = 0; i < rule->conditions.count; ++i) {
        WORD r = add(rule->conditions.items[i].item.functionId);
        if (r) return r;
    }
    static const WORD kGroup0400[] = {kCidPaper, kCidPublicPaper, kCidSource, kCidPublicSource};
    static const WORD kGroup0800[] = {kCidPaper, kCidPublicPaper, kCidPaperType};
    static const WORD kGroup0C00[] = {kCidPaper, kCidPublicPaper, kCidOutputBin};
    static const WORD kGroup1400[] = {kCidSecondPaper};
    static const WORD kGroup1800[] = {kCidThirdPaper};
    static const WORD kGroup1C00[] = {kCidThirdPaper, kCidOutputBin};
    static const WORD kGroup2000[] = {kCidSecondPaper, kCidOutputBin};
    static const WORD kGroup2400[] = {kCidPaper, kCidPublicPaper, kCidBannerSource};
    const WORD* ids = nullptr;
    WORD n = 0;
    switch (rule->flags & kRuleGroupMask) {
        case 0x0400: ids = kGroup0400, n = 4; break;
        case 0x0800: ids = kGroup0800, n = 3; break;
        case 0x0C00: ids = kGroup0C00, n = 3; break;
        case 0x1400: ids = kGroup1400, n = 1; break;
        case 0x1800: ids = kGroup1800, n = 1; break;
        case 0x1C00: ids = kGroup1C00, n = 2; break;
        case 0x2000: ids = kGroup2000, n = 2; break;
        case 0x2400: ids = kGroup2400, n = 3; break;
        default: break;
    }
    for (WORD i = 0; i < n; ++i) {
        WORD r = add(ids[i]);
        if (r) return r;
    }
    return 0;
}

WORD Rule_Fire(WORD mode, int collect, int kind8, HANDLE printer, const SettingContext* ctx,
               const SettingChange* change, DddRule* rule, const DddItem* trigger, ConflictText* record,
               const DddValue* settingRecord, WORD** terms, WORD* termCount, WORD* bits) {
    if (!ctx || !change || !rule || !settingRecord) return 2;
    if (rule->conditions.count == 0) return 3;
    if (collect && record) (void)Rule_CollectGroupIds(kind8, record, rule);  // a full list C only names fewer settings
    if (!trigger) trigger = &rule->trigger;
    if (trigger->value.count) {
        if (change->id != trigger->functionId || !valueFits(trigger->value)) return 2;
        Stored stored;
        const void* judged = change->value;
        WORD type = change->type;
        if (!judged) {
            if (SettingCtx_Read(ctx, change->id, &stored.kind, &stored.raw) != 0) return 2;
            judged = stored.bytes();
            type = stored.kind;
        }
        const WORD c = RuleValue_Compare(trigger->op, trigger->value.kind, elementOf(trigger->value, 0), type, judged);
        if (c == 10) return 0;
        if (c != 9) return 2;
    }
    // A kind-8 body judges the stored value against the value being tried, not the whole array.
    const DddItem whole = rule->trigger;
    rule->trigger = *trigger;
    rule->trigger.value.owned = 0;
    const WORD r = Rule_EvalBody(mode, kind8, printer, ctx, change, settingRecord, rule, terms, termCount, bits);
    rule->trigger = whole;
    return r;
}

WORD Rule_ApplyActions(const SettingContext* ctx, const DddRule* rule, WORD** list, WORD* count) {
    if (!ctx || !rule) return 1;
    WORD scratchRoom[kRoomApplied];
    WORD* scratch = scratchRoom;
    WORD scratchCount = 0;
    if (!list || !*list || !count) {
        list = &scratch;
        count = &scratchCount;
    }
    WORD result = rule->actions.count ? 4 : 3;
    for (WORD i = 0; i < rule->actions.count && result != 1; ++i) {
        const DddItem& action = rule->actions.items[i];
        const bool listed = IdList_Contains(*list, *count, action.functionId);
        if (listed && rule->flags == 3) continue;
        if (!valueFits(action.value)) {
            result = 1;
            break;
        }
        const DddItem one = narrowed(action, 0);
        const void* value = elementOf(one.value, 0);
        BYTE buffer[8] = {};
        if ((one.value.kind == 2 || one.value.kind == 3) && value) {
            WORD w;
            std::memcpy(&w, value, 2);
            if (w == 0x8000 || w == 0x8001) {
                // The description's default of the action's own setting, or of the paper size.
                void* def = nullptr;
                BYTE type = 0;
                const WORD of = w == 0x8000 ? action.functionId : kCidPublicPaper;
                if (Ddd_GetSettingValue(mainOf(ctx), secondaryOf(ctx), of, &def, &type) != kDddOk || !def) {
                    result = 1;
                    break;
                }
                std::memcpy(buffer, def, 2);
                Mem_Free(def);
                value = buffer;
            }
        }
        const SettingChange write{action.functionId, one.value.kind, value};
        if (SettingCtx_SetValue(ctx, &write) != 0) {
            result = 1;
            break;
        }
        if (!listed && IdList_Add(action.functionId, kRoomApplied, list, count)) result = 1;
    }
    if (scratchCount > kRoomApplied) Mem_Free(scratch);
    return result;
}

WORD RuleWalk(WORD mode, int collect, int kind8, HANDLE printer, const SettingContext* ctx,
              const SettingChange* change, ConflictText* record, const DddValue* settingRecord, WORD** applied,
              WORD* appliedCount, WORD** terms, WORD* termCount) {
    if (!ctx || !ctx->description || !change || !settingRecord) return 1;
    const DddWordList* rules = nullptr;
    if (isSettingKind(settingRecord->kind)) {
        auto* s = reinterpret_cast<const DddSetting*>(settingRecord);
        rules = kind8 ? &s->rules8 : &s->rules7;
    } else if (isOptionKind(settingRecord->kind)) {
        auto* o = reinterpret_cast<const DddOption*>(settingRecord);
        rules = kind8 ? &o->rules8 : &o->rules7;
    } else {
        return 1;
    }
    const WORD ruleKind = kind8 ? kDddKindRule2 : kDddKindRule;
    for (WORD k = 0; k < rules->count; ++k) {
        const WORD number = rules->items[k];
        DddValue* v = nullptr;
        if (Ddd_GetRecordById(0, mainOf(ctx), secondaryOf(ctx), ruleKind, number, &v) != kDddOk) return 1;
        auto* rule = reinterpret_cast<DddRule*>(v);
        if (resolveArray(ctx, &rule->trigger.value)) {
            release(v);
            continue;
        }
        const DddTypedValue& tv = rule->trigger.value;
        WORD tries = tv.count;
        if (tv.count == 0) tries = (rule->trigger.op == 0 || rule->trigger.op == kOpUnequal) ? 1 : 0;
        const bool onlyEqual = tv.count > 1 && rule->trigger.op == 1 && (tv.kind == 2 || tv.kind == 3);
        bool fired = false;
        for (WORD t = 0; t < tries && !fired; ++t) {
            const DddItem trigger = narrowed(rule->trigger, t);
            if (onlyEqual && (!change->value || RuleValue_Compare(1, tv.kind, elementOf(trigger.value, 0),
                                                                  change->type, change->value) != 9))
                continue;
            WORD bits = 0;
            WORD r = Rule_Fire(mode, collect, kind8, printer, ctx, change, rule, &trigger, record, settingRecord,
                               terms, termCount, &bits);
            const WORD group = rule->flags & kRuleGroupMask;
            if ((r == 1 || r == 3) && group) {
                if (group == 0x1000) r = Rule_CheckCustomSize(mode, ctx, change, rule);
                else r = Rule_CheckGroup(mode, ctx, change, rule, &bits);
            }
            if (r == 1 || r == 3) {
                fired = true;
                // Only a rule that fired leaves its paper bits; one that did not keeps the
                // earlier rules' bits as they were.
                if (collect && record) record->paperBits |= bits;
            }
        }
        if (fired) {
            if (collect) {
                WORD r = ConflictText_AddRule(kind8, record, number);
                if (r) {
                    release(v);
                    return r;
                }
                ConflictText_RaiseKind(&record->kind, rule->flags & kRuleTypeMask);
            } else if (Rule_ApplyActions(ctx, rule, applied, appliedCount) == 1) {
                release(v);
                return 1;
            }
        }
        release(v);
    }
    return 0;
}

WORD Rule_EvalForSetting(WORD mode, HANDLE printer, const SettingContext* ctx, const SettingChange* change,
                         const WORD* filter, const ConflictText* saved, ConflictText* record, WORD** terms,
                         WORD* termCount, WORD wholeSetting) {
    if (!ctx || !ctx->description || !change || !record) return 1;
    if (filter && filter[0]) {
        bool listed = false;
        for (const WORD* f = filter; *f && !listed; ++f) listed = *f == change->id;
        if (!listed && saved) listed = IdList_Contains(saved->listC, saved->countC, change->id);
        if (!listed) return 6;
    }
    DddValue* setting = nullptr;
    WORD kind = 0;
    if (Ddd_QuerySetting(1, mainOf(ctx), secondaryOf(ctx), change->id, wholeSetting ? nullptr : change->value, &kind,
                         &setting) != kDddOk)
        return 6;
    if (kind == kDddKindHeader) {
        Mem_Free(setting);
        return 6;
    }
    if (!isSettingKind(setting->kind) && !isOptionKind(setting->kind)) {
        release(setting);
        return 6;
    }
    WORD r = RuleWalk(mode, 1, 0, printer, ctx, change, record, setting, nullptr, nullptr, terms, termCount);
    if (r == 0) r = RuleWalk(mode, 1, 1, printer, ctx, change, record, setting, nullptr, nullptr, terms, termCount);
    release(setting);
    return r;
}
