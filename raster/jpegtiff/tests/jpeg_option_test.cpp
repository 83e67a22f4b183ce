// The JPEG coding options and tables: canonical Huffman codes, quantisation tables from DQT
// records, the option copies and the packed sampling word.
#include <gtest/gtest.h>

#include <memory>

#include "JpegAnnexK.h"
#include "RstColorType.h"
#include "RstHeader.h"
#include "RstJPEGMarkerRecords.h"
#include "RstJPEGOption.h"

namespace {

RstHuffmanTable::ValueLists by_length(const JpegHuffmanDefinition& code_set) {
    RstHuffmanTable::ValueLists lists(16);
    int at = 0;
    for (int l = 0; l < 16; ++l)
        for (int i = 0; i < code_set.counts[l]; ++i) lists[l].push_back(code_set.values[at++]);
    return lists;
}

TEST(JpegHuffmanTable, CanonicalCodesOfTheDcLuminanceCounts) {
    const JpegHuffmanDefinition& code_set = kJpegAnnexKDcLuminance;
    RstHuffmanTable table(std::vector<uint8_t>(code_set.counts, code_set.counts + 16), by_length(code_set));
    struct Expect { uint32_t code, length; };
    const Expect expect[12] = {{0, 2}, {2, 3}, {3, 3}, {4, 3}, {5, 3}, {6, 3},
                               {14, 4}, {30, 5}, {62, 6}, {126, 7}, {254, 8}, {510, 9}};
    ASSERT_EQ(table.code_count(), 12);
    EXPECT_EQ(table.value_range(), 12);
    for (int v = 0; v < 12; ++v) {
        const HuffmanCode& c = table.codes()[v];
        EXPECT_EQ(c.value, v);
        EXPECT_EQ(c.code, expect[v].code) << v;
        EXPECT_EQ(c.length, expect[v].length) << v;
        EXPECT_EQ(table.index_of(v), v);
    }
    EXPECT_EQ(table.index_of(12), -1);
}

TEST(JpegHuffmanTable, AddedCodesAreFoundByValueAndMarkerRecordsCopyWhole) {
    RstHuffmanTable table;
    table.add(7, 0b10, 2);
    table.add(3, 0b0, 1);
    EXPECT_EQ(table.value_range(), 8);
    EXPECT_EQ(table.index_of(3), 1);
    EXPECT_EQ(table.index_of(7), 0);
    EXPECT_EQ(table.index_of(5), -1);  // grown index entries are not codes

    RstJPEGMarkerHuffmanTable::HuffmanTableData record;
    record.class_id = 0x11;
    record.counts.assign(kJpegAnnexKAcChrominance.counts, kJpegAnnexKAcChrominance.counts + 16);
    record.values = by_length(kJpegAnnexKAcChrominance);
    RstJPEGMarkerHuffmanTable::HuffmanTableData copy;
    copy = record;
    EXPECT_EQ(copy.class_id, 0x11);
    std::unique_ptr<RstHuffmanTable> built(copy.huffman_table());
    ASSERT_TRUE(built);
    EXPECT_EQ(built->code_count(), 162);
    // The longest AC chrominance code: 16 bits, one below all ones.
    EXPECT_EQ(built->codes().back().length, 16u);
    EXPECT_EQ(built->codes().back().code, 0xFFFEu);
}

TEST(JpegQuantTable, DezigzagAndRecordSources) {
    std::vector<uint8_t> zigzag(64);
    for (int i = 0; i < 64; ++i) zigzag[i] = static_cast<uint8_t>(i);
    RstJPEGQTable table(zigzag, true);
    EXPECT_EQ(table[8], 2u);  // zigzag entry 2 lands at natural 8
    for (int i = 0; i < 64; ++i) EXPECT_EQ(table[kJpegZigzag[i]], static_cast<unsigned>(i));
    RstJPEGQTable plain(zigzag, false);
    EXPECT_EQ(plain[8], 8u);

    RstJPEGMarkerQuantizationTable::QTableData record;
    EXPECT_EQ(record.quantization_table(), nullptr);
    record.values16.assign(64, 300);
    record.values16[1] = 1000;
    std::unique_ptr<RstJPEGQTable> wide(record.quantization_table());
    ASSERT_TRUE(wide);
    EXPECT_EQ((*wide)[1], 1000u);
    // A record cut short from a file fills only what it has.
    record.values16.assign(1, 9);
    std::unique_ptr<RstJPEGQTable> short_table(record.quantization_table());
    ASSERT_TRUE(short_table);
    EXPECT_EQ((*short_table)[0], 9u);
    EXPECT_EQ((*short_table)[63], 0u);
    // Copies of an owned block own their own values.
    RstJPEGQTable copy = table;
    copy[0] = 99;
    EXPECT_EQ(table[0], 0u);
}

TEST(JpegOption, CloneOfWriterOptionIsAnEncodeOptionSharingTheTables) {
    RstJPEGTableSet set(RstJPEGQTableArray(4), RstHuffmanTableArray(4), RstHuffmanTableArray(4));
    set.quantization_tables[0] = RstCountedPtr<RstJPEGQTable>(new RstJPEGQTable());
    RstJPEGOption base(&set, nullptr, 0);
    EXPECT_EQ(set.quantization_tables[0].use_count(), 2);

    RstWriteJPEGOption write(300, 600, 90, RstJPEGTypes::kSampling420);
    write.assign(base);
    write.smoothing = RstEncodeJPEGOption::kSmoothingChroma;
    write.target_color_type = RstColorType::ycbcr();
    std::unique_ptr<RstCodingOption> clone(write.clone());
    ASSERT_TRUE(clone);
    EXPECT_EQ(dynamic_cast<RstWriteJPEGOption*>(clone.get()), nullptr);
    auto* encode = dynamic_cast<RstEncodeJPEGOption*>(clone.get());
    ASSERT_NE(encode, nullptr);
    EXPECT_EQ(encode->encode_type(), RST_ENCODE_JPEG);
    EXPECT_EQ(encode->quality, 90);
    EXPECT_EQ(encode->sampling, 0x12201220);
    EXPECT_EQ(encode->smoothing, 2);
    EXPECT_EQ(encode->tables.get(), write.tables.get());
    EXPECT_EQ(write.tables.use_count(), 3);

    RstWriteJPEGOption from_encode(*encode);
    EXPECT_EQ(from_encode.x_resolution, 200);
    EXPECT_EQ(from_encode.y_resolution, 200);
    EXPECT_EQ(from_encode.write_marker, 1);
    EXPECT_EQ(from_encode.target_color_type, RstColorType::none());
    EXPECT_EQ(from_encode.quality, 90);
    EXPECT_EQ(from_encode.tables.get(), write.tables.get());

    RstReadJPEG23Option read;
    EXPECT_EQ(read.scale, 1);
    std::unique_ptr<RstCodingOption> read_clone(read.clone());
    EXPECT_EQ(dynamic_cast<RstReadJPEG23Option*>(read_clone.get()), nullptr);
}

TEST(JpegSampling, PackedFactorsOfFrames) {
    using Component = RstJPEGMarkerFrameHeader::FrameComponent;
    auto frame = [](std::initializer_list<uint8_t> bytes) {
        std::vector<Component> out;
        for (uint8_t b : bytes) {
            Component c;
            c.sampling = b;
            out.push_back(c);
        }
        return out;
    };
    EXPECT_EQ(RstJPEGSampling::packed_factors(frame({0x22, 0x11, 0x11})), 0x12201220);
    EXPECT_EQ(RstJPEGSampling::packed_factors(frame({0x22})), 0x11101110);
    EXPECT_EQ(RstJPEGSampling::packed_factors(frame({0x21, 0x11, 0x11})), 0x12201110);
    EXPECT_EQ(RstJPEGSampling::packed_factors(frame({0x41, 0x11, 0x11})), 0x14401110);
    EXPECT_EQ(RstJPEGSampling::packed_factors(frame({0x11, 0x11, 0x11, 0x11})), 0x11111111);
    // A zero factor from a damaged frame: ratio 0, no division by zero.
    EXPECT_EQ(RstJPEGSampling::packed_factors(frame({0x22, 0x01, 0x11})), 0x10201220);
}

}  // namespace
