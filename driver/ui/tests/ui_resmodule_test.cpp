// The resource module's texts for the user-interface driver, in both languages it carries:
// every string the pages read is there, the character classes are well-formed hexadecimal
// byte lists for their code page, and the Japanese blocks keep their other strings.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "ui_units.h"

namespace {

std::u16string load(HMODULE module, UINT id) {
    LPCWSTR text = nullptr;
    const int n = LoadStringW(module, id, reinterpret_cast<LPWSTR>(&text), 0);
    return n > 0 ? std::u16string(text, size_t(n)) : std::u16string();
}

std::vector<BYTE> bytesOf(const std::u16string& text) {
    std::vector<BYTE> out(size_t(Str_ParseHexList(text.c_str(), nullptr)));
    if (!out.empty()) (void)Str_ParseHexList(text.c_str(), out.data());  // the same count
    return out;
}

class ResourceModule : public ::testing::TestWithParam<LANGID> {
protected:
    void SetUp() override {
        module_ = LoadLibraryExW(u"pelmorir.dll", nullptr, LOAD_LIBRARY_AS_DATAFILE);
        ASSERT_NE(module_, nullptr);
        SetThreadUILanguage(GetParam());
    }
    void TearDown() override {
        SetThreadUILanguage(0);
        FreeLibrary(module_);
    }
    bool japanese() const { return GetParam() == 0x0411; }
    HMODULE module_ = nullptr;
};

TEST_P(ResourceModule, HoldsEveryStringThePagesRead) {
    std::vector<UINT> ids = {731, 732, 733, 734, 735, 2009, 9239, 9240, 9241, 9423};
    for (UINT id = 9219; id <= 9236; ++id) ids.push_back(id);
    for (UINT id : ids) EXPECT_FALSE(load(module_, id).empty()) << id;
    EXPECT_NE(load(module_, 731), load(module_, 732)) << "two scripts to tell apart";
    EXPECT_EQ(load(module_, 2009).size(), 1u) << "the label separator is one character";
    for (UINT id : {9239u, 9240u, 9241u}) EXPECT_LT(load(module_, id)[0], 0x80) << "an ANSI character in every code page";
    // The Japanese blocks are whole: the block of 731-735 also holds 724 and 725, the block of
    // 2009 the texts 2000-2004; and a block without Japanese falls back to English.
    for (UINT id : {724u, 725u, 2000u, 2001u, 2004u, 9247u, 700u}) EXPECT_FALSE(load(module_, id).empty()) << id;
}

TEST_P(ResourceModule, CharacterClassesAreByteListsOfTheirCodePage) {
    const UINT codePage = japanese() ? 932 : 1252;
    // Single-byte ranges: {low, high} pairs.
    for (UINT id : {9219u, 9220u, 9221u, 9225u, 9226u, 9227u, 9228u, 9229u, 9230u, 9231u, 9234u, 9235u}) {
        SCOPED_TRACE(id);
        const std::vector<BYTE> b = bytesOf(load(module_, id));
        ASSERT_FALSE(b.empty());
        ASSERT_EQ(b.size() % 2, 0u);
        for (size_t i = 0; i < b.size(); i += 2) {
            EXPECT_NE(b[i], 0);
            EXPECT_LE(b[i], b[i + 1]);
        }
    }
    // Double-byte ranges: none in code page 1252, lead and trail bytes of code page 932 in 932.
    for (UINT id : {9222u, 9232u, 9233u}) {
        SCOPED_TRACE(id);
        const std::vector<BYTE> b = bytesOf(load(module_, id));
        ASSERT_FALSE(b.empty());
        if (!japanese() || id == 9233) {
            EXPECT_EQ(b[0], 0) << "no double-byte character at all";
            continue;
        }
        ASSERT_EQ(b.size() % 4, 0u);
        for (size_t i = 0; i < b.size(); i += 4) {
            for (size_t k : {i, i + 2}) {
                WCHAR wide[2] = {};
                const char pair[2] = {char(b[k]), char(b[k + 1])};
                EXPECT_EQ(MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, pair, 2, wide, 2), 1) << k;
            }
            EXPECT_LE((b[i] << 8) | b[i + 1], (b[i + 2] << 8) | b[i + 3]);
        }
    }
    // The double-byte space: the ideographic space in code page 932, nothing in 1252.
    const std::vector<BYTE> space = bytesOf(load(module_, 9236));
    ASSERT_EQ(space.size(), 2u);
    if (japanese()) {
        WCHAR wide[2] = {};
        const char pair[2] = {char(space[0]), char(space[1])};
        ASSERT_EQ(MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, pair, 2, wide, 2), 1);
        EXPECT_EQ(wide[0], WCHAR(0x3000));
    } else {
        EXPECT_EQ(space[0], 0);
    }
    // Forbidden characters: single bytes, none of them 0 (a 0 would end a joined list).
    for (UINT id : {9223u, 9423u}) {
        for (BYTE c : bytesOf(load(module_, id))) EXPECT_NE(c, 0) << id;
    }
}

INSTANTIATE_TEST_SUITE_P(Languages, ResourceModule, ::testing::Values(LANGID(0x0409), LANGID(0x0411)),
                         [](const auto& info) { return info.param == 0x0411 ? "Japanese" : "English"; });

}  // namespace
