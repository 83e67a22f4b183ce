// The in-memory sources as the tests and benchmarks rely on them: rows whole and in order with
// their padding, lines at their own lengths, coded bytes in chunks with a short last one,
// nothing after the end, and a reset that starts again.
#include <gtest/gtest.h>

#include <numeric>
#include <vector>

#include "RstColorType.h"
#include "RstTestSources.h"

namespace {

std::vector<unsigned char> counting(size_t n) {
    std::vector<unsigned char> v(n);
    std::iota(v.begin(), v.end(), static_cast<unsigned char>(1));
    return v;
}

}  // namespace

TEST(TestSources, RowsComeWholeWithTheirPaddingAndStartAgainOnReset) {
    struct Case {
        uint32_t width, height;
        int bits, samples;
        size_t stride;
    } cases[] = {
        {10, 3, 1, 1, 4},  // two bytes of pixels, two of padding
        {4, 2, 8, 3, 12},
        {5, 1, 8, 1, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " stride " << c.stride);
        const std::vector<unsigned char> image = counting(c.stride * c.height);
        RstTestRowSource* s = RstTestRowSource::create(rst_test_header(c.width, c.height, c.bits, c.samples),
                                                       image.data(), c.stride);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->read_size(), int(c.stride));
        for (int pass = 0; pass < 2; ++pass) {
            std::vector<unsigned char> row(c.stride);
            for (uint32_t y = 0; y < c.height; ++y) {
                ASSERT_EQ(s->read(row.data()), int(c.stride));
                EXPECT_EQ(row, std::vector<unsigned char>(image.begin() + long(c.stride * y),
                                                          image.begin() + long(c.stride * (y + 1))));
            }
            EXPECT_EQ(s->read(row.data()), 0);
            s->reset();
        }
        s->release();
    }
}

TEST(TestSources, KeptPixelsEndWithTheHeaderOrThePixelsWhicheverComesFirst) {
    struct Case {
        uint32_t height;
        size_t rows_given;
        int rows_read;
    } cases[] = {{3, 3, 3}, {5, 3, 3}, {2, 3, 2}, {4, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "height " << c.height << ", " << c.rows_given << " rows given");
        const RstHeader h = rst_test_header(4, c.height, 8, 3);
        const std::vector<unsigned char> pixels = counting(12 * c.rows_given);
        RstTestRowSource* s = RstTestRowSource::create(h, pixels);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->read_size(), 12);
        std::vector<unsigned char> row(12), all;
        int rows = 0;
        for (int n; (n = s->read(row.data())) > 0; ++rows) {
            EXPECT_EQ(n, 12);
            all.insert(all.end(), row.begin(), row.end());
        }
        EXPECT_EQ(rows, c.rows_read);
        EXPECT_EQ(all, std::vector<unsigned char>(pixels.begin(), pixels.begin() + long(12 * c.rows_read)));
        s->release();
    }
}

TEST(TestSources, LinesComeAsLongAsTheyAreGiven) {
    const std::vector<std::vector<unsigned char>> lines = {{1, 2, 3, 4, 5, 6}, {7, 8, 9}, {10, 11, 12, 13, 14, 15}};
    RstTestLineSource* s = RstTestLineSource::create(rst_test_header(2, 3, 8, 3), lines);
    ASSERT_NE(s, nullptr);
    for (int pass = 0; pass < 2; ++pass) {
        std::vector<unsigned char> line(6);
        for (const auto& want : lines) {
            ASSERT_EQ(s->read(line.data()), int(want.size()));
            EXPECT_EQ(std::vector<unsigned char>(line.begin(), line.begin() + long(want.size())), want);
        }
        EXPECT_EQ(s->read(line.data()), 0);
        s->reset();
    }
    s->release();
}

TEST(TestSources, CodedBytesComeInChunks) {
    const std::vector<unsigned char> code = counting(25);
    RstTestChunkSource* s =
        RstTestChunkSource::create(rst_test_header(8, 8, 1, 1, RST_ENCODE_PACKBITS), code.data(), code.size(), 10);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->read_size(), 10);
    std::vector<unsigned char> out, chunk(10);
    std::vector<int> sizes;
    for (int n; (n = s->read(chunk.data())) > 0;) {
        sizes.push_back(n);
        out.insert(out.end(), chunk.begin(), chunk.begin() + n);
    }
    EXPECT_EQ(sizes, (std::vector<int>{10, 10, 5}));
    EXPECT_EQ(out, code);
    s->reset();
    EXPECT_EQ(s->read(chunk.data()), 10);
    s->release();
}

TEST(TestSources, TheHeaderNamesTheUsualColourType) {
    EXPECT_EQ(rst_test_header(8, 1, 1, 1).color_type, RstColorType::gray_reverse());
    EXPECT_EQ(rst_test_header(8, 1, 8, 1).color_type, RstColorType::gray());
    EXPECT_EQ(rst_test_header(8, 1, 8, 3).color_type, RstColorType::rgb());
    EXPECT_EQ(rst_test_header(8, 1, 1, 1, RST_ENCODE_MMR).encode_type, RST_ENCODE_MMR);
}

TEST(TestSources, LineOptionsShapeWhatEachReadAndSkipGives) {
    const RstHeader h = rst_test_header(3, 4, 8, 1);  // lines of 3 bytes
    const std::vector<std::vector<unsigned char>> lines = {{1, 2, 3}, {4}, {5, 6, 7}, {8, 9, 10}, {11, 12, 13}};
    struct Case {
        const char* name;
        RstTestLineOptions options;
        std::vector<int> sizes;  // what each read returns, to the end
        int read_size;
    } cases[] = {
        {"as given", {}, {3, 1, 3, 3, 3}, 3},
        {"data ends early", {.lines_given = 2}, {3, 1}, 3},
        {"header size, at most the height", {.header_size = true}, {3, 3, 3, 3}, 3},
        {"short from line 2", {.header_size = true, .short_after = 2}, {3, 3, 2, 2}, 3},
        {"told read size", {.read_size = 40}, {3, 1, 3, 3, 3}, 40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RstTestLineSource* s = RstTestLineSource::create(h, lines, c.options);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->read_size(), c.read_size);
        std::vector<unsigned char> buffer(64);
        std::vector<int> sizes;
        for (int n; (n = s->read(buffer.data())) > 0;) sizes.push_back(n);
        EXPECT_EQ(sizes, c.sizes);
        EXPECT_EQ(s->reads, int(c.sizes.size()) + 1);
        s->release();
    }
}

TEST(TestSources, SkipEitherMovesWithoutReadingOrReadsWhatItPasses) {
    const RstHeader h = rst_test_header(2, 5, 8, 1);
    for (bool skip_reads : {false, true}) {
        SCOPED_TRACE(skip_reads ? "reading" : "moving");
        RstTestLineSource* s = RstTestLineSource::pattern(h, {.skip_reads = skip_reads});
        ASSERT_NE(s, nullptr);
        int deleted = 0;
        s->deleted = &deleted;
        std::vector<unsigned char> buffer(2);
        ASSERT_EQ(s->read(buffer.data()), 2);
        EXPECT_EQ(s->skip(2), 2);
        ASSERT_EQ(s->read(buffer.data()), 2);
        EXPECT_EQ(buffer, s->line(3));
        EXPECT_EQ(buffer[1], rst_test_pattern_byte(3, 1));
        EXPECT_EQ(s->skip(9), 1);  // never past the end
        EXPECT_EQ(s->skips, 2);
        EXPECT_EQ(s->read_lines, skip_reads ? (std::vector<int>{0, 1, 2, 3, 4}) : (std::vector<int>{0, 3}));
        s->reset();
        EXPECT_EQ(s->resets, 1);
        s->end_after(1);
        EXPECT_EQ(s->read(buffer.data()), 2);
        EXPECT_EQ(s->read(buffer.data()), 0);
        s->release();
        EXPECT_EQ(deleted, 1);
    }
}
