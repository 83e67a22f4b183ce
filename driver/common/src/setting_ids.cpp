// Function-ID predicates and the public-ID table, expanded at compile time from its runs.
#include "setting_ids.h"

#include <array>

namespace {

struct Run {
    WORD rowFirst;  // the row the run belongs to
    WORD from, to, target;
};

// Runs a..b -> c..: each row's pairs in table order.
constexpr Run kRuns[] = {
#define DMA_PUBLIC_ROW(first, last, pairs)
#define DMA_PUBLIC_RUN(rowFirst, from, to, target) {rowFirst, from, to, target},
#define DMA_PUBLIC_SCRAMBLED_ROW(first, last, pairs)
#define DMA_PUBLIC_SCRAMBLED_RUN(rowFirst, from, to, target)
#include "dma_public_runs.def"
#undef DMA_PUBLIC_RUN
#undef DMA_PUBLIC_ROW
};

struct Row {
    WORD first, last;
    size_t pairs;
};
constexpr Row kRows[] = {
#define DMA_PUBLIC_ROW(first, last, pairs) {first, last, pairs},
#define DMA_PUBLIC_RUN(rowFirst, from, to, target)
#include "dma_public_runs.def"
#undef DMA_PUBLIC_RUN
#undef DMA_PUBLIC_ROW
#undef DMA_PUBLIC_SCRAMBLED_RUN
#undef DMA_PUBLIC_SCRAMBLED_ROW
};
constexpr size_t kRowCount = std::size(kRows);

constexpr size_t pairsOf(WORD rowFirst) {
    size_t n = 0;
    for (const Run& r : kRuns)
        if (r.rowFirst == rowFirst) n += size_t(r.to - r.from + 1);
    return n;
}

constexpr bool rowsMatch() {
    for (const Row& row : kRows) {
        if (pairsOf(row.first) != row.pairs) return false;
        for (const Run& r : kRuns)
            if (r.rowFirst == row.first && (r.from < row.first || r.to > row.last)) return false;
    }
    return true;
}
static_assert(rowsMatch(), "a public-ID row lists the wrong pairs");

template <size_t R>
constexpr auto buildRow() {
    std::array<DmaIdPair, kRows[R].pairs + 1> list{};
    size_t n = 0;
    for (const Run& r : kRuns)
        if (r.rowFirst == kRows[R].first)
            for (unsigned id = r.from; id <= r.to; ++id)
                list[n++] = DmaIdPair{WORD(id), WORD(r.target + (id - r.from))};
    return list;
}

constexpr auto kRow0 = buildRow<0>();
constexpr auto kRow1 = buildRow<1>();
constexpr auto kRow2 = buildRow<2>();
constexpr auto kRow3 = buildRow<3>();
constexpr auto kRow4 = buildRow<4>();
constexpr auto kRow5 = buildRow<5>();
constexpr auto kRow6 = buildRow<6>();
constexpr auto kRow7 = buildRow<7>();
constexpr auto kRow8 = buildRow<8>();
constexpr auto kRow9 = buildRow<9>();
constexpr auto kRow10 = buildRow<10>();
constexpr auto kRow11 = buildRow<11>();
constexpr auto kRow12 = buildRow<12>();
constexpr const DmaIdPair* kPairs[] = {kRow0.data(), kRow1.data(), kRow2.data(),  kRow3.data(),  kRow4.data(),
                                       kRow5.data(), kRow6.data(), kRow7.data(),  kRow8.data(),  kRow9.data(),
                                       kRow10.data(), kRow11.data(), kRow12.data()};

constexpr std::array<DmaPublicRange, kRowCount + 1> kTable = [] {
    std::array<DmaPublicRange, kRowCount + 1> t{};
    for (size_t r = 0; r < kRowCount; ++r) t[r] = DmaPublicRange{kPairs[r], kRows[r].first, kRows[r].last};
    return t;
}();

// Device modes of version 0x5002 keep these IDs as they are.
constexpr auto kVersion5002 = [] {
    std::array<DmaIdPair, 54> t{};
    size_t n = 0;
    for (unsigned id = 0x1C0; id <= 0x1C2; ++id) t[n++] = DmaIdPair{WORD(id), WORD(id)};
    for (unsigned id = 0x501; id <= 0x532; ++id) t[n++] = DmaIdPair{WORD(id), WORD(id)};
    return t;
}();
static_assert(kVersion5002[52].publicId == 0x532 && kVersion5002[53].publicId == 0);

}  // namespace

const DmaPublicRange* const kDmaPublicRanges = kTable.data();

bool Setting_IsStringId(WORD id) { return (id >= 297 && id <= 319) || (id >= 1286 && id <= 1288); }
bool Setting_IsPaperSizeId(WORD id) { return (id >= 262 && id <= 266) || (id >= 287 && id <= 301); }
bool Setting_IsPaperSizeIdOr256(WORD id) { return id == 256 || Setting_IsPaperSizeId(id); }
bool Setting_IsTrayId(WORD id) { return id >= 5889 && id <= 5928; }

WORD Setting_PaperIdIndex(WORD id) {
    if (id >= 262 && id <= 266) return WORD(id - 262);
    if (id >= 287 && id <= 301) return WORD(id - 287 + 5);
    return 0xFFFF;
}

SHORT Setting_PaperIdFromIndex(WORD index) {
    if (index <= 4) return SHORT(262 + index);
    if (index <= 19) return SHORT(287 + index - 5);
    return -1;
}

int Setting_MapIdForVersion(WORD publicId, WORD* functionId, WORD devmodeVersion) {
    if (!functionId) return 0;
    if (devmodeVersion == 0x5002)
        for (const DmaIdPair* p = kVersion5002.data(); p->publicId; ++p)
            if (p->publicId == publicId) {
                *functionId = p->functionId;
                return 1;
            }
    for (const DmaPublicRange* row = kDmaPublicRanges; row->pairs; ++row) {
        if (publicId < row->first || publicId > row->last) continue;
        for (const DmaIdPair* p = row->pairs; p->publicId; ++p)
            if (p->publicId == publicId) {
                *functionId = p->functionId;
                return 1;
            }
        return 0;  // only the first row holding the ID is searched
    }
    return 0;
}

int Setting_FindInTable(WORD functionId, WORD* publicId) {
    if (!publicId) return 0;
    for (const DmaPublicRange* row = kDmaPublicRanges; row->pairs; ++row)
        for (const DmaIdPair* p = row->pairs; p->publicId; ++p)
            if (p->functionId == functionId) {
                *publicId = p->publicId;
                return 1;
            }
    return 0;
}
