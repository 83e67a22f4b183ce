// Marker records into tables, and the sampling word of a frame.
#include "RstJPEGMarkerRecords.h"

#include <algorithm>
#include <new>

#include "RstContext.h"
#include "RstStatus.h"

using HuffmanTableData = RstJPEGMarkerHuffmanTable::HuffmanTableData;

HuffmanTableData& HuffmanTableData::operator=(const HuffmanTableData& other) {
    if (this == &other) return *this;
    class_id = other.class_id;
    try {
        counts = other.counts;
        values = other.values;
    } catch (const std::bad_alloc&) {
        rst_report(RST_ERROR_MEMORY, "RstJPEGMarkerHuffmanTable::HuffmanTableData()::operator=()");
    }
    return *this;
}

RstHuffmanTable* HuffmanTableData::huffman_table() const {
    try {
        return new RstHuffmanTable(counts, values);
    } catch (const std::bad_alloc&) {
        rst_report(RST_ERROR_MEMORY, "RstJPEGMarkerHuffmanTable::HuffmanTableData::huffman_table()");
        return nullptr;
    }
}

RstJPEGQTable* RstJPEGMarkerQuantizationTable::QTableData::quantization_table() const {
    if (values8.empty() && values16.empty()) return nullptr;
    RstJPEGQTable* table =
        values8.empty() ? new (std::nothrow) RstJPEGQTable(values16, true) : new (std::nothrow) RstJPEGQTable(values8, true);
    if (!table) rst_report(RST_ERROR_MEMORY, "RstJPEGMarkerQuantizationTable::QTableData::quantization_table()");
    return table;
}

int32_t RstJPEGSampling::packed_factors(const std::vector<RstJPEGMarkerFrameHeader::FrameComponent>& components) {
    if (components.size() == 1) return 0x11101110;
    int hmax = 0;
    int vmax = 0;
    for (const auto& c : components) {
        hmax = std::max(hmax, c.sampling >> 4);
        vmax = std::max(vmax, c.sampling & 0x0F);
    }
    uint32_t h = 0;
    uint32_t v = 0;
    const size_t n = std::min<size_t>(components.size(), 4);
    for (size_t i = 0; i < n; ++i) {
        const int hf = components[i].sampling >> 4;
        const int vf = components[i].sampling & 0x0F;
        h = (h << 4) | (hf ? (hmax / hf) & 0x0F : 0);
        v = (v << 4) | (vf ? (vmax / vf) & 0x0F : 0);
    }
    for (size_t i = n; i < 4; ++i) {
        h <<= 4;
        v <<= 4;
    }
    return static_cast<int32_t>((h << 16) | v);
}
