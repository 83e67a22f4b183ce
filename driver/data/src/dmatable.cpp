// The function-ID tables, expanded at compile time from the run list in dma_runs.def. The
// expansion checks every run against the range table and the area sizes, so a typo in the run
// list fails the build instead of addressing the wrong bytes.
#include "dmatable.h"

#include <array>

#include "drvdevmode.h"

namespace {

struct Run {
    WORD first, last, area, kind, outKind;
    UINT64 offset, step;
    DWORD capacity;
};

constexpr Run kRuns[] = {
#define DMA_RUN(first, last, area, kind, outKind, offset, step, capacity) \
    {first, last, area, kind, outKind, offset, step, capacity},
#define DMA_NAME(name, id)
#define DMA_SECRET(name, id)
#include "dma_runs.def"
#undef DMA_SECRET
#undef DMA_NAME
#undef DMA_RUN
};

// Every named function ID is one the runs hold: a name cannot outlive its setting.
constexpr WORD kNamedIds[] = {
#define DMA_RUN(first, last, area, kind, outKind, offset, step, capacity)
#define DMA_NAME(name, id) id,
#define DMA_SECRET(name, id) id,
#include "dma_runs.def"
#undef DMA_SECRET
#undef DMA_NAME
#undef DMA_RUN
};

constexpr bool namesAreHeld() {
    for (WORD id : kNamedIds) {
        bool held = false;
        for (const Run& r : kRuns) held = held || (id >= r.first && id <= r.last);
        if (!held) return false;
    }
    return true;
}
static_assert(namesAreHeld(), "a named function ID is in no run");

// One name per function ID: two names would let code that means one setting read as two.
constexpr bool namesAreUnique() {
    for (size_t i = 0; i < std::size(kNamedIds); ++i)
        for (size_t j = i + 1; j < std::size(kNamedIds); ++j)
            if (kNamedIds[i] == kNamedIds[j]) return false;
    return true;
}
static_assert(namesAreUnique(), "a function ID has two names");

struct RangeSpec {
    WORD area, first, last;
    size_t expected;  // entries the range lists
};

constexpr RangeSpec kRangeSpecs[] = {
    {0, 0x101, 0x12F, 45},    {0, 0x130, 0x15F, 46},    {0, 0x160, 0x18F, 47},
    {0, 0x190, 0x1BF, 28},    {0, 0x1C0, 0x1D1, 18},    {0, 0x501, 0x560, 96},
    {1, 0x701, 0x749, 73},    {2, 0x1001, 0x110A, 74},  {2, 0x1201, 0x1220, 32},
    {2, 0x1401, 0x1453, 76},  {2, 0x1601, 0x2014, 254}, {0, 0x001, 0x019, 25},
};
constexpr size_t kRangeCount = std::size(kRangeSpecs);

constexpr UINT64 areaSize(WORD area) {
    return area == kDmaAreaDevmode ? kDrvShortSize
           : area == kDmaAreaNdev  ? kDrvNdevSize
                                   : kPrinterDataSize;
}

// The first range holding the ID, as the lookup finds it; kRangeCount when none.
constexpr size_t rangeOf(WORD id) {
    for (size_t r = 0; r < kRangeCount; ++r)
        if (id >= kRangeSpecs[r].first && id <= kRangeSpecs[r].last) return r;
    return kRangeCount;
}

constexpr size_t countInRange(size_t r) {
    size_t n = 0;
    for (const Run& run : kRuns)
        for (unsigned id = run.first; id <= run.last; ++id)
            if (rangeOf(static_cast<WORD>(id)) == r) ++n;
    return n;
}

// Every run's IDs lie in a range of the run's area; each field stays inside its area; no ID is
// listed twice.
constexpr bool runsAreSound() {
    for (const Run& run : kRuns) {
        if (run.first > run.last) return false;
        for (unsigned id = run.first; id <= run.last; ++id) {
            size_t r = rangeOf(static_cast<WORD>(id));
            if (r == kRangeCount || kRangeSpecs[r].area != run.area) return false;
            UINT64 offset = run.offset + run.step * (id - run.first);
            int width = Dma_KindWidth(run.kind);
            UINT64 bytes = (run.kind == kDmaKindText || run.kind == kDmaKindFont) ? run.capacity
                                                                                  : UINT64(width);
            if (width == 0 || bytes == 0 || offset + bytes > areaSize(run.area)) return false;
            if ((run.kind == kDmaKindFont) != (run.capacity == kLogFontWSize) &&
                run.kind != kDmaKindText)
                return false;
        }
    }
    for (size_t a = 0; a < std::size(kRuns); ++a)
        for (size_t b = a + 1; b < std::size(kRuns); ++b)
            if (kRuns[a].first <= kRuns[b].last && kRuns[b].first <= kRuns[a].last) return false;
    return true;
}
static_assert(runsAreSound(), "a function-ID run is malformed");

constexpr bool countsMatch() {
    for (size_t r = 0; r < kRangeCount; ++r)
        if (countInRange(r) != kRangeSpecs[r].expected) return false;
    return true;
}
static_assert(countsMatch(), "a range lists the wrong number of entries");

template <size_t R>
constexpr auto buildList() {
    std::array<DmaIdEntry, kRangeSpecs[R].expected + 1> list{};
    size_t n = 0;
    for (const Run& run : kRuns)
        for (unsigned id = run.first; id <= run.last; ++id)
            if (rangeOf(static_cast<WORD>(id)) == R)
                list[n++] = DmaIdEntry{static_cast<WORD>(id), run.kind, run.outKind,
                                       run.offset + run.step * (id - run.first), run.capacity};
    return list;  // the last element stays zero: the terminator
}

constexpr auto kList0 = buildList<0>();
constexpr auto kList1 = buildList<1>();
constexpr auto kList2 = buildList<2>();
constexpr auto kList3 = buildList<3>();
constexpr auto kList4 = buildList<4>();
constexpr auto kList5 = buildList<5>();
constexpr auto kList6 = buildList<6>();
constexpr auto kList7 = buildList<7>();
constexpr auto kList8 = buildList<8>();
constexpr auto kList9 = buildList<9>();
constexpr auto kList10 = buildList<10>();
constexpr auto kList11 = buildList<11>();

template <WORD First, WORD Last>
constexpr auto buildBits() {
    std::array<DmaBitEntry, Last - First + 2> bits{};
    for (unsigned id = First; id <= Last; ++id)
        bits[id - First] = DmaBitEntry{static_cast<WORD>(id), DWORD(1) << ((id - First) % 32)};
    return bits;
}

constexpr auto kBits0 = buildBits<0x501, 0x560>();
constexpr auto kBits1 = buildBits<0x1001, 0x1040>();
constexpr auto kBits2 = buildBits<0x1201, 0x1220>();
static_assert(kBits0.size() == 97 && kBits1.size() == 65 && kBits2.size() == 33);

constexpr const DmaIdEntry* kLists[] = {
    kList0.data(), kList1.data(), kList2.data(), kList3.data(),  kList4.data(),  kList5.data(),
    kList6.data(), kList7.data(), kList8.data(), kList9.data(), kList10.data(), kList11.data(),
};

constexpr std::array<DmaIdRange, kRangeCount + 1> kRanges = [] {
    std::array<DmaIdRange, kRangeCount + 1> rows{};
    for (size_t r = 0; r < kRangeCount; ++r)
        rows[r] = DmaIdRange{kRangeSpecs[r].area, kRangeSpecs[r].first, kRangeSpecs[r].last,
                             kLists[r]};
    return rows;  // the last row stays zero: the terminator
}();

}  // namespace

const DmaIdRange* const kDmaIdRanges = kRanges.data();
const DmaBitEntry* const kDmaBitsDevmode = kBits0.data();
const DmaBitEntry* const kDmaBitsPrinter1 = kBits1.data();
const DmaBitEntry* const kDmaBitsPrinter2 = kBits2.data();
