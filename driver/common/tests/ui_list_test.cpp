// The list's order (newest first when walked, oldest first by position), its keyed search and
// removal, and the positional insert's limits.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui_list.h"

namespace {

char a = 'A', b = 'B', c = 'C', n = 'N';

struct ListOfThree : ::testing::Test {
    void SetUp() override {
        list = UiList_Create();
        ASSERT_NE(list, nullptr);
        ASSERT_EQ(UiList_Push(list, 1, 0, &a), 1);
        ASSERT_EQ(UiList_Push(list, 2, 0, &b), 1);
        ASSERT_EQ(UiList_Push(list, 3, 0, &c), 1);
    }
    void TearDown() override { EXPECT_EQ(UiList_Destroy(&list), 1); }
    std::string walk() {
        std::string s;
        UiListNode* cursor = nullptr;
        for (void* d = UiList_First(list, &cursor); d; d = UiList_Next(cursor, &cursor)) s += *static_cast<char*>(d);
        return s;
    }
    std::string positions() {
        std::string s;
        for (INT32 i = 0; i < UiList_Count(list); ++i) s += *static_cast<char*>(UiList_At(list, i));
        return s;
    }
    UiList* list = nullptr;
};

}  // namespace

TEST_F(ListOfThree, WalkAndPositions) {
    EXPECT_EQ(walk(), "CBA");
    EXPECT_EQ(positions(), "ABC");
    EXPECT_EQ(UiList_At(list, 3), nullptr);
    EXPECT_EQ(UiList_Push(list, 4, 0, nullptr), 0);
    EXPECT_EQ(UiList_Count(list), 3);
    EXPECT_EQ(UiList_Count(nullptr), -1);
    list->count = -1;  // reads as empty for positions
    EXPECT_EQ(UiList_At(list, 0), nullptr);
    EXPECT_EQ(UiList_RemoveAt(list, 0), 0);
    list->count = 3;
}

TEST_F(ListOfThree, InsertAtItsLimits) {
    EXPECT_EQ(UiList_InsertAt(list, 3, 9, 0, &n), 0);
    EXPECT_EQ(positions(), "ABC");
    EXPECT_EQ(UiList_InsertAt(list, 1, 9, 0, &n), 1);
    EXPECT_EQ(positions(), "ANBC");
    EXPECT_EQ(UiList_InsertAt(list, 0, 9, 0, nullptr), 1);  // null data is taken here
    EXPECT_EQ(UiList_Count(list), 5);
    UiList* empty = UiList_Create();
    EXPECT_EQ(UiList_InsertAt(empty, 0, 9, 0, &n), 0);
    EXPECT_EQ(UiList_Count(empty), 0);
    EXPECT_EQ(UiList_Destroy(&empty), 1);
    EXPECT_EQ(empty, nullptr);
    EXPECT_EQ(UiList_Destroy(&empty), 1);
    EXPECT_EQ(UiList_Destroy(nullptr), 0);
}

TEST_F(ListOfThree, RemoveByPositionAndKey) {
    EXPECT_EQ(UiList_RemoveAt(list, 2), 1);  // the head
    EXPECT_EQ(walk(), "BA");
    EXPECT_EQ(UiList_RemoveAt(list, 0), 1);  // the tail
    EXPECT_EQ(walk(), "B");
    EXPECT_EQ(UiList_Count(list), 1);
    ASSERT_EQ(UiList_Push(list, 5, 7, &c), 1);
    ASSERT_EQ(UiList_Push(list, 6, 0, &a), 1);
    EXPECT_EQ(UiList_Remove(list, 5, 7), 1);  // a middle node
    EXPECT_EQ(walk(), "AB");
    EXPECT_EQ(UiList_Remove(list, 6, 0), 1);  // the head
    EXPECT_EQ(walk(), "B");
    EXPECT_EQ(UiList_Remove(list, 6, 0), 0);
    EXPECT_EQ(UiList_Count(list), 1);
    EXPECT_EQ(c, 'C');  // elements are the caller's
}

TEST(UiListFind, SubkeysAndPrevious) {
    UiList* list = UiList_Create();
    char one = '1', two = '2';
    ASSERT_EQ(UiList_Push(list, 5, 1, &one), 1);
    ASSERT_EQ(UiList_Push(list, 5, 2, &two), 1);
    EXPECT_EQ(UiList_Find(list, 5, kUiListAnySubkey), &two);
    EXPECT_EQ(UiList_Find(list, 5, 1), &one);
    EXPECT_EQ(UiList_Find(list, 5, 3), nullptr);
    EXPECT_EQ(UiList_Find(nullptr, 5, 1), nullptr);
    UiListNode* previous = reinterpret_cast<UiListNode*>(1);
    UiListNode* found = UiList_FindNode(list, 5, 1, &previous);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(previous, list->head);
    EXPECT_EQ(UiList_FindNode(list, 5, 2, &previous), list->head);
    EXPECT_EQ(previous, nullptr);
    EXPECT_EQ(UiList_First(nullptr, &previous), nullptr);
    EXPECT_EQ(UiList_Next(nullptr, &previous), nullptr);
    EXPECT_EQ(UiList_Destroy(&list), 1);
}
