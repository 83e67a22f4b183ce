// RstCCITTBWTables: the T.4 code lists and the lookups derived from them.
#include "RstCCITTBWTables.h"

#include <cassert>
#include <cstddef>

namespace {

struct RawCode {
    int32_t value;
    uint32_t code;
    uint32_t length;
};

// Terminating codes 0-63, make-up codes 64-1728, the extended make-up codes 1792-2560 (common
// to both colours) and the EOL.
const RawCode kWhite[] = {
    {0, 0x35, 8}, {1, 0x7, 6}, {2, 0x7, 4}, {3, 0x8, 4}, {4, 0xb, 4}, {5, 0xc, 4},
    {6, 0xe, 4}, {7, 0xf, 4}, {8, 0x13, 5}, {9, 0x14, 5}, {10, 0x7, 5}, {11, 0x8, 5},
    {12, 0x8, 6}, {13, 0x3, 6}, {14, 0x34, 6}, {15, 0x35, 6}, {16, 0x2a, 6}, {17, 0x2b, 6},
    {18, 0x27, 7}, {19, 0xc, 7}, {20, 0x8, 7}, {21, 0x17, 7}, {22, 0x3, 7}, {23, 0x4, 7},
    {24, 0x28, 7}, {25, 0x2b, 7}, {26, 0x13, 7}, {27, 0x24, 7}, {28, 0x18, 7}, {29, 0x2, 8},
    {30, 0x3, 8}, {31, 0x1a, 8}, {32, 0x1b, 8}, {33, 0x12, 8}, {34, 0x13, 8}, {35, 0x14, 8},
    {36, 0x15, 8}, {37, 0x16, 8}, {38, 0x17, 8}, {39, 0x28, 8}, {40, 0x29, 8}, {41, 0x2a, 8},
    {42, 0x2b, 8}, {43, 0x2c, 8}, {44, 0x2d, 8}, {45, 0x4, 8}, {46, 0x5, 8}, {47, 0xa, 8},
    {48, 0xb, 8}, {49, 0x52, 8}, {50, 0x53, 8}, {51, 0x54, 8}, {52, 0x55, 8}, {53, 0x24, 8},
    {54, 0x25, 8}, {55, 0x58, 8}, {56, 0x59, 8}, {57, 0x5a, 8}, {58, 0x5b, 8}, {59, 0x4a, 8},
    {60, 0x4b, 8}, {61, 0x32, 8}, {62, 0x33, 8}, {63, 0x34, 8}, {64, 0x1b, 5}, {128, 0x12, 5},
    {192, 0x17, 6}, {256, 0x37, 7}, {320, 0x36, 8}, {384, 0x37, 8}, {448, 0x64, 8}, {512, 0x65, 8},
    {576, 0x68, 8}, {640, 0x67, 8}, {704, 0xcc, 9}, {768, 0xcd, 9}, {832, 0xd2, 9}, {896, 0xd3, 9},
    {960, 0xd4, 9}, {1024, 0xd5, 9}, {1088, 0xd6, 9}, {1152, 0xd7, 9}, {1216, 0xd8, 9}, {1280, 0xd9, 9},
    {1344, 0xda, 9}, {1408, 0xdb, 9}, {1472, 0x98, 9}, {1536, 0x99, 9}, {1600, 0x9a, 9}, {1664, 0x18, 6},
    {1728, 0x9b, 9}, {1792, 0x8, 11}, {1856, 0xc, 11}, {1920, 0xd, 11}, {1984, 0x12, 12}, {2048, 0x13, 12},
    {2112, 0x14, 12}, {2176, 0x15, 12}, {2240, 0x16, 12}, {2304, 0x17, 12}, {2368, 0x1c, 12}, {2432, 0x1d, 12},
    {2496, 0x1e, 12}, {2560, 0x1f, 12}, {-1000, 0x1, 12},
};
const RawCode kBlack[] = {
    {0, 0x37, 10}, {1, 0x2, 3}, {2, 0x3, 2}, {3, 0x2, 2}, {4, 0x3, 3}, {5, 0x3, 4},
    {6, 0x2, 4}, {7, 0x3, 5}, {8, 0x5, 6}, {9, 0x4, 6}, {10, 0x4, 7}, {11, 0x5, 7},
    {12, 0x7, 7}, {13, 0x4, 8}, {14, 0x7, 8}, {15, 0x18, 9}, {16, 0x17, 10}, {17, 0x18, 10},
    {18, 0x8, 10}, {19, 0x67, 11}, {20, 0x68, 11}, {21, 0x6c, 11}, {22, 0x37, 11}, {23, 0x28, 11},
    {24, 0x17, 11}, {25, 0x18, 11}, {26, 0xca, 12}, {27, 0xcb, 12}, {28, 0xcc, 12}, {29, 0xcd, 12},
    {30, 0x68, 12}, {31, 0x69, 12}, {32, 0x6a, 12}, {33, 0x6b, 12}, {34, 0xd2, 12}, {35, 0xd3, 12},
    {36, 0xd4, 12}, {37, 0xd5, 12}, {38, 0xd6, 12}, {39, 0xd7, 12}, {40, 0x6c, 12}, {41, 0x6d, 12},
    {42, 0xda, 12}, {43, 0xdb, 12}, {44, 0x54, 12}, {45, 0x55, 12}, {46, 0x56, 12}, {47, 0x57, 12},
    {48, 0x64, 12}, {49, 0x65, 12}, {50, 0x52, 12}, {51, 0x53, 12}, {52, 0x24, 12}, {53, 0x37, 12},
    {54, 0x38, 12}, {55, 0x27, 12}, {56, 0x28, 12}, {57, 0x58, 12}, {58, 0x59, 12}, {59, 0x2b, 12},
    {60, 0x2c, 12}, {61, 0x5a, 12}, {62, 0x66, 12}, {63, 0x67, 12}, {64, 0xf, 10}, {128, 0xc8, 12},
    {192, 0xc9, 12}, {256, 0x5b, 12}, {320, 0x33, 12}, {384, 0x34, 12}, {448, 0x35, 12}, {512, 0x6c, 13},
    {576, 0x6d, 13}, {640, 0x4a, 13}, {704, 0x4b, 13}, {768, 0x4c, 13}, {832, 0x4d, 13}, {896, 0x72, 13},
    {960, 0x73, 13}, {1024, 0x74, 13}, {1088, 0x75, 13}, {1152, 0x76, 13}, {1216, 0x77, 13}, {1280, 0x52, 13},
    {1344, 0x53, 13}, {1408, 0x54, 13}, {1472, 0x55, 13}, {1536, 0x5a, 13}, {1600, 0x5b, 13}, {1664, 0x64, 13},
    {1728, 0x65, 13}, {1792, 0x8, 11}, {1856, 0xc, 11}, {1920, 0xd, 11}, {1984, 0x12, 12}, {2048, 0x13, 12},
    {2112, 0x14, 12}, {2176, 0x15, 12}, {2240, 0x16, 12}, {2304, 0x17, 12}, {2368, 0x1c, 12}, {2432, 0x1d, 12},
    {2496, 0x1e, 12}, {2560, 0x1f, 12}, {-1000, 0x1, 12},
};

// VL3, VL2, VL1, V0, VR1, VR2, VR3 (entry a1 - b1 + 3), horizontal, pass.
const RawCode kModes[] = {
    {-3, 0x2, 7}, {-2, 0x2, 6}, {-1, 0x2, 3}, {0, 0x1, 1}, {1, 0x3, 3},
    {2, 0x3, 6},  {3, 0x3, 7},  {kRstModeHorizontal, 0x1, 3}, {kRstModePass, 0x1, 4},
};

template <std::size_t N>
RstCCITTCodeTable build(const RawCode (&codes)[N]) {
    RstCCITTCodeTable t;
    for (const RawCode& c : codes) t.add(c.value, c.code, c.length);
    return t;
}

RstCCITTDecodeTable build_lookup(const RstCCITTCodeTable& table, uint32_t bits) {
    RstCCITTDecodeTable d;
    d.bits = bits;
    d.slots.assign(std::size_t{1} << bits, RstCCITTDecodeTable::Slot{0, static_cast<int16_t>(kRstCCITTEmpty)});
    for (const auto& e : table.entries) {
        assert(e.length <= bits && "every T.4 code fits its lookup");
        uint32_t first = e.code << (bits - e.length);
        uint32_t count = 1u << (bits - e.length);
        for (uint32_t i = 0; i < count; ++i)
            d.slots[first + i] = RstCCITTDecodeTable::Slot{static_cast<uint8_t>(e.length), static_cast<int16_t>(e.value)};
    }
    return d;
}

// The terminating code (value 0..63) the top `held` bits of window begin with, its value and
// length; false when they begin with none that fits in them.
bool terminating_code(const RstCCITTCodeTable& table, uint32_t window, uint32_t held, uint32_t& value, uint32_t& length) {
    for (const auto& e : table.entries) {
        if (e.value < 0 || e.value > 63 || e.length > held) continue;
        if ((window >> (held - e.length)) == e.code) {
            value = static_cast<uint32_t>(e.value);
            length = e.length;
            return true;
        }
    }
    return false;
}

RstCCITTPairTable build_pairs(const RstCCITTCodeTable& first, const RstCCITTCodeTable& second) {
    constexpr uint32_t bits = RstCCITTPairTable::kBits;
    static_assert(bits <= 15, "the code bits of a pair fit 4 bits");
    RstCCITTPairTable t;
    t.entries.assign(std::size_t{1} << bits, 0);
    for (uint32_t v = 0; v < (1u << bits); ++v) {
        uint32_t entry = 0, used = 0;
        for (int pair = 0; pair < 2; ++pair) {
            uint32_t runs[2], lengths[2];
            const uint32_t held = bits - used;
            const uint32_t rest = v & ((1u << held) - 1);
            if (!terminating_code(first, rest, held, runs[0], lengths[0])) break;
            const uint32_t after = held - lengths[0];
            if (!terminating_code(second, rest & ((1u << after) - 1), after, runs[1], lengths[1])) break;
            used += lengths[0] + lengths[1];
            entry |= runs[0] << (12 * pair) | runs[1] << (12 * pair + 6) | (lengths[0] + lengths[1]) << (24 + 4 * pair);
        }
        t.entries[v] = entry;
    }
    return t;
}

}  // namespace

void RstCCITTCodeTable::add(int32_t value, uint32_t code, uint32_t length) {
    entries.push_back(Entry{value, code, length});
    if (value >= 0) {
        if (lookup.size() < static_cast<std::size_t>(value) + 1) lookup.resize(static_cast<std::size_t>(value) + 1, 0);
        lookup[static_cast<std::size_t>(value)] = static_cast<int32_t>(entries.size() - 1);
    }
}

const RstCCITTCodeTable::Entry* RstCCITTCodeTable::find(int32_t value) const {
    if (value >= 0) {
        if (static_cast<std::size_t>(value) >= lookup.size()) return nullptr;
        const Entry& e = entries[static_cast<std::size_t>(lookup[static_cast<std::size_t>(value)])];
        return e.value == value ? &e : nullptr;
    }
    for (const Entry& e : entries)
        if (e.value == value) return &e;
    return nullptr;
}

const RstCCITTCodeTable& RstCCITTBWTables::mh_white_table() {
    static const RstCCITTCodeTable table = build(kWhite);
    return table;
}
const RstCCITTCodeTable& RstCCITTBWTables::mh_black_table() {
    static const RstCCITTCodeTable table = build(kBlack);
    return table;
}
const RstCCITTCodeTable& RstCCITTBWTables::mr_mode_table() {
    static const RstCCITTCodeTable table = build(kModes);
    return table;
}
const RstCCITTDecodeTable& RstCCITTBWTables::white_huffman_table() {
    static const RstCCITTDecodeTable table = build_lookup(mh_white_table(), 12);
    return table;
}
const RstCCITTDecodeTable& RstCCITTBWTables::black_huffman_table() {
    static const RstCCITTDecodeTable table = build_lookup(mh_black_table(), 13);
    return table;
}
const RstCCITTDecodeTable& RstCCITTBWTables::mode_huffman_table() {
    static const RstCCITTDecodeTable table = build_lookup(mr_mode_table(), 7);
    return table;
}
const RstCCITTPairTable& RstCCITTBWTables::white_pair_table() {
    static const RstCCITTPairTable table = build_pairs(mh_white_table(), mh_black_table());
    return table;
}
const RstCCITTPairTable& RstCCITTBWTables::black_pair_table() {
    static const RstCCITTPairTable table = build_pairs(mh_black_table(), mh_white_table());
    return table;
}
