// Code-page conversions, version probes against the host's version setting, settings by type
// and the applicability rules of settings.
#include <gtest/gtest.h>

#include "test_child.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "dmatable.h"
#include "drvdma.h"
#include "module_attach.h"
#include "module_paths.h"
#include "drvmem.h"
#include "drvservices.h"
#include "settings_fixture.h"

namespace {

// Three double-byte characters of code page 932: "日本語".
const char kSjis[] = "\x93\xfa\x96\x7b\x8c\xea";

TEST(CodePages, ValidFallsBackToAnsi) {
    EXPECT_EQ(CodePage_Valid(0), GetACP());
    EXPECT_EQ(CodePage_Valid(65001), 65001u);
    EXPECT_EQ(CodePage_Valid(932), 932u);
    EXPECT_EQ(CodePage_Valid(12345), GetACP());
}

TEST(CodePages, DoubleByteTextCountsCharacters) {
    EXPECT_EQ(Text_MultiByteToWide(932, nullptr, kSjis, 0), 3);
    WCHAR out[4] = {1, 1, 1, 1};
    EXPECT_EQ(Text_MultiByteToWide(932, out, kSjis, 4), 3);
    EXPECT_EQ(std::u16string(out), u"\u65e5\u672c\u8a9e");
    EXPECT_EQ(Text_MultiByteToWide(932, out, kSjis, 3), 0);  // no room for the terminator

    int count = 0;
    WCHAR* copy = Text_MultiByteToWideNew(932, kSjis, &count);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(std::u16string(copy), u"\u65e5\u672c\u8a9e");
    Mem_Free(copy);
}

TEST(CodePages, WideToAnsiMeasuresAndConverts) {
    struct Case {
        UINT codePage;
        const char16_t* text;
        const char* bytes;
    } cases[] = {
        {932, u"\u65e5\u672c\u8a9e", kSjis},
        {932, u"A\uff71", "A\xb1"},             // half-width katakana is one byte
        {1252, u"caf\u00e9 \u20ac", "caf\xe9 \x80"},
        {65001, u"\u00e9", "\xc3\xa9"},
    };
    for (const Case& c : cases) {
        int size = int(std::strlen(c.bytes));
        EXPECT_EQ(Text_ToAnsiBuffer(c.codePage, c.text, nullptr, 0), size + 1) << c.codePage;
        char out[16];
        std::memset(out, 'x', sizeof out);
        EXPECT_EQ(Text_ToAnsiBuffer(c.codePage, c.text, out, 16), size + 1);
        EXPECT_STREQ(out, c.bytes);
        EXPECT_EQ(Text_ToAnsiBuffer(c.codePage, c.text, out, size), 0);  // too small: nothing
        char* copy = Text_WideToMultiByteNew(c.codePage, c.text);
        ASSERT_NE(copy, nullptr);
        EXPECT_STREQ(copy, c.bytes);
        Mem_Free(copy);
    }
    EXPECT_EQ(Text_ToAnsiBuffer(1252, u"a", nullptr, 4), 0);
    EXPECT_EQ(Text_ToAnsiBuffer(1252, u"a", nullptr, -1), 0);
}

TEST(CodePages, Utf8KeepsSurrogatePairs) {
    int size = 0;
    char* text = Text_WideToUtf8New(u"a\U0001F600", &size);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(size, 6);
    EXPECT_STREQ(text, "a\xf0\x9f\x98\x80");
    Mem_Free(text);

    // The ANSI code page of the host (1252 unless set otherwise).
    if (GetACP() == 1252) {
        char* utf8 = Text_AnsiToUtf8New("\xe9", &size);
        ASSERT_NE(utf8, nullptr);
        EXPECT_STREQ(utf8, "\xc3\xa9");
        EXPECT_EQ(size, 3);
        Mem_Free(utf8);
    }
}

// Each case runs in its own process, so the version setting holds for all its questions.
struct VersionCase {
    const char* setting;
    int platformResult;
    WORD platformCode;
    int classify;
    WORD classified;
    BOOL atLeast51, vista;
};

class Versions : public ::testing::TestWithParam<VersionCase> {};

// Two of the answers are kept for the life of the process, so each version is asked in a
// process of its own.
TEST_P(Versions, ProbesFollowTheHostVersion) {
    const VersionCase& c = GetParam();
    if (!m714e::test::isChild()) {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::vector<std::string> env;
        if (c.setting) env.push_back(std::string("M714E_WINVER=") + c.setting);
        pid_t child = m714e::test::spawnChild(std::string(info->test_suite_name()) + "." + info->name(), env);
        ASSERT_GT(child, 0);
        EXPECT_EQ(m714e::test::waitChild(child), 0);
        return;
    }
    if (c.setting) setenv("M714E_WINVER", c.setting, 1);
    WORD code = 0xFFFF;
    EXPECT_EQ(Os_GetPlatformCode(&code), c.platformResult);
    EXPECT_EQ(code, c.platformCode);
    WORD out = 0xAAAA;
    EXPECT_EQ(Version_Classify(&out), c.classify);
    EXPECT_EQ(out, c.classified);
    EXPECT_EQ(Env_GetCachedFlag(), c.atLeast51);
    EXPECT_EQ(Os_IsVistaOrLater(), c.vista);
}

INSTANTIATE_TEST_SUITE_P(Hosts, Versions,
                         ::testing::Values(VersionCase{nullptr, 1, 514, 1, 512, TRUE, TRUE},
                                           VersionCase{"5.1", 1, 514, 1, 512, TRUE, FALSE},
                                           VersionCase{"5.0", 1, 514, 1, 512, FALSE, FALSE},
                                           VersionCase{"4.0", 1, 513, 0, 0xAAAA, FALSE, FALSE},
                                           VersionCase{"3.51", 1, 512, 0, 0xAAAA, FALSE, FALSE},
                                           VersionCase{"4.0 9x", 1, 257, 0, 0xAAAA, FALSE, FALSE},
                                           VersionCase{"4.10 9x", 1, 258, 1, 512, FALSE, FALSE},
                                           VersionCase{"10.0", 1, 514, 1, 512, TRUE, TRUE}));

TEST(VersionAnswer, RejectsUnknownRecordSizes) {
    OSVERSIONINFOW info{};
    info.dwOSVersionInfoSize = 12;
    EXPECT_FALSE(GetVersionExW(&info));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INSUFFICIENT_BUFFER));
    OSVERSIONINFOEXW ex{};
    ex.dwOSVersionInfoSize = sizeof ex;
    ASSERT_TRUE(GetVersionExW(reinterpret_cast<OSVERSIONINFOW*>(&ex)));
    EXPECT_EQ(ex.dwMajorVersion, 6u);
    EXPECT_EQ(ex.dwPlatformId, DWORD(VER_PLATFORM_WIN32_NT));
    EXPECT_FALSE(VerifyVersionInfoW(&ex, 0, 0));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_BAD_ARGUMENTS));
}

using Settings = settings_fixture::Settings;

TEST_F(Settings, TypedSetterWritesTextsByAddress) {
    const WCHAR* owner = u"Job Owner";
    ASSERT_EQ(DrvDmaSetTypedV(dm.get(), pd.get(), 374, kDmaKindText, owner), kDmaOk);
    EXPECT_EQ(std::u16string(reinterpret_cast<const WCHAR*>(DrvDmaGetNumber(dm.get(), pd.get(), 374, kDmaKindText))),
              u"Job Owner");
    EXPECT_NE(DrvDmaSetTypedV(dm.get(), pd.get(), 7, kDmaKindByte, 2), kDmaOk);  // not the setting's kind
}

TEST_F(Settings, FinishingChoicesApplyOnlyUnderTheirOutput) {
    set(0x125, 2);
    set(0x10E, 2);
    set(0x116, 5);
    EXPECT_EQ(Setting_GetEffective(dm.get(), pd.get(), 0x116), 5);
    set(0x10E, 1);
    EXPECT_EQ(Setting_GetEffective(dm.get(), pd.get(), 0x116), 0);
    set(0x10E, 2);
    set(0x125, 3);
    EXPECT_EQ(Setting_GetEffective(dm.get(), pd.get(), 0x116), 0);
    set(0x125, 4);
    EXPECT_EQ(Setting_GetEffective(dm.get(), pd.get(), 0x116), 5);

    set(0x51B, 1);
    set(0x10F, 8);
    EXPECT_EQ(Setting_GetEffective(dm.get(), pd.get(), 0x51B), 1);
    set(0x10F, 7);
    EXPECT_EQ(Setting_GetEffective(dm.get(), pd.get(), 0x51B), 0);

    set(7, 2);  // always applies
    EXPECT_EQ(Setting_GetEffective(dm.get(), pd.get(), 7), 2);
}

TEST_F(Settings, QualityAndPairedRules) {
    set(0x15A, 1);
    set(20, 1200);
    EXPECT_EQ(Setting_GetEffective(dm.get(), pd.get(), 0x15A), 0);
    set(20, 600);
    EXPECT_EQ(Setting_GetEffective(dm.get(), pd.get(), 0x15A), 1);

    set(0x150, 1);
    EXPECT_EQ(Setting_GetEffective(dm.get(), pd.get(), 0x200D), 0x1010802);
}

TEST_F(Settings, UnreadableSettingsFail) {
    EXPECT_EQ(Setting_GetEffective(dm.get(), pd.get(), 0x7FFF), -1);
    WORD type = 0;
    INT32 size = 0;
    EXPECT_EQ(Setting_GetEffectiveEx(0x116, dm.get(), pd.get(), &type, &size, nullptr), 3);
}

TEST(Process, AdministratorByTheHostSetting) {
    const struct {
        const char* setting;
        int admin;
    } cases[] = {{"1", 1}, {"filtered", 0}, {"0", 0}};  // a group for deny only is no administrator
    for (const auto& c : cases) {
        setenv("M714E_ADMIN", c.setting, 1);
        EXPECT_EQ(Token_IsAdmin(), c.admin) << c.setting;
    }
    unsetenv("M714E_ADMIN");
    EXPECT_EQ(Token_IsAdmin(), 1);
}

TEST(Files, MappedReadOutlivesTheHandles) {
    const std::filesystem::path dir = std::filesystem::path(std::getenv("M714E_HOST_ROOT")) / "drive_c";
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "forms.bin", std::ios::binary) << std::string("FORM\0data", 9);
    std::ofstream(dir / "empty.bin", std::ios::binary);
    FileMapping record{};
    const BYTE* view = nullptr;
    DWORD size = 0;
    ASSERT_EQ(File_MapRead(u"C:\\forms.bin", &record, &view, &size), 1);
    EXPECT_EQ(size, 9u);
    EXPECT_EQ(record.view, view);
    // The handles are closed, but the view shares the file for reading only until it is unmapped.
    EXPECT_FALSE(File_Delete(u"C:\\forms.bin"));
    EXPECT_EQ(std::memcmp(view, "FORM\0data", 9), 0);
    File_Unmap(&record);
    EXPECT_EQ(record.view, nullptr);
    File_Unmap(&record);
    EXPECT_TRUE(File_Delete(u"C:\\forms.bin"));

    EXPECT_EQ(File_MapRead(u"C:\\forms.bin", &record, &view, nullptr), 0);  // gone
    EXPECT_EQ(File_MapRead(u"C:\\empty.bin", &record, &view, &size), 0);
    EXPECT_EQ(view, nullptr);
    EXPECT_EQ(File_MapRead(nullptr, &record, &view, &size), 0);
}

}  // namespace
