// Default fonts and stamps from the test resource module, and the paper function-ID table.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "module_attach.h"
#include "module_paths.h"
#include "stamp_defaults.h"

namespace {

class Resources : public ::testing::Test {
protected:
    void SetUp() override {
        Module_Attach(GetModuleHandleW(nullptr));
        ASSERT_NE(ResModule_Get(), nullptr);
    }
    void TearDown() override { Module_Detach(); }
};

TEST_F(Resources, DefaultFontWithoutFaceStringIsUndefined) {
    LOGFONTW font;
    std::memset(&font, 0x5A, sizeof font);
    Stamp_InitDefault(&font);
    EXPECT_EQ(font.lfHeight, -42);
    EXPECT_EQ(font.lfWidth, 0);
    EXPECT_EQ(font.lfEscapement, 900);
    EXPECT_EQ(font.lfOrientation, 900);
    EXPECT_EQ(font.lfWeight, 400);
    EXPECT_EQ(font.lfCharSet, 128);
    EXPECT_EQ(font.lfQuality, 2);
    EXPECT_EQ(font.lfItalic, 0);
    EXPECT_EQ(std::u16string(font.lfFaceName), u"Undefined");
}

TEST_F(Resources, StampsFromTemplates) {
    StampRecord stamp;
    std::memset(&stamp, 0x5A, sizeof stamp);
    Stamp_FromResource(&stamp, &kDefaultStamps[0]);
    EXPECT_EQ(std::u16string(stamp.name), u"Confidential");
    EXPECT_EQ(std::u16string(stamp.text), u"CONFIDENTIAL DOCUMENT");
    EXPECT_EQ(stamp.n1, 0x33FFu);
    EXPECT_EQ(stamp.n2, 1);
    EXPECT_EQ(stamp.n3, 1u);
    EXPECT_EQ(stamp.n4, 2);
    EXPECT_EQ(stamp.n5, 514);
    EXPECT_EQ(stamp.n6, 0u);
    EXPECT_EQ(stamp.font.lfHeight, -60);
    EXPECT_EQ(stamp.font.lfEscapement, 450);
    EXPECT_EQ(stamp.font.lfWeight, 0);
    EXPECT_EQ(std::u16string(stamp.font.lfFaceName), u"Arial");
    EXPECT_EQ(stamp.closing, 1000);
    EXPECT_EQ(stamp.zero, 0);
    for (BYTE b : stamp.rest) ASSERT_EQ(b, 0);

    // Stamp 2's strings are absent: texts fall back, numbers read 0.
    Stamp_FromResource(&stamp, &kDefaultStamps[1]);
    EXPECT_EQ(std::u16string(stamp.name), u"Undefined");
    EXPECT_EQ(std::u16string(stamp.text), u"Undefined");
    EXPECT_EQ(stamp.font.lfHeight, 0);
    EXPECT_EQ(stamp.font.lfWeight, 700);
    EXPECT_EQ(stamp.n5, 769);
}

TEST(PaperIds, Table) {
    const WORD codes[] = {1, 3, 2, 257, 261, 262, 11, 265, 266, 267, 268, 269, 270, 272, 271};
    for (WORD r = 0; r < 15; ++r) {
        WORD ids[5] = {};
        ASSERT_EQ(Paper_MapToIds(codes[r], ids), 1) << codes[r];
        for (WORD c = 0; c < 5; ++c) EXPECT_EQ(ids[c], 6145 + 15 * c + r) << codes[r];
    }
    WORD ids[5] = {};
    ASSERT_EQ(Paper_MapToIds(273, ids), 1);
    for (WORD c = 0; c < 5; ++c) EXPECT_EQ(ids[c], 6220 + 15 * c);
    WORD untouched[5] = {7, 7, 7, 7, 7};
    EXPECT_EQ(Paper_MapToIds(4, untouched), 0);
    EXPECT_EQ(untouched[0], 7);
    EXPECT_EQ(Paper_MapToIds(1, nullptr), 0);

    WORD fourth = 0, fifth = 0;
    ASSERT_EQ(Paper_IdsForFirstId(6147, &fourth, &fifth), 1);
    EXPECT_EQ(fourth, 6192);
    EXPECT_EQ(fifth, 6207);
    EXPECT_EQ(Paper_IdsForFirstId(6146 + 100, &fourth, &fifth), 0);
    EXPECT_EQ(Paper_IdsForFirstId(6147, nullptr, &fifth), 0);
}

}  // namespace
