// The menu settings as the user's registry holds them: each value in range, out of range, of
// the wrong type or size, and absent, with the defaults that follow the language; the feeder's
// choice of paper and count, and the fixed-point form of the resolution.
#include <twain.h>
#include <windows.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "menu_settings.h"
#include "scandock_fixture.h"
#include "scandock_strings.h"

namespace m714e::test {
namespace {

using scandock::MenuSettingsRecord;

constexpr char kKey[] = "Software\\Corvane\\M714e\\TwainDriver\\MenuSettings";

struct Value {
    std::string name;
    DWORD type;
    std::string bytes;
};
Value number(const std::string& name, DWORD v) {
    return {name, REG_DWORD, std::string(reinterpret_cast<const char*>(&v), sizeof v)};
}
Value textValue(const std::string& name, const std::string& v, DWORD type = REG_SZ) {
    return {name, type, v + std::string(1, '\0')};
}

class MenuSettings : public LanguageFiles {
protected:
    void TearDown() override {
        RegDeleteTreeA(HKEY_CURRENT_USER, kKey);
        RegDeleteKeyA(HKEY_CURRENT_USER, kKey);
        LanguageFiles::TearDown();
    }
    // The record read with the key holding exactly `values` (no key at all for none when
    // `withKey` is false).
    MenuSettingsRecord read(const std::vector<Value>& values, bool withKey = true) {
        RegDeleteTreeA(HKEY_CURRENT_USER, kKey);
        RegDeleteKeyA(HKEY_CURRENT_USER, kKey);
        if (withKey) {
            HKEY key = nullptr;
            EXPECT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, kKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
                      ERROR_SUCCESS);
            for (const Value& v : values)
                EXPECT_EQ(RegSetValueExA(key, v.name.c_str(), 0, v.type, reinterpret_cast<const BYTE*>(v.bytes.data()),
                                         DWORD(v.bytes.size())),
                          ERROR_SUCCESS);
            RegCloseKey(key);
        }
        MenuSettingsRecord record;
        std::memset(&record, 0x5A, sizeof record);
        EXPECT_TRUE(scandock::ReadMenuSettings(program, record));
        return record;
    }
    static std::string documents() { return "C:\\Users\\" + plat::toUtf8(plat::hostUserName()) + "\\Documents"; }
};

void expectRecord(const MenuSettingsRecord& got, const MenuSettingsRecord& want) {
    EXPECT_EQ(got.scanType, want.scanType);
    EXPECT_EQ(got.colorMode, want.colorMode);
    EXPECT_EQ(got.resolution, want.resolution);
    EXPECT_EQ(got.paperSize, want.paperSize);
    EXPECT_STREQ(got.outputFolder, want.outputFolder);
    EXPECT_EQ(got.openApplication, want.openApplication);
}

MenuSettingsRecord record(INT32 scanType, INT32 colorMode, INT32 resolution, INT32 paperSize, const std::string& folder,
                          INT32 open) {
    MenuSettingsRecord r{scanType, colorMode, resolution, paperSize, {}, open};
    std::strncpy(r.outputFolder, folder.c_str(), sizeof r.outputFolder - 1);
    return r;
}

TEST_F(MenuSettings, WithoutTheKeyTheDefaultsFollowTheLanguage) {
    ASSERT_FALSE(LocaleStrings::Init(program));
    ASSERT_EQ(LocaleStrings::LanguageCode(), "jpn");
    expectRecord(read({}, false), record(0, 0, 300, 0, documents(), 0));
    expectRecord(read({}), record(0, 0, 300, 0, documents(), 0));  // an empty key
    EXPECT_TRUE(fs::is_directory(hostOf(documents()))) << "the documents folder is made";

    LocaleStrings::DeleteExtractedFile();
    put(locale("scandock.enu"), iniOf({{IDS_DISPLAY_NAME, "English"}}));
    ASSERT_TRUE(LocaleStrings::Init(program));
    expectRecord(read({}, false), record(0, 0, 300, 3, documents(), 0));
}

TEST_F(MenuSettings, EachValueInRangeIsKeptAndOutsideItGivesItsFallBack) {
    ASSERT_FALSE(LocaleStrings::Init(program));
    struct Case {
        Value value;
        INT32 MenuSettingsRecord::*field;
        INT32 expected;
    };
    const Case cases[] = {
        {number("Scan type", 1), &MenuSettingsRecord::scanType, 1},
        {number("Scan type", 2), &MenuSettingsRecord::scanType, 0},
        {number("Scan type", DWORD(-1)), &MenuSettingsRecord::scanType, 0},
        {number("Color mode", 3), &MenuSettingsRecord::colorMode, 3},
        {number("Color mode", 4), &MenuSettingsRecord::colorMode, 0},
        {number("Resolution", 75), &MenuSettingsRecord::resolution, 75},
        {number("Resolution", 600), &MenuSettingsRecord::resolution, 600},
        {number("Resolution", 250), &MenuSettingsRecord::resolution, 300},
        {number("Resolution", 0), &MenuSettingsRecord::resolution, 300},
        {number("Paper size", 6), &MenuSettingsRecord::paperSize, 6},
        {number("Paper size", 7), &MenuSettingsRecord::paperSize, 0},
        {number("Paper size", 2), &MenuSettingsRecord::paperSize, 2},
        {number("Open application", 5), &MenuSettingsRecord::openApplication, 5},
        // Other types and sizes count as absent: the default stays.
        {textValue("Resolution", "75"), &MenuSettingsRecord::resolution, 300},
        {{"Color mode", REG_QWORD, std::string("\x01\0\0\0\0\0\0\0", 8)}, &MenuSettingsRecord::colorMode, 0},
        {{"Scan type", REG_BINARY, std::string("\x01\0\0\0", 4)}, &MenuSettingsRecord::scanType, 0},
        {{"Open application", REG_DWORD, std::string("\x01\0", 2)}, &MenuSettingsRecord::openApplication, 0},
        {{"Paper size", REG_DWORD_BIG_ENDIAN, std::string("\0\0\0\x02", 4)}, &MenuSettingsRecord::paperSize, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value.name + " of " + std::to_string(c.value.bytes.size()) + " bytes, type " +
                     std::to_string(c.value.type));
        const MenuSettingsRecord got = read({c.value});
        EXPECT_EQ(got.*c.field, c.expected);
        MenuSettingsRecord others = record(0, 0, 300, 0, documents(), 0);
        others.*c.field = got.*c.field;
        expectRecord(got, others);
    }
}

TEST_F(MenuSettings, TheOutputFolderCountsOnlyAsATerminatedTextThatFits) {
    ASSERT_FALSE(LocaleStrings::Init(program));
    const std::string longest = "D:\\" + std::string(MAX_PATH - 4, 'f');
    struct Case {
        Value value;
        std::string folder;
    };
    const Case cases[] = {
        {textValue("Output folder", "D:\\Scans"), "D:\\Scans"},
        {textValue("Output folder", longest), longest},
        {textValue("Output folder", longest + "g"), documents()},
        {textValue("Output folder", "%USERPROFILE%", REG_EXPAND_SZ), documents()},
        {{"Output folder", REG_SZ, "D:\\Open"}, documents()},
        {{"Output folder", REG_SZ, std::string("D:\\A\0B\0", 7)}, documents()},
        {{"Output folder", REG_SZ, ""}, documents()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value.bytes.substr(0, 20) + " (" + std::to_string(c.value.bytes.size()) + " bytes)");
        expectRecord(read({c.value}), record(0, 0, 300, 0, c.folder, 0));
    }
}

TEST_F(MenuSettings, TheLanguageFileNamesTheKeyAndItsValues) {
    put(locale("scandock.enu"),
        iniOf({{IDS_MENU_SETTINGS_KEY, "Software\\\\Other"}, {IDS_RESOLUTION, "Dots"}}));
    ASSERT_TRUE(LocaleStrings::Init(program));
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Other", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                              nullptr),
              ERROR_SUCCESS);
    const DWORD dots = 150, mode = 1;
    RegSetValueExA(key, "Dots", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&dots), sizeof dots);
    RegSetValueExA(key, "Color mode", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&mode), sizeof mode);
    RegCloseKey(key);
    MenuSettingsRecord got{};
    ASSERT_TRUE(scandock::ReadMenuSettings(program, got));
    RegDeleteKeyA(HKEY_CURRENT_USER, "Software\\Other");
    expectRecord(got, record(0, 1, 150, 3, documents(), 0));
}

TEST_F(MenuSettings, AFolderExistsWithAnyNumberOfTrailingBackslashes) {
    fs::create_directories(plat::hostRoot() / "drive_c" / "Scans" / "Today");
    put(plat::hostRoot() / "drive_c" / "Scans" / "page.jpg", "x");
    struct Case {
        const char* path;
        bool exists;
    };
    for (const Case& c : {Case{"C:\\Scans", true}, Case{"C:\\Scans\\", true}, Case{"C:\\Scans\\\\\\", true},
                          Case{"c:\\scans\\today", true}, Case{"C:\\", true}, Case{"C:", true},
                          Case{"C:\\Scans\\page.jpg", false}, Case{"C:\\Scans\\Tomorrow", false}})
        EXPECT_EQ(scandock::FolderExists(c.path), c.exists) << c.path;
}

TEST(FeederChoice, ALoadedFeederTakesEverySheetAndTheGlassAFixedSize) {
    struct Case {
        bool loaded;
        TW_INT32 count;
        INT32 paper;
        scandock::FeederChoice want;
    };
    const Case cases[] = {
        {true, 1, 6, {1, -1, 6}},  {true, -1, 0, {1, -1, 0}}, {false, 1, 6, {0, 1, 4}},
        {false, -1, 5, {0, -1, 5}}, {false, 1, 0, {0, 1, 0}},
    };
    for (const Case& c : cases) {
        const scandock::FeederChoice got = scandock::ChooseFeeder(c.loaded, c.count, c.paper);
        EXPECT_EQ(got.feederUse, c.want.feederUse) << c.loaded << " " << c.paper;
        EXPECT_EQ(got.transferCount, c.want.transferCount) << c.loaded << " " << c.paper;
        EXPECT_EQ(got.paperSize, c.want.paperSize) << c.loaded << " " << c.paper;
        EXPECT_EQ(scandock::kFeederEnabled[got.feederUse], c.loaded ? TRUE : FALSE);
    }
}

TEST(FloatToFix32, HalvesRoundAwayFromZero) {
    struct Case {
        double value;
        TW_INT16 whole;
        TW_UINT16 frac;
    };
    const Case cases[] = {
        {300.0, 300, 0},  {0.5, 0, 32768},       {-0.5, -1, 32768},    {75.0, 75, 0},
        {-1.0, -1, 0},    {1.0 / 65536, 0, 1},   {-1.0 / 65536, -1, 65535}, {0.0, 0, 0},
        {32767.5, 32767, 32768},
    };
    for (const Case& c : cases) {
        const TW_FIX32 got = scandock::FloatToFix32(c.value);
        EXPECT_EQ(got.Whole, c.whole) << c.value;
        EXPECT_EQ(got.Frac, c.frac) << c.value;
    }
}

}  // namespace
}  // namespace m714e::test
