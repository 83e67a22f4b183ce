// Resolving one change over the M714e printer: every row of the built-in rule table, the option
// lists' pass that leaves a setting restricted as a whole unmarked, the check-flag table, the
// range checks, and the writing of accepted changes.
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "constraint_fixture.h"
#include "constraint_resolve.h"
#include "drvmem.h"
#include "stamps.h"

using namespace constraint_fixture;

namespace {

constexpr const char16_t* kServerClass = u"CLSID\\{F2A5AEC9-686E-4C95-BD6D-DD58DD40E3A7}";

std::vector<WORD> terminated(const WORD* list) {
    std::vector<WORD> out;
    if (!list) return out;
    for (const WORD* p = list;; ++p) {
        out.push_back(*p);
        if (!*p) break;
    }
    return out;
}

}  // namespace

class Resolve : public ModelSettings {
protected:
    void SetUp() override {
        ModelSettings::SetUp();
        setText(kCidOverlayText, u"");
        set(kCidLayoutKind, 0);
    }
    void TearDown() override {
        unsetenv("M714E_WINVER");
        (void)RegDeleteTreeW(HKEY_CLASSES_ROOT, kServerClass);
        ModelSettings::TearDown();
    }
    // Resolves into `c`; the ID list, when asked for, into `ids`.
    WORD resolve(WORD mode, WORD id, WORD type, const void* value, Conflict& c, std::vector<WORD>* ids = nullptr) {
        WORD* list = nullptr;
        const WORD r = Constraint_Resolve(mode, printer, description, dm.get(), pd.get(), nullptr, id, type, value,
                                          c.record, ids ? &list : nullptr, 0);
        if (ids) *ids = terminated(list);
        Mem_Free(list);
        return r;
    }
    void registerAccountServer() {
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyExW(HKEY_CLASSES_ROOT, (std::u16string(kServerClass) + u"\\InprocServer32").c_str(), 0,
                                  nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        const char16_t server[] = u"C:\\Program Files\\Corvane\\jobacct.dll";
        ASSERT_EQ(RegSetValueExW(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(server), sizeof(server)),
                  ERROR_SUCCESS);
        RegCloseKey(key);
    }
};

TEST_F(Resolve, PaperOfTheOverlayRangeWithAnOverlayTextAsksToConfirm) {
    const struct {
        SHORT paper;
        const char16_t* overlay;
        WORD kind;
        std::vector<WORD> ids;
    } rows[] = {
        {308, u"Top Secret", 3, {kCidOverlayText, kCidPublicPaper, 0}},
        {307, u"Top Secret", 3, {kCidOverlayText, kCidPublicPaper, 0}},
        {310, u"Top Secret", 3, {kCidOverlayText, kCidPublicPaper, 0}},
        {311, u"Top Secret", 0, {}},
        {308, u"", 0, {}},
        {9, u"Top Secret", 0, {}},
    };
    for (const auto& row : rows) {
        setText(kCidOverlayText, row.overlay);
        Conflict c;
        std::vector<WORD> ids;
        EXPECT_EQ(resolve(0, kCidPublicPaper, 2, &row.paper, c, &ids), 0) << row.paper;
        EXPECT_EQ(c->kind, row.kind) << row.paper;
        EXPECT_EQ(ids, row.ids) << row.paper;
    }
}

TEST_F(Resolve, StampSettingsUnderTheLayoutSwitch) {
    setText(kCidOverlayText, u"Confidential");
    const struct {
        WORD id;
        bool withValue;
        WORD layout;
        const char16_t* overlay;
        WORD kind;
        std::vector<WORD> ids;
    } rows[] = {
        {kCidStampCount, false, 1, u"", 1, {kCidPoster, kCidStampCount, 0}},
        {kCidStampCount, false, 0, u"", 0, {}},     // six stored stamps, fewer than 32
        {kCidStampCount, true, 1, u"", 0, {}},
        {kCidSettingA, false, 0, u"Confidential", 0, {}},
        {kCidSettingA, false, 0, u"", 1, {kCidPoster, kCidOverlayText, kCidSettingA, 0}},
        {kCidSettingA, false, 1, u"Confidential", 1, {kCidPoster, kCidOverlayText, kCidSettingA, 0}},
        {kCidSettingA, true, 1, u"", 0, {}},
        {kCidStampB, false, 0, u"", 1, {kCidPoster, kCidOverlayText, kCidStampB, 0}},
        {kCidStampC, false, 0, u"Nobody's stamp", 1, {kCidPoster, kCidOverlayText, kCidStampC, 0}},
        {kCidLayoutKind, true, 0, u"Confidential", 3, {kCidOverlayText, kCidLayoutKind, 0}},
        {kCidLayoutKind, true, 0, u"", 0, {}},
    };
    for (const auto& row : rows) {
        set(kCidLayoutKind, row.layout);
        setText(kCidOverlayText, row.overlay);
        const WORD one = 1;
        const DWORD value = 1;
        const void* v = row.withValue ? (row.id == kCidLayoutKind ? static_cast<const void*>(&one) : &value) : nullptr;
        Conflict c;
        std::vector<WORD> ids;
        EXPECT_EQ(resolve(0, row.id, row.id == kCidLayoutKind ? 3 : 5, v, c, &ids), 0) << std::hex << row.id;
        EXPECT_EQ(c->kind, row.kind) << std::hex << row.id << " layout " << row.layout;
        EXPECT_EQ(ids, row.ids) << std::hex << row.id << " layout " << row.layout;
        // The stamp settings name their dependents for a filtered walk.
        if (row.id != kCidLayoutKind) {
            EXPECT_EQ(c.c(), (std::vector<WORD>{kCidPoster, kCidOverlayText})) << std::hex << row.id;
        }
    }
}

TEST_F(Resolve, FixedKinds) {
    const struct {
        WORD id;
        WORD kind;
    } rows[] = {{kCidFixedSetting, 0}, {kCidSettingB, 6}};
    for (const auto& row : rows) {
        Conflict c;
        c->kind = 5;
        EXPECT_EQ(resolve(0, row.id, 0, nullptr, c), 0);
        EXPECT_EQ(c->kind, row.kind) << std::hex << row.id;
    }
}

TEST_F(Resolve, TheColourMatchingValueThreeDependsOnThePlatform) {
    const WORD three = 3, one = 1;
    const struct {
        const char* version;
        const WORD* value;
        WORD type;
        WORD result, kind;
    } rows[] = {
        {nullptr, &three, 3, 0, 0}, {"4.0", &three, 3, 0, 1}, {"4.0 9x", &three, 3, 0, 1},
        {"5.1", &three, 3, 0, 0},   {"4.0", &one, 3, 0, 0},   {"4.0", &three, 2, 1, 0},
        {"4.0", nullptr, 3, 0, 0},
    };
    for (const auto& row : rows) {
        if (row.version) setenv("M714E_WINVER", row.version, 1);
        else unsetenv("M714E_WINVER");
        Conflict c;
        EXPECT_EQ(resolve(0, kCidColorMatching, row.type, row.value, c), row.result) << (row.version ? row.version : "-");
        EXPECT_EQ(c->kind, row.kind) << (row.version ? row.version : "-");
    }
}

TEST_F(Resolve, TheAccountSettingsFollowTheServersAvailability) {
    const struct {
        bool server;
        WORD id;
        WORD owner;
        bool withValue;
        WORD kind;
    } rows[] = {
        // No built-in rule: the description's record of the setting, which has none, judges.
        {false, kCidAccountMode, 1, false, 0},
        {true, kCidAccountMode, 1, false, 1},
        {true, kCidAccountMode, 0, false, 0},
        {true, kCidAccountMode, 1, true, 0},
        {false, kCidAccountOwner, 0, false, 6},
        {true, kCidAccountOwner, 0, false, 5},
        {false, kCidAccountOwner, 0, true, 5},
    };
    for (const auto& row : rows) {
        (void)RegDeleteTreeW(HKEY_CLASSES_ROOT, kServerClass);
        if (row.server) registerAccountServer();
        set(kCidAccountOwner, row.owner);
        Conflict c;
        c->kind = 5;
        ASSERT_EQ(ConflictText_AddRule(0, c.record, 3), 0);
        const BYTE value = 1;
        std::vector<WORD> ids;
        EXPECT_EQ(resolve(0, row.id, 8, row.withValue ? &value : nullptr, c, &ids), 0);
        EXPECT_EQ(c->kind, row.kind) << std::hex << row.id << " server " << row.server << " owner " << row.owner;
        if (row.kind == 1) {
            EXPECT_EQ(ids, (std::vector<WORD>{kCidAccountOwner, kCidAccountMode, 0}));
        }
        if (row.kind == 5) {
            EXPECT_EQ(c.a(), (std::vector<WORD>{3}));  // restored whole
        }
    }
}

TEST_F(Resolve, TheJournalSwitchWithoutAStampNameHasNoRule) {
    setText(kCidOverlayText3, u"");
    const DWORD on = 1, off = 0;
    Conflict c;
    EXPECT_EQ(resolve(0, kCidJournal, 1, &on, c), 0);
    EXPECT_EQ(c->kind, 0);
    setText(kCidOverlayText3, u"Audit");
    std::vector<WORD> ids;
    EXPECT_EQ(resolve(0, kCidJournal, 1, &on, c, &ids), 0);
    EXPECT_EQ(c->kind, 3);
    EXPECT_EQ(ids, (std::vector<WORD>{kCidStampName, kCidJournal, 0}));
    EXPECT_EQ(resolve(0, kCidJournal, 1, &off, c, &ids), 0);
    EXPECT_EQ(c->kind, 0);  // value 0: no built-in rule, and the description's record has none
}

// A stamp whose closing field is set conflicts with the journal switch.
TEST_F(Resolve, AClosingStampWithTheJournalOnAsksToConfirm) {
    StampRecord record{};
    std::memcpy(record.name, u"Closing", 16);
    std::memcpy(record.text, u"X", 4);
    record.zero = 1;
    ASSERT_EQ(Stamp_Write(printer, &record, description), kStampOk);
    std::memcpy(record.name, u"Plain", 12);
    record.zero = 0;
    ASSERT_EQ(Stamp_Write(printer, &record, description), kStampOk);
    const struct {
        const char16_t* name;
        DWORD journal;
        WORD kind;
        std::vector<WORD> ids;
    } rows[] = {
        {u"Closing", 1, 3, {kCidJournal, kCidStampName, 0}},
        {u"Closing", 0, 0, {}},
        {u"Plain", 1, 0, {}},
        {u"Nobody's", 1, 0, {}},
    };
    for (const auto& row : rows) {
        set(kCidJournal, row.journal);
        Conflict c;
        std::vector<WORD> ids;
        EXPECT_EQ(resolve(0, kCidStampName, 6, row.name, c, &ids), 0);
        EXPECT_EQ(c->kind, row.kind) << model_fixture::text(row.name).size() << " journal " << row.journal;
        EXPECT_EQ(ids, row.ids);
    }
    Conflict c;
    EXPECT_EQ(resolve(0, kCidStampName, 6, nullptr, c), 0);
    EXPECT_EQ(c->kind, 0);
}

// 0x9001 as a whole is under kind 1 while 0x141 is 1: the option lists mark none of its values.
TEST_F(Resolve, AnOptionListLeavesARestrictedSettingUnmarked) {
    set(kCidLayoutKind, 1);
    const DWORD value = 2;
    Conflict whole;
    EXPECT_EQ(resolve(0, kCidStampCount, 5, nullptr, whole), 0);
    EXPECT_EQ(whole->kind, 1);
    Conflict option;
    std::vector<WORD> ids{99};
    EXPECT_EQ(resolve(1, kCidStampCount, 5, &value, option, &ids), 0);
    EXPECT_EQ(option->kind, 0);
    EXPECT_TRUE(ids.empty());
    EXPECT_EQ(option.c(), whole.c());
    // Without the restriction the option is judged: fewer than 32 stamps allow it.
    set(kCidLayoutKind, 0);
    EXPECT_EQ(resolve(1, kCidStampCount, 5, &value, option, &ids), 0);
    EXPECT_EQ(option->kind, 0);
}

TEST_F(Resolve, DescriptionRulesAfterTheBuiltInOnes) {
    set(kCidOutputBin, 3);
    set(0x138, 1);
    set(0x139, 0);
    const WORD transparency = 24;
    Conflict c;
    std::vector<WORD> ids;
    EXPECT_EQ(resolve(0, kCidPaperType, 3, &transparency, c, &ids), 0);
    EXPECT_EQ(c.a(), (std::vector<WORD>{5, 6}));
    EXPECT_EQ(c->kind, 2);
    EXPECT_EQ(ids, (std::vector<WORD>{kCidOutputBin, 0x138, kCidPaperType, 0}));
    // The conditions of every rule tried; rules without conditions name none.
    EXPECT_EQ(c.c(), (std::vector<WORD>{kCidOutputBin, 0x138, 0x139, kCidPaperType}));
    // A missing printer, description or record is an error.
    EXPECT_EQ(Constraint_Resolve(0, nullptr, description, dm.get(), pd.get(), nullptr, kCidPaperType, 3, &transparency,
                                 c.record, nullptr, 0),
              1);
    EXPECT_EQ(Constraint_Resolve(0, printer, nullptr, dm.get(), pd.get(), nullptr, kCidPaperType, 3, &transparency,
                                 c.record, nullptr, 0),
              1);
    EXPECT_EQ(Constraint_Resolve(0, printer, description, dm.get(), pd.get(), nullptr, kCidPaperType, 3, &transparency,
                                 nullptr, nullptr, 0),
              1);
}

TEST_F(Resolve, ATermOfSettingsUnderAKindOneConflictIsClean) {
    const WORD ids[] = {kCidOutputBin, kCidStampCount};
    set(kCidLayoutKind, 1);
    EXPECT_EQ(Setting_CheckIdsClean(printer, &ctx, ids, 2), 1);
    EXPECT_EQ(Setting_CheckIdsClean(printer, &ctx, ids, 1), 0);
    set(kCidLayoutKind, 0);
    EXPECT_EQ(Setting_CheckIdsClean(printer, &ctx, ids, 2), 0);
    EXPECT_EQ(Setting_CheckIdsClean(nullptr, &ctx, ids, 2), 2);
}

struct FlagRow {
    WORD flags;
    DWORD value;
    WORD result;
    WORD dialog;
};

TEST_F(Resolve, TheCheckFlagTable) {
    const FlagRow rows[] = {
        {1, 100, 3, 1},   {4, 100, 11, 1},  {36, 100, 11, 1}, {132, 100, 11, 1}, {68, 100, 11, 4},
        {100, 100, 11, 4}, {8, 100, 9, 1},  {8, 300, 11, 2},  {12, 100, 11, 1},  {12, 300, 11, 2},
        {16, 100, 1, 1},  {0, 100, 1, 1},   {2, 100, 1, 1},   {69, 100, 1, 1},
    };
    for (const FlagRow& row : rows) {
        const WORD value = WORD(row.value);
        const SettingChange change{kCidRangeC, 3, &value};
        RangeInfo range{};
        range.flags = kRangeFlagNoRecord;
        WORD dialog = 77;
        EXPECT_EQ(Constraint_Evaluate(printer, &ctx, &change, nullptr, row.flags, &dialog, &range), row.result)
            << row.flags << " " << row.value;
        EXPECT_EQ(dialog, row.dialog) << row.flags << " " << row.value;
    }
    WORD dialog = 0;
    const SettingChange stamps{kCidStampCount, 5, nullptr};
    EXPECT_EQ(Constraint_Evaluate(printer, &ctx, &stamps, nullptr, 16, &dialog, nullptr), 3);  // six stamps
    const SettingChange unlimited{kCidStampLimitFree, 8, nullptr};
    EXPECT_EQ(Constraint_Evaluate(printer, &ctx, &unlimited, nullptr, 16, &dialog, nullptr), 9);
    EXPECT_EQ(Constraint_Evaluate(printer, &ctx, nullptr, nullptr, 1, &dialog, nullptr), 1);
}

TEST_F(Resolve, TheStampLimitWarnsAtThirtyTwo) {
    DWORD count = 0;
    ASSERT_EQ(Stamps_Count(printer, &count, description), kStampOk);
    StampRecord record{};
    for (DWORD i = count; i < kStampMax; ++i) {
        std::u16string name = u"Stamp " + std::u16string(1, char16_t(u'A' + i));
        std::memcpy(record.name, name.c_str(), (name.size() + 1) * 2);
        std::memcpy(record.text, u"X", 4);
        ASSERT_EQ(Stamp_Write(printer, &record, description), kStampOk) << i;
    }
    const SettingChange stamps{kCidStampCount, 5, nullptr};
    WORD dialog = 0;
    EXPECT_EQ(Builtin_CheckLimit9001(printer, &ctx, &stamps, nullptr, &dialog), 11);
    EXPECT_EQ(dialog, 3);
    EXPECT_EQ(Builtin_CheckLimit9001(nullptr, &ctx, &stamps, nullptr, &dialog), 1);
    const SettingChange other{kCidOutputBin, 3, nullptr};
    EXPECT_EQ(Builtin_CheckLimit9001(printer, &ctx, &other, nullptr, &dialog), 1);
    // With 32 stamps the stamp setting as a whole asks to confirm.
    const DWORD value = 1;
    Conflict c;
    std::vector<WORD> ids;
    EXPECT_EQ(resolve(0, kCidStampCount, 5, &value, c, &ids), 0);
    EXPECT_EQ(c->kind, 8);
    EXPECT_EQ(ids, (std::vector<WORD>{kCidOverlayText, kCidStampCount, 0}));
}

struct RangeRow {
    WORD id;
    WORD type;
    LONG value;
    WORD result;
    LONG minimum, maximum, divisor;
    const char16_t* text;
};

TEST_F(Resolve, FixedRanges) {
    const RangeRow rows[] = {
        {kCidRangeC, 3, 300, 11, 5, 24, 1, u"Number"},    {kCidRangeC, 3, 240, 9, 0, 0, 0, u""},
        {kCidRangeC, 3, 49, 11, 5, 24, 1, u"Number"},     {kCidRangeA, 3, 601, 11, 7, 600, 1, u"Number"},
        {kCidRangeA, 3, 7, 9, 0, 0, 0, u""},              {kCidRangeB, 3, 4, 11, 5, 24, 1, u"Number"},
        {kCidOffsetX, 10, -901, 11, -900, 900, 10, u"Offset"}, {kCidOffsetZ, 10, 900, 9, 0, 0, 0, u""},
        {kCidOffsetY, 10, 901, 11, -900, 900, 10, u"Offset"},  {kCidRangeD, 3, 10001, 11, 0, 10000, 10, u"Offset"},
        {kCidOutputBin, 3, 1, 1, 0, 0, 0, u""},
    };
    for (const RangeRow& row : rows) {
        RangeInfo range{};
        range.flags = kRangeFlagNoRecord;
        WORD dialog = 1;
        const LONG value = row.value;
        const SettingChange change{row.id, row.type, &value};
        EXPECT_EQ(RangeCheck_Evaluate(&ctx, &change, nullptr, &dialog, &range), row.result) << std::hex << row.id;
        if (row.result != 11) continue;
        EXPECT_EQ(dialog, 2);
        EXPECT_EQ(range.minimum, row.minimum) << std::hex << row.id;
        EXPECT_EQ(range.maximum, row.maximum);
        EXPECT_EQ(range.divisor, row.divisor);
        EXPECT_EQ(range.wholeNumbers, 1);
        EXPECT_EQ(range.valueType, row.type);
        EXPECT_EQ(std::u16string(range.text), row.text);
    }
    RangeInfo range{};
    range.flags = kRangeFlagNoRecord;
    WORD dialog = 0;
    const SettingChange none{kCidRangeC, 3, nullptr};
    EXPECT_EQ(RangeCheck_Evaluate(&ctx, &none, nullptr, &dialog, &range), 3);
}

// The zoom setting's range comes from its first two options, 25 and 400, while bit 0x501 is on.
TEST_F(Resolve, RangesFromTheDescription) {
    const struct {
        DWORD bit;
        WORD value;
        WORD flags;
        SHORT decimals;
        WORD result;
        LONG divisor;
        WORD whole;
    } rows[] = {
        {1, 500, 0, 0, 11, 1, 1}, {1, 100, 0, 0, 9, 0, 0},  {1, 0, 0, 0, 11, 1, 1}, {0, 500, 0, 0, 9, 0, 0},
        {1, 500, 1, 1, 11, 10, 0}, {1, 500, 2, 2, 11, 100, 0}, {1, 500, 1, 0, 11, 1, 1},
    };
    for (const auto& row : rows) {
        set(kCidTrayBit, row.bit);
        RangeInfo range{};
        range.flags = row.flags;
        range.decimals = row.decimals;
        WORD dialog = 1;
        const SettingChange change{kCidLayout, 3, &row.value};
        EXPECT_EQ(RangeCheck_Evaluate(&ctx, &change, nullptr, &dialog, &range), row.result) << row.value;
        if (row.result != 11) continue;
        EXPECT_EQ(range.minimum, 25);
        EXPECT_EQ(range.maximum, 400);
        EXPECT_EQ(range.divisor, row.divisor);
        EXPECT_EQ(range.wholeNumbers, row.whole);
        EXPECT_EQ(range.valueType, 4);
        EXPECT_EQ(range.text[0], 0);
        EXPECT_EQ(dialog, 2);
    }
    const WORD value = 3;
    RangeInfo range{};
    WORD dialog = 0;
    const SettingChange noRecord{0x7FF0, 3, &value};
    EXPECT_EQ(RangeCheck_Evaluate(&ctx, &noRecord, nullptr, &dialog, &range), 1);
}

TEST_F(Resolve, FiredRulesAreWrittenByTheirNumbers) {
    set(kCidOutputBin, 3);
    set(0x138, 1);
    set(0x10, 1);
    WORD room[kRoomApplied];
    WORD* list = room;
    WORD count = 0;
    const WORD kind7[] = {5, 6};
    EXPECT_EQ(Constraint_CheckList(1, &ctx, &list, &count, 2, kind7), 4);
    EXPECT_EQ(get(kCidOutputBin), 1);
    EXPECT_EQ(get(0x138), 0);
    const WORD kind8[] = {2};
    EXPECT_EQ(Constraint_CheckList(0, &ctx, &list, &count, 1, kind8), 4);
    EXPECT_EQ(get(0x10), 3);
    EXPECT_EQ(std::vector<WORD>(list, list + count), (std::vector<WORD>{kCidOutputBin, 0x138, 0x10}));
    const WORD none[] = {13};
    EXPECT_EQ(Constraint_CheckList(1, &ctx, &list, &count, 1, none), 3);
    const WORD missing[] = {5, 99};
    EXPECT_EQ(Constraint_CheckList(1, &ctx, &list, &count, 2, missing), 1);
}

TEST_F(Resolve, AcceptedEntriesAreWrittenAndListed) {
    setText(kCidOverlayText, u"Top Secret");
    const char16_t* empty = u"";
    WORD bin = 2;
    ChangeEntry entries[] = {{kCidOverlayText, 6, 8, &empty}, {kCidOutputBin, 3, 2, &bin}};
    WORD room[kRoomApplied];
    WORD* list = room;
    WORD count = 0;
    EXPECT_EQ(Constraint_ApplyList(&ctx, &list, &count, 2, entries), 4);
    EXPECT_EQ(get(kCidOutputBin), 2);
    WORD kind = 0;
    UINT64 raw = 0;
    ASSERT_EQ(SettingCtx_Read(&ctx, kCidOverlayText, &kind, &raw), 0);
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(UINT_PTR(raw))), u"");
    EXPECT_EQ(std::vector<WORD>(list, list + count), (std::vector<WORD>{kCidOverlayText, kCidOutputBin}));
    EXPECT_EQ(Constraint_ApplyList(&ctx, &list, &count, 0, entries), 3);
    EXPECT_EQ(Constraint_ApplyList(&ctx, &list, nullptr, 2, entries), 1);
    EXPECT_EQ(Constraint_ApplyList(&ctx, nullptr, nullptr, 1, &entries[1]), 4);
    ChangeEntry unsized{kCidOutputBin, 7, 4, &bin};
    EXPECT_EQ(Constraint_ApplyList(&ctx, nullptr, nullptr, 1, &unsized), 1);
}

TEST_F(Resolve, ReadingTheChangedOrTheStoredValue) {
    set(kCidOutputBin, 3);
    const WORD changed = 5;
    WORD out = 0;
    EXPECT_EQ(Setting_ReadIfOther(dm.get(), pd.get(), kCidOutputBin, kCidOutputBin, &changed, &out, 2), 1);
    EXPECT_EQ(out, 5);
    UINT64 stored = 0;
    EXPECT_EQ(Setting_ReadIfOther(dm.get(), pd.get(), kCidPaperType, kCidOutputBin, &changed, &stored, 2), 1);
    EXPECT_EQ(stored, 3u);
    EXPECT_EQ(Setting_ReadIfOther(dm.get(), pd.get(), kCidOutputBin, kCidOutputBin, nullptr, &out, 2), 0);
    EXPECT_EQ(Setting_ReadIfOther(dm.get(), pd.get(), kCidOutputBin, kCidOutputBin, &changed, &out, -1), 0);
    const SettingChange same{kCidOutputBin, 3, &changed};
    EXPECT_EQ(SettingCtx_Compare(&ctx, &same), 10);
    set(kCidOutputBin, 5);
    EXPECT_EQ(SettingCtx_Compare(&ctx, &same), 9);
}
