// Bit-block transfers called directly with engine objects: what each ROP4 writes, read back by
// the independent PCL XL reader.
#include "blt.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "draw_fixture.h"
#include "xl_ops.h"

namespace {

using Lines = std::vector<std::string>;

class Blits : public rendertest::DrawCalls {
protected:
    void SetUp() override {
        DrawCalls::SetUp();
        surface.iType = STYPE_DEVICE;
        surface.sizlBitmap = SIZEL{4960, 7016};
    }
    BOOL bitBlt(DWORD rop4, RECTL r, CLIPOBJ* clip = nullptr, BRUSHOBJ* brush = nullptr, SURFOBJ* source = nullptr,
                SURFOBJ* mask = nullptr) {
        POINTL at{0, 0};
        return Drv_BitBlt(&surface, source, mask, clip, source ? eng.xlate(source->iBitmapFormat) : nullptr, &r,
                          source ? &at : nullptr, mask ? &at : nullptr, brush, nullptr, rop4);
    }
    static bool has(const Lines& l, const std::string& start) {
        return std::any_of(l.begin(), l.end(), [&](const std::string& s) { return s.rfind(start, 0) == 0; });
    }
    static std::string first(const Lines& l, const std::string& start) {
        for (const std::string& s : l)
            if (s.rfind(start, 0) == 0) return s;
        return "";
    }
};

TEST_F(Blits, OnlyTwelveRop3sNeedNoBrush) {
    const BYTE noBrush[] = {0x11, 0x22, 0x33, 0x44, 0x66, 0x77, 0x88, 0x99, 0xBB, 0xCC, 0xDD, 0xEE};
    for (int r = 0; r < 256; ++r) {
        const bool listed = std::find(std::begin(noBrush), std::end(noBrush), r) != std::end(noBrush);
        EXPECT_EQ(Rop3_NeedsBrush(BYTE(r)), listed ? FALSE : TRUE) << r;
    }
}

TEST_F(Blits, TheRop4TableRowByRow) {
    const RECTL r{100, 100, 200, 150};
    BRUSHOBJ brush = solid(0x336699);
    SURFOBJ* mask = eng.bitmap(100, 50, BMF_1BPP, false);
    // The top half selected: whichever byte the mask picks, the engine has something to hand back.
    std::fill_n(static_cast<BYTE*>(mask->pvScan0), mask->lDelta * 25, BYTE(0xFF));
    SURFOBJ* source = eng.bitmap(100, 50, BMF_24BPP, true);
    struct Row {
        const char* what;
        DWORD rop4;
        bool withMask, withBrush, withSource;
        const char* expect;  // the operator the call ends with; "" nothing; "fallback" the engine's
    } rows[] = {
        {"black", 0x0000, false, false, false, "Rectangle"},
        {"white", 0xFFFF, false, false, false, "Rectangle"},
        {"pattern copy", 0xF0F0, false, true, false, "Rectangle"},
        {"destination invert", 0x5555, false, false, false, "Rectangle"},
        {"pattern xor", 0x5A5A, false, true, false, "Rectangle"},
        {"every other pattern code", 0x0505, false, true, false, "Rectangle"},
        {"no operation", 0xAAAA, false, false, false, ""},
        {"0xAAF0 without a mask", 0xAAF0, false, true, false, "Rectangle"},
        {"0xAAF0 with a mask", 0xAAF0, true, true, false, "fallback"},
        {"0xCCAA without a mask, with a brush", 0xCCAA, false, true, true, ""},
        {"0xCCAA with a mask", 0xCCAA, true, true, true, "fallback"},
        {"source copy", 0xCCCC, false, false, true, "EndImage"},
        {"source and mask bytes equal", 0x8888, true, false, true, "EndImage"},
        {"other bytes differ", 0xCC66, true, false, true, "fallback"},
    };
    for (const Row& row : rows) {
        forget();
        SetLastError(0);
        const BOOL ok = bitBlt(row.rop4, r, nullptr, row.withBrush ? &brush : nullptr,
                               row.withSource ? source : nullptr, row.withMask ? mask : nullptr);
        const Lines l = ops();
        const std::string expect = row.expect;
        if (expect == "fallback") {
            // A surface of no engine device: the engine's blit cannot hand the drawing back.
            EXPECT_FALSE(ok) << row.what;
            EXPECT_FALSE(has(l, "Rectangle") || has(l, "BeginImage")) << row.what;
        } else if (expect.empty()) {
            EXPECT_TRUE(ok) << row.what;
            EXPECT_FALSE(has(l, "Rectangle") || has(l, "BeginImage")) << row.what;
        } else {
            EXPECT_TRUE(ok) << row.what;
            ASSERT_FALSE(l.empty()) << row.what;
            EXPECT_EQ(l.back().substr(0, expect.size()), expect) << row.what;
        }
    }
}

TEST_F(Blits, SolidAndPatternRectanglesPaintWithTheirBrush) {
    ASSERT_TRUE(bitBlt(0x0000, RECTL{10, 20, 110, 70}));
    Lines l = ops();
    EXPECT_EQ(first(l, "SetBrushSource"), "SetBrushSource GrayLevel=ubyte:0");
    EXPECT_EQ(first(l, "SetROP"), "SetROP ROP3=ubyte:240");
    EXPECT_EQ(l.back(), "Rectangle BoundingBox=ubyte_box:10,20,110,70");
    ASSERT_TRUE(bitBlt(0xFFFF, RECTL{110, 70, 10, 20}));  // the corners in either order
    l = ops();
    EXPECT_EQ(first(l, "SetBrushSource"), "SetBrushSource GrayLevel=ubyte:255");
    EXPECT_EQ(l.back(), "Rectangle BoundingBox=ubyte_box:10,20,110,70");
    BRUSHOBJ b = solid(0xFF0000);  // the device's colours: red in the high byte
    ASSERT_TRUE(bitBlt(0xF0F0, RECTL{0, 0, 50, 50}, nullptr, &b));
    l = ops();
    EXPECT_EQ(first(l, "SetBrushSource"), "SetBrushSource RGBColor=ubyte_array:#ff0000");
    EXPECT_EQ(l.back(), "Rectangle BoundingBox=ubyte_box:0,0,50,50");
    ASSERT_TRUE(bitBlt(0x5555, RECTL{0, 0, 50, 50}));
    l = ops();
    EXPECT_EQ(first(l, "SetROP"), "SetROP ROP3=ubyte:85");
    EXPECT_EQ(l.back(), "Rectangle BoundingBox=ubyte_box:0,0,50,50");
}

TEST_F(Blits, ARectangleClipThatCutsTheFillCutsTheRectangleInstead) {
    CLIPOBJ* clip = eng.clip({{50, 50, 150, 120}});
    ASSERT_TRUE(bitBlt(0x0000, RECTL{0, 0, 200, 200}, clip));
    const Lines l = ops();
    EXPECT_FALSE(has(l, "SetClipRectangle"));
    EXPECT_EQ(l.back(), "Rectangle BoundingBox=ubyte_box:50,50,150,120");
}

TEST_F(Blits, AComplexClipIsWrittenBeforeTheFill) {
    CLIPOBJ* clip = eng.clip({{10, 10, 40, 40}, {60, 10, 90, 40}});
    ASSERT_TRUE(bitBlt(0x0000, RECTL{0, 0, 100, 100}, clip));
    const Lines l = ops();
    const auto replace = std::find_if(l.begin(), l.end(), [](const std::string& s) { return s.rfind("SetClipReplace", 0) == 0; });
    ASSERT_NE(replace, l.end());
    EXPECT_LT(replace - l.begin(), std::ptrdiff_t(l.size()) - 1);
    EXPECT_EQ(l.back(), "Rectangle BoundingBox=ubyte_box:0,0,100,100");
}

TEST_F(Blits, CopyBitsFromTheDeviceWhitensTheBitmapAndMemoryToMemoryIsRefused) {
    SURFOBJ* memory = eng.bitmap(8, 4, BMF_24BPP, false);
    SURFOBJ device = surface;
    RECTL r{0, 0, 4, 2};
    POINTL at{0, 0};
    ASSERT_TRUE(Drv_CopyBits(memory, &device, nullptr, nullptr, &r, &at));
    const BYTE* bits = static_cast<const BYTE*>(memory->pvScan0);
    for (LONG y = 0; y < 4; ++y)
        for (LONG x = 0; x < 8 * 3; ++x)
            EXPECT_EQ(bits[y * memory->lDelta + x], (y < 2 && x < 12) ? 0xFF : 0x00) << x << "," << y;
    EXPECT_TRUE(bytes().empty());
    SURFOBJ* other = eng.bitmap(8, 4, BMF_24BPP, false);
    SetLastError(0);
    EXPECT_FALSE(Drv_CopyBits(memory, other, nullptr, nullptr, &r, &at));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
    EXPECT_TRUE(bytes().empty());
}

TEST_F(Blits, MissingArgumentsAndAFailedJobAreRefused) {
    RECTL r{0, 0, 10, 10};
    SetLastError(0);
    EXPECT_FALSE(Drv_StretchBlt(&surface, eng.bitmap(4, 4, BMF_24BPP, true), nullptr, nullptr, nullptr, nullptr,
                                nullptr, &r, nullptr, nullptr, 3));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
    SetLastError(0);
    EXPECT_FALSE(Drv_BitBlt(&surface, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
    SURFOBJ stranger = surface;
    DrvPdev notOurs{};
    stranger.dhpdev = reinterpret_cast<DHPDEV>(&notOurs);
    SetLastError(0);
    EXPECT_FALSE(Drv_BitBlt(&stranger, nullptr, nullptr, nullptr, nullptr, &r, nullptr, nullptr, nullptr, nullptr, 0));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
    pdev.ddiFlags |= kDdiJobFailed;
    SetLastError(0);
    EXPECT_FALSE(bitBlt(0x0000, r));
    EXPECT_EQ(GetLastError(), 0u);
    EXPECT_TRUE(bytes().empty());
    pdev.ddiFlags &= ~kDdiJobFailed;
}

TEST_F(Blits, RectanglesNormaliseAndClipsCut) {
    EXPECT_EQ(Rect_Normalize(RECTL{5, 9, 1, 2}).left, 1);
    const RECTL n = Rect_NormalizeNonEmpty(RECTL{4, 4, 4, 4});
    EXPECT_EQ(n.right - n.left, 1);
    EXPECT_EQ(n.bottom - n.top, 1);
    CLIPOBJ* clip = eng.clip({{10, 10, 50, 50}});
    EXPECT_TRUE(Blt_ClipCutsRect(SIZEL{60, 60}, clip, RECTL{0, 0, 60, 60}));
    EXPECT_FALSE(Blt_ClipCutsRect(SIZEL{20, 20}, clip, RECTL{20, 20, 40, 40}));  // inside the clip
    EXPECT_FALSE(Blt_ClipCutsRect(SIZEL{30, 30}, clip, RECTL{0, 0, 60, 60}));    // scaled
    EXPECT_FALSE(Blt_ClipCutsRect(SIZEL{60, 60}, eng.clip({{0, 0, 5, 5}, {6, 6, 9, 9}}), RECTL{0, 0, 60, 60}));
    const RECTL cut = Rect_IntersectClip(clip, RECTL{0, 20, 60, 30});
    EXPECT_EQ(cut.left, 10);
    EXPECT_EQ(cut.right, 50);
    EXPECT_EQ(cut.top, 20);
}

}  // namespace
