// PCL XL operator writers and the graphics-state cache, checked byte by byte and through the
// independent reader.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>

#include "render_fixture.h"
#include "xl_encode.h"
#include "xl_ops.h"

using rendertest::hex;

namespace {

using XlStream = rendertest::XlPiece;
using Write = std::function<int(DrvPdev*)>;

// Each case writes what its operator needs first (`before`) and what closes what it opened
// (`after`), so that the reader takes the whole piece; only the operator's own bytes are
// compared.
struct OpCase {
    const char* name;
    Write write;
    const char* bytes;
    Write before = nullptr;
    Write after = nullptr;
    const char* context = "page";
};

const WORD kDash2[2] = {3, 4};
const BYTE kRed[3] = {255, 0, 0};
const BYTE kZeros[300] = {};
const BYTE kRleZeros32[2] = {0xE1, 0x00};  // 32 bytes of 0

int gray(DrvPdev* p) { return Xl_SetColorSpace(p, 1); }
int rgbSpace(DrvPdev* p) { return Xl_SetColorSpace(p, 2); }
int cursor(DrvPdev* p) { return Xl_SetCursor(p, 0, 0); }
int endImage(DrvPdev* p) { return Xl_EndImage(p); }
// A gray image of `width` x `rows` 8-bit pixels at the origin.
Write grayImage(WORD width, WORD rows) {
    return [=](DrvPdev* p) { return gray(p) | cursor(p) | Xl_BeginImage(p, 0, 2, width, rows, width, rows); };
}
// Raster pattern 7 of one 8-bit gray pixel, the pen's source from then on.
int pattern7(DrvPdev* p) {
    static const BYTE pixel[4] = {0x80};
    XlPatternDefinition d{1, 0, 0, nullptr, 0, 2, 1, 1, 1, 1, 7, 1, 0, 0, 4, pixel, 0, 0};
    return Xl_DefinePenPattern(p, d);
}

const OpCase kOpCases[] = {
    {"BeginSession", [](DrvPdev* p) { return Xl_BeginSession(p, 600, 600, 0, 2); },
     "D1 58 02 58 02 F8 89 C0 00 F8 86 C0 02 F8 8F 41", nullptr, [](DrvPdev* p) { return Xl_EndSession(p); },
     "none"},
    {"EndPageCopies", [](DrvPdev* p) { return Xl_EndPage(p, 2); }, "C1 02 00 F8 31 44"},
    {"EndPageNoCopies", [](DrvPdev* p) { return Xl_EndPage(p, 0); }, "44"},
    {"OpenDataSource", [](DrvPdev* p) { return Xl_OpenDataSource(p, 0, 1); }, "C0 00 F8 88 C0 01 F8 82 48", nullptr,
     nullptr, "session"},
    {"Comment", [](DrvPdev* p) { return Xl_WriteComment(p, "Hi"); }, "C8 C0 02 48 69 F8 81 47"},
    {"VendorSr", [](DrvPdev* p) { return Xl_WriteVendorSr(p, 1, 1); }, "C8 C0 07 54 5A 53 52 3D 30 35 F8 81 47"},
    {"BeginStream", [](DrvPdev* p) { return Xl_BeginStream(p, "F1"); }, "C8 C1 02 00 46 31 F8 8B 5B", nullptr,
     [](DrvPdev* p) { return Xl_EndStream(p); }},
    {"ReadStream",
     [](DrvPdev* p) {
         static const std::vector<BYTE> body(70000);
         return Xl_ReadStream(p, 70000) | Xl_PutEmbeddedData(p, 70000, body.data());
     },
     "C2 70 11 01 00 F8 8C 5C", [](DrvPdev* p) { return Xl_BeginStream(p, "S"); },
     [](DrvPdev* p) { return Xl_EndStream(p); }},
    {"EndStream", [](DrvPdev* p) { return Xl_EndStream(p); }, "5D", [](DrvPdev* p) { return Xl_BeginStream(p, "S"); }},
    {"ColorSpace", [](DrvPdev* p) { return Xl_SetColorSpace(p, 2); }, "C0 02 F8 03 6A"},
    {"BrushGray", [](DrvPdev* p) { return Xl_SetBrushGray(p, 128); }, "C0 80 F8 09 63", gray},
    {"PenRgb", [](DrvPdev* p) { return Xl_SetPenRgb(p, 1, 2, 3); }, "C8 C0 03 01 02 03 F8 0B 79", rgbSpace},
    {"BrushNull", [](DrvPdev* p) { return Xl_SetBrushNull(p); }, "C0 00 F8 04 63"},
    {"PenNull", [](DrvPdev* p) { return Xl_SetPenNull(p); }, "C0 00 F8 05 79"},
    {"BrushPatternPlain", [](DrvPdev* p) { return Xl_SetBrushPattern(p, 7, 0, 0, 0, 10); }, "C3 07 00 F8 08 63",
     pattern7},
    {"BrushPatternFull", [](DrvPdev* p) { return Xl_SetBrushPattern(p, 7, 0, 1, 2, 3); },
     "C3 07 00 F8 08 D3 00 00 01 00 F8 0C D1 02 00 03 00 F8 0D 63", pattern7},
    {"MiterWhole", [](DrvPdev* p) { return Xl_SetMiterLimitReal(p, 10.0f); }, "C1 0A 00 F8 49 73"},
    // MiterLength takes whole numbers only: a fraction is rounded, a limit below 1 is 1.
    {"MiterFraction", [](DrvPdev* p) { return Xl_SetMiterLimitReal(p, 10.5f); }, "C1 0B 00 F8 49 73"},
    {"MiterBelowOne", [](DrvPdev* p) { return Xl_SetMiterLimitReal(p, 0.25f); }, "C1 01 00 F8 49 73"},
    {"LineDash", [](DrvPdev* p) { return Xl_SetLineDash(p, 2, kDash2, 5); },
     "C9 C0 02 03 00 04 00 F8 4A C1 05 00 F8 43 70"},
    {"EmptyDashIsSolid", [](DrvPdev* p) { return Xl_SetLineDash(p, 0, kDash2, 5); }, "C0 00 F8 4E 70"},
    {"SolidLine", [](DrvPdev* p) { return Xl_SetSolidLine(p); }, "C0 00 F8 4E 70"},
    {"PenWidth", [](DrvPdev* p) { return Xl_SetPenWidth(p, 300); }, "C1 2C 01 F8 4B 7A"},
    {"ClipToPage", [](DrvPdev* p) { return Xl_SetClipToPage(p); }, "69"},
    {"ClipReplace", [](DrvPdev* p) { return Xl_SetClipReplace(p, 1); }, "C0 01 F8 53 62",
     [](DrvPdev* p) { return Xl_SetClipMode(p, 1); }},
    {"Rop", [](DrvPdev* p) { return Xl_SetRop(p, 0xCC); }, "C0 CC F8 2C 7B"},
    {"RotationWraps", [](DrvPdev* p) { return Xl_SetPageRotation(p, -450); }, "C3 A6 FF F8 29 76"},
    {"Rotation450", [](DrvPdev* p) { return Xl_SetPageRotation(p, 450); }, "C3 5A 00 F8 29 76"},
    {"Rotation720", [](DrvPdev* p) { return Xl_SetPageRotation(p, 720); }, "C3 68 01 F8 29 76"},
    {"PageScale", [](DrvPdev* p) { return Xl_SetPageScale(p, 2.0f, 2.0f); }, "D5 00 00 00 40 00 00 00 40 F8 2B 77"},
    {"Cursor", [](DrvPdev* p) { return Xl_SetCursor(p, 100, 200); }, "D0 64 C8 F8 4C 6B"},
    {"LineTo", [](DrvPdev* p) { return Xl_LineTo(p, 300, 2); }, "D3 2C 01 02 00 F8 45 9B", cursor},
    {"Rectangle", [](DrvPdev* p) { return Xl_Rectangle(p, 0, 0, 10, 20); }, "E0 00 00 0A 14 F8 42 A0"},
    {"ReadImagePad4", [](DrvPdev* p) { return Xl_ReadImage(p, 0, 8, 1, 4, 2) | Xl_ImageData(p, 2, kRleZeros32); },
     "C1 00 00 F8 6D C1 08 00 F8 63 C0 01 F8 65 B1 FB 02 E1 00", grayImage(4, 8), endImage},
    {"ReadImagePad3", [](DrvPdev* p) { return Xl_ReadImage(p, 0, 4, 0, 3, 300) | Xl_ImageData(p, 300, kZeros); },
     "C1 00 00 F8 6D C1 04 00 F8 63 C0 00 F8 65 C0 03 F8 6E B1 FA 2C 01 00 00", grayImage(75, 4), endImage},
    {"BeginImage", [](DrvPdev* p) { return Xl_BeginImage(p, 0, 2, 2, 1, 4, 2); },
     "C0 00 F8 64 C0 02 F8 62 C1 02 00 F8 6C C1 01 00 F8 6B D1 04 00 02 00 F8 67 B0",
     [](DrvPdev* p) { return gray(p) | cursor(p); },
     [](DrvPdev* p) { return Xl_ReadImage(p, 0, 1, 0, 4, 4) | Xl_ImageData(p, 4, kZeros) | Xl_EndImage(p); }},
    // CharAngle is signed: -90 as uint16 (65446) is refused by a reader.
    {"CharAngleSigned", [](DrvPdev* p) { return Xl_SetCharAngle(p, -90); }, "C3 A6 FF F8 A1 64"},
    {"SetFont", [](DrvPdev* p) { return Xl_SetFont(p, 2, reinterpret_cast<const BYTE*>("Ab"), 12.0f, 277); },
     "C8 C0 02 41 62 F8 A8 C5 00 00 40 41 F8 A6 C1 15 01 F8 AA 6F"},
    {"RgbArray", [](DrvPdev* p) { return Xl_SetBrushRgb(p, kRed[0], kRed[1], kRed[2]); }, "C8 C0 03 FF 00 00 F8 0B 63",
     rgbSpace},
};

class OperatorBytes : public XlStream, public ::testing::WithParamInterface<OpCase> {};

}  // namespace

TEST_P(OperatorBytes, WritesTheExactBytes) {
    context = GetParam().context;
    if (GetParam().before) {
        ASSERT_EQ(GetParam().before(&pdev), 0);
    }
    bytes();
    ASSERT_EQ(GetParam().write(&pdev), 0);
    // Operators that carry data are compared up to their data.
    const std::string expected = GetParam().bytes;
    EXPECT_EQ(hex(bytes()).substr(0, expected.size()), expected);
    if (GetParam().after) {
        ASSERT_EQ(GetParam().after(&pdev), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Writers, OperatorBytes, ::testing::ValuesIn(kOpCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Each pair: the first call writes, the second (the same value) writes nothing; then a reset
// or a change makes it write again.
struct CacheCase {
    const char* name;
    std::function<int(DrvPdev*)> set;
    std::function<int(DrvPdev*)> invalidate;  // makes the cached value unknown or different
};

const CacheCase kCacheCases[] = {
    {"BrushGrayAfterColourSpace", [](DrvPdev* p) { return Xl_SetColorSpace(p, 1) | Xl_SetBrushGray(p, 128); },
     [](DrvPdev* p) { return Xl_SetColorSpace(p, 2); }},
    {"PenRgbAfterColourSpace", [](DrvPdev* p) { return Xl_SetColorSpace(p, 2) | Xl_SetPenRgb(p, 9, 8, 7); },
     [](DrvPdev* p) { return Xl_SetColorSpace(p, 1); }},
    {"FillMode", [](DrvPdev* p) { return Xl_SetFillMode(p, 1); }, [](DrvPdev* p) { return Xl_SetFillMode(p, 0); }},
    {"LineCap", [](DrvPdev* p) { return Xl_SetLineCap(p, 2); }, [](DrvPdev* p) { return Xl_SetLineCap(p, 0); }},
    {"LineJoin", [](DrvPdev* p) { return Xl_SetLineJoin(p, 2); }, [](DrvPdev* p) { return Xl_SetLineJoin(p, 0); }},
    {"MiterWholeThenReal", [](DrvPdev* p) { return Xl_SetMiterLimit(p, 10); },
     [](DrvPdev* p) { return Xl_SetMiterLimitReal(p, 2.5f); }},
    {"MiterRealThenWhole", [](DrvPdev* p) { return Xl_SetMiterLimitReal(p, 2.5f); },
     [](DrvPdev* p) { return Xl_SetMiterLimit(p, 10); }},
    {"PenWidth", [](DrvPdev* p) { return Xl_SetPenWidth(p, 4); }, [](DrvPdev* p) { return Xl_SetPenWidth(p, 5); }},
    {"SolidLine", [](DrvPdev* p) { return Xl_SetSolidLine(p); },
     [](DrvPdev* p) { return Xl_SetLineDash(p, 2, kDash2, 0); }},
    {"ClipModeAfterReset", [](DrvPdev* p) { return Xl_SetClipMode(p, 1); },
     [](DrvPdev* p) { return Xl_ResetStateCache(p), 0; }},
    {"TxModes", [](DrvPdev* p) { return Xl_SetPaintTxMode(p, 1) | Xl_SetSourceTxMode(p, 1); },
     [](DrvPdev* p) { return Xl_ResetStateCache(p), 0; }},
    {"Rop", [](DrvPdev* p) { return Xl_SetRop(p, 0xF0); }, [](DrvPdev* p) { return Xl_SetRop(p, 0xCC); }},
    {"ClipToPageAfterRectangle", [](DrvPdev* p) { return Xl_SetClipToPage(p); },
     [](DrvPdev* p) { return Xl_SetClipRectangle(p, 0, 0, 0, 10, 10); }},
    {"ClipRectangleAfterTransform", [](DrvPdev* p) { return Xl_SetClipRectangle(p, 0, 1, 2, 30, 40); },
     [](DrvPdev* p) { return Xl_SetPageScale(p, 1.0f, 1.0f); }},
    {"FontAfterTextReset",
     [](DrvPdev* p) { return Xl_SetFont(p, 3, reinterpret_cast<const BYTE*>("Abc"), 10.0f, 277); },
     [](DrvPdev* p) { return Xl_ResetTextState(p), 0; }},
    {"CharBold", [](DrvPdev* p) { return Xl_SetCharBoldValue(p, 0.1f); },
     [](DrvPdev* p) { return Xl_SetCharBoldValue(p, 0.2f); }},
    {"PaletteSame", [](DrvPdev* p) { return Xl_SetColorSpacePalette(p, 1, 2, 2, kRed); },
     [](DrvPdev* p) { return Xl_SetColorSpace(p, 1); }},
};

class StateCache : public XlStream, public ::testing::WithParamInterface<CacheCase> {
protected:
    void SetUp() override {
        XlStream::SetUp();
        // The text-state writers compare only once a Text operator made the state valid.
        const WORD a = 'a';
        ASSERT_EQ(Xl_SetColorSpace(&pdev, 1), 0);
        ASSERT_EQ(Xl_SetFont(&pdev, 5, reinterpret_cast<const BYTE*>("First"), 10.0f, 277), 0);
        ASSERT_EQ(Xl_SetCursor(&pdev, 0, 0), 0);
        ASSERT_EQ(Xl_Text(&pdev, 1, &a, 0, 0, nullptr, nullptr), 0);
        bytes();
    }
};

TEST_P(StateCache, RepeatsAreSuppressedUntilTheStateChanges) {
    const CacheCase& c = GetParam();
    ASSERT_EQ(c.set(&pdev), 0);
    EXPECT_FALSE(bytes().empty());
    ASSERT_EQ(c.set(&pdev), 0);
    EXPECT_TRUE(bytes().empty());
    ASSERT_EQ(c.invalidate(&pdev), 0);
    bytes();
    ASSERT_EQ(c.set(&pdev), 0);
    EXPECT_FALSE(bytes().empty());
}

INSTANTIATE_TEST_SUITE_P(Writers, StateCache, ::testing::ValuesIn(kCacheCases),
                         [](const auto& info) { return std::string(info.param.name); });

class Operators : public XlStream {};

TEST_F(Operators, PalettesArePaddedToTheirSizeAndOverlongOnesRefused) {
    BYTE rgb[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    ASSERT_EQ(Xl_SetColorSpacePalette(&pdev, 2, 2, 9, rgb), 0);
    auto lines = ops();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "SetColorSpace ColorSpace=ubyte:2 PaletteDepth=ubyte:2 PaletteData=ubyte_array:#010203040506070809" +
                            std::string(78, '0'));
    BYTE gray[3] = {0, 128, 255};
    ASSERT_EQ(Xl_SetColorSpacePalette(&pdev, 1, 2, 3, gray), 0);
    EXPECT_EQ(ops()[0], "SetColorSpace ColorSpace=ubyte:1 PaletteDepth=ubyte:2 PaletteData=ubyte_array:#0080ff" +
                            std::string(26, '0'));
    std::vector<BYTE> big(769, 1);
    EXPECT_EQ(Xl_SetColorSpacePalette(&pdev, 2, 2, 769, big.data()), -1);
    EXPECT_EQ(Xl_SetColorSpacePalette(&pdev, 1, 2, 257, big.data()), -1);
    EXPECT_TRUE(bytes().empty());
}

// The format holds at most 20 dash elements: a longer dash goes out as the period it repeats,
// else as its first 20 elements, and is sent every time it is asked for.
TEST_F(Operators, LongDashesFoldOrAreCutToTwentyAndAreSentEveryTime) {
    WORD dash[25];
    for (int i = 0; i < 25; ++i) dash[i] = static_cast<WORD>(i + 1);
    const std::string first20 = "SetLineDash LineDashStyle=uint16_array:[1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20]";
    ASSERT_EQ(Xl_SetLineDash(&pdev, 25, dash, 0), 0);
    ASSERT_EQ(Xl_SetLineDash(&pdev, 25, dash, 0), 0);
    EXPECT_EQ(ops(), (std::vector<std::string>{first20, first20}));
    ASSERT_EQ(Xl_SetLineDash(&pdev, 20, dash, 0), 0);
    ASSERT_EQ(Xl_SetLineDash(&pdev, 20, dash, 0), 0);
    EXPECT_EQ(ops(), std::vector<std::string>{first20});
    WORD periodic[24];
    for (int i = 0; i < 24; ++i) periodic[i] = kDash2[i % 2];
    ASSERT_EQ(Xl_SetLineDash(&pdev, 24, periodic, 2), 0);
    EXPECT_EQ(ops(), std::vector<std::string>{"SetLineDash LineDashStyle=uint16_array:[3,4] DashOffset=uint16:2"});
}

TEST_F(Operators, CharScaleBringsTheAngleAlongOnlyOnceTextWasWritten) {
    ASSERT_EQ(Xl_SetFont(&pdev, 2, reinterpret_cast<const BYTE*>("Ab"), 12.0f, 277), 0);
    ASSERT_EQ(Xl_SetCursor(&pdev, 10, 10), 0);
    ASSERT_EQ(ops().size(), 2u);
    ASSERT_EQ(Xl_SetCharAngle(&pdev, 30), 0);
    ASSERT_EQ(Xl_SetCharScale(&pdev, 2.0f, 1.0f), 0);
    EXPECT_EQ(ops(), (std::vector<std::string>{"SetCharAngle CharAngle=sint16:30",
                                               "SetCharScale CharScale=real32_xy:2,1"}));
    const WORD chars[2] = {'H', 'i'};
    const SHORT dx[2] = {10, 12};
    ASSERT_EQ(Xl_Text(&pdev, 2, chars, 1, 0, dx, nullptr), 0);
    EXPECT_EQ(ops(), std::vector<std::string>{"Text TextData=uint16_array:[72,105] XSpacingData=sint16_array:[10,12]"});
    ASSERT_EQ(Xl_SetCharShear(&pdev, 0.5f, 0.0f), 0);
    EXPECT_EQ(ops(), (std::vector<std::string>{"SetCharShear CharShear=real32_xy:0.5,0",
                                               "SetCharAngle CharAngle=sint16:30"}));
    // The angle that follows a shear keeps its sign.
    ASSERT_EQ(Xl_SetCharAngle(&pdev, -90), 0);
    ASSERT_EQ(Xl_SetCharShear(&pdev, 0.25f, 0.0f), 0);
    EXPECT_EQ(ops(), (std::vector<std::string>{"SetCharAngle CharAngle=sint16:-90",
                                               "SetCharShear CharShear=real32_xy:0.25,0",
                                               "SetCharAngle CharAngle=sint16:-90"}));
    Xl_ResetTextState(&pdev);
    ASSERT_EQ(Xl_SetCharScale(&pdev, 2.0f, 1.0f), 0);
    EXPECT_EQ(ops().size(), 1u);
}

TEST_F(Operators, BeginPageLeavesOutWhatIsNotGiven) {
    context = "session";
    const std::string end = "EndPage";
    ASSERT_EQ(Xl_BeginPage(&pdev, 1, 0xFFFF, 2, 0, 0, 0, "", 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF) | Xl_EndPage(&pdev, 0), 0);
    EXPECT_EQ(ops(), (std::vector<std::string>{"BeginPage Orientation=ubyte:1 MediaSize=ubyte:2", end}));
    ASSERT_EQ(Xl_BeginPage(&pdev, 0, 1, 0x8000, 8.5f, 11.0f, 0, "Plain", 0, 0xFFFF, 1, 0) | Xl_EndPage(&pdev, 0), 0);
    EXPECT_EQ(ops(), (std::vector<std::string>{
                         "BeginPage Orientation=ubyte:0 MediaSource=ubyte:1 CustomMediaSize=real32_xy:8.5,11 "
                         "CustomMediaSizeUnits=ubyte:0 MediaType=ubyte_array:\"Plain\" MediaDestination=ubyte:0 "
                         "DuplexPageMode=ubyte:1 DuplexPageSide=ubyte:0",
                         end}));
    // Without DuplexPageMode there is no DuplexPageSide.
    ASSERT_EQ(Xl_BeginPage(&pdev, 0, 1, 2, 0, 0, 0, nullptr, 0xFFFF, 0, 0xFFFF, 1) | Xl_EndPage(&pdev, 0), 0);
    EXPECT_EQ(ops(), (std::vector<std::string>{
                         "BeginPage Orientation=ubyte:0 MediaSource=ubyte:1 MediaSize=ubyte:2 SimplexPageMode=ubyte:0",
                         end}));
}

TEST_F(Operators, BrushPatternsAreDefinedOnceWhileTheyStayTheSame) {
    // One byte per row with rows padded to 1: the default padding of 4 would want 32 bytes.
    BYTE data[8] = {0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55};
    XlPatternDefinition p{1, 0, 0, nullptr, 0, 0, 8, 8, 8, 8, 3, 0, 0, 1, sizeof data, data, 0, 0};
    ASSERT_EQ(Xl_DefineBrushPattern(&pdev, p), 0);
    EXPECT_EQ(ops(), (std::vector<std::string>{
                         "SetColorSpace ColorSpace=ubyte:1",
                         "BeginRastPattern ColorMapping=ubyte:0 ColorDepth=ubyte:0 SourceWidth=uint16:8 "
                         "SourceHeight=uint16:8 DestinationSize=uint16_xy:8,8 PatternDefineID=sint16:3 "
                         "PatternPersistence=ubyte:0",
                         "ReadRastPattern StartLine=uint16:0 BlockHeight=uint16:8 CompressMode=ubyte:0 "
                         "PadBytesMultiple=ubyte:1 data=8:aa55aa55aa55aa55",
                         "EndRastPattern", "SetBrushSource PatternSelectID=sint16:3"}));
    ASSERT_EQ(Xl_DefineBrushPattern(&pdev, p), 0);
    EXPECT_TRUE(bytes().empty());
    data[0] = 0;
    ASSERT_EQ(Xl_DefineBrushPattern(&pdev, p), 0);
    EXPECT_EQ(ops().size(), 4u);  // the colour space is still the device's
}

TEST_F(Operators, ASmallPageReadsBackAsItsOperators) {
    context = "";
    const std::string header = ") HP-PCL XL;2;1;test\n";
    const char* media = "";
    const BYTE row[4] = {0xFF, 0x00, 0xFF, 0x00};
    ASSERT_EQ(Xl_PutBytes(&pdev, DWORD(header.size()), header.data()), 0);
    ASSERT_EQ(Xl_BeginSession(&pdev, 600, 600, 0, 0), 0);
    ASSERT_EQ(Xl_OpenDataSource(&pdev, 0, 1), 0);
    ASSERT_EQ(Xl_BeginPage(&pdev, 0, 1, 2, 0, 0, 0, media, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF), 0);
    ASSERT_EQ(Xl_SetPageDefaultCTM(&pdev), 0);
    ASSERT_EQ(Xl_SetColorSpace(&pdev, 1), 0);
    ASSERT_EQ(Xl_SetBrushGray(&pdev, 0), 0);
    ASSERT_EQ(Xl_SetPenNull(&pdev), 0);
    ASSERT_EQ(Xl_Rectangle(&pdev, 100, 100, 5000, 300), 0);
    ASSERT_EQ(Xl_SetCursor(&pdev, 40, 50), 0);
    ASSERT_EQ(Xl_BeginImage(&pdev, 0, 0, 4, 1, 4, 1), 0);
    ASSERT_EQ(Xl_ReadImage(&pdev, 0, 1, 0, 4, 4), 0);
    ASSERT_EQ(Xl_ImageData(&pdev, 4, row), 0);
    ASSERT_EQ(Xl_EndImage(&pdev), 0);
    ASSERT_EQ(Xl_EndPage(&pdev, 1), 0);
    ASSERT_EQ(Xl_CloseDataSource(&pdev), 0);
    ASSERT_EQ(Xl_EndSession(&pdev), 0);
    const std::vector<std::string> expected = {
        "BeginSession UnitsPerMeasure=uint16_xy:600,600 Measure=ubyte:0 ErrorReport=ubyte:0",
        "OpenDataSource SourceType=ubyte:0 DataOrg=ubyte:1",
        "BeginPage Orientation=ubyte:0 MediaSource=ubyte:1 MediaSize=ubyte:2",
        "SetPageDefaultCTM",
        "SetColorSpace ColorSpace=ubyte:1",
        "SetBrushSource GrayLevel=ubyte:0",
        "SetPenSource NullPen=ubyte:0",
        "Rectangle BoundingBox=sint16_box:100,100,5000,300",
        "SetCursor Point=ubyte_xy:40,50",
        "BeginImage ColorMapping=ubyte:0 ColorDepth=ubyte:0 SourceWidth=uint16:4 SourceHeight=uint16:1 "
        "DestinationSize=uint16_xy:4,1",
        "ReadImage StartLine=uint16:0 BlockHeight=uint16:1 CompressMode=ubyte:0 data=4:ff00ff00",
        "EndImage",
        "EndPage PageCopies=uint16:1",
        "CloseDataSource",
        "EndSession",
    };
    EXPECT_EQ(ops(), expected);
}

// An 8 x 8 gray JPEG as PIL writes it, made at test time.
std::vector<BYTE> pilJpeg() {
    const std::string path = std::string(std::getenv("M714E_HOST_ROOT")) + "/gray8.jpg";
    const std::string cmd = "/usr/bin/python3 -c \"import sys; from PIL import Image; "
                            "Image.linear_gradient('L').resize((8, 8)).save(sys.argv[1], 'JPEG')\" '" + path + "'";
    if (std::system(cmd.c_str()) != 0) return {};
    const std::string bytes = m714e::test::slurp(path);
    return std::vector<BYTE>(bytes.begin(), bytes.end());
}

// What a strict reader refuses, each as the smallest piece of a page that shows it, and that
// the same piece made right is taken.
TEST(IndependentReader, RefusesWhatAPrinterRefuses) {
    using B = std::vector<BYTE>;
    const B gray = {0xC0, 0x01, 0xF8, 0x03, 0x6A};           // SetColorSpace eGray
    const B cursor = {0xD0, 0x00, 0x00, 0xF8, 0x4C, 0x6B};   // SetCursor 0,0
    const B font = {0xC8, 0xC0, 0x01, 0x46, 0xF8, 0xA8, 0xC0, 0x0C, 0xF8, 0xA6, 0xC1, 0x15, 0x01, 0xF8, 0xAA, 0x6F};
    // BeginImage of 8 x 8 one-bit gray pixels
    const B image = {0xC0, 0x00, 0xF8, 0x64, 0xC0, 0x00, 0xF8, 0x62, 0xC1, 0x08, 0x00, 0xF8, 0x6C,
                     0xC1, 0x08, 0x00, 0xF8, 0x6B, 0xD1, 0x08, 0x00, 0x08, 0x00, 0xF8, 0x67, 0xB0};
    const B readBlock = {0xC1, 0x00, 0x00, 0xF8, 0x6D, 0xC1, 0x08, 0x00, 0xF8, 0x63, 0xC0, 0x00, 0xF8, 0x65, 0xB1};
    auto cat = [](std::initializer_list<B> parts) {
        B out;
        for (const B& p : parts) out.insert(out.end(), p.begin(), p.end());
        return out;
    };
    B eightBytes = {0xFB, 0x08};
    eightBytes.resize(10, 0x55);
    B thirtyTwo = {0xFB, 0x20};
    thirtyTwo.resize(34, 0x55);
    const B endImage = {0xB2};
    // An 8 x 8 gray JPEG stream as PIL writes it, and a made-up one of a frame and a scan header
    // and no tables (SOI, SOF0, SOS, two bytes, EOI), which no device can decode.
    const B jpeg = pilJpeg();
    ASSERT_FALSE(jpeg.empty());
    const B madeUp = {0xFF, 0xD8, 0xFF, 0xC0, 0x00, 0x0B, 0x08, 0x00, 0x08, 0x00, 0x08, 0x01, 0x01, 0x11, 0x00,
                      0xFF, 0xDA, 0x00, 0x08, 0x01, 0x01, 0x00, 0x00, 0x3F, 0x00, 0x12, 0x34, 0xFF, 0xD9};
    // BeginImage of 8 x 8 8-bit gray pixels; ReadImage of rows `start`, `rows` in JPEG, then the stream
    const B image8 = {0xC0, 0x00, 0xF8, 0x64, 0xC0, 0x02, 0xF8, 0x62, 0xC1, 0x08, 0x00, 0xF8, 0x6C,
                      0xC1, 0x08, 0x00, 0xF8, 0x6B, 0xD1, 0x08, 0x00, 0x08, 0x00, 0xF8, 0x67, 0xB0};
    auto jpegBlock = [&](BYTE start, BYTE rows, const B& stream) {
        B b = {0xC1, start, 0x00, 0xF8, 0x6D, 0xC1, rows, 0x00, 0xF8, 0x63, 0xC0, 0x02, 0xF8, 0x65, 0xB1};
        const DWORD n = DWORD(stream.size());
        b.insert(b.end(), {0xFA, BYTE(n), BYTE(n >> 8), BYTE(n >> 16), BYTE(n >> 24)});
        b.insert(b.end(), stream.begin(), stream.end());
        return b;
    };
    // The real stream less its segments of one marker, or with its frame's width changed.
    auto without = [&](BYTE marker) {
        B out(jpeg.begin(), jpeg.begin() + 2);
        size_t i = 2;
        while (i + 4 <= jpeg.size() && jpeg[i + 1] != 0xDA) {
            const size_t length = size_t(jpeg[i + 2]) << 8 | jpeg[i + 3];
            if (jpeg[i + 1] != marker) out.insert(out.end(), jpeg.begin() + std::ptrdiff_t(i), jpeg.begin() + std::ptrdiff_t(i + 2 + length));
            i += 2 + length;
        }
        out.insert(out.end(), jpeg.begin() + std::ptrdiff_t(i), jpeg.end());
        return out;
    };
    B wider = jpeg;
    for (size_t i = 2; i + 9 < wider.size(); i += 2 + (size_t(wider[i + 2]) << 8 | wider[i + 3]))
        if (wider[i + 1] == 0xC0) {
            wider[i + 8] = 9;  // the frame's width, low byte
            break;
        }
    auto jpegImage = [&](const B& stream) { return cat({gray, cursor, image8, jpegBlock(0, 8, stream), endImage}); };
    const B good = jpegImage(jpeg);
    struct Case {
        const char* why;
        B bad, good;
    } cases[] = {
        {"a value without attribute", {0xC0, 0x01, 0x85}, {0x85}},
        {"an attribute without value", {0xF8, 0x03, 0x6A}, gray},
        {"a cut value", {0xC1, 0x01}, {}},
        {"an unknown byte", {0x01}, {}},
        {"a dangling attribute", {0xC0, 0x01, 0xF8, 0x03}, gray},
        {"CharAngle -90 as uint16", {0xC1, 0xA6, 0xFF, 0xF8, 0xA1, 0x64}, {0xC3, 0xA6, 0xFF, 0xF8, 0xA1, 0x64}},
        {"MiterLength as real32", {0xC5, 0x00, 0x00, 0x28, 0x41, 0xF8, 0x49, 0x73}, {0xC1, 0x0B, 0x00, 0xF8, 0x49, 0x73}},
        {"a dash of 21 elements", cat({{0xC8, 0xC0, 0x15}, B(21, 1), {0xF8, 0x4A, 0x70}}),
         cat({{0xC8, 0xC0, 0x14}, B(20, 1), {0xF8, 0x4A, 0x70}})},
        {"uint32 where uint16 is listed", {0xC2, 0x01, 0, 0, 0, 0xF8, 0x4B, 0x7A}, {0xC1, 0x01, 0, 0xF8, 0x4B, 0x7A}},
        {"a brush in no colour space", {0xC0, 0x00, 0xF8, 0x09, 0x63}, cat({gray, {0xC0, 0x00, 0xF8, 0x09, 0x63}})},
        {"GrayLevel under eRGB", {0xC0, 0x02, 0xF8, 0x03, 0x6A, 0xC0, 0x00, 0xF8, 0x09, 0x63},
         cat({gray, {0xC0, 0x00, 0xF8, 0x09, 0x63}})},
        {"an image without a current point", cat({gray, image, readBlock, thirtyTwo, endImage}),
         cat({gray, cursor, image, readBlock, thirtyTwo, endImage})},
        {"8 bytes of 8 one-bit rows under the default padding 4", cat({gray, cursor, image, readBlock, eightBytes, endImage}),
         cat({gray, cursor, image, {0xC0, 0x01, 0xF8, 0x6E}, readBlock, eightBytes, endImage})},
        {"an image ended before its rows", cat({gray, cursor, image, endImage}),
         cat({gray, cursor, image, readBlock, thirtyTwo, endImage})},
        {"text without a font", cat({cursor, {0xC8, 0xC0, 0x01, 0x41, 0xF8, 0xAB, 0xA8}}),
         cat({font, cursor, {0xC8, 0xC0, 0x01, 0x41, 0xF8, 0xAB, 0xA8}})},
        {"two characters without XSpacingData", cat({font, cursor, {0xC8, 0xC0, 0x02, 0x41, 0x42, 0xF8, 0xAB, 0xA8}}),
         cat({font, cursor, {0xC8, 0xC0, 0x02, 0x41, 0x42, 0xF8, 0xAB, 0xC8, 0xC0, 0x02, 0x05, 0x05, 0xF8, 0xAF, 0xA8}})},
        {"a line from no current point", {0xD0, 0x05, 0x05, 0xF8, 0x45, 0x9B}, cat({cursor, {0xD0, 0x05, 0x05, 0xF8, 0x45, 0x9B}})},
        {"a session operator in a page", {0x42}, {0x44, 0x42}},
        {"an unknown stream", {0xC8, 0xC0, 0x01, 0x53, 0xF8, 0x8B, 0x5E}, {}},
        {"a raw EndStream outside a stream definition", {0x5D}, {}},
        {"a second JPEG block in one image", cat({gray, cursor, image8, jpegBlock(0, 4, jpeg), jpegBlock(4, 4, jpeg), endImage}),
         good},
        {"a made-up JPEG block without tables", jpegImage(madeUp), good},
        {"a JPEG stream without its Huffman tables", jpegImage(without(0xC4)), good},
        {"a JPEG stream without its quantisation table", jpegImage(without(0xDB)), good},
        {"a JPEG frame wider than the image", jpegImage(wider), good},
        {"a JPEG stream cut inside a segment", jpegImage(B(jpeg.begin(), jpeg.begin() + 30)), good},
        {"an exterior clip in non-zero winding", {0xC0, 0x01, 0xF8, 0x53, 0x62},
         {0xC0, 0x01, 0xF8, 0x54, 0x7F, 0xC0, 0x01, 0xF8, 0x53, 0x62}},
    };
    for (const Case& c : cases) {
        auto bad = rendertest::decodeStream(c.bad, "page");
        EXPECT_EQ(bad.status, 1) << c.why;
        auto good = rendertest::decodeStream(c.good, "page");
        EXPECT_EQ(good.status, 0) << c.why << ": " << good.error;
    }
    // A whole stream starts with its header line and ends with its session.
    const std::string header = ") HP-PCL XL;2;1;Comment\n";
    B stream(header.begin(), header.end());
    const B session = {0xD1, 0x58, 0x02, 0x58, 0x02, 0xF8, 0x89, 0xC0, 0x00, 0xF8, 0x86, 0x41};
    stream.insert(stream.end(), session.begin(), session.end());
    EXPECT_EQ(rendertest::decodeStream(stream).status, 1) << "a stream ending inside its session";
    stream.push_back(0x42);
    auto d = rendertest::decodeStream(stream);
    EXPECT_EQ(d.status, 0) << d.error;
    EXPECT_EQ(d.lines, (std::vector<std::string>{
                           "BeginSession UnitsPerMeasure=uint16_xy:600,600 Measure=ubyte:0", "EndSession"}));
    EXPECT_EQ(rendertest::decodeStream(B(stream.begin() + 1, stream.end())).status, 1) << "no header line";
}

namespace {
// A bitmap font of one character: the header with its resolution and null segments, and an
// 8 x 2 character.
const BYTE kFontName[4] = {'F', 'o', 'n', 't'};
const BYTE kFontHeader[24] = {0, 0, 0x01, 0x15, 254, 0, 0, 1, 'B', 'R', 0, 0, 0, 4, 0x01, 0x2C, 0x01, 0x2C,
                              0xFF, 0xFF, 0, 0, 0, 0};
const BYTE kGlyph[12] = {0, 0, 0, 0, 0, 2, 0, 8, 0, 2, 0xFF, 0x81};
const std::string kStreamHeader = ") HP-PCL XL;2;1\n";

// Defines the stream `name` from the PCL XL bytes of its body (after its own header line).
int defineStream(DrvPdev* p, const char* name, const std::vector<BYTE>& body) {
    std::vector<BYTE> all(kStreamHeader.begin(), kStreamHeader.end());
    all.insert(all.end(), body.begin(), body.end());
    return Xl_BeginStream(p, name) | Xl_ReadStream(p, DWORD(all.size())) |
           Xl_PutEmbeddedData(p, DWORD(all.size()), all.data()) | Xl_EndStream(p);
}
}  // namespace

TEST_F(Operators, FontsStreamsAndVendorCommentsReadBack) {
    const BYTE subMode[2] = {1, 0};
    ASSERT_EQ(Xl_BeginFontHeader(&pdev, 4, kFontName), 0);
    ASSERT_EQ(Xl_ReadFontHeader(&pdev, sizeof kFontHeader, kFontHeader), 0);
    ASSERT_EQ(Xl_EndFontHeader(&pdev), 0);
    ASSERT_EQ(Xl_BeginChar(&pdev, 4, kFontName), 0);
    ASSERT_EQ(Xl_ReadChar(&pdev, 65, sizeof kGlyph, kGlyph), 0);
    ASSERT_EQ(Xl_EndChar(&pdev), 0);
    EXPECT_EQ(Xl_ReadChar(&pdev, 66, 0x10000, kGlyph), -1);  // more than CharDataSize can say
    ASSERT_EQ(Xl_SetCharSubMode(&pdev, 2, subMode), 0);
    ASSERT_EQ(Xl_SetCharAttributes(&pdev, 1), 0);
    ASSERT_EQ(Xl_RemoveFont(&pdev, 4, kFontName), 0);
    ASSERT_EQ(defineStream(&pdev, "Form1", {0x47}), 0);
    ASSERT_EQ(Xl_ExecStream(&pdev, "Form1"), 0);
    ASSERT_EQ(Xl_WriteVendorPc(&pdev, 0x107), 0);
    ASSERT_EQ(Xl_WriteVendorCc(&pdev), 0);
    ASSERT_EQ(Xl_PushGS(&pdev), 0);
    ASSERT_EQ(Xl_PopGS(&pdev), 0);
    EXPECT_EQ(ops(), (std::vector<std::string>{
                         "BeginFontHeader FontName=ubyte_array:\"Font\" FontFormat=ubyte:0",
                         "ReadFontHeader FontHeaderLength=uint16:24 data=24:00000115fe000001425200000004012c012cffff00000000",
                         "EndFontHeader",
                         "BeginChar FontName=ubyte_array:\"Font\"",
                         "ReadChar CharCode=uint16:65 CharDataSize=uint16:12 data=12:00000000000200080002ff81",
                         "EndChar",
                         "SetCharSubMode CharSubModeArray=ubyte_array:#01",
                         "SetCharAttributes WritingMode=ubyte:1",
                         "RemoveFont FontName=ubyte_array:\"Font\"",
                         "BeginStream StreamName=ubyte_array:\"Form1\"",
                         "ReadStream StreamDataLength=uint32:17 data=17:292048502d50434c20584c3b323b310a47",
                         "EndStream",
                         "ExecStream StreamName=ubyte_array:\"Form1\"",
                         "Comment CommentData=ubyte_array:\"TZPC=07\"",
                         "Comment CommentData=ubyte_array:\"TZCC=00\"",
                         "PushGS",
                         "PopGS",
                     }));
}

// A stream that sets the brush leaves the device's brush changed: the writer must send the
// black brush the form's mark needs, not take it for the one it sent before the stream.
TEST_F(Operators, AnExecutedStreamLeavesTheCacheKnowingNothing) {
    showState = true;
    ASSERT_EQ(Xl_SetColorSpace(&pdev, 1), 0);
    ASSERT_EQ(Xl_SetBrushGray(&pdev, 0), 0);
    ASSERT_EQ(Xl_SetPenNull(&pdev), 0);
    // The form: a grey box with an outline.
    ASSERT_EQ(defineStream(&pdev, "Form", {0xC0, 0x80, 0xF8, 0x09, 0x63, 0xC0, 0x00, 0xF8, 0x09, 0x79,
                                           0xE0, 0x0A, 0x0A, 0x32, 0x32, 0xF8, 0x42, 0xA0}),
              0);
    ASSERT_EQ(Xl_ExecStream(&pdev, "Form"), 0);
    ops();
    ASSERT_EQ(Xl_SetBrushGray(&pdev, 0), 0);
    ASSERT_EQ(Xl_SetPenNull(&pdev), 0);
    ASSERT_EQ(Xl_Rectangle(&pdev, 100, 100, 120, 120), 0);
    const auto lines = ops();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "  paint: colorspace=gray brush=gray:0 pen=null rop=252");
}

// The writer knows the padding it declares: an uncompressed block of any other length than the
// declared rows padded to it is refused before a byte is written.
TEST_F(Operators, UncompressedBlocksMustMatchTheirRowsAndPadding) {
    static const BYTE data[64] = {};
    XlPatternDefinition pattern{1, 0, 0, nullptr, 0, 0, 8, 8, 8, 8, 3, 0, 0, 0, 8, data, 0, 0};
    EXPECT_EQ(Xl_DefineBrushPattern(&pdev, pattern), -1);  // 8 rows of 1 byte padded to 4 are 32
    EXPECT_TRUE(bytes().empty());
    pattern.dataLength = 32;
    ASSERT_EQ(Xl_DefineBrushPattern(&pdev, pattern), 0);
    ops();
    ASSERT_EQ(Xl_SetCursor(&pdev, 0, 0), 0);
    ASSERT_EQ(Xl_BeginImage(&pdev, 0, 2, 5, 2, 5, 2), 0);  // 5 gray bytes a row
    bytes();
    struct {
        WORD pad;
        DWORD length;
        int result;
    } blocks[] = {{0, 10, -1}, {5, 10, -1}, {1, 12, -1}, {1, 10, 0}};
    for (const auto& b : blocks) {
        EXPECT_EQ(Xl_ReadImage(&pdev, 0, 2, 0, b.pad, b.length), b.result) << b.pad << " " << b.length;
        if (b.result) {
            EXPECT_TRUE(bytes().empty());
        }
    }
    ASSERT_EQ(Xl_ImageData(&pdev, 10, data), 0);
    ASSERT_EQ(Xl_EndImage(&pdev), 0);
    EXPECT_EQ(ops().size(), 4u);  // the cursor, the image and its one block
}
