// Coordinate packing, point frames and page transforms, read back by the independent reader.
#include <gtest/gtest.h>

#include "drvmem.h"
#include "render_fixture.h"
#include "xl_ops.h"
#include "xl_points.h"

namespace {

using Points = rendertest::XlPiece;

using Lines = std::vector<std::string>;

}  // namespace

TEST(PointTypes, MasksAndChoices) {
    struct {
        LONG value;
        int mask;
    } masks[] = {{-32769, 0}, {-32768, 8}, {-129, 8}, {-128, 10}, {-1, 10}, {0, 15}, {127, 15}, {128, 13},
                 {255, 13},   {256, 12},   {32767, 12}, {32768, 4}, {65535, 4}, {65536, 0}};
    for (auto m : masks) EXPECT_EQ(Xl_PointTypeMask(m.value), m.mask) << m.value;
    struct {
        int mask;
        int bytes;
        BYTE type;
    } choices[] = {{15, 2, kXlPointSByte}, {13, 2, kXlPointUByte}, {12, 4, kXlPointSInt16}, {4, 4, kXlPointUInt16}};
    for (auto c : choices) {
        BYTE type = 99;
        EXPECT_EQ(Xl_PointTypeChoose(c.mask, &type), c.bytes);
        EXPECT_EQ(type, c.type);
    }
    BYTE type = 99;
    EXPECT_EQ(Xl_PointTypeChoose(0, &type), 0);
}

TEST_F(Points, SmallCoordinatesNeedNoFrame) {
    ASSERT_EQ(Xl_SetCursor(&pdev, 100, 200), 0);
    EXPECT_EQ(ops(), Lines{"SetCursor Point=ubyte_xy:100,200"});
}

TEST_F(Points, WideRectanglesMoveAndScaleThePage) {
    ASSERT_EQ(Xl_Rectangle(&pdev, -40000, 0, 40000, 100), 0);
    EXPECT_EQ(ops(), (Lines{"SetPageOrigin PageOrigin=sint16_xy:0,50", "SetPageScale PageScale=real32_xy:2,2",
                            "Rectangle BoundingBox=sint16_box:-20000,-25,20000,25",
                            "SetPageScale PageScale=real32_xy:0.5,0.5", "SetPageOrigin PageOrigin=sint16_xy:0,-50"}));
    // Far from the origin but narrow: only moved.
    ASSERT_EQ(Xl_Ellipse(&pdev, 100000, 10, 100020, 30), 0);
    EXPECT_EQ(ops(), (Lines{"SetPageOrigin PageOrigin=sint16_xy:32767,20", "SetPageOrigin PageOrigin=sint16_xy:32767,0",
                            "SetPageOrigin PageOrigin=sint16_xy:32767,0", "SetPageOrigin PageOrigin=sint16_xy:1709,0",
                            "Ellipse BoundingBox=sint16_box:-10,-10,10,10",
                            "SetPageOrigin PageOrigin=sint16_xy:-32768,-20",
                            "SetPageOrigin PageOrigin=sint16_xy:-32768,0",
                            "SetPageOrigin PageOrigin=sint16_xy:-32768,0",
                            "SetPageOrigin PageOrigin=sint16_xy:-1706,0"}));
}

TEST_F(Points, PolylinesTakeTheSmallestForm) {
    struct Case {
        const char* name;
        std::vector<XlPoint> points;
        XlPoint current;
        Lines expected;
    } cases[] = {
        {"relative wins a tie", {{0, 0}, {10, 10}, {20, 20}}, {0, 0},
         {"LineRelPath NumberOfPoints=uint16:3 PointType=ubyte:1 data=6:00000a0a0a0a"}},
        {"absolute bytes beat relative words", {{200, 10}, {0, 250}}, {30000, 30000},
         {"LinePath NumberOfPoints=uint16:2 PointType=ubyte:0 data=4:c80a00fa"}},
        {"unsigned words when the relative form cannot hold them", {{40000, 100}, {50000, 200}}, {-40000, 0},
         {"LinePath NumberOfPoints=uint16:2 PointType=ubyte:2 data=8:409c640050c3c800"}},
        {"signed words on a tie", {{-300, 5}, {-400, 6}}, {30000, 0},
         {"LineRelPath NumberOfPoints=uint16:2 PointType=ubyte:3 data=8:a48905009cff0100"}},
        {"relative steps far from the origin", {{30010, 30000}, {30020, 29990}}, {30000, 30000},
         {"LineRelPath NumberOfPoints=uint16:2 PointType=ubyte:1 data=4:0a000af6"}},
        {"a jump splits the run", {{10, 10}, {70000, 10}}, {0, 0},
         {"LineRelPath NumberOfPoints=uint16:1 PointType=ubyte:1 data=2:0a0a",
          "SetPageOrigin PageOrigin=sint16_xy:32767,10", "SetPageOrigin PageOrigin=sint16_xy:32767,0",
          "SetPageOrigin PageOrigin=sint16_xy:4466,0",
          "LinePath NumberOfPoints=uint16:1 PointType=ubyte:1 data=2:0000",
          "SetPageOrigin PageOrigin=sint16_xy:-32768,-10", "SetPageOrigin PageOrigin=sint16_xy:-32768,0",
          "SetPageOrigin PageOrigin=sint16_xy:-4464,0"}},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        XlPoint current = c.current;
        ASSERT_EQ(Xl_SetCursor(&pdev, current.x, current.y), 0);
        ops();
        ASSERT_EQ(Xl_LinePolyline(&pdev, static_cast<DWORD>(c.points.size()), c.points.data(), &current), 0);
        EXPECT_EQ(ops(), c.expected);
        EXPECT_EQ(current.x, c.points.back().x);
        EXPECT_EQ(current.y, c.points.back().y);
    }
}

TEST_F(Points, PackingMovesTheCurrentPointByItsRule) {
    const XlPoint pts[6] = {{1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}, {6, 6}};
    BYTE type = 0;
    LONG count = 0;
    int relative = 0;
    XlPoint current{0, 0};
    BYTE* packed = Xl_PackPoints(&pdev, 6, pts, &kXlNeutralFrame, &type, &count, &current, &relative, 1);
    ASSERT_NE(packed, nullptr);
    EXPECT_EQ(count, 6);
    EXPECT_EQ(relative, 1);
    // Bézier control points are relative to the start of their segment.
    const BYTE expected[12] = {1, 1, 2, 2, 3, 3, 1, 1, 2, 2, 3, 3};
    EXPECT_TRUE(std::equal(expected, expected + 12, packed));
    EXPECT_EQ(current.x, 6);
    Mem_Free(packed);

    packed = Xl_PackPoints(&pdev, 0, pts, &kXlNeutralFrame, &type, &count, nullptr, &relative, 0);
    EXPECT_EQ(packed, nullptr);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(type, kXlPointNone);
}

TEST_F(Points, BezierRunsReframeOnceThenFail) {
    // Far apart: no frame at the neutral origin holds them, a fitted one does.
    const XlPoint far[3] = {{100000, 0}, {100100, 50}, {100200, 0}};
    XlPoint current{0, 0};
    ASSERT_EQ(Xl_SetCursor(&pdev, 0, 0), 0);
    ops();
    ASSERT_EQ(Xl_BezierPolyline(&pdev, 3, far, &current), 0);
    Lines lines = ops();
    ASSERT_GE(lines.size(), 2u);
    EXPECT_NE(std::find_if(lines.begin(), lines.end(),
                           [](const std::string& l) { return l.rfind("BezierPath NumberOfPoints=uint16:3", 0) == 0; }),
              lines.end());
    EXPECT_EQ(current.x, 100200);
    // A segment spanning exactly 65535 units fits neither frame (-32767 and 32768 share no
    // point type) nor, from a current point far away, the relative form.
    const XlPoint wide[3] = {{-1, 0}, {65534, 0}, {-1, 0}};
    current = {-100000, 0};
    EXPECT_EQ(Xl_BezierPolyline(&pdev, 3, wide, &current), -1);
}

TEST_F(Points, PageOriginMovesInSteps) {
    ASSERT_EQ(Xl_MovePageOrigin(&pdev, 70000, 0), 0);
    EXPECT_EQ(ops(), (Lines{"SetPageOrigin PageOrigin=sint16_xy:32767,0", "SetPageOrigin PageOrigin=sint16_xy:32767,0",
                            "SetPageOrigin PageOrigin=sint16_xy:4466,0"}));
    ASSERT_EQ(Xl_MovePageOrigin(&pdev, 0, 0), 0);
    EXPECT_EQ(ops(), Lines{"SetPageOrigin PageOrigin=sint16_xy:0,0"});
}

TEST_F(Points, PageTransformsFromMatrices) {
    struct Case {
        const char* name;
        float m[6];
        DWORD rotation;
        Lines expected;
    } cases[] = {
        {"mirror", {1, 0, 0, -1, 0, 0}, 0,
         {"Comment CommentData=ubyte_array:\"MIRROR!!!\"", "SetPageDefaultCTM", "SetPageRotation PageAngle=sint16:0",
          "SetPageOrigin PageOrigin=sint16_xy:0,0", "SetPageScale PageScale=real32_xy:1,1",
          "SetPageRotation PageAngle=sint16:0"}},
        {"quarter turn", {0, -2, 3, 0, 10.7f, -5.2f}, 3,
         {"SetPageDefaultCTM", "SetPageRotation PageAngle=sint16:90", "SetPageOrigin PageOrigin=sint16_xy:10,-5",
          "SetPageScale PageScale=real32_xy:2,3", "SetPageRotation PageAngle=sint16:90"}},
        {"upside down", {-1, 0, 0, -1, 0, 0}, 2,
         {"SetPageDefaultCTM", "SetPageRotation PageAngle=sint16:180", "SetPageOrigin PageOrigin=sint16_xy:0,0",
          "SetPageScale PageScale=real32_xy:1,1", "SetPageRotation PageAngle=sint16:180"}},
        {"general", {0.5f, 0.5f, -0.5f, 0.5f, 0, 0}, 4,
         {"Comment CommentData=ubyte_array:\"CTM!!!\"", "SetPageDefaultCTM", "SetPageRotation PageAngle=sint16:270",
          "SetPageOrigin PageOrigin=sint16_xy:0,0", "SetPageScale PageScale=real32_xy:0.707107,0.707107",
          "SetPageRotation PageAngle=sint16:0"}},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        pdev.pageRotation = c.rotation;
        ASSERT_EQ(Xl_SetPageTransform(&pdev, c.m), 0);
        EXPECT_EQ(ops(), c.expected);
    }
    EXPECT_NEAR(Xl_Hypot(3, 4), 5.0f, 1e-5f);
    EXPECT_EQ(Xl_Hypot(0, -2), 2.0f);
}

// The page's base rotation holds: SetPageDefaultCTM comes before it, so each rotation gives its
// own page transform as the reader computes it.
TEST_F(Points, EachPageRotationGivesItsOwnTransform) {
    showState = true;
    const float identity[6] = {1, 0, 0, 1, 0, 0};
    struct {
        DWORD code;
        const char* ctm;
    } rotations[] = {{1, "  ctm 1 0 0 1 0 0"}, {3, "  ctm 0 -1 1 0 0 0"}, {2, "  ctm -1 0 0 -1 0 0"},
                     {4, "  ctm 0 1 -1 0 0 0"}};
    for (const auto& r : rotations) {
        pdev.pageRotation = r.code;
        ASSERT_EQ(Xl_SetPageTransform(&pdev, identity), 0);
        const auto lines = ops();
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.back(), r.ctm) << r.code;
    }
}

TEST(PointFrames, FittingCentresAndScales) {
    XlPoint pts[2] = {{-40000, 0}, {40000, 100}};
    XlPointFrame frame;
    Xl_FitPoints(nullptr, 2, pts, &frame);
    EXPECT_EQ(frame.originX, 0);
    EXPECT_EQ(frame.originY, 50);
    EXPECT_EQ(frame.scaleX, 2.0f);
    EXPECT_EQ(pts[0].x, -20000);
    EXPECT_EQ(pts[1].y, 25);
    XlPoint in[1] = {{5, -5}};
    Xl_FitPoints(nullptr, 1, in, &frame);
    EXPECT_EQ(frame.scaleX, 1.0f);
    EXPECT_EQ(frame.originX, 0);
    XlPoint abs = Xl_FrameAbsolute(&frame, {7, 9});
    EXPECT_EQ(abs.x, 7);
    XlPointFrame scaled{10, 0, 0, 3.0f, 3.0f};
    EXPECT_EQ(Xl_FrameAbsolute(&scaled, {0, 8}).x, -3);  // -10 / 3 toward zero
    EXPECT_EQ(Xl_FrameRelative(&scaled, {0, 8}, {0, 0}).y, 2);
}
