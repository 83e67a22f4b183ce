// The machine's locale as the host setting gives it, and the locale facts with their size
// protocol.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>
#include <windows.h>

#include <cstdio>
#include <fstream>
#include <string>

namespace {

std::u16string country(LCID lcid) {
    WCHAR buf[8];
    int n = GetLocaleInfoW(lcid, LOCALE_ICOUNTRY, buf, 8);
    return n ? std::u16string(buf, size_t(n - 1)) : u"<fail>";
}

}  // namespace

TEST(HostLocale, HostSettingChoosesTheLocale) {
    struct Case {
        const char* setting;
        LCID lcid;
        std::u16string country;
    };
    const Case cases[] = {
        {nullptr, 0x0409, u"1"},      {"0416", 0x0416, u"55"},    {"0x0C04", 0x0C04, u"852"},
        {"0x0411", 0x0411, u"81"},    {"garbage", 0x0409, u"1"},  {"", 0x0409, u"1"},
        {"0x0001", 0x0001, u"<fail>"},  // a locale outside the table has no facts
    };
    for (const Case& c : cases) {
        if (c.setting)
            setenv("M714E_LOCALE", c.setting, 1);
        else
            unsetenv("M714E_LOCALE");
        EXPECT_EQ(GetUserDefaultLCID(), c.lcid) << (c.setting ? c.setting : "(unset)");
        EXPECT_EQ(GetSystemDefaultLCID(), c.lcid);
        EXPECT_EQ(country(LOCALE_USER_DEFAULT), c.country) << (c.setting ? c.setting : "(unset)");
    }
    unsetenv("M714E_LOCALE");
    EXPECT_EQ(country(0x0407), u"49");  // an explicit locale, whatever the host's
    EXPECT_EQ(country(0x0C01), u"20");
}

TEST(HostLocale, SizeProtocolNumbersAndRefusals) {
    setenv("M714E_LOCALE", "0x0C04", 1);
    EXPECT_EQ(GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_ICOUNTRY, nullptr, 0), 4);  // "852" and NUL
    WCHAR small[3];
    EXPECT_EQ(GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_ICOUNTRY, small, 3), 0);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INSUFFICIENT_BUFFER));
    DWORD value = 0;
    EXPECT_EQ(GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_ICOUNTRY | LOCALE_RETURN_NUMBER,
                             reinterpret_cast<LPWSTR>(&value), 2),
              2);
    EXPECT_EQ(value, 852u);
    EXPECT_EQ(GetLocaleInfoW(LOCALE_USER_DEFAULT, 0x1234, small, 3), 0);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_FLAGS));
    EXPECT_EQ(GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_ICOUNTRY, nullptr, 3), 0);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
    EXPECT_EQ(GetLocaleInfoW(0x7777, LOCALE_ICOUNTRY, small, 3), 0);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
}

TEST(HostLocale, PaperSizeFromTheHostSetting) {
    struct Case {
        const char* setting;  // null: unset
        int value;            // 0: no value
    };
    const Case cases[] = {{"9", 9}, {"1", 1}, {"5", 5}, {nullptr, 0}, {"", 0}, {"A4", 0}, {"-1", 0}};
    for (const Case& c : cases) {
        if (c.setting)
            setenv("M714E_PAPERSIZE", c.setting, 1);
        else
            unsetenv("M714E_PAPERSIZE");
        DWORD value = 0;
        const int n = GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_IPAPERSIZE | LOCALE_RETURN_NUMBER,
                                     reinterpret_cast<LPWSTR>(&value), 2);
        EXPECT_EQ(n ? int(value) : 0, c.value) << (c.setting ? c.setting : "<unset>");
    }
    unsetenv("M714E_PAPERSIZE");
}

TEST(HostLocale, MeasurementSystem) {
    const struct {
        LCID lcid;
        DWORD measure;
    } cases[] = {{0x0409, 1}, {0x1009, 0}, {0x0809, 0}, {0x0411, 0}};
    for (const auto& c : cases) {
        DWORD value = 7;
        EXPECT_EQ(GetLocaleInfoW(c.lcid, LOCALE_IMEASURE | LOCALE_RETURN_NUMBER, reinterpret_cast<LPWSTR>(&value), 2), 2);
        EXPECT_EQ(value, c.measure) << std::hex << c.lcid;
        WCHAR text[4];
        EXPECT_EQ(GetLocaleInfoW(c.lcid, LOCALE_IMEASURE, text, 4), 2);
        EXPECT_EQ(text[0], WCHAR(u'0' + c.measure));
    }
}

TEST(HostLocale, ShortDateOrder) {
    const struct {
        LCID lcid;
        DWORD order;  // 0 month first, 1 day first, 2 year first
    } cases[] = {{0x0409, 0}, {0x0809, 1}, {0x0407, 1}, {0x0411, 2}, {0x041D, 2}, {0x1009, 1}};
    for (const auto& c : cases) {
        DWORD value = 7;
        EXPECT_EQ(GetLocaleInfoW(c.lcid, LOCALE_IDATE | LOCALE_RETURN_NUMBER, reinterpret_cast<LPWSTR>(&value), 2), 2);
        EXPECT_EQ(value, c.order) << std::hex << c.lcid;
        WCHAR text[4];
        EXPECT_EQ(GetLocaleInfoW(c.lcid, LOCALE_IDATE, text, 4), 2);
        EXPECT_EQ(text[0], WCHAR(u'0' + c.order));
    }
}

TEST(HostLocale, AbbreviatedLanguageNameInBothForms) {
    struct Case {
        const char* setting;
        const char* name;
    };
    for (const Case& c : {Case{"0407", "DEU"}, Case{"0416", "PTB"}, Case{"0411", "JPN"}, Case{nullptr, "ENU"},
                          Case{"0816", "PTG"}, Case{"041D", "SVE"}}) {
        if (c.setting)
            setenv("M714E_LOCALE", c.setting, 1);
        else
            unsetenv("M714E_LOCALE");
        char ansi[8] = {};
        EXPECT_EQ(GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_SABBREVLANGNAME, ansi, sizeof ansi), 4);
        EXPECT_STREQ(ansi, c.name);
        WCHAR wide[8] = {};
        ASSERT_EQ(GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SABBREVLANGNAME, wide, 8), 4);
        EXPECT_EQ(std::u16string(wide), std::u16string(c.name, c.name + 3));
    }
    unsetenv("M714E_LOCALE");
    char small[3];
    EXPECT_EQ(GetLocaleInfoA(0x0407, LOCALE_SABBREVLANGNAME, nullptr, 0), 4) << "the size, NUL included";
    EXPECT_EQ(GetLocaleInfoA(0x0407, LOCALE_SABBREVLANGNAME, small, 3), 0);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INSUFFICIENT_BUFFER));
    DWORD value = 0;
    EXPECT_EQ(GetLocaleInfoA(0x0407, LOCALE_ICOUNTRY | LOCALE_RETURN_NUMBER, reinterpret_cast<LPSTR>(&value), 4), 4);
    EXPECT_EQ(value, 49u);
    EXPECT_EQ(GetLocaleInfoA(0x7777, LOCALE_SABBREVLANGNAME, small, 3), 0);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
}

TEST(CompareString, OrdersByTheLocaleWithWidthFoldedOnRequest) {
    struct Case {
        const char16_t* a;
        const char16_t* b;
        DWORD flags;
        int expected;
    };
    const Case cases[] = {
        {u"ＡＢＣ", u"ABC", NORM_IGNOREWIDTH, CSTR_EQUAL},
        {u"ＡＢＣ", u"ABC", 0, CSTR_GREATER_THAN},  // unequal without the flag (the wide form after)
        {u"abc", u"ABC", 0, CSTR_LESS_THAN},         // lower case before upper
        {u"ABC", u"abc", NORM_IGNOREWIDTH, CSTR_GREATER_THAN},
        {u"ｱｲｳ", u"アイウ", NORM_IGNOREWIDTH, CSTR_EQUAL},  // half-width katakana
        {u"A\u3000B", u"A B", NORM_IGNOREWIDTH, CSTR_EQUAL},  // the ideographic space
        {u"005. A-team", u"002. B-team", NORM_IGNOREWIDTH, CSTR_GREATER_THAN},
        {u"apple", u"Banana", 0, CSTR_LESS_THAN},  // letters before case
        {u"", u"a", 0, CSTR_LESS_THAN},
        {u"same", u"same", 0, CSTR_EQUAL},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CompareStringW(LOCALE_USER_DEFAULT, c.flags, c.a, -1, c.b, -1), c.expected)
            << int(&c - cases);
        EXPECT_EQ(CompareStringEx(LOCALE_NAME_USER_DEFAULT, c.flags, c.a, -1, c.b, -1, nullptr, nullptr, 0), c.expected);
    }
    // Counted lengths end the texts where they say.
    EXPECT_EQ(CompareStringW(LOCALE_USER_DEFAULT, 0, u"abcX", 3, u"abcY", 3), CSTR_EQUAL);
}

TEST(CompareString, GermanOrderAndLocaleNames) {
    // German sorts the umlaut with its base letter, Swedish after z.
    EXPECT_EQ(CompareStringW(0x0407, 0, u"Äpfel", -1, u"Zebra", -1), CSTR_LESS_THAN);
    EXPECT_EQ(CompareStringW(0x041D, 0, u"Äpfel", -1, u"Zebra", -1), CSTR_GREATER_THAN);
    EXPECT_EQ(CompareStringEx(u"de-DE", 0, u"Äpfel", -1, u"Birne", -1, nullptr, nullptr, 0), CSTR_LESS_THAN);
    EXPECT_EQ(CompareStringEx(LOCALE_NAME_INVARIANT, 0, u"a", -1, u"b", -1, nullptr, nullptr, 0), CSTR_LESS_THAN);
    setenv("M714E_LOCALE", "0407", 1);
    EXPECT_EQ(CompareStringW(LOCALE_USER_DEFAULT, NORM_IGNOREWIDTH, u"ｚ", -1, u"z", -1), CSTR_EQUAL);
    unsetenv("M714E_LOCALE");
}

TEST(CompareString, RefusesWhatItDoesNotTake) {
    struct Case {
        DWORD flags;
        const char16_t* a;
        int cch;
        DWORD error;
    };
    const Case cases[] = {
        {0x00000001 /* NORM_IGNORECASE */, u"a", -1, ERROR_INVALID_FLAGS},
        {0x10000000 /* SORT_DIGITSASNUMBERS */, u"a", -1, ERROR_INVALID_FLAGS},
        {NORM_IGNOREWIDTH | 0x2, u"a", -1, ERROR_INVALID_FLAGS},
        {0, nullptr, -1, ERROR_INVALID_PARAMETER},
        {0, u"a", -2, ERROR_INVALID_PARAMETER},
    };
    for (const Case& c : cases) {
        SetLastError(0);
        EXPECT_EQ(CompareStringW(LOCALE_USER_DEFAULT, c.flags, c.a, c.cch, u"a", -1), 0) << c.flags;
        EXPECT_EQ(GetLastError(), c.error) << c.flags;
    }
    int dummy = 0;
    EXPECT_EQ(CompareStringEx(nullptr, 0, u"a", -1, u"a", -1, nullptr, &dummy, 0), 0);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
    EXPECT_EQ(CompareStringEx(u"xx-nowhere-at-all", 0, u"a", -1, u"a", -1, nullptr, nullptr, 0), 0);
}

namespace {

bool icuMapped() {
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line))
        if (line.find("libicu") != std::string::npos) return true;
    return false;
}

// This program's output run again in a fresh process with `env` set, on the one child case.
std::string runChild(const std::string& env, const char* which) {
    const std::string cmd = env + " /proc/" + std::to_string(getpid()) +
                            "/exe --gtest_filter=CompareStringChild." + which + " 2>&1";
    std::string out;
    if (FILE* p = popen(cmd.c_str(), "r")) {
        char buf[512];
        size_t n;
        while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
        pclose(p);
    }
    return out;
}

}  // namespace

// The child cases run only in the fresh process the start-up test starts.
TEST(CompareStringChild, IcuOpensAtTheFirstComparison) {
    if (!getenv("LOCALE_TEST_CHILD")) GTEST_SKIP() << "run by CompareString.IcuIsOpenedOnlyWhenATextIsCompared";
    EXPECT_FALSE(icuMapped()) << "ICU mapped before any comparison";
    EXPECT_EQ(CompareStringW(0x0409, 0, u"a", -1, u"b", -1), CSTR_LESS_THAN);
    EXPECT_TRUE(icuMapped());
}

TEST(CompareStringChild, WithoutIcuEveryComparisonFailsWithAReason) {
    if (!getenv("LOCALE_TEST_CHILD")) GTEST_SKIP() << "run by CompareString.IcuIsOpenedOnlyWhenATextIsCompared";
    SetLastError(0);
    EXPECT_EQ(CompareStringW(0x0409, 0, u"a", -1, u"b", -1), 0);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_MOD_NOT_FOUND));
    SetLastError(0);
    EXPECT_EQ(CompareStringEx(u"de-DE", 0, u"a", -1, u"b", -1, nullptr, nullptr, 0), 0);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_MOD_NOT_FOUND));
    // The rest of the locale functions do not need ICU.
    EXPECT_EQ(country(0x0407), u"49");
}

TEST(CompareString, IcuIsOpenedOnlyWhenATextIsCompared) {
    const std::string asan = "ASAN_OPTIONS=verify_asan_link_order=0:${ASAN_OPTIONS}";
    const std::string loaded = runChild("LOCALE_TEST_CHILD=1", "IcuOpensAtTheFirstComparison");
    EXPECT_NE(loaded.find("[  PASSED  ] 1 test"), std::string::npos) << loaded;
    const std::string absent =
        runChild("LOCALE_TEST_CHILD=1 LD_PRELOAD=" NOICU_SHIM " " + asan, "WithoutIcuEveryComparisonFailsWithAReason");
    EXPECT_NE(absent.find("[  PASSED  ] 1 test"), std::string::npos) << absent;
    EXPECT_NE(absent.find("CompareString: ICU"), std::string::npos) << absent;
    EXPECT_NE(absent.find("could not be loaded"), std::string::npos) << absent;
}
