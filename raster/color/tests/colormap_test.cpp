// Colour maps: equality over packed bits, and sharing through headers.
#include <gtest/gtest.h>

#include <cstring>

#include "RstColormap.h"
#include "RstContext.h"
#include "RstStatus.h"

namespace {

TEST(RstColormapTest, EqualityComparesOnlyTheBitsInUse) {
    // 1 bit × 3 components × 5 entries = 15 bits: the lowest bit of the second byte is unused.
    const unsigned char a[2] = {0xA5, 0x3C};
    struct Case {
        unsigned char second;
        bool equal;
    };
    const Case cases[] = {{0x3C, true}, {0x3D, true}, {0x3E, false}, {0xBC, false}};
    RstColormap left(1, 3, 5, a);
    for (const Case& c : cases) {
        const unsigned char b[2] = {0xA5, c.second};
        RstColormap right(1, 3, 5, b);
        EXPECT_EQ(left == right, c.equal) << int(c.second);
    }
    const unsigned char first_differs[2] = {0xA4, 0x3C};
    EXPECT_FALSE(left == RstColormap(1, 3, 5, first_differs));
    EXPECT_TRUE(left == left);
}

TEST(RstColormapTest, DifferentCountsAreNeverEqual) {
    const unsigned char bytes[6] = {1, 2, 3, 4, 5, 6};
    RstColormap a(8, 3, 2, bytes), b(8, 2, 3, bytes), c(16, 3, 1, bytes);
    EXPECT_FALSE(a == b);
    EXPECT_FALSE(a == c);
    EXPECT_EQ(a.byte_size(), 6u);
    EXPECT_EQ(std::memcmp(a.data, bytes, 6), 0);
}

TEST(RstColormapTest, AMapLargerThanAnyStorageIsAMemoryFailure) {
    try {
        RstColormap huge(32, 4, 0x40000000u);
        ADD_FAILURE() << "allocated";
    } catch (const RstStatus& s) {
        EXPECT_EQ(s.status(), RST_ERROR_MEMORY);
    }
}

}  // namespace
