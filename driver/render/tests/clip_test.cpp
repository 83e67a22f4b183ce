// The device clip and the clip-path cache: what each drawing writes of its clip, read back by
// the independent PCL XL reader.
#include "clip.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "doc_control.h"
#include "draw_fixture.h"
#include "path_records.h"
#include "render_fixture.h"

namespace {

using Lines = std::vector<std::string>;

class Clips : public rendertest::XlPiece {
protected:
    void SetUp() override {
        XlPiece::SetUp();
        pdev.heap = HeapCreate(0, 0, 0);
        Clip_ResetState(&pdev);
    }
    void TearDown() override {
        Clip_ResetState(&pdev);
        HeapDestroy(pdev.heap);
        XlPiece::TearDown();
    }
    static CLIPOBJ rect(LONG l, LONG t, LONG r, LONG b) {
        CLIPOBJ c{};
        c.rclBounds = RECTL{l, t, r, b};
        c.iDComplexity = DC_RECT;
        return c;
    }
};

// A stored path of two squares, as a held image keeps its clip.
struct TwoSquares {
    std::vector<BYTE> block;
    StoredPath path{};
    explicit TwoSquares(LONG shift = 0) {
        const POINTFIX pts[8] = {{0, 0}, {160, 0}, {160, 160}, {0, 160},
                                 {320 + shift, 320}, {480, 320}, {480, 480}, {320, 480}};
        block.resize(2 * sizeof(PathRecord) + sizeof pts);
        auto* h = reinterpret_cast<PathRecord*>(block.data());
        auto* p = reinterpret_cast<POINTFIX*>(h + 2);
        std::memcpy(p, pts, sizeof pts);
        const DWORD f = PD_BEGINSUBPATH | PD_ENDSUBPATH | PD_CLOSEFIGURE;
        h[0] = PathRecord{f, 4, p};
        h[1] = PathRecord{f, 4, p + 4};
        path = StoredPath{h, DWORD(block.size()), 2};
    }
};

TEST_F(Clips, ARectangleIsSetOnceAndDroppedWhenTheDrawingIsInside) {
    CLIPOBJ c = rect(10, 10, 100, 100);
    const RECTL wide{0, 0, 200, 200}, within{20, 20, 50, 50};
    ASSERT_TRUE(Clip_Select(&pdev, &c, &wide));
    EXPECT_EQ(ops(), (Lines{"SetClipToPage", "SetClipRectangle ClipRegion=ubyte:0 BoundingBox=ubyte_box:10,10,100,100"}));
    ASSERT_TRUE(Clip_Select(&pdev, &c, &wide));
    EXPECT_TRUE(bytes().empty());
    ASSERT_TRUE(Clip_Select(&pdev, &c, &within));
    EXPECT_EQ(ops(), (Lines{"SetClipToPage"}));
    ASSERT_TRUE(Clip_Select(&pdev, &c, &within));
    EXPECT_TRUE(bytes().empty());
}

TEST_F(Clips, OnlyASmallerRectangleIsSetWithoutAReset) {
    CLIPOBJ outer = rect(10, 10, 100, 100), inner = rect(20, 20, 90, 90), across = rect(50, 50, 150, 150);
    ASSERT_TRUE(Clip_Select(&pdev, &outer, nullptr));
    ops();
    ASSERT_TRUE(Clip_Select(&pdev, &inner, nullptr));
    EXPECT_EQ(ops(), (Lines{"SetClipRectangle ClipRegion=ubyte:0 BoundingBox=ubyte_box:20,20,90,90"}));
    ASSERT_TRUE(Clip_Select(&pdev, &across, nullptr));
    EXPECT_EQ(ops(), (Lines{"SetClipToPage", "SetClipRectangle ClipRegion=ubyte:0 BoundingBox=ubyte_box:50,50,150,150"}));
}

TEST_F(Clips, AComplexClipIsWrittenOnceAPage) {
    CLIPOBJ c{};
    c.iDComplexity = DC_COMPLEX;
    c.rclBounds = RECTL{0, 0, 30, 30};
    TwoSquares squares;
    ASSERT_TRUE(Clip_Update(&pdev, &c, nullptr, nullptr, &squares.path));
    Lines l = ops();
    ASSERT_GE(l.size(), 5u);
    EXPECT_EQ(l[0], "SetClipToPage");
    EXPECT_EQ(l[1], "NewPath");
    EXPECT_EQ(l[l.size() - 2], "SetClipMode ClipMode=ubyte:1");
    EXPECT_EQ(l.back(), "SetClipReplace ClipRegion=ubyte:0");
    const size_t written = l.size();
    ASSERT_TRUE(Clip_Update(&pdev, &c, nullptr, nullptr, &squares.path));
    EXPECT_TRUE(bytes().empty());
    // Another path replaces it after a reset; the next page writes it again.
    TwoSquares moved(16);
    ASSERT_TRUE(Clip_Update(&pdev, &c, nullptr, nullptr, &moved.path));
    EXPECT_EQ(ops().front(), "SetClipToPage");
    Clip_ResetState(&pdev);
    Xl_ResetStateCache(&pdev);  // as a new page does
    ASSERT_TRUE(Clip_Update(&pdev, &c, nullptr, nullptr, &squares.path));
    EXPECT_EQ(ops().size(), written);
}

TEST_F(Clips, AClipPathWithoutRecordsFailsTheDrawing) {
    CLIPOBJ c{};
    c.iDComplexity = DC_COMPLEX;
    const StoredPath empty{nullptr, 0, 0};
    EXPECT_FALSE(Clip_Update(&pdev, &c, nullptr, nullptr, &empty));
    StoredClip missing{};
    missing.clip = c;
    EXPECT_FALSE(Clip_SelectStored(&pdev, &missing));
    c.iDComplexity = 2;  // no complexity the engine gives
    EXPECT_FALSE(Clip_Select(&pdev, &c, nullptr));
}

TEST_F(Clips, AStoredRectangleClipIsWrittenBackTheSame) {
    CLIPOBJ c = rect(10, 10, 100, 100);
    const RECTL dest{0, 0, 200, 200};
    StoredClip kept{};
    ASSERT_EQ(Clip_CopyForImage(&dest, &c, &kept), 0);
    ASSERT_TRUE(Clip_SelectStored(&pdev, &kept));
    EXPECT_EQ(ops(), (Lines{"SetClipToPage", "SetClipRectangle ClipRegion=ubyte:0 BoundingBox=ubyte_box:10,10,100,100"}));
    StoredClip none{};
    ASSERT_EQ(Clip_CopyForImage(&dest, nullptr, &none), 0);
    ASSERT_TRUE(Clip_SelectStored(&pdev, &none));
    EXPECT_EQ(ops(), (Lines{"SetClipToPage"}));
    Clip_FreeStored(&kept);
}

// Complex clips from the engine's own clip objects.
class EngineClips : public rendertest::DrawCalls {
protected:
    // Two squares and an L of two rectangles: a clip the device gets as a path.
    CLIPOBJ* complex() { return eng.clip({{10, 10, 40, 40}, {60, 10, 90, 40}, {10, 60, 90, 80}}); }
};

TEST_F(EngineClips, AComplexClipKeptForAHeldImageIsWrittenBackTheSame) {
    CLIPOBJ* live = complex();
    ASSERT_TRUE(Clip_Select(&pdev, live, nullptr));
    const Lines direct = ops();
    ASSERT_GE(direct.size(), 5u);
    EXPECT_EQ(direct[direct.size() - 1], "SetClipReplace ClipRegion=ubyte:0");

    const RECTL dest{0, 0, 100, 100};
    StoredClip kept{};
    ASSERT_EQ(Clip_CopyForImage(&dest, live, &kept), 0);
    EXPECT_EQ(kept.count, 3u);
    EXPECT_EQ(kept.bytes, 3 * sizeof(PathRecord) + 12 * sizeof(POINTFIX));
    EXPECT_EQ(kept.clip.iDComplexity, DC_COMPLEX);
    // Still the clip set: nothing is written.
    ASSERT_TRUE(Clip_SelectStored(&pdev, &kept));
    EXPECT_TRUE(bytes().empty());
    // On a new page, the same operators as the live clip wrote.
    forget();
    ASSERT_TRUE(Clip_SelectStored(&pdev, &kept));
    EXPECT_EQ(ops(), direct);
    Clip_FreeStored(&kept);
    EXPECT_EQ(kept.records, nullptr);
}

TEST_F(EngineClips, AWriterFailingInsideAClipFailsTheJob) {
    // Enough rectangles that the clip path overflows the writer's buffer.
    std::vector<RECTL> many;
    for (LONG i = 0; i < 200; ++i) many.push_back(RECTL{10 * i, 3 * i, 10 * i + 5, 3 * i + 2});
    CLIPOBJ* big = eng.clip(many);
    failWrite();
    EXPECT_FALSE(Clip_Select(&pdev, big, nullptr));
    EXPECT_NE(pdev.ddiFlags & kDdiJobFailed, 0u);
    discardStream();
    CLIPOBJ* small = complex();
    EXPECT_FALSE(Clip_Select(&pdev, small, nullptr));
    EXPECT_TRUE(take().empty());
}

}  // namespace
