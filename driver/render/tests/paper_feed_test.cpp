// Paper feed direction and the two-sided checks of trays and media, against the printer's own
// description (paper sources 1, 2 and 4, output bins 1 and 2, the flagged record of setting
// 388) and a variant whose manual tray allows two sides but whose flagged record does not.
#include <gtest/gtest.h>

#include <memory>

#include "module_fixture.h"
#include "paper_feed.h"

namespace {

using rendertest::kKindWord;
using rendertest::Module;

class Feed : public Module {
protected:
    void SetUp() override {
        Module::SetUp();
        if (HasFatalFailure()) return;
        pdev = std::make_unique<DrvPdev>();
        pdev->signature = pdev->signatureEnd = kPdevSignature;
        pdev->devmode = spooled.dm;
        pdev->printer = printer;
        pdev->ddd = description;
        pdev->dddMain = description->main;
        pdev->dddSecondary = description->secondary;
        pdev->pageState.pagesPerSheet = 1;
        pdev->pageState.output.paperCode = 9;
        pdev->pageState.output.trayFits = 1;
    }
    void setWord(WORD id, WORD value) {
        ASSERT_EQ(DrvDmaSetValue(id, &pdev->devmode, nullptr, kKindWord, 2, &value), 0) << id;
    }
    void setByte(WORD id, BYTE value) {
        ASSERT_EQ(DrvDmaSetValue(id, &pdev->devmode, nullptr, 8, 1, &value), 0) << id;
    }
    std::unique_ptr<DrvPdev> pdev;
};

}  // namespace

TEST(FeedPair, CodesAndPaperSizes) {
    struct Case {
        WORD paper, first, second;
        int direction;
    } cases[] = {
        {9, 0x0606, 0, 2},       {8, 0x0606, 0, 1},       {5, 0x0606, 0, 0},      {5, 0x0606, 0x0101, 1},
        {1, 0x0606, 0x0101, 2},  {283, 0x0606, 0, 2},     {282, 0x0606, 0, 1},    {9, 0x0101, 0x0303, 1},
        {9, 0x0202, 0, 1},       {9, 0x0303, 0x0101, 2},  {9, 0x0404, 0, 2},      {9, 0, 0x0404, 2},
        {9, 0x0505, 0x0202, 1},  {9, 0, 0, 0},
    };
    for (const auto& c : cases) {
        const WORD pair[2] = {c.first, c.second};
        EXPECT_EQ(PaperFeed_FromPair(c.paper, pair), c.direction) << c.paper << " " << c.first << " " << c.second;
    }
    EXPECT_EQ(PaperFeed_FromPair(9, nullptr), 0);
}

TEST(FeedPair, ExpectedDirection) {
    struct Case {
        DWORD landscape, source, pagesPerSheet;
        int value, expected;
    } cases[] = {
        {0, 0, 1, 0, 1}, {1, 0, 1, 0, 2}, {0, 0, 2, 0, 2}, {1, 0, 2, 0, 1}, {0, 0, 8, 0, 2},
        {0, 0, 32, 0, 1}, {0, 0, 4, 0, 1}, {0, 1, 2, 2, 2}, {1, 1, 1, 1, 1}, {1, 3, 2, 0, 2}, {0, 3, 2, 0, 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PaperFeed_Expected(c.landscape, c.source, c.pagesPerSheet, c.value), c.expected)
            << c.landscape << " " << c.source << " " << c.pagesPerSheet;
}

TEST_F(Feed, TrayRecordGivesFeedValueOrTrayNumber) {
    struct Case {
        WORD tray, paper;
        int value;
    } cases[] = {
        {1, 9, 1}, {1, 5, 3}, {1, 7, 6}, {2, 13, 5}, {2, 7, 2}, {4, 256, 9}, {3, 9, 2}, {6, 9, 0}, {0, 9, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(PaperFeed_TrayRecord(description, c.tray, &c.paper), c.value) << c.tray << " " << c.paper;
    const WORD a4 = 9;
    EXPECT_EQ(PaperFeed_TrayRecord(nullptr, 1, &a4), 0);
    EXPECT_EQ(PaperFeed_TrayRecord(description, 1, nullptr), 0);
}

TEST_F(Feed, TrayDirection) {
    struct Case {
        WORD paper, tray;
        BYTE setting438;
        int direction;
    } cases[] = {
        {9, 1, 0, 1},   // the record's value 1
        {5, 1, 0, 2},   // value 3 on a tray other than 4
        {7, 2, 0, 2},   // no item for the paper: tray 2 means long edge first
        {5, 4, 0, 1},   // value 3 on the manual tray: setting 438 decides
        {5, 4, 1, 2},
        {11, 1, 0, 0},  // value 4 gives nothing
        {9, 6, 0, 0},   // no record
    };
    for (const auto& c : cases)
        EXPECT_EQ(PaperFeed_FromTray(pdev.get(), c.paper, c.tray, c.setting438), c.direction) << c.paper << " " << c.tray;
    // Without a description the direction is unknown.
    DrvPdev none{};
    EXPECT_EQ(PaperFeed_FromTray(&none, 9, 1, 0), 0);
}

TEST_F(Feed, PageTurn) {
    struct Case {
        DWORD landscape;
        WORD pagesPerSheet, paper, first, tray;
        DWORD booklet;
        int turn;
    } cases[] = {
        {0, 1, 9, 0x0606, 1, 0, 1},  // portrait one-up, long edge first: turned
        {0, 2, 9, 0x0606, 1, 0, 0},  // two-up portrait is not
        {1, 1, 9, 0x0606, 1, 0, 0},
        {0, 1, 8, 0x0606, 1, 0, 0},
        {0, 1, 9, 0x0606, 1, 1, 0},  // a booklet counts two pages a sheet
        {0, 1, 5, 0x0606, 1, 0, 1},  // the pair gives nothing: the tray record's 3 means long edge
        {0, 1, 9, 0, 6, 0, 0},       // nothing known: no turn
        {0, 4, 7, 0, 2, 0, 1},
    };
    for (const auto& c : cases) {
        pdev->pageState.landscape = c.landscape;
        pdev->pageState.pagesPerSheet = c.pagesPerSheet;
        pdev->pageState.output.paperCode = c.paper;
        pdev->jobLayout.setting326 = c.first;
        pdev->jobLayout.setting344 = 0;
        pdev->jobLayout.booklet = c.booklet;
        pdev->currentTray = c.tray;
        EXPECT_EQ(Page_NeedsTurn(pdev.get()), c.turn) << c.landscape << " " << c.pagesPerSheet << " " << c.paper;
    }
    // An output paper of code 267 takes the document's paper.
    pdev->pageState.landscape = 0;
    pdev->pageState.pagesPerSheet = 1;
    pdev->jobLayout.booklet = 0;
    pdev->jobLayout.setting326 = 0x0606;
    pdev->pageState.output.paperCode = 267;
    pdev->pageState.document.paperCode = 9;
    EXPECT_EQ(Page_NeedsTurn(pdev.get()), 1);
    pdev->pageState.document.paperCode = 8;
    EXPECT_EQ(Page_NeedsTurn(pdev.get()), 0);
    EXPECT_EQ(Page_NeedsTurn(nullptr), 0);
}

TEST_F(Feed, TrayFlags) {
    struct Case {
        WORD value, kind;
        int allows;
    } cases[] = {
        {1, kRecordOfTray, 1}, {4, kRecordOfTray, 0}, {6, kRecordOfTray, 1},  // no record: allowed
        {3, kRecordOfBin, 0},  {2, kRecordOfBin, 1},  {1, kRecordOfBin, 1},  {1, kRecordOfFlagged, 1},
    };
    for (const auto& c : cases) EXPECT_EQ(Tray_FlagAllows(pdev.get(), c.value, c.kind), c.allows) << c.value << " " << c.kind;
}

TEST_F(Feed, DuplexTrayAndMedium) {
    struct Case {
        WORD tray;
        DWORD fits;
        WORD medium;
        int allows;
    } cases[] = {
        {7, 0, 0, 0}, {7, 1, 0, 1}, {7, 1, 3, 0}, {7, 1, 2, 1},  // automatic tray: the paper must fit
        {4, 1, 0, 0},                                            // the manual tray's record says no
        {1, 0, 0, 1}, {1, 1, 3, 0}, {2, 1, 2, 1}, {0, 1, 0, 1}, {0, 1, 3, 0},
    };
    for (const auto& c : cases) {
        pdev->pageState.output.trayFits = c.fits;
        setWord(266, c.medium);
        EXPECT_EQ(Duplex_TrayAllows(pdev.get(), &pdev->pageState.output, c.tray), c.allows)
            << c.tray << " " << c.fits << " " << c.medium;
    }
    EXPECT_EQ(Duplex_TrayAllows(nullptr, &pdev->pageState.output, 1), 0);
}

namespace {

// The variant: the manual tray allows two sides, the flagged record does not.
class FeedVariant : public Feed {
protected:
    void SetUp() override {
        model = M714E_FEED_VARIANT_DDD;
        Feed::SetUp();
    }
};

}  // namespace

TEST_F(FeedVariant, ManualTrayNeedsFitAndFlaggedRecord) {
    setWord(266, 0);
    pdev->pageState.output.trayFits = 0;
    EXPECT_EQ(Duplex_TrayAllows(pdev.get(), &pdev->pageState.output, 4), 0);
    pdev->pageState.output.trayFits = 1;
    setWord(388, 1);  // the flagged record 1, whose flag is clear
    EXPECT_EQ(Duplex_TrayAllows(pdev.get(), &pdev->pageState.output, 4), 0);
    setWord(388, 9);  // no such record: nothing against it
    EXPECT_EQ(Duplex_TrayAllows(pdev.get(), &pdev->pageState.output, 4), 1);
    // The flagged record speaks for the manual tray alone.
    setWord(388, 1);
    EXPECT_EQ(Duplex_TrayAllows(pdev.get(), &pdev->pageState.output, 1), 1);
}
