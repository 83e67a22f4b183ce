// Heaps and global/local blocks: zeroing, exact sizes, realloc tails, moveable handles and
// the errors for handles and blocks that are not live.
#include <gtest/gtest.h>

#include <ostream>

#include <cstring>
#include <vector>

#include <windows.h>

namespace {

bool allBytes(const void* p, size_t n, unsigned char v) {
    const auto* b = static_cast<const unsigned char*>(p);
    for (size_t i = 0; i < n; ++i)
        if (b[i] != v) return false;
    return true;
}

struct HeapTest : ::testing::TestWithParam<bool> {  // own heap or the process heap
    HANDLE heap = nullptr;
    void SetUp() override { heap = GetParam() ? HeapCreate(0, 0, 0) : GetProcessHeap(); }
    void TearDown() override {
        if (GetParam()) {
            EXPECT_TRUE(HeapDestroy(heap));
        }
    }
};

TEST_P(HeapTest, ZeroesAndReportsRequestedSizes) {
    auto* p = static_cast<unsigned char*>(HeapAlloc(heap, HEAP_ZERO_MEMORY, 13));
    ASSERT_TRUE(p);
    EXPECT_TRUE(allBytes(p, 13, 0));
    EXPECT_EQ(HeapSize(heap, 0, p), 13u);
    EXPECT_TRUE(HeapValidate(heap, 0, p));
    EXPECT_TRUE(HeapValidate(heap, 0, nullptr));
    std::memset(p, 0xAB, 13);

    auto* q = static_cast<unsigned char*>(HeapReAlloc(heap, HEAP_ZERO_MEMORY, p, 4000));
    ASSERT_TRUE(q);
    EXPECT_EQ(HeapSize(heap, 0, q), 4000u);
    EXPECT_TRUE(allBytes(q, 13, 0xAB));
    EXPECT_TRUE(allBytes(q + 13, 4000 - 13, 0)) << "the grown tail is zeroed";

    q = static_cast<unsigned char*>(HeapReAlloc(heap, 0, q, 10));  // shrink
    ASSERT_TRUE(q);
    EXPECT_EQ(HeapSize(heap, 0, q), 10u);
    q = static_cast<unsigned char*>(HeapReAlloc(heap, HEAP_ZERO_MEMORY | HEAP_REALLOC_IN_PLACE_ONLY, q, 20));
    ASSERT_TRUE(q) << "room left by the shrink is reused in place";
    EXPECT_TRUE(allBytes(q, 10, 0xAB));
    EXPECT_TRUE(allBytes(q + 10, 10, 0)) << "including the bytes the shrink gave up";
    SetLastError(0);
    EXPECT_EQ(HeapReAlloc(heap, HEAP_REALLOC_IN_PLACE_ONLY, q, 1 << 20), nullptr);
    EXPECT_EQ(HeapSize(heap, 0, q), 20u) << "a refused in-place grow leaves the block alone";

    EXPECT_TRUE(HeapFree(heap, 0, q));
    SetLastError(0);
    EXPECT_FALSE(HeapFree(heap, 0, q)) << "double free is reported";
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
    EXPECT_FALSE(HeapValidate(heap, 0, q));
    EXPECT_EQ(HeapSize(heap, 0, q), SIZE_T(-1));
    EXPECT_TRUE(HeapFree(heap, 0, nullptr));
}
INSTANTIATE_TEST_SUITE_P(Heaps, HeapTest, ::testing::Values(true, false));

TEST(Heap, DestroyFreesWhatIsLeftAndHandlesAreChecked) {
    HANDLE h = HeapCreate(0, 0, 0);
    for (int i = 0; i < 50; ++i) ASSERT_TRUE(HeapAlloc(h, 0, 100 + i));  // the leak checker sees these freed
    EXPECT_TRUE(HeapDestroy(h));
    SetLastError(0);
    EXPECT_EQ(HeapAlloc(h, 0, 8), nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));
    EXPECT_FALSE(HeapDestroy(h));
    EXPECT_FALSE(HeapDestroy(GetProcessHeap()));

    HANDLE other = HeapCreate(0, 0, 0);
    void* p = HeapAlloc(GetProcessHeap(), 0, 8);
    EXPECT_FALSE(HeapFree(other, 0, p)) << "a block of another heap";
    EXPECT_TRUE(HeapFree(GetProcessHeap(), 0, p));
    HeapDestroy(other);
}

TEST(Heap, LimitsAndHugeSizes) {
    HANDLE fixed = HeapCreate(0, 0, 1000);
    void* a = HeapAlloc(fixed, 0, 600);
    ASSERT_TRUE(a);
    EXPECT_EQ(HeapAlloc(fixed, 0, 600), nullptr) << "beyond the heap's maximum";
    EXPECT_EQ(HeapReAlloc(fixed, 0, a, 1200), nullptr);
    EXPECT_TRUE(HeapFree(fixed, 0, a));
    EXPECT_TRUE(HeapAlloc(fixed, 0, 600));
    HeapDestroy(fixed);
    SetLastError(0);
    EXPECT_EQ(HeapAlloc(GetProcessHeap(), 0, SIZE_T(-1) / 2), nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_NOT_ENOUGH_MEMORY));
    EXPECT_EQ(GlobalAlloc(GMEM_FIXED, SIZE_T(-1) / 2), nullptr);
}

// Global* and Local* are one allocator; each case runs through both names.
struct BlockApi {
    const char* name;
    HGLOBAL (*alloc)(UINT, SIZE_T);
    HGLOBAL (*realloc)(HGLOBAL, SIZE_T, UINT);
    HGLOBAL (*free)(HGLOBAL);
    LPVOID (*lock)(HGLOBAL);
    BOOL (*unlock)(HGLOBAL);
    SIZE_T (*size)(HGLOBAL);
    HGLOBAL (*handle)(LPCVOID);
    UINT moveable, zero;
};
void PrintTo(const BlockApi& api, std::ostream* os) { *os << api.name; }
const BlockApi kGlobal{"Global",   GlobalAlloc,  GlobalReAlloc, GlobalFree,    GlobalLock,
                       GlobalUnlock, GlobalSize, GlobalHandle, GMEM_MOVEABLE, GMEM_ZEROINIT};
const BlockApi kLocal{"Local", LocalAlloc, LocalReAlloc, LocalFree, LocalLock, LocalUnlock, LocalSize, LocalHandle,
                      LMEM_MOVEABLE, LMEM_ZEROINIT};

struct BlockTest : ::testing::TestWithParam<BlockApi> {};

TEST_P(BlockTest, MoveableHandleLocksAndResizes) {
    const BlockApi& api = GetParam();
    HGLOBAL h = api.alloc(api.moveable | api.zero, 100);
    ASSERT_TRUE(h);
    EXPECT_EQ(api.size(h), 100u);
    auto* p = static_cast<unsigned char*>(api.lock(h));
    ASSERT_TRUE(p);
    EXPECT_NE(static_cast<void*>(p), h) << "a moveable handle is not its pointer";
    EXPECT_TRUE(allBytes(p, 100, 0));
    EXPECT_EQ(api.handle(p), h);
    EXPECT_EQ(api.lock(h), p);
    EXPECT_EQ(GlobalFlags(h) & GMEM_LOCKCOUNT, 2u);
    EXPECT_TRUE(api.unlock(h));  // still locked once
    SetLastError(1234);
    EXPECT_FALSE(api.unlock(h));
    EXPECT_EQ(GetLastError(), DWORD(NO_ERROR));
    EXPECT_FALSE(api.unlock(h));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_NOT_LOCKED));
    EXPECT_EQ(GlobalFlags(h) & GMEM_LOCKCOUNT, 0u);

    std::memset(p, 0x5A, 100);
    EXPECT_EQ(api.realloc(h, 100000, api.moveable | api.zero), h) << "the handle survives a move";
    p = static_cast<unsigned char*>(api.lock(h));
    EXPECT_EQ(api.size(h), 100000u);
    EXPECT_TRUE(allBytes(p, 100, 0x5A));
    EXPECT_TRUE(allBytes(p + 100, 100000 - 100, 0));
    api.unlock(h);

    EXPECT_EQ(api.free(h), nullptr);
    SetLastError(0);
    EXPECT_EQ(api.free(h), h) << "double free is reported";
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));
    EXPECT_EQ(api.size(h), 0u);
    EXPECT_EQ(api.lock(h), nullptr);
    EXPECT_EQ(GlobalFlags(h), UINT(GMEM_INVALID_HANDLE));
}

TEST_P(BlockTest, FixedBlockIsItsOwnHandle) {
    const BlockApi& api = GetParam();
    HGLOBAL h = api.alloc(api.zero, 33);  // GPTR / LPTR
    ASSERT_TRUE(h);
    EXPECT_EQ(api.lock(h), h);
    EXPECT_EQ(api.handle(h), h);
    EXPECT_TRUE(allBytes(h, 33, 0));
    EXPECT_EQ(api.size(h), 33u);
    std::memset(h, 7, 33);
    HGLOBAL grown = api.realloc(h, 64, api.zero);  // may not move without GMEM_MOVEABLE
    EXPECT_EQ(grown, nullptr);
    EXPECT_EQ(api.size(h), 33u);
    grown = api.realloc(h, 64, api.moveable | api.zero);
    ASSERT_TRUE(grown);
    EXPECT_TRUE(allBytes(grown, 33, 7));
    EXPECT_TRUE(allBytes(static_cast<char*>(grown) + 33, 31, 0));
    EXPECT_EQ(api.size(grown), 64u);
    EXPECT_EQ(api.free(grown), nullptr);
    int onStack = 0;
    SetLastError(0);
    EXPECT_EQ(api.handle(&onStack), nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));
}
INSTANTIATE_TEST_SUITE_P(Apis, BlockTest, ::testing::Values(kGlobal, kLocal),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Memory, FillCopyMoveAndSecureZero) {
    char buf[16];
    FillMemory(buf, sizeof buf, 'x');
    EXPECT_TRUE(allBytes(buf, sizeof buf, 'x'));
    CopyMemory(buf, "abcdefgh", 8);
    MoveMemory(buf + 2, buf, 8);  // overlapping
    EXPECT_EQ(std::memcmp(buf, "ababcdefghxxxxxx", 16), 0);
    ZeroMemory(buf, 4);
    EXPECT_TRUE(allBytes(buf, 4, 0));
    EXPECT_EQ(SecureZeroMemory(buf, sizeof buf), buf);
    EXPECT_TRUE(allBytes(buf, sizeof buf, 0));
}

}  // namespace
