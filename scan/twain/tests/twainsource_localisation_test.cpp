// The source's texts in the user's language and its display helpers: the language table, the
// language library's texts as the source's identity shows them, the temporary language file,
// fixed-point number text and the dialogs' number fields.
#include <twain.h>
#include <windows.h>
#include <wingdi.h>
#include <winuser.h>

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "about_box.h"
#include "display_helpers.h"
#include "plat_ui.h"
#include "plat_ui_testing.h"
#include "source_session.h"
#include "test_command.h"
#include "test_python.h"
#include "localisation.h"
#include "twain_fixture.h"

namespace m714e::test {
namespace {

using namespace twainsource;

TEST(Localisation, TheLanguageTableChoosesByTheStartOfTheAbbreviatedName) {
    struct Case {
        const char* name;
        int resource;
        const char* code;
    };
    for (const Case& c : {Case{"PTB", 128, "PT*"}, Case{"JPN", 104, "EN*"}, Case{"DEU", 103, "DE*"},
                          Case{"ENU", 104, "EN*"}, Case{"SVE", 101, "SV*"}, Case{"TRK", 132, "TR*"},
                          Case{"", 104, "EN*"}, Case{nullptr, 104, "EN*"}}) {
        const LanguageChoice got = ChooseLanguage(c.name);
        EXPECT_EQ(got.resource, c.resource) << (c.name ? c.name : "(none)");
        EXPECT_STREQ(got.code, c.code) << (c.name ? c.name : "(none)");
    }
}

// The scanner's identity as the source manager lists it.
TW_IDENTITY listedScanner() {
    TwainApp app;
    EXPECT_EQ(app.openManager(), TWRC_SUCCESS);
    TW_IDENTITY id{};
    EXPECT_EQ(app.dsm(DG_CONTROL, DAT_IDENTITY, MSG_GETFIRST, &id), TWRC_SUCCESS);
    return id;
}

class SourceTexts : public TwainSourceTest {
protected:
    void TearDown() override {
        unsetenv("M714E_UILANG");
        unsetenv("M714E_LOCALE");
    }
};

// The user's UI language chooses, as it chooses the string tables Windows loads; the locale that
// formats numbers and dates does not.
TEST_F(SourceTexts, TheUsersLanguageChoosesTheIdentityStrings) {
    struct Case {
        const char* language;
        const char* locale;
        bool library;
        const char* family;
    };
    for (const Case& c : {Case{"0407", "0409", true, "Corvane M714e Multifunktion"},
                          Case{"0409", "0407", true, "Corvane M714e"}, Case{"0411", "0411", true, "Corvane M714e"},
                          Case{"0407", "0407", false, "Corvane M714e"}}) {
        SCOPED_TRACE(std::string(c.language) + " in locale " + c.locale + (c.library ? " with" : " without") +
                     " the language library");
        ASSERT_TRUE(m714e::hosts::stageScanner());
        if (!c.library) std::filesystem::remove(scannerFolder() / "twainsource.so");
        setenv("M714E_UILANG", c.language, 1);
        setenv("M714E_LOCALE", c.locale, 1);
        const TW_IDENTITY id = listedScanner();
        EXPECT_STREQ(id.ProductFamily, c.family);
        EXPECT_STREQ(id.ProductName, kSourceName) << "the name it is found by";
        EXPECT_STREQ(id.Manufacturer, "Corvane International, Inc.");
    }
}

TEST_F(SourceTexts, ABackslashAndNInALanguageTextIsALineBreak) {
    installModuleCopy("twain_test_texts.so", scannerFolder() / "twainsource.so");
    const TW_IDENTITY id = listedScanner();
    EXPECT_STREQ(id.Manufacturer, "A\r\nB");
    EXPECT_STREQ(id.ProductFamily, "Test Family");
    EXPECT_STREQ(id.ProductName, kSourceName) << "a string the text lacks comes from the string table";
}

// The language files in the temporary folder, with their modes.
std::vector<std::pair<std::string, unsigned>> languageFiles() {
    char folder[MAX_PATH] = {};
    EXPECT_GT(GetTempPathA(MAX_PATH, folder), 0u);
    std::vector<std::pair<std::string, unsigned>> out;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(plat::hostPath(plat::fromUtf8(folder)), ec)) {
        const std::string name = e.path().filename().string();
        struct stat st {};
        if (name.rfind("AIO", 0) == 0 && ::stat(e.path().c_str(), &st) == 0)
            out.emplace_back(name, unsigned(st.st_mode & 0777));
    }
    return out;
}

TEST_F(SourceTexts, TheLanguageFileIsOwnerOnlyAndLivesAsLongAsTheSource) {
    device.start();
    auto app = openApplication();
    EXPECT_TRUE(languageFiles().empty()) << "listing loaded the source and let it go again";
    ASSERT_EQ(app->openSource(kSourceName), TWRC_SUCCESS);
    const auto files = languageFiles();
    ASSERT_EQ(files.size(), 1u) << "the open selected the language again and closed the earlier file";
    EXPECT_EQ(files[0].second, 0600u);
    ASSERT_EQ(app->closeSource(), TWRC_SUCCESS);
    EXPECT_TRUE(languageFiles().empty()) << "gone with the source's unload";
}

TEST(DisplayHelpers, FixedPointTextBothWays) {
    struct Format {
        LONG value;
        int decimals;
        const char* text;
    };
    for (const Format& c : {Format{-1234, 2, "-12.34"}, Format{5, 2, "0.05"}, Format{-5, 2, "-0.05"},
                            Format{1234, 0, "1234"}, Format{120, 1, "12.0"}, Format{-7, 0, "-7"}})
        EXPECT_EQ(FormatFixed(c.value, c.decimals), c.text) << c.value;
    struct Parse {
        const char* text;
        int decimals;
        LONG value;
    };
    for (const Parse& c : {Parse{" +1.239", 2, 123}, Parse{"\t-12.3", 2, -1230}, Parse{"7", 2, 700},
                           Parse{"1.2.3", 2, 120}, Parse{"12x5", 1, 120}, Parse{"", 2, 0}, Parse{".5", 1, 5}})
        EXPECT_EQ(ParseFixed(c.text, c.decimals), c.value) << c.text;
    EXPECT_EQ(FormatDouble(2.345, 1), "2.3");
    EXPECT_EQ(FormatDouble(0.25, 3), "0.250");
    EXPECT_EQ(FormatDouble(12.0, 0), "12");
}

TEST(DisplayHelpers, BedLengthsInEachUnit) {
    EXPECT_DOUBLE_EQ(BedToUnits(1200, kUnitInches, 300), 1);
    EXPECT_DOUBLE_EQ(BedToUnits(1200, kUnitCentimetres, 300), 2.54);
    EXPECT_DOUBLE_EQ(BedToUnits(1200, kUnitMillimetres, 300), 25.4);
    EXPECT_DOUBLE_EQ(BedToUnits(1200, kUnitPixels, 300), 300);
    EXPECT_DOUBLE_EQ(BedToUnits(1200, kUnitPicas, 300), 6);
    EXPECT_DOUBLE_EQ(BedToUnits(1200, kUnitPoints, 300), 72);
}

TEST(DisplayHelpers, MapsPointsBetweenRectanglesBothWaysAndMirrored) {
    HDC dc = CreateCompatibleDC(nullptr);
    ASSERT_NE(dc, nullptr);
    const RECT bed{0, 0, 1000, 2000}, view{10, 20, 110, 220};
    struct Case {
        bool mirrorX, mirrorY;
        POINT logical, device;
    };
    for (const Case& c : {Case{false, false, {500, 1000}, {60, 120}}, Case{false, false, {0, 0}, {10, 20}},
                          Case{true, false, {100, 200}, {100, 40}}, Case{false, true, {100, 200}, {20, 200}},
                          Case{true, true, {1000, 2000}, {10, 20}}}) {
        POINT p = c.logical;
        ASSERT_TRUE(MapPoint(dc, p, bed, view, c.mirrorX, c.mirrorY, true));
        EXPECT_EQ(p.x, c.device.x);
        EXPECT_EQ(p.y, c.device.y);
        ASSERT_TRUE(MapPoint(dc, p, bed, view, c.mirrorX, c.mirrorY, false));
        EXPECT_EQ(p.x, c.logical.x) << "and back";
        EXPECT_EQ(p.y, c.logical.y);
    }
    POINT origin{0, 0};
    EXPECT_TRUE(LPtoDP(dc, &origin, 1));
    EXPECT_EQ(origin.x, 0) << "the context's own mapping restored";
    DeleteDC(dc);
}

TEST(DisplayHelpers, FitFontTakesTheLargestHeightInWhichTheTextFits) {
    // The engine measures in the fonts of the machine's font folder: the dialogs' face.
    const std::filesystem::path fonts = plat::hostPath(u"C:\\Windows\\Fonts");
    std::filesystem::create_directories(fonts);
    std::filesystem::copy_file(plat::ui::installedFontFile(u"DejaVu Sans", 400, false), fonts / "DejaVuSans.ttf",
                               std::filesystem::copy_options::overwrite_existing);
    HDC dc = CreateCompatibleDC(nullptr);
    LOGFONTW lf{};
    lf.lfHeight = 40;
    std::u16string face = u"DejaVu Sans";
    std::copy(face.begin(), face.end(), lf.lfFaceName);
    HFONT start = CreateFontIndirectW(&lf);
    HGDIOBJ old = SelectObject(dc, start);
    for (const RECT given : {RECT{5, 5, 85, 25}, RECT{0, 0, 400, 100}, RECT{0, 0, 30, 12}}) {
        RECT r = given;
        HFONT fitted = FitFont(dc, r, "Scanner");
        ASSERT_NE(fitted, nullptr);
        EXPECT_LT(r.right - r.left, given.right - given.left);
        EXPECT_LT(r.bottom - r.top, given.bottom - given.top);
        EXPECT_EQ(r.left, given.left);
        // One unit taller no longer fits (or is the context's own height).
        HGDIOBJ before = SelectObject(dc, fitted);
        TEXTMETRICW tm{};
        ASSERT_TRUE(GetTextMetricsW(dc, &tm));
        SelectObject(dc, before);
        LOGFONTW taller = lf;
        taller.lfHeight = tm.tmHeight + 1;
        if (taller.lfHeight <= 40) {
            HFONT next = CreateFontIndirectW(&taller);
            HGDIOBJ prev = SelectObject(dc, next);
            RECT m{0, 0, 0, 0};
            DrawTextA(dc, "Scanner", -1, &m, DT_CALCRECT);
            SelectObject(dc, prev);
            DeleteObject(next);
            EXPECT_TRUE(m.right >= given.right - given.left || m.bottom >= given.bottom - given.top);
        }
        DeleteObject(fitted);
    }
    RECT none{0, 0, 1, 1};
    EXPECT_EQ(FitFont(dc, none, "Scanner"), nullptr);
    SelectObject(dc, old);
    DeleteObject(start);
    DeleteDC(dc);
}

const LookupEntry kTable[] = {{4, {40, 41, 42}}, {7, {70, 71, 72}}, {-1, {}}};

TEST(DisplayHelpers, LookupByIdFallsBackToTheFirstEntry) {
    EXPECT_EQ(LookupById(kTable, 7)->values[0], 70);
    EXPECT_EQ(LookupById(kTable, 4)->values[2], 42);
    EXPECT_EQ(LookupById(kTable, 9), &kTable[0]);
    EXPECT_EQ(LookupById(kTable, -1), &kTable[0]);
}

TEST_F(TwainSourceTest, TheModuleVersionComesFromItsVersionResource) {
    const std::u16string path = plat::windowsPath(scannerFolder() / "twainsource.ds");
    HMODULE source = LoadLibraryW(path.c_str());
    ASSERT_NE(source, nullptr);
    const ModuleVersion v = GetModuleVersion(source);
    FreeLibrary(source);
    EXPECT_EQ(v.parts[0], 1);
    EXPECT_EQ(v.parts[1], 0);
    EXPECT_EQ(v.parts[2], 0);
    EXPECT_EQ(v.parts[3], 3);
    const ModuleVersion none = GetModuleVersion(GetModuleHandleW(nullptr));
    EXPECT_EQ(none.parts[0] | none.parts[1] | none.parts[2] | none.parts[3], 0) << "a module without one";
}

TEST_F(SourceTexts, AWarningIsSystemModalInTheUsersLanguage) {
    setenv("M714E_UILANG", "0407", 1);
    const std::u16string path = plat::windowsPath(scannerFolder() / "twainsource.ds");
    HMODULE source = LoadLibraryW(path.c_str());
    ASSERT_NE(source, nullptr);
    Session().instance = source;
    ASSERT_TRUE(SelectLocale(source));
    EXPECT_STREQ(GetLanguageCode(), "DE*");
    plat::ui::ScriptedMessageBoxes boxes({IDOK});
    EXPECT_EQ(ShowWarning(nullptr, 1061), IDOK);
    CloseLocale();
    Session().instance = nullptr;
    FreeLibrary(source);
    const auto shown = plat::ui::messageBoxCalls();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].caption, u"Warnung");
    EXPECT_EQ(shown[0].text, u"Das Ger\u00e4t ist ausgeschaltet oder nicht angeschlossen.") << "read in the ANSI code page";
    EXPECT_EQ(shown[0].type, UINT(MB_OK | MB_ICONWARNING | MB_SYSTEMMODAL));
}

TEST(AboutBox, TheShiftJisOwnerGetsTheTwinTemplate) {
    EXPECT_EQ(AboutTemplateFor(SHIFTJIS_CHARSET), 1022);
    EXPECT_EQ(AboutTemplateFor(ANSI_CHARSET), 238);
    EXPECT_EQ(AboutTemplateFor(DEFAULT_CHARSET), 238);
}

std::string pictureCheck(const std::string& png, const RECT& size, const std::vector<std::string>& claims) {
    std::string command = std::string("/usr/bin/python3 ") + M714E_PICTURE_CHECK + " " + png + " " +
                          std::to_string(size.right) + " " + std::to_string(size.bottom);
    for (const std::string& c : claims) command += " " + c;
    return m714e::test::capture(command + " 2>&1").out;
}

std::string rectText(const RECT& r) {
    return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
           std::to_string(r.bottom);
}

TEST_F(TwainSourceTest, TheAboutBoxShowsTheVersionOfTheModulesVersionResource) {
    const std::u16string path = plat::windowsPath(scannerFolder() / "twainsource.ds");
    HMODULE source = LoadLibraryW(path.c_str());
    ASSERT_NE(source, nullptr);
    // The helpers read the module's own resources, as inside the source.
    Session().instance = source;
    const std::string png = (plat::hostRoot() / "about.png").string();
    m714e::test::installDialogFonts();
    RECT client{0, 0, 240, 100}, version{54, 26, 54 + 179, 26 + 10}, empty{7, 7, 47, 90};
    std::u16string title, versionText, product;
    plat::ui::ScriptedModalSteps steps({[&](HWND dialog) {
        title = plat::ui::testing::textOf(dialog);
        versionText = plat::ui::testing::textOf(GetDlgItem(dialog, 1223));
        product = plat::ui::testing::textOf(GetDlgItem(dialog, 1221));
        MapDialogRect(dialog, &client);
        MapDialogRect(dialog, &version);
        MapDialogRect(dialog, &empty);
        // The picture is of the whole window: the client area lies inside its frame and caption.
        RECT window{};
        GetWindowRect(dialog, &window);
        POINT origin{0, 0};
        ClientToScreen(dialog, &origin);
        const int dx = origin.x - window.left, dy = origin.y - window.top;
        for (RECT* r : {&version, &empty}) *r = RECT{r->left + dx, r->top + dy, r->right + dx, r->bottom + dy};
        client = RECT{0, 0, window.right - window.left, window.bottom - window.top};
        EXPECT_TRUE(plat::ui::renderWindowPng(dialog, png));
        SendMessageW(dialog, WM_COMMAND, IDOK, 0);
    }});
    ShowAbout(nullptr);
    Session().instance = nullptr;
    FreeLibrary(source);
    EXPECT_EQ(title, u"Corvane M714e Scan Driver");
    EXPECT_EQ(versionText, u"Version 1. 0. 0. 3");
    EXPECT_EQ(product, u"Corvane M714e TWAIN Driver");
    // The picture as an outside reader sees it: the dialog's size, the version's ink inside the
    // rectangle the template gives it, none where the template puts nothing.
    EXPECT_EQ(pictureCheck(png, client, {"0,0,0@" + rectText(version) + "=some", "0,0,0@" + rectText(empty) + "=none"}),
              "ok\n");
}

// The picture tool, as a person runs it, draws the About box as the source's own procedure fills
// it: the version from the module's version resource where the template puts it, the logo with
// its magenta shown as the dialog.
TEST(AboutBox, ThePictureToolDrawsItAsTheSourcesProcedureFillsIt) {
    const std::string module = std::filesystem::absolute(M714E_ABOUT_MODULE).string();
    const struct {
        const char* dialog;
        const char16_t* face;
        int points;
    } kBoxes[] = {{"238", u"MS Shell Dlg", 8}, {"1022", u"MS UI Gothic", 9}};
    for (const auto& box : kBoxes) {
        const char* dialog = box.dialog;
        SCOPED_TRACE(dialog);
        // The template's 240 x 100 dialog units in its font at 96 dpi, inside the modal frame and
        // below the caption.
        const plat::ui::FontMeasure m = plat::ui::measureFont(box.face, -MulDiv(box.points, 96, 72), 400, false);
        const int width = MulDiv(240, m.averageWidth, 4) + 2 * GetSystemMetrics(SM_CXDLGFRAME);
        const int frameX = GetSystemMetrics(SM_CXDLGFRAME);
        const int frameY = GetSystemMetrics(SM_CYDLGFRAME) + GetSystemMetrics(SM_CYCAPTION);
        const int height = MulDiv(100, m.height, 8) + 2 * GetSystemMetrics(SM_CYDLGFRAME) + GetSystemMetrics(SM_CYCAPTION);
        // The version's place in the template, 54, 26, 179 x 10 units, in the picture.
        const LONG left = frameX + MulDiv(54, m.averageWidth, 4), top = frameY + MulDiv(26, m.height, 8);
        const RECT version{left, top, left + MulDiv(179, m.averageWidth, 4), top + MulDiv(10, m.height, 8)};
        const std::filesystem::path png = plat::hostRoot() / (std::string("about") + dialog + ".png");
        const std::filesystem::path manifest = plat::hostRoot() / (std::string("about") + dialog + ".json");
        const Outcome drawn = runCommand(std::string(M714E_DIALOG_PNG_EXE) + " " + module + " " + dialog + " " +
                                         png.string() + " --procedure AboutDialogProc --manifest " + manifest.string());
        ASSERT_EQ(drawn.status, 0) << drawn.err;
        EXPECT_EQ(runCommand("/usr/bin/python3 " M714E_WINDOW_CHECK " " + manifest.string() + " 2>&1").out, "ok\n");
        EXPECT_EQ(runCommand("/usr/bin/python3 " M714E_ABOUT_CHECK " " + manifest.string() +
                             " 'Version 1. 0. 0. 3' 0,72,160 " + std::to_string(width) + " " +
                             std::to_string(height) + " " + rectText(version) + " 2>&1")
                      .out,
                  "ok\n");
    }
}

LRESULT CALLBACK fieldsProc(HWND h, UINT m, WPARAM w, LPARAM l) { return DefWindowProcW(h, m, w, l); }

class NumberFields : public ::testing::Test {
protected:
    static constexpr int kField = 100;
    void SetUp() override {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = fieldsProc;
        wc.lpszClassName = u"M714eTwainFieldsTest";
        RegisterClassExW(&wc);
        dialog = CreateWindowExW(0, wc.lpszClassName, u"", WS_POPUP, 0, 0, 200, 100, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(dialog, nullptr);
        ASSERT_NE(CreateWindowExW(0, u"Edit", u"", WS_CHILD | ES_AUTOHSCROLL, 0, 0, 80, 12, dialog,
                                  reinterpret_cast<HMENU>(INT_PTR(kField)), nullptr, nullptr),
                  nullptr);
    }
    void TearDown() override { DestroyWindow(dialog); }
    std::string text() {
        char buffer[64] = {};
        GetDlgItemTextA(dialog, kField, buffer, sizeof buffer);
        return buffer;
    }
    void type(const char* t) { ASSERT_TRUE(SetDlgItemTextA(dialog, kField, t)); }
    HWND dialog = nullptr;
};

TEST_F(NumberFields, AnIntegerOutsideItsRangeIsRewrittenWithThePreviousValue) {
    struct Case {
        const char* typed;
        LONG got;
        const char* after;
    };
    for (const Case& c : {Case{"20", 300, "300"}, Case{"600", 600, "600"}, Case{"", 300, ""}, Case{"-60", 300, "300"},
                          Case{"12a", 300, "300"}, Case{"9601", 300, "300"}, Case{"9600", 9600, "9600"}}) {
        type(c.typed);
        EXPECT_EQ(GetFieldInt(dialog, kField, 300, 50, 9600), c.got) << c.typed;
        EXPECT_EQ(text(), c.after) << c.typed;
    }
    type("20");
    (void)GetFieldInt(dialog, kField, 300, 50, 9600);
    const LRESULT sel = SendDlgItemMessageW(dialog, kField, EM_GETSEL, 0, 0);
    EXPECT_EQ(LOWORD(sel), 0);
    EXPECT_EQ(HIWORD(sel), 3) << "the rewritten text selected whole";
}

TEST_F(NumberFields, FixedAndSignedFields) {
    type("1.25");
    EXPECT_EQ(GetFieldFixed(dialog, kField, 100, 0, 500, 2), 125);
    type("9.99");
    EXPECT_EQ(GetFieldFixed(dialog, kField, 100, 0, 500, 2), 100);
    EXPECT_EQ(text(), "1.00");
    type(" 3");
    EXPECT_EQ(GetFieldFixed(dialog, kField, 250, 0, 500, 2), 250);
    EXPECT_EQ(text(), "2.50");
    type("2.5");
    ReformatFieldFixed(dialog, kField, 0, 2);
    EXPECT_EQ(text(), "2.50");
    type("-42");
    EXPECT_EQ(GetFieldSigned(dialog, kField, 7), -42);
    EXPECT_TRUE(FieldHasNumber(dialog, kField));
    type("x");
    EXPECT_EQ(GetFieldSigned(dialog, kField, 7), 7);
    EXPECT_FALSE(FieldHasNumber(dialog, kField));
    SetFieldNumber(dialog, kField, -1234, 2, true);
    EXPECT_EQ(text(), "-12.34");
    SetFieldNumber(dialog, kField, -5, 0, true);
    EXPECT_EQ(text(), "-5");
}

}  // namespace
}  // namespace m714e::test
