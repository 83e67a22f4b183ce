// The scan dialog's Basic Scanning and Image Options pages in the test's own process beside the
// source's module, driven as a user drives them: resolutions typed and refused, clamped or
// snapped for the image type, the scale check bringing both values back, the sources of 48-bit
// colour, favourites loaded, deleted and reset to the defaults, and the options' enabled states,
// pictures and the size a quarter turn gives.
#include <twain.h>
#include <windows.h>
#include <wingdi.h>
#include <winuser.h>
#include <commctrl.h>
#include <htmlhelp.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "dialog_helpers.h"
#include "image_filter_binding.h"
#include "in_process_source.h"
#include "plat_shell.h"
#include "plat_ui.h"
#include "preview_control.h"
#include "plat_ui_testing.h"
#include "registry_settings.h"
#include "scan_dialog.h"
#include "scan_pages.h"
#include "scan_settings.h"
#include "settings_dialogs.h"
#include "source_session.h"
#include "test_command.h"
#include "transfer_settings.h"
#include "tone_curves.h"
#include "twainsource_ids.h"
#include "win/plat.h"
#include "wtext.h"

namespace m714e::test {
namespace {

using namespace twainsource;
namespace ui = plat::ui::testing;

// The scan dialog made in-process, its settings first stored as DefaultScanMode when asked.
class PageTest : public InProcessSourceTest {
protected:
    void TearDown() override {
        close();
        InProcessSourceTest::TearDown();
    }
    void open(void (*change)(ScanSettings&) = nullptr) {
        if (change) {
            ScanSettings s{};
            InitialiseScanSettings(s);
            change(s);
            ASSERT_TRUE(SaveDefaultScanMode(s));
        }
        dialog = CreateScanDialog(Session(), nullptr);
        ASSERT_NE(dialog, nullptr);
    }
    // The dialog open on page `tab`, the page found by one of its controls.
    void openPage(int tab, int control, void (*change)(ScanSettings&) = nullptr) {
        open(change);
        if (HasFatalFailure()) return;
        ASSERT_TRUE(ui::clickTab(GetDlgItem(dialog, IDC_SCAN_TABS), tab));
        HWND found = ui::findById(dialog, control);
        ASSERT_NE(found, nullptr);
        page = GetParent(found);
        ASSERT_TRUE(IsWindowVisible(page));
    }
    void close() {
        DestroyScanDialog(Session());
        dialog = page = nullptr;
    }
    // The pixels of the control's place in a picture of the dialog.
    std::vector<uint32_t> pixelsOf(int id) {
        const plat::ui::WindowPicture p = plat::ui::renderWindow(dialog);
        RECT r{}, window{};
        GetWindowRect(item(id), &r);
        GetWindowRect(dialog, &window);
        std::vector<uint32_t> out;
        for (LONG y = r.top - window.top; y < r.bottom - window.top; ++y)
            for (LONG x = r.left - window.left; x < r.right - window.left; ++x)
                out.push_back(p.pixels[size_t(y) * size_t(p.width) + size_t(x)]);
        return out;
    }
    HWND item(int id) { return GetDlgItem(page, id); }
    WString dialogText(int id) { return ui::textOf(GetDlgItem(dialog, id)); }
    ScanSettings& s() { return DialogSettings(); }
    HWND dialog = nullptr, page = nullptr;
};

// ---- The Basic Scanning page ----

class BasicPageTest : public PageTest {
protected:
    void SetUp() override {
        PageTest::SetUp();
        if (!HasFatalFailure()) openBasic();
    }
    void openBasic() { openPage(0, IDC_BASIC_RESOLUTION); }
    // The row of a list showing `shown`.
    int rowOf(int id, const WCHAR* shown) {
        return int(SendMessageW(item(id), CB_FINDSTRINGEXACT, WPARAM(-1), reinterpret_cast<LPARAM>(shown)));
    }
    void choose(int id, const WCHAR* shown) {
        const int row = rowOf(id, shown);
        ASSERT_GE(row, 0) << "no row " << id;
        ASSERT_TRUE(ui::choose(item(id), row));
    }
    // The user types into a field and leaves it for the image type list.
    void typeAndLeave(int id, const WCHAR* text) {
        SendMessageW(item(id), CB_SETEDITSEL, 0, MAKELPARAM(0, -1));
        ASSERT_TRUE(ui::type(item(id), text));
        SetFocus(item(IDC_BASIC_TYPE));
    }
    std::vector<WString> warnings() {
        std::vector<WString> texts;
        for (const auto& call : plat::ui::messageBoxCalls()) texts.push_back(call.text);
        return texts;
    }
};

constexpr const WCHAR* kBlackMessage = WTEXT("Black is selected in Image Type, cannot input any value in Resolution.");
constexpr const WCHAR* kRangeMessage = WTEXT("The Resolution is invalid. The value shall be set between 50 to 9600 dpi.");
constexpr const WCHAR* k48BitMessage =
    WTEXT("The Resolution is invalid. The value shall be select 150 or 300 and 600 dpi.");
constexpr const WCHAR* kScaleMessage =
    WTEXT("The Resolution is out of range. \nResolution and Reduce / Enlarge will be reset to the previous values.");

TEST_F(BasicPageTest, ATypedResolutionIsTakenRefusedOrClampedForItsImageType) {
    const struct {
        const WCHAR* type;
        const WCHAR* typed;
        const WCHAR* warning;  // null: none
        LONG resolution;
    } kCases[] = {{WTEXT("Black (Line Art)"), WTEXT("500"), kBlackMessage, 300},
                  {WTEXT("Black (Error Diffusion)"), WTEXT("200"), nullptr, 200},
                  {WTEXT("24-bit Full Color"), WTEXT("20"), kRangeMessage, 50},
                  {WTEXT("24-bit Full Color"), WTEXT("9999"), kRangeMessage, 9600},
                  {WTEXT("8-bit Grayscale"), WTEXT("500"), nullptr, 500},
                  {WTEXT("48-bit Full Color"), WTEXT("500"), k48BitMessage, 300},
                  {WTEXT("24-bit Full Color"), WTEXT(""), nullptr, 300}};
    for (const auto& c : kCases) {
        SCOPED_TRACE(plat::toUtf8(c.type) + " " + plat::toUtf8(c.typed));
        ASSERT_TRUE(ui::click(item(IDC_PAGE_DEFAULTS)));
        choose(IDC_BASIC_TYPE, c.type);
        plat::ui::ScriptedMessageBoxes boxes({IDOK});
        typeAndLeave(IDC_BASIC_RESOLUTION, c.typed);
        EXPECT_EQ(warnings(), c.warning ? std::vector<WString>{c.warning} : std::vector<WString>{});
        EXPECT_EQ(s().resolutionX, c.resolution);
        EXPECT_EQ(ui::textOf(item(IDC_BASIC_RESOLUTION)), plat::fromUtf8(std::to_string(c.resolution)));
        if (c.warning) { EXPECT_EQ(GetFocus(), item(IDC_BASIC_RESOLUTION)) << "a corrected field keeps the focus"; }
    }
}

TEST_F(BasicPageTest, ChoosingABlackTypeSnapsTheResolutionToTheBlackList) {
    plat::ui::ScriptedMessageBoxes boxes({});
    const struct {
        const WCHAR* typed;
        LONG snapped;
    } kCases[] = {{WTEXT("500"), 400}, {WTEXT("60"), 75}, {WTEXT("4800"), 600}, {WTEXT("300"), 300}};
    for (const auto& c : kCases) {
        SCOPED_TRACE(plat::toUtf8(c.typed));
        ASSERT_TRUE(ui::click(item(IDC_PAGE_DEFAULTS)));
        typeAndLeave(IDC_BASIC_RESOLUTION, c.typed);
        choose(IDC_BASIC_TYPE, WTEXT("Black (Line Art)"));
        EXPECT_EQ(s().resolutionX, c.snapped);
        EXPECT_EQ(ui::textOf(item(IDC_BASIC_RESOLUTION)), plat::fromUtf8(std::to_string(c.snapped)));
        EXPECT_EQ(SendMessageW(item(IDC_BASIC_RESOLUTION), CB_GETCOUNT, 0, 0), 7) << "the black list";
        EXPECT_FALSE(IsWindowEnabled(item(IDC_BASIC_SCALE)));
        EXPECT_FALSE(IsWindowEnabled(item(IDC_BASIC_EXPOSURE))) << "only for error diffusion";
    }
    EXPECT_TRUE(warnings().empty());
}

TEST_F(BasicPageTest, TheScaledResolutionMustStayWithinTheRangeOrBothValuesComeBack) {
    plat::ui::ScriptedMessageBoxes boxes({IDOK});
    choose(IDC_BASIC_SCALE, WTEXT("400"));
    EXPECT_EQ(s().scalePercent, 400);
    typeAndLeave(IDC_BASIC_RESOLUTION, WTEXT("2400"));
    EXPECT_TRUE(warnings().empty()) << "2400 dpi at 400 percent is 9600";
    EXPECT_EQ(s().resolutionX, 2400);
    typeAndLeave(IDC_BASIC_RESOLUTION, WTEXT("2401"));
    EXPECT_EQ(warnings(), std::vector<WString>{kScaleMessage});
    EXPECT_EQ(s().resolutionX, 2400);
    EXPECT_EQ(s().scalePercent, 400);
    EXPECT_EQ(ui::textOf(item(IDC_BASIC_RESOLUTION)), WTEXT("2400"));
    EXPECT_EQ(ui::textOf(item(IDC_BASIC_SCALE)), WTEXT("400"));
    // A scale typed outside 25 to 400 percent is refused and the previous one shown.
    plat::ui::clearMessageBoxCalls();
    typeAndLeave(IDC_BASIC_SCALE, WTEXT("401"));
    EXPECT_EQ(warnings(), std::vector<WString>{kScaleMessage});
    EXPECT_EQ(s().scalePercent, 400);
    EXPECT_EQ(ui::textOf(item(IDC_BASIC_SCALE)), WTEXT("400"));
    // The page is valid for Scan again once the fields hold what they show.
    SendMessageW(page, SCM_VALIDATE, 0, 0);
    EXPECT_EQ(GetWindowLongPtrW(page, DWLP_MSGRESULT), 1);
}

TEST_F(BasicPageTest, ThePagesListsShowTheSourcesPointerAndNoOtherListDoes) {
    const HCURSOR own = LoadCursorW(source, MAKEINTRESOURCEW(IDC_CURSOR_BUSY));
    ASSERT_NE(own, nullptr);
    for (int id : {IDC_BASIC_RESOLUTION, IDC_BASIC_SCALE, IDC_BASIC_TYPE}) {
        SetCursor(nullptr);
        ASSERT_TRUE(ui::moveMouse(item(id), 4, 4));
        EXPECT_EQ(GetCursor(), own) << id;
    }
    SetCursor(nullptr);
    ASSERT_TRUE(ui::moveMouse(GetDlgItem(dialog, IDC_SCAN_UNITS), 4, 4));
    EXPECT_NE(GetCursor(), own) << "the dialog's own unit list keeps its class's pointer";
}

TEST_F(BasicPageTest, AResolutionBelow100ForcesOneHundredPercentAndLocksTheScale) {
    plat::ui::ScriptedMessageBoxes boxes({});
    choose(IDC_BASIC_SCALE, WTEXT("200"));
    EXPECT_TRUE(IsWindowEnabled(item(IDC_BASIC_SCALE)));
    choose(IDC_BASIC_RESOLUTION, WTEXT("75"));
    EXPECT_EQ(s().resolutionX, 75);
    EXPECT_EQ(s().scalePercent, 100);
    EXPECT_EQ(ui::textOf(item(IDC_BASIC_SCALE)), WTEXT("100"));
    EXPECT_FALSE(IsWindowEnabled(item(IDC_BASIC_SCALE)));
    choose(IDC_BASIC_RESOLUTION, WTEXT("100"));
    EXPECT_TRUE(IsWindowEnabled(item(IDC_BASIC_SCALE)));
    EXPECT_TRUE(warnings().empty());
}

TEST_F(BasicPageTest, FortyEightBitColourHasOnlyTheGlass) {
    SCROLLINFO glass{sizeof glass, SIF_RANGE, 0, 0, 0, 0, 0}, feeder = glass;
    ASSERT_TRUE(GetScrollInfo(s().previewWindow, SB_VERT, &glass));
    choose(IDC_BASIC_SOURCE, WTEXT("Document Feeder"));
    EXPECT_EQ(s().scanSource, 2);
    EXPECT_EQ(s().scanArea.bottom - s().scanArea.top, 13200);
    ASSERT_TRUE(GetScrollInfo(s().previewWindow, SB_VERT, &feeder));
    EXPECT_GT(feeder.nMax, glass.nMax) << "the preview laid out for the feeder's longer bed";
    choose(IDC_BASIC_TYPE, WTEXT("48-bit Full Color"));
    EXPECT_EQ(s().scanSource, 0);
    EXPECT_EQ(SendMessageW(item(IDC_BASIC_SOURCE), CB_GETCOUNT, 0, 0), 1);
    EXPECT_EQ(ui::textOf(item(IDC_BASIC_SOURCE)), WTEXT("Document Glass"));
    EXPECT_EQ(SendMessageW(item(IDC_BASIC_RESOLUTION), CB_GETCOUNT, 0, 0), 3) << "600, 300 and 150";
    EXPECT_FALSE(IsWindowEnabled(item(IDC_BASIC_FAVOURITES)));
    // The source picture steps through the sources of the type: back to the other types, the feeder again.
    choose(IDC_BASIC_TYPE, WTEXT("24-bit Full Color"));
    ASSERT_TRUE(ui::click(item(IDC_BASIC_SOURCE_PICTURE)));
    EXPECT_EQ(s().scanSource, 2);
    EXPECT_EQ(ui::textOf(item(IDC_BASIC_SOURCE)), WTEXT("Document Feeder"));
}

TEST_F(BasicPageTest, AFavouriteLoadedUnderMemoryTransferLosesRotationAndFlip) {
    ScanSettings f{};
    InitialiseScanSettings(f);
    std::strcpy(f.favouriteName, "Turned");
    f.rotation = 1;
    f.flipVertical = 1;
    f.imageType = kTypeGray;
    f.resolutionX = f.resolutionY = 200;
    ASSERT_TRUE(SaveFavourite(f, 1));
    const struct {
        TW_UINT16 mechanism;
        bool warned;
    } kCases[] = {{TWSX_MEMORY, true}, {TWSX_NATIVE, false}};
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.mechanism);
        close();
        Session().settings.xferMech = c.mechanism;
        openBasic();
        ASSERT_EQ(SendMessageW(item(IDC_BASIC_FAVOURITES), CB_GETCOUNT, 0, 0), 2);
        EXPECT_FALSE(IsWindowEnabled(item(IDC_BASIC_DELETE))) << "nothing to delete on Scanner Defaults";
        plat::ui::ScriptedMessageBoxes boxes({IDOK});
        choose(IDC_BASIC_FAVOURITES, WTEXT("Turned"));
        EXPECT_EQ(warnings(), c.warned ? std::vector<WString>{WTEXT("The Image Rotation and Flip Vertical functions are "
                                                                    "not applied in the application currently being used.")}
                                       : std::vector<WString>{});
        EXPECT_EQ(s().favouriteIndex, 1);
        EXPECT_EQ(s().imageType, kTypeGray);
        EXPECT_EQ(s().resolutionX, 200);
        EXPECT_EQ(s().rotation, c.warned ? 0 : 1);
        EXPECT_EQ(s().flipVertical, c.warned ? 0 : 1);
        EXPECT_EQ(ui::textOf(item(IDC_BASIC_TYPE)), WTEXT("8-bit Grayscale"));
        EXPECT_TRUE(IsWindowEnabled(item(IDC_BASIC_DELETE)));
    }
}

TEST_F(BasicPageTest, DefaultsResetsEverySettingAndDeletingAFavouriteToo) {
    ScanSettings f{};
    InitialiseScanSettings(f);
    std::strcpy(f.favouriteName, "Kept");
    ASSERT_TRUE(SaveFavourite(f, 1));
    close();
    openBasic();
    plat::ui::ScriptedMessageBoxes boxes({IDYES});
    choose(IDC_BASIC_TYPE, WTEXT("Black (Error Diffusion)"));
    ASSERT_TRUE(ui::click(item(IDC_BASIC_EXPOSURE)));
    choose(IDC_BASIC_RESOLUTION, WTEXT("600"));
    choose(IDC_BASIC_SOURCE, WTEXT("Document Feeder"));
    ScanSettings& s = DialogSettings();
    EXPECT_EQ(s.autoExposure, 1);
    s.rotation = 3;
    s.negative = 1;
    s.threshold = 7;
    ScanSettings expected = s;
    ResetScanSettings(expected);
    const auto same = [&] {
        EXPECT_EQ(s.imageType, expected.imageType);
        EXPECT_EQ(s.resolutionX, expected.resolutionX);
        EXPECT_EQ(s.scalePercent, expected.scalePercent);
        EXPECT_EQ(s.autoExposure, expected.autoExposure);
        EXPECT_EQ(s.scanSource, expected.scanSource);
        EXPECT_EQ(s.rotation, expected.rotation);
        EXPECT_EQ(s.negative, expected.negative);
        EXPECT_EQ(s.threshold, expected.threshold);
        EXPECT_EQ(std::memcmp(&s.scanArea, &expected.scanArea, sizeof(RECT)), 0);
        EXPECT_EQ(ui::textOf(item(IDC_BASIC_TYPE)), WTEXT("24-bit Full Color"));
        EXPECT_EQ(ui::textOf(item(IDC_BASIC_RESOLUTION)), WTEXT("300"));
        EXPECT_EQ(ui::textOf(item(IDC_BASIC_SOURCE)), WTEXT("Document Glass"));
        EXPECT_EQ(ui::checkOf(item(IDC_BASIC_EXPOSURE)), UINT(BST_UNCHECKED));
    };
    ASSERT_TRUE(ui::click(item(IDC_PAGE_DEFAULTS)));
    same();
    // Deleting the chosen favourite asks, removes it and resets too.
    choose(IDC_BASIC_FAVOURITES, WTEXT("Kept"));
    choose(IDC_BASIC_RESOLUTION, WTEXT("600"));
    ASSERT_TRUE(ui::click(item(IDC_BASIC_DELETE)));
    ASSERT_EQ(plat::ui::messageBoxCalls().size(), 1u);
    EXPECT_EQ(plat::ui::messageBoxCalls()[0].text, WTEXT("Do you want to delete the Favorite?"));
    EXPECT_EQ(plat::ui::messageBoxCalls()[0].type & MB_TYPEMASK, UINT(MB_YESNO));
    same();
    EXPECT_EQ(SendMessageW(item(IDC_BASIC_FAVOURITES), CB_GETCOUNT, 0, 0), 1);
}

// ---- The Image Options page ----

class OptionsPageTest : public PageTest {
protected:
    void openOptions(void (*change)(ScanSettings&) = nullptr) { openPage(2, IDC_OPTIONS_ROTATION, change); }
};

TEST_F(OptionsPageTest, LineArtLeavesOnlyNegativeAndShowsNoInversionOrFlip) {
    openOptions([](ScanSettings& t) { t.imageType = kTypeLineArt; });
    s().inversion = 1;
    SendMessageW(page, SCM_REFRESH, 0, 0);
    for (int id : {IDC_OPTIONS_SHARPNESS, IDC_OPTIONS_ROTATION, IDC_OPTIONS_INVERSION, IDC_OPTIONS_FLIP,
                   IDC_OPTIONS_SHARPNESS_PICTURE, IDC_OPTIONS_ROTATION_PICTURE, IDC_OPTIONS_SHARPNESS_LABEL})
        EXPECT_FALSE(IsWindowEnabled(item(id))) << id;
    EXPECT_TRUE(IsWindowEnabled(item(IDC_OPTIONS_NEGATIVE)));
    EXPECT_EQ(ui::checkOf(item(IDC_OPTIONS_INVERSION)), UINT(BST_CHECKED)) << "kept, only not applied";
    const std::vector<uint32_t> lineArt = pixelsOf(IDC_OPTIONS_FLIP_PICTURE);
    // In colour the same stored inversion has its own picture; without it the picture is "none" again.
    s().imageType = kTypeColour;
    SendMessageW(page, SCM_REFRESH, 0, 0);
    EXPECT_TRUE(IsWindowEnabled(item(IDC_OPTIONS_INVERSION)));
    EXPECT_NE(pixelsOf(IDC_OPTIONS_FLIP_PICTURE), lineArt);
    ASSERT_TRUE(ui::click(item(IDC_OPTIONS_INVERSION)));
    EXPECT_EQ(s().inversion, 0);
    EXPECT_EQ(pixelsOf(IDC_OPTIONS_FLIP_PICTURE), lineArt);
    ASSERT_TRUE(ui::click(item(IDC_OPTIONS_NEGATIVE)));
    EXPECT_EQ(s().negative, 1);
}

TEST_F(OptionsPageTest, AQuarterTurnExchangesWidthAndHeightInTheSize) {
    // One pixel wide and 3000 lines at 300 dpi: 4-byte rows, or 3000 pixels in one row turned.
    openOptions([](ScanSettings& t) { t.scanArea = RECT{0, 0, 4, 12000}; });
    EXPECT_EQ(dialogText(IDC_SCAN_SIZE), WTEXT("11.7KB"));
    ASSERT_TRUE(ui::choose(item(IDC_OPTIONS_ROTATION), 1));
    EXPECT_EQ(s().rotation, 1);
    EXPECT_EQ(ui::textOf(item(IDC_OPTIONS_ROTATION)), WTEXT("90 degrees Clockwise"));
    EXPECT_EQ(dialogText(IDC_SCAN_SIZE), WTEXT("8.8KB"));
    // Its picture steps on to the next rotation.
    ASSERT_TRUE(ui::click(item(IDC_OPTIONS_ROTATION_PICTURE)));
    EXPECT_EQ(s().rotation, 2);
    EXPECT_EQ(dialogText(IDC_SCAN_SIZE), WTEXT("8.8KB"));
    ASSERT_TRUE(ui::click(item(IDC_OPTIONS_ROTATION_PICTURE)));
    EXPECT_EQ(dialogText(IDC_SCAN_SIZE), WTEXT("11.7KB"));
}

TEST_F(OptionsPageTest, MemoryTransferLocksRotationAndFlip) {
    Session().settings.xferMech = TWSX_MEMORY;
    openOptions();
    for (int id : {IDC_OPTIONS_ROTATION, IDC_OPTIONS_ROTATION_PICTURE, IDC_OPTIONS_FLIP})
        EXPECT_FALSE(IsWindowEnabled(item(id))) << id;
    for (int id : {IDC_OPTIONS_SHARPNESS, IDC_OPTIONS_INVERSION, IDC_OPTIONS_NEGATIVE})
        EXPECT_TRUE(IsWindowEnabled(item(id))) << id;
}

// ---- The Image Quality page ----

class QualityPageTest : public PageTest {
protected:
    void openQuality(void (*change)(ScanSettings&) = nullptr) { openPage(1, IDC_QUALITY_GAMMA, change); }
    // The user types into a number field and leaves it for the Reset button's neighbour.
    void typeAndLeave(int id, const WCHAR* text) {
        SendMessageW(item(id), EM_SETSEL, 0, -1);
        ASSERT_TRUE(ui::type(item(id), text));
        SetFocus(item(IDC_QUALITY_CHANNEL));
    }
    bool shown(int id) { return IsWindowVisible(item(id)) != FALSE; }
    // Black pixels in the control's place in a picture of the dialog.
    size_t blackIn(int id) {
        const std::vector<uint32_t> p = pixelsOf(id);
        return size_t(std::count(p.begin(), p.end(), 0u));
    }
};

TEST_F(QualityPageTest, ImageAutoCorrectionWaitsForAPreview) {
    openQuality([](ScanSettings& t) { t.autoCorrection = 1; });
    EXPECT_FALSE(IsWindowEnabled(item(IDC_QUALITY_AUTO)));
    EXPECT_FALSE(IsWindowEnabled(item(IDC_QUALITY_AUTO_NOTE)));
    EXPECT_EQ(ui::checkOf(item(IDC_QUALITY_AUTO)), UINT(BST_UNCHECKED));
    EXPECT_EQ(ui::checkOf(item(IDC_QUALITY_USER)), UINT(BST_CHECKED));
    EXPECT_EQ(s().autoCorrection, 0);
    // With histograms of a preview it can be chosen in colour, never in gray.
    s().histogramValid = 1;
    SendMessageW(page, SCM_REFRESH, 0, 0);
    EXPECT_TRUE(IsWindowEnabled(item(IDC_QUALITY_AUTO)));
    s().imageType = kTypeGray;
    SendMessageW(page, SCM_REFRESH, 0, 0);
    EXPECT_FALSE(IsWindowEnabled(item(IDC_QUALITY_AUTO)));
}

TEST_F(QualityPageTest, TypedLevelsAreClampedAndTheGammaReadToTwoDecimals) {
    openQuality();
    const struct {
        int field;
        const WCHAR* typed;
        const WCHAR* shown;
    } kCases[] = {{IDC_QUALITY_IN_HIGHLIGHT, WTEXT("0"), WTEXT("1")},    {IDC_QUALITY_IN_HIGHLIGHT, WTEXT("300"), WTEXT("255")},
                  {IDC_QUALITY_IN_SHADOW, WTEXT("255"), WTEXT("254")},  {IDC_QUALITY_OUT_HIGHLIGHT, WTEXT("0"), WTEXT("1")},
                  {IDC_QUALITY_OUT_SHADOW, WTEXT("999"), WTEXT("254")}, {IDC_QUALITY_GAMMA, WTEXT("2.5"), WTEXT("2.50")},
                  {IDC_QUALITY_GAMMA, WTEXT("0.05"), WTEXT("0.10")},    {IDC_QUALITY_GAMMA, WTEXT("12"), WTEXT("10.00")},
                  {IDC_QUALITY_GAMMA, WTEXT("1.239"), WTEXT("1.23")},   {IDC_QUALITY_GAMMA, WTEXT("x"), WTEXT("0.10")},
                  {IDC_QUALITY_IN_SHADOW, WTEXT(""), WTEXT("0")}};
    for (const auto& c : kCases) {
        SCOPED_TRACE(plat::toUtf8(c.typed));
        ASSERT_TRUE(ui::click(item(IDC_QUALITY_RESET)));
        typeAndLeave(c.field, c.typed);
        EXPECT_EQ(ui::textOf(item(c.field)), c.shown);
    }
    // The values land in the channel's levels: 2.5 is 250 hundredths.
    ASSERT_TRUE(ui::click(item(IDC_QUALITY_RESET)));
    typeAndLeave(IDC_QUALITY_GAMMA, WTEXT("2.5"));
    typeAndLeave(IDC_QUALITY_IN_HIGHLIGHT, WTEXT("200"));
    EXPECT_EQ(s().levels[0].gamma, 250);
    EXPECT_EQ(s().levels[0].inHighlight, 200);
    // Each channel has its own levels.
    ASSERT_TRUE(ui::choose(item(IDC_QUALITY_CHANNEL), 3));
    EXPECT_EQ(ui::textOf(item(IDC_QUALITY_GAMMA)), WTEXT("1.00"));
    EXPECT_EQ(s().levelChannel, 3);
}

TEST_F(QualityPageTest, GrayHasOnlyTheRgbChannel) {
    openQuality();
    EXPECT_EQ(SendMessageW(item(IDC_QUALITY_CHANNEL), CB_GETCOUNT, 0, 0), 4);
    ASSERT_TRUE(ui::choose(item(IDC_QUALITY_CHANNEL), 3));
    EXPECT_EQ(ui::textOf(item(IDC_QUALITY_CHANNEL)), WTEXT("Blue"));
    s().imageType = kTypeGray;
    SendMessageW(page, SCM_REFRESH, 0, 0);
    EXPECT_EQ(SendMessageW(item(IDC_QUALITY_CHANNEL), CB_GETCOUNT, 0, 0), 1);
    EXPECT_EQ(ui::textOf(item(IDC_QUALITY_CHANNEL)), WTEXT("RGB"));
    EXPECT_EQ(s().levelChannel, 0);
}

TEST_F(QualityPageTest, LineArtShowsOnlyTheThreshold) {
    openQuality([](ScanSettings& t) { t.imageType = kTypeLineArt; });
    for (int id : {IDC_QUALITY_THRESHOLD, IDC_QUALITY_THRESHOLD_BAR, IDC_QUALITY_RAMP, IDC_QUALITY_THRESHOLD_LABEL})
        EXPECT_TRUE(shown(id)) << id;
    for (int id : {IDC_QUALITY_GAMMA, IDC_QUALITY_IN_SHADOW, IDC_QUALITY_HISTOGRAM, IDC_QUALITY_INPUT_MARKERS,
                   IDC_QUALITY_CHANNEL, IDC_QUALITY_RESET, IDC_QUALITY_FRAME})
        EXPECT_FALSE(shown(id)) << id;
    EXPECT_EQ(ui::textOf(item(IDC_QUALITY_THRESHOLD)), plat::fromUtf8(std::to_string(s().threshold)));
    const struct {
        const WCHAR* typed;
        const WCHAR* shown;
        LONG position;
    } kCases[] = {{WTEXT("0"), WTEXT("1"), 1}, {WTEXT("300"), WTEXT("255"), 255}, {WTEXT("77"), WTEXT("77"), 77}};
    for (const auto& c : kCases) {
        SCOPED_TRACE(plat::toUtf8(c.typed));
        SendMessageW(item(IDC_QUALITY_THRESHOLD), EM_SETSEL, 0, -1);
        ASSERT_TRUE(ui::type(item(IDC_QUALITY_THRESHOLD), c.typed));
        SetFocus(item(IDC_QUALITY_THRESHOLD_BAR));
        EXPECT_EQ(ui::textOf(item(IDC_QUALITY_THRESHOLD)), c.shown);
        EXPECT_EQ(SendMessageW(item(IDC_QUALITY_THRESHOLD_BAR), TBM_GETPOS, 0, 0), c.position) << "the bar follows";
        EXPECT_EQ(s().threshold, c.position);
    }
    // In colour the threshold goes and the levels come.
    s().imageType = kTypeColour;
    SendMessageW(page, SCM_REFRESH, 0, 0);
    EXPECT_FALSE(shown(IDC_QUALITY_THRESHOLD));
    EXPECT_TRUE(shown(IDC_QUALITY_HISTOGRAM));
}

TEST_F(QualityPageTest, AutoCorrectionHidesTheCurveAndLocksTheLevels) {
    openQuality();
    s().histogramValid = 1;  // as a preview leaves it
    SendMessageW(page, SCM_REFRESH, 0, 0);
    EXPECT_GT(blackIn(IDC_QUALITY_HISTOGRAM), 100u) << "the level curve over the empty histogram";
    ASSERT_TRUE(ui::click(item(IDC_QUALITY_AUTO)));
    EXPECT_EQ(s().autoCorrection, 1);
    EXPECT_EQ(blackIn(IDC_QUALITY_HISTOGRAM), 0u);
    for (int id : {IDC_QUALITY_GAMMA, IDC_QUALITY_IN_SHADOW, IDC_QUALITY_IN_HIGHLIGHT, IDC_QUALITY_OUT_SHADOW,
                   IDC_QUALITY_OUT_HIGHLIGHT, IDC_QUALITY_CHANNEL, IDC_QUALITY_RESET})
        EXPECT_FALSE(IsWindowEnabled(item(id))) << id;
    EXPECT_FALSE(shown(IDC_QUALITY_INPUT_MARKERS));
    ASSERT_TRUE(ui::click(item(IDC_QUALITY_USER)));
    EXPECT_EQ(s().autoCorrection, 0);
    EXPECT_TRUE(IsWindowEnabled(item(IDC_QUALITY_GAMMA)));
    EXPECT_TRUE(shown(IDC_QUALITY_INPUT_MARKERS));
}

TEST_F(QualityPageTest, TheMarkersAndTheThresholdBarShowTheDragPointer) {
    openQuality();
    const HCURSOR drag = LoadCursorW(source, MAKEINTRESOURCEW(IDC_CURSOR_MARKER)),
                  plain = LoadCursorW(source, MAKEINTRESOURCEW(IDC_CURSOR_DIALOG));
    ASSERT_NE(drag, nullptr);
    ASSERT_NE(plain, nullptr);
    HWND slider = item(IDC_QUALITY_INPUT_MARKERS);
    RECT h{};
    GetWindowRect(item(IDC_QUALITY_HISTOGRAM), &h);
    MapWindowPoints(nullptr, slider, reinterpret_cast<POINT*>(&h), 2);
    ASSERT_TRUE(ui::moveMouse(slider, h.left, 4));
    EXPECT_EQ(GetCursor(), drag) << "over the shadow marker";
    ASSERT_TRUE(ui::moveMouse(slider, h.left + (h.right - h.left) / 4, 4));
    EXPECT_EQ(GetCursor(), plain) << "between the markers";
    s().imageType = kTypeLineArt;
    SendMessageW(page, SCM_REFRESH, 0, 0);
    SetCursor(nullptr);
    ASSERT_TRUE(ui::moveMouse(item(IDC_QUALITY_THRESHOLD_BAR), 4, 4));
    EXPECT_EQ(GetCursor(), drag);
}

TEST_F(QualityPageTest, DraggingTheMarkersSetsTheLevelsAndTheGammaFromTheMidtoneTable) {
    openQuality();
    HWND slider = item(IDC_QUALITY_INPUT_MARKERS);
    RECT h{};
    GetWindowRect(item(IDC_QUALITY_HISTOGRAM), &h);
    MapWindowPoints(nullptr, slider, reinterpret_cast<POINT*>(&h), 2);
    const LONG span = h.right - h.left - 1;
    // At gamma 1.00 the midtone sits half-way; dragged to the place of 2.50 (T[250] = 209) it
    // takes the first gamma the table gives there.
    const LONG middle = h.left + span * MidtonePosition(100) / 255, target = h.left + span * 46 / 255;
    ASSERT_TRUE(ui::drag(slider, POINT{middle, 4}, POINT{target, 4}));
    const int expected = std::clamp(MidtoneGamma(int((target - h.left) * 255 / span)), 10, 1000);
    EXPECT_EQ(s().levels[0].gamma, expected);
    EXPECT_GE(expected, 240);
    EXPECT_LE(expected, 260);
    char shownGamma[16];
    std::snprintf(shownGamma, sizeof shownGamma, "%d.%02d", expected / 100, expected % 100);
    EXPECT_EQ(ui::textOf(item(IDC_QUALITY_GAMMA)), plat::fromUtf8(shownGamma));
    // The shadow marker dragged a quarter in, the highlight marker a quarter back.
    ASSERT_TRUE(ui::drag(slider, POINT{h.left, 4}, POINT{h.left + span / 4, 4}));
    EXPECT_NEAR(s().levels[0].inShadow, 63, 1);
    EXPECT_EQ(ui::textOf(item(IDC_QUALITY_IN_SHADOW)), plat::fromUtf8(std::to_string(s().levels[0].inShadow)));
    ASSERT_TRUE(ui::drag(slider, POINT{h.left + span, 4}, POINT{h.left + span * 3 / 4, 4}));
    EXPECT_NEAR(s().levels[0].inHighlight, 191, 1);
    // The output highlight dragged down to the middle of the histogram's height.
    HWND output = item(IDC_QUALITY_OUTPUT_MARKERS);
    RECT v{};
    GetWindowRect(item(IDC_QUALITY_HISTOGRAM), &v);
    MapWindowPoints(nullptr, output, reinterpret_cast<POINT*>(&v), 2);
    ASSERT_TRUE(ui::drag(output, POINT{2, v.top}, POINT{2, (v.top + v.bottom) / 2}));
    EXPECT_NEAR(s().levels[0].outHighlight, 128, 2);
    EXPECT_EQ(ui::textOf(item(IDC_QUALITY_OUT_HIGHLIGHT)), plat::fromUtf8(std::to_string(s().levels[0].outHighlight)));
    // A press away from every marker moves none.
    const LevelSet before = s().levels[0];
    ASSERT_TRUE(ui::drag(slider, POINT{h.left + span / 2 + 20, 4}, POINT{h.left + 2, 4}));
    EXPECT_EQ(std::memcmp(&before, &s().levels[0], sizeof before), 0);
}

// ---- A preview on the simulated device and what the Image Quality page makes of it ----

class PreviewScanTest : public PageTest {
protected:
    void SetUp() override {
        PageTest::SetUp();
        if (HasFatalFailure()) return;
        installModuleCopy("twain_devtunnel_recorder.so", scannerFolder() / "devtunnel.so");
        device.start();
        ASSERT_TRUE(BindImageFilter(source));
        ResetTransferSettings(Session().settings, source);
        Session().showProgress = false;
    }
    void TearDown() override {
        plat::setDebugSink({});
        PageTest::TearDown();
    }
    // The preview cut to the whole glass: its rows, and whether each holds any ink.
    std::vector<bool> inkedRows() {
        s().scanArea = s().previewArea;
        HGLOBAL cut = reinterpret_cast<HGLOBAL>(SendMessageW(s().previewWindow, 0x900E, 0, 0));
        std::vector<bool> rows;
        if (!cut) return rows;
        const auto* h = static_cast<const BITMAPINFOHEADER*>(GlobalLock(cut));
        const BYTE* bits = reinterpret_cast<const BYTE*>(h + 1);
        const DWORD stride = DWORD(h->biWidth * 3 + 3) / 4 * 4;
        for (LONG y = 0; y < -h->biHeight; ++y) {
            bool ink = false;
            for (LONG x = 0; x < h->biWidth * 3 && !ink; ++x) ink = bits[size_t(y) * stride + size_t(x)] < 128;
            rows.push_back(ink);
        }
        GlobalUnlock(cut);
        GlobalFree(cut);
        return rows;
    }
    HWND qualityItem(int id) { return ui::findById(dialog, id); }
};

TEST_F(PreviewScanTest, ACompletePreviewFillsTheHistogramsAndOffersImageAutoCorrection) {
    open();
    ASSERT_TRUE(ui::clickTab(GetDlgItem(dialog, IDC_SCAN_TABS), 1));
    page = GetParent(qualityItem(IDC_QUALITY_AUTO));
    EXPECT_FALSE(IsWindowEnabled(item(IDC_QUALITY_AUTO)));
    ASSERT_TRUE(ui::click(GetDlgItem(dialog, IDC_SCAN_PREVIEW)));
    EXPECT_EQ(s().histogramValid, 1);
    LONG counted = 0;
    for (LONG b : s().histograms[0].bins) counted += b;
    EXPECT_GT(counted, 0);
    EXPECT_TRUE(IsWindowEnabled(item(IDC_QUALITY_AUTO)));
    ASSERT_TRUE(ui::click(item(IDC_QUALITY_AUTO)));
    EXPECT_EQ(s().autoCorrection, 1);
    const std::vector<bool> rows = inkedRows();
    ASSERT_FALSE(rows.empty());
    size_t last = 0;
    for (size_t i = 0; i < rows.size(); ++i)
        if (rows[i]) last = i;
    EXPECT_GT(last, rows.size() * 9 / 10) << "the chart down to the foot of the glass";
}

TEST_F(PreviewScanTest, ACancelledPreviewKeepsTheRowsItReceivedAndOffersNoCorrection) {
    open();
    int reads = 0;
    bool clicked = false;
    plat::setDebugSink([&](WStringView text) {
        const std::string line(text.begin(), text.end());
        if (line.rfind("StiCommand 6 I", 0) != 0) return;
        HWND window = Session().progressDialog;
        if (++reads == 2 && window && !clicked) clicked = PostMessageW(GetDlgItem(window, IDC_PROGRESS_CANCEL), BM_CLICK, 0, 0);
    });
    ASSERT_TRUE(ui::click(GetDlgItem(dialog, IDC_SCAN_PREVIEW)));
    plat::setDebugSink({});
    ASSERT_TRUE(clicked) << "the progress window was there during the reads";
    EXPECT_EQ(s().histogramValid, 0);
    const std::vector<bool> rows = inkedRows();
    ASSERT_FALSE(rows.empty()) << "the rows received stay in the control";
    // Ink in the rows that came, white paper from where the preview stopped.
    const auto firstWhiteRun = [&] {
        size_t run = rows.size();
        for (size_t i = rows.size(); i-- > 0 && !rows[i];) run = i;
        return run;
    }();
    EXPECT_GT(std::count(rows.begin(), rows.begin() + LONG(firstWhiteRun), true), 0);
    EXPECT_LT(firstWhiteRun, rows.size() * 3 / 4) << "the rows after the cancel are white";
    ASSERT_TRUE(ui::clickTab(GetDlgItem(dialog, IDC_SCAN_TABS), 1));
    page = GetParent(qualityItem(IDC_QUALITY_AUTO));
    EXPECT_FALSE(IsWindowEnabled(item(IDC_QUALITY_AUTO)));
}

// ---- The favourite-name, user-resolution and Reduce / Enlarge dialogs ----

// The dialog's picture checked by PIL.
void checkPicture(HWND dialog, const std::string& name) {
    const std::filesystem::path png = plat::hostRoot() / (name + ".png"), manifest = plat::hostRoot() / (name + ".json");
    ASSERT_TRUE(ui::writePictureManifest(dialog, png.string(), manifest.string()));
    EXPECT_EQ(runCommand("/usr/bin/python3 " M714E_WINDOW_CHECK " " + manifest.string() + " 2>&1").out, "ok\n");
}

class SettingsDialogTest : public BasicPageTest {
protected:
    void SetUp() override {
        installDialogFonts();
        BasicPageTest::SetUp();
    }
    static void storeFavourites(int count) {
        for (int n = 1; n <= count; ++n) {
            ScanSettings f{};
            InitialiseScanSettings(f);
            std::snprintf(f.favouriteName, sizeof f.favouriteName, "F%d", n);
            ASSERT_TRUE(SaveFavourite(f, n));
        }
    }
    static void typeInto(HWND field, const WCHAR* text) {
        SendMessageW(field, EM_SETSEL, 0, -1);
        ASSERT_TRUE(ui::type(field, text));
    }
    int favourites() { return int(SendMessageW(item(IDC_BASIC_FAVOURITES), CB_GETCOUNT, 0, 0)) - 1; }
};

TEST_F(SettingsDialogTest, AFavouriteIsSavedUnderAFreeNumberOrOverAnEqualNameOnlyOnceAsked) {
    storeFavourites(2);
    close();
    openBasic();
    ASSERT_EQ(favourites(), 2);
    plat::ui::ScriptedMessageBoxes boxes({IDCANCEL, IDOK});
    bool pictured = false;
    plat::ui::ScriptedModalSteps steps({
        [&](HWND d) {
            EXPECT_EQ(ui::textOf(d), WTEXT("Save as a Favorite"));
            EXPECT_EQ(ui::textOf(GetDlgItem(d, IDC_FAVOURITE_NAME)), WTEXT("Setting Name"));
            checkPicture(d, "favourite_name");
            pictured = true;
            typeInto(GetDlgItem(d, IDC_FAVOURITE_NAME), WTEXT("F2"));
            ASSERT_TRUE(ui::click(GetDlgItem(d, IDOK)));  // asked, and answered Cancel: the dialog stays
        },
        [&](HWND d) { ASSERT_TRUE(ui::click(GetDlgItem(d, IDOK))); },  // asked again, and answered OK
    });
    s().resolutionX = s().resolutionY = 600;
    ASSERT_TRUE(ui::click(item(IDC_BASIC_SAVE)));
    EXPECT_TRUE(pictured);
    const auto asked = plat::ui::messageBoxCalls();
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0].text, WTEXT("The specified name already exists.\nDo you want to overwrite?"));
    EXPECT_EQ(asked[0].type & MB_TYPEMASK, UINT(MB_OKCANCEL));
    EXPECT_EQ(favourites(), 2) << "overwritten, not added";
    EXPECT_EQ(s().favouriteIndex, 2);
    ScanSettings stored{};
    ASSERT_TRUE(LoadFavourite(stored, 2));
    EXPECT_EQ(stored.resolutionX, 600);
    EXPECT_STREQ(stored.favouriteName, "F2");
    // A new name goes to the first free number.
    plat::ui::ScriptedModalSteps more({[&](HWND d) {
        typeInto(GetDlgItem(d, IDC_FAVOURITE_NAME), WTEXT("Third"));
        ASSERT_TRUE(ui::click(GetDlgItem(d, IDOK)));
    }});
    ASSERT_TRUE(ui::click(item(IDC_BASIC_SAVE)));
    EXPECT_EQ(favourites(), 3);
    EXPECT_EQ(s().favouriteIndex, 3);
    EXPECT_EQ(ui::textOf(item(IDC_BASIC_FAVOURITES)), WTEXT("Third"));
}

TEST_F(SettingsDialogTest, AnEleventhNewNameIsRefusedAndCancelSavesNothing) {
    storeFavourites(10);
    close();
    openBasic();
    ASSERT_EQ(favourites(), 10);
    plat::ui::ScriptedMessageBoxes boxes({IDOK});
    plat::ui::ScriptedModalSteps steps({
        [&](HWND d) {
            typeInto(GetDlgItem(d, IDC_FAVOURITE_NAME), WTEXT("Eleventh"));
            ASSERT_TRUE(ui::click(GetDlgItem(d, IDOK)));
        },
        [&](HWND d) { ASSERT_TRUE(ui::click(GetDlgItem(d, IDCANCEL))); },
    });
    ASSERT_TRUE(ui::click(item(IDC_BASIC_SAVE)));
    const auto shown = plat::ui::messageBoxCalls();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, WTEXT("Unable to save.\nMaximum number of Favorites has reached."));
    EXPECT_EQ(favourites(), 10);
    EXPECT_EQ(s().favouriteIndex, 0);
}

TEST_F(SettingsDialogTest, TheNameDialogsHelpAsksItsTopic) {
    plat::shell::clearHelpCalls();
    plat::ui::ScriptedModalSteps steps({[&](HWND d) {
        ASSERT_TRUE(ui::click(GetDlgItem(d, IDC_FAVOURITE_HELP)));
        ASSERT_TRUE(ui::click(GetDlgItem(d, IDCANCEL)));
    }});
    ASSERT_TRUE(ui::click(item(IDC_BASIC_SAVE)));
    const auto calls = plat::shell::helpCalls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].command, UINT(HH_HELP_CONTEXT));
    EXPECT_EQ(calls[0].data, 4000u);
    EXPECT_EQ(calls[0].file, plat::windowsPath(scannerFolder()) + WTEXT("\\LOCALE\\twainsourceENU.chm"));
    EXPECT_EQ(favourites(), 0) << "cancelled: nothing saved";
    plat::shell::clearHelpCalls();
}

TEST_F(SettingsDialogTest, AUserResolutionIsTakenWhileTypedAndClampedOnOk) {
    plat::ui::ScriptedMessageBoxes boxes({IDOK});
    plat::ui::ScriptedModalSteps steps({
        [&](HWND d) {
            EXPECT_EQ(ui::textOf(GetDlgItem(d, IDC_USER_VALUE_2)), WTEXT("125"));
            EXPECT_EQ(ui::checkOf(GetDlgItem(d, IDC_USER_CHOICE_1)), UINT(BST_CHECKED)) << "300 is none of them";
            checkPicture(d, "user_resolutions");
            typeInto(GetDlgItem(d, IDC_USER_VALUE_1), WTEXT("9999"));
            EXPECT_EQ(ui::textOf(GetDlgItem(d, IDC_USER_VALUE_1)), WTEXT("9999")) << "taken while typing";
            typeInto(GetDlgItem(d, IDC_USER_VALUE_3), WTEXT("20"));
            ASSERT_TRUE(ui::click(GetDlgItem(d, IDOK)));
            EXPECT_EQ(ui::textOf(GetDlgItem(d, IDC_USER_VALUE_1)), WTEXT("9600"));
            EXPECT_EQ(ui::textOf(GetDlgItem(d, IDC_USER_VALUE_3)), WTEXT("50"));
            EXPECT_EQ(GetFocus(), GetDlgItem(d, IDC_USER_VALUE_1)) << "the first field corrected";
        },
        [&](HWND d) { ASSERT_TRUE(ui::click(GetDlgItem(d, IDOK))); },
    });
    choose(IDC_BASIC_RESOLUTION, WTEXT("Custom"));
    EXPECT_EQ(warnings(), std::vector<WString>{kRangeMessage});
    EXPECT_EQ(s().resolutionX, 9600);
    EXPECT_EQ(s().resolutionIsUserSet, 1);
    EXPECT_EQ(s().userResolutions[0][0], 9600);
    EXPECT_EQ(s().userResolutions[2][0], 50);
    EXPECT_EQ(ui::textOf(item(IDC_BASIC_RESOLUTION)), WTEXT("9600"));
    EXPECT_EQ(SendMessageW(item(IDC_BASIC_RESOLUTION), CB_GETCURSEL, 0, 0), 0) << "the user's row, not the list's";
}

TEST_F(SettingsDialogTest, CancelPutsTheUserResolutionsBack) {
    plat::ui::ScriptedModalSteps steps({[&](HWND d) {
        typeInto(GetDlgItem(d, IDC_USER_VALUE_2), WTEXT("400"));
        ASSERT_TRUE(ui::click(GetDlgItem(d, IDC_USER_CHOICE_2)));
        ASSERT_TRUE(ui::click(GetDlgItem(d, IDCANCEL)));
    }});
    choose(IDC_BASIC_RESOLUTION, WTEXT("Custom"));
    EXPECT_EQ(s().userResolutions[1][0], 125);
    EXPECT_EQ(s().resolutionX, 300);
    EXPECT_EQ(ui::textOf(item(IDC_BASIC_RESOLUTION)), WTEXT("300"));
}

TEST_F(SettingsDialogTest, AnOutputLengthBecomesThePercentageOfBothSides) {
    s().scanArea = RECT{0, 0, 10200, 13200};  // 8.5 x 11 inches
    plat::ui::ScriptedMessageBoxes boxes({IDOK});
    HWND widthField = nullptr, heightField = nullptr;
    plat::ui::ScriptedModalSteps steps({
        [&](HWND d) {
            widthField = GetDlgItem(d, IDC_CUSTOM_OUT_WIDTH);
            heightField = GetDlgItem(d, IDC_CUSTOM_OUT_HEIGHT);
            EXPECT_EQ(ui::textOf(widthField), WTEXT("100")) << "in percent as it starts";
            EXPECT_EQ(ui::textOf(GetDlgItem(d, IDC_CUSTOM_WIDTH)), WTEXT("2550 Pixels"));
            checkPicture(d, "custom_scale");
            ASSERT_TRUE(ui::choose(GetDlgItem(d, IDC_CUSTOM_OUT_WIDTH_UNIT), kUnitInches));
            ASSERT_TRUE(ui::choose(GetDlgItem(d, IDC_CUSTOM_OUT_HEIGHT_UNIT), kUnitInches));
            EXPECT_EQ(ui::textOf(widthField), WTEXT("8.500"));
            EXPECT_EQ(ui::textOf(heightField), WTEXT("11.000"));
            typeInto(widthField, WTEXT("17.000"));
            EXPECT_EQ(ui::textOf(heightField), WTEXT("22.000")) << "twice the height";
            SetFocus(heightField);  // left: 200 percent of 300 dpi is accepted
            // 200 percent of 10200 units at 300 dpi in each unit.
            const struct {
                int unit;
                const WCHAR* shown;
            } kUnits[] = {{kUnitInches, WTEXT("17.000")},
                          {kUnitCentimetres, WTEXT("43.180")},
                          {kUnitMillimetres, WTEXT("431.800")},
                          {kUnitPixels, WTEXT("5100")},
                          {kUnitPercent, WTEXT("200")}};
            for (const auto& u : kUnits) {
                ASSERT_TRUE(ui::choose(GetDlgItem(d, IDC_CUSTOM_OUT_WIDTH_UNIT), u.unit));
                EXPECT_EQ(ui::textOf(widthField), u.shown) << u.unit;
            }
            // 500 percent is refused as the field is left, and the accepted values return.
            typeInto(widthField, WTEXT("500"));
            EXPECT_EQ(ui::textOf(heightField), WTEXT("55.000"));
            SetFocus(heightField);
            EXPECT_EQ(ui::textOf(widthField), WTEXT("200"));
            EXPECT_EQ(ui::textOf(heightField), WTEXT("22.000"));
            EXPECT_EQ(GetFocus(), widthField) << "the refused field keeps the focus";
            ASSERT_TRUE(ui::click(GetDlgItem(d, IDCANCEL)));
        },
        [&](HWND d) {
            // Opened again: typed and taken with OK.
            ASSERT_TRUE(ui::choose(GetDlgItem(d, IDC_CUSTOM_OUT_HEIGHT_UNIT), kUnitInches));
            typeInto(GetDlgItem(d, IDC_CUSTOM_OUT_HEIGHT), WTEXT("16.5"));
            ASSERT_TRUE(ui::click(GetDlgItem(d, IDOK)));
        },
    });
    choose(IDC_BASIC_SCALE, WTEXT("User Settings(100)"));
    EXPECT_EQ(warnings(), std::vector<WString>{kScaleMessage});
    // Cancel after accepted changes: everything as it was before the dialog opened.
    EXPECT_EQ(s().customWidth.percent, 100);
    EXPECT_EQ(s().customHeight.percent, 100);
    EXPECT_EQ(s().scalePercent, 100);
    EXPECT_EQ(s().scaleIsCustom, 0);
    EXPECT_EQ(ui::textOf(item(IDC_BASIC_SCALE)), WTEXT("100"));
    choose(IDC_BASIC_SCALE, WTEXT("User Settings(100)"));
    EXPECT_EQ(s().scaleIsCustom, 1);
    EXPECT_EQ(s().scalePercent, 150);
    EXPECT_EQ(ui::textOf(item(IDC_BASIC_SCALE)), WTEXT("User Settings(150)"));
}

}  // namespace
}  // namespace m714e::test
