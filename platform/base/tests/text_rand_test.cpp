// rand/srand for code that does not include the Windows headers: plat_base's exports take the
// place of glibc's because this executable links plat_base.
#include <gtest/gtest.h>

#include <cstdlib>

namespace {

TEST(PlainRandTest, GlibcNamesGiveTheWindowsSequence) {
    std::srand(1);
    const int expected[] = {41, 18467, 6334, 26500, 19169};
    for (int e : expected) EXPECT_EQ(std::rand(), e);
}

}  // namespace
