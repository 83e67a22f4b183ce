// The composed pictures' rules: the walk over a picture record's conditions (groups of "and"
// conditions and alternatives), the finishing layers the paper and finishing settings stack, and
// a growing set's room.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "composed_pictures.h"

namespace {

// A record's conditions as (holds, link) pairs: holds 0 yes, 1 no, -1 unreadable.
struct WalkCase {
    const char* what;
    std::vector<std::pair<int, BYTE>> conditions;
    int accepted;
    std::vector<WORD> asked;  // the conditions the walk reached, in order
};

struct Asked {
    const WalkCase* c;
    std::vector<WORD> seen;
};

int answer(void* context, WORD index) {
    auto* a = static_cast<Asked*>(context);
    a->seen.push_back(index);
    return a->c->conditions[index].first;
}

TEST(DevicePictureWalk, GroupsAndAlternatives) {
    const WalkCase cases[] = {
        {"no conditions", {}, 1, {}},
        {"one that holds, link 3", {{0, 3}}, 1, {0}},
        {"one that holds, link 4", {{0, 4}}, 1, {0}},
        {"one that fails, link 3", {{1, 3}}, 0, {0}},
        {"two alternatives, the second holds", {{1, 2}, {0, 3}}, 1, {0, 1}},
        {"two alternatives, the first holds: the second is passed over", {{0, 2}, {1, 3}}, 1, {0}},
        {"two alternatives, neither holds", {{1, 2}, {1, 3}}, 0, {0, 1}},
        {"and: both hold", {{0, 0}, {0, 3}}, 1, {0, 1}},
        {"and: the first fails, the group is passed over", {{1, 0}, {0, 3}}, 0, {0}},
        {"a failing first group moves to the second", {{1, 0}, {0, 3}, {0, 3}}, 1, {0, 2}},
        {"the second group fails too", {{1, 3}, {0, 0}, {1, 4}}, 0, {0, 1, 2}},
        {"alternatives then and: the and fails", {{0, 2}, {1, 0}, {1, 3}}, 0, {0, 2}},
        {"alternatives then and: the and holds", {{0, 2}, {1, 0}, {0, 3}}, 1, {0, 2}},
        {"the walk ends on one that held without an end link", {{0, 0}, {0, 0}}, 1, {0, 1}},
        {"an unreadable setting stops the walk", {{1, 2}, {-1, 3}, {0, 3}}, -1, {0, 1}},
    };
    for (const WalkCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<DddCondition> items(c.conditions.size());
        for (size_t i = 0; i < items.size(); ++i) items[i].connector = c.conditions[i].second;
        const DddConditionList list{WORD(items.size()), items.data()};
        Asked asked{&c, {}};
        EXPECT_EQ(DevicePicture_Walk(&list, answer, &asked), c.accepted);
        EXPECT_EQ(asked.seen, c.asked);
    }
    EXPECT_EQ(DevicePicture_Walk(nullptr, answer, nullptr), 1);
}

struct FinishCase {
    const char* what;
    FinishSettings settings;  // orientation, 328, paper, 342, 343, 437, 1329, 445
    std::vector<UINT32> ids;
};

TEST(FinishingPicture, LayersByPaperOrientationAndFinishing) {
    const FinishCase cases[] = {
        {"A4 portrait, 328 = 1, no finishing", {1, 1, 9, 0, 0, 0, 0, 0}, {7597, 7603, 7599, 7703}},
        {"a paper without a family skips L1, L3 and L4", {1, 1, 5, 0, 0, 0, 0, 0}, {7600, 7684}},
        {"A4 landscape", {2, 1, 9, 0, 0, 0, 0, 0}, {7598, kFinishL1[8].id, 7600, kFinishL4[8].id}},
        {"A3 portrait, 328 = 2: the large paper's fold", {1, 2, 8, 0, 0, 0, 0, 0},
         {7600, 7684, kFinishL3[24].id, kFinishL4[24].id}},
        {"booklet on A3 landscape: L5", {2, 1, 8, 0, 0, 0, 1, 0},
         {7599, kFinishL1[148].id, 7685, kFinishL4[148].id, 7719}},
        {"staple 1 and punch by 445 = 2 on A4 portrait", {1, 1, 9, 1, 1, 0, 0, 2}, {7597, 7603, 7599, 7703, 7505, 7522}},
        {"staple 2 and punch by 445 = 1 on A4 landscape", {2, 1, 9, 2, 1, 0, 0, 1},
         {7598, kFinishL1[8].id, 7600, kFinishL4[8].id, 7506, 7525}},
        {"an edge setting of 2 on A4 portrait", {1, 1, 9, 0, 0, 2, 0, 0}, {7597, kFinishL1[2].id, 7599, kFinishL4[2].id}},
    };
    for (const FinishCase& c : cases) {
        SCOPED_TRACE(c.what);
        FinishLayer layers[kFinishLayers];
        const int n = FinishPicture_Layers(&c.settings, layers);
        std::vector<UINT32> ids;
        for (int i = 0; i < n; ++i) ids.push_back(layers[i].id);
        EXPECT_EQ(ids, c.ids);
    }
}

TEST(FinishingPicture, TheNamedRowsOfTheLargeTables) {
    EXPECT_EQ(kFinishL1[0].id, 7603u);
    EXPECT_EQ(kFinishL1[0].x, 80);
    EXPECT_EQ(kFinishL1[0].y, 44);
    EXPECT_EQ(kFinishL1[4].id, 7605u);
    EXPECT_EQ(kFinishL1[4].x, 75);
    EXPECT_EQ(kFinishL1[4].y, 57);
    EXPECT_EQ(kFinishL1[128].id, 7619u);
    EXPECT_EQ(kFinishL1[128].x, 97);
    EXPECT_EQ(kFinishL1[128].y, 87);
    EXPECT_EQ(kFinishL3[16].id, 7687u);
    EXPECT_EQ(kFinishL3[16].x, 68);
    EXPECT_EQ(kFinishL3[16].y, 26);
    EXPECT_EQ(kFinishL4[0].id, 7703u);
    EXPECT_EQ(kFinishL4[0].x, 35);
    EXPECT_EQ(kFinishL4[0].y, 53);
    EXPECT_EQ(kFinishL4[16].id, 7606u);
    EXPECT_EQ(kFinishL4[16].x, 48);
    EXPECT_EQ(kFinishL4[16].y, 63);
    // The tables' rules: L1 empty in the large papers' blocks below 128 and within its ids; L3
    // only there; L4 everywhere.
    for (int i = 0; i < kFinishIndexes; ++i) {
        SCOPED_TRACE(i);
        const bool block = i < 128 && (i & 16);
        EXPECT_EQ(kFinishL1[i].id == 0, block);
        EXPECT_TRUE(!kFinishL1[i].id || (kFinishL1[i].id >= 7603 && kFinishL1[i].id <= 7682));
        EXPECT_EQ(kFinishL3[i].id != 0, block);
        EXPECT_TRUE(!kFinishL3[i].id || (kFinishL3[i].id >= 7687 && kFinishL3[i].id <= 7702));
        const UINT32 l4 = kFinishL4[i].id;
        EXPECT_TRUE((l4 >= 7703 && l4 <= 7718) || (l4 >= 7605 && l4 <= 7618)) << l4;
    }
}

TEST(GrowingSet, StartsWithRoomForTenAndGrowsByFive) {
    HDC screen = CreateDCW(u"DISPLAY", nullptr, nullptr, nullptr);
    ASSERT_NE(screen, nullptr);
    BitmapSetBuilder builder{};
    std::vector<int> rooms;
    for (int i = 0; i < 14; ++i) {
        ASSERT_EQ(BitmapSetBuilder_Push(&builder, CreateCompatibleBitmap(screen, 2, 2), i, -i), kPicOk);
        rooms.push_back(builder.capacity);
    }
    // count + 2 would pass the room: at the 10th entry (9 held) and the 14th.
    EXPECT_EQ(rooms, (std::vector<int>{10, 10, 10, 10, 10, 10, 10, 10, 10, 15, 15, 15, 15, 15}));
    EXPECT_EQ(builder.count, 14);
    EXPECT_EQ(builder.set[13].x, 13);
    EXPECT_EQ(builder.set[13].y, -13);
    EXPECT_EQ(builder.set[14].bitmap, nullptr);
    EXPECT_EQ(BitmapSet_Free(builder.set), 0);
    EXPECT_TRUE(DeleteDC(screen));
}

}  // namespace
