// Reruns every kept JBIG fuzz input (seeds and the crashers once found) through the readers, and
// reads seeds made hostile whole.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "ByteArrayInputStorage.h"
#include "RstContext.h"
#include "RstReadJBIG.h"
#include "jbig_fixtures.h"
#include "jbig_fuzz_body.h"

TEST(JbigFuzzRegression, EveryKeptInputRunsClean) {
    const std::filesystem::path dir = std::filesystem::path(M714E_JBIG_FUZZ_CORPUS);
    size_t inputs = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        const Bytes data = read_file(entry.path().string());
        jbig_fuzz_one(data.data(), data.size());
        ++inputs;
    }
    EXPECT_GT(inputs, 0u);
}

namespace {

// Every line a reader over the stream delivers, with the line the warning says the data ended
// in and the status and text left after the reading.
struct Delivered {
    uint32_t lines = 0;
    Bytes pixels;
    int status = 0;
    std::string text;
};

template <class Reader>
Delivered read_stream(const Bytes& stream, uint32_t bound) {
    Delivered d;
    ByteArrayInputStorage in(stream.data(), int(stream.size()));
    rst_context()->exchange_status(1);
    Reader* reader = Reader::create(&in, nullptr);
    EXPECT_NE(reader, nullptr);
    if (!reader) return d;
    if (bound) reader->set_line_bound(bound);
    Bytes line(size_t(reader->read_size()));
    while (reader->read(line.data()) > 0) {
        d.pixels.insert(d.pixels.end(), line.begin(), line.end());
        ++d.lines;
    }
    d.status = rst_context()->last_status();
    d.text = rst_context()->last_text();
    reader->release();
    return d;
}

}  // namespace

// A seed whose BIH declares 4,281,991,460 lines, cut after a few stripes (for T.43 the 77 bytes
// a probe of the readers found): the lines decoded, then white lines only up to the line bound
// (the longest page the device scans, or the caller's), the warning naming where the data ended
// and what the header declared. The whole seed reads as it always did.
TEST(JbigDamage, AFewBytesDeclaringThousandsOfMillionsOfLinesCostLittle) {
    const std::filesystem::path dir = std::filesystem::path(M714E_JBIG_FUZZ_CORPUS);
    struct Case {
        const char* name;
        const char* seed;
        bool t43;
        size_t cut;        // bytes of the stream kept
        uint32_t bound;    // 0: the default
        uint32_t lines;    // delivered; 0: exactly the lines decoded
    };
    const Case cases[] = {
        {"T.43, 77 bytes", "seed_t43_gray", true, 77, 0, RstReadJBIG::kLineBoundDefault},
        {"T.43, the caller's bound", "seed_t43_gray", true, 77, 100, 100},
        {"T.85, cut", "seed_t85_plain", false, 60, 0, RstReadJBIG::kLineBoundDefault},
        {"T.85, a bound below the lines decoded", "seed_t85_plain", false, 60, 1, 0},
        {"T.85, the caller's bound", "seed_t85_plain", false, 60, 12345, 12345},
    };
    for (const Case& c : cases) {
        const Bytes seed = read_file((dir / c.seed).string());
        ASSERT_GT(seed.size(), c.cut) << c.name;
        const Bytes whole(seed.begin() + 1, seed.end());  // after the fuzz body's mode byte
        const Delivered clean = c.t43 ? read_stream<RstReadJBIGT43>(whole, 0) : read_stream<RstReadJBIGT85>(whole, 0);
        ASSERT_GT(clean.lines, 0u) << c.name;
        EXPECT_EQ(clean.status, 1) << c.name << ": " << clean.text;
        // The BIH follows the T.43 segments (the last ends with FF E1 00 08 "G3FAX" FF) or
        // opens the T.85 stream; YD is its bytes 8 to 11.
        Bytes hostile = whole;
        size_t bih = 0;
        if (c.t43) {
            const Bytes end = {0xFF, 0xE1, 0x00, 0x08, 'G', '3', 'F', 'A', 'X', 0xFF};
            bih = size_t(std::search(hostile.begin(), hostile.end(), end.begin(), end.end()) - hostile.begin()) + end.size();
        }
        ASSERT_LT(bih + 12, c.cut) << c.name;
        for (int i = 0; i < 4; ++i) hostile[bih + 8 + size_t(i)] = uint8_t(4281991460u >> (24 - 8 * i));
        hostile.resize(c.cut);
        const Delivered got = c.t43 ? read_stream<RstReadJBIGT43>(hostile, c.bound) : read_stream<RstReadJBIGT85>(hostile, c.bound);
        EXPECT_EQ(got.status, 11) << c.name;
        EXPECT_NE(got.text.find("of the 4281991460 the header declares"), std::string::npos) << c.name << ": " << got.text;
        const size_t at = got.text.find("in line ");
        ASSERT_NE(at, std::string::npos) << c.name << ": " << got.text;
        const uint32_t decoded = uint32_t(std::strtoul(got.text.c_str() + at + 8, nullptr, 10));
        // T.43 merges a stripe of every plane before its first line: 77 bytes hold none whole.
        EXPECT_EQ(decoded == 0, c.t43) << c.name << ": " << decoded;
        EXPECT_LT(decoded, clean.lines) << c.name;
        EXPECT_EQ(got.lines, c.lines ? c.lines : decoded) << c.name;
        if (!c.lines) {
            EXPECT_GT(decoded, c.bound) << c.name << ": the bound is below what was decoded";
        }
        // What was decoded is the seed's own lines; the rest is white.
        const size_t row = clean.pixels.size() / clean.lines;
        ASSERT_GE(got.pixels.size(), decoded * row) << c.name;
        EXPECT_TRUE(std::equal(got.pixels.begin(), got.pixels.begin() + long(decoded * row), clean.pixels.begin())) << c.name;
        EXPECT_TRUE(std::all_of(got.pixels.begin() + long(decoded * row), got.pixels.end(), [](uint8_t b) { return b == 0; }))
            << c.name;
    }
}
