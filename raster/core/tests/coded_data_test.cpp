// Coded data: chunked reading and copying, Sun raster byte decoding with the odd-line filler,
// and the raw and coded nested sections.
#include <gtest/gtest.h>

#include "ByteArrayInputStorage.h"
#include "MemoryOutputStorage.h"
#include "RstByteDecode.h"
#include "RstNestedProcess.h"
#include "RstReadCode.h"
#include "RstStatus.h"
#include "RstWriteCode.h"
#include "line_sources.h"
#include "storage_fixtures.h"

namespace {

struct DecodeCase {
    const char* name;
    uint32_t width, height;
    Bytes code;
    std::vector<Line> lines;
};

const DecodeCase kDecode[] = {
    {"escaped 0x80", 1, 1, {0x80, 0x00, 0x07}, {{0x80}}},
    {"run of four", 4, 1, {0x80, 0x03, 0x41}, {{0x41, 0x41, 0x41, 0x41}}},
    {"literal", 2, 1, {0x05, 0x06}, {{0x05, 0x06}}},
    // An odd line takes its filler byte from the run it ends in.
    {"odd line, filler from the run", 3, 1, {0x80, 0x03, 0x41}, {{0x41, 0x41, 0x41}}},
    {"odd lines, filler codes", 3, 2, {1, 2, 3, 0xFF, 4, 5, 6, 0x80, 0x00},
     {{1, 2, 3}, {4, 5, 6}}},
    // The filler opens a run whose rest carries on into the next line.
    {"odd line, filler opens a run", 1, 3, {0x09, 0x80, 0x04, 0x33}, {{0x09}, {0x33}, {0x33}}},
    {"run across lines", 2, 3, {0x80, 0x05, 0x10}, {{0x10, 0x10}, {0x10, 0x10}, {0x10, 0x10}}},
};

inline void PrintTo(const DecodeCase& c, std::ostream* os) { *os << c.name; }

class ByteDecode : public testing::TestWithParam<DecodeCase> {};

TEST_P(ByteDecode, DecodesLines) {
    const DecodeCase& c = GetParam();
    ByteArrayInputStorage in(c.code.data(), static_cast<int>(c.code.size()));
    RstReadCode* code = RstReadCode::create(&in, 2, make_header(c.width, c.height, 8, 1, RST_ENCODE_SUN_RASTER), false);
    RstByteDecode* decode = RstByteDecode::create(code);
    ASSERT_NE(decode, nullptr);
    RstHeader h(decode);
    EXPECT_EQ(h.encode_type, RST_ENCODE_RAW);
    EXPECT_EQ(read_lines(decode), c.lines);
    decode->reset();
    EXPECT_EQ(read_lines(decode), c.lines);
    decode->release();
}

INSTANTIATE_TEST_SUITE_P(Sun, ByteDecode, testing::ValuesIn(kDecode),
                         [](const testing::TestParamInfo<DecodeCase>& i) { return "case" + std::to_string(i.index); });

TEST(ByteDecode, DataEndingInsideALineFailsWithZeroTail) {
    Bytes code = {0x80, 0x01, 0x22};
    ByteArrayInputStorage in(code.data(), 3);
    RstReadCode* reader = RstReadCode::create(&in, make_header(4, 1, 8, 1, RST_ENCODE_SUN_RASTER), false);
    RstByteDecode* decode = RstByteDecode::create(reader);
    Line line(4, 0xEE);
    try {
        decode->read(line.data());
        ADD_FAILURE();
    } catch (const RstStatus& s) {
        EXPECT_EQ(s.status(), RST_ERROR_UNSUITABLE);
    }
    EXPECT_EQ(line, (Line{0x22, 0x22, 0, 0}));
    decode->release();
}

TEST(ByteDecode, RefusesOtherEncodings) {
    RstRead* source = PatternSource::create(make_header(4, 1, 8, 1));
    try {
        RstByteDecode::create(source);
        ADD_FAILURE();
    } catch (const RstStatus& s) {
        EXPECT_EQ(s.status(), RST_ERROR_UNSUITABLE);
    }
    source->release();
}

TEST(CodeReadWrite, CopiesChunksAndRefusesSkips) {
    Bytes data = pattern(20000);
    ByteArrayInputStorage in(data.data(), static_cast<int>(data.size()));
    ASSERT_EQ(in.seek(5), 5);
    RstReadCode* reader = RstReadCode::create(&in, make_header(1, 1, 1, 1, RST_ENCODE_MMR), 10000, false);
    EXPECT_EQ(reader->read_size(), 8192);
    EXPECT_EQ(reader->skip(0), 0);
    try {
        reader->skip(1);
        ADD_FAILURE();
    } catch (const RstStatus& s) {
        EXPECT_EQ(s.status(), RST_ERROR_NOT_POSSIBLE);
    }
    MemoryOutputStorage out(8192);
    RstWriteCode* writer = RstWriteCode::create(reader, &out, false);
    EXPECT_EQ(writer->write(), 8192);
    EXPECT_EQ(writer->write(), 10000 - 8192);
    EXPECT_EQ(writer->write(), 0);
    writer->release();
    std::unique_ptr<InputStorage> back(out.input_storage());
    EXPECT_EQ(read_all(*back), Bytes(data.begin() + 5, data.begin() + 10005));
}

TEST(NestedRaw, SectionsOfThirtyOverAHundredLines) {
    PatternSource* source = PatternSource::create(make_header(4, 100, 8, 1));
    RstNestedProcessRaw* nested = RstNestedProcessRaw::create(source, 30);
    std::vector<int> sections;
    int next_line = 0;
    while (nested->start_section(30)) {
        RstHeader h(nested);
        std::vector<Line> lines = read_lines(nested);
        EXPECT_EQ(lines.size(), h.height);
        for (const Line& l : lines) EXPECT_EQ(l, source->line(next_line++));
        sections.push_back(static_cast<int>(lines.size()));
    }
    EXPECT_EQ(sections, (std::vector<int>{30, 30, 30, 10}));
    EXPECT_FALSE(nested->start_section(30));
    nested->release();
}

TEST(NestedRaw, ResetRestartsTheSection) {
    PatternSource* source = PatternSource::create(make_header(4, 10, 8, 1));
    RstNestedProcessRaw* nested = RstNestedProcessRaw::create(source, 4);
    ASSERT_TRUE(nested->start_section(4));
    EXPECT_EQ(nested->skip(10), 4);  // limited to the section
    nested->reset();
    EXPECT_EQ(read_lines(nested).size(), 4u);
    nested->release();
}

TEST(NestedCode, SectionOfFiveOverChunksOfThree) {
    Bytes data = pattern(12);
    ByteArrayInputStorage in(data.data(), 12);
    RstReadCode* reader = RstReadCode::create(&in, 3, make_header(1, 1, 1, 1, RST_ENCODE_MMR), false);
    RstNestedProcessCode* nested = RstNestedProcessCode::create(reader, 5);
    Line buffer(3);
    EXPECT_EQ(nested->read(buffer.data()), 3);
    EXPECT_EQ(nested->read(buffer.data()), 2);
    EXPECT_EQ(buffer[1], data[4]);
    EXPECT_EQ(nested->read(buffer.data()), 0);
    ASSERT_TRUE(nested->start_section(100));
    int rest = 0;
    for (int n; (n = nested->read(buffer.data())) > 0;) rest += n;
    EXPECT_EQ(rest, 7);  // the data ends before the section
    nested->release();
}

// A consumer of a nested process that stands for the per-section writer.
class SectionConsumer : public RstProcess {
public:
    static SectionConsumer* create(RstRead* source, int* deleted) {
        RstCreateGuard guard(source);
        return rst_create_end(new SectionConsumer(source, deleted), guard);
    }
    ~SectionConsumer() override { ++*deleted_; }
    void header(RstHeader& h) override { source_header(h); }
    int read(unsigned char* b) override { return first_input()->read(b); }
    void reset() override {}

private:
    SectionConsumer(RstRead* source, int* deleted) : RstProcess(source), deleted_(deleted) {}
    int* deleted_;
};

TEST(NestedRaw, FirstConsumerLettingGoReleasesTheSectionConsumer) {
    int deleted = 0;
    PatternSource* source = PatternSource::create(make_header(4, 10, 8, 1));
    RstNestedProcessRaw* nested = RstNestedProcessRaw::create(source, 5);
    SectionConsumer* tiles = SectionConsumer::create(nested, &deleted);
    nested->start_section(5);
    SectionConsumer::create(nested, &deleted);
    tiles->release();
    EXPECT_EQ(deleted, 2);  // the sanitizer checks nested and source went too
}

}  // namespace
