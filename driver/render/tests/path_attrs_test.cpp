// The pen's line attributes as PCL XL state: width, join, cap, miter limit and the dash with
// its unit and offset, read back by the independent reader.
#include "path_draw.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "render_fixture.h"

namespace {

using Lines = std::vector<std::string>;
using PenAttributes = rendertest::XlPiece;

LINEATTRS cosmetic(FLONG flags, FLOAT_LONG* style, ULONG count, LONG state = 0) {
    LINEATTRS l{};
    l.fl = flags;
    l.elWidth.l = 1;
    l.cstyle = count;
    l.pstyle = style;
    l.elStyleState.l = state;
    return l;
}

TEST_F(PenAttributes, CosmeticDashesCountIn48thsOfAnInchAt1200) {
    pdev.resolutionX = 600;  // a dash unit of 24 dots
    FLOAT_LONG style[2];
    style[0].l = 3, style[1].l = 1;
    LINEATTRS l = cosmetic(LA_STYLED, style, 2, 2);
    ASSERT_TRUE(Path_SetLineAttrs(&pdev, &l));
    EXPECT_EQ(ops(), (Lines{"SetPenWidth PenWidth=uint16:1",
                            "SetLineDash LineDashStyle=uint16_array:[72,24] DashOffset=uint16:48"}));
    // Starting with a gap: the last element comes first and adds to the offset.
    l = cosmetic(LA_STYLED | LA_STARTGAP, style, 2, 0);
    ASSERT_TRUE(Path_SetLineAttrs(&pdev, &l));
    EXPECT_EQ(ops(), (Lines{"SetLineDash LineDashStyle=uint16_array:[24,72] DashOffset=uint16:24"}));
    // An alternate line is one dot on, one off; no style is a solid line.
    l = cosmetic(LA_ALTERNATE, nullptr, 0);
    ASSERT_TRUE(Path_SetLineAttrs(&pdev, &l));
    EXPECT_EQ(ops(), (Lines{"SetLineDash LineDashStyle=uint16_array:[1,1]"}));
    l = cosmetic(0, nullptr, 0);
    ASSERT_TRUE(Path_SetLineAttrs(&pdev, &l));
    EXPECT_EQ(ops(), (Lines{"SetLineDash SolidLine=ubyte:0"}));
}

TEST_F(PenAttributes, GeometricPensSetJoinCapMiterAndWidth) {
    LINEATTRS l{};
    l.fl = LA_GEOMETRIC;
    l.iJoin = JOIN_BEVEL;
    l.iEndCap = ENDCAP_SQUARE;
    l.elWidth.e = 7.9f;
    l.eMiterLimit = 0.25f;
    ASSERT_TRUE(Path_SetLineAttrs(&pdev, &l));
    EXPECT_EQ(ops(), (Lines{"SetLineJoin LineJoinStyle=ubyte:2", "SetLineCap LineCapStyle=ubyte:2",
                            "SetMiterLimit MiterLength=uint16:1", "SetPenWidth PenWidth=uint16:7",
                            "SetLineDash SolidLine=ubyte:0"}));
}

}  // namespace
