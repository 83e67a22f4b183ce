// The pictures the settings pick: the layout preview's id by mode, pages, order, frame,
// orientation and edge; the print-mode tables cell by cell; the state icons' pairs.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "preview_pictures.h"

namespace {

struct LayoutCase {
    const char* what;
    DWORD mode, pages, order, frame, orientation, edge, tiles, option, a, b, c;
    UINT id;
};

constexpr DWORD P = 1, L = 2;

constexpr LayoutCase kLayouts[] = {
    {"one page, portrait, edge 0", 0, 1, 0, 0, P, 0, 0x202, 0, 0, 0, 0, 5410},
    {"one page, landscape, edge setting 1", 0, 1, 0, 0, L, 1, 0x202, 0, 0, 0, 0, 5413},
    {"one page, landscape, edge setting 2 is no edge there", 0, 1, 0, 0, L, 2, 0x202, 0, 0, 0, 0, 5412},
    {"one page, portrait, edge setting 2", 0, 1, 0, 0, P, 2, 0x202, 0, 0, 0, 0, 5411},
    {"one page, either, edge setting 3", 0, 1, 0, 0, P, 3, 0x202, 0, 0, 0, 0, 5411},
    {"two pages, order 1, frame on", 0, 2, 1, 1, P, 0, 0x202, 0, 0, 0, 0, 5418},
    {"two pages, order 2", 0, 2, 2, 0, P, 0, 0x202, 0, 0, 0, 0, 5422},
    {"two pages, order 3: none", 0, 2, 3, 0, P, 0, 0x202, 0, 0, 0, 0, 0},
    {"four pages, order 3, frame on", 0, 4, 3, 1, P, 0, 0x202, 0, 0, 0, 0, 5434},
    {"four pages, order 2: none", 0, 4, 2, 0, P, 0, 0x202, 0, 0, 0, 0, 0},
    {"sixteen pages, order 6, frame on, edge", 0, 16, 6, 1, P, 2, 0x202, 0, 0, 0, 0, 5555},
    {"sixteen pages, order 5, frame off, edge", 0, 16, 5, 0, P, 2, 0x202, 0, 0, 0, 0, 5511},
    {"sixteen pages, order 5, frame on, edge", 0, 16, 5, 1, P, 2, 0x202, 0, 0, 0, 0, 5547},
    {"thirty-two pages, order 6, frame on, landscape, edge", 0, 32, 6, 1, L, 1, 0x202, 0, 0, 0, 0, 5589},
    {"three pages: none", 0, 3, 3, 0, P, 0, 0x202, 0, 0, 0, 0, 0},
    {"poster 514", 1, 1, 0, 0, P, 0, 0x202, 0, 0, 0, 0, 5590},
    {"poster 771 with the option, landscape", 1, 1, 0, 0, L, 0, 0x303, 1, 0, 0, 0, 5604},
    {"poster 1028 with the option, landscape, edge", 1, 1, 0, 0, L, 3, 0x404, 1, 0, 0, 0, 5613},
    {"poster of other tiles: none", 1, 1, 0, 0, P, 0, 0x505, 0, 0, 0, 0, 0},
    {"mode 2, A 0 B 0 C 0", 2, 1, 0, 0, P, 0, 0x202, 0, 0, 0, 0, 5614},
    {"mode 2, A 1 B 0 C 1", 2, 1, 0, 0, P, 0, 0x202, 0, 1, 0, 1, 5634},
    {"mode 2, A 1 B 7 C 9, landscape, edge", 2, 1, 0, 0, L, 1, 0x202, 0, 1, 7, 9, 5645},
    {"mode 2, A 2: none", 2, 1, 0, 0, P, 0, 0x202, 0, 2, 0, 0, 0},
    {"mode 3: none", 3, 1, 0, 0, P, 0, 0x202, 0, 0, 0, 0, 0},
};

TEST(LayoutPicture, TheIdFollowsTheLayoutOrientationAndEdge) {
    for (const LayoutCase& c : kLayouts) {
        SCOPED_TRACE(c.what);
        PreviewSettings s{};
        PreviewSettings_SetDefaults(&s);
        s.layoutMode = c.mode;
        s.pagesPerSheet = c.pages;
        s.pageOrder = c.order;
        s.pageFrame = c.frame;
        s.orientation = c.orientation;
        s.edge = c.edge;
        s.posterTiles = c.tiles;
        s.posterOption = c.option;
        s.modeA = c.a;
        s.modeB = c.b;
        s.modeC = c.c;
        EXPECT_EQ(Preview_LayoutId(&s), c.id);
    }
    EXPECT_EQ(Preview_LayoutId(nullptr), 0u);
}

TEST(LayoutPicture, TheDefaultsArePortraitOnePageAndNoEdge) {
    PreviewSettings s{};
    PreviewSettings_SetDefaults(&s);
    EXPECT_EQ(s.orientation, 1u);
    EXPECT_EQ(s.pagesPerSheet, 1u);
    EXPECT_EQ(s.posterTiles, 0x202u);
    EXPECT_EQ(s.paperSize, 9u);
    EXPECT_EQ(s.setting458, 2u);
    EXPECT_EQ(s.duplex, 1u);
    EXPECT_EQ(Preview_LayoutId(&s), 5410u);
}

TEST(LayoutPicture, SheetOrientationTurnsWithThePagesOfASheet) {
    static constexpr struct {
        DWORD orientation, pages, sheet;
    } kCases[] = {{P, 1, 1}, {P, 2, 2}, {P, 4, 1}, {P, 8, 2}, {P, 16, 1}, {P, 32, 2},
                  {L, 1, 2}, {L, 2, 1}, {L, 4, 2}, {L, 8, 1}, {L, 16, 2}, {L, 32, 1}};
    for (const auto& c : kCases)
        EXPECT_EQ(Preview_SheetOrientation(c.orientation, c.pages), c.sheet) << c.orientation << " " << c.pages;
}

// The print-mode tables as the pages show them, row by row.
struct ModeTable {
    DWORD mode, kind;
    std::vector<DWORD> columns;
    std::vector<std::pair<std::vector<DWORD>, std::vector<UINT>>> rows;
};

TEST(PrintModePicture, TablesAAndBRowByRow) {
    const ModeTable tables[] = {
        {2, 2, {0, 1, 2, 4, 6, 8},
         {{{1, 257}, {906, 912, 936, 943, 931, 922}},
          {{8, 769}, {905, 911, 935, 942, 932, 921}},
          {{1032}, {907, 913, 937, 944, 930, 923}}}},
        {0, 2, {0, 1, 2, 3, 4, 6, 8, 9},
         {{{1, 264}, {900, 909, 926, 1333, 940, 947, 925, 1015}},
          {{8, 769, 776, 1288}, {898, 908, 919, 1332, 939, 946, 918, 1014}},
          {{257, 513}, {897, 0, 924, 1331, 938, 945, 0, 1013}},
          {{1032}, {899, 910, 948, 0, 941, 933, 920, 0}}}},
    };
    for (const ModeTable& t : tables)
        for (DWORD mode : t.mode == 2 ? std::vector<DWORD>{2} : std::vector<DWORD>{0, 3})
            for (const auto& [codes, ids] : t.rows)
                for (DWORD code : codes) {
                    for (size_t i = 0; i < t.columns.size(); ++i)
                        EXPECT_EQ(PrintMode_PictureId(mode, code, t.columns[i], 2, 1), ids[i])
                            << "mode " << mode << " code " << code << " quality " << t.columns[i];
                    EXPECT_EQ(PrintMode_PictureId(mode, code, 5, 2, 1), 0u) << "a quality of no column";
                }
    EXPECT_EQ(PrintMode_PictureId(2, 264, 0, 2, 1), 0u) << "264 is no row of table A";
    EXPECT_EQ(PrintMode_PictureId(0, 2, 0, 2, 1), 0u) << "2 is no row of table B";
}

TEST(PrintModePicture, MonochromeTableCAndTheColourList) {
    static constexpr struct {
        DWORD mode, code, kind;
        int offers2;
        UINT id;
    } kCases[] = {
        {1, 1, 0, -1, 903},  {1, 264, 0, -1, 903}, {1, 257, 0, -1, 901}, {1, 513, 0, -1, 901},
        {1, 8, 0, -1, 902},  {1, 769, 0, -1, 902}, {1, 776, 0, -1, 902}, {1, 1288, 0, -1, 902},
        {1, 1032, 0, -1, 0},                                               // mode 1 has no other rows
        {2, 1, 1, -1, 896},  {2, 1, 3, -1, 915},   {2, 1, 4, -1, 917},   {2, 1, 5, -1, 0},  // table C
        {3, 1, 4, 1, 916},   {3, 1, 1, 1, 895},    {0, 1, 3, 1, 914},    {0, 1, 5, 1, 0},
        {3, 1, 4, 0, 917},   {0, 1, 1, 0, 896},    // the list offers no 2: table C
        {3, 1, 4, -1, 0},    // no list: no picture
        {4, 1, 2, 1, 0},     // another colour mode
    };
    for (const auto& c : kCases)
        EXPECT_EQ(PrintMode_PictureId(c.mode, c.code, 0, c.kind, c.offers2), c.id)
            << "mode " << c.mode << " code " << c.code << " kind " << c.kind << " list " << c.offers2;
}

TEST(StateIcons, PairsByEdgeAndBySettings) {
    static constexpr UINT kA[9][2] = {{363, 363}, {359, 999}, {360, 997}, {359, 999}, {361, 996},
                                      {362, 998}, {362, 998}, {360, 997}, {361, 996}};
    static constexpr UINT kB[9][2] = {{363, 363}, {364, 369}, {365, 370}, {364, 369}, {366, 372},
                                      {367, 371}, {367, 371}, {365, 370}, {366, 372}};
    for (DWORD v267 = 0; v267 <= 8; ++v267)
        for (DWORD edge = 0; edge <= 4; ++edge) {
            SCOPED_TRACE(std::to_string(v267) + " edge " + std::to_string(edge));
            EXPECT_EQ(StateIcon_Id(1199, edge, v267), kA[v267][edge == 2 || edge == 3 ? 1 : 0]);
            EXPECT_EQ(StateIcon_Id(1205, edge, v267), kB[v267][edge == 1 || edge == 3 ? 1 : 0]);
        }
    EXPECT_EQ(StateIcon_Id(1199, 0, 9), 0u);
    EXPECT_EQ(StateIcon_Id(1205, 1, 9), 0u);
    static constexpr struct {
        DWORD u, v;
        UINT a, b;
    } kPairs[] = {{1, 1, 803, 802}, {1, 0, 804, 808}, {0, 1, 805, 801}, {0, 0, 806, 807}, {5, 7, 803, 802}};
    for (const auto& p : kPairs) {
        EXPECT_EQ(StateIcon_Id(1508, p.u, p.v), p.a);
        EXPECT_EQ(StateIcon_Id(1531, p.u, p.v), p.b);
    }
    EXPECT_EQ(StateIcon_Id(1234, 1, 1), 0u);
}

}  // namespace
