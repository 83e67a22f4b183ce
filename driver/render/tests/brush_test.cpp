// Brush and pen selection: the mix tables both ways, the hatch bitmaps, and the sources each
// kind of brush writes, read back by the independent PCL XL reader.
#include "brush.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "doc_control.h"
#include "draw_fixture.h"
#include "render_fixture.h"

namespace {

using rendertest::XlPiece;
using Lines = std::vector<std::string>;

// A realised brush record as the realisation lays it out: header, rows padded to 4 bytes,
// colour table.
struct Record {
    std::vector<BYTE> bytes;
    BRUSHOBJ brush{};
    Record(DWORD hatch, DWORD format, DWORD w, DWORD h, const std::vector<BYTE>& rows, const std::vector<DWORD>& colours) {
        RealizedBrush head{w, h, format, BMF_TOPDOWN, DWORD(colours.size()), DWORD(sizeof head + rows.size()), hatch};
        bytes.resize(sizeof head + rows.size() + 4 * colours.size());
        std::memcpy(bytes.data(), &head, sizeof head);
        if (!rows.empty()) std::memcpy(bytes.data() + sizeof head, rows.data(), rows.size());
        if (!colours.empty()) std::memcpy(bytes.data() + head.colourOffset, colours.data(), 4 * colours.size());
        brush.iSolidColor = 0xFFFFFFFF;
        brush.pvRbrush = bytes.data();
    }
    const RealizedBrush* head() const { return reinterpret_cast<const RealizedBrush*>(bytes.data()); }
};

BRUSHOBJ solid(DWORD colour) { return BRUSHOBJ{colour, nullptr, 0}; }

bool hasLine(const Lines& lines, const std::string& text) {
    for (const auto& l : lines)
        if (l.find(text) != std::string::npos) return true;
    return false;
}

TEST(BrushTables, MixCodesAndRop3sMapBothWays) {
    const BYTE rops[16] = {0x00, 0x05, 0x0A, 0x0F, 0x50, 0x55, 0x5A, 0x5F,
                           0xA0, 0xA5, 0xAA, 0xAF, 0xF0, 0xF5, 0xFA, 0xFF};
    for (int code = 1; code <= 16; ++code) {
        const BYTE rop = rops[code - 1];
        EXPECT_EQ(Rop4_ToMixPair(DWORD(rop) << 8 | rop), WORD(code << 8 | code)) << code;
        EXPECT_EQ(Mix_ToRop4(MIX(code << 8 | code)), DWORD(rop) << 8 | rop) << code;
    }
    // Foreground low, background high; a ROP3 that is no mix counts as R2_COPYPEN.
    EXPECT_EQ(Rop4_ToMixPair(0xAAF0), WORD(11 << 8 | 13));
    EXPECT_EQ(Rop4_ToMixPair(0x6666), WORD(13 << 8 | 13));
    EXPECT_EQ(Mix_ToRop4(0x0B0D), DWORD(0xAAF0));
}

TEST(BrushTables, HatchBitmapsHaveTheirTwoPixelLines) {
    auto line = [](DWORD s, int x, int y) {
        const bool h = y == 7 || y == 8, v = x == 7 || x == 8;
        const bool f = (x - y + 16) % 16 <= 1, b = (x + y) % 16 == 15 || (x + y) % 16 == 0;
        const bool kinds[6] = {h, v, f, b, h || v, f || b};
        return kinds[s];
    };
    for (DWORD s = 0; s < 6; ++s) {
        const WORD* rows = Hatch_Rows(s);
        ASSERT_NE(rows, nullptr);
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                EXPECT_EQ((rows[y] >> (15 - x)) & 1, line(s, x, y) ? 0 : 1) << "style " << s << " at " << x << "," << y;
    }
    EXPECT_EQ(Hatch_Rows(6), nullptr);
}

using Brushes = XlPiece;

TEST_F(Brushes, APenKeepsOnlyTheRopsItCanDraw) {
    BRUSHOBJ b = solid(0x0000FF);
    ASSERT_TRUE(Brush_Select(&pdev, kRolePen, nullptr, &b, 0x6666));
    EXPECT_EQ(ops(), (Lines{"SetROP ROP3=ubyte:240", "SetPaintTxMode TxMode=ubyte:0", "SetSourceTxMode TxMode=ubyte:0",
                            "SetColorSpace ColorSpace=ubyte:2", "SetPenSource RGBColor=ubyte_array:#0000ff"}));
    ASSERT_TRUE(Brush_Select(&pdev, kRolePen, nullptr, &b, 0xAAAA));
    EXPECT_EQ(ops(), (Lines{"SetROP ROP3=ubyte:170"}));
    // The same brush again costs nothing.
    ASSERT_TRUE(Brush_Select(&pdev, kRolePen, nullptr, &b, 0xAAAA));
    EXPECT_TRUE(bytes().empty());
}

TEST_F(Brushes, AHatchIsTransparentOverANopBackground) {
    Record hatch(0, 0, 0, 0, {}, {0x00FF00, 0x0000FF});  // background green, lines blue (0xRRGGBB)
    ASSERT_TRUE(Brush_Select(&pdev, kRoleBrush, nullptr, &hatch.brush, 0xAAF0));
    Lines l = ops();
    EXPECT_TRUE(hasLine(l, "SetPaintTxMode TxMode=ubyte:1")) << ::testing::PrintToString(l);
    EXPECT_TRUE(hasLine(l, "SetSourceTxMode TxMode=ubyte:1"));
    EXPECT_TRUE(hasLine(l, "PaletteData=ubyte_array:#0000ffffffff"));
    EXPECT_TRUE(hasLine(l, "BeginRastPattern ColorMapping=ubyte:1 ColorDepth=ubyte:0 SourceWidth=uint16:16"));
    EXPECT_TRUE(hasLine(l, "data=64:ffff0000ffff0000"));

    ASSERT_TRUE(Brush_Select(&pdev, kRoleBrush, nullptr, &hatch.brush, 0xF0F0));
    l = ops();
    EXPECT_TRUE(hasLine(l, "SetPaintTxMode TxMode=ubyte:0")) << ::testing::PrintToString(l);
    EXPECT_TRUE(hasLine(l, "PaletteData=ubyte_array:#0000ff00ff00"));
}

TEST_F(Brushes, UniformMonoPatternsBecomeSolidsOrNothing) {
    const std::vector<BYTE> zeros(32, 0x00), ones(32, 0xFF);
    Record allZero(6, BMF_1BPP, 8, 8, zeros, {0x000000, 0xFFFFFF});
    ASSERT_TRUE(Brush_Select(&pdev, kRoleBrush, nullptr, &allZero.brush, 0xF0F0));
    EXPECT_EQ(ops().back(), "SetBrushSource RGBColor=ubyte_array:#000000");
    Record allOne(6, BMF_1BPP, 8, 8, ones, {0x000000, 0xFFFFFF});
    ASSERT_TRUE(Brush_Select(&pdev, kRoleBrush, nullptr, &allOne.brush, 0xAAF0));
    EXPECT_EQ(ops().back(), "SetBrushSource NullBrush=ubyte:0");
}

TEST_F(Brushes, WhiteStaysVisibleInTransparentPatterns) {
    std::vector<BYTE> rows(32, 0);
    for (int y = 0; y < 8; ++y) rows[4 * y] = 0x0F;
    Record mono(6, BMF_1BPP, 8, 8, rows, {0xFFFFFF, 0x000000});
    ASSERT_TRUE(Brush_Select(&pdev, kRoleBrush, nullptr, &mono.brush, 0xAAF0));
    EXPECT_TRUE(hasLine(ops(), "PaletteData=ubyte_array:#fefefeffffff"));
}

TEST_F(Brushes, ColourPatternsReadBackAsTheirPixels) {
    // A one-colour pattern is a solid.
    std::vector<BYTE> one(12 * 2, 0);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x) one[12 * y + 3 * x] = 0x10, one[12 * y + 3 * x + 1] = 0x20, one[12 * y + 3 * x + 2] = 0x30;
    Record flat(6, BMF_24BPP, 4, 2, one, {});
    ASSERT_TRUE(Brush_Select(&pdev, kRoleBrush, nullptr, &flat.brush, kNoRop4));
    EXPECT_EQ(ops().back(), "SetBrushSource RGBColor=ubyte_array:#302010");

    // Widths whose rows are and are not 4-byte multiples: the device gets every pixel in order.
    for (DWORD w : {3u, 5u, 8u}) {
        const DWORD h = w == 8 ? 1 : 2, stride = (3 * w + 3) & ~3u;
        std::vector<BYTE> rows(stride * h, 0xEE), expect;
        for (DWORD y = 0; y < h; ++y)
            for (DWORD x = 0; x < w; ++x) {
                const BYTE b = BYTE(y * 40 + x), g = BYTE(0x80 + x), r = BYTE(0xC0 + y);
                rows[y * stride + 3 * x] = b, rows[y * stride + 3 * x + 1] = g, rows[y * stride + 3 * x + 2] = r;
                expect.insert(expect.end(), {r, g, b});
            }
        Record rgb(6, BMF_24BPP, w, h, rows, {});
        ASSERT_TRUE(Brush_Select(&pdev, kRoleBrush, nullptr, &rgb.brush, kNoRop4));
        std::string want = "PadBytesMultiple=ubyte:1 data=" + std::to_string(expect.size()) + ":";
        for (BYTE v : expect) want += "0123456789abcdef"[v >> 4], want += "0123456789abcdef"[v & 15];
        const Lines l = ops();
        EXPECT_TRUE(hasLine(l, want)) << w << ": " << want << "\n" << ::testing::PrintToString(l);
    }
}

TEST_F(Brushes, TheOverlayDotsAreDrawnBlackThenInTheColour) {
    ASSERT_TRUE(Brush_SetOverlayPattern(&pdev, kRoleBrush, 0x00FF00, 0));
    Lines l = ops();
    EXPECT_EQ(l.front(), "SetROP ROP3=ubyte:160");
    EXPECT_TRUE(hasLine(l, "PaletteData=ubyte_array:#000000ffffff")) << ::testing::PrintToString(l);
    EXPECT_TRUE(hasLine(l, "data=32:bb000000bb000000ee000000ee000000bb000000bb000000ee000000ee000000"));
    ASSERT_TRUE(Brush_SetOverlayPattern(&pdev, kRoleBrush, 0x00FF00, 1));
    l = ops();
    EXPECT_EQ(l.front(), "SetROP ROP3=ubyte:250");
    EXPECT_TRUE(hasLine(l, "PaletteData=ubyte_array:#00ff00000000")) << ::testing::PrintToString(l);
}

TEST_F(Brushes, AHatchWithoutItsTwoColoursFails) {
    Record noColours(0, 0, 0, 0, {}, {});
    EXPECT_FALSE(Brush_Select(&pdev, kRoleBrush, nullptr, &noColours.brush, kNoRop4));
}

// Realisation: the record the engine keeps with a brush, from the engine's own objects.
class Realised : public rendertest::DrawCalls {
protected:
    const RealizedBrush* realise(SURFOBJ* pattern, XLATEOBJ* xlate, ULONG hatch) {
        brush = eng.brush();
        if (!Drv_RealizeBrush(brush, &surface, pattern, nullptr, xlate, hatch)) return nullptr;
        return static_cast<const RealizedBrush*>(brush->pvRbrush);
    }
    static const BYTE* at(const RealizedBrush* rb, DWORD offset) { return reinterpret_cast<const BYTE*>(rb) + offset; }
    static const DWORD* colours(const RealizedBrush* rb) { return reinterpret_cast<const DWORD*>(at(rb, rb->colourOffset)); }
    BRUSHOBJ* brush = nullptr;
};

TEST_F(Realised, AHatchKeepsItsColoursAndNoBits) {
    // The engine's hatch surface and the table of its two colours, background first.
    SURFOBJ* hatch = eng.bitmap(8, 8, BMF_1BPP, false);
    const RealizedBrush* rb = realise(hatch, eng.xlate(BMF_1BPP, {RGB(255, 255, 255), RGB(0, 0, 255)}), HS_CROSS);
    ASSERT_NE(rb, nullptr);
    EXPECT_EQ(rb->hatch, DWORD(HS_CROSS));
    EXPECT_EQ(rb->width, 0u);
    EXPECT_EQ(rb->height, 0u);
    EXPECT_EQ(rb->colourCount, 2u);
    EXPECT_EQ(rb->colourOffset, sizeof(RealizedBrush));  // straight after the header: no bits
    EXPECT_EQ(colours(rb)[0], 0xFFFFFFu);
    EXPECT_EQ(colours(rb)[1], 0x0000FFu);  // the device's 24-bit value, blue in the low byte
}

TEST_F(Realised, AOneBitPatternIsStoredTopRowFirstInFourByteRows) {
    SURFOBJ* bits = eng.bitmap(8, 8, BMF_1BPP, true);
    ASSERT_LT(bits->lDelta, 0);
    for (LONG y = 0; y < 8; ++y) static_cast<BYTE*>(bits->pvScan0)[y * bits->lDelta] = BYTE(0x80 >> y);
    const RealizedBrush* rb = realise(bits, eng.xlate(BMF_1BPP), HS_DDI_MAX);
    ASSERT_NE(rb, nullptr);
    EXPECT_EQ(rb->width, 8u);
    EXPECT_EQ(rb->height, 8u);
    EXPECT_EQ(rb->format, DWORD(BMF_1BPP));
    EXPECT_NE(rb->flags & BMF_TOPDOWN, 0u);
    EXPECT_EQ(rb->hatch, DWORD(HS_DDI_MAX));
    EXPECT_EQ(rb->colourOffset, sizeof(RealizedBrush) + 32);
    ASSERT_EQ(rb->colourCount, 2u);
    EXPECT_EQ(colours(rb)[0], 0x000000u);
    EXPECT_EQ(colours(rb)[1], 0xFFFFFFu);
    const BYTE* row = at(rb, sizeof(RealizedBrush));
    for (int y = 0; y < 8; ++y) {
        EXPECT_EQ(row[4 * y], BYTE(0x80 >> y)) << "row " << y;
        EXPECT_EQ(row[4 * y + 1] | row[4 * y + 2] | row[4 * y + 3], 0) << "row " << y;
    }
}

TEST_F(Realised, ASixteenBitPatternIsStoredAsTranslatedTwentyFourBitRows) {
    // 5-5-5 pixels: red, green, blue, white, black, then again.
    const WORD pixels[5] = {0x7C00, 0x03E0, 0x001F, 0x7FFF, 0x0000};
    const BYTE device[5][3] = {{0x00, 0x00, 0xFF}, {0x00, 0xFF, 0x00}, {0xFF, 0x00, 0x00}, {0xFF, 0xFF, 0xFF}, {0, 0, 0}};
    SURFOBJ* bits = eng.bitmap(8, 8, BMF_16BPP, false);
    for (LONG y = 0; y < 8; ++y)
        for (LONG x = 0; x < 8; ++x)
            std::memcpy(static_cast<BYTE*>(bits->pvScan0) + y * bits->lDelta + 2 * x, &pixels[(x + y) % 5], 2);
    const RealizedBrush* rb = realise(bits, eng.xlate(BMF_16BPP), HS_DDI_MAX);
    ASSERT_NE(rb, nullptr);
    EXPECT_EQ(rb->format, DWORD(BMF_24BPP));
    // No colour table: none counted, its offset at the record's end.
    EXPECT_EQ(rb->colourCount, 0u);
    EXPECT_EQ(rb->colourOffset, sizeof(RealizedBrush) + 8 * 24);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            const BYTE* p = at(rb, DWORD(sizeof(RealizedBrush) + 24 * y + 3 * x));
            const BYTE* want = device[(x + y) % 5];
            EXPECT_EQ(std::vector<BYTE>(p, p + 3), std::vector<BYTE>(want, want + 3)) << x << "," << y;
        }
}

TEST_F(Realised, WhatCannotBeRealisedIsLeftUnrealised) {
    SURFOBJ* bits = eng.bitmap(8, 8, BMF_1BPP, false);
    XLATEOBJ* xlate = eng.xlate(BMF_1BPP);
    brush = eng.brush();
    SetLastError(0);
    EXPECT_FALSE(Drv_RealizeBrush(brush, &surface, bits, nullptr, nullptr, HS_DDI_MAX));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
    SURFOBJ stranger{};
    EXPECT_FALSE(Drv_RealizeBrush(brush, &stranger, bits, nullptr, xlate, HS_DDI_MAX));
    SURFOBJ* jpeg = eng.bitmap(8, 8, BMF_JPEG, false);
    EXPECT_FALSE(Drv_RealizeBrush(brush, &surface, jpeg, nullptr, xlate, HS_DDI_MAX));
    EXPECT_EQ(brush->pvRbrush, nullptr);
}

// Brush selection while the stream writer fails.
using FailingBrushes = rendertest::DrawCalls;

TEST_F(FailingBrushes, APatternWhoseDataCannotBeWrittenFailsTheSelectionAndIsEnded) {
    // A 32 x 32 24-bit pattern: 3072 bytes of data, more than the writer's buffer holds.
    std::vector<BYTE> rows(32 * 96);
    for (size_t i = 0; i < rows.size(); ++i) rows[i] = BYTE(i * 7);
    Record rgb(6, BMF_24BPP, 32, 32, rows, {});
    failWrite(1);  // the buffer goes out, the data does not
    EXPECT_FALSE(Brush_Select(&pdev, kRoleBrush, nullptr, &rgb.brush, kNoRop4));
    EXPECT_NE(pdev.ddiFlags & kDdiJobFailed, 0u);
    EXPECT_EQ(pdev.xlRaster.open, 0);
    const std::vector<BYTE> out = take();
    ASSERT_FALSE(out.empty());
    EXPECT_EQ(out.back(), BYTE(kOpEndRastPattern));  // and no source selecting the pattern
    // Nothing more is drawn.
    BRUSHOBJ black = solid(0);
    EXPECT_FALSE(Brush_Select(&pdev, kRoleBrush, nullptr, &black, kNoRop4));
    EXPECT_TRUE(take().empty());
    discardStream();
}

TEST_F(FailingBrushes, AFailedPatternDefinitionFailsTheSelection) {
    std::vector<BYTE> rows(32);
    for (int y = 0; y < 8; ++y) rows[4 * y] = y % 2 ? 0xAA : 0x55;
    Record mono(6, BMF_1BPP, 8, 8, rows, {0x000000, 0xFFFFFF});
    EXPECT_FALSE(failingLastByte([&] { return Brush_Select(&pdev, kRoleBrush, nullptr, &mono.brush, kNoRop4); }));
    EXPECT_NE(pdev.ddiFlags & kDdiJobFailed, 0u);
}

}  // namespace
