// Hand-laid TIFF structures for the Exif tests: directories of entries with their values, links
// from an entry or a next-IFD field to another directory or to a blob appended at the end (a
// thumbnail stream), in either byte order, with offsets counted from the structure's first byte.
#pragma once

#include <cstdint>
#include <vector>

using ExifBytes = std::vector<uint8_t>;

struct ExifEntry {
    static constexpr int kNoLink = -1;
    static constexpr int kBlob = -2;

    uint16_t tag;
    uint16_t type;
    uint32_t count;
    ExifBytes value;       // in the structure's byte order, as the field holds it
    int link = kNoLink;    // directory index (or kBlob) whose offset is the single value
};

struct ExifDirectory {
    std::vector<ExifEntry> entries;
    int next = ExifEntry::kNoLink;  // directory index of the next IFD
};

namespace exif_fixture {

inline void put(ExifBytes& out, uint64_t v, int bytes, bool big) {
    for (int i = 0; i < bytes; ++i) {
        const int shift = big ? 8 * (bytes - 1 - i) : 8 * i;
        out.push_back(uint8_t(v >> shift));
    }
}

inline uint32_t type_size(uint16_t type) {
    switch (type) {
    case 3: case 8: return 2;
    case 4: case 9: case 11: case 13: return 4;
    case 5: case 10: case 12: return 8;
    default: return 1;
    }
}

// Values of one entry in the given order.
inline ExifBytes shorts(std::initializer_list<uint16_t> v, bool big = false) {
    ExifBytes b;
    for (uint16_t x : v) put(b, x, 2, big);
    return b;
}
inline ExifBytes longs(std::initializer_list<uint32_t> v, bool big = false) {
    ExifBytes b;
    for (uint32_t x : v) put(b, x, 4, big);
    return b;
}
inline ExifBytes text(const char* s, size_t count) {
    ExifBytes b(s, s + count);
    return b;
}

inline ExifEntry short_entry(uint16_t tag, uint16_t v, bool big = false) { return {tag, 3, 1, shorts({v}, big)}; }
inline ExifEntry long_entry(uint16_t tag, uint32_t v, bool big = false) { return {tag, 4, 1, longs({v}, big)}; }
inline ExifEntry rational_entry(uint16_t tag, uint16_t type, uint32_t n, uint32_t d, bool big = false) {
    return {tag, type, 1, longs({n, d}, big)};
}
inline ExifEntry link_entry(uint16_t tag, uint16_t type, int link) { return {tag, type, 1, {}, link}; }

}  // namespace exif_fixture

// The structure: header, then each directory followed by its out-of-line values, then the blob.
// blob_offset receives the blob's offset.
inline ExifBytes build_exif_tiff(const std::vector<ExifDirectory>& dirs, bool big = false, const ExifBytes& blob = {},
                                 uint32_t* blob_offset = nullptr) {
    using namespace exif_fixture;
    std::vector<uint32_t> at(dirs.size());
    uint32_t pos = 8;
    for (size_t i = 0; i < dirs.size(); ++i) {
        at[i] = pos;
        pos += 2 + 12 * uint32_t(dirs[i].entries.size()) + 4;
        for (const ExifEntry& e : dirs[i].entries)
            if (e.link == ExifEntry::kNoLink && e.value.size() > 4) pos += uint32_t(e.value.size() + 1) & ~1u;
    }
    const uint32_t blob_at = pos;
    if (blob_offset) *blob_offset = blob_at;
    const auto offset_of = [&](int link) { return link == ExifEntry::kBlob ? blob_at : at[size_t(link)]; };

    ExifBytes out;
    out.push_back(big ? 'M' : 'I');
    out.push_back(big ? 'M' : 'I');
    put(out, 42, 2, big);
    put(out, dirs.empty() ? 0 : 8, 4, big);
    for (size_t i = 0; i < dirs.size(); ++i) {
        const ExifDirectory& d = dirs[i];
        uint32_t values_at = at[i] + 2 + 12 * uint32_t(d.entries.size()) + 4;
        ExifBytes values;
        put(out, d.entries.size(), 2, big);
        for (const ExifEntry& e : d.entries) {
            put(out, e.tag, 2, big);
            put(out, e.type, 2, big);
            put(out, e.count, 4, big);
            if (e.link != ExifEntry::kNoLink) {
                if (type_size(e.type) == 2) {
                    put(out, offset_of(e.link), 2, big);
                    put(out, 0, 2, big);
                } else {
                    put(out, offset_of(e.link), 4, big);
                }
            } else if (e.value.size() > 4) {
                put(out, values_at + values.size(), 4, big);
                values.insert(values.end(), e.value.begin(), e.value.end());
                if (values.size() & 1) values.push_back(0);
            } else {
                ExifBytes field = e.value;
                field.resize(4, 0);
                out.insert(out.end(), field.begin(), field.end());
            }
        }
        put(out, d.next == ExifEntry::kNoLink ? 0 : at[size_t(d.next)], 4, big);
        out.insert(out.end(), values.begin(), values.end());
    }
    out.insert(out.end(), blob.begin(), blob.end());
    return out;
}

// An APPn segment holding "Exif", two zero bytes and the structure.
inline ExifBytes exif_segment(const ExifBytes& tiff, uint8_t marker = 0xE1) {
    ExifBytes payload = {'E', 'x', 'i', 'f', 0, 0};
    payload.insert(payload.end(), tiff.begin(), tiff.end());
    ExifBytes s = {0xFF, marker, uint8_t((payload.size() + 2) >> 8), uint8_t(payload.size() + 2)};
    s.insert(s.end(), payload.begin(), payload.end());
    return s;
}

// The JPEG stream with its first APPn segment (cjpeg's JFIF) replaced by the given segments.
inline ExifBytes jpeg_with_segments(const ExifBytes& jpeg, const ExifBytes& segments) {
    size_t rest = 2;
    if (jpeg.size() > 4 && jpeg[2] == 0xFF && jpeg[3] >= 0xE0 && jpeg[3] <= 0xEF)
        rest = 4 + (size_t(jpeg[4]) << 8 | jpeg[5]);
    ExifBytes out(jpeg.begin(), jpeg.begin() + 2);
    out.insert(out.end(), segments.begin(), segments.end());
    out.insert(out.end(), jpeg.begin() + long(rest), jpeg.end());
    return out;
}
