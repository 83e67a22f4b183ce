// RstHuffmanTable: a prefix code as a list of (code, length, value) entries with a lookup by
// value; built canonically from a DHT segment's counts and values, or entry by entry for the
// fixed code tables of the bilevel coders.
#pragma once

#include <cstdint>
#include <vector>

#include "RstCountedPtr.h"

struct HuffmanCode {
    uint32_t code;    // the code's bits, right-aligned
    uint32_t length;  // bits
    int32_t value;
};

class RstHuffmanTable {
public:
    using ValueLists = std::vector<std::vector<uint8_t>>;

    RstHuffmanTable();
    // The canonical code of T.81 Annex C: per length 1..16 the code doubles, then each value
    // of that length takes the next code. counts has 16 entries; values_by_length 16 lists.
    // -1 "RstHuffmanTable::RstHuffmanTable()" without memory (the table stays empty).
    RstHuffmanTable(const std::vector<uint8_t>& counts, const ValueLists& values_by_length);
    virtual ~RstHuffmanTable() = default;

    // Appends a code; a value of 0 or more becomes findable through index_of. -1
    // "RstHuffmanTable::add()" without memory.
    void add(int32_t value, uint32_t code, uint32_t length);

    const std::vector<HuffmanCode>& codes() const;
    int32_t code_count() const { return code_count_; }
    // Largest value added plus one.
    int32_t value_range() const { return value_range_; }
    const std::vector<uint8_t>& counts() const { return counts_; }
    const ValueLists& values_by_length() const { return values_by_length_; }
    // The position in codes() of value's code, -1 for a value without one.
    int32_t index_of(int32_t value) const;

private:
    RstCountedPtr<std::vector<HuffmanCode>> codes_;
    int32_t code_count_ = 0;
    int32_t value_range_ = 0;
    std::vector<uint8_t> counts_;
    ValueLists values_by_length_;
    std::vector<int32_t> value_index_;
};
