// Icons: the bits are the icon's own copy, and a destroyed icon stays dead.
#include <gtest/gtest.h>
#include <windows.h>
#include <winuser.h>

#include <vector>

#include "icon_testing.h"

TEST(Icons, CreateCopiesTheBitsAndDestroyEndsTheIcon) {
    // 20 x 2 at 24 bits: rows of 60 bytes; the mask rows are 16-bit padded, 4 bytes each.
    std::vector<BYTE> mask(4 * 2, 0xA5), colour(60 * 2, 0x3C);
    HICON icon = CreateIcon(nullptr, 20, 2, 1, 24, mask.data(), colour.data());
    ASSERT_NE(icon, nullptr);
    mask.assign(mask.size(), 0);
    auto facts = plat::ui::iconFacts(icon);
    ASSERT_TRUE(facts);
    EXPECT_EQ(facts->width, 20);
    EXPECT_EQ(facts->height, 2);
    EXPECT_EQ(facts->bitsPixel, 24);
    EXPECT_EQ(facts->andBits, std::vector<BYTE>(8, 0xA5));
    EXPECT_EQ(facts->xorBits.size(), size_t(120));
    EXPECT_TRUE(DestroyIcon(icon));
    EXPECT_FALSE(plat::ui::iconFacts(icon));
    EXPECT_FALSE(DestroyIcon(icon));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));
}

TEST(Icons, RefusesAnEmptyIcon) {
    BYTE bits[8] = {};
    EXPECT_EQ(CreateIcon(nullptr, 0, 2, 1, 1, bits, bits), nullptr);
    EXPECT_EQ(CreateIcon(nullptr, 2, 2, 1, 1, nullptr, bits), nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
}
