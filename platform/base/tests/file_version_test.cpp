// A module's version resource through the version calls: its size, the copy, and its fixed
// information, translation and texts by path.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

TEST(FileVersion, ReadsTheFixedInformationTheTranslationAndTheTextsByPath) {
    DWORD handle = 7;
    const DWORD size = GetFileVersionInfoSizeA("modtest.dll", &handle);
    ASSERT_GT(size, 0u);
    EXPECT_EQ(handle, 0u);
    std::vector<BYTE> block(size);
    ASSERT_TRUE(GetFileVersionInfoA("modtest.dll", 0, size, block.data()));

    void* value = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueA(block.data(), "\\", &value, &length));
    ASSERT_EQ(length, sizeof(VS_FIXEDFILEINFO));
    VS_FIXEDFILEINFO fixed;
    std::memcpy(&fixed, value, sizeof fixed);
    EXPECT_EQ(fixed.dwSignature, DWORD(VS_FFI_SIGNATURE));
    EXPECT_EQ(fixed.dwFileVersionMS, (3u << 16) | 1u);
    EXPECT_EQ(fixed.dwFileVersionLS, (4u << 16) | 15u);
    EXPECT_EQ(fixed.dwProductVersionMS, (3u << 16) | 1u);

    ASSERT_TRUE(VerQueryValueA(block.data(), "\\VarFileInfo\\Translation", &value, &length));
    ASSERT_EQ(length, 4u);
    WORD translation[2];
    std::memcpy(translation, value, 4);
    EXPECT_EQ(translation[0], 0x409);
    EXPECT_EQ(translation[1], 1252);

    ASSERT_TRUE(VerQueryValueA(block.data(), "\\StringFileInfo\\040904E4\\FileVersion", &value, &length));
    EXPECT_STREQ(static_cast<const char*>(value), "3.1.4.15");
    EXPECT_EQ(length, 9u) << "characters with the terminator";
    ASSERT_TRUE(VerQueryValueA(block.data(), "\\StringFileInfo\\040904e4\\CompanyName", &value, &length));
    EXPECT_STREQ(static_cast<const char*>(value), "Caf\xe9 Modules") << "in the ANSI code page";

    EXPECT_FALSE(VerQueryValueA(block.data(), "\\StringFileInfo\\040904e4\\Missing", &value, &length));
    EXPECT_FALSE(VerQueryValueA(block.data(), "\\NoSuchBlock", &value, &length));
}

TEST(FileVersion, TheWideCallsReadTheSameBlockAndAnswerTextsWhereTheyLie) {
    const DWORD size = GetFileVersionInfoSizeW(u"modtest.dll", nullptr);
    ASSERT_EQ(size, GetFileVersionInfoSizeA("modtest.dll", nullptr));
    std::vector<BYTE> block(size);
    ASSERT_TRUE(GetFileVersionInfoW(u"modtest.dll", 0, size, block.data()));
    void* value = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueW(block.data(), u"\\", &value, &length));
    ASSERT_EQ(length, sizeof(VS_FIXEDFILEINFO));
    VS_FIXEDFILEINFO fixed;
    std::memcpy(&fixed, value, sizeof fixed);
    EXPECT_EQ(fixed.dwFileVersionLS, (4u << 16) | 15u);
    ASSERT_TRUE(VerQueryValueW(block.data(), u"\\VarFileInfo\\Translation", &value, &length));
    EXPECT_EQ(length, 4u);
    ASSERT_TRUE(VerQueryValueW(block.data(), u"\\StringFileInfo\\040904e4\\CompanyName", &value, &length));
    EXPECT_EQ(std::u16string(static_cast<const char16_t*>(value)), u"Caf\u00e9 Modules");
    EXPECT_EQ(length, 13u) << "characters with the terminator";
    const BYTE* at = static_cast<const BYTE*>(value);
    EXPECT_TRUE(at > block.data() && at + length * 2 <= block.data() + size / 2) << "inside the block itself";
    EXPECT_FALSE(VerQueryValueW(block.data(), u"\\NoSuchBlock", &value, &length));
    EXPECT_EQ(GetFileVersionInfoSizeW(u"modfail.dll", nullptr), 0u);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_RESOURCE_TYPE_NOT_FOUND));
    BYTE small[64];
    EXPECT_FALSE(GetFileVersionInfoW(u"modfail.dll", 0, sizeof small, small));
}

TEST(FileVersion, AModuleWithoutAVersionResourceHasNone) {
    DWORD handle = 0;
    EXPECT_EQ(GetFileVersionInfoSizeA("modfail.dll", &handle), 0u);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_RESOURCE_TYPE_NOT_FOUND));
    EXPECT_EQ(GetFileVersionInfoSizeA("no-such-module.dll", &handle), 0u);
    BYTE block[64];
    EXPECT_FALSE(GetFileVersionInfoA("modfail.dll", 0, sizeof block, block));
}

}  // namespace
