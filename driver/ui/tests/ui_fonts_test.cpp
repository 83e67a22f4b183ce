// Faces looked up in a face table, and the default faces of the resource module by script.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "ui_fonts.h"

namespace {

LOGFONTW face(const char16_t* name, LONG height) {
    LOGFONTW f{};
    f.lfHeight = height;
    std::char_traits<char16_t>::copy(f.lfFaceName, name, std::char_traits<char16_t>::length(name) + 1);
    return f;
}

TEST(UiFonts, FindsTheFirstRecordOfAFaceExactly) {
    LOGFONTW fonts[] = {face(u"Arial", 10), face(u"MS Gothic", 11), face(u"Arial", 12), {}};
    // A face name that fills its whole field, without a terminator.
    const std::u16string full(LF_FACESIZE, u'x');
    std::char_traits<char16_t>::copy(fonts[3].lfFaceName, full.data(), LF_FACESIZE);
    const FontFaceTable table{4, fonts};
    const struct {
        std::u16string name;
        const LOGFONTW* found;
        int status;
    } cases[] = {
        {u"Arial", &fonts[0], kFaceFound}, {u"MS Gothic", &fonts[1], kFaceFound}, {full, &fonts[3], kFaceFound},
        {u"arial", nullptr, kFaceMissing}, {u"Aria", nullptr, kFaceMissing},       {full + u"y", nullptr, kFaceMissing},
        {full.substr(1), nullptr, kFaceMissing},
    };
    for (const auto& c : cases) {
        int status = -1;
        EXPECT_EQ(FontTable_FindFace(&table, c.name.c_str(), &status), c.found) << c.name.size();
        EXPECT_EQ(status, c.status);
    }
    int status = -1;
    EXPECT_EQ(FontTable_FindFace(nullptr, u"Arial", &status), nullptr);
    EXPECT_EQ(status, kFaceBadArgument);
    EXPECT_EQ(FontTable_FindFace(&table, nullptr, &status), nullptr);
    EXPECT_EQ(status, kFaceBadArgument);
    const FontFaceTable noArray{3, nullptr};
    EXPECT_EQ(FontTable_FindFace(&noArray, u"Arial", &status), nullptr);
    EXPECT_EQ(status, kFaceNoTable);
    EXPECT_EQ(FontTable_FindFace(&table, u"Arial", nullptr), nullptr);
}

class DefaultFace : public ::testing::Test {
protected:
    void SetUp() override {
        SetThreadUILanguage(0x0411);
        module_ = LoadLibraryExW(u"pelmorir.dll", nullptr, LOAD_LIBRARY_AS_DATAFILE);
        ASSERT_NE(module_, nullptr);
    }
    void TearDown() override {
        if (module_) FreeLibrary(module_);
        SetThreadUILanguage(0);
    }
    HMODULE module_ = nullptr;
};

TEST_F(DefaultFace, ByScriptOrOverride) {
    const struct {
        const char16_t* script;
        const char16_t* face;
    } cases[] = {
        {u"\u6b27\u6587", u"Arial"},                              // Latin: string 733
        {u"\u65e5\u672c\u8a9e", u"\uff2d\uff33 \u30b4\u30b7\u30c3\u30af"},  // Japanese: 734
        {u"Cyrillic", u"\uff2d\uff33 \uff30\u30b4\u30b7\u30c3\u30af"},       // any other: 735
        {u"", u"\uff2d\uff33 \uff30\u30b4\u30b7\u30c3\u30af"},
    };
    for (const auto& c : cases) {
        WCHAR name[LF_FACESIZE] = u"before";
        EXPECT_EQ(Font_GetDefaultFaceName(module_, name, c.script, nullptr), 1);
        EXPECT_TRUE(std::u16string(name) == c.face);
    }
    WCHAR name[LF_FACESIZE + 8];
    std::char_traits<char16_t>::assign(name, LF_FACESIZE + 8, u'#');
    const std::u16string longOverride(40, u'o');
    EXPECT_EQ(Font_GetDefaultFaceName(module_, name, u"\u6b27\u6587", longOverride.c_str()), 1);
    EXPECT_TRUE(std::u16string(name) == longOverride.substr(0, LF_FACESIZE - 1)) << "cut and ended within the field";
    EXPECT_EQ(name[LF_FACESIZE], u'#');
    EXPECT_EQ(Font_GetDefaultFaceName(module_, name, u"x", u"Courier"), 1);
    EXPECT_TRUE(std::u16string(name) == u"Courier");
    EXPECT_EQ(Font_GetDefaultFaceName(module_, nullptr, u"x", nullptr), 0);
    EXPECT_EQ(Font_GetDefaultFaceName(module_, name, nullptr, u"Courier"), 0);
}

TEST_F(DefaultFace, AModuleWithoutTheStringsGivesNoFace) {
    // The test program's own module has none of the face strings: the empty script names none.
    WCHAR name[LF_FACESIZE] = u"before";
    EXPECT_EQ(Font_GetDefaultFaceName(GetModuleHandleW(nullptr), name, u"", nullptr), 0);
    EXPECT_TRUE(std::u16string(name).empty());
}

}  // namespace
