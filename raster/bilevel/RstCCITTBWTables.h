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

// Two runs in one look-up, for the runs of halftones, most of them a few pixels long and coded
// in a few bits: for each window of the next `bits` bits, a run of one colour and the run of
// the other colour after it (both terminating codes) once or twice, as far as the window holds
// them whole. An entry packs the four runs (6 bits each, from the lowest: first pair's first
// and second run, second pair's) and the code bits of the first pair and of the second
// (4 bits each, 0 where the window holds no such pair).
struct RstCCITTPairTable {
    static constexpr uint32_t kBits = 12;
    static uint32_t run(uint32_t entry, int i) { return entry >> (6 * i) & 63; }
    static uint32_t first_bits(uint32_t entry) { return entry >> 24 & 15; }
    static uint32_t second_bits(uint32_t entry) { return entry >> 28; }
    std::vector<uint32_t> entries;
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
    // Pairs starting with a white run, and with a black one.
    static const RstCCITTPairTable& white_pair_table();
    static const RstCCITTPairTable& black_pair_table();
};
