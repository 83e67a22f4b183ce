// RstDecodeHuffmanTable: the decoding view of a Huffman table, with the first and last code of
// every length (the MINCODE/MAXCODE scheme) and an n-bit direct lookup from the next input bits
// to (length, value).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "RstHuffmanTable.h"

// Per code length 1..16 the first and last code; (0, -1) for a length without codes.
class RstHuffmanMinMaxCodeTable {
public:
    RstHuffmanMinMaxCodeTable() = default;
    explicit RstHuffmanMinMaxCodeTable(const RstHuffmanTable& table);
    struct Range {
        int32_t first;
        int32_t last;
    };
    const std::vector<Range>& ranges() const { return ranges_; }

private:
    std::vector<Range> ranges_;
};

class RstDecodeHuffmanLUT {
public:
    struct Entry {
        int32_t length;
        int32_t value;
    };
    // 2^n entries; a code longer than n marks its n-bit prefix with its own length (so the
    // decoder knows to read on); short codes fill every entry they prefix. Entries no code
    // reaches hold {0, fill}.
    RstDecodeHuffmanLUT(int n, const RstHuffmanTable& table, int32_t fill);
    virtual ~RstDecodeHuffmanLUT() = default;
    int bits() const { return bits_; }
    const std::vector<Entry>& entries() const { return entries_; }

private:
    int bits_;
    std::vector<Entry> entries_;
};

class RstDecodeHuffmanTable : public RstHuffmanTable {
public:
    RstDecodeHuffmanTable(const RstHuffmanTable& table, int n, int32_t fill);
    // n 1..16, else -2 "RstDecodeHuffmanTable::create_lut()" and false; -1 without memory.
    bool create_lut(int n, int32_t fill);
    const RstDecodeHuffmanLUT* lut() const { return lut_.get(); }
    const RstHuffmanMinMaxCodeTable& min_max() const { return min_max_; }

private:
    std::unique_ptr<RstDecodeHuffmanLUT> lut_;
    RstHuffmanMinMaxCodeTable min_max_;
};
