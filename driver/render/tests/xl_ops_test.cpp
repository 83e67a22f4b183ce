// PCL XL operator writers and the graphics-state cache, checked byte by byte and through the
// independent reader.
#include <gtest/gtest.h>

#include <functional>

#include "render_fixture.h"
#include "xl_encode.h"
#include "xl_ops.h"

using rendertest::hex;

namespace {

// Every stream a test writes must be readable by the independent reader.
class XlStream : public rendertest::PdevTest {
protected:
    void TearDown() override {
        auto rest = take();
        all.insert(all.end(), rest.begin(), rest.end());
        if (!all.empty()) {
            auto d = rendertest::decodeStream(all);
            EXPECT_EQ(d.status, 0) << d.error;
        }
        PdevTest::TearDown();
    }
    // The bytes written since the last call, kept for the reader's check at the end.
    std::vector<BYTE> bytes() {
        auto b = take();
        all.insert(all.end(), b.begin(), b.end());
        return b;
    }
    std::vector<std::string> ops() { return rendertest::decodeStream(bytes()).lines; }
    std::vector<BYTE> all;
};

struct OpCase {
    const char* name;
    std::function<int(DrvPdev*)> write;
    const char* bytes;
};

const WORD kDash2[2] = {3, 4};
const BYTE kRed[3] = {255, 0, 0};

const OpCase kOpCases[] = {
    {"BeginSession", [](DrvPdev* p) { return Xl_BeginSession(p, 600, 600, 0, 2); },
     "D1 58 02 58 02 F8 89 C0 00 F8 86 C0 02 F8 8F 41"},
    {"EndPageCopies", [](DrvPdev* p) { return Xl_EndPage(p, 2); }, "C1 02 00 F8 31 44"},
    {"EndPageNoCopies", [](DrvPdev* p) { return Xl_EndPage(p, 0); }, "44"},
    {"OpenDataSource", [](DrvPdev* p) { return Xl_OpenDataSource(p, 0, 1); }, "C0 00 F8 88 C0 01 F8 82 48"},
    {"Comment", [](DrvPdev* p) { return Xl_WriteComment(p, "Hi"); }, "C8 C0 02 48 69 F8 81 47"},
    {"VendorSr", [](DrvPdev* p) { return Xl_WriteVendorSr(p, 1, 1); }, "C8 C0 07 54 5A 53 52 3D 30 35 F8 81 47"},
    {"BeginStream", [](DrvPdev* p) { return Xl_BeginStream(p, "F1"); }, "C8 C1 02 00 46 31 F8 8B 5B"},
    {"ReadStream", [](DrvPdev* p) { return Xl_ReadStream(p, 70000); }, "C2 70 11 01 00 F8 8C 5C"},
    {"ColorSpace", [](DrvPdev* p) { return Xl_SetColorSpace(p, 2); }, "C0 02 F8 03 6A"},
    {"BrushGray", [](DrvPdev* p) { return Xl_SetBrushGray(p, 128); }, "C0 80 F8 09 63"},
    {"PenRgb", [](DrvPdev* p) { return Xl_SetPenRgb(p, 1, 2, 3); }, "C8 C0 03 01 02 03 F8 0B 79"},
    {"BrushNull", [](DrvPdev* p) { return Xl_SetBrushNull(p); }, "C0 00 F8 04 63"},
    {"PenNull", [](DrvPdev* p) { return Xl_SetPenNull(p); }, "C0 00 F8 05 79"},
    {"BrushPatternPlain", [](DrvPdev* p) { return Xl_SetBrushPattern(p, 7, 0, 0, 0, 10); }, "C3 07 00 F8 08 63"},
    {"BrushPatternFull", [](DrvPdev* p) { return Xl_SetBrushPattern(p, 7, 0, 1, 2, 3); },
     "C3 07 00 F8 08 D3 00 00 01 00 F8 0C D1 02 00 03 00 F8 0D 63"},
    {"MiterWhole", [](DrvPdev* p) { return Xl_SetMiterLimitReal(p, 10.0f); }, "C1 0A 00 F8 49 73"},
    {"MiterReal", [](DrvPdev* p) { return Xl_SetMiterLimitReal(p, 10.5f); }, "C5 00 00 28 41 F8 49 73"},
    {"LineDash", [](DrvPdev* p) { return Xl_SetLineDash(p, 2, kDash2, 5); },
     "C9 C0 02 03 00 04 00 F8 4A C1 05 00 F8 43 70"},
    {"SolidLine", [](DrvPdev* p) { return Xl_SetSolidLine(p); }, "C0 00 F8 4E 70"},
    {"PenWidth", [](DrvPdev* p) { return Xl_SetPenWidth(p, 300); }, "C1 2C 01 F8 4B 7A"},
    {"ClipToPage", [](DrvPdev* p) { return Xl_SetClipToPage(p); }, "69"},
    {"ClipReplace", [](DrvPdev* p) { return Xl_SetClipReplace(p, 1); }, "C0 01 F8 53 62"},
    {"Rop", [](DrvPdev* p) { return Xl_SetRop(p, 0xCC); }, "C0 CC F8 2C 7B"},
    {"RotationWraps", [](DrvPdev* p) { return Xl_SetPageRotation(p, -450); }, "C3 A6 FF F8 29 76"},
    {"Rotation450", [](DrvPdev* p) { return Xl_SetPageRotation(p, 450); }, "C3 5A 00 F8 29 76"},
    {"Rotation720", [](DrvPdev* p) { return Xl_SetPageRotation(p, 720); }, "C3 68 01 F8 29 76"},
    {"PageScale", [](DrvPdev* p) { return Xl_SetPageScale(p, 2.0f, 2.0f); }, "D5 00 00 00 40 00 00 00 40 F8 2B 77"},
    {"Cursor", [](DrvPdev* p) { return Xl_SetCursor(p, 100, 200); }, "D0 64 C8 F8 4C 6B"},
    {"LineTo", [](DrvPdev* p) { return Xl_LineTo(p, 300, 2); }, "D3 2C 01 02 00 F8 45 9B"},
    {"Rectangle", [](DrvPdev* p) { return Xl_Rectangle(p, 0, 0, 10, 20); }, "E0 00 00 0A 14 F8 42 A0"},
    {"ReadImagePad4", [](DrvPdev* p) { return Xl_ReadImage(p, 0, 8, 1, 4, 2) | Xl_ImageData(p, 2, kRed); },
     "C1 00 00 F8 6D C1 08 00 F8 63 C0 01 F8 65 B1 FB 02 FF 00"},
    {"ReadImagePad3",
     [](DrvPdev* p) {
         static const BYTE k300[300] = {};
         return Xl_ReadImage(p, 0, 8, 1, 3, 300) | Xl_ImageData(p, 300, k300);
     },
     "C1 00 00 F8 6D C1 08 00 F8 63 C0 01 F8 65 C0 03 F8 6E B1 FA 2C 01 00 00"},
    {"BeginImage", [](DrvPdev* p) { return Xl_BeginImage(p, 0, 3, 2, 1, 4, 2); },
     "C0 00 F8 64 C0 03 F8 62 C1 02 00 F8 6C C1 01 00 F8 6B D1 04 00 02 00 F8 67 B0"},
    {"CharAngleAsUInt16", [](DrvPdev* p) { return Xl_SetCharAngle(p, -90); }, "C1 A6 FF F8 A1 64"},
    {"SetFont", [](DrvPdev* p) { return Xl_SetFont(p, 2, reinterpret_cast<const BYTE*>("Ab"), 12.0f, 277); },
     "C8 C0 02 41 62 F8 A8 C5 00 00 40 41 F8 A6 C1 15 01 F8 AA 6F"},
    {"RgbArray", [](DrvPdev* p) { return Xl_SetBrushRgb(p, kRed[0], kRed[1], kRed[2]); }, "C8 C0 03 FF 00 00 F8 0B 63"},
};

class OperatorBytes : public XlStream, public ::testing::WithParamInterface<OpCase> {};

}  // namespace

TEST_P(OperatorBytes, WritesTheExactBytes) {
    ASSERT_EQ(GetParam().write(&pdev), 0);
    // Operators that carry data are compared up to their data.
    const std::string expected = GetParam().bytes;
    EXPECT_EQ(hex(bytes()).substr(0, expected.size()), expected);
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
    {"BrushGrayAfterColourSpace", [](DrvPdev* p) { return Xl_SetBrushGray(p, 128); },
     [](DrvPdev* p) { return Xl_SetColorSpace(p, 1); }},
    {"PenRgbAfterColourSpace", [](DrvPdev* p) { return Xl_SetPenRgb(p, 9, 8, 7); },
     [](DrvPdev* p) { return Xl_SetColorSpace(p, 2); }},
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
    {"PaletteSame", [](DrvPdev* p) { return Xl_SetColorSpacePalette(p, 1, 0, 2, kRed); },
     [](DrvPdev* p) { return Xl_SetColorSpace(p, 1); }},
};

class StateCache : public XlStream, public ::testing::WithParamInterface<CacheCase> {
protected:
    void SetUp() override {
        XlStream::SetUp();
        // The text-state writers compare only once a Text operator made the state valid.
        const WORD a = 'a';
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
    ASSERT_EQ(Xl_SetColorSpacePalette(&pdev, 2, 0, 9, rgb), 0);
    auto lines = ops();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "SetColorSpace ColorSpace=ubyte:2 PaletteDepth=ubyte:0 PaletteData=ubyte_array:#010203040506070809" +
                            std::string(78, '0'));
    BYTE gray[3] = {0, 128, 255};
    ASSERT_EQ(Xl_SetColorSpacePalette(&pdev, 1, 0, 3, gray), 0);
    EXPECT_EQ(ops()[0], "SetColorSpace ColorSpace=ubyte:1 PaletteDepth=ubyte:0 PaletteData=ubyte_array:#0080ff" +
                            std::string(26, '0'));
    std::vector<BYTE> big(769, 1);
    EXPECT_EQ(Xl_SetColorSpacePalette(&pdev, 2, 0, 769, big.data()), -1);
    EXPECT_EQ(Xl_SetColorSpacePalette(&pdev, 1, 0, 257, big.data()), -1);
    EXPECT_TRUE(bytes().empty());
}

TEST_F(Operators, LongDashesAreSentEveryTime) {
    WORD dash[25];
    for (int i = 0; i < 25; ++i) dash[i] = static_cast<WORD>(i + 1);
    ASSERT_EQ(Xl_SetLineDash(&pdev, 25, dash, 0), 0);
    ASSERT_EQ(Xl_SetLineDash(&pdev, 25, dash, 0), 0);
    EXPECT_EQ(ops().size(), 2u);
    ASSERT_EQ(Xl_SetLineDash(&pdev, 20, dash, 0), 0);
    ASSERT_EQ(Xl_SetLineDash(&pdev, 20, dash, 0), 0);
    EXPECT_EQ(ops().size(), 1u);
}

TEST_F(Operators, CharScaleBringsTheAngleAlongOnlyOnceTextWasWritten) {
    ASSERT_EQ(Xl_SetCharAngle(&pdev, 30), 0);
    ASSERT_EQ(Xl_SetCharScale(&pdev, 2.0f, 1.0f), 0);
    EXPECT_EQ(ops(), (std::vector<std::string>{"SetCharAngle CharAngle=uint16:30",
                                               "SetCharScale CharScale=real32_xy:2,1"}));
    const WORD chars[2] = {'H', 'i'};
    const SHORT dx[2] = {10, 12};
    ASSERT_EQ(Xl_Text(&pdev, 2, chars, 1, 0, dx, nullptr), 0);
    EXPECT_EQ(ops(), std::vector<std::string>{"Text TextData=uint16_array:[72,105] XSpacingData=sint16_array:[10,12]"});
    ASSERT_EQ(Xl_SetCharShear(&pdev, 0.5f, 0.0f), 0);
    EXPECT_EQ(ops(), (std::vector<std::string>{"SetCharShear CharShear=real32_xy:0.5,0",
                                               "SetCharAngle CharAngle=uint16:30"}));
    Xl_ResetTextState(&pdev);
    ASSERT_EQ(Xl_SetCharScale(&pdev, 2.0f, 1.0f), 0);
    EXPECT_EQ(ops().size(), 1u);
}

TEST_F(Operators, BeginPageLeavesOutWhatIsNotGiven) {
    ASSERT_EQ(Xl_BeginPage(&pdev, 1, 0xFFFF, 2, 0, 0, 0, "", 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF), 0);
    EXPECT_EQ(ops(), std::vector<std::string>{"BeginPage Orientation=ubyte:1 MediaSize=ubyte:2"});
    ASSERT_EQ(Xl_BeginPage(&pdev, 0, 1, 0x8000, 8.5f, 11.0f, 0, "Plain", 0, 0xFFFF, 1, 0), 0);
    EXPECT_EQ(ops(), std::vector<std::string>{
                         "BeginPage Orientation=ubyte:0 MediaSource=ubyte:1 CustomMediaSize=real32_xy:8.5,11 "
                         "CustomMediaSizeUnits=ubyte:0 MediaType=ubyte_array:\"Plain\" MediaDestination=ubyte:0 "
                         "DuplexPageMode=ubyte:1 DuplexPageSide=ubyte:0"});
    // Without DuplexPageMode there is no DuplexPageSide.
    ASSERT_EQ(Xl_BeginPage(&pdev, 0, 1, 2, 0, 0, 0, nullptr, 0xFFFF, 0, 0xFFFF, 1), 0);
    EXPECT_EQ(ops(), std::vector<std::string>{
                         "BeginPage Orientation=ubyte:0 MediaSource=ubyte:1 MediaSize=ubyte:2 SimplexPageMode=ubyte:0"});
}

TEST_F(Operators, BrushPatternsAreDefinedOnceWhileTheyStayTheSame) {
    BYTE data[8] = {0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55};
    XlPatternDefinition p{1, 0, 0, nullptr, 0, 0, 8, 8, 8, 8, 3, 0, 0, 0, sizeof data, data, 0, 0};
    ASSERT_EQ(Xl_DefineBrushPattern(&pdev, p), 0);
    EXPECT_EQ(ops(), (std::vector<std::string>{
                         "SetColorSpace ColorSpace=ubyte:1",
                         "BeginRastPattern ColorMapping=ubyte:0 ColorDepth=ubyte:0 SourceWidth=uint16:8 "
                         "SourceHeight=uint16:8 DestinationSize=uint16_xy:8,8 PatternDefineID=sint16:3 "
                         "PatternPersistence=ubyte:0",
                         "ReadRastPattern StartLine=uint16:0 BlockHeight=uint16:8 CompressMode=ubyte:0 "
                         "data=8:aa55aa55aa55aa55",
                         "EndRastPattern", "SetBrushSource PatternSelectID=sint16:3"}));
    ASSERT_EQ(Xl_DefineBrushPattern(&pdev, p), 0);
    EXPECT_TRUE(bytes().empty());
    data[0] = 0;
    ASSERT_EQ(Xl_DefineBrushPattern(&pdev, p), 0);
    EXPECT_EQ(ops().size(), 4u);  // the colour space is still the device's
}

TEST_F(Operators, ASmallPageReadsBackAsItsOperators) {
    const char* media = "";
    const BYTE row[4] = {0xFF, 0x00, 0xFF, 0x00};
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

TEST(IndependentReader, RefusesMalformedStreams) {
    struct Bad {
        const char* why;
        std::vector<BYTE> bytes;
    } cases[] = {
        {"value without attribute", {0xC0, 0x01, 0x41}},
        {"attribute without value", {0xF8, 0x03, 0x6A}},
        {"cut value", {0xC1, 0x01}},
        {"unknown byte", {0x01}},
        {"dangling attribute", {0xC0, 0x01, 0xF8, 0x03}},
    };
    for (const Bad& b : cases) EXPECT_EQ(rendertest::decodeStream(b.bytes).status, 1) << b.why;
    // The stream header line is passed over.
    std::string header = ") HP-PCL XL;2;1;Comment\n";
    std::vector<BYTE> stream(header.begin(), header.end());
    stream.push_back(0x42);
    auto d = rendertest::decodeStream(stream);
    EXPECT_EQ(d.status, 0) << d.error;
    EXPECT_EQ(d.lines, std::vector<std::string>{"EndSession"});
}

TEST_F(Operators, FontsStreamsAndVendorCommentsReadBack) {
    const BYTE name[4] = {'F', 'o', 'n', 't'};
    const BYTE header[3] = {1, 2, 3}, glyph[2] = {9, 8}, subMode[1] = {1};
    ASSERT_EQ(Xl_BeginFontHeader(&pdev, 4, name), 0);
    ASSERT_EQ(Xl_ReadFontHeader(&pdev, 3, header), 0);
    ASSERT_EQ(Xl_EndFontHeader(&pdev), 0);
    ASSERT_EQ(Xl_BeginChar(&pdev, 4, name), 0);
    ASSERT_EQ(Xl_ReadChar(&pdev, 65, 2, glyph), 0);
    ASSERT_EQ(Xl_EndChar(&pdev), 0);
    ASSERT_EQ(Xl_SetCharSubMode(&pdev, 1, subMode), 0);
    ASSERT_EQ(Xl_SetCharAttributes(&pdev, 1), 0);
    ASSERT_EQ(Xl_RemoveFont(&pdev, 4, name), 0);
    ASSERT_EQ(Xl_ExecStream(&pdev, "Form1"), 0);
    ASSERT_EQ(Xl_WriteVendorPc(&pdev, 0x107), 0);
    ASSERT_EQ(Xl_WriteVendorCc(&pdev), 0);
    ASSERT_EQ(Xl_PushGS(&pdev), 0);
    ASSERT_EQ(Xl_PopGS(&pdev), 0);
    EXPECT_EQ(ops(), (std::vector<std::string>{
                         "BeginFontHeader FontName=ubyte_array:\"Font\" FontFormat=ubyte:0",
                         "ReadFontHeader FontHeaderLength=uint16:3 data=3:010203",
                         "EndFontHeader",
                         "BeginChar FontName=ubyte_array:\"Font\"",
                         "ReadChar CharCode=uint16:65 CharDataSize=uint32:2 data=2:0908",
                         "EndChar",
                         "SetCharSubMode CharSubModeArray=ubyte_array:#01",
                         "SetCharAttributes WritingMode=ubyte:1",
                         "RemoveFont FontName=ubyte_array:\"Font\"",
                         "ExecStream StreamName=ubyte_array:\"Form1\"",
                         "Comment CommentData=ubyte_array:\"TZPC=07\"",
                         "Comment CommentData=ubyte_array:\"TZCC=00\"",
                         "PushGS",
                         "PopGS",
                     }));
}
