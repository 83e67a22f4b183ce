// The ANSI forms: names and string data through the ANSI code page, other data untouched.
#include <cstdlib>

#include "reg_test_util.h"

using namespace regtest;

namespace {

using RegAnsi = ScratchKey;

struct AnsiCase {
    const char* label;
    DWORD type;
    std::string ansi;  // the bytes an ANSI caller gives and gets back
    Bytes stored;      // what the wide side sees
};
void PrintTo(const AnsiCase& c, std::ostream* os) { *os << c.label; }

const AnsiCase kCases[] = {
    {"sz_terminated", REG_SZ, std::string("na\xEFve\0", 6), wbytes(u"naïve")},
    {"sz_unterminated", REG_SZ, "na\xEFve", wbytes(u"naïve", false)},
    {"expand_sz", REG_EXPAND_SZ, std::string("%TEMP%\\\xE9\0", 9), wbytes(u"%TEMP%\\é")},
    {"multi_sz", REG_MULTI_SZ, std::string("\xC0\0b\0\0", 5), wbytes(std::u16string(u"À\0b\0", 4))},
    {"binary_untouched", REG_BINARY, "\xE9\x01", {0xE9, 0x01}},
};

class RegAnsiData : public ScratchKey, public ::testing::WithParamInterface<AnsiCase> {};

TEST_P(RegAnsiData, ConvertsStringDataBothWays) {
    const AnsiCase& c = GetParam();
    ASSERT_EQ(RegSetValueExA(key, "Caf\xE9", 0, c.type, reinterpret_cast<const BYTE*>(c.ansi.data()),
                             DWORD(c.ansi.size())),
              ERROR_SUCCESS);
    Bytes wide;
    DWORD type = 0;
    ASSERT_EQ(query(key, u"Café", &wide, &type), ERROR_SUCCESS);
    EXPECT_EQ(type, c.type);
    EXPECT_EQ(wide, c.stored);

    DWORD cb = 0;
    ASSERT_EQ(RegQueryValueExA(key, "CAF\xC9", nullptr, &type, nullptr, &cb), ERROR_SUCCESS);
    EXPECT_EQ(cb, c.ansi.size());
    char small[1];
    cb = 1;
    EXPECT_EQ(RegQueryValueExA(key, "caf\xE9", nullptr, nullptr, reinterpret_cast<BYTE*>(small), &cb),
              ERROR_MORE_DATA);
    EXPECT_EQ(cb, c.ansi.size());
    std::string back(c.ansi.size() + 4, '\x55');
    cb = DWORD(back.size());
    ASSERT_EQ(RegQueryValueExA(key, "Caf\xE9", nullptr, &type, reinterpret_cast<BYTE*>(back.data()), &cb),
              ERROR_SUCCESS);
    back.resize(cb);
    EXPECT_EQ(back, c.ansi);

    char name[8];
    DWORD cch = sizeof(name);
    std::string data(c.ansi.size(), '\0');
    cb = DWORD(data.size());
    ASSERT_EQ(RegEnumValueA(key, 0, name, &cch, nullptr, &type, reinterpret_cast<BYTE*>(data.data()), &cb),
              ERROR_SUCCESS);
    EXPECT_EQ(std::string(name, cch), "Caf\xE9");
    EXPECT_EQ(data, c.ansi);
}

INSTANTIATE_TEST_SUITE_P(RegAnsiTypes, RegAnsiData, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(RegAnsi, KeyCallsConvertNames) {
    HKEY h = nullptr;
    DWORD disp = 0;
    ASSERT_EQ(RegCreateKeyExA(key, "Sch\xFCssel\\Unter", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &h, &disp),
              ERROR_SUCCESS);
    EXPECT_EQ(disp, DWORD(REG_CREATED_NEW_KEY));
    RegCloseKey(h);
    EXPECT_TRUE(exists(key, u"SCHÜSSEL\\unter"));
    ASSERT_EQ(RegOpenKeyExA(key, "sch\xDCssel", 0, KEY_READ, &h), ERROR_SUCCESS);
    RegCloseKey(h);

    char name[16];
    DWORD cch = sizeof(name);
    FILETIME ft{};
    ASSERT_EQ(RegEnumKeyExA(key, 0, name, &cch, nullptr, nullptr, nullptr, &ft), ERROR_SUCCESS);
    EXPECT_EQ(std::string(name, cch), "Sch\xFCssel");
    EXPECT_NE(ft.dwHighDateTime, 0u);
    cch = 8;  // "Schüssel" needs nine with its terminator
    EXPECT_EQ(RegEnumKeyExA(key, 0, name, &cch, nullptr, nullptr, nullptr, nullptr), ERROR_MORE_DATA);

    EXPECT_EQ(RegDeleteKeyA(key, "Sch\xFCssel"), ERROR_ACCESS_DENIED);
    ASSERT_EQ(RegDeleteKeyA(key, "Sch\xFCssel\\Unter"), ERROR_SUCCESS);
    ASSERT_EQ(RegDeleteKeyA(key, "SCH\xDCSSEL"), ERROR_SUCCESS);
    EXPECT_FALSE(exists(key, u"Schüssel"));
    // The tree goes whole by its converted name.
    ASSERT_EQ(RegCreateKeyExA(key, "Sch\xFCssel\\Unter", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &h, nullptr),
              ERROR_SUCCESS);
    RegCloseKey(h);
    ASSERT_EQ(RegDeleteTreeA(key, "SCH\xDCSSEL"), ERROR_SUCCESS);
    EXPECT_FALSE(exists(key, u"Schüssel"));

    ASSERT_EQ(RegSetValueExA(key, "V\xE4lue", 0, REG_DWORD, dwordBytes(3).data(), 4), ERROR_SUCCESS);
    ASSERT_EQ(RegDeleteValueA(key, "V\xC4LUE"), ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteValueA(key, "V\xC4LUE"), ERROR_FILE_NOT_FOUND);
}

TEST_F(RegAnsi, QueryInfoMeasuresNamesInTheCodePage) {
    setenv("M714E_ACP", "932", 1);
    HKEY h = sub(u"日本語");  // three characters, six bytes in the Japanese page
    RegCloseKey(h);
    ASSERT_EQ(set(key, u"名前", REG_SZ, wbytes(u"値")), ERROR_SUCCESS);
    DWORD maxSubW = 0, maxSubA = 0, maxNameW = 0, maxNameA = 0, maxData = 0, subkeys = 0, values = 0;
    ASSERT_EQ(RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, nullptr, &maxSubW, nullptr, nullptr, &maxNameW,
                               nullptr, nullptr, nullptr),
              ERROR_SUCCESS);
    ASSERT_EQ(RegQueryInfoKeyA(key, nullptr, nullptr, nullptr, &subkeys, &maxSubA, nullptr, &values, &maxNameA,
                               &maxData, nullptr, nullptr),
              ERROR_SUCCESS);
    EXPECT_EQ(maxSubW, 3u);
    EXPECT_EQ(maxSubA, 6u);
    EXPECT_EQ(maxNameW, 2u);
    EXPECT_EQ(maxNameA, 4u);
    EXPECT_EQ(subkeys, 1u);
    EXPECT_EQ(values, 1u);
    EXPECT_GE(maxData, 3u);  // the ANSI string with its terminator fits

    char data[8];
    DWORD cb = sizeof(data);
    ASSERT_EQ(RegQueryValueExA(key, "\x96\xBC\x91\x4F", nullptr, nullptr, reinterpret_cast<BYTE*>(data), &cb),
              ERROR_SUCCESS);
    EXPECT_EQ(std::string(data, cb), std::string("\x92\x6C\0", 3));
}

}  // namespace
