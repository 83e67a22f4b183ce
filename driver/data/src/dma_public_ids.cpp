// The public-ID table of modeaccess's interface, expanded at compile time from the run list the
// driver's own table is made from.
#include "dma_public_ids.h"

#include <array>
#include <iterator>
#include <tuple>
#include <utility>

namespace {

struct Run {
    WORD rowFirst;  // the row the run belongs to
    WORD from, to, target;
};
struct Row {
    WORD first, last;
    size_t pairs;
};

#define DMA_PUBLIC_RUN(rowFirst, from, to, target) {rowFirst, from, to, target},
#define DMA_PUBLIC_SCRAMBLED_RUN(rowFirst, from, to, target) {rowFirst, from, to, target},
#define DMA_PUBLIC_ROW(first, last, pairs)
#define DMA_PUBLIC_SCRAMBLED_ROW(first, last, pairs)
constexpr Run kRuns[] = {
#include "dma_public_runs.def"
};
#undef DMA_PUBLIC_ROW
#undef DMA_PUBLIC_SCRAMBLED_ROW
#undef DMA_PUBLIC_RUN
#undef DMA_PUBLIC_SCRAMBLED_RUN
#define DMA_PUBLIC_RUN(rowFirst, from, to, target)
#define DMA_PUBLIC_SCRAMBLED_RUN(rowFirst, from, to, target)
#define DMA_PUBLIC_ROW(first, last, pairs) {first, last, pairs},
#define DMA_PUBLIC_SCRAMBLED_ROW(first, last, pairs) {first, last, pairs},
constexpr Row kRowSpecs[] = {
#include "dma_public_runs.def"
};
#undef DMA_PUBLIC_ROW
#undef DMA_PUBLIC_SCRAMBLED_ROW
#undef DMA_PUBLIC_RUN
#undef DMA_PUBLIC_SCRAMBLED_RUN
constexpr size_t kRowCount = std::size(kRowSpecs);
static_assert(kRowCount == 14);

// Each row's runs give the stated number of pairs, inside the row's range, ascending.
constexpr bool rowsMatch() {
    for (const Row& row : kRowSpecs) {
        size_t n = 0;
        unsigned next = row.first;
        for (const Run& r : kRuns)
            if (r.rowFirst == row.first) {
                if (r.from < next || r.to < r.from || r.to > row.last) return false;
                next = unsigned(r.to) + 1;
                n += size_t(r.to - r.from + 1);
            }
        if (n != row.pairs) return false;
    }
    return true;
}
static_assert(rowsMatch(), "a public-ID row lists the wrong pairs");

// The pairs of a row and the (0, 0) that ends them.
template <size_t R>
constexpr auto buildRow() {
    std::array<DmaPublicPair, kRowSpecs[R].pairs + 1> list{};
    size_t n = 0;
    for (const Run& r : kRuns)
        if (r.rowFirst == kRowSpecs[R].first)
            for (unsigned id = r.from; id <= r.to; ++id)
                list[n++] = DmaPublicPair{WORD(id), WORD(r.target + (id - r.from))};
    return list;
}

template <size_t... R>
constexpr auto buildTable(std::index_sequence<R...>) {
    return std::tuple{buildRow<R>()...};
}
constexpr auto kPairLists = buildTable(std::make_index_sequence<kRowCount>{});

template <size_t... R>
constexpr std::array<DmaPublicRow, kRowCount + 1> rowsOf(std::index_sequence<R...>) {
    return {{DmaPublicRow{std::get<R>(kPairLists).data(), kRowSpecs[R].first, kRowSpecs[R].last, 0}...,
             DmaPublicRow{nullptr, 0, 0, 0}}};
}
constexpr auto kRows = rowsOf(std::make_index_sequence<kRowCount>{});

}  // namespace

const DmaPublicRow* const kDmaPublicRows = kRows.data();

bool Dma_PublicToFunction(WORD publicId, WORD* functionId) {
    if (!functionId || !publicId) return false;
    const DmaPublicRow* row = kRows.data();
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
    for (const DmaPublicRow* row = kRows.data(); row->pairs; ++row)
        for (const DmaPublicPair* p = row->pairs; p->publicId; ++p)
            if (p->functionId == functionId) {
                *publicId = p->publicId;
                return true;
            }
    return false;
}
