// The notice texts' pair: what each index answers, and that freeing takes both texts with it
// (the leak checker of the sanitizer build sees any left behind).
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "text_pair.h"

namespace {

WCHAR* globalText(const char16_t* text) {
    const size_t bytes = (std::char_traits<char16_t>::length(text) + 1) * sizeof(WCHAR);
    auto* copy = static_cast<WCHAR*>(GlobalAlloc(GMEM_FIXED | GMEM_ZEROINIT, bytes));
    if (copy) std::memcpy(copy, text, bytes);
    return copy;
}

TextPair* newPair(const char16_t* first, const char16_t* second) {
    auto* pair = static_cast<TextPair*>(GlobalAlloc(GMEM_FIXED | GMEM_ZEROINIT, sizeof(TextPair)));
    if (!pair) return nullptr;
    if (first) pair->text[0] = globalText(first);
    if (second) pair->text[1] = globalText(second);
    return pair;
}

TEST(TextPair, EachIndexAnswers) {
    TextPair* both = newPair(u"conflict", u"paper");
    TextPair* secondOnly = newPair(nullptr, u"paper");
    ASSERT_NE(both, nullptr);
    ASSERT_NE(secondOnly, nullptr);
    struct Case {
        const TextPair* pair;
        WORD index;
        SHORT status;
        const char16_t* text;  // null: no text
    };
    const Case cases[] = {
        {nullptr, 0, 0, nullptr},     {nullptr, 2, 0, nullptr},   {both, 0, 0, u"conflict"},
        {both, 1, 0, u"paper"},       {both, 2, 1, nullptr},      {both, 0xFFFF, 1, nullptr},
        {secondOnly, 0, 0, nullptr},  {secondOnly, 1, 0, u"paper"},
    };
    for (const Case& c : cases) {
        SHORT status = -7;
        const WCHAR* text = TextPair_Get(c.pair, c.index, &status);
        EXPECT_EQ(status, c.status) << c.index;
        if (c.text) {
            ASSERT_NE(text, nullptr) << c.index;
            EXPECT_EQ(std::u16string(text), c.text);
        } else {
            EXPECT_EQ(text, nullptr) << c.index;
        }
    }
    EXPECT_EQ(TextPair_Free(&both), 1);
    EXPECT_EQ(TextPair_Free(&secondOnly), 1);
}

TEST(TextPair, FreeTakesBothTextsAndClearsThePointer) {
    EXPECT_EQ(TextPair_Free(nullptr), 0);
    TextPair* none = nullptr;
    EXPECT_EQ(TextPair_Free(&none), 1);
    TextPair* pair = newPair(u"one", u"two");
    ASSERT_NE(pair, nullptr);
    EXPECT_EQ(TextPair_Free(&pair), 1);
    EXPECT_EQ(pair, nullptr);
}

}  // namespace
