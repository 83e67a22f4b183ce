// The PDF parser's block arena: runs, regions and block-list stacks.
#include <gtest/gtest.h>

#include "PdfArena.h"
#include "PdfFailure.h"

using namespace rst_pdf;

namespace {

class PdfArenaTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(arena_create());
        regions_open();
    }
    void TearDown() override {
        regions_close();
        arena_free();
    }
    static int run_of(const void* p) {
        for (int i = 0; i < kArenaBlocks; ++i) {
            const auto& b = arena_block(i);
            if (p >= b.data && p < b.data + b.size) return i;
        }
        return -1;
    }
};

TEST_F(PdfArenaTest, AllocationsBumpWithinRunsOfBlocks) {
    region_push();
    unsigned char* big = static_cast<unsigned char*>(alloc(65537));
    int first = run_of(big);
    ASSERT_GE(first, 0);
    EXPECT_EQ(arena_block(first).run_length, 2);
    EXPECT_EQ(arena_block(first + 1).run_length, 0);
    unsigned char* next = static_cast<unsigned char*>(alloc(8));
    EXPECT_EQ(next, big + 65544) << "the next 8 bytes come from the same run, after the rounded size";
    unsigned char* five = static_cast<unsigned char*>(alloc(5));
    unsigned char* after = static_cast<unsigned char*>(alloc(1));
    EXPECT_EQ(after - five, 8);
    region_release();
    EXPECT_EQ(arena_block(first).in_use, 0);
}

TEST_F(PdfArenaTest, TwoBlockRunSkipsUsedRunsAndFreedBlocksComeBackAtOnce) {
    unsigned char* s;
    size_t total;
    // Blocks in use: a, free, b, free, free...: a request of two blocks lands after b.
    int a = run_allocate(-1, 1, &s, &total);
    int hole = run_allocate(-1, 1, &s, &total);
    int b = run_allocate(-1, 1, &s, &total);
    run_free(hole);
    int two = run_allocate(-1, 2 * kBlockBytes, &s, &total);
    EXPECT_EQ(two, b + 1);
    EXPECT_EQ(total, 2 * size_t(kBlockBytes));
    EXPECT_EQ(run_allocate(-1, 1, &s, &total), hole) << "a released block is the first fit again";
    run_free(a);
    run_free(b);
    run_free(two);
    run_free(hole);
    region_push();
    void* p = alloc(16);
    int used = run_of(p);
    region_release();
    region_push();
    EXPECT_EQ(run_of(alloc(16)), used) << "a released region's blocks are reused at once";
    region_release();
}

TEST_F(PdfArenaTest, StackGrowsPastABlockAndPopsInReverse) {
    BlockStack* st = stack_create();
    const size_t per_block = stack_block_capacity();
    const size_t n = 2 * per_block + 3;
    for (size_t i = 1; i <= n; ++i) stack_push(st, i);
    EXPECT_EQ(stack_count(st), n) << "two full blocks plus three in the third";
    EXPECT_EQ(stack_peek(st), n);
    for (size_t i = n; i >= 1; --i) ASSERT_EQ(stack_pop(st), i);
    EXPECT_EQ(stack_pop(st), 0u) << "an empty stack pops null";
    EXPECT_EQ(stack_count(st), 0u);
    stack_destroy(st);
}

TEST_F(PdfArenaTest, ExhaustedArenaFailsWithMemoryCode) {
    region_push();
    try {
        (void)alloc(size_t(kArenaBlocks) * kBlockBytes + 1);
        FAIL() << "no run is that long";
    } catch (const Failure& f) {
        EXPECT_EQ(f.code, kMemory);
    }
    region_release();
}

TEST_F(PdfArenaTest, FixedStackLimits) {
    FixedStack f;
    for (int i = 0; i < FixedStack::kCapacity; ++i) f.push(uintptr_t(i + 1));
    try {
        f.push(99);
        FAIL();
    } catch (const Failure& e) {
        EXPECT_EQ(e.code, kOverflow);
    }
    while (f.top) (void)f.pop();
    try {
        (void)f.pop();
        FAIL();
    } catch (const Failure& e) {
        EXPECT_EQ(e.code, kUnderflow);
    }
}

}  // namespace
