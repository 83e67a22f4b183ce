// The records the JPEG header reader fills segment by segment (one DHT table, one DQT table,
// a frame component, a scan component, the JFIF APP0 record), the tables they turn into, and
// the packed sampling word of a frame.
#pragma once

#include <cstdint>
#include <vector>

#include "RstHuffmanTable.h"
#include "RstJPEGQTable.h"

class RstJPEGMarkerHuffmanTable {
public:
    struct HuffmanTableData {
        HuffmanTableData() = default;
        HuffmanTableData(const HuffmanTableData& other) { *this = other; }
        // Copies the class byte, counts and value lists; -1
        // "RstJPEGMarkerHuffmanTable::HuffmanTableData()::operator=()" without memory.
        HuffmanTableData& operator=(const HuffmanTableData& other);

        // A new table from the counts and values; -1
        // "RstJPEGMarkerHuffmanTable::HuffmanTableData::huffman_table()" without memory.
        RstHuffmanTable* huffman_table() const;

        uint8_t class_id = 0;           // class in the high nibble (0 DC, 1 AC), identifier low
        std::vector<uint8_t> counts;    // 16 code-length counts
        RstHuffmanTable::ValueLists values;  // 16 lists: the values of each code length
    };
};

class RstJPEGMarkerQuantizationTable {
public:
    struct QTableData {
        // A de-zigzagged table from the 8-bit values when there are any, else from the 16-bit
        // ones; none (and no report) without either. -1
        // "RstJPEGMarkerQuantizationTable::QTableData::quantization_table()" without memory.
        RstJPEGQTable* quantization_table() const;

        uint8_t precision_id = 0;  // precision in the high nibble (0: 8-bit), identifier low
        std::vector<uint8_t> values8;    // zigzag order
        std::vector<uint16_t> values16;  // zigzag order
    };
};

class RstJPEGMarkerFrameHeader {
public:
    struct FrameComponent {
        virtual ~FrameComponent() = default;
        uint8_t id = 0;
        uint8_t quant_selector = 0;
        uint8_t sampling = 0x11;  // horizontal factor high nibble, vertical low
    };
};

class RstJPEGMarkerScanHeader {
public:
    struct ScanComponent {
        virtual ~ScanComponent() = default;
        uint8_t selector = 0;
        uint8_t table = 0;  // DC selector high nibble, AC selector low
    };
};

// The JFIF APP0 record as the reader fills it, before that: marker 0xFFE0, version 0.0,
// units 1 (dots per inch), no density, no thumbnail.
struct JFIFApplicationRecord {
    virtual ~JFIFApplicationRecord() = default;
    uint16_t marker = 0xFFE0;
    uint16_t length = 0;
    std::vector<uint8_t> payload;
    uint8_t version_major = 0;
    uint8_t version_minor = 0;
    uint8_t units = 1;
    uint16_t x_density = 0;
    uint16_t y_density = 0;
    uint8_t thumbnail_width = 0;
    uint8_t thumbnail_height = 0;
    std::vector<uint8_t> thumbnail;
};

class RstJPEGSampling {
public:
    // The packed sampling word of a frame: per component the largest factor over its own, one
    // nibble each, horizontal ratios in the high half; absent components read 0. One component
    // is 0x11101110. A factor of 0 (a damaged frame) gives ratio 0 rather than a division by
    // zero; components past the fourth have no place in the word.
    static int32_t packed_factors(const std::vector<RstJPEGMarkerFrameHeader::FrameComponent>& components);
};
