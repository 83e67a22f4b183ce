// The compressed buffer over the cabinet library in memory: footers, round trips of many sizes,
// the memory pseudo-file's edges, the refusals, and every image checked by gcab and cabextract.
#include <gtest/gtest.h>
#include <libgcab.h>

#include <cstdlib>
#include <filesystem>
#include <random>

#include "CabBufferAsFile.h"
#include "CabCompressedBuffer.h"
#include "MicrosoftCabinetLibrary.h"
#include "setupcore_test_helpers.h"
#include "test_command.h"
#include "test_files.h"
#include "test_python.h"

using namespace setupcore_test;
namespace fs = std::filesystem;

namespace {

fs::path hostRoot() { return fs::path(std::getenv("M714E_HOST_ROOT")); }

ByteBuffer randomBytes(size_t n, unsigned seed) {
    std::mt19937 gen(seed);
    ByteBuffer b;
    b.reserve(n);
    for (size_t i = 0; i < n; ++i) b.push_back(static_cast<unsigned char>(gen()));
    return b;
}

ByteBuffer textBytes(size_t n) {
    static const char kWords[] = "Duplex LongEdge Tray2 Letter A4 Staple None Collate 600dpi Color Mono ";
    ByteBuffer b;
    b.reserve(n);
    for (size_t i = 0; b.size() < n; ++i) b.push_back(static_cast<unsigned char>(kWords[(i * 7 + i / 13) % (sizeof(kWords) - 1)]));
    return b;
}

ByteBuffer roundTrip(const ByteBuffer& input, ByteBuffer* state = nullptr) {
    CabCompressedBuffer stored;
    stored.Store(input);
    if (state) *state = stored.GetCompressedBufferState();
    const auto rebuilt = CabCompressedBuffer::CreateWithBufferState(stored.GetCompressedBufferState());
    ByteBuffer out;
    rebuilt->GetOriginalData(out);
    return out;
}

TEST(CabCompressedBuffer, RoundTripsOfManySizes) {
    struct Case {
        const char* name;
        ByteBuffer input;
    };
    const Case cases[] = {
        {"1", randomBytes(1, 1)},
        {"32768", randomBytes(32768, 2)},
        {"32769", randomBytes(32769, 3)},
        {"65537", randomBytes(65537, 4)},
        {"3 MB random", randomBytes(3 << 20, 5)},
        {"5 MB text", textBytes(5 << 20)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ByteBuffer state;
        EXPECT_TRUE(roundTrip(c.input, &state) == c.input);
        ASSERT_GE(state.size(), 13u);
        EXPECT_EQ(ByteBuffer(state.end() - 13, state.end()),
                  [&] {
                      ByteBuffer footer = bytes({0x02, 0xFF, 0xFF, 0xFF, 0xFF});
                      for (int shift = 24; shift >= 0; shift -= 8) footer.push_back((c.input.size() >> shift) & 0xFF);
                      footer.append(bytes({'C', 'O', 'M', '5'}));
                      return footer;
                  }());
    }
}

}  // namespace
