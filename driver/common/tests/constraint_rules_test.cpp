// The constraint rules over the M714e's description: value comparisons by operator and type,
// conditions with and without values and with arrays, OR chains and terms, pull-alongs, rules
// without conditions, the priority of rule types, the special action values, the mode filters
// and the counted lists growing past their inline rooms.
#include <cstring>
#include <vector>

#include "constraint_fixture.h"
#include "constraint_resolve.h"
#include "ddd_settings.h"
#include "drvmem.h"

using namespace constraint_fixture;

namespace {

constexpr WORD kPunch = 0x138, kFold = 0x139, kFinisher = 0x1107;  // the model's punch, fold and finisher

// A hand-made item over value bytes the caller keeps alive.
struct Item {
    DddItem item{};
    WORD word = 0;
    Item(BYTE op, WORD id) {
        item.op = op;
        item.functionId = id;
    }
    Item& word16(BYTE kind, WORD v) {
        word = v;
        item.value = DddTypedValue{kind, 2, 1, 0, 0, &word};
        return *this;
    }
    Item& array(WORD position) {
        item.value = DddTypedValue{128, 2, 1, 0, position, nullptr};
        return *this;
    }
    Item& text(const char16_t* t) {
        item.value = DddTypedValue{6, 8, 1, 0, 0, t};
        return *this;
    }
    ~Item() { DddTypedValue_Release(&item.value); }
};

}  // namespace

// --- comparisons ---

struct OperatorRow {
    BYTE op;
    WORD below, equal, above;  // stored 4, 5, 6 against the rule value 5
};

TEST(RuleValues, EveryOperatorOnEachNumericType) {
    const OperatorRow rows[] = {
        {0, 10, 9, 10}, {1, 10, 9, 10}, {2, 9, 10, 9},  {3, 9, 10, 10}, {4, 9, 9, 10},
        {5, 10, 10, 9}, {6, 10, 9, 9},  {7, 10, 9, 10}, {8, 10, 9, 10}, {9, 11, 11, 11},
        {10, 10, 9, 10}, {11, 10, 9, 10}, {12, 10, 9, 10}, {13, 11, 11, 11}, {255, 11, 11, 11},
    };
    for (WORD type : {2, 3, 4, 5, 8, 10}) {
        for (const OperatorRow& row : rows) {
            const UINT64 rule = 5;
            const UINT64 stored[3] = {4, 5, 6};
            const WORD expected[3] = {row.below, row.equal, row.above};
            for (int i = 0; i < 3; ++i)
                EXPECT_EQ(RuleValue_Compare(row.op, type, &rule, type, &stored[i]), expected[i])
                    << "type " << type << " op " << int(row.op) << " stored " << stored[i];
        }
    }
}

TEST(RuleValues, BooleansAndStringsAllowOnlyEqualityAndTwo) {
    const UINT64 on = 1, off = 0;
    const char16_t* a = u"Draft";
    for (BYTE op : {0, 1, 7, 8, 10, 11, 12}) {
        EXPECT_EQ(RuleValue_Compare(op, 1, &on, 1, &on), 9) << int(op);
        EXPECT_EQ(RuleValue_Compare(op, 1, &on, 1, &off), 10) << int(op);
        EXPECT_EQ(RuleValue_Compare(op, 6, a, 6, u"Draft"), 9) << int(op);
        EXPECT_EQ(RuleValue_Compare(op, 6, a, 6, u"draft"), 10) << int(op);  // case matters
    }
    EXPECT_EQ(RuleValue_Compare(2, 1, &on, 1, &off), 9);
    EXPECT_EQ(RuleValue_Compare(2, 6, a, 6, u"Draft"), 10);
    EXPECT_EQ(RuleValue_Compare(2, 6, a, 6, u"Draft copy"), 9);
    for (BYTE op : {3, 4, 5, 6, 9, 13}) {
        EXPECT_EQ(RuleValue_Compare(op, 1, &on, 1, &on), 11) << int(op);
        EXPECT_EQ(RuleValue_Compare(op, 6, a, 6, a), 11) << int(op);
    }
}

TEST(RuleValues, SignsWidthsAndUncomparableOperands) {
    const SHORT minusOne = -1, one = 1;
    const WORD big = 0xFFFF, small = 1;
    EXPECT_EQ(RuleValue_Compare(3, 2, &one, 2, &minusOne), 9);  // signed: -1 lies below 1
    EXPECT_EQ(RuleValue_Compare(3, 3, &small, 3, &big), 10);    // unsigned: 65535 does not
    const LONG longMinus = -7, longZero = 0;
    EXPECT_EQ(RuleValue_Compare(6, 10, &longZero, 10, &longMinus), 10);
    EXPECT_EQ(RuleValue_Compare(4, 4, &longZero, 4, &longMinus), 9);
    const DWORD huge = 0x80000000u, zero = 0;
    EXPECT_EQ(RuleValue_Compare(5, 5, &zero, 5, &huge), 9);
    EXPECT_EQ(RuleValue_Compare(1, 2, &one, 3, &small), 7);  // types differ
    EXPECT_EQ(RuleValue_Compare(1, 2, nullptr, 2, &one), 6);
    EXPECT_EQ(RuleValue_Compare(1, 2, &one, 2, nullptr), 6);
    EXPECT_EQ(RuleValue_Compare(1, 7, &one, 7, &one), 8);
    EXPECT_EQ(RuleValue_Compare(1, 9, &one, 9, &one), 8);
}

// --- conditions over the model ---

class ConstraintRules : public ModelSettings {};

TEST_F(ConstraintRules, ItemsWithoutAValue) {
    const struct {
        BYTE op;
        WORD result;
    } rows[] = {{1, 0}, {2, 1}, {3, 2}, {0, 2}, {6, 2}};
    for (const auto& row : rows) {
        Item i(row.op, kCidOutputBin);
        EXPECT_EQ(Rule_EvalCondition(&ctx, nullptr, &i.item, nullptr, nullptr), row.result) << int(row.op);
    }
}

TEST_F(ConstraintRules, UnequalAgainstAnArrayHoldsOnlyOutsideIt) {
    const struct {
        WORD stored;
        WORD result;
    } rows[] = {{2, 1}, {3, 0}, {1, 0}, {5, 0}, {4, 1}};
    for (const auto& row : rows) {
        set(kCidOutputBin, row.stored);
        Item i(2, kCidOutputBin);
        i.array(3);  // 1, 3, 5
        EXPECT_EQ(Rule_EvalCondition(&ctx, nullptr, &i.item, nullptr, nullptr), row.result) << row.stored;
        EXPECT_EQ(i.item.value.count, 3);  // the reference became the array's elements
    }
    set(kCidOutputBin, 3);
    Item any(1, kCidOutputBin);
    any.array(3);
    EXPECT_EQ(Rule_EvalCondition(&ctx, nullptr, &any.item, nullptr, nullptr), 1);  // one listed value passes
}

TEST_F(ConstraintRules, TextConditionsCompareExactlyAndRefuseOrder) {
    setText(kCidOverlayText, u"Top Secret");
    const struct {
        BYTE op;
        const char16_t* value;
        WORD result;
    } rows[] = {{1, u"Top Secret", 1}, {1, u"top secret", 0}, {2, u"Draft", 1}, {3, u"Top Secret", 2}};
    for (const auto& row : rows) {
        Item i(row.op, kCidOverlayText);
        i.text(row.value);
        EXPECT_EQ(Rule_EvalCondition(&ctx, nullptr, &i.item, nullptr, nullptr), row.result) << int(row.op);
    }
    Item mismatch(1, kCidOutputBin);
    mismatch.word16(2, 1);  // a short against a word setting cannot be compared
    EXPECT_EQ(Rule_EvalCondition(&ctx, nullptr, &mismatch.item, nullptr, nullptr), 2);
}

// A value shorter than its kind (a damaged description) is never read past its bytes.
TEST_F(ConstraintRules, AValueShorterThanItsKindCannotBeEvaluated) {
    set(kCidOutputBin, 1);
    for (BYTE op : {1, 2, 3, 9}) {
        Item i(op, kCidOutputBin);
        i.word16(3, 1);
        i.item.value.length = 1;
        EXPECT_EQ(Rule_EvalCondition(&ctx, nullptr, &i.item, nullptr, nullptr), 2) << int(op);
    }
    DddRule r{};
    r.head.kind = 7;
    Item action(0, kCidOutputBin);
    action.word16(3, 2);
    action.item.value.length = 1;
    r.actions = DddItemList{1, &action.item};
    EXPECT_EQ(Rule_ApplyActions(&ctx, &r, nullptr, nullptr), 1);
    EXPECT_EQ(get(kCidOutputBin), 1);
    action.item.value.length = 2;
    EXPECT_EQ(Rule_ApplyActions(&ctx, &r, nullptr, nullptr), 4);
    EXPECT_EQ(get(kCidOutputBin), 2);
}

TEST_F(ConstraintRules, ASettingInNoRangeDoesNotHold) {
    Item i(2, 0x7FF0);
    i.word16(3, 1);
    EXPECT_EQ(Rule_EvalCondition(&ctx, nullptr, &i.item, nullptr, nullptr), 0);
}

// Rule 3: (punch or fold) and no finisher, its conditions joined by connectors 2, 1 and 4.
TEST_F(ConstraintRules, AnOrChainJoinedToATermEnd) {
    DddRule* r = rule(7, 3);
    ASSERT_NE(r, nullptr);
    ASSERT_EQ(r->conditions.count, 3);
    for (int bits = 0; bits < 8; ++bits) {
        const bool a = bits & 1, b = bits & 2, c = bits & 4;
        set(kPunch, a);
        set(kFold, b);
        set(kFinisher, c ? 0 : 1);
        const SettingChange change{kCidOutputBin, 3, nullptr};
        WORD paper = 0;
        EXPECT_EQ(Rule_EvalBody(0, 0, printer, &ctx, &change, nullptr, r, nullptr, nullptr, &paper),
                  ((a || b) && c) ? 1 : 0)
            << a << b << c;
    }
    // The IDs of the conditions that held go to the term list.
    set(kPunch, 1);
    set(kFold, 0);
    set(kFinisher, 0);
    WORD room[kRoomTerms];
    WORD* terms = room;
    WORD count = 0;
    const SettingChange change{kCidOutputBin, 3, nullptr};
    EXPECT_EQ(Rule_EvalBody(0, 0, printer, &ctx, &change, nullptr, r, &terms, &count, nullptr), 1);
    EXPECT_EQ(std::vector<WORD>(terms, terms + count), (std::vector<WORD>{kPunch, kFinisher}));
    release(r);
}

// Two terms: X (AND) Y | Z. A first term that fails leaves none of its IDs to the second.
TEST_F(ConstraintRules, AFailedTermLeavesNoIdsBehind) {
    Item x(1, kPunch), y(1, kFold), z(1, kCidOutputBin);
    x.word16(8, 1);
    y.word16(8, 1);
    z.word16(3, 2);
    x.item.value.length = y.item.value.length = 1;
    DddCondition conds[3] = {{x.item, 1}, {y.item, 4}, {z.item, 4}};
    DddRule r{};
    r.head.kind = 7;
    r.flags = 2;
    r.conditions = DddConditionList{3, conds};
    set(kPunch, 1);
    set(kFold, 0);
    set(kCidOutputBin, 2);
    WORD room[kRoomTerms];
    WORD* terms = room;
    WORD count = 0;
    const SettingChange change{kCidPaperType, 3, nullptr};
    EXPECT_EQ(Rule_EvalBody(0, 0, printer, &ctx, &change, nullptr, &r, &terms, &count, nullptr), 1);
    EXPECT_EQ(std::vector<WORD>(terms, terms + count), (std::vector<WORD>{kCidOutputBin}));
    set(kCidOutputBin, 1);
    count = 0;
    EXPECT_EQ(Rule_EvalBody(0, 0, printer, &ctx, &change, nullptr, &r, &terms, &count, nullptr), 0);
    EXPECT_EQ(count, 0);
}

// Kind-8 rule 2 of the booklet tray (0x10A = 5) pulls 2-sided printing along.
TEST_F(ConstraintRules, APullAlongFiresForAChangeOnly) {
    const struct {
        WORD stored;
        std::vector<WORD> fired;
    } rows[] = {{3, {2}}, {1, {2}}, {5, {}}};
    set(kFinisher, 2);  // the booklet finisher, which the booklet tray needs
    for (const auto& row : rows) {
        set(kCidOutputBin, row.stored);
        const WORD five = 5;
        const SettingChange change{kCidOutputBin, 3, &five};
        Conflict c;
        EXPECT_EQ(Rule_EvalForSetting(0, printer, &ctx, &change, nullptr, nullptr, c.record, nullptr, nullptr, 0), 0);
        EXPECT_EQ(c.b(), row.fired) << row.stored;
        EXPECT_EQ(c->kind, 0);  // type 0
    }
}

TEST_F(ConstraintRules, ARuleWithoutConditionsFiresForItsOption) {
    const WORD labels = 23;
    const SettingChange change{kCidPaperType, 3, &labels};
    Conflict c;
    EXPECT_EQ(Rule_EvalForSetting(0, printer, &ctx, &change, nullptr, nullptr, c.record, nullptr, nullptr, 0), 0);
    EXPECT_EQ(c.a(), (std::vector<WORD>{21}));
    EXPECT_EQ(c->kind, 10);
}

// Transparency lists rules 5 (type 0), 6 (type 2) and 7 (type 5) among others.
TEST_F(ConstraintRules, PriorityDecidesTheKind) {
    const struct {
        WORD bin, punch, fold;
        std::vector<WORD> fired;
        WORD kind;
    } rows[] = {
        {1, 0, 0, {}, 0},
        {3, 0, 0, {5}, 0},         // type 0 fires but never raises the kind
        {3, 1, 0, {5, 6}, 2},
        {3, 1, 1, {5, 6, 7}, 2},   // type 5 after type 2 leaves 2
        {3, 0, 1, {5, 7}, 5},
        {2, 0, 0, {5, 19}, 2},     // bin 2 is not among 1, 3, 5
    };
    for (const auto& row : rows) {
        set(kCidOutputBin, row.bin);
        set(kPunch, row.punch);
        set(kFold, row.fold);
        const WORD transparency = 24;
        const SettingChange change{kCidPaperType, 3, &transparency};
        Conflict c;
        EXPECT_EQ(Rule_EvalForSetting(0, printer, &ctx, &change, nullptr, nullptr, c.record, nullptr, nullptr, 0), 0);
        EXPECT_EQ(c.a(), row.fired) << row.bin << row.punch << row.fold;
        EXPECT_EQ(c->kind, row.kind) << row.bin << row.punch << row.fold;
    }
}

// Rules 3 and 24 hold the finisher's bins 2 and 3 in their trigger under operator 1: only the
// value being chosen is tried.
TEST_F(ConstraintRules, ATriggerArrayIsTriedForTheChosenValueOnly) {
    set(kPunch, 1);
    set(kFinisher, 0);
    const WORD two = 2;
    DddValue* option = nullptr;
    WORD kind = 0;
    ASSERT_EQ(Ddd_QuerySetting(1, description->main, description->secondary, kCidOutputBin, &two, &kind, &option),
              kDddOk);
    const struct {
        WORD value;
        std::vector<WORD> fired;
    } rows[] = {{2, {3, 24}}, {3, {3, 24}}, {5, {}}};
    for (const auto& row : rows) {
        const SettingChange change{kCidOutputBin, 3, &row.value};
        Conflict c;
        EXPECT_EQ(RuleWalk(0, 1, 0, printer, &ctx, &change, c.record, option, nullptr, nullptr, nullptr, nullptr), 0);
        EXPECT_EQ(c.a(), row.fired) << row.value;
        // A rule tried names its conditions; one left untried names nothing.
        const std::vector<WORD> named{kPunch, kFold, kFinisher};
        EXPECT_EQ(c.c(), row.fired.empty() ? std::vector<WORD>() : named) << row.value;
    }
    (void)DddValue_Free(&option, -1);
}

// In the option lists a term whose settings are themselves under a kind-1 conflict is ignored:
// 0x506 is, while 0x141 is not 1 and the overlay text is empty.
TEST_F(ConstraintRules, OptionListsIgnoreTermsOfRestrictedSettings) {
    set(kCidSettingA, 0);
    set(kCidLayoutKind, 0);
    Item restricted(1, kCidSettingA);
    restricted.item.value = DddTypedValue{1, 1, 1, 0, 0, nullptr};
    DddCondition conds[1] = {{restricted.item, 4}};
    DddRule r{};
    r.head.kind = 7;
    r.flags = 2;
    r.conditions = DddConditionList{1, conds};
    const SettingChange change{kCidPaperType, 3, nullptr};
    const char16_t* empty = u"";
    ASSERT_EQ(DrvDmaSetValue(kCidOverlayText, dm.get(), pd.get(), 6, 2, &empty), 0);
    EXPECT_EQ(Rule_EvalBody(0, 0, printer, &ctx, &change, nullptr, &r, nullptr, nullptr, nullptr), 1);
    EXPECT_EQ(Rule_EvalBody(1, 0, printer, &ctx, &change, nullptr, &r, nullptr, nullptr, nullptr), 0);
    const char16_t* text = u"Draft";
    ASSERT_EQ(DrvDmaSetValue(kCidOverlayText, dm.get(), pd.get(), 6, 12, &text), 0);
    EXPECT_EQ(Rule_EvalBody(1, 0, printer, &ctx, &change, nullptr, &r, nullptr, nullptr, nullptr), 1);
}

TEST(RuleTypes, OnlyAHigherPriorityReplacesTheKind) {
    const struct {
        WORD current, type, after;
    } rows[] = {{0, 0, 0}, {0, 2, 2}, {2, 5, 2}, {5, 2, 2}, {2, 1, 1}, {1, 6, 6}, {6, 1, 6},
                {0, 16, 0}, {16, 4, 4}, {9, 4, 9}, {4, 9, 9}, {14, 15, 15}, {12, 10, 12}, {7, 8, 7}};
    for (const auto& row : rows) {
        WORD kind = row.current;
        ConflictText_RaiseKind(&kind, row.type);
        EXPECT_EQ(kind, row.after) << row.current << " " << row.type;
    }
}

TEST_F(ConstraintRules, TheFilterLimitsTheDescriptionRules) {
    const WORD labels = 23;
    const SettingChange change{kCidPaperType, 3, &labels};
    const WORD other[] = {kCidOutputBin, 0};
    Conflict c, saved;
    EXPECT_EQ(Rule_EvalForSetting(0, printer, &ctx, &change, other, saved.record, c.record, nullptr, nullptr, 0), 6);
    ASSERT_EQ(IdList_Add(kCidPaperType, kRoomInvolved, &saved->listC, &saved->countC), 0);
    EXPECT_EQ(Rule_EvalForSetting(0, printer, &ctx, &change, other, saved.record, c.record, nullptr, nullptr, 0), 0);
    EXPECT_EQ(c.a(), (std::vector<WORD>{21}));
    const SettingChange unknown{0x7FF0, 3, &labels};
    EXPECT_EQ(Rule_EvalForSetting(0, printer, &ctx, &unknown, nullptr, nullptr, c.record, nullptr, nullptr, 0), 6);
}

// Rule 20 (flag 0x4000) belongs to the separate pass: modes 0 and 3 fire it, 1 does not.
TEST_F(ConstraintRules, ModeFilters) {
    set(kCidBannerSource, 4);
    const WORD on = 1;
    const SettingChange change{kCidBanner, 3, &on};
    const struct {
        WORD mode;
        std::vector<WORD> fired;
    } rows[] = {{0, {20}}, {1, {}}, {3, {20}}};
    for (const auto& row : rows) {
        Conflict c;
        EXPECT_EQ(Rule_EvalForSetting(row.mode, printer, &ctx, &change, nullptr, nullptr, c.record, nullptr, nullptr, 0),
                  0);
        EXPECT_EQ(c.a(), row.fired) << row.mode;
    }
    DddRule* r = rule(7, 20);
    EXPECT_EQ(Rule_EvalBody(2, 0, printer, &ctx, &change, nullptr, r, nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(Rule_EvalBody(3, 0, printer, &ctx, &change, nullptr, r, nullptr, nullptr, nullptr), 1);
    release(r);
}

TEST_F(ConstraintRules, SpecialValuesWriteTheDescriptionDefaults) {
    set(kCidPublicSource, 1);
    set(kCidPaper, 262);
    WORD room[kRoomApplied];
    WORD* list = room;
    WORD count = 0;
    // Rule 8 of the description, its action made the source's default (0x00D = 0x8000) here.
    DddRule* sourceRule = rule(7, 8);
    DddRule* paperRule = rule(7, 10);  // 0x106 = 0x8001
    ASSERT_EQ(sourceRule->actions.count, 1);
    static const WORD kDefaultMarker = 0x8000;
    DddItem& action = sourceRule->actions.items[0];
    ASSERT_EQ(action.value.owned, 0u);
    action.functionId = kCidPublicSource;
    action.value.kind = 2;
    action.value.data = &kDefaultMarker;
    EXPECT_EQ(Rule_ApplyActions(&ctx, sourceRule, &list, &count), 4);
    EXPECT_EQ(Rule_ApplyActions(&ctx, paperRule, &list, &count), 4);
    EXPECT_EQ(get(kCidPublicSource), 7);  // the first option of the source setting
    void* paperDefault = nullptr;
    BYTE type = 0;
    ASSERT_EQ(Ddd_GetSettingValue(description->main, description->secondary, kCidPublicPaper, &paperDefault, &type),
              kDddOk);
    SHORT code = 0;
    std::memcpy(&code, paperDefault, 2);
    Mem_Free(paperDefault);
    EXPECT_EQ(get(kCidPaper), code);
    EXPECT_TRUE(code == 9 || code == 1) << code;
    EXPECT_EQ(std::vector<WORD>(list, list + count), (std::vector<WORD>{kCidPublicSource, kCidPaper}));
    // A setting the description has no default for cannot take its default.
    constexpr WORD kNoRecord = 0x10C;
    set(kNoRecord, 5);
    sourceRule->actions.items[0].functionId = kNoRecord;
    sourceRule->actions.items[0].value.kind = 3;
    EXPECT_EQ(Rule_ApplyActions(&ctx, sourceRule, nullptr, nullptr), 1);
    EXPECT_EQ(get(kNoRecord), 5);
    release(sourceRule);
    release(paperRule);
}

TEST_F(ConstraintRules, ListedSettingsAreWrittenAgainExceptByTypeThreeRules) {
    set(kCidPaperType, 24);
    set(kCidOutputBin, 2);
    WORD room[kRoomApplied] = {kCidPaperType, kCidOutputBin};
    WORD* list = room;
    WORD count = 2;
    DddRule* exactlyThree = rule(7, 9);  // flags 3: 0x185 = 21
    DddRule* typeTwo = rule(7, 19);      // 0x10A = 1
    EXPECT_EQ(Rule_ApplyActions(&ctx, exactlyThree, &list, &count), 4);
    EXPECT_EQ(get(kCidPaperType), 24);
    EXPECT_EQ(Rule_ApplyActions(&ctx, typeTwo, &list, &count), 4);
    EXPECT_EQ(get(kCidOutputBin), 1);
    EXPECT_EQ(count, 2);
    DddRule* none = rule(7, 21);
    EXPECT_EQ(Rule_ApplyActions(&ctx, none, &list, &count), 3);
    release(exactlyThree);
    release(typeTwo);
    release(none);
}

// --- lists ---

TEST(IdLists, GrowPastTheirInlineRoomsInStepsOfFive) {
    for (WORD room : {8, 20, 5, 10}) {
        std::vector<WORD> inlineRoom(room);
        WORD* list = inlineRoom.data();
        WORD count = 0;
        for (WORD v = 1; v <= room + 12; ++v) {
            ASSERT_EQ(IdList_Add(v, room, &list, &count), 0);
            ASSERT_EQ(IdList_Add(v, room, &list, &count), 0);  // already present
            EXPECT_EQ(count, v);
            EXPECT_EQ(list == inlineRoom.data(), v <= room) << room << " " << v;
        }
        for (WORD v = 1; v <= room + 12; ++v) EXPECT_EQ(list[v - 1], v);
        IdList_Reset(room, &list, &count, inlineRoom.data());
        EXPECT_EQ(list, inlineRoom.data());
        EXPECT_EQ(count, 0);
    }
    WORD one = 0;
    WORD* none = nullptr;
    EXPECT_EQ(IdList_AddAll(5, &none, &one, &one, 1), 1);
}

TEST(IdLists, ConflictTextsCopyDeeplyAndFreeTheirBlocks) {
    Conflict src, dst;
    for (WORD n = 1; n <= 11; ++n) ASSERT_EQ(ConflictText_AddRule(0, src.record, n), 0);
    for (WORD n = 1; n <= 3; ++n) ASSERT_EQ(ConflictText_AddRule(1, src.record, WORD(n + 100)), 0);
    for (WORD n = 1; n <= 26; ++n) ASSERT_EQ(IdList_Add(n, kRoomInvolved, &src->listC, &src->countC), 0);
    src->kind = 2;
    src->paperBits = 0x13;
    ASSERT_EQ(ConflictText_CopyFrom(dst.record, src.record), 0);
    EXPECT_EQ(dst.a(), src.a());
    EXPECT_EQ(dst.b(), (std::vector<WORD>{101, 102, 103}));
    EXPECT_EQ(dst.c(), src.c());
    EXPECT_NE(dst->listA, src->listA);
    EXPECT_EQ(dst->listB, dst->roomB);
    EXPECT_EQ(dst->kind, 2);
    EXPECT_EQ(dst->paperBits, 0x13);
    // The copy grows on its own from where it stands.
    ASSERT_EQ(ConflictText_AddRule(0, dst.record, 50), 0);
    EXPECT_EQ(dst->countA, 12);
    EXPECT_EQ(src->countA, 11);
    ConflictText_Clear(src.record);
    EXPECT_EQ(src->countA, 0);
    EXPECT_EQ(src->listA, src->roomA);
    EXPECT_EQ(src->kind, 0);
    EXPECT_EQ(ConflictText_Free(nullptr), 0);
}
