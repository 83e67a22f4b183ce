// Profile files of UTF-8 text read and written with wide text, checked against iconv and
// Python's configparser; and the calendar steps of XDateTime.
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "UTF8Ini.h"
#include "XDateTime.h"
#include "test_command.h"
#include "test_files.h"
#include "win/plat.h"

namespace {

using WString = std::basic_string<WCHAR>;

const WCHAR* const kFile = WTEXT("C:\\Work\\utf8.ini");

// Greek and Japanese text, outside every ANSI code page of Western Europe.
const WCHAR kGreek[] = {0x039A, 0x03B1, 0x03BB, 0x03B7, 0x03BC, 0x03AD, 0x03C1, 0x03B1, 0};
const WCHAR kJapanese[] = {0x65E5, 0x672C, 0x8A9E, 0x306E, 0x30C6, 0x30AD, 0x30B9, 0x30C8, 0};
const char kGreekUtf8[] = "\xCE\x9A\xCE\xB1\xCE\xBB\xCE\xB7\xCE\xBC\xCE\xAD\xCF\x81\xCE\xB1";
const char kJapaneseUtf8[] = "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\xE3\x81\xAE\xE3\x83\x86\xE3\x82\xAD\xE3\x82\xB9\xE3\x83\x88";

// The items of a null-separated list up to its second null.
std::vector<WString> items(const WCHAR* list) {
    std::vector<WString> out;
    for (const WCHAR* p = list; *p; p += WString(p).size() + 1) out.emplace_back(p);
    return out;
}

WString wide(const char* ascii) { return WString(ascii, ascii + std::char_traits<char>::length(ascii)); }

class Utf8IniTest : public ::testing::Test {
protected:
    void SetUp() override {
        path = plat::hostPath(kFile);
        std::filesystem::create_directories(path.parent_path());
        std::filesystem::remove(path);
    }
    void TearDown() override { std::filesystem::remove(path); }
    std::string bytes() const { return m714e::test::slurp(path); }

    UTF8Ini ini;
    std::filesystem::path path;
};

TEST_F(Utf8IniTest, TextOutsideTheAnsiPageRoundTripsAndIsStoredAsUtf8) {
    ASSERT_TRUE(ini.WritePrivateProfileStringW(kGreek, WTEXT("greek"), kGreek, kFile));
    ASSERT_TRUE(ini.WritePrivateProfileStringW(kGreek, kJapanese, kJapanese, kFile));
    WCHAR buffer[64];
    EXPECT_EQ(ini.GetPrivateProfileStringW(kGreek, WTEXT("greek"), nullptr, buffer, 64, kFile), 8u);
    EXPECT_EQ(WString(buffer), WString(kGreek));
    EXPECT_EQ(ini.GetPrivateProfileStringW(kGreek, kJapanese, nullptr, buffer, 64, kFile), 8u);
    EXPECT_EQ(WString(buffer), WString(kJapanese));
    const std::string expected = std::string("[") + kGreekUtf8 + "]\r\ngreek=" + kGreekUtf8 + "\r\n" + kJapaneseUtf8 +
                                 "=" + kJapaneseUtf8 + "\r\n";
    EXPECT_EQ(bytes(), expected);

    const auto iconv = m714e::test::runCommand("iconv -f UTF-8 -t UTF-8 '" + path.string() + "'");
    EXPECT_EQ(iconv.status, 0) << iconv.err;
    EXPECT_EQ(iconv.out, expected);
    const auto python = m714e::test::runCommand(
        "python3 -c 'import configparser,sys; c=configparser.ConfigParser(); c.optionxform=str; "
        "c.read(sys.argv[1], encoding=\"utf-8\"); "
        "[print(s, k, v, sep=\"|\") for s in c.sections() for k, v in c[s].items()]' '" +
        path.string() + "'");
    EXPECT_EQ(python.status, 0) << python.err;
    EXPECT_EQ(python.out, std::string(kGreekUtf8) + "|greek|" + kGreekUtf8 + "\n" + kGreekUtf8 + "|" + kJapaneseUtf8 +
                              "|" + kJapaneseUtf8 + "\n");
}

// A value cut to the caller's buffer keeps whole characters, however many bytes each takes.
TEST_F(Utf8IniTest, ValuesAreCutToTheBuffer) {
    const WCHAR ten[] = {'a', 0x03B1, 0x65E5, 'b', 0x03B2, 0x672C, 'c', 0x03B3, 0x8A9E, 'd', 0};
    ASSERT_TRUE(ini.WritePrivateProfileStringW(WTEXT("S"), WTEXT("k"), ten, kFile));
    struct Case {
        DWORD size;
        DWORD result;
    } cases[] = {{1, 0}, {2, 1}, {4, 3}, {10, 9}, {11, 10}, {64, 10}};
    for (const Case& c : cases) {
        std::vector<WCHAR> buffer(c.size + 1, 0x7777);
        EXPECT_EQ(ini.GetPrivateProfileStringW(WTEXT("S"), WTEXT("k"), nullptr, buffer.data(), c.size, kFile), c.result)
            << c.size;
        EXPECT_EQ(WString(buffer.data()), WString(ten, c.result)) << c.size;
        EXPECT_EQ(buffer[c.size], 0x7777) << "nothing past the buffer, size " << c.size;
    }
}

TEST_F(Utf8IniTest, MissingKeysGiveTheDefaultOrNothing) {
    ASSERT_TRUE(ini.WritePrivateProfileStringW(WTEXT("S"), WTEXT("k"), WTEXT("v"), kFile));
    WCHAR buffer[8] = {'x', 'x', 'x', 0};
    EXPECT_EQ(ini.GetPrivateProfileStringW(WTEXT("S"), WTEXT("other"), nullptr, buffer, 8, kFile), 0u);
    EXPECT_EQ(buffer[0], 0);
    EXPECT_EQ(ini.GetPrivateProfileStringW(WTEXT("S"), WTEXT("other"), kGreek, buffer, 8, kFile), 7u);
    EXPECT_EQ(WString(buffer), WString(kGreek, 7));
    EXPECT_EQ(ini.GetPrivateProfileStringW(WTEXT("S"), WTEXT("k"), nullptr, buffer, 8, kFile), 1u);
    EXPECT_EQ(WString(buffer), wide("v")) << "one character is UTF-8, not a guessed UTF-16 text";
    // Bytes that are no UTF-8 read as no value at all.
    m714e::test::put(path, "[S]\r\nk=\xE6\x97\r\n");
    EXPECT_EQ(ini.GetPrivateProfileStringW(WTEXT("S"), WTEXT("k"), nullptr, buffer, 8, kFile), 0u);
    EXPECT_EQ(buffer[0], 0);
    // Missing arguments leave the caller's buffer as it was.
    buffer[0] = 'q';
    EXPECT_EQ(ini.GetPrivateProfileStringW(nullptr, WTEXT("k"), nullptr, buffer, 8, kFile), 0u);
    EXPECT_EQ(ini.GetPrivateProfileStringW(WTEXT("S"), WTEXT("k"), nullptr, buffer, 0, kFile), 0u);
    EXPECT_EQ(ini.GetPrivateProfileStringW(WTEXT("S"), WTEXT("k"), nullptr, buffer, 8, nullptr), 0u);
    EXPECT_EQ(buffer[0], 'q');
    EXPECT_FALSE(ini.WritePrivateProfileStringW(nullptr, WTEXT("k"), WTEXT("v"), kFile));
}

TEST_F(Utf8IniTest, SectionsAndTheirNames) {
    std::vector<WCHAR> entries;
    for (const WString& e : {wide("one=1"), WString(kJapanese) + WCHAR('=') + kGreek, wide("three=3")}) {
        entries.insert(entries.end(), e.begin(), e.end());
        entries.push_back(0);
    }
    entries.push_back(0);
    ASSERT_TRUE(ini.WritePrivateProfileSectionW(kGreek, entries.data(), kFile));
    ASSERT_TRUE(ini.WritePrivateProfileStringW(WTEXT("Second"), WTEXT("k"), WTEXT("v"), kFile));

    WCHAR buffer[64];
    const DWORD copied = ini.GetPrivateProfileSectionW(kGreek, buffer, 64, kFile);
    EXPECT_EQ(copied, DWORD(entries.size() - 1));
    EXPECT_EQ(WString(buffer, copied + 1), WString(entries.data(), entries.size()));
    EXPECT_EQ(items(buffer), (std::vector<WString>{wide("one=1"), WString(kJapanese) + WCHAR('=') + kGreek, wide("three=3")}));
    // Entries that no longer fit, counted in characters, are left out whole.
    EXPECT_EQ(ini.GetPrivateProfileSectionW(kGreek, buffer, 25, kFile), 24u);
    EXPECT_EQ(items(buffer), (std::vector<WString>{wide("one=1"), WString(kJapanese) + WCHAR('=') + kGreek}));
    EXPECT_EQ(ini.GetPrivateProfileSectionW(kGreek, buffer, 24, kFile), 6u);
    EXPECT_EQ(items(buffer), (std::vector<WString>{wide("one=1")}));

    EXPECT_EQ(ini.GetPrivateProfileSectionNamesW(buffer, 64, kFile), 16u);
    EXPECT_EQ(items(buffer), (std::vector<WString>{kGreek, wide("Second")}));
    EXPECT_EQ(buffer[16], 0);

    ASSERT_TRUE(ini.WritePrivateProfileStringW(kGreek, nullptr, nullptr, kFile));
    EXPECT_EQ(ini.GetPrivateProfileSectionNamesW(buffer, 64, kFile), 7u);
    EXPECT_EQ(items(buffer), (std::vector<WString>{wide("Second")}));
    EXPECT_EQ(ini.GetPrivateProfileSectionW(kGreek, buffer, 64, kFile), 0u);
}

TEST_F(Utf8IniTest, IntegersAndStructures) {
    ASSERT_TRUE(ini.WritePrivateProfileInt(kGreek, WTEXT("n"), -7, kFile));
    EXPECT_NE(bytes().find("\r\nn=-7\r\n"), std::string::npos) << bytes();
    EXPECT_EQ(int(ini.GetPrivateProfileIntW(kGreek, WTEXT("n"), 5, kFile)), -7);
    EXPECT_EQ(int(ini.GetPrivateProfileIntW(kGreek, WTEXT("missing"), 5, kFile)), 5);
    EXPECT_EQ(int(ini.GetPrivateProfileIntW(nullptr, WTEXT("n"), 5, kFile)), 5);

    unsigned char data[4] = {0xDE, 0xAD, 0x00, 0x01};
    ASSERT_TRUE(ini.WritePrivateProfileStructW(kJapanese, WTEXT("s"), data, 4, kFile));
    unsigned char back[4] = {1, 2, 3, 4};
    ASSERT_TRUE(ini.GetPrivateProfileStructW(kJapanese, WTEXT("s"), back, 4, kFile));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(back), 4), std::string(reinterpret_cast<char*>(data), 4));
    unsigned char wrong[3] = {9, 9, 9};
    EXPECT_FALSE(ini.GetPrivateProfileStructW(kJapanese, WTEXT("s"), wrong, 3, kFile));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(wrong), 3), std::string(3, '\0')) << "zeroed first";
    EXPECT_FALSE(ini.WritePrivateProfileStructW(kJapanese, WTEXT("s"), data, 0, kFile));
}

TEST(XDateTimeTest, LeapYearsAndMonthLengths) {
    const struct {
        int year;
        int leap;
    } years[] = {{2000, 1}, {2024, 1}, {1900, 0}, {2023, 0}, {2100, 0}, {1600, 1}, {2025, 0}};
    for (const auto& y : years) EXPECT_EQ(XDateTime::XIsLeapYear(y.year), y.leap) << y.year;
    const struct {
        int year;
        int month;
        int days;
    } months[] = {{2024, 2, 29}, {2023, 2, 28}, {2000, 2, 29}, {1900, 2, 28}, {2023, 1, 31}, {2023, 4, 30},
                  {2023, 6, 30}, {2023, 9, 30}, {2023, 11, 30}, {2023, 12, 31}, {2023, 7, 31}, {2023, 8, 31},
                  {2023, 13, -1}, {2023, 0, -1}, {2023, -3, -1}};
    for (const auto& m : months)
        EXPECT_EQ(XDateTime::XDaysInMonth(m.year, ZTO_MONTH_ENUM(m.month)), m.days) << m.year << "-" << m.month;
}

TEST(XDateTimeTest, AddOneDayStepsOverMonthsAndYears) {
    const struct {
        int year, month, day;
        int nextYear, nextMonth, nextDay;
    } steps[] = {
        {2023, 12, 31, 2024, 1, 1}, {2024, 2, 28, 2024, 2, 29}, {2024, 2, 29, 2024, 3, 1},
        {2023, 2, 28, 2023, 3, 1},  {2023, 4, 30, 2023, 5, 1},  {2023, 5, 14, 2023, 5, 15},
    };
    for (const auto& s : steps) {
        tm start{};
        start.tm_year = s.year - 1900;
        start.tm_mon = s.month - 1;
        start.tm_mday = s.day;
        start.tm_wday = 3;
        start.tm_yday = 77;
        start.tm_isdst = 1;
        XDateTime date(start);
        EXPECT_EQ(date.AddOneDay(), 1);
        const tm next = date.GetTimeStruct();
        EXPECT_EQ(next.tm_year + 1900, s.nextYear) << s.year << "-" << s.month << "-" << s.day;
        EXPECT_EQ(next.tm_mon + 1, s.nextMonth) << s.year << "-" << s.month << "-" << s.day;
        EXPECT_EQ(next.tm_mday, s.nextDay) << s.year << "-" << s.month << "-" << s.day;
        EXPECT_EQ(next.tm_wday, 3);
        EXPECT_EQ(next.tm_yday, 77);
        EXPECT_EQ(next.tm_isdst, 1);
    }
}

TEST(XDateTimeTest, FormatsTheRecordAndTakesTheCurrentTime) {
    tm start{};
    start.tm_year = 2024 - 1900;
    start.tm_mon = 1;
    start.tm_mday = 29;
    start.tm_hour = 13;
    start.tm_min = 5;
    start.tm_sec = 9;
    XDateTime date(start);
    const CXString text = date.FormatTime(WTEXT("%Y-%m-%d %H:%M:%S"));
    EXPECT_EQ(WString(static_cast<const WCHAR*>(text)), wide("2024-02-29 13:05:09"));

    const time_t before = time(nullptr);
    tm now = XDateTime::GetTickCount().GetTimeStruct();
    const time_t after = time(nullptr);
    const time_t held = mktime(&now);
    EXPECT_GE(held, before);
    EXPECT_LE(held, after);
}

}  // namespace
