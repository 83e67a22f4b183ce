// The position code tables.
#include <gtest/gtest.h>

#include "position_codes.h"

TEST(PositionCodes, BuildByModeSideAndGroup) {
    struct Case {
        WORD side, cls, mode;
        int result;
        SHORT code;
    } cases[] = {
        {2, 2, 3, 0, 1}, {1, 16, 1, 0, 6}, {1, 8, 1, 0, 5}, {2, 4, 2, 0, 4}, {2, 32, 4, 0, 2},
        {1, 1, 0, 0, 0}, {1, 1, 5, 1, 0}, {1, 64, 1, 1, 0}, {3, 1, 1, 1, 0},
    };
    for (const Case& c : cases) {
        PositionRequest r{c.side, c.cls, c.mode};
        SHORT out = 0;
        EXPECT_EQ(PosTable_Build(&r, &out), c.result) << c.side << " " << c.cls << " " << c.mode;
        if (c.result == 0) {
            EXPECT_EQ(out, c.code) << c.side << " " << c.cls << " " << c.mode;
        }
    }
}

TEST(PositionCodes, BuildForEachSetting) {
    struct Case {
        WORD id, code, side, cls;
        int result;
        SHORT out;
    } cases[] = {
        {0x140, 0x101, 1, 16, 0, 3}, {0x140, 0x101, 1, 8, 0, 5},  {0x140, 0x101, 2, 8, 0, 3},
        {0x155, 0x101, 1, 1, 0, 2},  {0x155, 0x101, 1, 2, 0, 3},  {0x155, 0x103, 1, 1, 1, 0},
        {0x140, 0x103, 1, 1, 0, 2},  {0x140, 0x103, 2, 1, 0, 4},  {0x140, 0x204, 1, 4, 0, 6},
        {0x140, 0x808, 2, 64, 0, 11}, {0x155, 0x606, 1, 1, 0, 5}, {0x140, 0x000, 1, 1, 0, 0},
        {0x140, 0x101, 1, 64, 1, 0}, {0x141, 0x101, 1, 1, 1, 0},  {0x140, 0x999, 1, 1, 1, 0},
    };
    for (const Case& c : cases) {
        PositionRequest r{c.side, c.cls, c.code};
        SHORT out = -7;
        EXPECT_EQ(PosTable_BuildFor(c.id, &r, &out), c.result) << std::hex << c.id << " " << c.code;
        if (c.result == 0) {
            EXPECT_EQ(out, c.out) << std::hex << c.id << " " << c.code << " side " << c.side << " class " << c.cls;
        }
    }
}

TEST(PositionCodes, RowWithAnotherGroupStopsTheMatch) {
    const PosRow rows[] = {{1, 3, 9}, {1, kPosGroupA, 4}};
    PositionRequest r{1, 1, 1};
    SHORT out = 0;
    EXPECT_EQ(PosTable_Match(1, rows, 2, &r, &out), 1);
    EXPECT_EQ(PosTable_Match(1, rows + 1, 1, &r, &out), 0);
    EXPECT_EQ(out, 4);
}

TEST(PositionCodes, FlagChoosesTheFirstOrTheLastMatchingRow) {
    const PosRow rows[] = {{1, kPosGroupB, 7}, {1, kPosGroupA, 4}, {2, kPosGroupA, 6}, {1, kPosGroupA, 5}};
    const struct {
        int useFirst;
        WORD side, cls;
        int result;
        SHORT out;
    } cases[] = {{1, 1, 16, 0, 4}, {0, 1, 16, 0, 5}, {1, 2, 4, 0, 6}, {0, 2, 4, 0, 6}, {0, 2, 2, 1, -3}};
    for (const auto& c : cases) {
        PositionRequest r{c.side, c.cls, 1};
        SHORT out = -3;
        EXPECT_EQ(PosTable_Match(c.useFirst, rows, 4, &r, &out), c.result) << c.useFirst << " " << c.side;
        EXPECT_EQ(out, c.out) << c.useFirst << " " << c.side << " " << c.cls;
    }
}
