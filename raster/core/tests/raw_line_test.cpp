// Raw line reader and writer: round trips over every storage kind, top-down and bottom-up,
// with lines below and above the 8192-byte buffer, the storage layout (offsets and zero
// filler), short data, windows, skips and the argument checks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>

#include "BufferedFileOutputStorage.h"
#include "ByteArrayInputStorage.h"
#include "ByteArrayOutputStorage.h"
#include "FileInputStorage.h"
#include "FileOutputStorage.h"
#include "MemoryOutputStorage.h"
#include "RstContext.h"
#include "RstReadCode.h"
#include "RstReadRaw.h"
#include "RstStatus.h"
#include "RstWriteRaw.h"
#include "message_capture.h"
#include "line_sources.h"
#include "storage_fixtures.h"

namespace {

enum class Kind { file, buffered_file, memory, byte_array };

const char* kind_name(Kind k) {
    switch (k) {
    case Kind::file: return "file";
    case Kind::buffered_file: return "buffered_file";
    case Kind::memory: return "memory";
    default: return "byte_array";
    }
}

// Writes through an output storage of the kind and gives back the bytes and an input
// storage of the same kind over them.
struct Target {
    explicit Target(Kind k) : kind(k) {
        path = scratch_path(std::string("raw-") + kind_name(k) + ".bin");
        switch (k) {
        case Kind::file: out.reset(new FileOutputStorage(path)); break;
        case Kind::buffered_file: out.reset(new BufferedFileOutputStorage(std::fopen(path.c_str(), "w+b"))); break;
        case Kind::memory: out.reset(new MemoryOutputStorage(8192)); break;
        case Kind::byte_array:
            array.assign(1 << 20, 0xEE);  // stale bytes a writer must never leave in the filler
            out.reset(new ByteArrayOutputStorage(array.data(), static_cast<int>(array.size())));
            break;
        }
    }
    // Call after the writer was released.
    Bytes bytes() {
        if (kind == Kind::byte_array) return Bytes(array.begin(), array.begin() + out->size());
        if (kind == Kind::memory) {
            std::unique_ptr<InputStorage> in(out->input_storage());
            return read_all(*in);
        }
        out.reset();
        return read_file(path);
    }
    std::unique_ptr<InputStorage> input(const Bytes& data) {
        if (kind == Kind::file || kind == Kind::buffered_file) {
            auto* f = new FileInputStorage;
            EXPECT_TRUE(f->open(path));
            return std::unique_ptr<InputStorage>(f);
        }
        if (kind == Kind::memory) return std::unique_ptr<InputStorage>(out->input_storage());
        copy = data;
        return std::make_unique<ByteArrayInputStorage>(copy.data(), static_cast<int>(copy.size()));
    }
    Kind kind;
    std::string path;
    Bytes array, copy;
    std::unique_ptr<OutputStorage> out;
};

struct Shape {
    const char* name;
    uint32_t width, height;
    int bits, samples, bytes_per_line;
};

inline void PrintTo(const Shape& s, std::ostream* os) { *os << s.name; }
inline void PrintTo(Kind k, std::ostream* os) { *os << kind_name(k); }

// Lines below the buffer, one filler-padded 1-bit case, and lines larger than 8192 bytes
// (no buffer in front of a file).
const Shape kShapes[] = {
    {"gray10", 10, 7, 8, 1, 12},
    {"bits9", 9, 5, 1, 1, 4},
    {"rgb3000", 3000, 4, 8, 3, 9000},
    {"rgb2731", 2731, 3, 8, 3, 8196},
};

using Param = std::tuple<Kind, Shape, bool, bool>;

class RawRoundTrip : public testing::TestWithParam<Param> {};

TEST_P(RawRoundTrip, WritesLayoutAndReadsBack) {
    auto [kind, shape, bottom_up, bit_reverse] = GetParam();
    RstHeader h = make_header(shape.width, shape.height, shape.bits, shape.samples);
    Target target(kind);
    PatternSource* source = PatternSource::create(h);
    std::vector<Line> expected;
    for (uint32_t y = 0; y < shape.height; ++y) expected.push_back(source->line(static_cast<int>(y)));

    RstWriteRaw* writer = RstWriteRaw::create(source, target.out.get(), shape.bytes_per_line, bottom_up, bit_reverse);
    ASSERT_NE(writer, nullptr);
    int lines = 0;
    while (writer->write() == shape.bytes_per_line) ++lines;
    EXPECT_EQ(lines, static_cast<int>(shape.height));
    writer->release();

    Bytes data = target.bytes();
    ASSERT_EQ(data.size(), static_cast<size_t>(shape.bytes_per_line) * shape.height);
    for (uint32_t y = 0; y < shape.height; ++y) {
        size_t row = bottom_up ? shape.height - 1 - y : y;
        const unsigned char* at = data.data() + row * shape.bytes_per_line;
        for (int i = 0; i < shape.bytes_per_line; ++i) {
            unsigned char want = i < h.line_size() ? expected[y][static_cast<size_t>(i)] : 0;
            if (bit_reverse) want = kRstBitReverse[want];
            ASSERT_EQ(at[i], want) << "line " << y << " byte " << i;
        }
    }

    std::unique_ptr<InputStorage> in = target.input(data);
    RstReadRaw* reader = RstReadRaw::create(in.get(), h, shape.bytes_per_line, bottom_up, bit_reverse);
    ASSERT_NE(reader, nullptr);
    EXPECT_EQ(read_lines(reader), expected);
    // Reads and skips mix: skip two, read the third, then start over.
    reader->reset();
    EXPECT_EQ(reader->skip(2), 2);
    Line buffer(static_cast<size_t>(reader->read_size()));
    ASSERT_EQ(reader->read(buffer.data()), h.line_size());
    EXPECT_EQ(buffer, expected[2]);
    reader->reset();
    EXPECT_EQ(reader->skip(100), static_cast<int>(shape.height));
    EXPECT_EQ(reader->read(buffer.data()), 0);
    reader->release();
}

std::string param_name(const testing::TestParamInfo<Param>& info) {
    auto [kind, shape, bottom_up, bit_reverse] = info.param;
    return std::string(kind_name(kind)) + "_" + shape.name + (bottom_up ? "_bottomup" : "_topdown") +
           (bit_reverse ? "_reversed" : "");
}

INSTANTIATE_TEST_SUITE_P(Storages, RawRoundTrip,
                         testing::Combine(testing::Values(Kind::file, Kind::buffered_file, Kind::memory,
                                                          Kind::byte_array),
                                          testing::ValuesIn(kShapes), testing::Bool(), testing::Values(false)),
                         param_name);
INSTANTIATE_TEST_SUITE_P(BitReverse, RawRoundTrip,
                         testing::Combine(testing::Values(Kind::file, Kind::memory), testing::Values(kShapes[1]),
                                          testing::Bool(), testing::Values(true)),
                         param_name);

TEST(RawReader, BottomUpReadsFromTheEnd) {
    Bytes data(24);
    for (int i = 0; i < 24; ++i) data[static_cast<size_t>(i)] = static_cast<unsigned char>(i);
    ByteArrayInputStorage in(data.data(), 24);
    RstReadRaw* reader = RstReadRaw::create(&in, make_header(8, 3, 8, 1), 8, true, false);
    std::vector<Line> lines = read_lines(reader);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0][0], 16);
    EXPECT_EQ(lines[1][0], 8);
    EXPECT_EQ(lines[2][0], 0);
    reader->release();
}

TEST(RawWriter, BottomUpPreExtendsWithZeros) {
    MemoryOutputStorage out(8192);
    PatternSource* source = PatternSource::create(make_header(8, 3, 8, 1));
    RstWriteRaw* writer = RstWriteRaw::create(source, &out, 8, true, false);
    EXPECT_EQ(out.size(), 16);
    EXPECT_EQ(out.tell(), 16);
    std::unique_ptr<InputStorage> early(out.input_storage());
    EXPECT_EQ(read_all(*early), Bytes(16, 0));
    EXPECT_EQ(writer->write(), 8);
    EXPECT_EQ(out.tell(), 8);
    EXPECT_EQ(writer->write(), 8);
    EXPECT_EQ(writer->write(), 8);
    EXPECT_EQ(writer->write(), 0);
    EXPECT_EQ(out.size(), 24);
    writer->release();
}

// Into a file, bottom-up rows go out a block of rows at a time (two rows of 30000 bytes here):
// every row lands in its place after what the storage held before, whether the writer runs
// to the end, is let go early, or its source ends short of the height.
TEST(RawWriter, BottomUpFileRowsLandInTheirPlaces) {
    struct Case {
        const char* name;
        int writes;      // writes before the release; -1: until the writer returns 0
        int ends_after;  // lines the source has; -1: all
    };
    const Case cases[] = {{"whole", -1, -1}, {"let go early", 3, -1}, {"source ends", -1, 3}};
    constexpr int kBytes = 30000, kHeight = 5;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MessageCapture capture;
        const std::string path = scratch_path("raw-bottom-up-blocks.bin");
        Bytes data;
        {
            FileOutputStorage out(path);
            ASSERT_EQ(out.write("HDR", 3), 3);
            PatternSource* source = PatternSource::create(make_header(kBytes, kHeight, 8, 1));
            source->end_after(c.ends_after);
            RstWriteRaw* writer = RstWriteRaw::create(source, &out, kBytes, true, false);
            ASSERT_NE(writer, nullptr);
            for (int i = 0; c.writes < 0 || i < c.writes; ++i)
                if (writer->write() == 0) break;
            writer->release();
        }
        data = read_file(path);
        std::remove(path.c_str());
        ASSERT_EQ(data.size(), 3u + size_t{kBytes} * kHeight);
        EXPECT_EQ(Bytes(data.begin(), data.begin() + 3), Bytes({'H', 'D', 'R'}));
        const int delivered = c.writes >= 0 ? c.writes : (c.ends_after >= 0 ? c.ends_after : kHeight);
        for (int y = 0; y < kHeight; ++y) {
            const unsigned char* row = data.data() + 3 + size_t(kHeight - 1 - y) * kBytes;
            for (int i = 0; i < kBytes; i += 997)
                ASSERT_EQ(row[i], y < delivered ? pattern_byte(y, i) : 0) << "line " << y << " byte " << i;
        }
    }
}

TEST(RawReader, OneAndAHalfLinesWarnOnTheSecond) {
    MessageCapture capture;
    Bytes data(15, 0x42);  // 1.5 lines of 10
    ByteArrayInputStorage in(data.data(), 15);
    RstReadRaw* reader = RstReadRaw::create(&in, make_header(10, 2, 8, 1), 10, false, false);
    Line buffer(10, 0x99);
    EXPECT_EQ(reader->read(buffer.data()), 10);
    EXPECT_TRUE(capture.lines().empty());
    EXPECT_EQ(reader->read(buffer.data()), 10);
    ASSERT_EQ(capture.lines().size(), 1u);
    EXPECT_EQ(capture.lines()[0], "RstReadRaw::read() - can't read. maybe found EOF");
    EXPECT_EQ(rst_context()->last_status(), RST_WARNING_SHORT_DATA);
    // The missing half is zero, not what the buffer held.
    EXPECT_EQ(buffer, (Line{0x42, 0x42, 0x42, 0x42, 0x42, 0, 0, 0, 0, 0}));
    EXPECT_EQ(reader->read(buffer.data()), 0);
    reader->release();
}

TEST(RawReader, WindowStartsAtTheStoragePosition) {
    Bytes data(130);
    for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<unsigned char>(i);
    for (bool file : {false, true}) {
        SCOPED_TRACE(file ? "file" : "byte array");
        std::unique_ptr<InputStorage> in;
        if (file) {
            std::string path = scratch_path("window.bin");
            write_file(path, data);
            auto* f = new FileInputStorage;
            ASSERT_TRUE(f->open(path));
            in.reset(f);
        } else {
            in = std::make_unique<ByteArrayInputStorage>(data.data(), 130);
        }
        ASSERT_EQ(in->seek(100), 100);
        RstReadRaw* reader = RstReadRaw::create(in.get(), make_header(10, 3, 8, 1), 10, false, false);
        Line buffer(10);
        ASSERT_EQ(reader->read(buffer.data()), 10);
        EXPECT_EQ(buffer[0], 100);
        reader->reset();
        ASSERT_EQ(reader->read(buffer.data()), 10);
        EXPECT_EQ(buffer[0], 100);
        reader->release();
    }
}

TEST(RawReader, FromByteArrayReadsInPlaceAndOwnsItsStorage) {
    Bytes page(12 * 5);
    for (size_t i = 0; i < page.size(); ++i) page[i] = static_cast<unsigned char>(i * 3);
    RstRead* reader = RstReadRawFromByteArray::create(page.data(), make_header(10, 5, 8, 1), 12, false, false);
    ASSERT_NE(reader, nullptr);
    std::vector<Line> lines = read_lines(reader);
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[4], Line(page.begin() + 48, page.begin() + 58));
    reader->release();  // the sanitizer checks the storage goes with it
}

struct CreateCase {
    const char* name;
    int status;
    std::function<void()> call;
};

TEST(RawCreate, RefusesBadArguments) {
    Bytes data(64);
    ByteArrayInputStorage in(data.data(), 64);
    MemoryOutputStorage out(8192);
    const CreateCase cases[] = {
        {"offsets beyond 32 bits", RST_ERROR_ARGUMENT,
         [&] { RstReadRaw::create(&in, make_header(8, 3, 8, 1), 1073741824, false, false); }},
        {"no storage", RST_ERROR_ARGUMENT, [&] { RstReadRaw::create(nullptr, make_header(8, 3, 8, 1), 8, false, false); }},
        {"zero bytes per line", RST_ERROR_ARGUMENT, [&] { RstReadRaw::create(&in, make_header(8, 3, 8, 1), 0, false, false); }},
        {"lines overlap", RST_ERROR_ARGUMENT, [&] { RstReadRaw::create(&in, make_header(8, 3, 8, 1), 7, false, false); }},
        {"byte array without data", RST_ERROR_ARGUMENT,
         [&] { RstReadRawFromByteArray::create(nullptr, make_header(8, 3, 8, 1), 8, false, false); }},
        {"jpeg-coded source", RST_ERROR_UNSUITABLE,
         [&] {
             RstRead* s = PatternSource::create(make_header(8, 3, 8, 1, RST_ENCODE_JPEG));
             try {
                 RstWriteRaw::create(s, &out, 8, false, false);
             } catch (...) {
                 s->release();
                 throw;
             }
         }},
        {"coded reader source", RST_ERROR_NOT_POSSIBLE,
         [&] {
             RstRead* s = RstReadCode::create(&in, make_header(8, 3, 8, 1, RST_ENCODE_MMR), false);
             try {
                 RstWriteRaw::create(s, &out, 8, false, false);
             } catch (...) {
                 s->release();
                 throw;
             }
         }},
    };
    for (const CreateCase& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            c.call();
            ADD_FAILURE() << "no failure reported";
        } catch (const RstStatus& status) {
            EXPECT_EQ(status.status(), c.status);
        }
    }
}

TEST(RawReader, OwningFormDeletesAGivenStorageOnFailure) {
    Bytes data(64);
    auto* storage = new ByteArrayInputStorage(data.data(), 64);
    // Under the leak checker: the storage was given away and must not outlive the failure.
    EXPECT_THROW(rst_create_input_owning_raw_read(storage, make_header(8, 3, 8, 1), 0, false, false), RstStatus);
    RstRead* reader = rst_create_input_owning_raw_read(new ByteArrayInputStorage(data.data(), 64),
                                                       make_header(8, 3, 8, 1), 8, false, false);
    EXPECT_EQ(read_lines(reader).size(), 3u);
    reader->release();
}

TEST(RawWriteMemory, FailsAtTheFirstLineThatDoesNotFit) {
    Bytes buffer(25, 0xEE);
    PatternSource* source = PatternSource::create(make_header(8, 4, 8, 1));
    RstWriteMemory* writer = RstWriteMemory::create(source, buffer.data(), 10, 25);
    ASSERT_NE(writer, nullptr);
    EXPECT_EQ(writer->write(), 10);
    EXPECT_EQ(buffer[0], pattern_byte(0, 0));
    EXPECT_EQ(buffer[8], 0);  // filler is zero
    EXPECT_EQ(writer->write(), 10);
    try {
        writer->write();
        ADD_FAILURE() << "no failure reported";
    } catch (const RstStatus& status) {
        EXPECT_EQ(status.status(), RST_ERROR_IO);
    }
    EXPECT_EQ(writer->write_status(), RST_ERROR_IO);
    writer->release();
}

TEST(RawWriter, ShortSourceLineIsReportedAndZeroFilled) {
    MessageCapture capture;
    MemoryOutputStorage out(8192);
    PatternSource* source = PatternSource::create(make_header(6, 2, 8, 1), 1);
    RstWriteRaw* writer = RstWriteRaw::create(source, &out, 6, false, false);
    EXPECT_EQ(writer->write(), 6);
    EXPECT_EQ(writer->write(), 6);
    writer->release();
    std::unique_ptr<InputStorage> in(out.input_storage());
    Bytes data = read_all(*in);
    ASSERT_EQ(data.size(), 12u);
    EXPECT_EQ(data[10], pattern_byte(1, 4));
    EXPECT_EQ(data[11], 0);
    ASSERT_FALSE(capture.lines().empty());
    EXPECT_EQ(capture.lines()[0], "RstWriteRaw::write() - short line. maybe found EOF");
}

}  // namespace

namespace {

// An output storage that takes only `capacity` bytes, standing in for a full disk; not a
// memory storage, so writers put their buffer in front of it.
class CappedOutput : public StreamDecorator<OutputStorage> {
public:
    CappedOutput(OutputStorage* storage, int capacity) : StreamDecorator(storage), capacity_(capacity) {}
    int write(const void* buffer, int length) override {
        int room = capacity_ - linked_->tell();
        return StreamDecorator::write(buffer, std::max(0, std::min(room, length)));
    }

private:
    int capacity_;
};

TEST(RawWriter, FailedFlushOnReleaseIsReportedAfterTheChainIsFreed) {
    MemoryOutputStorage memory(8192);
    CappedOutput out(&memory, 25);
    PatternSource* source = PatternSource::create(make_header(10, 3, 8, 1));
    RstWriteRaw* writer = RstWriteRaw::create(source, &out, 10, false, false);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(writer->write(), 10);  // all still in the buffer
    try {
        writer->release();
        ADD_FAILURE() << "no failure reported";
    } catch (const RstStatus& status) {
        EXPECT_EQ(status.status(), RST_ERROR_IO);
    }
    // The sanitizer checks that writer and source are gone all the same.
    EXPECT_EQ(memory.size(), 25);
}

// Bottom-up, the rows gathered for a file-like storage go out on release; a release whose rows
// do not fit reports -11 after the chain is freed.
TEST(RawWriter, BottomUpRowsThatFailOnReleaseAreReportedAfterTheChainIsFreed) {
    MemoryOutputStorage memory(8192);
    CappedOutput out(&memory, 25);
    PatternSource* source = PatternSource::create(make_header(10, 3, 8, 1));
    RstWriteRaw* writer = RstWriteRaw::create(source, &out, 10, true, false);
    for (int i = 0; i < 2; ++i) EXPECT_EQ(writer->write(), 10);  // rows 2 and 1, still gathered
    try {
        writer->release();
        ADD_FAILURE() << "no failure reported";
    } catch (const RstStatus& status) {
        EXPECT_EQ(status.status(), RST_ERROR_IO);
    }
    // Row 1 and what fitted of row 2 went out, after the pre-extended zeros of row 0.
    std::unique_ptr<InputStorage> in(memory.input_storage());
    Bytes data = read_all(*in);
    ASSERT_EQ(data.size(), 25u);
    EXPECT_EQ(data[0], 0);
    EXPECT_EQ(data[10], pattern_byte(1, 0));
    EXPECT_EQ(data[24], pattern_byte(0, 4));
}

}  // namespace
