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
    {0x1, 0x1, 0x19, 0x1},
    {0x101, 0x101, 0x120, 0x101}, {0x101, 0x121, 0x122, 0x728}, {0x101, 0x123, 0x12F, 0x123},
    {0x130, 0x130, 0x150, 0x130}, {0x130, 0x151, 0x151, 0x725}, {0x130, 0x152, 0x15A, 0x152},
    {0x130, 0x15B, 0x15B, 0x727}, {0x130, 0x15C, 0x15F, 0x15C},
    {0x160, 0x160, 0x179, 0x160}, {0x160, 0x17A, 0x17A, 0x726}, {0x160, 0x17B, 0x18F, 0x17B},
    {0x190, 0x190, 0x19E, 0x190}, {0x190, 0x19F, 0x1B2, 0x72A}, {0x190, 0x1B3, 0x1BF, 0x1B3},
    {0x1001, 0x1001, 0x1008, 0x1C0}, {0x1001, 0x1009, 0x1010, 0x1CA},
    {0x1C1, 0x1C1, 0x1CE, 0x501}, {0x1C1, 0x1CF, 0x1CF, 0x1021}, {0x1C1, 0x1D0, 0x1F3, 0x510},
    {0x1C1, 0x1F4, 0x200, 0x537},
    {0x3C1, 0x3C1, 0x3C8, 0x544},
    {0x201, 0x201, 0x224, 0x701}, {0x201, 0x225, 0x228, 0x73F}, {0x201, 0x229, 0x22D, 0x745},
    {0x301, 0x301, 0x320, 0x1001}, {0x301, 0x321, 0x32A, 0x1101},
    {0x381, 0x381, 0x3A0, 0x1201},
    {0x401, 0x401, 0x401, 0x1401}, {0x401, 0x402, 0x402, 0x535}, {0x401, 0x403, 0x403, 0x1403},
    {0x401, 0x404, 0x404, 0x534}, {0x401, 0x405, 0x407, 0x1405}, {0x401, 0x408, 0x408, 0x536},
    {0x401, 0x409, 0x40C, 0x1409}, {0x401, 0x40D, 0x40D, 0x1C8}, {0x401, 0x40E, 0x412, 0x140E},
    {0x401, 0x413, 0x414, 0x743}, {0x401, 0x415, 0x41E, 0x1415}, {0x401, 0x41F, 0x41F, 0x1C9},
    {0x401, 0x420, 0x453, 0x1420},
    {0x501, 0x501, 0x501, 0x2009}, {0x501, 0x511, 0x512, 0x200A}, {0x501, 0x51B, 0x51E, 0x200C},
    {0x501, 0x51F, 0x528, 0x1701}, {0x501, 0x529, 0x532, 0x1715}, {0x501, 0x533, 0x53C, 0x1729},
    {0x501, 0x53D, 0x587, 0x1801}, {0x501, 0x588, 0x591, 0x1901}, {0x501, 0x592, 0x595, 0x2010},
    {0x501, 0x596, 0x59F, 0x170B}, {0x501, 0x600, 0x609, 0x171F}, {0x501, 0x60A, 0x613, 0x1733},
    {0x501, 0x614, 0x614, 0x2014}, {0x501, 0x615, 0x65F, 0x184C},
};

struct Row {
    WORD first, last;
    size_t pairs;
};
constexpr Row kRows[] = {
    {0x1, 0x19, 25},      {0x101, 0x12F, 47},  {0x130, 0x15F, 48}, {0x160, 0x18F, 48}, {0x190, 0x1BF, 48},
    {0x1001, 0x1010, 16}, {0x1C1, 0x200, 64},  {0x3C1, 0x3C8, 8},  {0x201, 0x22D, 45}, {0x301, 0x32A, 42},
    {0x381, 0x3A0, 32},   {0x401, 0x453, 83},  {0x501, 0x65F, 232},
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
