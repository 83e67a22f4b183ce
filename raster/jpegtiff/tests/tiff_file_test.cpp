// The TIFF file as written: header bytes, directory layout and padding, byte order, entry order,
// value positions, page links, the refusals of the directory writer, and the files read back
// by libtiff's tiffdump and tiffinfo and by exiftool.
#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>

#include "ByteArrayOutputStorage.h"
#include "MemoryOutputStorage.h"
#include "RstWriteTIFFImageFileDirectory.h"
#include "message_capture.h"
#include "thrown_status.h"
#include "tiff_page_fixture.h"
#include "tool_fixtures.h"

namespace {

using T = RstTIFF6Types;
using Bytes = std::vector<unsigned char>;

Bytes write_directory(RstWriteTIFFImageFileDirectory& d, uint32_t order, int start = 8) {
    MemoryOutputStorage storage(8192);
    storage.skip(start);
    RstTIFFDataOutput out = rst_tiff_data_output(&storage, order);
    EXPECT_EQ(d.write(out), static_cast<int>(d.entry_count()));
    return storage_bytes(&storage);
}

TEST(TiffFile, HeaderBytesInBothOrders) {
    for (uint32_t order : {T::kLittleEndian, T::kBigEndian}) {
        unsigned char buffer[16] = {};
        ByteArrayOutputStorage storage(buffer, sizeof buffer);
        EXPECT_EQ(RstWriteTIFFImageFileHeader(order).write(&storage), 8);
        const Bytes expected = order == T::kLittleEndian ? Bytes{0x49, 0x49, 0x2A, 0, 8, 0, 0, 0}
                                                         : Bytes{0x4D, 0x4D, 0, 0x2A, 0, 0, 0, 8};
        EXPECT_EQ(Bytes(buffer, buffer + 8), expected);
    }
}

TEST(TiffFile, ThirteenEntriesWithTwoResolutionsTake178Bytes) {
    TestPage page(100, 20, 1, 1, 0, 0xF0);
    page.header.strip_byte_counts.clear();
    page.header.set_rows_per_strip(0);
    page.build_entries();
    // Drop what the writer adds only for this geometry: the thirteen entries written always.
    auto& entries = page.directory.entries();
    std::erase_if(entries, [](const RstWriteTIFFIFDEntry& e) { return e.tag == 278; });
    ASSERT_EQ(page.directory.entry_count(), 13u);
    EXPECT_EQ(page.directory.size(), 178u);

    MemoryOutputStorage storage(8192);
    RstWriteTIFFImageFileHeader().write(&storage);
    const uint32_t p = 8;
    page.header.strip_offsets[0] = p + 178;
    RstTIFFDataOutput out = rst_tiff_data_output(&storage, T::kLittleEndian);
    RstWriteTIFFImageFileDirectory::Located located;
    EXPECT_EQ(page.directory.write_and_locate(out, located), 13);
    const Bytes f = storage_bytes(&storage);
    ASSERT_EQ(f.size(), p + 178);
    EXPECT_EQ(file_u16(f, p), 13u);
    EXPECT_EQ(page.directory.value_position(282), 0u);  // not a located tag
    EXPECT_EQ(page.directory.find(282)->value, p + 162);
    EXPECT_EQ(page.directory.find(283)->value, p + 170);
    EXPECT_EQ(file_u32(f, p + 162), 200u);
    EXPECT_EQ(file_u32(f, p + 166), 1u);
    EXPECT_EQ(file_u32(f, p + 170), 200u);
    // StripOffsets has one value, held in its entry: its position is the entry's value field.
    EXPECT_EQ(located.strip_offsets, p + 2 + 12 * 7 + 8);
    EXPECT_EQ(file_u32(f, located.strip_offsets), p + 178);
    EXPECT_EQ(page.directory.next_ifd_offset_position(), p + 2 + 156);
    EXPECT_EQ(located.strip_byte_counts, 0u);
}

TEST(TiffFile, OddValuesArePaddedToEvenOffsetsWithZeros) {
    RstWriteTIFFImageFileDirectory d;
    const char text[] = "abcd";
    const uint16_t shorts[] = {0x1234, 0x5678, 0x9ABC};
    const RstRational r{7, 3};
    d.add_entry(RstWriteTIFFIFDEntry(305, T::kAscii, 5, 0, text));
    d.add_entry(RstWriteTIFFIFDEntry(282, T::kRational, 1, 0, &r));
    d.add_entry(RstWriteTIFFIFDEntry(320, T::kShort, 3, 0, shorts));
    d.add_entry(RstWriteTIFFIFDEntry(274, T::kShort, 1, 0xBEEF));
    d.add_entry(RstWriteTIFFIFDEntry(297, T::kShort, 2, 0, shorts));
    const Bytes f = write_directory(d, T::kLittleEndian);
    const size_t v = 8 + 2 + 12 * 5 + 4;
    // Entry 0, 274 SHORT 1: the value and two zero bytes; entry 2, 297 SHORT 2: both values.
    EXPECT_EQ(Bytes(f.begin() + 10 + 8, f.begin() + 10 + 12), (Bytes{0xEF, 0xBE, 0, 0}));
    EXPECT_EQ(Bytes(f.begin() + 10 + 24 + 8, f.begin() + 10 + 36), (Bytes{0x34, 0x12, 0x78, 0x56}));
    // In tag order: RATIONAL (8 bytes), ASCII (5 + a zero), SHORT × 3 (6), ending even.
    EXPECT_EQ(d.find(282)->value, v);
    EXPECT_EQ(d.find(305)->value, v + 8);
    EXPECT_EQ(d.find(320)->value, v + 14);
    EXPECT_EQ(Bytes(f.begin() + v + 8, f.begin() + v + 14), (Bytes{'a', 'b', 'c', 'd', 0, 0}));
    EXPECT_EQ(file_u16(f, v + 18), 0x9ABCu);
    EXPECT_EQ(f.size(), v + 20);
    EXPECT_EQ(d.size(), 20u + 2 + 60 + 4);

    // An odd value last: one pad byte ends the directory on an even position.
    RstWriteTIFFImageFileDirectory odd;
    const char three[] = "xyz";
    const char seven[] = "abcdef";
    odd.add_entry(RstWriteTIFFIFDEntry(305, T::kAscii, 4, 0, three));
    odd.add_entry(RstWriteTIFFIFDEntry(306, T::kAscii, 7, 0, seven));
    const Bytes g = write_directory(odd, T::kLittleEndian);
    EXPECT_EQ(g.size(), 8u + 2 + 24 + 4 + 8);
    EXPECT_EQ(g.back(), 0);
    EXPECT_EQ(Bytes(g.begin() + 10 + 8, g.begin() + 10 + 12), (Bytes{'x', 'y', 'z', 0}));
}

TEST(TiffFile, EntriesAreWrittenInTagOrder) {
    RstWriteTIFFImageFileDirectory d;
    for (uint32_t tag : {278u, 256u, 273u}) d.add_entry(RstWriteTIFFIFDEntry(tag, T::kLong, 1, tag * 10));
    d.add_entry(RstWriteTIFFIFDEntry(256, T::kShort, 1, 1));  // a repeated tag goes behind
    const Bytes f = write_directory(d, T::kLittleEndian);
    const uint32_t expected[][2] = {{256, 2560}, {256, 1}, {273, 2730}, {278, 2780}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(file_u16(f, 10 + 12 * i), expected[i][0]);
        EXPECT_EQ(file_u32(f, 10 + 12 * i + 8) & (expected[i][1] == 1 ? 0xFFFF : 0xFFFFFFFF), expected[i][1]);
    }
}

TEST(TiffFile, BigEndianSwapsNumbersAndKeepsBytes) {
    TestPage little(24, 6, 8, 3, 4, 0x5A);
    little.header.software = "m714e";
    little.header.icc_profile = {1, 2, 3, 4, 5, 6, 7};
    little.header.page_number = {0, 1};
    little.header.decode = {{0, 1}, {-1, 2}, {3, -4}};
    TestPage big = little;
    big.header.byte_order = T::kBigEndian;
    const Bytes l = write_file({&little});
    const Bytes b = write_file({&big});
    ASSERT_EQ(l.size(), b.size());
    const auto& entries = little.directory.entries();
    ASSERT_EQ(big.directory.entry_count(), entries.size());
    const auto reversed = [&](size_t at, size_t width, uint32_t tag) {
        for (size_t j = 0; j < width; ++j) EXPECT_EQ(l[at + j], b[at + width - 1 - j]) << "tag " << tag;
    };
    for (size_t i = 0; i < entries.size(); ++i) {
        const RstWriteTIFFIFDEntry& e = entries[i];
        const size_t at = 10 + 12 * i;
        reversed(at, 2, e.tag);
        reversed(at + 2, 2, e.tag);
        reversed(at + 4, 4, e.tag);
        const size_t width = T::type_size(e.type) == 8 ? 4 : T::type_size(e.type);
        const size_t values = e.needs_offset() ? e.value : at + 8;
        const size_t bytes = e.needs_offset() ? e.value_size() : 4;
        if (e.needs_offset()) reversed(at + 8, 4, e.tag);
        for (size_t k = 0; k < bytes; k += width) reversed(values + k, width, e.tag);
    }
    // The pixel bytes follow unchanged.
    const size_t data = little.header.strip_offsets[0];
    EXPECT_EQ(Bytes(l.begin() + data, l.end()), Bytes(b.begin() + data, b.end()));
}

TEST(TiffFile, AJpegPageHasOneStripWhoseLengthIsPatchedOnce) {
    TestPage page(64, 48, 8, 1, 0, 0);
    page.header.set_compression(6);
    page.header.photometric_interpretation = 1;
    page.header.strip_byte_counts = {0};
    page.data.assign(1234, 0xCC);
    ASSERT_EQ(page.header.strip_layouts()->size(), 1u);
    MemoryOutputStorage storage(8192);
    RstWriteTIFFImageFileHeader().write(&storage);
    page.write(&storage);
    // What the strip writer does at the end of the strip: count and length at their positions.
    const uint32_t count = static_cast<uint32_t>(page.data.size());
    RstTIFFDataOutput out = rst_tiff_data_output(&storage, T::kLittleEndian);
    for (uint32_t at : {page.located.strip_byte_counts, page.located.jpeg_interchange_format_length}) {
        ASSERT_NE(at, 0u);
        uint32_t v = count;
        out.seek(static_cast<int>(at));
        ASSERT_TRUE(out.write_value(&v, 4));
    }
    const Bytes f = storage_bytes(&storage);
    EXPECT_EQ(file_u32(f, page.located.strip_byte_counts), 1234u);
    EXPECT_EQ(file_u32(f, page.located.jpeg_interchange_format_length), 1234u);
    EXPECT_EQ(file_u32(f, page.directory.value_position(273)), page.header.jpeg_interchange_format);
    EXPECT_EQ(page.header.jpeg_interchange_format + 1234u, f.size());
}

TEST(TiffFile, ThreePagesChainToTheLast) {
    TestPage a(8, 2, 1, 1, 0, 1), b(9, 3, 1, 1, 0, 2), c(10, 4, 1, 1, 0, 3);
    const Bytes f = write_file({&a, &b, &c});
    const uint32_t first = file_u32(f, 4);
    EXPECT_EQ(first, 8u);
    const uint32_t second = file_u32(f, a.directory.next_ifd_offset_position());
    const uint32_t third = file_u32(f, b.directory.next_ifd_offset_position());
    EXPECT_EQ(second % 2, 0u);
    EXPECT_EQ(file_u32(f, second + 2 + 12 + 8), 9u);  // page 2's entry after 254: width 9
    EXPECT_EQ(file_u32(f, third + 2 + 12 + 8), 10u);
    EXPECT_EQ(file_u32(f, c.directory.next_ifd_offset_position()), 0u);
}

// Every prefix of a page is a storage too short for it: whichever write comes first beyond the
// capacity (count, entry, next-IFD field, values, gap, pad byte) must fail the directory.
TEST(TiffFile, EveryShortWriteFailsTheDirectory) {
    RstWriteTIFFImageFileDirectory d;
    const RstRational r{300, 1};
    // An odd value between two others leaves a gap byte, and the odd last one a pad byte.
    d.add_entry(RstWriteTIFFIFDEntry(256, T::kLong, 1, 5));
    d.add_entry(RstWriteTIFFIFDEntry(282, T::kRational, 1, 0, &r));
    d.add_entry(RstWriteTIFFIFDEntry(305, T::kAscii, 4 + 1, 0, "abcd"));
    d.add_entry(RstWriteTIFFIFDEntry(306, T::kAscii, 6 + 1, 0, "abcdef"));
    const uint64_t size = d.size();
    for (uint64_t capacity = 0; capacity < size; ++capacity) {
        std::vector<unsigned char> buffer(size);
        ByteArrayOutputStorage storage(buffer.data(), static_cast<int>(capacity));
        RstTIFFDataOutput out = rst_tiff_data_output(&storage, T::kLittleEndian);
        int result = -1;
        EXPECT_EQ(thrown_status([&] { result = d.write(out); }), -11) << "capacity " << capacity;
        EXPECT_EQ(result, -1);
    }
    std::vector<unsigned char> buffer(size);
    ByteArrayOutputStorage storage(buffer.data(), static_cast<int>(size));
    RstTIFFDataOutput out = rst_tiff_data_output(&storage, T::kLittleEndian);
    EXPECT_EQ(d.write(out), 4);
    for (int capacity = 0; capacity < 8; ++capacity) {
        unsigned char header[8];
        ByteArrayOutputStorage h(header, capacity);
        EXPECT_EQ(thrown_status([&] { RstWriteTIFFImageFileHeader().write(&h); }), -11) << capacity;
    }
}

TEST(TiffFile, OffsetsPastThirtyTwoBitPositionsAreRefusedBeforeWriting) {
    MessageCapture capture;
    static const unsigned char huge[1] = {};
    struct Case {
        int start;
        uint32_t count;
    };
    // The values would end past 2^31, where the storage's positions stop.
    const Case cases[] = {{8, 0x7FFFFFF0u}, {8, 0xFFFFFFFFu}, {0x7FFFFF00, 0x200}};
    for (const Case& c : cases) {
        RstWriteTIFFImageFileDirectory d;
        d.add_entry(RstWriteTIFFIFDEntry(700, T::kByte, c.count, 0, huge));
        unsigned char buffer[64];
        ByteArrayOutputStorage storage(buffer, sizeof buffer);
        struct Positioned : StreamDecorator<OutputStorage> {
            Positioned(OutputStorage* s, int at) : StreamDecorator(s), at(at) {}
            int tell() override { return at + linked_->tell(); }
            int at;
        } placed(&storage, c.start);
        RstTIFFDataOutput out = rst_tiff_data_output(&placed, T::kLittleEndian);
        EXPECT_EQ(thrown_status([&] { d.write(out); }), -11) << c.count;
        EXPECT_EQ(storage.size(), 0) << c.count;
    }
    EXPECT_EQ(capture.lines().back(),
              "RstWriteTIFFImageFileDirectory::write() - offsets past the storage's positions");
}

TEST(TiffFile, IfdDoubleAndSizelessTypes) {
    RstWriteTIFFImageFileDirectory d;
    const uint32_t values[4] = {};
    d.add_entry(RstWriteTIFFIFDEntry(700, 13, 2, 0, values));  // IFD offsets are written as LONGs
    EXPECT_EQ(write_directory(d, T::kLittleEndian).size(), 8u + 18 + 8);
    RstWriteTIFFImageFileDirectory unknown;
    // Size 0 types stay in the entry; a known size is needed to lay values out.
    unknown.add_entry(RstWriteTIFFIFDEntry(700, 14, 3, 0x01020304, values));
    EXPECT_EQ(write_directory(unknown, T::kLittleEndian).size(), 8u + 18);
    RstWriteTIFFImageFileDirectory doubles;
    const double two[2] = {1.5, -2.0};
    doubles.add_entry(RstWriteTIFFIFDEntry(700, T::kDouble, 2, 0, two));
    const Bytes f = write_directory(doubles, T::kBigEndian);
    EXPECT_EQ(Bytes(f.begin() + 26, f.begin() + 34), (Bytes{0x3F, 0xF8, 0, 0, 0, 0, 0, 0}));
}

}  // namespace
