// The decoding views of a Huffman table: min/max codes per length and the n-bit lookup.
#include "RstDecodeHuffmanTable.h"

#include <new>

#include "RstContext.h"
#include "RstStatus.h"

RstHuffmanMinMaxCodeTable::RstHuffmanMinMaxCodeTable(const RstHuffmanTable& table) {
    const auto& counts = table.counts();
    const auto& lists = table.values_by_length();
    // A table made entry by entry has no counts: nothing to build.
    if (counts.empty() || lists.empty()) return;
    try {
        ranges_.resize(counts.size());
    } catch (const std::bad_alloc&) {
        rst_report(RST_ERROR_MEMORY, "RstHuffmanMinMaxCodeTable::RstHuffmanMinMaxCodeTable()");
        return;
    }
    const auto& codes = table.codes();
    for (size_t i = 0; i < counts.size(); ++i) {
        if (counts[i] == 0 || i >= lists.size() || lists[i].empty()) {
            ranges_[i] = {0, -1};
            continue;
        }
        const int32_t at = table.index_of(lists[i][0]);
        const int32_t first = int32_t(codes.empty() ? 0 : codes[at < 0 ? 0 : size_t(at)].code);
        ranges_[i] = {first, first + int32_t(counts[i]) - 1};
    }
}

RstDecodeHuffmanLUT::RstDecodeHuffmanLUT(int n, const RstHuffmanTable& table, int32_t fill) : bits_(n) {
    try {
        entries_.assign(size_t(1) << n, Entry{0, fill});
    } catch (const std::bad_alloc&) {
        rst_report(RST_ERROR_MEMORY, "RstDecodeHuffmanLUT::RstDecodeHuffmanLUT()");
        return;
    }
    const uint32_t mask = (1u << n) - 1;
    for (const HuffmanCode& c : table.codes()) {
        if (c.length == 0 || c.length > 32) continue;
        const uint32_t index = c.length <= uint32_t(n) ? c.code << (n - c.length) : c.code >> (c.length - n);
        entries_[index & mask] = {int32_t(c.length), c.value};
    }
    // Short codes fill the entries they prefix.
    Entry recent{0, fill};
    uint32_t recent_index = 0;
    bool have = false;
    for (uint32_t i = 0; i <= mask; ++i) {
        Entry& e = entries_[i];
        if (e.value != fill) {
            if (e.length < n) {
                recent = e;
                recent_index = i;
                have = true;
            }
            continue;
        }
        if (!have) continue;
        const uint32_t drop = uint32_t(n - recent.length);
        if (((i >> drop) << drop) == recent_index) e = recent;
    }
}

RstDecodeHuffmanTable::RstDecodeHuffmanTable(const RstHuffmanTable& table, int n, int32_t fill)
    : RstHuffmanTable(table), min_max_(table) {
    create_lut(n, fill);
}

bool RstDecodeHuffmanTable::create_lut(int n, int32_t fill) {
    if (n < 1 || n > 16) {
        rst_report(RST_ERROR_ARGUMENT, "RstDecodeHuffmanTable::create_lut()");
        return false;
    }
    lut_.reset();
    lut_.reset(new (std::nothrow) RstDecodeHuffmanLUT(n, *this, fill));
    if (!lut_) {
        rst_report(RST_ERROR_MEMORY, "RstDecodeHuffmanTable::create_lut()");
        return false;
    }
    return true;
}
