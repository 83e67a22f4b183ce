// Canonical Huffman code construction and the code list's value index.
#include "RstHuffmanTable.h"

#include <new>

#include "RstContext.h"
#include "RstStatus.h"

namespace {

const std::vector<HuffmanCode> kNoCodes;

}  // namespace

RstHuffmanTable::RstHuffmanTable() {
    try {
        codes_ = RstCountedPtr<std::vector<HuffmanCode>>(new std::vector<HuffmanCode>());
    } catch (const std::bad_alloc&) {
        rst_report(RST_ERROR_MEMORY, "RstHuffmanTable::RstHuffmanTable()");
    }
}

RstHuffmanTable::RstHuffmanTable(const std::vector<uint8_t>& counts, const ValueLists& values_by_length)
    : RstHuffmanTable() {
    if (!codes_) return;
    try {
        counts_ = counts;
        values_by_length_ = values_by_length;
        counts_.resize(16);
        values_by_length_.resize(16);
    } catch (const std::bad_alloc&) {
        counts_.clear();
        values_by_length_.clear();
        rst_report(RST_ERROR_MEMORY, "RstHuffmanTable::RstHuffmanTable()");
        return;
    }
    uint32_t code = 0;
    for (uint32_t length = 1; length <= 16; ++length) {
        code <<= 1;
        const std::vector<uint8_t>& values = values_by_length_[length - 1];
        // A count larger than its list (a short DHT) codes only the values that are there.
        const size_t n = std::min<size_t>(counts_[length - 1], values.size());
        for (size_t i = 0; i < n; ++i) add(values[i], code++, length);
    }
}

void RstHuffmanTable::add(int32_t value, uint32_t code, uint32_t length) {
    if (!codes_) {
        rst_report(RST_ERROR_MEMORY, "RstHuffmanTable::add()");
        return;
    }
    try {
        codes_->push_back({code, length, value});
        if (value >= 0) {
            if (value_index_.size() < static_cast<size_t>(value) + 1) value_index_.resize(value + 1, 0);
            value_index_[value] = static_cast<int32_t>(codes_->size() - 1);
        }
    } catch (const std::bad_alloc&) {
        rst_report(RST_ERROR_MEMORY, "RstHuffmanTable::add()");
        return;
    }
    code_count_ = static_cast<int32_t>(codes_->size());
    if (value + 1 > value_range_) value_range_ = value + 1;
}

const std::vector<HuffmanCode>& RstHuffmanTable::codes() const { return codes_ ? *codes_ : kNoCodes; }

int32_t RstHuffmanTable::index_of(int32_t value) const {
    if (value < 0 || static_cast<size_t>(value) >= value_index_.size()) return -1;
    const int32_t at = value_index_[value];
    return (*codes_)[at].value == value ? at : -1;
}
