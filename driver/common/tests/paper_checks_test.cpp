// The paper size checks over the M714e's description: the size operators against the source
// and paper-type ranges, the kind-17 range records of operator 9, every paper group of the
// rules with its switches and fixed-source bits, the custom size limits, and the size helpers.
#include <cctype>
#include <string>
#include <vector>

#include "constraint_fixture.h"
#include "ddd_settings.h"
#include "paper_checks.h"

using namespace constraint_fixture;

namespace {

constexpr WORD kUser1 = 262, kUser2 = 263;
constexpr WORD kA4 = 9, kLegal = 5, kA5 = 11;
constexpr WORD kTray1 = 1, kTray2 = 2, kMultipurpose = 4, kBannerFeeder = 5, kInserter = 264;
constexpr WORD kPlain = 21, kLabels = 23;
constexpr WORD kFaceDown = 1, kBooklet = 5;

DddItem sourceItem(BYTE op, WORD* value) {
    DddItem item{};
    item.op = op;
    item.functionId = kCidSource;
    item.value = DddTypedValue{3, 2, 1, 0, 0, value};
    return item;
}

}  // namespace

class Paper : public ModelSettings {
protected:
    void SetUp() override {
        ModelSettings::SetUp();
        setUserSize(0, 1000, 3000);
    }
    // The kind-17 record the user sizes' options name for operator 9.
    WORD rangeOfUserSize() {
        const WORD user = kUser1;
        DddValue* option = nullptr;
        WORD kind = 0;
        EXPECT_EQ(Ddd_QuerySetting(1, description->main, description->secondary, kCidPaper, &user, &kind, &option),
                  kDddOk);
        const WORD range = option ? reinterpret_cast<DddOption*>(option)->sizeRange : 0;
        if (option) (void)DddValue_Free(&option, -1);
        EXPECT_NE(range, 0);
        return range;
    }
};

// 1000 x 3000 against the banner feeder's 900-1300 x 1400-4320.
TEST_F(Paper, SizeOperatorsAgainstTheSourceRange) {
    set(kCidPaper, kUser1);
    const struct {
        WORD source;
        BYTE op;
        WORD result;
        WORD bits;
    } rows[] = {
        {kBannerFeeder, 7, 10, 0},  {kBannerFeeder, 10, 10, 0}, {kBannerFeeder, 11, 9, 0x0A},
        {kBannerFeeder, 12, 10, 0}, {kTray1, 7, 9, 0x0A},       {kTray1, 12, 9, 0x0A},
        {kMultipurpose, 7, 10, 0},  {kTray2, 7, 9, 0x0A},       // a source without a paper range never fits
    };
    for (const auto& row : rows) {
        set(kCidSource, row.source);
        WORD value = row.source;
        const DddItem item = sourceItem(row.op, &value);
        WORD bits = 0;
        EXPECT_EQ(Rule_CheckSizeOp(&ctx, nullptr, &item, &bits), row.result) << row.source << " op " << int(row.op);
        EXPECT_EQ(bits, row.bits) << row.source << " op " << int(row.op);
        DddItem condition = item;
        EXPECT_EQ(Rule_EvalCondition(&ctx, nullptr, &condition, nullptr, &bits), row.result == 9 ? 1 : 0);
    }
}

TEST_F(Paper, TheSourceOfTwoFiftyEightIsThePublicSource) {
    set(kCidPaper, kUser1);
    set(kCidSource, kSourceSameAsPublic);
    set(kCidPublicSource, kBannerFeeder);
    WORD value = kSourceSameAsPublic;
    const DddItem turned = sourceItem(11, &value);
    WORD bits = 0;
    EXPECT_EQ(Rule_CheckSizeOp(&ctx, nullptr, &turned, &bits), 9);
    EXPECT_EQ(bits, kPaperBitPaper | kPaperBitPublicSource);
    // A change's value stands in for the stored one.
    const WORD tray1 = kTray1;
    const SettingChange change{kCidSource, 3, &tray1};
    const DddItem upright = sourceItem(7, &value);
    EXPECT_EQ(Rule_CheckSizeOp(&ctx, &change, &upright, &bits), 9);
    EXPECT_EQ(bits, kPaperBitPaper | kPaperBitSource);
}

TEST_F(Paper, AStandardPaperNeverHoldsASizeOperator) {
    set(kCidSource, kBannerFeeder);
    for (WORD paper : {kA4, kLegal, kPaperSameAsPublic}) {
        set(kCidPaper, paper);
        for (BYTE op : {7, 8, 10, 11, 12}) {
            WORD value = kBannerFeeder;
            DddItem item = sourceItem(op, &value);
            if (op == 8) {
                set(kCidPaperType, kLabels);
                item.functionId = kCidPaperType;
                value = kLabels;
            }
            WORD bits = 0x55;
            EXPECT_EQ(Rule_CheckSizeOp(&ctx, nullptr, &item, &bits), 10) << paper << " op " << int(op);
            EXPECT_EQ(Rule_EvalCondition(&ctx, nullptr, &item, nullptr, &bits), 0);
            EXPECT_EQ(bits, 0);
        }
    }
}

TEST_F(Paper, PaperCodeTwoSixtySevenIsTestedAsThePublicPaper) {
    set(kCidPaper, kPaperSameAsPublic);
    set(kCidPublicPaper, kPaperCustom);
    set(kCidCustomWidth, 1000);
    set(kCidCustomLength, 3000);
    set(kCidSource, kBannerFeeder);
    WORD value = kBannerFeeder;
    const DddItem turned = sourceItem(11, &value);
    WORD bits = 0;
    EXPECT_EQ(Rule_CheckSizeOp(&ctx, nullptr, &turned, &bits), 9);
    EXPECT_EQ(bits, kPaperBitPublicPaper | kPaperBitSource);
    // The range record of operator 9 follows the public paper the same way: 1000 x 3000 lies in
    // the user sizes' 1000-3000 x 1480-4320, 900 x 3000 does not.
    EXPECT_EQ(Rule_CheckRangeRecord(&ctx, nullptr, rangeOfUserSize(), &bits), 10);
    set(kCidCustomWidth, 900);
    EXPECT_EQ(Rule_CheckRangeRecord(&ctx, nullptr, rangeOfUserSize(), &bits), 9);
    EXPECT_EQ(bits, kPaperBitPaper);
    set(kCidPublicPaper, kA4);
    EXPECT_EQ(Rule_CheckRangeRecord(&ctx, nullptr, rangeOfUserSize(), &bits), 10);
}

TEST_F(Paper, TheSizeOperatorOfThePaperType) {
    set(kCidPaper, kUser1);
    WORD value = kLabels;
    DddItem item = sourceItem(8, &value);
    item.functionId = kCidPaperType;
    const struct {
        WORD type;
        WORD result, bits;
    } rows[] = {{kLabels, 9, kPaperBitPaper | kPaperBitPaperType}, {kPlain, 10, 0}};
    for (const auto& row : rows) {
        set(kCidPaperType, row.type);
        WORD bits = 0;
        EXPECT_EQ(Rule_CheckSizeOp(&ctx, nullptr, &item, &bits), row.result) << row.type;
        EXPECT_EQ(bits, row.bits);
    }
}

// Rule 9 holds two terms, one ended by connector 3, one by 4: labels or transparencies.
TEST_F(Paper, EitherTermOfThePaperTypeRule) {
    set(kCidPaper, kUser1);
    DddRule* r = rule(7, 9);
    ASSERT_EQ(r->conditions.count, 2);
    EXPECT_EQ(r->conditions.items[0].connector, 3);
    const struct {
        WORD type;
        WORD fires;
    } rows[] = {{kLabels, 1}, {24, 1}, {kPlain, 0}, {22, 0}};
    for (const auto& row : rows) {
        set(kCidPaperType, row.type);
        const SettingChange change{kCidPaperType, 3, nullptr};
        WORD bits = 0;
        EXPECT_EQ(Rule_EvalBody(0, 0, printer, &ctx, &change, nullptr, r, nullptr, nullptr, &bits), row.fires)
            << row.type;
        EXPECT_EQ(bits, row.fires ? kPaperBitPaper | kPaperBitPaperType : 0) << row.type;
    }
    set(kCidPaper, kA4);
    set(kCidPaperType, kLabels);
    const SettingChange change{kCidPaperType, 3, nullptr};
    EXPECT_EQ(Rule_EvalBody(0, 0, printer, &ctx, &change, nullptr, r, nullptr, nullptr, nullptr), 0);
    release(r);
}

// Rule 10: operator 9 on the user size's own option names the option's range record.
TEST_F(Paper, OperatorNineTakesTheRangeOfTheOptionBeingChosen) {
    const WORD user = kUser1;
    const SettingChange change{kCidPaper, 3, &user};
    DddValue* option = nullptr;
    WORD kind = 0;
    ASSERT_EQ(Ddd_QuerySetting(1, description->main, description->secondary, kCidPaper, &user, &kind, &option), kDddOk);
    DddRule* r = rule(7, 10);
    ASSERT_EQ(r->conditions.count, 1);
    const struct {
        WORD width, height;
        WORD result;
    } rows[] = {{1000, 3000, 0}, {900, 3000, 1}, {1480, 4320, 0}, {1000, 4321, 1}};
    for (const auto& row : rows) {
        set(kCidPaper, kUser1);
        setUserSize(0, row.width, row.height);
        WORD bits = 0;
        EXPECT_EQ(Rule_EvalCondition(&ctx, &change, &r->conditions.items[0].item, option, &bits), row.result)
            << row.width << " x " << row.height;
        EXPECT_EQ(bits, row.result ? kPaperBitPaper : 0);
    }
    release(r);
    (void)DddValue_Free(&option, -1);
}

struct GroupRow {
    const char* what;
    WORD rule;
    std::vector<std::pair<WORD, INT64>> state;
    WORD result;
    WORD bits;  // before: 0x4000, which a firing check keeps
};

class PaperGroups : public Paper, public ::testing::WithParamInterface<GroupRow> {};

TEST_P(PaperGroups, FireWhenThePaperDoesNotFit) {
    const GroupRow& row = GetParam();
    setUserSize(1, 2000, 4000);
    set(kCidPaper, kUser1);
    for (const auto& [id, value] : row.state) set(id, value);
    DddRule* r = rule(7, row.rule);
    ASSERT_NE(r, nullptr);
    WORD bits = 0x4000;
    const WORD group = r->flags & kRuleGroupMask;
    const WORD result = group == 0x1000 ? Rule_CheckCustomSize(0, &ctx, nullptr, r)
                                        : Rule_CheckGroup(0, &ctx, nullptr, r, &bits);
    EXPECT_EQ(result, row.result);
    if (group != 0x1000) {
        EXPECT_EQ(bits, row.bits);
    }
    release(r);
}

INSTANTIATE_TEST_SUITE_P(
    Model, PaperGroups,
    ::testing::Values(
        GroupRow{"source fits", 11, {{kCidSource, kBannerFeeder}}, 0, 0},
        GroupRow{"source too narrow", 11, {{kCidSource, kTray1}}, 1, 0x4000 | kPaperBitPaper | kPaperBitSource},
        GroupRow{"source without a range", 11, {{kCidSource, kTray2}}, 0, 0},
        GroupRow{"paper type, switch off", 12, {{kCidPaperType, kLabels}, {kCidPaperTypeCheck, 0}}, 0, 0},
        GroupRow{"paper type, switch on", 12, {{kCidPaperType, kLabels}}, 1, 0x4000 | 0x12},
        GroupRow{"paper type fits", 12, {{kCidPaperType, kPlain}}, 0, 0},
        GroupRow{"output bin fits", 4, {{kCidOutputBin, kFaceDown}}, 0, 0},
        GroupRow{"output bin too small", 4, {{kCidOutputBin, kBooklet}}, 1, 0x4000 | 0x22},
        GroupRow{"second paper fits", 14, {{kCidSecondPaper, kLegal}}, 0, 0},
        GroupRow{"second paper from the fixed source",
                 14,
                 {{kCidSecondPaper, kUser2}, {kCidFixedSource1, kMultipurpose}, {kCidFixedSource3, kMultipurpose}},
                 1,
                 0x4000 | 0x40 | 0x100 | 0x400},
        GroupRow{"third paper fits", 15, {{kCidThirdPaper, kA4}}, 0, 0},
        GroupRow{"third paper from the inserter",
                 15,
                 {{kCidThirdPaper, kLegal}, {kCidFixedSource2, kInserter}},
                 1,
                 0x4000 | 0x80 | 0x200},
        GroupRow{"third paper against the bin", 16, {{kCidThirdPaper, kA5}, {kCidOutputBin, kBooklet}}, 1,
                 0x4000 | 0xA0},
        GroupRow{"second paper against the bin", 17, {{kCidSecondPaper, kA5}, {kCidOutputBin, kBooklet}}, 1,
                 0x4000 | 0x60},
        GroupRow{"second paper fits the bin", 17, {{kCidSecondPaper, kA4}, {kCidOutputBin, kBooklet}}, 0, 0},
        GroupRow{"banner off", 18, {{kCidBanner, 0}, {kCidBannerSource, kTray1}}, 0, 0},
        GroupRow{"banner source fits", 18, {{kCidBanner, 1}, {kCidBannerSource, kMultipurpose}}, 0, 0},
        GroupRow{"banner source too narrow", 18, {{kCidBanner, 1}, {kCidBannerSource, kTray1}}, 1,
                 0x4000 | 0x802},
        GroupRow{"user size within its limits", 13, {}, 0, 0},
        GroupRow{"user size beyond its limits", 13, {{kCidUserWidth, 2500}}, 1, 0},
        GroupRow{"user size without a paper record", 13, {{kCidPaper, kUser2}}, 0, 0},
        GroupRow{"standard paper", 13, {{kCidPaper, kLegal}}, 0, 0}),
    [](const ::testing::TestParamInfo<GroupRow>& info) {
        std::string name;
        for (const char* p = info.param.what; *p; ++p)
            if (std::isalnum(static_cast<unsigned char>(*p))) name += *p;
        return name;
    });

TEST_F(Paper, TheModeFilterComesFirst) {
    set(kCidPaper, kUser1);
    set(kCidSource, kTray1);
    DddRule* r = rule(7, 11);
    r->flags |= kRuleSkipMode1;
    WORD bits = 0x4000;
    EXPECT_EQ(Rule_CheckGroup(1, &ctx, nullptr, r, &bits), 0);
    EXPECT_EQ(Rule_CheckGroup(0, &ctx, nullptr, r, &bits), 1);
    r->flags = WORD((r->flags & ~kRuleGroupMask) | 0x3C00);  // no such group
    EXPECT_EQ(Rule_CheckGroup(0, &ctx, nullptr, r, &bits), 0);
    EXPECT_EQ(bits, 0);
    release(r);
}

// Through the walk: rule 8 of the user sizes fires when the paper does not fit the chosen tray,
// and the record keeps the paper bits of the check.
TEST_F(Paper, TheWalkRecordsTheBitsOfAFiredSizeCheck) {
    const WORD user = kUser1;
    const SettingChange change{kCidPaper, 3, &user};
    const struct {
        WORD source;
        std::vector<WORD> fired;
        WORD bits;
    } rows[] = {{kTray1, {8}, kPaperBitPaper | kPaperBitSource}, {kMultipurpose, {}, 0}};
    for (const auto& row : rows) {
        set(kCidSource, row.source);
        Conflict c;
        EXPECT_EQ(Rule_EvalForSetting(0, printer, &ctx, &change, nullptr, nullptr, c.record, nullptr, nullptr, 0), 0);
        EXPECT_EQ(c.a(), row.fired) << row.source;
        EXPECT_EQ(c->paperBits, row.bits) << row.source;
        EXPECT_EQ(c->kind, row.fired.empty() ? 0 : 3) << "rule 8 asks before the source changes";
    }
}

// The custom size's rules 8 and 11 fire; 12 and 18 after them fit (or do not apply) and leave
// the bits of the rules that fired alone.
TEST_F(Paper, ALaterRuleThatFitsKeepsTheBitsOfTheRulesThatFired) {
    set(kCidCustomWidth, 1000);
    set(kCidCustomLength, 3000);
    set(kCidSource, kTray1);
    const WORD custom = kPaperCustom;
    const SettingChange change{kCidPaper, 3, &custom};
    Conflict c;
    EXPECT_EQ(Rule_EvalForSetting(0, printer, &ctx, &change, nullptr, nullptr, c.record, nullptr, nullptr, 0), 0);
    EXPECT_EQ(c.a(), (std::vector<WORD>{8, 11}));
    EXPECT_EQ(c->paperBits, kPaperBitPaper | kPaperBitSource);
}

TEST_F(Paper, SizesOfUserCustomAndStandardPapers) {
    set(kCidCustomWidth, 1200);
    set(kCidCustomLength, 2400);
    const struct {
        WORD code;
        int ok;
        WORD width, height;
    } rows[] = {{kUser1, 1, 1000, 3000}, {kPaperCustom, 1, 1200, 2400}, {kA4, 1, 2100, 2970},
                {kLegal, 1, 2159, 3556}, {4711, 0, 0, 0}};
    for (const auto& row : rows) {
        WORD w = 0, h = 0;
        EXPECT_EQ(SettingCtx_GetSize(&ctx, row.code, &w, &h), row.ok) << row.code;
        EXPECT_EQ(w, row.width);
        EXPECT_EQ(h, row.height);
    }
    WORD w = 0, h = 0;
    EXPECT_EQ(Setting_GetUserSize(&ctx, kA4, &w, &h), 0);
    EXPECT_EQ(Setting_GetUserSize(&ctx, 301, &w, &h), 1);  // the twentieth user size
    set(WORD(kCidUserWidth + 19), 1111);
    EXPECT_EQ(Setting_GetUserSize(&ctx, 301, &w, &h), 1);
    EXPECT_EQ(w, 1111);
}

TEST_F(Paper, PrintableSizes) {
    set(kCidCustomWidth, 1000);
    set(kCidCustomLength, 3000);
    setUserSize(1, 1500, 2500);
    const struct {
        WORD code;
        int result;
        WORD width, height;
    } rows[] = {{kA4, 0, 2100, 2970},           // a standard paper: its first size limit
                {kUser1, 0, 1000, 3000},        // its record's offsets are 0
                {kUser2, 0, 1500, 2500},        // no record: the size itself
                {kPaperCustom, 0, 916, 2916}};  // less both offset pairs of 42
    for (const auto& row : rows) {
        WORD w = 0xAAAA, h = 0xAAAA;
        EXPECT_EQ(Paper_GetPrintableDims(&ctx, row.code, &w, &h), row.result) << row.code;
        EXPECT_EQ(w, row.width) << row.code;
        EXPECT_EQ(h, row.height) << row.code;
    }
}

TEST_F(Paper, RangesOfSourcesAndBins) {
    WORD a = 0xAAAA, b = 0xAAAA, c = 0xAAAA, d = 0xAAAA;
    EXPECT_EQ(Setting_GetRangeOfRecord(description, 5, kBannerFeeder, &a, &b, &c, &d), 0);
    EXPECT_EQ(std::vector<WORD>({a, b, c, d}), (std::vector<WORD>{900, 1400, 1300, 4320}));
    EXPECT_EQ(Setting_GetRangeOfRecord(description, 6, kBooklet, &a, &b, &c, &d), 0);
    EXPECT_EQ(std::vector<WORD>({a, b, c, d}), (std::vector<WORD>{2100, 2794, 2159, 2970}));
    a = b = c = d = 7;
    EXPECT_EQ(Setting_GetRangeOfRecord(description, 5, kTray2, &a, &b, &c, &d), 7);
    EXPECT_EQ(std::vector<WORD>({a, b, c, d}), (std::vector<WORD>{7, 7, 7, 7}));  // untouched
    EXPECT_EQ(Setting_GetRangeOfRecord(description, 5, 4711, &a, &b, &c, &d), 1);
    EXPECT_EQ(Setting_GetRangeOfRecord(description, 10, kA4, &a, &b, &c, &d), 1);
}
