// Numbers as the machine writes them: GetNumberFormatW by a caller's layout and by a locale's,
// the locales' separators, the run time's locale (setlocale, localeconv) with the Windows
// runtime's names, and _wtoi64.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <windows.h>

#include <clocale>
#include <string>

namespace {

std::u16string formatted(const char16_t* value, UINT digits, UINT leadingZero, const char16_t* decimal,
                         const char16_t* thousand, UINT grouping = 3, UINT negative = 0) {
    NUMBERFMTW f{digits, leadingZero, grouping, const_cast<LPWSTR>(decimal), const_cast<LPWSTR>(thousand), negative};
    WCHAR out[64] = {};
    const int n = GetNumberFormatW(LOCALE_USER_DEFAULT, 0, value, &f, out, 64);
    return n > 0 ? std::u16string(out, size_t(n - 1)) : u"<fail>";
}

struct LocaleSetting {
    explicit LocaleSetting(const char* lcid) { setenv("M714E_LOCALE", lcid, 1); }
    ~LocaleSetting() {
        unsetenv("M714E_LOCALE");
        (void)setlocale(LC_ALL, "C");
    }
};

}  // namespace

TEST(NumberFormat, LaysANumberOutByTheCallersFormat) {
    const struct {
        const char16_t* value;
        UINT digits, leadingZero;
        const char16_t *decimal, *thousand;
        UINT grouping, negative;
        const char16_t* expected;
    } cases[] = {
        {u"1500000000", 0, 0, u".", u",", 3, 0, u"1,500,000,000"},
        {u"1430.511", 2, 1, u".", u",", 3, 0, u"1,430.51"},
        {u"1430.511", 2, 1, u",", u".", 3, 0, u"1.430,51"},
        {u"0.100", 2, 1, u".", u",", 3, 0, u"0.10"},
        {u"0.100", 2, 0, u".", u",", 3, 0, u".10"},
        {u"0", 0, 0, u".", u",", 3, 0, u"0"},
        {u"0.995", 2, 1, u".", u",", 3, 0, u"1.00"},
        {u"999.995", 2, 1, u".", u",", 3, 0, u"1,000.00"},
        {u"-12.5", 1, 1, u".", u",", 3, 0, u"(12.5)"},
        {u"-12.5", 0, 1, u".", u",", 3, 1, u"-13"},
        {u"-0.001", 2, 1, u".", u",", 3, 0, u"0.00"},
        {u"1234567", 0, 1, u".", u" ", 32, 4, u"12 34 567"},
        {u"1234567", 0, 1, u".", u",", 0, 4, u"1234567"},
        {u"-1234567", 0, 1, u".", u"'", 3, 4, u"1'234'567 -"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(formatted(c.value, c.digits, c.leadingZero, c.decimal, c.thousand, c.grouping, c.negative), c.expected)
            << std::string(c.value, c.value + std::char_traits<char16_t>::length(c.value));
    for (const char16_t* bad : {u"", u"12ab", u"1,000", u"--1", u"1.2.3"}) EXPECT_EQ(formatted(bad, 0, 0, u".", u","), u"<fail>");
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
    WCHAR small[4];
    NUMBERFMTW f{0, 0, 3, const_cast<LPWSTR>(u"."), const_cast<LPWSTR>(u","), 0};
    EXPECT_EQ(GetNumberFormatW(0, 0, u"12345", &f, nullptr, 0), 7) << "the size asked";
    EXPECT_EQ(GetNumberFormatW(0, 0, u"12345", &f, small, 4), 0);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INSUFFICIENT_BUFFER));
    EXPECT_EQ(GetNumberFormatW(0, LOCALE_NOUSEROVERRIDE, u"1", &f, small, 4), 0);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_FLAGS));
}

TEST(NumberFormat, TheLocalesSeparators) {
    const struct {
        LCID lcid;
        const char16_t *decimal, *thousand, *number;
    } cases[] = {
        {0x0409, u".", u",", u"1,234.50"}, {0x0407, u",", u".", u"1.234,50"},   {0x0807, u".", u"'", u"1'234.50"},
        {0x040C, u",", u"\u00A0", u"1\u00A0234,50"}, {0x0411, u".", u",", u"1,234.50"},
    };
    for (const auto& c : cases) {
        WCHAR text[16] = {};
        ASSERT_EQ(GetLocaleInfoW(c.lcid, LOCALE_SDECIMAL, text, 16), 2);
        EXPECT_EQ(std::u16string(text), c.decimal);
        ASSERT_EQ(GetLocaleInfoW(c.lcid, LOCALE_STHOUSAND, text, 16), 2);
        EXPECT_EQ(std::u16string(text), c.thousand);
        ASSERT_GT(GetNumberFormatW(c.lcid, 0, u"1234.5", nullptr, text, 16), 0);
        EXPECT_EQ(std::u16string(text), c.number);
    }
    WCHAR text[16];
    EXPECT_EQ(GetNumberFormatW(0x0001, 0, u"1", nullptr, text, 16), 0) << "a locale outside the table";
}

TEST(RunTimeLocale, TakesTheWindowsRuntimesNamesAndAnswersItsSeparators) {
    const LocaleSetting german("0407");
    EXPECT_STREQ(setlocale(LC_NUMERIC, nullptr), "C");
    EXPECT_STREQ(localeconv()->decimal_point, ".");
    EXPECT_STREQ(localeconv()->thousands_sep, "");
    ASSERT_NE(setlocale(LC_NUMERIC, ""), nullptr);
    EXPECT_STREQ(setlocale(LC_NUMERIC, nullptr), "German_Germany.1252") << "the user's locale";
    EXPECT_STREQ(localeconv()->decimal_point, ",");
    EXPECT_STREQ(localeconv()->thousands_sep, ".");
    EXPECT_STREQ(localeconv()->grouping, "\3");
    EXPECT_STREQ(setlocale(LC_NUMERIC, "English"), "English_United States.1252");
    EXPECT_STREQ(localeconv()->decimal_point, ".");
    EXPECT_STREQ(localeconv()->thousands_sep, ",");
    EXPECT_STREQ(setlocale(LC_ALL, "french_switzerland"), "French_Switzerland.1252");
    EXPECT_STREQ(localeconv()->thousands_sep, "'");
    EXPECT_STREQ(setlocale(LC_NUMERIC, "fra"), "French_France.1252");
    EXPECT_STREQ(localeconv()->thousands_sep, "\xA0") << "in the ANSI code page";
    EXPECT_EQ(setlocale(LC_NUMERIC, "Klingon"), nullptr);
    EXPECT_STREQ(setlocale(LC_NUMERIC, nullptr), "French_France.1252") << "a name that names nothing changes nothing";
    EXPECT_EQ(setlocale(-1, "C"), nullptr);
    char printed[16];
    std::snprintf(printed, sizeof printed, "%.2f", 1.5);
    EXPECT_STREQ(printed, "1.50") << "the C library's own locale is untouched";
}

TEST(WideToInteger64, ReadsLeadingDigitsAndStopsAtTheLimits) {
    const struct {
        const char16_t* text;
        LONGLONG value;
    } cases[] = {
        {u"1500000000000", 1500000000000LL}, {u"12ab", 12},  {u"", 0},        {u"ab", 0},
        {u"  -42", -42},                     {u"+7", 7},     {u"0104857", 104857},
        {u"9223372036854775807", 0x7FFFFFFFFFFFFFFFLL},      {u"99999999999999999999", 0x7FFFFFFFFFFFFFFFLL},
        {u"-9223372036854775808", LONGLONG(0x8000000000000000ULL)}, {u"-99999999999999999999", LONGLONG(0x8000000000000000ULL)},
    };
    for (const auto& c : cases) EXPECT_EQ(_wtoi64(c.text), c.value);
    EXPECT_EQ(_wtoi64(nullptr), 0);
}
