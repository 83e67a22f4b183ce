// RstCCITTBWTables: the ITU-T T.4 white, black and two-dimensional mode codes, shared
// read-only by every CCITT encoder, and their direct-lookup forms for the decoders.
#pragma once

#include <cstdint>
#include <vector>

// Value of the EOL entry in the run tables.
constexpr int32_t kRstCCITTEol = -1000;
// Mode values: a1 - b1 for the vertical modes, then these two.
constexpr int32_t kRstModeHorizontal = 4;
constexpr int32_t kRstModePass = 5;
// Lookup entry of a pattern no code begins.
constexpr int32_t kRstCCITTEmpty = -9999;

// A code table: entries (value, code, length) in the order added, and the entry number of
// each non-negative value.
class RstCCITTCodeTable {
public:
    struct Entry {
        int32_t value;
        uint32_t code;  // right-aligned, sent most significant bit first
        uint32_t length;
    };
    void add(int32_t value, uint32_t code, uint32_t length);
    // The entry of a value, or none.
    const Entry* find(int32_t value) const;
    std::vector<Entry> entries;
    std::vector<int32_t> lookup;
};

// A direct lookup of 2^bits entries indexed by the next bits of the stream.
struct RstCCITTDecodeTable {
    // Four bytes, so the 13-bit black table stays within the first-level cache.
    struct Slot {
        uint8_t length;  // 0: no code begins with this pattern
        int16_t value;
    };
    uint32_t bits = 0;
    std::vector<Slot> slots;
};

class RstCCITTBWTables {
public:
    // Built once per process on first use (thread-safe), then read-only.
    static const RstCCITTCodeTable& mh_white_table();
    static const RstCCITTCodeTable& mh_black_table();
    static const RstCCITTCodeTable& mr_mode_table();
    // Lookup widths 12, 13 and 7 bits: every T.4 code resolves in one lookup.
    static const RstCCITTDecodeTable& white_huffman_table();
    static const RstCCITTDecodeTable& black_huffman_table();
    static const RstCCITTDecodeTable& mode_huffman_table();
};
