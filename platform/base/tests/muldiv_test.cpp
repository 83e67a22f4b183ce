// MulDiv: the 64-bit product, rounding half away from zero, and its two failures.
#include <gtest/gtest.h>

#include <climits>

#include <windows.h>

namespace {

TEST(MulDiv, RoundsHalfAwayFromZeroThroughA64BitProduct) {
    const struct {
        int number, numerator, denominator, result;
    } cases[] = {
        {2, 600, 72, 17},            // 16.67
        {5, 1, 2, 3},                // 2.5 rounds up
        {-5, 1, 2, -3},              // and away from zero below it
        {5, -1, 2, -3},
        {5, 1, -2, -3},
        {-5, -1, -2, -3},
        {200, 50, 1000, 10},
        {INT_MAX, INT_MAX, INT_MAX, INT_MAX},  // the product does not overflow
        {1, 1, 0, -1},                // no denominator
        {INT_MAX, 2, 1, -1},          // a result beyond an int
    };
    for (const auto& c : cases)
        EXPECT_EQ(MulDiv(c.number, c.numerator, c.denominator), c.result)
            << c.number << " " << c.numerator << " " << c.denominator;
}

}  // namespace
