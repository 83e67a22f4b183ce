// UTF-8 buffers: encoding with its terminator, decoding UTF-8 and guessed UTF-16, and the
// bounded form that never reads past the caller's bytes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Utf8Buffers.h"

namespace {

using namespace ZantoUtilities;

ByteBuffer bytes(const std::string& s) {
    return ByteBuffer(reinterpret_cast<const unsigned char*>(s.data()), DWORD(s.size()));
}

TEST(Utf8Buffers, EncodeKeepsOneTerminator) {
    EXPECT_EQ(UTF8_Encode(WTEXT("")), bytes(std::string(1, '\0')));
    EXPECT_EQ(UTF8_Encode(WTEXT("a\x00E9\x20AC")), bytes(std::string("a\xC3\xA9\xE2\x82\xAC", 6) + '\0'));
    EXPECT_TRUE(UTF8_Encode(nullptr).empty());
}

TEST(Utf8Buffers, DecodeUtf8AndGuessedUtf16) {
    struct Case {
        std::string input;
        std::string expected;  // UTF-16LE bytes
    };
    const Case cases[] = {
        {std::string("\xC3\xA9!\0", 4), std::string("\xE9\0!\0\0\0", 6)},
        {std::string("x\0y\0\0\0", 6), std::string("x\0y\0", 4)},  // already UTF-16: no terminator added
        {std::string("\0", 1), std::string("\0\0", 2)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(UTF8_Decode(c.input.data()), bytes(c.expected)) << c.input.size();
        EXPECT_EQ(UTF8_Decode(c.input.data(), DWORD(c.input.size())), bytes(c.expected)) << c.input.size();
    }
    EXPECT_TRUE(UTF8_Decode(std::string("\xFF\xFE\xFD", 4).data()).empty());
    EXPECT_TRUE(UTF8_Decode(nullptr).empty());
}

TEST(Utf8Buffers, TheBoundedFormStopsAtTheEndOfTheBytes) {
    // A guessed UTF-16 text with no wide terminator inside its bytes ends with them.
    const std::vector<char> wide = {'a', 0, 'b', 0, 'c'};
    EXPECT_EQ(UTF8_Decode(wide.data(), DWORD(wide.size())), bytes(std::string("a\0b\0", 4)));
    // UTF-8 without a zero byte ends with its bytes too, and gets its terminator.
    const std::vector<char> narrow = {'o', 'k'};
    EXPECT_EQ(UTF8_Decode(narrow.data(), DWORD(narrow.size())), bytes(std::string("o\0k\0\0\0", 6)));
    EXPECT_EQ(UTF8_Decode(narrow.data(), 0), bytes(std::string("\0\0", 2)));
}

}  // namespace
