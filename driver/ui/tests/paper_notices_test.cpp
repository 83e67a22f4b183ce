// The papers' user margins over the M714e printer: the fit test along each axis and orientation,
// a paper-size edit against the stored margins, the notice name of a user paper, and the notices
// collected for a device mode (none due, and a margin reset with its notice).
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "constraint_fixture.h"
#include "drvmem.h"
#include "paper_notices.h"
#include "constraint_ids.h"
#include "setting_names.h"

using namespace constraint_fixture;

namespace {

constexpr WORD kA4 = 9;            // 2100 x 2970
constexpr WORD kFirstUserPaper = 262;
constexpr WORD kMarginStore = 463;

class Margins : public ModelSettings {
protected:
    void SetUp() override {
        ModelSettings::SetUp();
        if (HasFatalFailure()) return;
        resources = LoadLibraryW(u"pelmorir.dll");
        ASSERT_NE(resources, nullptr);
    }
    void TearDown() override {
        if (resources) FreeLibrary(resources);
        ModelSettings::TearDown();
    }
    int fits(WORD orientation, int axis, LONG s0, LONG s1, LONG s2, LONG s3) {
        set(kFidOrientation, orientation);
        PaperMargin record{};
        EXPECT_EQ(MarginRect_Set(&record, kMarginAllSides, s0, s1, s2, s3), 1);
        return PaperMargin_CheckFits(printer, &ctx, kA4, axis, &record, 0, nullptr, 0, 0);
    }
    HMODULE resources = nullptr;
};

TEST_F(Margins, TwoMarginsMustLeaveRoomAlongTheirAxis) {
    struct Case {
        WORD orientation;
        int axis;
        LONG sides[4];
        int result;
    };
    const Case cases[] = {
        {1, 0, {1000, 0, 1000, 0}, 1},      // 2000 across a width of 2100
        {1, 0, {1050, 0, 1050, 0}, -1},     // 2100 is not smaller
        {1, 1, {0, 1400, 0, 1400}, 1},      // along the length of 2970
        {1, 1, {0, 1500, 0, 1500}, -1},
        {2, 1, {1050, 0, 1050, 0}, 1},      // landscape: the same sides count against the length
        {2, 0, {1050, 0, 1050, 0}, 1},      // ... and the width takes sides 1 and 3
        {2, 0, {0, 1050, 0, 1050}, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(fits(c.orientation, c.axis, c.sides[0], c.sides[1], c.sides[2], c.sides[3]), c.result)
            << c.orientation << " " << c.axis << " " << c.sides[0] << " " << c.sides[1];
    PaperMargin record{};
    EXPECT_EQ(PaperMargin_CheckFits(printer, &ctx, kA4, 2, &record, 0, nullptr, 0, 0), 0);
    EXPECT_EQ(PaperMargin_CheckFits(printer, &ctx, kA4, 0, nullptr, 0, nullptr, 0, 0), 0);
}

TEST_F(Margins, ASizeEditNarrowerThanTheStoredMarginsDoesNotFit) {
    set(kFidOrientation, 1);
    // The stored margins are the defaults of 4.6 mm a side.
    EXPECT_EQ(PaperMargin_CheckFits(printer, &ctx, kA4, 0, nullptr, 80, nullptr, 0, 1), -1);
    EXPECT_EQ(PaperMargin_CheckFits(printer, &ctx, kA4, 0, nullptr, 92, nullptr, 0, 1), -1);
    EXPECT_EQ(PaperMargin_CheckFits(printer, &ctx, kA4, 0, nullptr, 93, nullptr, 0, 1), 1);
    // The same through the paper-size control of a page.
    CtlEvent event{};
    event.devmode = dm.get();
    event.printerSettings = pd.get();
    event.description = description;
    set(kMarginStore, 0);
    EXPECT_EQ(PaperMargin_SetFromControl(&event, nullptr, kA4, 0, 80, 1), -1);
    EXPECT_EQ(PaperMargin_SetFromControl(&event, nullptr, kA4, 1, 2000, 1), 1);
    PaperMargin record{};
    ASSERT_EQ(MarginRect_Set(&record, kMarginAllSides, 1000, 0, 1000, 0), 1);
    EXPECT_EQ(PaperMargin_SetFromControl(&event, &record, kA4, 2, 1100, 0), -1);  // 1000 + 1100 on 2100
    EXPECT_EQ(PaperMargin_SetFromControl(&event, &record, kA4, 2, 1099, 0), 1);
    EXPECT_EQ(PaperMargin_SetFromControl(nullptr, &record, kA4, 2, 1, 0), 0);
}

TEST_F(Margins, RecordsSetAndReadBySide) {
    PaperMargin record{};
    ASSERT_EQ(MarginRect_Set(&record, kMarginAllSides, 1, 2, 3, 4), 1);
    ASSERT_EQ(MarginRect_Set(&record, 2, 10, 20, 30, 40), 1);
    LONG a = 0, b = 0, c = 0, d = 0;
    ASSERT_EQ(MarginRect_Get(&record, kMarginAllSides, &a, &b, &c, &d), 1);
    EXPECT_EQ((std::vector<LONG>{a, b, c, d}), (std::vector<LONG>{1, 2, 30, 4}));
    c = 0;
    ASSERT_EQ(MarginRect_Get(&record, 2, nullptr, nullptr, &c, nullptr), 1);
    EXPECT_EQ(c, 30);
}

TEST_F(Margins, AUserPapersNameCarriesItsSize) {
    setText(WORD(5929), u"Custom3");
    set(WORD(5889), 1000);
    set(WORD(5909), 1480);
    WCHAR text[256] = {};
    ASSERT_EQ(Paper_NameText(resources, &ctx, kFirstUserPaper, text, 256), 1);
    EXPECT_EQ(std::u16string(text), u"Custom3 (100 x 148mm) (margins reset)");
    EXPECT_EQ(Paper_NameText(resources, &ctx, 4444, text, 256), 0);  // neither a record nor a slot
}

TEST_F(Margins, NothingDueGivesNoPair) {
    TextPair* pair = reinterpret_cast<TextPair*>(1);
    EXPECT_EQ(Settings_CollectNotices(resources, printer, description, dm.get(), nullptr, pd.get(), nullptr, 0, 0, -3,
                                      nullptr, nullptr, &pair), 1);
    EXPECT_EQ(pair, nullptr);
    // Without a dialog the printer's margin array keeps no margin check.
    set(kMarginStore, 0);
    EXPECT_EQ(Settings_CollectNotices(resources, printer, description, dm.get(), nullptr, pd.get(), nullptr, 0, 1, -3,
                                      nullptr, nullptr, &pair), 1);
    EXPECT_EQ(pair, nullptr);
}

TEST_F(Margins, TheDefaultsOfAFreshDeviceModeGiveNoNotice) {
    // The custom paper's default size is one its default margins fit, in either store.
    EXPECT_GT(get(kCidCustomWidth), 0u);
    EXPECT_GT(get(kCidCustomLength), 0u);
    for (UINT64 store : {0, 1}) {
        SCOPED_TRACE(store);
        set(kMarginStore, store);
        WORD list[kPaperListSlots] = {};
        EXPECT_EQ(PaperMargin_CheckAllPapers(printer, &ctx, int(store), list), 1);
        EXPECT_EQ(list[0], 0);
        TextPair* pair = reinterpret_cast<TextPair*>(1);
        EXPECT_EQ(Settings_CollectNotices(resources, printer, description, dm.get(), nullptr, pd.get(), nullptr, 0, 1,
                                          -3, nullptr, nullptr, &pair),
                  1);
        EXPECT_EQ(pair, nullptr);
    }
}

TEST_F(Margins, AUserPaperTooSmallForItsMarginsIsResetWithANotice) {
    // The first user paper only 8 mm wide: the stored 4.6 mm a side no longer fit.
    set(kCidCustomWidth, 2100);  // the custom paper of the device mode fits
    set(kCidCustomLength, 2970);
    setText(WORD(5929), u"Label");
    set(WORD(5889), 80);
    set(WORD(5909), 1480);
    set(kFidOrientation, 1);
    set(kMarginStore, 1);  // the user's registry
    WORD list[kPaperListSlots] = {};
    ASSERT_EQ(PaperMargin_CheckAllPapers(printer, &ctx, 1, list), -1);
    EXPECT_EQ(list[0], kFirstUserPaper);
    TextPair* pair = nullptr;
    ASSERT_EQ(Settings_CollectNotices(resources, printer, description, dm.get(), nullptr, pd.get(), nullptr, 0, 1, -3,
                                      nullptr, nullptr, &pair), 1);
    ASSERT_NE(pair, nullptr);
    SHORT status = 0;
    const WCHAR* first = TextPair_Get(pair, 0, &status);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(std::u16string(first), u"Label (8 x 148mm) (margins reset): 4.6 mm");
    EXPECT_EQ(TextPair_Get(pair, 1, &status), nullptr);  // the second notice is the paper check's
    EXPECT_EQ(TextPair_Free(&pair), 1);
    EXPECT_EQ(get(kMarginStore), 1);
}

TEST_F(Margins, ConflictAndMarginResetShareTheFirstNoticeThePaperCheckTheSecond) {
    set(kCidCustomWidth, 2100);
    set(kCidCustomLength, 2970);
    setText(WORD(5929), u"Label");
    set(WORD(5889), 80);  // the first user paper too narrow for its margins
    set(WORD(5909), 1480);
    set(kFidOrientation, 1);
    set(kMarginStore, 1);
    set(kCidPublicPaper, 70);  // a paper the printer does not have: a conflict
    set(kCidLayout, 0);        // and a layout the paper check notices
    set(kCidLayoutKind, 1);
    set(kCidTrayBit, 1);
    set(kCidPoster, 0x0202);
    const DWORD units[2] = {0, 0};
    TextPair* pair = nullptr;
    ASSERT_EQ(Settings_CollectNotices(resources, printer, description, dm.get(), nullptr, pd.get(), nullptr,
                                      kNoticeConstraints | kNoticePaperCheck, 1, 712, units, nullptr, &pair), 1);
    ASSERT_NE(pair, nullptr);
    SHORT status = 0;
    const WCHAR* first = TextPair_Get(pair, 0, &status);
    const WCHAR* second = TextPair_Get(pair, 1, &status);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    const std::u16string conflictAndMargins = first, paper = second;
    const size_t margins = conflictAndMargins.find(u"Label (8 x 148mm) (margins reset): 4.6 mm");
    ASSERT_NE(margins, std::u16string::npos) << std::string(conflictAndMargins.begin(), conflictAndMargins.end());
    EXPECT_GT(margins, 0u) << "the conflict's text comes first";
    EXPECT_NE(paper.find(u"Poster: 2 x 2"), std::u16string::npos) << std::string(paper.begin(), paper.end());
    EXPECT_EQ(paper.find(u"margins reset"), std::u16string::npos);
    EXPECT_EQ(TextPair_Free(&pair), 1);
}

}  // namespace
