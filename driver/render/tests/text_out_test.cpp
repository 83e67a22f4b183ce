// Text output: the float series against the C library, transforms taken apart, and text calls
// on a PDEV of the M714e's description (its three resident fonts) with DejaVu Sans installed,
// each call's stream read by the independent PCL XL reader.
#include "text_out.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "clip.h"
#include "ddi_pending.h"
#include "devmode_upgrade.h"
#include "device_fonts.h"
#include "download_fonts.h"
#include "drvpdev.h"
#include "eng_testing.h"
#include "float_math.h"
#include "module_fixture.h"
#include "render_fixture.h"
#include "render_services.h"
#include "spool_writer.h"
#include "wtext.h"

namespace {

using rendertest::kKindShort;
using WString = std::basic_string<WCHAR>;
namespace fs = std::filesystem;

// --- float helpers ---

TEST(FloatSeries, AgreeWithTheLibrary) {
    const float angles[] = {0.0f, 0.25f, 1.0f, 1.570796f, 2.5f, 3.0f, 3.3f, 4.712389f, 5.5f, 6.2f};
    for (float x : angles) {
        EXPECT_NEAR(Math_Sin(x), std::sin(double(x)), 3e-6) << x;
        EXPECT_NEAR(Math_Cos(x), std::cos(double(x)), 3e-6) << x;
    }
    for (float x : {0.25f, 1.0f, 2.0f, 10.0f, 12345.0f, 1e-4f})
        EXPECT_NEAR(Math_Sqrt(x), std::sqrt(double(x)), 2e-6 * std::sqrt(double(x))) << x;
    EXPECT_EQ(Math_Sqrt(0), 0.0f);
    EXPECT_EQ(Math_Sqrt(-4), 0.0f);
    EXPECT_EQ(Math_Sqrt(4), 2.0f);
    for (float x : {-50.0f, -2.0f, -1.0f, -0.4f, 0.0f, 0.3f, 0.9f, 1.0f, 1.5f, 1000.0f})
        EXPECT_NEAR(Math_Atan(x), std::atan(double(x)), 2e-6) << x;
    for (float x : {-0.99f, -0.5f, 0.0f, 0.2f, 0.70710678f, 0.95f})
        EXPECT_NEAR(Math_Asin(x), std::asin(double(x)), 3e-6) << x;
    EXPECT_EQ(Math_Asin(1), 1.570796f);
    EXPECT_EQ(Math_Asin(-1), -1.570796f);
}

TEST(FloatSeries, LengthsAndDirections) {
    EXPECT_EQ(Geom_FloatLength(-3, 0), 3.0f);
    EXPECT_EQ(Geom_FloatLength(0, -0.125f), 0.125f);
    EXPECT_EQ(Geom_FloatLength(3, 4), 5.0f);
    EXPECT_NEAR(Geom_FloatLength(1, 1), std::sqrt(2.0), 1e-6);
    const struct {
        float x, y;
        int degrees;
    } cases[] = {// Cut towards zero: -75.96 degrees is -75, then 285.
                 {1, 0, 0},     {0, 2, 90},      {-3, 0, 180},      {0, -1, 270},    {1, 1, 45},
                 {-1, 1, 135},  {-1, -1, 225},   {1, -1, 315},      {2, 1, 26},      {-2, -1, 206},
                 {0.5f, -2, 285}, {0.0f, 0.0f, 0}};
    for (const auto& c : cases) EXPECT_EQ(Geom_AngleDegrees(c.x, c.y), c.degrees) << c.x << "," << c.y;
}

TEST(FloatSeries, TransformsComeApart) {
    const float s = 50.0f / 2048, c = float(std::cos(M_PI / 4)) * s;
    const struct {
        const char* what;
        float m11, m12, m21, m22;
        int angle;
        float x, y, shear;
    } cases[] = {
        {"upright", s, 0, 0, s, 0, s, s, 0},
        {"upside down", s, 0, 0, -s, 0, s, -s, 0},
        {"wider", 2 * s, 0, 0, s, 0, 2 * s, s, 0},
        // The engine's transform for an escapement of 45 degrees: device y grows downwards.
        {"turned 45", c, -c, c, c, 45, s, s, 0},
        {"turned 90", 0, -s, s, 0, 90, s, s, 0},
        // The ascender leans 45 degrees: d = 45, its height s, its shear one em.
        {"slanted", s, 0, s, s, 0, s, s, -1},
        // Both vectors along one line: no height at all.
        {"flat", s, 0, s, 0, 0, s, 0, 0},
    };
    for (const auto& k : cases) {
        const XformParts p = Xform_Decompose(k.m11, k.m12, k.m21, k.m22);
        EXPECT_EQ(p.angle, k.angle) << k.what;
        EXPECT_NEAR(p.xScale, k.x, 1e-6) << k.what;
        EXPECT_NEAR(p.yScale, k.y, 1e-6) << k.what;
        EXPECT_NEAR(p.shearX, k.shear, 1e-4) << k.what;
        EXPECT_EQ(p.shearY, 0.0f) << k.what;
    }
    // A transform of no width has no shear either (there is nothing to divide by).
    EXPECT_EQ(Xform_Decompose(0, 0, 0.5f, 0.5f).shearX, 0.0f);
}

// --- the device characters of a face ---

TEST(DeviceChars, ShiftJisAndSymbolFacesSpellTheirCodes) {
    DeviceFace jis{}, symbol{}, western{};
    jis.charSet = 128;
    symbol.charSet = 2;
    DeviceFace* faces[] = {&jis, &symbol, &western};
    DrvPdev pdev{};
    pdev.deviceFaces = faces;
    pdev.deviceFaceCount = 3;
    engtest::EngineObjects eng;
    FONTOBJ* font = eng.font(FO_TYPE_DEVICE, {}, XFORML{1, 0, 0, 1, 0, 0});
    const struct {
        int face;
        std::vector<WORD> in, out;
    } cases[] = {
        {0, {0xA0, 0xA5, 0x41, 0xF041}, {0x20, 0x5C, 0x41, 0xF041}},
        {1, {0xF000, 0xF001, 0xF041, 0xF0FF, 0xF100, 0xA5}, {0xF000, 0x01, 0x41, 0xFF, 0xF100, 0xA5}},
        {2, {0xA0, 0xA5, 0xF041}, {0xA0, 0xA5, 0xF041}},
    };
    for (const auto& c : cases) {
        std::vector<WORD> codes = c.in;
        TextRun run{};
        run.mode = kTextModeDevice;
        run.faceIndex = c.face;
        run.codes = codes.data();
        run.codeCount = ULONG(codes.size());
        Text_CheckDeviceChars(&pdev, font, &run);
        EXPECT_EQ(codes, c.out) << c.face;
        EXPECT_EQ(run.mode, kTextModeDevice);  // a resident font prints what it has
    }
}

// --- text calls ---

// A PDEV of the M714e's description whose stream goes into memory, on an open page.
class TextCalls : public rendertest::Module {
protected:
    void SetUp() override {
        const fs::path fonts = plat::hostPath(u"C:\\Windows\\Fonts");
        fs::create_directories(fonts);
        fs::copy_file(fs::path(M714E_FONT_DIR) / "DejaVuSans.ttf", fonts / "DejaVuSans.ttf");
        Module::SetUp();
        if (HasFatalFailure()) return;
        pdev.signature = pdev.signatureEnd = kPdevSignature;
        pdev.printer = printer;
        pdev.devmode = spooled.dm;
        pdev.heap = HeapCreate(0, 0, 0);
        pdev.ddd = description;
        pdev.dddMain = description->main;
        pdev.dddSecondary = description->secondary;
        pdev.printerData = &printerData;
        ASSERT_EQ(PrinterData_GetUpgraded(printer, &printerData, description), 1);
        ASSERT_TRUE(DevFont_BuildTable(&pdev));
        ASSERT_EQ(pdev.deviceFaceCount, 3u);
        pdev.drawState = GState_Create(&pdev);
        pdev.resolutionX = pdev.resolutionY = 600;
        pdev.jobFlags = kJobDocStarted | kJobPageOpen;
        ASSERT_EQ(Pdev_CreateSpoolWriter(&pdev), 0);
        SpoolWriter_SetSink(pdev.spoolWriter, sink.sink());
        ASSERT_EQ(Pdev_OpenOutput(&pdev, rendertest::kFakePrinter), 0);
        Xl_ResetStateCache(&pdev);
        Clip_ResetState(&pdev);
        surface.dhpdev = reinterpret_cast<DHPDEV>(&pdev);
        useTable({});
    }
    void TearDown() override {
        if (pdev.spoolWriter) {
            // The page ends as every page does: its fonts leave the device.
            EXPECT_EQ(DownloadFontList_RemoveAll(&pdev), 0);
            const auto d = rendertest::decodeStream(flush(), "page");
            EXPECT_EQ(d.status, 0) << d.error;
            Pdev_DestroySpoolWriter(&pdev);
        }
        DevFont_FreeTable(&pdev);
        if (pdev.drawState) GState_Destroy(pdev.drawState);
        if (pdev.fontSubTable) GlobalFree(pdev.fontSubTable);
        if (pdev.heap) HeapDestroy(pdev.heap);
        Module::TearDown();
    }
    // A setting at whatever width its table keeps it.
    void setting(WORD id, INT32 value) {
        for (WORD kind : {WORD(kKindShort), WORD(1), WORD(8), WORD(3)})
            for (INT32 size : {2, 1, 4})
                if (DrvDmaSetValue(id, &pdev.devmode, pdev.printerData, kind, size, &value) == 0) return;
        ADD_FAILURE() << "setting " << id << " refuses " << value;
    }
    // The printer's substitution table, face and substitute after each other.
    void useTable(const std::vector<WString>& pairs) {
        if (pdev.fontSubTable) GlobalFree(pdev.fontSubTable);
        size_t chars = 2;
        for (const WString& s : pairs) chars += s.size() + 1;
        pdev.fontSubTable = static_cast<WCHAR*>(GlobalAlloc(GMEM_ZEROINIT, chars * sizeof(WCHAR)));
        WCHAR* at = pdev.fontSubTable;
        for (const WString& s : pairs) {
            std::memcpy(at, s.c_str(), s.size() * sizeof(WCHAR));
            at += s.size() + 1;
        }
    }
    std::vector<BYTE> flush() {
        EXPECT_EQ(SpoolWriter_Flush(pdev.spoolWriter), 0);
        all.insert(all.end(), sink.bytes.begin(), sink.bytes.end());
        sink.bytes.clear();
        return all;
    }
    // The reader's lines of what was written since the last call.
    std::vector<std::string> ops() {
        const auto d = rendertest::decodeStream(flush(), "page");
        EXPECT_EQ(d.status, 0) << d.error;
        std::vector<std::string> fresh(d.lines.begin() + std::ptrdiff_t(std::min(seen, d.lines.size())), d.lines.end());
        seen = d.lines.size();
        return fresh;
    }
    FONTOBJ* dejaVu(LONG pixels, LONG escapement = 0, const WCHAR* face = WTEXT("DejaVu Sans"), FLONG sims = 0) {
        LOGFONTW lf{};
        lf.lfHeight = -pixels;
        lf.lfEscapement = escapement;
        std::memcpy(lf.lfFaceName, face, (wcslen(face) + 1) * sizeof(WCHAR));
        FONTOBJ* f = eng.trueTypeFont(lf, 600, sims);
        EXPECT_NE(f, nullptr);
        return f;
    }
    // Resident font n at `pixels` per em, as the engine makes it from the driver's metrics.
    FONTOBJ* resident(ULONG n, float pixels) {
        const IFIMETRICS* ifi = DevFontRecord_Ifi(pdev.deviceFonts[n - 1]);
        const BYTE* b = reinterpret_cast<const BYTE*>(ifi);
        const float s = pixels / ifi->fwdUnitsPerEm;
        return eng.font(FO_TYPE_DEVICE, std::vector<BYTE>(b, b + ifi->cjThis), XFORML{s, 0, 0, s, 0, 0}, n);
    }
    BOOL text(STROBJ* s, FONTOBJ* f, RECTL* extra = nullptr, RECTL* opaque = nullptr, BRUSHOBJ* back = nullptr) {
        return Drv_TextOut(&surface, s, f, nullptr, extra, opaque, &fore, back, nullptr, kCopyPen);
    }
    static std::string attr(const std::vector<std::string>& lines, const std::string& op) {
        for (const std::string& l : lines)
            if (l.rfind(op + " ", 0) == 0 || l == op) return l;
        return "(no " + op + ")";
    }
    static std::string brushOf(const std::string& paint) {
        const size_t at = paint.find("brush=");
        return at == std::string::npos ? paint : paint.substr(at, paint.find(' ', at) - at);
    }
    static std::vector<std::string> named(const std::vector<std::string>& lines) {
        std::vector<std::string> out;
        for (const std::string& l : lines)
            if (!l.empty() && l[0] != ' ') out.push_back(l.substr(0, l.find(' ')));
        return out;
    }

    PrinterDataBlock printerData{};
    DrvPdev pdev{};
    rendertest::MemorySink sink;
    std::vector<BYTE> all;
    size_t seen = 0;
    SURFOBJ surface{};
    BRUSHOBJ fore{0x000000, nullptr, 0};
    engtest::EngineObjects eng;
    static constexpr MIX kCopyPen = 0x0D0D;
};

TEST_F(TextCalls, AResidentFontPrintsByNameAndSymbolSet) {
    std::vector<GLYPHPOS> gp(3);
    const LONG xs[] = {100, 130, 160};
    for (int i = 0; i < 3; ++i) gp[size_t(i)] = GLYPHPOS{HGLYPH('A' + i), nullptr, POINTL{xs[i], 200}};
    WCHAR chars[] = {'A', 'B', 'C', 0};
    STROBJ so{3, SO_HORIZONTAL, 0, RECTL{100, 150, 190, 210}, gp.data(), chars};
    FONTOBJ* courier = resident(2, 50);
    ASSERT_TRUE(text(&so, courier));
    const auto first = ops();
    const std::vector<std::string> state = {"SetCharBoldValue", "SetCharShear", "SetCharScale", "SetCharSubMode",
                                            "SetCharAttributes", "SetFont", "SetCursor", "SetCharAngle", "Text"};
    const auto names = named(first);
    ASSERT_GE(names.size(), state.size());
    EXPECT_EQ(std::vector<std::string>(names.end() - std::ptrdiff_t(state.size()), names.end()), state);
    EXPECT_EQ(attr(first, "SetFont"), "SetFont FontName=ubyte_array:\"Courier         \" CharSize=real32:50 "
                                      "SymbolSet=uint16:629");
    EXPECT_EQ(attr(first, "SetCharSubMode"), "SetCharSubMode CharSubModeArray=ubyte_array:#00");
    EXPECT_EQ(attr(first, "Text"), "Text TextData=uint16_array:[65,66,67] XSpacingData=sint16_array:[30,30,0]");
    // The same run again: only the cursor and the text, the state is the device's already.
    ASSERT_TRUE(text(&so, courier));
    EXPECT_EQ(named(ops()), (std::vector<std::string>{"SetCursor", "Text"}));
}

TEST_F(TextCalls, ResidentFontsRefusedByTheirIndex) {
    WCHAR chars[] = {'A', 0};
    GLYPHPOS gp{HGLYPH('A'), nullptr, POINTL{10, 10}};
    STROBJ so{1, SO_HORIZONTAL, 0, RECTL{0, 0, 20, 20}, &gp, chars};
    for (ULONG n : {0u, 4u}) {
        FONTOBJ* f = eng.font(FO_TYPE_DEVICE, {}, XFORML{1, 0, 0, 1, 0, 0}, n);
        EXPECT_FALSE(text(&so, f)) << n;
    }
    // Missing objects are the caller's fault; a failed job draws nothing.
    SetLastError(0);
    EXPECT_FALSE(Drv_TextOut(&surface, nullptr, resident(1, 40), nullptr, nullptr, nullptr, &fore, nullptr, nullptr,
                             kCopyPen));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
    SetLastError(0);
    EXPECT_FALSE(Drv_TextOut(&surface, &so, resident(1, 40), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                             kCopyPen));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
    pdev.ddiFlags |= kDdiJobFailed;
    const size_t before = flush().size();
    EXPECT_FALSE(text(&so, resident(1, 40)));
    EXPECT_EQ(flush().size(), before);
    pdev.ddiFlags &= ~kDdiJobFailed;
}

// How a TrueType font prints: as outlines, as bitmaps when the job asks for them or when the
// face is a vertical one (its bitmaps are made upright for vertical writing).
TEST_F(TextCalls, TrueTypeGoesAsOutlinesOrBitmaps) {
    const struct {
        const char* what;
        SHORT asBitmaps;
        const WCHAR* face;
        std::string font;
        std::string subMode;
        std::string writingMode;
    } cases[] = {
        {"outlines", 0, WTEXT("DejaVu Sans"), "SetFont FontName=ubyte_array:\"DejaVu Sans:OL\" CharSize=real32:50 "
                                               "SymbolSet=uint16:590",
         "#00", "0"},
        {"setting 1335", 1, WTEXT("DejaVu Sans"),
         "SetFont FontName=ubyte_array:\"DejaVu Sans:42480000:0000:3F800000:BM\" CharSize=real32:50 "
         "SymbolSet=uint16:309",
         "#00", "0"},
        {"vertical face", 0, WTEXT("@DejaVu Sans"),
         "SetFont FontName=ubyte_array:\"@DejaVu Sans:42480000:0000:3F800000:BM\" CharSize=real32:50 "
         "SymbolSet=uint16:309",
         "#01", "1"},
    };
    for (const auto& c : cases) {
        // Each case from a text state the device does not know, as at a page's start.
        Xl_ResetTextState(&pdev);
        setting(kSetTrueTypeAsBitmaps, c.asBitmaps);
        FONTOBJ* f = dejaVu(50, 0, c.face);
        ASSERT_NE(f, nullptr);
        STROBJ* s = eng.string(f, 100, 100, WTEXT("Tag"), 3);
        ASSERT_TRUE(text(s, f)) << c.what;
        const auto lines = ops();
        EXPECT_EQ(attr(lines, "SetFont"), c.font) << c.what;
        EXPECT_EQ(attr(lines, "SetCharSubMode"), "SetCharSubMode CharSubModeArray=ubyte_array:" + c.subMode) << c.what;
        EXPECT_EQ(attr(lines, "SetCharAttributes"), "SetCharAttributes WritingMode=ubyte:" + c.writingMode) << c.what;
        // Its font is downloaded with it.
        const std::string name = c.font.substr(std::strlen("SetFont "), c.font.find(" CharSize") - 8);
        EXPECT_EQ(attr(lines, "BeginFontHeader").rfind("BeginFontHeader " + name, 0), 0u)
            << c.what << ": " << attr(lines, "BeginFontHeader");
    }
}

TEST_F(TextCalls, OneBitmapFontAtTwoSizesIsTwoFonts) {
    setting(kSetTrueTypeAsBitmaps, 1);
    std::vector<std::string> headers;
    for (LONG pixels : {40, 60, 40}) {
        FONTOBJ* f = dejaVu(pixels);
        ASSERT_NE(f, nullptr);
        ASSERT_TRUE(text(eng.string(f, 100, 300, WTEXT("Ab"), 2), f));
        for (const std::string& l : ops())
            if (l.rfind("BeginFontHeader", 0) == 0) headers.push_back(l);
    }
    // 40.0 and 60.0 as floats; the third run finds its font in the device.
    EXPECT_EQ(headers, (std::vector<std::string>{
                           "BeginFontHeader FontName=ubyte_array:\"DejaVu Sans:42200000:0000:3F800000:BM\" "
                           "FontFormat=ubyte:0",
                           "BeginFontHeader FontName=ubyte_array:\"DejaVu Sans:42700000:0000:3F800000:BM\" "
                           "FontFormat=ubyte:0"}));
}

TEST_F(TextCalls, ARunOn45DegreesHasItsAngleAndBothSpacings) {
    FONTOBJ* f = dejaVu(50, 450);
    ASSERT_NE(f, nullptr);
    ASSERT_TRUE(text(eng.string(f, 1000, 1000, WTEXT("Slope"), 5), f));
    const auto lines = ops();
    EXPECT_EQ(attr(lines, "SetCharAngle"), "SetCharAngle CharAngle=sint16:45");
    const std::string t = attr(lines, "Text");
    EXPECT_NE(t.find(" XSpacingData=sint16_array:["), std::string::npos) << t;
    EXPECT_NE(t.find(" YSpacingData=sint16_array:[-"), std::string::npos) << t;  // rising: y falls
    EXPECT_EQ(t.find("XSpacingData=sint16_array:[0,"), std::string::npos) << t;
}

// A string of one advance for every glyph (a fixed-pitch font): the advance as its spacing,
// backwards for a right-to-left string and downwards for a vertical one.
TEST_F(TextCalls, FixedAdvanceStringsSpaceByTheirAdvance) {
    const struct {
        FLONG accel;
        std::string spacing;
    } cases[] = {
        {SO_HORIZONTAL, "XSpacingData=sint16_array:[40,40,0]"},
        {SO_HORIZONTAL | SO_REVERSED, "XSpacingData=sint16_array:[-40,-40,0]"},
        // Vertical: X spacing of zeros goes too, or some readers pile the glyphs on one point.
        {SO_VERTICAL, "XSpacingData=sint16_array:[0,0,0] YSpacingData=sint16_array:[40,40,0]"},
        {SO_VERTICAL | SO_REVERSED, "XSpacingData=sint16_array:[0,0,0] YSpacingData=sint16_array:[-40,-40,0]"},
    };
    FONTOBJ* f = resident(2, 50);
    // The positions would say otherwise: the advance decides.
    GLYPHPOS gp[3] = {{HGLYPH('a'), nullptr, POINTL{500, 500}}, {HGLYPH('b'), nullptr, POINTL{520, 510}},
                      {HGLYPH('c'), nullptr, POINTL{540, 520}}};
    WCHAR chars[] = {'a', 'b', 'c', 0};
    for (const auto& c : cases) {
        STROBJ so{3, c.accel, 40, RECTL{400, 400, 600, 600}, gp, chars};
        ASSERT_TRUE(text(&so, f)) << c.accel;
        const std::string t = attr(ops(), "Text");
        EXPECT_NE(t.find(c.spacing), std::string::npos) << c.accel << ": " << t;
    }
}

// The job prints TrueType fonts with device fonts: the substitution table names the face, and
// a run with a character the face lacks goes by download whole.
TEST_F(TextCalls, SubstitutedFacesPrintWhatTheyHave) {
    const std::string courier = "SetFont FontName=ubyte_array:\"Courier         \" CharSize=real32:50 "
                                "SymbolSet=uint16:629";
    const std::string outlines = "SetFont FontName=ubyte_array:\"DejaVu Sans:OL\" CharSize=real32:50 "
                                 "SymbolSet=uint16:590";
    const struct {
        const char* what;
        SHORT which;  // setting 292
        bool named;   // the table names Courier for DejaVu Sans
        WString text;
        std::string font;
    } cases[] = {
        {"all there", kSubstituteTableOnly, true, WTEXT("Mix"), courier},
        {"not in code page 1252", kSubstituteTableOnly, true, WString(WTEXT("Mi")) + WCHAR(0x3A9), outlines},
        {"no width in the face", kSubstituteTableOnly, true, WString(WTEXT("Mi")) + WCHAR(0x20AC), outlines},
        {"the table names none", kSubstituteTableOnly, false, WTEXT("Mix"), outlines},
        {"setting 1 substitutes nothing", 1, true, WTEXT("Mix"), outlines},
    };
    setting(kSetTrueTypeOption, kTrueTypeSubstitute);
    for (const auto& c : cases) {
        Xl_ResetTextState(&pdev);
        setting(kSetNoDeviceFonts, c.which);
        useTable(c.named ? std::vector<WString>{WTEXT("DejaVu Sans"), WTEXT("Courier")} : std::vector<WString>{});
        FONTOBJ* f = dejaVu(50);
        ASSERT_NE(f, nullptr);
        ASSERT_TRUE(text(eng.string(f, 100, 700, c.text.c_str(), ULONG(c.text.size())), f)) << c.what;
        EXPECT_EQ(attr(ops(), "SetFont"), c.font) << c.what;
    }
    // With the fall-back the best-matching resident face prints what the table does not name.
    setting(kSetNoDeviceFonts, kSubstituteWithFallback);
    useTable({});
    FONTOBJ* f = dejaVu(50);
    ASSERT_TRUE(text(eng.string(f, 100, 900, WTEXT("Mix"), 3), f));
    const std::string set = attr(ops(), "SetFont");
    EXPECT_NE(set.find("SymbolSet=uint16:629"), std::string::npos) << set;
}

// The clip is set only where it cuts what the call paints: the text's box and its bars.
TEST_F(TextCalls, AClipIsSetWhereItCutsTheText) {
    FONTOBJ* f = resident(1, 50);
    GLYPHPOS gp[2] = {{HGLYPH('a'), nullptr, POINTL{100, 400}}, {HGLYPH('b'), nullptr, POINTL{125, 400}}};
    WCHAR chars[] = {'a', 'b', 0};
    STROBJ so{2, SO_HORIZONTAL, 0, RECTL{100, 350, 150, 410}, gp, chars};
    RECTL bar[] = {{100, 405, 300, 408}, {0, 0, 0, 0}};
    const struct {
        const char* what;
        RECTL clip;
        RECTL* extra;
        bool cut;
    } cases[] = {
        {"around the text", {0, 0, 1000, 1000}, nullptr, false},
        {"across the text", {0, 0, 120, 1000}, nullptr, true},
        {"around the text, not its bar", {0, 0, 200, 1000}, bar, true},
    };
    for (const auto& c : cases) {
        Clip_ResetState(&pdev);
        CLIPOBJ* clip = eng.clip({c.clip});
        ASSERT_TRUE(Drv_TextOut(&surface, &so, f, clip, c.extra, nullptr, &fore, nullptr, nullptr, kCopyPen)) << c.what;
        const auto names = named(ops());
        EXPECT_EQ(std::count(names.begin(), names.end(), "SetClipRectangle"), c.cut ? 1 : 0) << c.what;
    }
}

// While the page-end overlay draws: a stamp drawn dotted prints each run twice (the dots, then
// the colour through them); the print-information line takes no clip.
TEST_F(TextCalls, OverlaysDrawTheirTextInTheirOwnWay) {
    FONTOBJ* f = resident(3, 50);
    GLYPHPOS gp[2] = {{HGLYPH('o'), nullptr, POINTL{100, 400}}, {HGLYPH('k'), nullptr, POINTL{125, 400}}};
    WCHAR chars[] = {'o', 'k', 0};
    STROBJ so{2, SO_HORIZONTAL, 0, RECTL{100, 350, 150, 410}, gp, chars};
    const struct {
        const char* what;
        DWORD stamp, jobData;
        long texts, patterns, rops, clips;
    } cases[] = {
        // Black text: the dots are a pattern, the colour through them is solid black; each pass
        // sets the mix's ROP, then its pattern's own.
        {"dotted stamp", 1, 0, 2, 1, 4, 0},
        {"print information", 0, 1, 1, 0, 1, 0},
    };
    for (const auto& c : cases) {
        Clip_ResetState(&pdev);
        Xl_ResetStateCache(&pdev);
        pdev.stampDrawing = c.stamp;
        pdev.jobDataDrawing = c.jobData;
        pdev.jobLayout.stampOnPages = 1;
        pdev.jobLayout.stampExtra = 1;
        CLIPOBJ* clip = eng.clip({RECTL{0, 0, 110, 1000}});
        const BOOL drawn = Drv_TextOut(&surface, &so, f, clip, nullptr, nullptr, &fore, nullptr, nullptr, kCopyPen);
        pdev.stampDrawing = pdev.jobDataDrawing = 0;
        pdev.jobLayout.stampOnPages = pdev.jobLayout.stampExtra = 0;
        ASSERT_TRUE(drawn) << c.what;
        const auto names = named(ops());
        EXPECT_EQ(std::count(names.begin(), names.end(), "Text"), c.texts) << c.what;
        EXPECT_EQ(std::count(names.begin(), names.end(), "BeginRastPattern"), c.patterns) << c.what;
        EXPECT_EQ(std::count(names.begin(), names.end(), "SetROP"), c.rops) << c.what;
        EXPECT_EQ(std::count(names.begin(), names.end(), "SetClipRectangle"), c.clips) << c.what;
    }
}

// The background in the opaque brush, the bars (underline, strike-out) in the text's own.
TEST_F(TextCalls, BackgroundAndBars) {
    BRUSHOBJ back{0x00FF00, nullptr, 0};
    fore.iSolidColor = 0x0000FF;
    FONTOBJ* f = resident(3, 50);
    GLYPHPOS gp[2] = {{HGLYPH('o'), nullptr, POINTL{100, 400}}, {HGLYPH('k'), nullptr, POINTL{125, 400}}};
    WCHAR chars[] = {'o', 'k', 0};
    STROBJ so{2, SO_HORIZONTAL, 0, RECTL{100, 350, 150, 410}, gp, chars};
    RECTL bars[] = {{150, 405, 100, 408}, {100, 380, 150, 382}, {0, 0, 0, 0}, {1, 1, 2, 2}};
    ASSERT_TRUE(text(&so, f, bars));
    auto d = rendertest::decodeStream(flush(), "page", true);
    ASSERT_EQ(d.status, 0) << d.error;
    std::vector<std::string> painted;  // each painting operator and the paint it had
    for (size_t i = seen; i + 1 < d.lines.size(); ++i)
        if (d.lines[i].rfind("Rectangle", 0) == 0 || d.lines[i].rfind("Text", 0) == 0)
            painted.push_back(d.lines[i].substr(0, d.lines[i].find(' ')) + " " +
                              d.lines[i].substr(d.lines[i].find(' ') + 1, 0) + d.lines[i + 1]);
    seen = d.lines.size();
    ASSERT_EQ(painted.size(), 3u);  // the text and two bars: the list ends at its empty rectangle
    const std::string textPaint = brushOf(painted[0]);
    EXPECT_EQ(brushOf(painted[1]), textPaint);
    EXPECT_EQ(brushOf(painted[2]), textPaint);
    EXPECT_EQ(attr(d.lines, "Rectangle"), "Rectangle BoundingBox=sint16_box:100,405,150,408");

    // With an opaque rectangle: the background first, in its own brush.
    RECTL opaque{90, 340, 160, 415};
    ASSERT_TRUE(text(&so, f, bars, &opaque, &back));
    d = rendertest::decodeStream(flush(), "page", true);
    ASSERT_EQ(d.status, 0) << d.error;
    std::vector<std::string> fresh(d.lines.begin() + std::ptrdiff_t(seen), d.lines.end());
    seen = d.lines.size();
    const auto at = std::find_if(fresh.begin(), fresh.end(), [](const std::string& l) { return l.rfind("Rectangle", 0) == 0; });
    ASSERT_NE(at, fresh.end());
    EXPECT_EQ(*at, "Rectangle BoundingBox=sint16_box:90,340,160,415");
    ASSERT_NE(at + 1, fresh.end());
    EXPECT_NE(brushOf(*(at + 1)), textPaint);
}

}  // namespace
