// The public-ID table, written as runs (a run maps its public IDs one by one onto consecutive
// function IDs) and expanded into the per-row pair lists at compile time.
#include "dma_public_ids.h"

#include <array>

namespace {

struct Run {
    WORD first, last, function;
};

template <size_t N>
constexpr size_t pairCount(const Run (&runs)[N]) {
    size_t n = 0;
    for (const Run& r : runs) n += size_t(r.last - r.first + 1);
    return n;
}

// The pairs of a row and the (0, 0) that ends them.
template <size_t Count, size_t N>
constexpr std::array<DmaPublicPair, Count + 1> expand(const Run (&runs)[N]) {
    std::array<DmaPublicPair, Count + 1> out{};
    size_t k = 0;
    for (const Run& r : runs)
        for (unsigned id = r.first; id <= r.last; ++id)
            out[k++] = {WORD(id), WORD(r.function + (id - r.first))};
    return out;
}

// Every run lies inside its row's range, in ascending order without overlap.
template <size_t N>
constexpr bool runsFit(const Run (&runs)[N], WORD first, WORD last) {
    unsigned next = first;
    for (const Run& r : runs) {
        if (r.first < next || r.last < r.first || r.last > last) return false;
        next = unsigned(r.last) + 1;
    }
    return true;
}

// check-driver-numbers: table begin (the public-ID table: public IDs onto function IDs)
constexpr Run kRuns1[] = {{0x1, 0x19, 0x1}};
constexpr Run kRuns2[] = {{0x101, 0x120, 0x101}, {0x121, 0x122, 0x728}, {0x123, 0x12F, 0x123}};
constexpr Run kRuns3[] = {{0x130, 0x150, 0x130}, {0x151, 0x151, 0x725}, {0x152, 0x15A, 0x152},
                          {0x15B, 0x15B, 0x727}, {0x15C, 0x15F, 0x15C}};
constexpr Run kRuns4[] = {{0x160, 0x179, 0x160}, {0x17A, 0x17A, 0x726}, {0x17B, 0x18F, 0x17B}};
constexpr Run kRuns5[] = {{0x190, 0x19E, 0x190}, {0x19F, 0x1B2, 0x72A}, {0x1B3, 0x1BF, 0x1B3}};
constexpr Run kRuns6[] = {{0x1001, 0x1008, 0x1C0}, {0x1009, 0x1010, 0x1CA}};
constexpr Run kRuns7[] = {{0x1C1, 0x1CE, 0x501}, {0x1CF, 0x1CF, 0x1021}, {0x1D0, 0x1F3, 0x510},
                          {0x1F4, 0x200, 0x537}};
constexpr Run kRuns8[] = {{0x3C1, 0x3C8, 0x544}};
constexpr Run kRuns9[] = {{0x201, 0x224, 0x701}, {0x225, 0x228, 0x73F}, {0x229, 0x22D, 0x745}};
constexpr Run kRuns10[] = {{0x301, 0x320, 0x1001}, {0x321, 0x32A, 0x1101}};
constexpr Run kRuns11[] = {{0x381, 0x3A0, 0x1201}};
constexpr Run kRuns12[] = {{0x401, 0x401, 0x1401}, {0x402, 0x402, 0x535}, {0x403, 0x403, 0x1403},
                           {0x404, 0x404, 0x534},   {0x405, 0x407, 0x1405}, {0x408, 0x408, 0x536},
                           {0x409, 0x40C, 0x1409},  {0x40D, 0x40D, 0x1C8},  {0x40E, 0x412, 0x140E},
                           {0x413, 0x414, 0x743},   {0x415, 0x41E, 0x1415}, {0x41F, 0x41F, 0x1C9},
                           {0x420, 0x453, 0x1420}};
constexpr Run kRuns13[] = {{0x501, 0x501, 0x2009}, {0x511, 0x512, 0x200A}, {0x51B, 0x51E, 0x200C},
                           {0x51F, 0x528, 0x1701}, {0x529, 0x532, 0x1715}, {0x533, 0x53C, 0x1729},
                           {0x53D, 0x587, 0x1801}, {0x588, 0x591, 0x1901}, {0x592, 0x595, 0x2010},
                           {0x596, 0x59F, 0x170B}, {0x600, 0x609, 0x171F}, {0x60A, 0x613, 0x1733},
                           {0x614, 0x614, 0x2014}, {0x615, 0x65F, 0x184C}};
constexpr Run kRuns14[] = {{0x9001, 0x9003, 0x1427}, {0x9004, 0x9004, 0x1437}, {0x9005, 0x9005, 0x742},
                           {0x9006, 0x9007, 0x143D}, {0x9008, 0x9008, 0x1441}};

#define DMA_PUBLIC_ROW(n, first, last)                                         \
    static_assert(runsFit(kRuns##n, first, last));                             \
    constexpr auto kPairs##n = expand<pairCount(kRuns##n)>(kRuns##n);

DMA_PUBLIC_ROW(1, 0x1, 0x19)
DMA_PUBLIC_ROW(2, 0x101, 0x12F)
DMA_PUBLIC_ROW(3, 0x130, 0x15F)
DMA_PUBLIC_ROW(4, 0x160, 0x18F)
DMA_PUBLIC_ROW(5, 0x190, 0x1BF)
DMA_PUBLIC_ROW(6, 0x1001, 0x1010)
DMA_PUBLIC_ROW(7, 0x1C1, 0x200)
DMA_PUBLIC_ROW(8, 0x3C1, 0x3C8)
DMA_PUBLIC_ROW(9, 0x201, 0x22D)
DMA_PUBLIC_ROW(10, 0x301, 0x32A)
DMA_PUBLIC_ROW(11, 0x381, 0x3A0)
DMA_PUBLIC_ROW(12, 0x401, 0x453)
DMA_PUBLIC_ROW(13, 0x501, 0x65F)
DMA_PUBLIC_ROW(14, 0x9001, 0x9008)
#undef DMA_PUBLIC_ROW

// The rows in lookup order; the 0x1001 row stands before the 0x1C1 row, as callers expect.
constexpr DmaPublicRow kRows[] = {
    {kPairs1.data(), 0x1, 0x19, 0},       {kPairs2.data(), 0x101, 0x12F, 0},
    {kPairs3.data(), 0x130, 0x15F, 0},    {kPairs4.data(), 0x160, 0x18F, 0},
    {kPairs5.data(), 0x190, 0x1BF, 0},    {kPairs6.data(), 0x1001, 0x1010, 0},
    {kPairs7.data(), 0x1C1, 0x200, 0},    {kPairs8.data(), 0x3C1, 0x3C8, 0},
    {kPairs9.data(), 0x201, 0x22D, 0},    {kPairs10.data(), 0x301, 0x32A, 0},
    {kPairs11.data(), 0x381, 0x3A0, 0},   {kPairs12.data(), 0x401, 0x453, 0},
    {kPairs13.data(), 0x501, 0x65F, 0},   {kPairs14.data(), 0x9001, 0x9008, 0},
    {nullptr, 0, 0, 0},
};
// check-driver-numbers: table end

static_assert(kPairs1.size() - 1 == 25 && kPairs2.size() - 1 == 47 && kPairs3.size() - 1 == 48);
static_assert(kPairs4.size() - 1 == 48 && kPairs5.size() - 1 == 48 && kPairs6.size() - 1 == 16);
static_assert(kPairs7.size() - 1 == 64 && kPairs8.size() - 1 == 8 && kPairs9.size() - 1 == 45);
static_assert(kPairs10.size() - 1 == 42 && kPairs11.size() - 1 == 32 && kPairs12.size() - 1 == 83);
static_assert(kPairs13.size() - 1 == 232 && kPairs14.size() - 1 == 8);

}  // namespace

const DmaPublicRow* const kDmaPublicRows = kRows;

bool Dma_PublicToFunction(WORD publicId, WORD* functionId) {
    if (!functionId || !publicId) return false;
    const DmaPublicRow* row = kRows;
    while (row->pairs && !(publicId >= row->first && publicId <= row->last)) ++row;
    if (!row->pairs) return false;
    for (const DmaPublicPair* p = row->pairs; p->publicId; ++p)
        if (p->publicId == publicId) {
            *functionId = p->functionId;
            return true;
        }
    return false;
}

bool Dma_FunctionToPublic(WORD functionId, WORD* publicId) {
    if (!publicId || !functionId) return false;
    for (const DmaPublicRow* row = kRows; row->pairs; ++row)
        for (const DmaPublicPair* p = row->pairs; p->publicId; ++p)
            if (p->functionId == functionId) {
                *publicId = p->publicId;
                return true;
            }
    return false;
}
