// The tips over the pages' pictures: the preview tools' texts built from the preview settings
// over a model that has the settings they name, the six areas placed over their anchor, and the
// tray tips' mask and areas over the M714e's paper sources.
#include "devopts_fixture.h"

#include <commctrl.h>

#include <filesystem>
#include <string>
#include <utility>

#include "ddd_access.h"
#include "dmatable.h"
#include "model_fixture.h"
#include "tool_tips.h"

using namespace devopts_fixture;

namespace {

constexpr INT32 kAnchor = 1100, kDevicePicture = 1187;

class Tips : public SheetOverPrinter {
protected:
    void SetUp() override {
        SheetOverPrinter::SetUp();
        if (HasFatalFailure()) return;
        namespace fs = std::filesystem;
        fs::copy_file(M714E_TIPS_MODEL, model_fixture::hostDriverDir() / "M714ETIPS.DDD",
                      fs::copy_options::overwrite_existing);
        tips = Ddd_OpenPath((std::u16string(model_fixture::kDriverDir) + u"M714ETIPS.DDD").c_str());
        ASSERT_NE(tips, nullptr);
        state.description = tips;
        anchor = CreateWindowExW(0, u"STATIC", u"", WS_CHILD | WS_VISIBLE, 10, 20, 80, 130, dialog,
                                 reinterpret_cast<HMENU>(INT_PTR(kAnchor)), nullptr, nullptr);
        ASSERT_NE(anchor, nullptr);
        event.dialog = dialog;
        event.hostKind = 1;
        event.description = tips;
        event.devmode = session->working.devmode;
        event.printerSettings = session->working.printerSettings;
    }
    void TearDown() override {
        (void)ToolButtons_Free(&state);
        (void)SheetState_FreeTrayTipInfo(&state);
        if (HWND tooltip = SheetState_GetTooltip(&state, 1)) DestroyWindow(tooltip);
        if (tips) Ddd_Close(tips);
        SheetOverPrinter::TearDown();
    }
    RECT toolRect(UINT_PTR id) {
        TTTOOLINFOW info{};
        info.cbSize = sizeof info;
        info.hwnd = dialog;
        info.uId = id;
        EXPECT_TRUE(SendMessageW(SheetState_GetTooltip(&state, 1), TTM_GETTOOLINFOW, 0, reinterpret_cast<LPARAM>(&info)));
        return info.rect;
    }
    std::u16string toolText(UINT_PTR id) {
        WCHAR text[kTrayTipChars] = {};
        TTTOOLINFOW info{};
        info.cbSize = sizeof info;
        info.hwnd = dialog;
        info.uId = id;
        info.lpszText = text;
        SendMessageW(SheetState_GetTooltip(&state, 1), TTM_GETTEXTW, kTrayTipChars, reinterpret_cast<LPARAM>(&info));
        return text;
    }
    // A setting of the working device mode, at the width the device mode keeps it.
    void setWorking(WORD id, UINT64 value) {
        WORD kind = 0;
        INT32 size = 0;
        UINT64 old = 0;
        ASSERT_EQ(DrvDmaGetValue(id, event.devmode, event.printerSettings, &kind, &size, &old), 0) << id;
        ASSERT_EQ(DrvDmaSetValue(id, event.devmode, event.printerSettings, kind, size, &value), 0) << id;
    }
    void setWorkingText(WORD id, const char16_t* text) {
        const WCHAR* p = text;
        ASSERT_EQ(DrvDmaSetValue(id, event.devmode, event.printerSettings, kDmaKindText,
                                 INT32(2 * std::char_traits<char16_t>::length(text) + 2), &p),
                  0)
            << id;
    }
    // A working device mode in which every tool has a part.
    void setFull() {
        for (auto [id, v] : {std::pair<WORD, UINT64>{7, 2}, {18, 1}, {332, 1}, {341, 5}, {448, 1}, {1313, 0}})
            setWorking(id, v);
        setWorkingText(297, u"DRAFT");
    }
    DddHandle* tips = nullptr;
    HWND anchor = nullptr;
    CtlEvent event{};
};

TEST_F(Tips, TheToolTextsSumUpTheirSettings) {
    ToolTextRecord records[kToolCount]{};
    setFull();
    ASSERT_EQ(ToolTexts_Build(dialog, event.devmode, records), 1);
    const std::u16string expected[kToolCount] = {u"Orientation: Landscape", u"Collate: On", u"Banner: On",
                                                 u"Stamp: DRAFT", u"Punch: 2 Holes", u"Toner Save: On"};
    for (int n = 0; n < kToolCount; ++n) {
        EXPECT_EQ(records[n].valid, 1u) << n;
        EXPECT_EQ(std::u16string(records[n].text), expected[n]) << n;
    }
    // Parts after the first come on lines of their own; a setting left at 0 has no part.
    setWorking(1296, 1);
    setWorking(448, 0);
    setWorking(1313, 1);
    ASSERT_EQ(ToolTexts_Build(dialog, event.devmode, records), 1);
    EXPECT_EQ(std::u16string(records[2].text), u"Check Media Type Sizes: On\nBanner: On");
    EXPECT_EQ(std::u16string(records[3].text), u"Stamp: DRAFT\nOverlay: On");
    EXPECT_EQ(records[5].valid, 0u);
    EXPECT_EQ(records[5].text[0], 0);
    // Without a sheet to read the settings through, every record is left cleared.
    HWND bare = CreateWindowExW(0, WC_DIALOG, u"", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(bare, nullptr);
    EXPECT_EQ(ToolTexts_Build(bare, event.devmode, records), 0);
    for (int n = 0; n < kToolCount; ++n) EXPECT_EQ(records[n].valid, 0u) << n;
    EXPECT_TRUE(DestroyWindow(bare));
}

TEST_F(Tips, TheSixAreasStandInTwoColumnsOverTheAnchor) {
    ASSERT_EQ(ToolButtons_Init(&event), 1);
    setFull();
    ASSERT_EQ(ToolButtons_Layout(&event, kAnchor), 1);
    RECT a{};
    ASSERT_TRUE(GetWindowRect(anchor, &a));
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&a), 2);
    for (int n = 0; n < kToolCount; ++n) {
        const RECT r = toolRect(kFirstToolId + n);
        EXPECT_EQ(r.left, a.left + (n / 4) * 34 + 2) << n;
        EXPECT_EQ(r.top, a.top + (n % 4) * 32) << n;
        EXPECT_EQ(r.right - r.left, 32) << n;
        EXPECT_EQ(r.bottom - r.top, 32) << n;
    }
}

TEST_F(Tips, ASettingMatchingNoChoiceLeavesItsToolWithoutATip) {
    ASSERT_EQ(ToolButtons_Init(&event), 1);
    setFull();
    ASSERT_EQ(ToolButtons_Layout(&event, kAnchor), 1);
    setWorking(448, 2);  // no toner-save choice has 2
    ASSERT_EQ(ToolButtons_Layout(&event, kAnchor), 1);
    for (int n = 0; n < kToolCount; ++n) {
        const RECT r = toolRect(kFirstToolId + n);
        EXPECT_EQ(r.right - r.left == 0, n == 5) << n;
    }
    EXPECT_EQ(state.toolTexts[5].valid, 0u);
    // The building stops at the first tool that fails: the tools after it have no tip either.
    setWorking(7, 9);
    ASSERT_EQ(ToolButtons_Layout(&event, kAnchor), 1);
    for (int n = 0; n < kToolCount; ++n) {
        const RECT r = toolRect(kFirstToolId + n);
        EXPECT_EQ(r.right - r.left, 0) << n;
    }
}

TEST_F(Tips, TheTrayMaskComesFromThePaperSources) {
    DWORD mask = 0;
    ASSERT_EQ(TrayTipInfo_LoadMask(description, &mask), 1);
    // Sources 1, 2, 4 and 3 of the M714e; its banner feeder, inserter and paper types add nothing.
    EXPECT_EQ(mask, 0x1u | 0x4u | 0x800u | 0x2u);
    EXPECT_EQ(TrayTipInfo_LoadMask(nullptr, &mask), 0);
}

TEST_F(Tips, ASourceWhoseValueReadsZeroGetsNoTip) {
    HWND picture = CreateWindowExW(0, u"STATIC", u"", WS_CHILD | WS_VISIBLE, 100, 20, 120, 90, dialog,
                                   reinterpret_cast<HMENU>(INT_PTR(kDevicePicture)), nullptr, nullptr);
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(TrayTipInfo_Create(dialog), 0) << "no page tooltip yet";
    ASSERT_EQ(ToolButtons_Init(&event), 1);
    ASSERT_EQ(TrayTipInfo_Create(dialog), 1);
    ASSERT_EQ(Tooltip_AddTrayTips(dialog), 1);
    for (WORD id : {4609, 4610, 4611, 4613}) {
        const DWORD zero = 0;
        ASSERT_EQ(DrvDmaSetValue(id, event.devmode, event.printerSettings, 1, 4, &zero), 0) << id;
    }
    ASSERT_EQ(TrayTipInfo_Layout(&event, dialog), 1);
    for (UINT_PTR tool : {1, 3, 2, 4}) {
        const RECT r = toolRect(tool);
        EXPECT_TRUE(r.right == r.left && r.bottom == r.top) << tool;
    }
}

TEST_F(Tips, ASourceWithPaperGetsItsAreaAndNamesItsPaper) {
    HWND picture = CreateWindowExW(0, u"STATIC", u"", WS_CHILD | WS_VISIBLE, 100, 20, 120, 90, dialog,
                                   reinterpret_cast<HMENU>(INT_PTR(kDevicePicture)), nullptr, nullptr);
    ASSERT_NE(picture, nullptr);
    ASSERT_EQ(ToolButtons_Init(&event), 1);
    ASSERT_EQ(TrayTipInfo_Create(dialog), 1);
    ASSERT_EQ(Tooltip_AddTrayTips(dialog), 1);
    for (WORD id : {4610, 4611, 4613}) setWorking(id, 0);
    setWorking(4609, 1);
    RECT p{};
    ASSERT_TRUE(GetWindowRect(picture, &p));
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&p), 2);
    // Tray 1's items: paper 1 feeds one way (item 2), 5 either way (item 3), 9 is not among them.
    const struct {
        UINT64 paper, orientation;
        const char16_t* tip;
    } cases[] = {
        {5, 1, u"Legal Portrait"},
        {5, 2, u"Legal Landscape"},
        {1, 2, u"Letter Landscape"},
        {1, 1, u"Letter"},  // against its feed: the paper setting's first choice
        {9, 1, u"Letter"},
    };
    for (const auto& c : cases) {
        setWorking(6145, c.paper);
        setWorking(6160, c.orientation);
        ASSERT_EQ(TrayTipInfo_Layout(&event, dialog), 1) << c.paper << " " << c.orientation;
        const RECT r = toolRect(1);
        EXPECT_EQ(r.left, p.left + 8);
        EXPECT_EQ(r.top, p.top + 40);
        EXPECT_EQ(r.right, p.left + 72);
        EXPECT_EQ(r.bottom, p.top + 52);
        EXPECT_EQ(toolText(1), c.tip) << c.paper << " " << c.orientation;
    }
    // The capability turns round which way a paper of item 2 must lie.
    state.capabilities[0] |= 0x80000000;
    for (const auto& [orientation, tip] : {std::pair<UINT64, std::u16string>{1, u"Letter Portrait"}, {2, u"Letter"}}) {
        setWorking(6145, 1);
        setWorking(6160, orientation);
        ASSERT_EQ(TrayTipInfo_Layout(&event, dialog), 1);
        EXPECT_EQ(toolText(1), tip) << orientation;
    }
    // The multipurpose tray names the entry of its own paper list.
    setWorking(4613, 1);
    setWorking(265, 20);
    ASSERT_EQ(TrayTipInfo_Layout(&event, dialog), 1);
    const RECT r = toolRect(4);
    EXPECT_TRUE(r.left == p.left + 80 && r.top == p.top + 30 && r.right == p.left + 110 && r.bottom == p.top + 40);
    EXPECT_EQ(toolText(4), u"Envelope #10");
    // A source with paper but no area in the description ends the layout.
    setWorking(4611, 1);
    EXPECT_EQ(TrayTipInfo_Layout(&event, dialog), 0);
}

}  // namespace
