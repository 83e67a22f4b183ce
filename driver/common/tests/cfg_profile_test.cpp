// Configuration file profiles from small INI files in the test's host root.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "cfg_profile.h"
#include "drvmem.h"

namespace fs = std::filesystem;

namespace {

const WCHAR kPath[] = u"C:\\drv\\M714E.cfg";

void write(const std::string& text) {
    fs::path dir = fs::path(std::getenv("M714E_HOST_ROOT")) / "drive_c/drv";
    fs::create_directories(dir);
    std::ofstream(dir / "M714E.cfg", std::ios::binary) << text;
}

CfgProfile* load(LPCWSTR model) {
    return CfgProfile_Load(model, kPath, kCfgProfileKeys, kCfgProfileKeyCount, kCfgSymbols, kCfgSymbolCount,
                           kCfgSwitchKeys, kCfgSwitchKeyCount);
}

const CfgItem* item(const CfgProfile* p, WORD id) {
    for (WORD i = 0; i < p->itemCount; ++i)
        if (p->items[i].functionId == id) return &p->items[i];
    return nullptr;
}

TEST(CfgValues, SymbolsAndLeadingDigits) {
    struct Case {
        const char16_t* text;
        bool ok;
        INT32 value;
    } cases[] = {{u"on", true, 1},     {u"DIMOUT", true, 1}, {u"FinisherA", true, 10}, {u"12abc", true, 12},
                 {u"0", true, 0},      {u"-3", false, 0},    {u"abc", false, 0},       {u"", false, 0},
                 {u"option7", true, 7}};
    for (const Case& c : cases) {
        INT32 v = -99;
        EXPECT_EQ(Cfg_ParseValue(c.text, kCfgSymbols, kCfgSymbolCount, &v), c.ok) << std::u16string(c.text).size();
        if (c.ok) {
            EXPECT_EQ(v, c.value);
        }
    }
}

TEST(CfgSections, ModelNameSelectsItsSectionOrDefault) {
    write("[default]\nCOMMENT=fallback\n[x_100_ps_2]\nCOMMENT=model\n");
    DWORD size = File_GetSize(kPath);
    ASSERT_GT(size, 0u);
    WCHAR* s = Cfg_ResolveSection(kPath, size, u"X-100 PS/2");
    EXPECT_EQ(std::u16string(s), u"X_100_PS_2");
    Mem_Free(s);
    s = Cfg_ResolveSection(kPath, size, u"Y-200");
    EXPECT_EQ(std::u16string(s), u"default");
    Mem_Free(s);
    WCHAR* comment = Cfg_GetString(u"X-100 PS/2", kPath, u"COMMENT");
    EXPECT_EQ(std::u16string(comment), u"model");
    Mem_Free(comment);
    EXPECT_EQ(Cfg_GetString(u"X-100 PS/2", kPath, u"MISSING"), nullptr);
    EXPECT_EQ(Cfg_HasSection(kPath, u"DEFAULT"), 1);
    EXPECT_EQ(Cfg_HasSection(kPath, u"DME,1"), 0);
}

TEST(CfgSections, FindNthFirstAndLast) {
    const WCHAR section[] = u"a.x=1\0b=2\0a.x=3\0a.x=\0";
    WCHAR* v = nullptr;
    EXPECT_EQ(CfgSection_FindNth(1, 0, section, u"A.X=", &v), 1);
    EXPECT_EQ(std::u16string(v), u"1");
    Mem_Free(v);
    v = nullptr;
    EXPECT_EQ(CfgSection_FindNth(1, 1, section, u"a.x=", &v), 3);  // the empty line 4 does not count
    EXPECT_EQ(std::u16string(v), u"3");
    EXPECT_EQ(CfgSection_FindNth(1, 0, section, u"a.x=", &v), 0);  // output already set
    Mem_Free(v);
    v = nullptr;
    EXPECT_EQ(CfgSection_FindNth(2, 0, section, u"a.x=", &v), 3);
    Mem_Free(v);
    v = nullptr;
    EXPECT_EQ(CfgSection_FindNth(0, 0, section, u"a.x=", &v), 0);
    WCHAR* key = Cfg_MakeKey(u"staple", u"default");
    EXPECT_EQ(std::u16string(key), u"staple.default=");
    Mem_Free(key);
}

TEST(CfgProfileLoad, ItemsFlagsAndSwitches) {
    write("[M714e_Series]\n"
          "staple.enforced=2\nstaple.default=3\nstaple.display=dimout\n"
          "duplex.display=show\n"
          "ColorMode.default=gray\n"
          "punch.default=junk\n"
          "JobType.display=bogus\n"
          "MONOCOLOR_PRINT=on\nSECURE_PRINT=x\nLOG=3\n"
          "[default]\nbanner.enforced=1\n");
    CfgProfile* p = load(u"M714e Series");
    ASSERT_NE(p, nullptr);
    const CfgItem* staple = item(p, 320);
    ASSERT_NE(staple, nullptr);
    EXPECT_EQ(staple->value, 2);
    EXPECT_EQ(staple->flags, kCfgEnforced | kCfgDimout);
    const CfgItem* duplex = item(p, 16);
    ASSERT_NE(duplex, nullptr);
    EXPECT_EQ(duplex->value, 0);
    EXPECT_EQ(duplex->flags, kCfgShow);
    EXPECT_EQ(item(p, 270)->value, 1);
    EXPECT_EQ(item(p, 341)->flags, kCfgDefault);  // unparsable value: 0 but the flag stays
    EXPECT_EQ(item(p, 341)->value, 0);
    EXPECT_EQ(item(p, 334), nullptr);
    EXPECT_EQ(item(p, 332), nullptr);  // only in the default section
    // In reverse table order: duplex (row 4) after staple (row 6) and punch (row 7).
    ASSERT_EQ(p->itemCount, 4);
    EXPECT_EQ(p->items[0].functionId, 341);
    EXPECT_EQ(p->items[3].functionId, 270);
    ASSERT_EQ(p->switchCount, 2);
    EXPECT_EQ(p->switches[0].switchId, 999);
    EXPECT_EQ(p->switches[0].value, 3);
    EXPECT_EQ(p->switches[1].switchId, 1);
    EXPECT_EQ(p->switches[1].value, 1);
    EXPECT_EQ(CfgProfile_Free(p), 1);

    p = load(u"Other");
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(p->itemCount, 1);
    EXPECT_EQ(p->items[0].functionId, 332);
    CfgProfile_Free(p);
}

TEST(CfgProfileLoad, MissingOrEmptyFileGivesNone) {
    EXPECT_EQ(load(u"M714e"), nullptr);
    write("");
    EXPECT_EQ(load(u"M714e"), nullptr);
    EXPECT_EQ(CfgProfile_Free(nullptr), 1);
}

TEST(CfgProfileLoad, LongValuesAndPrefixes) {
    std::string longValue(40, '7');
    write("[default]\nfonttype.default=" + longValue + "\n");
    DWORD size = File_GetSize(kPath);
    WCHAR* section = Cfg_ReadSection(kPath, u"default");
    ASSERT_NE(section, nullptr);
    WCHAR value[33];
    ASSERT_TRUE(CfgSection_FindKey(section, u"fonttype.default=", value));
    EXPECT_EQ(std::u16string(value).size(), 31u);
    std::u16string tooLong(47, u'k');
    EXPECT_FALSE(CfgSection_FindKey(section, tooLong.c_str(), value));
    Mem_Free(section);
    EXPECT_GT(size, 0u);
}

}  // namespace
