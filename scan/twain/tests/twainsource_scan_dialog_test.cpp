// The scan dialog as an application shows it through the source manager: its template's size
// and localised texts, each page drawn to PNG and checked by PIL, the selection's size texts,
// the tools' faces, Help's topics and file, the size check before Scan, Scan's transfer-ready
// notice and Close's close request.
#include <twain.h>
#include <windows.h>
#include <wingdi.h>
#include <winuser.h>
#include <commctrl.h>
#include <htmlhelp.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "plat_shell.h"
#include "win/plat_clock.h"
#include "plat_ui.h"
#include "plat_ui_testing.h"
#include "registry_settings.h"
#include "scan_settings.h"
#include "source_session.h"
#include "shown_texts.h"
#include "test_command.h"
#include "twain_fixture.h"
#include "twainsource_ids.h"

namespace m714e::test {
namespace {

using namespace twainsource;
namespace ui = plat::ui::testing;

constexpr const char16_t* kTitle = u"Corvane M714e Scan Driver";
constexpr const char16_t* kGermanTitle = u"Corvane M714e Scantreiber";

class ScanDialogTest : public TwainSourceTest {
protected:
    void SetUp() override {
        TwainSourceTest::SetUp();
        plat::shell::clearHelpCalls();
        device.start();
        installDialogFonts();
        app = openApplication();
        ASSERT_EQ(app->openSource(kSourceName), TWRC_SUCCESS);
    }
    void TearDown() override {
        app.reset();
        plat::shell::clearHelpCalls();
        Session() = SourceSession{};
        unsetenv("M714E_UILANG");
    }
    // The source opened again with the user's UI language `language`, which it reads as it opens.
    void reopenIn(const char* language) {
        setenv("M714E_UILANG", language, 1);
        title = std::string(language) == "0407" ? kGermanTitle : kTitle;
        ASSERT_EQ(app->closeSource(), TWRC_SUCCESS);
        ASSERT_EQ(app->openSource(kSourceName), TWRC_SUCCESS);
    }
    void disable() {
        TW_USERINTERFACE shown{TRUE, FALSE, app->window};
        ASSERT_EQ(app->ds(DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &shown), TWRC_SUCCESS);
    }
    // MSG_ENABLEDS with the dialog shown, and the dialog.
    HWND enable() {
        TW_USERINTERFACE shown{TRUE, TRUE, app->window};
        EXPECT_EQ(app->ds(DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, &shown), TWRC_SUCCESS);
        EXPECT_FALSE(shown.ModalUI) << "the dialog is modeless";
        HWND dialog = FindWindowW(nullptr, title);
        EXPECT_NE(dialog, nullptr);
        return dialog;
    }
    // Stored settings for the dialog to open with, written through the source's own module.
    void storeSettings(void (*change)(ScanSettings&)) {
        HMODULE source = LoadLibraryW(plat::windowsPath(scannerFolder() / "twainsource.ds").c_str());
        ASSERT_NE(source, nullptr);
        Session().instance = source;
        ScanSettings s{};
        InitialiseScanSettings(s);
        change(s);
        ASSERT_TRUE(SaveDefaultScanMode(s));
        Session().instance = nullptr;
        FreeLibrary(source);
    }
    std::unique_ptr<TwainApp> app;
    const char16_t* title = kTitle;  // the dialog's, in the user's language
};

std::u16string text(HWND dialog, int id) { return ui::textOf(GetDlgItem(dialog, id)); }

TEST_F(ScanDialogTest, OpensAtItsTemplatesSizeWithEachTextLocalisedAndTheDefaultsSize) {
    HWND dialog = enable();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(GetWindow(dialog, GW_OWNER), app->window);
    // 399 x 285 dialog units of MS Shell Dlg at 9 points on the 96-dpi screen, in its frame.
    const plat::ui::FontMeasure m = plat::ui::measureFont(u"MS Shell Dlg", -MulDiv(9, 96, 72), 400, false);
    RECT client{};
    GetClientRect(dialog, &client);
    EXPECT_EQ(client.right, MulDiv(399, m.averageWidth, 4));
    EXPECT_EQ(client.bottom, MulDiv(285, m.height, 8));
    const struct {
        int id;
        const char16_t* text;
    } kTexts[] = {{IDC_SCAN_ABOUT, u"&About..."}, {IDC_SCAN_HELP, u"&Help"}, {IDC_SCAN_PREVIEW, u"&Preview"},
                  {IDC_SCAN_SCAN, u"&Scan"},      {IDC_SCAN_CLOSE, u"&Close"}, {IDC_SCAN_W_LABEL, u"W:"},
                  {IDC_SCAN_H_LABEL, u"H:"},       {IDC_SCAN_SIZE_LABEL, u"Size:"},
                  {IDC_SCAN_W, u"2549px"},         {IDC_SCAN_H, u"3300px"}, {IDC_SCAN_SIZE, u"24.1MB"}};
    for (const auto& t : kTexts) EXPECT_EQ(text(dialog, t.id), t.text) << t.id;
    HWND units = GetDlgItem(dialog, IDC_SCAN_UNITS);
    EXPECT_EQ(SendMessageW(units, CB_GETCOUNT, 0, 0), 6);
    EXPECT_EQ(ui::selectionOf(units), kUnitPixels);
    HWND tabs = GetDlgItem(dialog, IDC_SCAN_TABS);
    ASSERT_EQ(SendMessageW(tabs, TCM_GETITEMCOUNT, 0, 0), 3);
    const char16_t* kPages[] = {u"Basic Scanning", u"Image Quality", u"Image Options"};
    for (int i = 0; i < 3; ++i) {
        WCHAR title[64] = {};
        TCITEMW item{};
        item.mask = TCIF_TEXT;
        item.pszText = title;
        item.cchTextMax = 64;
        ASSERT_TRUE(SendMessageW(tabs, TCM_GETITEMW, WPARAM(i), reinterpret_cast<LPARAM>(&item)));
        EXPECT_EQ(std::u16string(title), kPages[i]);
    }
}

// Each page drawn labelled, and the Image Quality page also with the black types' threshold,
// which shows for them only.
TEST_F(ScanDialogTest, EachPageIsDrawnLabelledWithEveryCaptionInsideItsControl) {
    // The selection's frame moves on the platform clock; a picture is two renders compared, so
    // the frame must not move between them.
    auto clock = std::make_shared<plat::ManualClock>();
    plat::setClock(clock);
    struct RealClockAgain {
        ~RealClockAgain() { plat::setClock(nullptr); }
    } again;
    const struct {
        const char* language;
        void (*type)(ScanSettings&);
        std::vector<int> pages;
    } kCases[] = {{"0409", [](ScanSettings&) {}, {0, 1, 2}},
                  {"0409", [](ScanSettings& s) { s.imageType = kTypeLineArt; }, {1}},
                  {"0407", [](ScanSettings& s) { s.imageType = kTypeLineArt; }, {1}}};
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.language);
        reopenIn(c.language);
        storeSettings(c.type);
        HWND dialog = enable();
        ASSERT_NE(dialog, nullptr);
        HWND tabs = GetDlgItem(dialog, IDC_SCAN_TABS);
        for (int page : c.pages) {
            SCOPED_TRACE(page);
            ASSERT_TRUE(ui::clickTab(tabs, page));
            EXPECT_EQ(SendMessageW(tabs, TCM_GETCURSEL, 0, 0), page);
            const std::string name = "scan_dialog_page" + std::to_string(page);
            const std::filesystem::path png = plat::hostRoot() / (name + ".png"), manifest = plat::hostRoot() / (name + ".json");
            ASSERT_TRUE(ui::writePictureManifest(dialog, png.string(), manifest.string()));
            EXPECT_EQ(runCommand("/usr/bin/python3 " M714E_WINDOW_CHECK " --labelled " + manifest.string() + " 2>&1").out,
                      "ok\n");
            // Only the chosen page is shown, and at the tab's display area.
            int shown = 0;
            for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
                if (GetWindowLongPtrW(child, GWL_STYLE) & DS_CONTROL && IsWindowVisible(child)) ++shown;
            }
            EXPECT_EQ(shown, 1);
        }
        disable();
    }
}

// With the German UI language every text of the dialog and its pages is German, the rows of
// their lists and the black types' threshold included: none stays as the English dialog shows it.
TEST_F(ScanDialogTest, InTheGermanUILanguageEveryTextOfThePagesIsGerman) {
    auto textsIn = [&](const char* language) {
        ShownTexts all;
        reopenIn(language);
        void (*const kTypes[])(ScanSettings&) = {[](ScanSettings&) {}, [](ScanSettings& s) { s.imageType = kTypeLineArt; }};
        for (int type = 0; type < 2; ++type) {
            storeSettings(kTypes[type]);
            HWND dialog = enable();
            EXPECT_NE(dialog, nullptr);
            if (!dialog) return all;
            for (int page = 0; page < 3; ++page) {
                EXPECT_TRUE(ui::clickTab(GetDlgItem(dialog, IDC_SCAN_TABS), page));
                for (const auto& [where, text] : shownTexts(dialog))
                    all[std::to_string(type) + " " + std::to_string(page) + " " + where] = text;
            }
            disable();
        }
        return all;
    };
    const ShownTexts english = textsIn("0409"), german = textsIn("0407");
    ASSERT_GT(english.size(), 60u);
    EXPECT_EQ(untranslated(english, german), "");
    EXPECT_EQ(german.at("0 0 title"), kGermanTitle);
}

// The colours of the tool buttons' pictures: the active tool's blue frame, the disabled tool's
// grey ink.
bool holds(const plat::ui::WindowPicture& p, const RECT& r, uint32_t colour) {
    for (LONG y = r.top; y < r.bottom; ++y)
        for (LONG x = r.left; x < r.right; ++x)
            if (p.pixels[size_t(y) * size_t(p.width) + size_t(x)] == colour) return true;
    return false;
}

TEST_F(ScanDialogTest, TheToolsShowWhichIsActiveAndWhichCannotZoomFurther) {
    HWND dialog = enable();
    ASSERT_NE(dialog, nullptr);
    // A control's place in the picture of the whole window.
    auto place = [&](int id) {
        RECT r{}, window{};
        GetWindowRect(GetDlgItem(dialog, id), &r);
        GetWindowRect(dialog, &window);
        return RECT{r.left - window.left, r.top - window.top, r.right - window.left, r.bottom - window.top};
    };
    constexpr uint32_t kActive = 0x0000A0, kDisabled = 0x808080;
    const struct {
        int click;  // 0: none
        bool selectActive, zoomInActive, zoomOutGrey;
    } kSteps[] = {{0, true, false, true}, {IDC_TOOL_ZOOM_IN, false, true, true}, {IDC_TOOL_SELECT, true, false, true}};
    for (const auto& step : kSteps) {
        SCOPED_TRACE(step.click);
        if (step.click) {
            ASSERT_TRUE(ui::click(GetDlgItem(dialog, step.click)));
        }
        const plat::ui::WindowPicture p = plat::ui::renderWindow(dialog);
        ASSERT_FALSE(p.pixels.empty());
        EXPECT_EQ(holds(p, place(IDC_TOOL_SELECT), kActive), step.selectActive);
        EXPECT_EQ(holds(p, place(IDC_TOOL_ZOOM_IN), kActive), step.zoomInActive);
        EXPECT_EQ(holds(p, place(IDC_TOOL_ZOOM_OUT), kDisabled), step.zoomOutGrey);
    }
    // At 100 percent there is nothing to zoom out of.
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, IDC_TOOL_ZOOM_OUT)));
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog, IDC_TOOL_ZOOM_IN)));
}

TEST_F(ScanDialogTest, HelpAsksTheCurrentPagesTopicInTheFileFoundForTheLanguage) {
    const struct {
        const char* file;  // in LOCALE beside the source; null: none there
        const char16_t* asked;
    } kCases[] = {{"twainsourceENG.chm", u"LOCALE\\twainsourceENG.chm"}, {nullptr, u"LOCALE\\twainsourceENU.chm"}};
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.file ? c.file : "none");
        const std::filesystem::path locale = scannerFolder() / "LOCALE";
        std::filesystem::remove_all(locale);
        if (c.file) {
            std::filesystem::create_directories(locale);
            std::ofstream(locale / c.file) << "help";
        }
        HWND dialog = enable();
        ASSERT_NE(dialog, nullptr);
        plat::shell::clearHelpCalls();
        HWND tabs = GetDlgItem(dialog, IDC_SCAN_TABS);
        for (int page : {0, 2}) {
            ASSERT_TRUE(ui::clickTab(tabs, page));
            ASSERT_TRUE(ui::click(GetDlgItem(dialog, IDC_SCAN_HELP)));
        }
        const auto calls = plat::shell::helpCalls();
        ASSERT_EQ(calls.size(), 2u);
        const std::u16string folder = plat::windowsPath(scannerFolder()) + u"\\";
        for (size_t i = 0; i < 2; ++i) {
            EXPECT_EQ(calls[i].command, UINT(HH_HELP_CONTEXT));
            EXPECT_EQ(calls[i].data, i == 0 ? 1000u : 3000u);
            EXPECT_EQ(calls[i].file, folder + c.asked);
        }
        TW_USERINTERFACE hidden{};
        ASSERT_EQ(app->ds(DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &hidden), TWRC_SUCCESS);
        EXPECT_FALSE(IsWindow(dialog));
        // Closing the dialog closes its help and lets the help system go.
        const auto closing = plat::shell::helpCalls();
        ASSERT_GE(closing.size(), 4u);
        EXPECT_EQ(closing[2].command, UINT(HH_CLOSE_ALL));
        EXPECT_EQ(closing[3].command, UINT(HH_UNINITIALIZE));
    }
    std::filesystem::remove_all(scannerFolder() / "LOCALE");
}

TEST_F(ScanDialogTest, AnImageTooLargeIsRefusedWithItsWarningAndNothingPosted) {
    storeSettings([](ScanSettings& s) {
        s.resolutionX = s.resolutionY = 9600;
        s.imageType = kTypeColour;
        s.scanArea = RECT{0, 0, 10199, 14030};
    });
    plat::ui::ScriptedMessageBoxes boxes({IDOK});
    HWND dialog = enable();
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(ui::click(GetDlgItem(dialog, IDC_SCAN_SCAN)));
    const auto shown = plat::ui::messageBoxCalls();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text,
              u"The image is too large. \nReduce the area, or change Image Type, Resolution or Reduce / Enlarge.");
    EXPECT_EQ(shown[0].caption, u"Warning");
    EXPECT_TRUE(app->pumpEvents().empty());
    // Still in 500: the application may not end a transfer that was never offered.
    TW_PENDINGXFERS pending{};
    EXPECT_EQ(app->ds(DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, &pending), TWRC_FAILURE);
}

// A stored selection with a negative origin: the dialog opens on the whole glass.
TEST_F(ScanDialogTest, AStoredSelectionOffTheGlassOpensAsTheWholeGlass) {
    storeSettings([](ScanSettings& s) { s.scanArea = RECT{-2400, -1200, 2400, 1200}; });
    HWND dialog = enable();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(text(dialog, IDC_SCAN_W), u"2549px");
    EXPECT_EQ(text(dialog, IDC_SCAN_H), u"3507px");
}

// The control `id` of whichever page of the dialog holds it.
HWND pageControl(HWND dialog, int id) {
    for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        if (HWND control = GetDlgItem(child, id)) return control;
    return nullptr;
}

// An application that enabled the feeder and asked for A4 sees the dialog on the feeder with the
// sheet's frame, centred across the bed, over a glass stored last time; one that chose the glass
// sees the glass over a stored feeder.
TEST_F(ScanDialogTest, OpensOnTheSourceTheApplicationChoseWithItsPaper) {
    const struct {
        const char* what;
        LONG stored;
        TW_UINT32 feeder;
        const char16_t* source;
        const char16_t *width, *height;
    } kCases[] = {{"feeder over a stored glass", 0, TRUE, u"Document Feeder", u"2481px", u"3507px"},
                  {"glass over a stored feeder", 2, FALSE, u"Document Glass", u"2481px", u"3507px"}};
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.what);
        static LONG stored;
        stored = c.stored;
        storeSettings([](ScanSettings& s) { s.scanSource = stored; });
        ASSERT_EQ(setOneValue(*app, CAP_FEEDERENABLED, TWTY_BOOL, c.feeder), TWRC_SUCCESS);
        ASSERT_EQ(setOneValue(*app, ICAP_SUPPORTEDSIZES, TWTY_UINT16, TWSS_A4LETTER), TWRC_SUCCESS);
        HWND dialog = enable();
        ASSERT_NE(dialog, nullptr);
        HWND source = pageControl(dialog, IDC_BASIC_SOURCE);
        ASSERT_NE(source, nullptr);
        WCHAR shown[64] = {};
        const LRESULT row = SendMessageW(source, CB_GETCURSEL, 0, 0);
        ASSERT_GE(row, 0);
        SendMessageW(source, CB_GETLBTEXT, WPARAM(row), reinterpret_cast<LPARAM>(shown));
        EXPECT_EQ(std::u16string(shown), c.source);
        EXPECT_EQ(text(dialog, IDC_SCAN_W), c.width);
        EXPECT_EQ(text(dialog, IDC_SCAN_H), c.height);
        disable();
        ASSERT_EQ(app->closeSource(), TWRC_SUCCESS);
        ASSERT_EQ(app->openSource(kSourceName), TWRC_SUCCESS);
    }
}

TEST_F(ScanDialogTest, ScanOffersTheTransferTwiceAndCloseAsksTheApplicationToClose) {
    HWND dialog = enable();
    ASSERT_NE(dialog, nullptr);
    for (int scan = 0; scan < 2; ++scan) {
        SCOPED_TRACE(scan);
        ASSERT_TRUE(ui::click(GetDlgItem(dialog, IDC_SCAN_SCAN)));
        EXPECT_EQ(app->pumpEvents(), std::vector<TW_UINT16>{MSG_XFERREADY});
        TW_PENDINGXFERS pending{};
        ASSERT_EQ(app->ds(DG_CONTROL, DAT_PENDINGXFERS, MSG_RESET, &pending), TWRC_SUCCESS);
        EXPECT_TRUE(IsWindow(dialog)) << "the dialog stays between transfers";
    }
    ASSERT_TRUE(ui::click(GetDlgItem(dialog, IDC_SCAN_CLOSE)));
    EXPECT_EQ(app->pumpEvents(), std::vector<TW_UINT16>{MSG_CLOSEDSREQ});
    EXPECT_TRUE(IsWindow(dialog)) << "until the application disables the source";
    TW_USERINTERFACE hidden{};
    ASSERT_EQ(app->ds(DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &hidden), TWRC_SUCCESS);
    EXPECT_FALSE(IsWindow(dialog));
    EXPECT_EQ(FindWindowW(nullptr, kTitle), nullptr);
}

// The preview on the simulator: the whole glass at 50 dpi into the preview control, which then
// cuts it to the selection for Scan; the transfer follows.
TEST_F(ScanDialogTest, PreviewScansTheGlassIntoTheControlAndScanOffersTheTransferAfterIt) {
    HWND dialog = enable();
    ASSERT_NE(dialog, nullptr);
    HWND preview = ui::findByClass(dialog, u"PrevCtl");
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(SendMessageW(preview, 0x900E, 0, 0), 0) << "nothing to cut before a preview";
    ASSERT_TRUE(ui::click(GetDlgItem(dialog, IDC_SCAN_PREVIEW)));
    HGLOBAL cut = reinterpret_cast<HGLOBAL>(SendMessageW(preview, 0x900E, 0, 0));
    ASSERT_NE(cut, nullptr);
    const auto* h = static_cast<const BITMAPINFOHEADER*>(GlobalLock(cut));
    // The default selection, 8.5 x 11 inches, in preview pixels of 1/25 inch.
    EXPECT_EQ(h->biWidth, 10199 / 48 * 2);
    EXPECT_EQ(h->biHeight, -(13200 / 48 * 2));
    EXPECT_EQ(h->biBitCount, 24);
    // The chart's dark marks are there, and white paper around them.
    const BYTE* rows = reinterpret_cast<const BYTE*>(h + 1);
    const DWORD stride = DWORD(h->biWidth * 3 + 3) / 4 * 4;
    size_t dark = 0, white = 0;
    for (LONG y = 0; y < -h->biHeight; ++y)
        for (LONG x = 0; x < h->biWidth; ++x) {
            const BYTE* p = rows + size_t(y) * stride + size_t(x) * 3;
            if (p[0] < 64 && p[1] < 64 && p[2] < 64) ++dark;
            if (p[0] > 240 && p[1] > 240 && p[2] > 240) ++white;
        }
    EXPECT_GT(dark, 0u);
    EXPECT_GT(white, size_t(h->biWidth) * size_t(-h->biHeight) / 4);
    GlobalUnlock(cut);
    GlobalFree(cut);
    const plat::ui::WindowPicture picture = plat::ui::renderWindow(dialog);
    EXPECT_FALSE(picture.pixels.empty());
    ASSERT_TRUE(ui::click(GetDlgItem(dialog, IDC_SCAN_SCAN)));
    EXPECT_EQ(app->pumpEvents(), std::vector<TW_UINT16>{MSG_XFERREADY});
}

// The device scans the preview at 75 dpi (and the source scales it to the preview's 50): with
// RawDataSave on, the preview's copy of the device lines in the user's temporary folder is the
// whole glass at 75 dpi, 637 pixels in lines of 640.
TEST_F(ScanDialogTest, TheDeviceScansThePreviewAt75Dpi) {
    storeSettings([](ScanSettings&) {});
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "SOFTWARE\\Corvane\\M714e\\TwainDriver", 0, nullptr, 0, KEY_SET_VALUE,
                              nullptr, &key, nullptr),
              ERROR_SUCCESS);
    const DWORD on = 1;
    ASSERT_EQ(RegSetValueExA(key, "RawDataSave", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&on), sizeof on),
              ERROR_SUCCESS);
    RegCloseKey(key);
    HWND dialog = enable();
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(ui::click(GetDlgItem(dialog, IDC_SCAN_PREVIEW)));
    char temp[MAX_PATH] = {};
    ASSERT_GT(GetTempPathA(MAX_PATH, temp), 0u);
    std::ifstream raw(plat::hostPath(plat::fromUtf8(temp)) / "TWAIN_RAW.PPM", std::ios::binary);
    std::string magic, width, height;
    raw >> magic >> width >> height;
    EXPECT_EQ(magic + " " + width + " " + height, "P6 640 876") << "14030 / 1200 inches at 75 dpi";
}

TEST_F(ScanDialogTest, TheUnitsBoxChangesTheSizeTexts) {
    HWND dialog = enable();
    ASSERT_NE(dialog, nullptr);
    const struct {
        int unit;
        const char16_t *w, *h;
    } kUnits[] = {{kUnitInches, u"8.50in", u"11.00in"}, {kUnitCentimetres, u"21.59cm", u"27.94cm"},
                  {kUnitMillimetres, u"215.88mm", u"279.40mm"}, {kUnitPicas, u"50.99pc", u"66.00pc"},
                  {kUnitPoints, u"611.94pt", u"792.00pt"}, {kUnitPixels, u"2549px", u"3300px"}};
    for (const auto& u : kUnits) {
        SCOPED_TRACE(u.unit);
        ASSERT_TRUE(ui::choose(GetDlgItem(dialog, IDC_SCAN_UNITS), u.unit));
        EXPECT_EQ(text(dialog, IDC_SCAN_W), u.w);
        EXPECT_EQ(text(dialog, IDC_SCAN_H), u.h);
        EXPECT_EQ(text(dialog, IDC_SCAN_SIZE), u"24.1MB");
    }
}

}  // namespace
}  // namespace m714e::test
