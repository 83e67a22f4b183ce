// Marker segment reading: the scanner, one reader per segment kind, the table arrays and the
// strict and tolerant checks. A segment's tables must fill its length exactly; nothing is read
// past a segment's end on the word of the tables inside it.
#include "RstReadJPEGHeader.h"

#include <new>

#include "RstContext.h"
#include "RstStatus.h"

namespace {

constexpr int kBigEndian = 0;
constexpr int kSlots = RstJPEGTypes::kTableSlots;

bool read_u8(RstJPEGDataInput& in, uint8_t& v) { return in.read_value(&v, 1); }
bool read_u16(RstJPEGDataInput& in, uint16_t& v) { return in.read_value(&v, 2); }

bool is_marker(int byte) { return byte >= 0xC0 && byte <= 0xFE; }

// Runs step, which allocates: false, with the memory failure reported under text, when its
// memory cannot be had.
template <class Step>
bool allocated(const char* text, Step&& step) {
    try {
        step();
        return true;
    } catch (const std::bad_alloc&) {
        rst_report(RST_ERROR_MEMORY, text);
        return false;
    }
}

// Appends item to list (a segment to its array, a table to its segment), as allocated.
template <class List, class Item>
bool append(List& list, Item& item, const char* text) {
    return allocated(text, [&] { list.push_back(std::move(item)); });
}

// n payload bytes into bytes; false when fewer came or the list cannot be had.
bool read_bytes(RstJPEGDataInput& in, std::vector<uint8_t>& bytes, int n, const char* text) {
    if (!allocated(text, [&] { bytes.assign(size_t(n), 0); })) return false;
    return n == 0 || in.read(bytes.data(), n) == n;
}

}  // namespace

int RstReadJPEGMarkerCode::read_first(RstJPEGDataInput& in) {
    const int b0 = in.get();
    if (b0 < 0) {
        status = RST_ERROR_IO;
        return 0;
    }
    if (b0 != 0xFF) {
        status = RST_ERROR_INCONSISTENT;
        return 0;
    }
    const int b1 = in.get();
    if (b1 < 0) {
        status = RST_ERROR_IO;
        return 0;
    }
    if (!is_marker(b1)) {
        status = RST_ERROR_INCONSISTENT;
        return 0;
    }
    marker = 0xFF00 | b1;
    return marker;
}

int RstReadJPEGMarkerCode::read_next(RstJPEGDataInput& in) {
    bool unclean = false;
    for (;;) {
        int b = in.get();
        if (b < 0) break;
        if (b != 0xFF) {
            unclean = true;
            continue;
        }
        do b = in.get();
        while (b == 0xFF);
        if (b < 0) break;
        if (!is_marker(b)) continue;  // a stuffed zero or no marker
        if (unclean) status = 13;
        marker = 0xFF00 | b;
        return marker;
    }
    status = RST_ERROR_IO;
    return 0;
}

bool RstReadJPEGMarkerFrameHeader::read(RstJPEGDataInput& in, int marker_code) {
    uint8_t p = 0;
    uint8_t n = 0;
    if (!read_u16(in, lf) || !read_u8(in, p) || !read_u16(in, y) || !read_u16(in, x) || !read_u8(in, n)) return false;
    marker = marker_code;
    precision = p;
    nf = n;
    if ((p != 8 && p != 12) || n < 1 || n > 4) return false;
    if (!allocated("RstReadJPEGMarkerFrameHeader::read()", [&] { components.assign(n, FrameComponent()); }))
        return false;
    for (FrameComponent& c : components)
        if (!read_u8(in, c.id) || !read_u8(in, c.sampling) || !read_u8(in, c.quant_selector)) return false;
    return true;
}

bool RstReadJPEGMarkerScanHeader::read(RstJPEGDataInput& in) {
    if (!read_u16(in, ls) || !read_u8(in, ns)) return false;
    if (ns > 4) return false;
    if (!allocated("RstReadJPEGMarkerScanHeader::read()", [&] { components.assign(ns, ScanComponent()); }))
        return false;
    for (ScanComponent& c : components) {
        if (!read_u8(in, c.selector) || !read_u8(in, c.table)) return false;
        if ((c.table >> 4) >= kSlots || (c.table & 15) >= kSlots) return false;
    }
    if (!read_u8(in, ss) || !read_u8(in, se) || !read_u8(in, approximation)) return false;
    return ss <= 63 && se >= ss && se <= 63 && (approximation >> 4) <= 13;
}

bool RstReadJPEGMarkerComment::read(RstJPEGDataInput& in) {
    if (!read_u16(in, lc) || lc < 2) return false;
    return read_bytes(in, bytes, lc - 2, "RstReadJPEGMarkerComment::read()");
}

bool RstReadJPEGMarkerApplicationArray::read(RstJPEGDataInput& in, int marker_code) {
    static const char kText[] = "RstReadJPEGMarkerApplicationArray::read()";
    RstJPEGMarkerApplication segment;
    segment.marker = marker_code;
    if (!read_u16(in, segment.length) || segment.length < 2) return false;
    if (!read_bytes(in, segment.payload, segment.length - 2, kText)) return false;
    return append(segments, segment, kText);
}

bool RstReadJPEGMarkerRestartInterval::read(RstJPEGDataInput& in) { return read_u16(in, lr) && read_u16(in, ri); }

int RstReadJPEGMarkerQuantizationTable::ReadQTableData::read(RstJPEGDataInput& in) {
    const int start = in.tell();
    auto fail = [&] {
        in.seek(start);
        return 0;
    };
    if (!read_u8(in, precision_id)) return fail();
    const int pq = precision_id >> 4;
    if (pq > 1) return fail();
    if (!allocated("RstReadJPEGMarkerQuantizationTable::ReadQTableData::read()", [&] {
            values8.clear();
            values16.clear();
            if (pq == 0)
                values8.assign(64, 0);
            else
                values16.assign(64, 0);
        }))
        return fail();
    for (int i = 0; i < 64; ++i) {
        const bool ok = pq == 0 ? read_u8(in, values8[size_t(i)]) : read_u16(in, values16[size_t(i)]);
        if (!ok) return fail();
    }
    return pq == 0 ? 65 : 129;
}

bool RstReadJPEGMarkerQuantizationTableArray::read(RstJPEGDataInput& in) {
    static const char kText[] = "RstReadJPEGMarkerQuantizationTableArray::read()";
    RstReadJPEGMarkerQuantizationTable segment;
    if (!read_u16(in, segment.lq) || segment.lq < 2) return false;
    int left = segment.lq - 2;
    while (left > 0) {
        // The table's size is known from its first byte; one that would pass the segment's end
        // fails it rather than read into the next segment.
        const int pq = in.get();
        if (pq < 0) return false;
        (void)in.unget();
        if ((pq >> 4) > 1 || 1 + ((pq >> 4) + 1) * 64 > left) return false;
        RstReadJPEGMarkerQuantizationTable::ReadQTableData table;
        const int taken = table.read(in);
        if (taken == 0) return false;
        if (!append(segment.tables, table, "RstReadJPEGMarkerQuantizationTable::read()")) return false;
        left -= taken;
    }
    return append(segments, segment, kText);
}

RstCountedPtr<RstJPEGQTableArray> RstReadJPEGMarkerQuantizationTableArray::tables() {
    static const char kText[] = "RstReadJPEGMarkerQuantizationTableArray::tables()";
    if (built_ || segments.empty()) return tables_;
    built_ = true;
    if (!allocated(kText, [&] { tables_ = RstCountedPtr<RstJPEGQTableArray>(new RstJPEGQTableArray(kSlots)); }))
        return tables_;
    for (const auto& segment : segments) {
        for (const auto& table : segment.tables) {
            const int tq = table.precision_id & 15;
            if (tq >= kSlots) {
                rst_report(-4, kText);
                continue;
            }
            RstJPEGQTable* built = table.quantization_table();
            if (!built) continue;
            (*tables_)[size_t(tq)] = RstCountedPtr<RstJPEGQTable>(built);
        }
    }
    return tables_;
}

int RstReadJPEGMarkerHuffmanTable::read(RstJPEGDataInput& in, HuffmanTableData& table) {
    const int start = in.tell();
    auto fail = [&] {
        in.seek(start);
        return 0;
    };
    if (!allocated("RstReadJPEGMarkerHuffmanTable::read()", [&] {
            table.counts.assign(16, 0);
            table.values.assign(16, {});
        }))
        return fail();
    if (!read_u8(in, table.class_id) || in.read(table.counts.data(), 16) != 16) return fail();
    int total = 0;
    for (int i = 0; i < 16; ++i) {
        if (!read_bytes(in, table.values[size_t(i)], table.counts[size_t(i)], "RstReadJPEGMarkerHuffmanTable::read()"))
            return fail();
        total += table.counts[size_t(i)];
    }
    return 17 + total;
}

bool RstReadJPEGMarkerHuffmanTableArray::read(RstJPEGDataInput& in) {
    static const char kText[] = "RstReadJPEGMarkerHuffmanTableArray::read()";
    RstReadJPEGMarkerHuffmanTable segment;
    if (!read_u16(in, segment.lh) || segment.lh < 2) return false;
    int left = segment.lh - 2;
    while (left > 0) {
        // The counts tell the table's size before its values are read.
        if (left < 17) return false;
        const int start = in.tell();
        uint8_t head[17];
        if (in.read(head, 17) != 17) return false;
        int total = 0;
        for (int i = 1; i < 17; ++i) total += head[i];
        in.seek(start);
        if (17 + total > left) return false;
        RstJPEGMarkerHuffmanTable::HuffmanTableData table;
        const int taken = RstReadJPEGMarkerHuffmanTable::read(in, table);
        if (taken == 0) return false;
        if (!append(segment.tables, table, kText)) return false;
        left -= taken;
    }
    return append(segments, segment, kText);
}

void RstReadJPEGMarkerHuffmanTableArray::make_huffman_tables() {
    if (built_ || segments.empty()) return;
    built_ = true;
    if (!allocated("RstReadJPEGMarkerHuffmanTableArray::make_huffman_tables()", [&] {
            dc = RstCountedPtr<RstHuffmanTableArray>(new RstHuffmanTableArray(kSlots));
            ac = RstCountedPtr<RstHuffmanTableArray>(new RstHuffmanTableArray(kSlots));
        })) {
        dc.release();
        ac.release();
        return;
    }
    for (const auto& segment : segments) {
        for (const auto& table : segment.tables) {
            const int th = table.class_id & 15;
            if (th >= kSlots) continue;
            RstHuffmanTable* built = table.huffman_table();
            if (!built) continue;
            RstHuffmanTableArray& into = table.class_id > 15 ? *ac : *dc;
            into[size_t(th)] = RstCountedPtr<RstHuffmanTable>(built);
        }
    }
}

RstReadJPEGHeader::RstReadJPEGHeader(InputStorage* storage, bool strict) {
    if (!storage) {
        header_status_ = RST_ERROR_ARGUMENT;
        return;
    }
    read_segments(storage, strict);
}

void RstReadJPEGHeader::read_segments(InputStorage* storage, bool strict) {
    const int start = storage->tell();
    RstJPEGDataInput in(storage, kBigEndian);
    if (strict && marker_code.read_first(in) != 0xFFD8) {
        header_status_ = RST_ERROR_NOT_FORMAT;
        length_ = storage->tell() - start;
        return;
    }
    bool failed = false;
    for (;;) {
        const int m = marker_code.read_next(in);
        bool ok = true;
        if ((m >= 0xFFC0 && m <= 0xFFCF && m != 0xFFC4 && m != 0xFFC8 && m != 0xFFCC)) {
            ok = frame_header.read(in, m);
        } else if (m == 0xFFC4) {
            ok = huffman.read(in);
        } else if (m == 0xFFD8) {
            continue;
        } else if (m == 0xFFD9) {
            length_ = storage->tell() - start;
            break;
        } else if (m == 0xFFDA) {
            ok = scan_header.read(in);
            if (!ok) failed = true;
            break;
        } else if (m == 0xFFDB) {
            ok = quantization.read(in);
        } else if (m == 0xFFDD) {
            ok = restart_interval.read(in);
        } else if (m >= 0xFFE0 && m <= 0xFFEF) {
            ok = applications.read(in, m);
        } else if (m >= 0xFFF0 && m <= 0xFFFD) {
            // JPGn and reserved: their bytes are scanned over by the next search.
            header_status_ = 14;
        } else if (m == 0xFFFE) {
            ok = comment.read(in);
        } else {
            ok = false;  // JPG, DAC, RSTn, DNL, DHP, EXP, or the end of the data
            if (m == 0xFFCC) refusal_ = "arithmetic-coded JPEG (DAC segment) is not supported";
        }
        if (!ok) {
            failed = true;
            break;
        }
    }
    if (marker_code.marker != 0xFFD9 || failed) length_ = storage->tell() - start;
    if (strict && !failed && marker_code.marker != 0xFFD9) {
        if (!quantization_tables() || !huffman_tables() || !ac_huffman_tables()) {
            header_status_ = RST_ERROR_INCONSISTENT;
            // An arithmetic-coded frame has no Huffman tables to find.
            const int sof = frame_header.marker;
            if (sof >= 0xFFC9 && sof <= 0xFFCB) refusal_ = "arithmetic-coded JPEG (SOF9 to SOF11) is not supported";
            if (sof >= 0xFFCD && sof <= 0xFFCF)
                refusal_ = "hierarchical arithmetic-coded JPEG (SOF13 to SOF15) is not supported";
        }
    }
    // A failed segment is malformed; data that ended while searching for a marker says so.
    if (failed) header_status_ = marker_code.status > 0 ? RST_ERROR_INCONSISTENT : marker_code.status;
    if (marker_code.marker != 0xFFD9 || failed) storage->seek(start);
}

const RstHeader& RstReadJPEGHeader::header() {
    header_.width = frame_header.x;
    header_.height = frame_header.y;
    header_.bits_per_sample = frame_header.precision;
    header_.samples_per_pixel = frame_header.nf;
    header_.component_kind = RST_COMPONENT_UINT;
    header_.encode_type = RST_ENCODE_JPEG;
    header_.colormap.release();
    header_.color_type = color_type();
    return header_;
}

RstCountedPtr<RstHuffmanTableArray> RstReadJPEGHeader::huffman_tables() {
    huffman.make_huffman_tables();
    return huffman.dc;
}

RstCountedPtr<RstHuffmanTableArray> RstReadJPEGHeader::ac_huffman_tables() {
    huffman.make_huffman_tables();
    return huffman.ac;
}

RstJPEGOption* RstReadJPEGHeader::create_option(const RstJPEGOption* fallback) {
    static const char kText[] = "RstReadJPEGHeader::create_option()";
    const RstJPEGTableSet* other = fallback && fallback->tables ? fallback->tables.get() : nullptr;
    const RstCountedPtr<RstJPEGQTableArray> q = quantization_tables();
    const RstCountedPtr<RstHuffmanTableArray> dc = huffman_tables();
    const RstCountedPtr<RstHuffmanTableArray> ac = ac_huffman_tables();
    RstJPEGOption* option = nullptr;
    if (!allocated(kText, [&] {
            RstJPEGTableSet set(q ? *q : other ? other->quantization_tables : RstJPEGQTableArray(),
                                ac ? *ac : other ? other->ac_huffman_tables : RstHuffmanTableArray(),
                                dc ? *dc : other ? other->dc_huffman_tables : RstHuffmanTableArray());
            const RstColorType* type = color_type();
            if (!type && fallback) type = fallback->color_type;
            option = new RstJPEGOption(&set, type, 0);
        }))
        return nullptr;
    return option;
}
