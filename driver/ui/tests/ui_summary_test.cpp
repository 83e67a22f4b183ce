// The fit-to-paper zoom from paper sizes, the summary line of the settings, the resolution that
// follows the print mode, the owner-drawn entries' height and a picture's static child, on the
// dialog of buttons over the M714e printer's settings; and a dialog of every kind of the buttons'
// program through the picture check.
#include <gtest/gtest.h>

#include <prsht.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "ctl_button.h"
#include "ctl_check.h"
#include "ctl_edit.h"
#include "ctl_label.h"
#include "ctl_list.h"
#include "ctl_radio.h"
#include "ctl_scroll.h"
#include "ctl_state.h"
#include "ctl_walk.h"
#include "drvdma.h"
#include "drvmem.h"
#include "kinds_page.h"
#include "page_procs.h"
#include "plat_ui_testing.h"
#include "sheet_state.h"
#include "test_python.h"
#include "ui_face_list.h"
#include "ui_fonts.h"
#include "ui_summary.h"

using namespace constraint_fixture;
using namespace kinds_page;

namespace {

constexpr INT32 kButtonsDialog = 103, kPlaceholder = 1113, kPicture = 1150;
constexpr WORD kLetter = 1;

TEST(ZoomFit, TheZoomIsTheSmallerRatioOfTheTargetToTheSource) {
    const PaperGeometry a4{{2100, 2970}, {2016, 2886}, 42, 42, 42, 42};
    const PaperGeometry letter{{2159, 2794}, {2075, 2710}, 42, 42, 42, 42};
    const PaperGeometry bound{{210, 297}, {201, 290}, 4, 3, 5, 4};
    const struct {
        const char* what;
        PaperGeometry source, target;
        ZoomTarget how;
        LONG width, height, percent;
    } cases[] = {
        {"the same paper, printable", a4, a4, {0, 0, 0, 0, 0, 0}, 2016, 2886, 100},
        {"A4 onto Letter, physical", a4, letter, {1, 0, 0, 0, 0, 0}, 2159, 2794, 94},
        {"binding on the left, wider than the margin", bound, bound, {0, 1, 1, 10, 0, 0}, 195, 290, 97},
        {"binding on the left, narrower than the margin", bound, bound, {0, 1, 1, 3, 0, 0}, 201, 290, 100},
        {"binding on the left, off", bound, bound, {0, 0, 1, 10, 0, 0}, 201, 290, 100},
        {"binding on the right", bound, bound, {0, 1, 2, 10, 0, 0}, 196, 290, 98},
        {"binding at the top", bound, bound, {0, 1, 5, 10, 0, 0}, 201, 284, 98},
        {"binding at the bottom, physical: margins count as 0", bound, bound, {1, 1, 4, 10, 0, 0}, 210, 287, 97},
        {"two pages side by side", a4, a4, {0, 0, 0, 0, 1, 258}, 2886, 4032, 140},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        LONG width = 0, height = 0, percent = 0;
        ASSERT_EQ(Zoom_TargetSize(&c.target, &c.how, &width, &height), 1);
        EXPECT_EQ(width, c.width);
        EXPECT_EQ(height, c.height);
        const LONG sw = c.how.physical ? c.source.size[0] : c.source.printable[0];
        const LONG sh = c.how.physical ? c.source.size[1] : c.source.printable[1];
        ASSERT_EQ(Zoom_Ratio(sw, sh, width, height, &percent), 1);
        EXPECT_EQ(percent, c.percent);
    }
    LONG percent = 0;
    EXPECT_EQ(Zoom_Ratio(0, 10, 10, 10, &percent), 0) << "no source size";
}

class Summary : public KindsPage {
protected:
    void setValue(WORD id, LONG value) {
        WORD kind = 0;
        INT32 size = 0;
        UINT64 old = 0;
        ASSERT_EQ(DrvDmaGetValue(id, session->working.devmode, session->working.printerSettings, &kind, &size, &old), 0)
            << id;
        ASSERT_EQ(DrvDmaSetValue(id, session->working.devmode, session->working.printerSettings, kind, size, &value), 0)
            << id;
    }
    void openPage() { ASSERT_NO_FATAL_FAILURE(open(nullptr, 0, kButtonsDialog)); }
    // The kinds' page showing the paper and the output paper, whose lists the summary names.
    void openPapers() {
        static const ListDescriptor values{.mode = kListModeValues};
        static const CtlChoice paper[] = {{8, kCheckOnActivate}}, output[] = {{262, kCheckOnActivate}};
        static const CtlItem items[] = {
            {kPaperCombo, 1, paper, kKindCombo, nullptr, const_cast<ListDescriptor*>(&values), kNoControl, 0, nullptr},
            {1109, 1, output, kKindCombo, nullptr, const_cast<ListDescriptor*>(&values), kNoControl, 0, nullptr},
        };
        ASSERT_NO_FATAL_FAILURE(open(items, 2, kButtonsDialog));
    }
};

TEST_F(Summary, TheResolutionFollowsThePrintModeWithTheCapability) {
    ASSERT_NO_FATAL_FAILURE(openPage());
    state.capabilities[0] |= 1u << 19;
    auto resolution = [&] { return working(20); };
    ASSERT_NO_FATAL_FAILURE(setValue(20, 150));
    const struct {
        const char* what;
        WORD id;
        WORD other;
        LONG otherValue;
        INT64 after;
    } cases[] = {
        {"the print mode, the mode setting 1: nothing", 271, 443, 1, 150},
        {"the print mode, the mode setting 0", 271, 443, 0, 300},
        {"the mode setting, the print mode 264", 443, 271, 264, 300},
        {"the mode setting, the print mode 776", 443, 271, 776, 600},
        {"the mode setting, another print mode", 443, 271, 5, 150},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NO_FATAL_FAILURE(setValue(20, 150));
        ASSERT_NO_FATAL_FAILURE(setValue(c.other, c.otherValue));
        EXPECT_EQ(Resolution_FollowSetting(&event, c.id), 1);
        EXPECT_EQ(resolution(), c.after);
    }
    state.capabilities[0] &= ~(1u << 19);
    ASSERT_NO_FATAL_FAILURE(setValue(443, 0));
    EXPECT_EQ(Resolution_FollowSetting(&event, 271), 1);
    EXPECT_EQ(resolution(), 150) << "without the capability nothing follows";
}

TEST_F(Summary, TheSummaryNamesThePaperTheOutputPaperAndTheZoom) {
    ASSERT_NO_FATAL_FAILURE(openPapers());
    const struct {
        const char* what;
        LONG output, zoomOn, layoutOn, byHand, zoom, physical;
        std::u16string text;
    } cases[] = {
        {"the paper alone, no zoom", 267, 0, 0, 0, 0, 0, u"A4, no zoom"},
        {"the zoom set by hand", 267, 1, 0, 1, 80, 0, u"A4, 80%"},
        {"pages per sheet of kind 2: no zoom", 267, 1, 2, 1, 80, 0, u"A4, no zoom"},
        {"on another output paper", kLetter, 0, 0, 0, 0, 0, u"A4 on Letter, no zoom"},
        {"fitted onto itself", 267, 1, 0, 0, 0, 0, u"A4, 100%"},
        {"fitted onto Letter, physical sizes", kLetter, 1, 0, 0, 0, 1, u"A4 on Letter, 94%"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NO_FATAL_FAILURE(setValue(262, c.output));
        ASSERT_NO_FATAL_FAILURE(setValue(295, c.zoomOn));
        ASSERT_NO_FATAL_FAILURE(setValue(321, c.layoutOn));
        ASSERT_NO_FATAL_FAILURE(setValue(1281, c.byHand));
        ASSERT_NO_FATAL_FAILURE(setValue(263, c.zoom));
        ASSERT_NO_FATAL_FAILURE(setValue(383, c.physical));
        WCHAR* text = nullptr;
        ASSERT_EQ(Summary_BuildText(&event, &text), 1);
        EXPECT_EQ(std::u16string(text), c.text);
        Mem_Free(text);
    }
}

TEST_F(Summary, TheFitTakesThePapersFromTheDescriptionAndACustomSizeFromTheSettings) {
    ASSERT_NO_FATAL_FAILURE(openPage());
    constexpr WORD kA4 = 9, kA5 = 11, kCustom = 256, kPaperType = 2;
    DrvDevmode* dm = session->working.devmode;
    PrinterDataBlock* pd = session->working.printerSettings;
    const struct {
        const char* what;
        WORD source, target;
        LONG physical, customWidth, customLength, percent;
    } cases[] = {
        {"A4 onto A5, physical", kA4, kA5, 1, 0, 0, 70},
        // The description gives its fixed papers a printable size equal to their size.
        {"A4 onto A5, printable", kA4, kA5, 0, 0, 0, 70},
        {"A5 onto A4, physical", kA5, kA4, 1, 0, 0, 141},
        // 1050 x 1485 less the margins of 42 on each side: 966 x 1401 onto 2100 x 2970.
        {"a custom half A4 onto A4, printable", kCustom, kA4, 0, 1050, 1485, 212},
        {"a custom half A4 onto A4, physical", kCustom, kA4, 1, 1050, 1485, 200},
        // Below the record's lowest printable size the printable size stays there: 762 x 1270.
        {"a custom size too small to print", kCustom, kA4, 0, 700, 1200, 234},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NO_FATAL_FAILURE(setValue(383, c.physical));
        if (c.customWidth) {
            ASSERT_NO_FATAL_FAILURE(setValue(1863, c.customWidth));
            ASSERT_NO_FATAL_FAILURE(setValue(0x748, c.customLength));
        }
        LONG percent = 0;
        ASSERT_EQ(Zoom_FitPaper(description, dm, pd, c.source, c.target, kPaperType, &percent), 1);
        EXPECT_EQ(percent, c.percent);
    }
    LONG percent = 0;
    EXPECT_EQ(Zoom_FitPaper(description, dm, pd, kA4, 12345, kPaperType, &percent), 0) << "no such paper";
}

TEST_F(Summary, OwnerDrawnEntriesAreFifteenPixelsHighAt96Dpi) {
    ASSERT_NO_FATAL_FAILURE(openPage());
    EXPECT_EQ(Font_GetDialogHeight(dialog, 1108), 15);
    MEASUREITEMSTRUCT measure{};
    measure.CtlType = ODT_LISTBOX;
    measure.CtlID = 1108;
    measure.itemHeight = 3;
    (void)SendMessageW(dialog, WM_MEASUREITEM, WPARAM(1108), LPARAM(&measure));
    EXPECT_EQ(measure.itemHeight, 15u) << "the page answers with it";
}

TEST_F(Summary, APictureStandsWhereItsPlaceholderStands) {
    ASSERT_NO_FATAL_FAILURE(openPage());
    ASSERT_EQ(Static_CreateAtPlaceholder(dialog, kPicture, kPlaceholder, POINT{0, 0}, SIZE{0, 0}, 0), 1);
    HWND picture = control(kPicture), placeholder = control(kPlaceholder);
    ASSERT_NE(picture, nullptr);
    RECT a{}, b{};
    ASSERT_TRUE(GetWindowRect(picture, &a));
    ASSERT_TRUE(GetWindowRect(placeholder, &b));
    EXPECT_EQ(a.left, b.left);
    EXPECT_EQ(a.top, b.top);
    EXPECT_EQ(a.right, b.right);
    EXPECT_EQ(a.bottom, b.bottom);
    const LONG style = GetWindowLongW(picture, GWL_STYLE);
    EXPECT_EQ(style & SS_TYPEMASK, LONG(SS_BITMAP));
    EXPECT_NE(style & SS_CENTERIMAGE, 0);
    EXPECT_NE(style & SS_REALSIZEIMAGE, 0);
    EXPECT_TRUE(IsWindowVisible(picture));
    EXPECT_EQ(plat::ui::testing::classOf(picture), u"Static");
    // Without a placeholder: at the place given.
    ASSERT_EQ(Static_CreateAtPlaceholder(dialog, kPicture + 1, 4242, POINT{5, 6}, SIZE{30, 20}, 0), 1);
    RECT c{};
    ASSERT_TRUE(GetClientRect(control(kPicture + 1), &c));
    EXPECT_EQ(c.right, 30);
    EXPECT_EQ(c.bottom, 20);
}

}  // namespace

namespace {

// A dialog with one control of each kind of the buttons' program, drawn through the test API in
// millimetres and in inches and judged by the picture check of the UI layer.
TEST_F(Summary, EveryKindPassesThePictureCheckInBothUnits) {
    namespace fs = std::filesystem;
    const fs::path out = pictureFolder();
    static const LabelDesc stateOnly{kLabelModeState, 0}, choiceText{kLabelModeChoice, 0};
    static const CtlChoice width[] = {{1863, kCheckOnActivate}}, zoom[] = {{1281, kCheckOnActivate}},
                           shift[] = {{1826, kCheckOnActivate}}, margin[] = {{1825, kCheckOnActivate}},
                           paper[] = {{8, kCheckOnActivate}}, orientation[] = {{kIdOrientation, kCheckOnActivate}};
    static const ScrollDesc scroll{0, 10};
    static const NumberFormat format{1, 0};
    static const EditDescriptor edit{WORD(kEditNumber | kEditFixedPoint | kEditDisplayUnit), 8, nullptr, &format,
                                     kEditCheckOnValidate, nullptr};
    static const EditItemExtra editExtra{&edit};
    static const SpinDesc spin{0};
    static const SliderDesc slider{100, 0, 0};
    static const IconPictureDesc icon{1, 0, 0};
    static const ButtonAction nothing{kActionNone, nullptr};
    static const INT32 units[] = {3804, 3805};
    static const RadioGroupDesc unitPair{2, units};
    auto x = [](const void* p) { return const_cast<void*>(p); };
    const CtlItem items[] = {
        {3795, 1, width, 10, CtlRange_Handler, x(&stateOnly), kNoControl, 9310, nullptr},
        {3797, 1, width, 10, UnitLabel_Handler, x(&stateOnly), kNoControl, kNoControl, nullptr},
        {1160, 1, zoom, 7, nullptr, nullptr, kNoControl, kNoControl, nullptr},
        {1161, 1, shift, 8, nullptr, x(&scroll), kNoControl, kNoControl, nullptr},
        {1162, 1, margin, 4, nullptr, x(&editExtra), kNoControl, kNoControl, nullptr},
        {1163, 1, margin, 9, nullptr, x(&spin), kNoControl, kNoControl, nullptr},
        {1164, 1, margin, 12, nullptr, x(&slider), kNoControl, kNoControl, nullptr},
        {1165, 1, paper, 11, nullptr, nullptr, kNoControl, kNoControl, nullptr},
        {1166, 1, orientation, 13, nullptr, x(&icon), kNoControl, kNoControl, nullptr},
        {1167, 1, orientation, 6, nullptr, x(&nothing), kNoControl, kNoControl, nullptr},
        {1168, 1, orientation, 15, nullptr, nullptr, kNoControl, kNoControl, nullptr},
        {1169, 1, orientation, 10, nullptr, x(&choiceText), kNoControl, kNoControl, nullptr},
        {3804, 1, orientation, 15, UnitRadio_Handler, x(&unitPair), kNoControl, kNoControl, nullptr},
        {3805, 1, orientation, 15, UnitRadio_Handler, x(&unitPair), kNoControl, kNoControl, nullptr},
    };
    constexpr INT32 kEveryKind = 107;
    ASSERT_NO_FATAL_FAILURE(open(items, WORD(std::size(items)), kEveryKind));
    const struct {
        INT32 radio;
        const char16_t* range;
        const char16_t* unit;
        const char* name;
    } cases[] = {
        {3804, u"&Width(90.0 - 297.0 mm):", u"mm", "every_kind_mm"},
        {3805, u"&Width(3.54 - 11.69 inch):", u"inch", "every_kind_inch"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        (void)SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(c.radio, BN_CLICKED), LPARAM(control(c.radio)));
        EXPECT_EQ(plat::ui::testing::textOf(control(3795)), c.range) << "its accelerator and unit";
        EXPECT_EQ(plat::ui::testing::textOf(control(3797)), c.unit);
        const std::string image = (out / (std::string(c.name) + ".png")).string();
        const std::string manifest = (out / (std::string(c.name) + ".json")).string();
        ASSERT_TRUE(plat::ui::testing::writePictureManifest(dialog, image, manifest));
        EXPECT_EQ(m714e::test::capture(std::string("/usr/bin/python3 ") + M714E_PNG_CHECK + " " + manifest + " 2>&1").out,
                  "ok\n");
    }
    NMHDR apply{dialog, 0, UINT(PSN_APPLY)};
    (void)SendMessageW(dialog, WM_NOTIFY, 0, LPARAM(&apply));
}

}  // namespace

namespace {

// The font lists: the screen's TrueType families as fontTools reads them from the files the
// platform enumerates, and the description's device fonts, a face's second record kept once.
TEST_F(Summary, TheFontListsHoldTheScreensFamiliesAndEachDeviceFaceOnce) {
    namespace fs = std::filesystem;
    const fs::path fonts = fs::path(std::getenv("M714E_HOST_ROOT")) / "drive_c/Windows/Fonts";
    fs::create_directories(fonts);
    for (const char* f : {"DejaVuSans.ttf", "DejaVuSans-Bold.ttf", "DejaVuSerif.ttf", "DejaVuSansMono.ttf"})
        fs::copy_file(fs::path(M714E_FONT_DIR) / f, fonts / f, fs::copy_options::overwrite_existing);
    drvui::FontLists* lists = drvui::FontLists_Build(description);
    ASSERT_NE(lists, nullptr);
    std::vector<std::string> faces;
    for (const drvui::FaceNode* n = lists->faces; n; n = n->next) {
        const std::u16string name = n->faceName;
        faces.emplace_back(name.begin(), name.end());
    }
    std::sort(faces.begin(), faces.end());
    EXPECT_EQ(faces.size(), 3u) << "DejaVu Sans, its Mono and Serif";
    std::string listed;
    for (const std::string& f : faces) listed += f + "\n";
    EXPECT_EQ(listed, m714e::test::capture("/usr/bin/python3 " + std::string(M714E_FAMILIES) + " " + fonts.string()).out);
    EXPECT_EQ(lists->faceCount, WORD(faces.size()));
    std::vector<std::u16string> devices;
    for (WORD i = 0; i < lists->deviceFontCount; ++i) devices.emplace_back(lists->deviceFontNames + size_t(i) * LF_FACESIZE);
    EXPECT_EQ(devices, (std::vector<std::u16string>{u"CG Times", u"Courier", u"Univers"}))
        << "Courier's two records give one name";
    drvui::FontList_Free(lists);
    EXPECT_EQ(drvui::FontLists_Build(nullptr), nullptr);
}

}  // namespace

namespace {

// A face looked up for a text setting: as named, a device font's stand-in, or the default face.
TEST_F(Summary, AFaceIsResolvedAsNamedByItsDeviceFontOrByTheDefault) {
    ASSERT_NO_FATAL_FAILURE(openPage());
    auto font = [](const char16_t* face) {
        LOGFONTW f{};
        std::u16string(face).copy(f.lfFaceName, LF_FACESIZE - 1);
        return f;
    };
    LOGFONTW all[] = {font(u"DejaVu Sans"), font(u"Courier New"), font(u"Arial")};
    LOGFONTW noStandIn[] = {font(u"DejaVu Sans"), font(u"Arial")};
    LOGFONTW neither[] = {font(u"DejaVu Sans")};
    const FontFaceTable full{3, all}, withoutCourierNew{2, noStandIn}, bare{1, neither};
    const struct {
        const char* what;
        const char16_t* face;
        const FontFaceTable* table;
        int how;
        const char16_t* found;  // null: none
    } cases[] = {
        {"as named", u"DejaVu Sans", &full, kFaceAsNamed, u"DejaVu Sans"},
        {"a device font's stand-in", u"Courier", &full, kFaceSubstitute, u"Courier New"},
        {"neither in the table nor a device font", u"Nonesuch", &full, kFaceDefault, u"Arial"},
        {"the stand-in missing", u"Courier", &withoutCourierNew, kFaceDefaultAfter, u"Arial"},
        {"nothing to be had", u"Nonesuch", &bare, kFaceNone, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const char16_t* text = c.face;
        ASSERT_EQ(DrvDmaSetValue(1829, session->working.devmode, session->working.printerSettings, 6, 256, &text), 0);
        int how = -1;
        BYTE charset = 0xEE, pitch = 0xEE;
        const LOGFONTW* found = Font_ResolveFace(dialog, c.table, 1829, &how, &charset, &pitch);
        EXPECT_EQ(how, c.how);
        if (!c.found) {
            EXPECT_EQ(found, nullptr);
            continue;
        }
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(std::u16string(found->lfFaceName), c.found);
        if (c.how == kFaceSubstitute) {
            EXPECT_EQ(charset, 0) << "the record's charset";
            EXPECT_EQ(pitch, BYTE((0x30 & 0xF1) + 1)) << "a fixed-pitch modern face";
        }
    }
}

}  // namespace
