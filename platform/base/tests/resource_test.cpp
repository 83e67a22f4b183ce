// FindResource, LoadResource and LoadString over string tables compiled by rcc: the fixture
// script built into this program (rcfixture.rc) and modtest's tables in several languages.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "modcount.h"
#include "modtest_res.h"
#include "rcfixture.h"
#include "win/plat.h"

namespace {

std::string show(const std::u16string& s) {
    std::string out;
    for (char16_t c : s) {
        if (c >= 0x20 && c < 0x7F) {
            out += static_cast<char>(c);
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\u%04x", c);
            out += hex;
        }
    }
    return out;
}

// The string as LoadStringW's read-only pointer form gives it, embedded NULs included.
std::u16string loadString(HINSTANCE module, UINT id) {
    LPCWSTR text = nullptr;
    int n = LoadStringW(module, id, reinterpret_cast<LPWSTR>(&text), 0);
    return n > 0 ? std::u16string(text, static_cast<size_t>(n)) : std::u16string();
}

// Each case runs with its own thread UI language and restores the default afterwards.
class UILanguage : public ::testing::Test {
protected:
    void TearDown() override { SetThreadUILanguage(0); }
};

class ModTest : public UILanguage {
protected:
    void SetUp() override {
        module_ = LoadLibraryW(u"modtest.dll");
        ASSERT_NE(module_, nullptr);
    }
    void TearDown() override {
        FreeLibrary(module_);
        UILanguage::TearDown();
    }
    HMODULE module_ = nullptr;
};

TEST_F(UILanguage, FixtureStringsDecodeAsTheResourceCompilerReadsThem) {
    SetThreadUILanguage(MAKELANGID(LANG_GERMAN, SUBLANG_GERMAN));
    const struct {
        UINT id;
        std::u16string expected;
    } cases[] = {
        {FX_QUOTE, u"say \"hi\""},
        {FX_ESCAPES, u"a\tb\nc\\d\"e\rf\bg"},
        {FX_HEX, u"AJ2"},
        {FX_WIDE_HEX, u"\u263Aa"},
        {FX_OCTAL, std::u16string(u"A\0z\x07", 4)},
        {FX_UTF8, u"Grüße, 日本 \U0001F600"},
        {FX_UNKNOWN_ESCAPE, u"\\q // not a comment /* nor this */"},
        {0x10A, u"expression"},
        {FX_LONG_SUFFIX, u"suffix"},
        {FX_EMPTY_LINE_COMMENT, u""},
        {0x10D, u"ifndef"},
        {0x10E, u"RC_INVOKED"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(show(loadString(nullptr, c.id)), show(c.expected));
    }
}

TEST_F(UILanguage, FixtureLanguageStatementsTagTheirBlocks) {
    const struct {
        LANGID thread;
        std::u16string expected;
    } cases[] = {
        {0x0407, u"say \"hi\""},
        {0x0807, u"say \"hi\""},  // another German: the primary language matches
        {0x040c, u"français"},
        {0x0c0c, u"français"},
        {0x0411, u"日本語"},
        {0x0409, u"say \"hi\""},  // neither it nor neutral nor English: the first
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.thread);
        SetThreadUILanguage(c.thread);
        EXPECT_EQ(show(loadString(nullptr, FX_QUOTE)), show(c.expected));
    }
}

TEST(ResourceBytes, StringBlockIsLaidOutAsWindowsDoes) {
    // Block (0x200 >> 4) + 1: sixteen WORD-counted strings, "A" at 0, "BC" at 2, no terminators.
    static const unsigned char expected[] = {
        0x01, 0x00, 'A', 0x00,                       // 0x200
        0x00, 0x00,                                  // 0x201
        0x02, 0x00, 'B', 0x00, 'C', 0x00,            // 0x202
        0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,    // 0x203..0x209
        0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,          // 0x20A..0x20F
    };
    HRSRC info = FindResourceExW(nullptr, RT_STRING, MAKEINTRESOURCEW(33), MAKELANGID(LANG_NEUTRAL, SUBLANG_NEUTRAL));
    ASSERT_NE(info, nullptr) << GetLastError();
    ASSERT_EQ(SizeofResource(nullptr, info), sizeof expected);
    HGLOBAL data = LoadResource(nullptr, info);
    ASSERT_NE(data, nullptr);
    const void* bytes = LockResource(data);
    EXPECT_EQ(std::memcmp(bytes, expected, sizeof expected), 0);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(bytes) % 4, 0u) << "resource data is DWORD aligned";
    EXPECT_FALSE(FreeResource(data));
}

// An executable (this test program) loaded as a data file, by its path and by the name x.exe
// Windows gives it: its resources read from its file as the running program reads its own; it
// cannot be loaded to run; a file that holds no resources is refused.
TEST(ResourceBytes, AnExecutableLoadedAsADataFileServesItsResources) {
    WCHAR self[MAX_PATH] = {};
    ASSERT_GT(GetModuleFileNameW(nullptr, self, MAX_PATH), 0u);
    const std::u16string withExe = std::u16string(self) + u".exe";
    for (const std::u16string& name : {std::u16string(self), withExe}) {
        SCOPED_TRACE(plat::toUtf8(name));
        HMODULE data = LoadLibraryExW(name.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
        ASSERT_NE(data, nullptr) << GetLastError();
        HRSRC own = FindResourceW(nullptr, MAKEINTRESOURCEW(FX_DATA_ID), MAKEINTRESOURCEW(FX_DATA_TYPE));
        HRSRC read = FindResourceW(data, MAKEINTRESOURCEW(FX_DATA_ID), MAKEINTRESOURCEW(FX_DATA_TYPE));
        ASSERT_NE(read, nullptr);
        ASSERT_EQ(SizeofResource(data, read), SizeofResource(nullptr, own));
        EXPECT_EQ(std::memcmp(LockResource(LoadResource(data, read)), LockResource(LoadResource(nullptr, own)),
                              SizeofResource(nullptr, own)),
                  0);
        WCHAR text[64] = {};
        EXPECT_EQ(LoadStringW(data, FX_QUOTE, text, 64), LoadStringW(nullptr, FX_QUOTE, text + 32, 32));
        EXPECT_EQ(GetProcAddress(data, "main"), nullptr) << "no code runs from a data file";
        EXPECT_TRUE(FreeLibrary(data));
    }
    EXPECT_EQ(LoadLibraryW(self), nullptr) << "an executable does not load to run";
    EXPECT_EQ(LoadLibraryExW(u"Z:\\bin\\true.", nullptr, LOAD_LIBRARY_AS_DATAFILE), nullptr) << "no resources";
}

TEST(ResourceBytes, NumberedTypeWithInlineData) {
    static const unsigned char expected[] = {0x34, 0x12, 0xEF, 0xCD, 0xAB, 0x89, 'a', 'b', 'c', 0x00, 0xFE, 0xFF};
    HRSRC info = FindResourceW(nullptr, MAKEINTRESOURCEW(FX_DATA_ID), MAKEINTRESOURCEW(FX_DATA_TYPE));
    ASSERT_NE(info, nullptr) << GetLastError();
    ASSERT_EQ(SizeofResource(nullptr, info), sizeof expected);
    const void* bytes = LockResource(LoadResource(nullptr, info));
    ASSERT_NE(bytes, nullptr);
    EXPECT_EQ(std::memcmp(bytes, expected, sizeof expected), 0);
}

TEST(ResourceBytes, ExplicitLanguageIsTakenFirst) {
    SetThreadUILanguage(0x0407);
    HRSRC french = FindResourceExW(nullptr, RT_STRING, MAKEINTRESOURCEW(17), MAKELANGID(LANG_FRENCH, SUBLANG_FRENCH));
    ASSERT_NE(french, nullptr);
    auto words = static_cast<const WCHAR*>(LockResource(LoadResource(nullptr, french)));
    ASSERT_NE(words, nullptr);
    EXPECT_EQ(std::u16string(words + 1, words[0]), u"français");
    // A language the resource lacks falls back as FindResourceW does.
    EXPECT_EQ(FindResourceExW(nullptr, RT_STRING, MAKEINTRESOURCEW(17), 0x0416),
              FindResourceW(nullptr, MAKEINTRESOURCEW(17), RT_STRING));
    SetThreadUILanguage(0);
}

TEST(ResourceBytes, NamesAndErrors) {
    HRSRC byId = FindResourceW(nullptr, MAKEINTRESOURCEW(17), RT_STRING);
    ASSERT_NE(byId, nullptr);
    EXPECT_EQ(FindResourceW(nullptr, u"#17", u"#6"), byId);
    EXPECT_EQ(FindResourceA(nullptr, "#17", MAKEINTRESOURCEA(6)), byId);
    EXPECT_EQ(FindResourceExA(nullptr, "#6", MAKEINTRESOURCEA(17), 0), byId);

    struct {
        HMODULE module;
        LPCWSTR name;
        LPCWSTR type;
        DWORD error;
    } cases[] = {
        {nullptr, MAKEINTRESOURCEW(17), RT_DIALOG, ERROR_RESOURCE_TYPE_NOT_FOUND},
        {nullptr, u"NAMED", RT_STRING, ERROR_RESOURCE_NAME_NOT_FOUND},
        {nullptr, MAKEINTRESOURCEW(99), RT_STRING, ERROR_RESOURCE_NAME_NOT_FOUND},
        {GetModuleHandleW(u"modcount"), MAKEINTRESOURCEW(1), RT_STRING, ERROR_RESOURCE_DATA_NOT_FOUND},
    };
    for (const auto& c : cases) {
        SetLastError(0);
        EXPECT_EQ(FindResourceW(c.module, c.name, c.type), nullptr);
        EXPECT_EQ(GetLastError(), c.error);
    }
    // An HRSRC belongs to its module: another module's directory does not hold it.
    HMODULE other = LoadLibraryW(u"modtest.dll");
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(LoadResource(other, byId), nullptr);
    EXPECT_EQ(SizeofResource(other, byId), 0u);
    FreeLibrary(other);
}

TEST_F(ModTest, StringsFollowTheThreadLanguage) {
    const struct {
        LANGID thread;
        UINT id;
        std::u16string expected;
    } cases[] = {
        {0x0409, IDS_GREETING, u"Hello"},
        {0x0411, IDS_GREETING, u"こんにちは"},
        {0x0809, IDS_GREETING, u"Hello"},           // English (UK) takes English (US)
        {0x040c, IDS_GREETING, u"Hello"},           // no French, no neutral: English (US)
        {0x0411, IDS_ENGLISH_ONLY, u"English only"},
        {0x040c, IDS_NEUTRAL_TOO, u"Neutral"},      // neutral comes before English
        {0x0409, IDS_NEUTRAL_TOO, u"English"},
        {0x0409, IDS_GERMAN_ONLY, u"Nur Deutsch"},  // the only one there is
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.thread << " " << c.id);
        SetThreadUILanguage(c.thread);
        WCHAR buffer[64];
        EXPECT_EQ(LoadStringW(module_, c.id, buffer, 64), static_cast<int>(c.expected.size()));
        EXPECT_EQ(show(buffer), show(c.expected));
    }
}

TEST_F(ModTest, HostSettingGivesTheDefaultLanguage) {
    setenv("M714E_UILANG", "0411", 1);
    SetThreadUILanguage(0);
    EXPECT_EQ(show(loadString(module_, IDS_GREETING)), show(u"こんにちは"));
    unsetenv("M714E_UILANG");
    EXPECT_EQ(show(loadString(module_, IDS_GREETING)), "Hello");
}

TEST_F(ModTest, BufferSizesAsWindowsHandlesThem) {
    SetThreadUILanguage(0x0409);
    // 0: a read-only pointer into the module's image and the length, no terminator implied.
    LPCWSTR direct = nullptr;
    ASSERT_EQ(LoadStringW(module_, IDS_GREETING, reinterpret_cast<LPWSTR>(&direct), 0), 5);
    EXPECT_EQ(std::u16string(direct, 5), u"Hello");
    HMODULE holder = nullptr;
    EXPECT_TRUE(GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                                   direct, &holder));
    EXPECT_EQ(holder, module_);

    const struct {
        int size;
        int result;
        std::u16string text;
    } cases[] = {{1, 0, u""}, {4, 3, u"Hel"}, {5, 4, u"Hell"}, {6, 5, u"Hello"}, {64, 5, u"Hello"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size);
        std::u16string buffer(65, u'#');
        EXPECT_EQ(LoadStringW(module_, IDS_GREETING, buffer.data(), c.size), c.result);
        EXPECT_EQ(std::u16string(buffer.c_str()), c.text);
        EXPECT_EQ(buffer[c.size], u'#') << "nothing written past the buffer";
    }
}

TEST_F(ModTest, MissingStringsGiveZero) {
    for (UINT id : {2u, 999u, 0x10000u}) {  // empty slot of a block, missing block, no such id
        SCOPED_TRACE(id);
        WCHAR buffer[8] = {u'#'};
        EXPECT_EQ(LoadStringW(module_, id, buffer, 8), 0);
        EXPECT_EQ(buffer[0], u'\0');
        LPCWSTR direct = u"x";
        EXPECT_EQ(LoadStringW(module_, id, reinterpret_cast<LPWSTR>(&direct), 0), 0);
    }
    EXPECT_EQ(LoadStringW(module_, IDS_GREETING, nullptr, 8), 0);
}

TEST_F(ModTest, DataFileServesResourcesTheSameWay) {
    const LONG attach = modcount_attach;
    HMODULE data = LoadLibraryExW(u"modtest.dll", nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(data, nullptr);
    SetThreadUILanguage(0x0411);
    EXPECT_EQ(show(loadString(data, IDS_GREETING)), show(u"こんにちは"));
    HRSRC info = FindResourceW(data, MAKEINTRESOURCEW(1), RT_STRING);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(SizeofResource(data, info), SizeofResource(module_, FindResourceW(module_, MAKEINTRESOURCEW(1), RT_STRING)));
    EXPECT_EQ(modcount_attach, attach);
    FreeLibrary(data);
}

TEST_F(ModTest, AnsiStringsKeepWholeCharacters) {
    SetThreadUILanguage(0x040c);
    const struct {
        const char* acp;
        LANGID language;
        int size;
        std::string bytes;
    } cases[] = {
        {"1252", 0x040c, 64, "fran\xe7" "ais"},
        {"1252", 0x040c, 5, "fran"},
        {"932", 0x0411, 64, "\x93\xfa\x96\x7b\x8c\xea"},
        {"932", 0x0411, 4, "\x93\xfa"},  // 本 would need bytes 3 and 4 of a 4-byte buffer
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.acp << " " << c.size);
        setenv("M714E_ACP", c.acp, 1);
        SetThreadUILanguage(c.language);
        char buffer[65];
        std::memset(buffer, '#', sizeof buffer);
        EXPECT_EQ(LoadStringA(nullptr, FX_QUOTE, buffer, c.size), static_cast<int>(c.bytes.size()));
        EXPECT_EQ(std::string(buffer), c.bytes);
    }
    unsetenv("M714E_ACP");
    char buffer[4];
    EXPECT_EQ(LoadStringA(nullptr, 999, buffer, 4), 0);
    EXPECT_EQ(buffer[0], '\0');
}

TEST(UILanguageSetting, HostValueAndThreadChoice) {
    const struct {
        const char* env;
        LANGID expected;
    } cases[] = {{nullptr, 0x0409}, {"0411", 0x0411}, {"0x040c", 0x040c}, {"zz", 0x0409}, {"10000", 0x0409}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.env ? c.env : "(unset)");
        if (c.env)
            setenv("M714E_UILANG", c.env, 1);
        else
            unsetenv("M714E_UILANG");
        EXPECT_EQ(GetUserDefaultUILanguage(), c.expected);
        EXPECT_EQ(GetSystemDefaultUILanguage(), c.expected);
        EXPECT_EQ(GetThreadUILanguage(), c.expected);
    }
    unsetenv("M714E_UILANG");
    EXPECT_EQ(SetThreadUILanguage(0x0407), 0x0407);
    EXPECT_EQ(GetThreadUILanguage(), 0x0407);
    EXPECT_EQ(GetUserDefaultUILanguage(), 0x0409);
    LANGID other = 0;
    std::thread([&] { other = GetThreadUILanguage(); }).join();
    EXPECT_EQ(other, 0x0409) << "the choice is per thread";
    EXPECT_EQ(SetThreadUILanguage(0), 0x0409);
}

}  // namespace

namespace {

struct Enumerated {
    std::vector<ULONG_PTR> ids;
    std::vector<std::u16string> names;
    std::vector<WORD> languages;
    int stopAfter = -1;  // answer FALSE once this many were seen
};

BOOL CALLBACK collectName(HMODULE, LPCWSTR, LPWSTR name, LONG_PTR param) {
    auto* e = reinterpret_cast<Enumerated*>(param);
    if (IS_INTRESOURCE(name)) e->ids.push_back(reinterpret_cast<ULONG_PTR>(name));
    else e->names.emplace_back(name);
    return e->stopAfter < 0 || int(e->ids.size() + e->names.size()) < e->stopAfter;
}

BOOL CALLBACK collectLanguage(HMODULE, LPCWSTR, LPCWSTR, WORD language, LONG_PTR param) {
    reinterpret_cast<Enumerated*>(param)->languages.push_back(language);
    return TRUE;
}

}  // namespace

TEST(ResourceBytes, EnumerationGivesEachNameOnceAndEachLanguageOfAName) {
    Enumerated e;
    ASSERT_TRUE(EnumResourceNamesW(nullptr, RT_STRING, collectName, reinterpret_cast<LONG_PTR>(&e))) << GetLastError();
    ASSERT_FALSE(e.ids.empty());
    EXPECT_TRUE(std::is_sorted(e.ids.begin(), e.ids.end()));
    EXPECT_EQ(std::adjacent_find(e.ids.begin(), e.ids.end()), e.ids.end()) << "each block once";
    for (ULONG_PTR id : e.ids) EXPECT_NE(FindResourceW(nullptr, MAKEINTRESOURCEW(id), RT_STRING), nullptr) << id;
    // The block of FX_QUOTE holds it in German, French and Japanese, given from the lowest.
    ASSERT_TRUE(EnumResourceLanguagesW(nullptr, RT_STRING, MAKEINTRESOURCEW(17), collectLanguage,
                                       reinterpret_cast<LONG_PTR>(&e)));
    EXPECT_TRUE(std::is_sorted(e.languages.begin(), e.languages.end()));
    for (WORD l : {WORD(0x0407), WORD(0x040C), WORD(0x0411)})
        EXPECT_NE(std::find(e.languages.begin(), e.languages.end(), l), e.languages.end()) << std::hex << l;
    // The callback stops it; a type or name the module lacks fails as FindResourceW does.
    Enumerated stopped;
    stopped.stopAfter = 1;
    EXPECT_FALSE(EnumResourceNamesW(nullptr, RT_STRING, collectName, reinterpret_cast<LONG_PTR>(&stopped)));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_RESOURCE_ENUM_USER_STOP));
    EXPECT_EQ(stopped.ids.size() + stopped.names.size(), 1u);
    EXPECT_FALSE(EnumResourceNamesW(nullptr, RT_DIALOG, collectName, reinterpret_cast<LONG_PTR>(&e)));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_RESOURCE_TYPE_NOT_FOUND));
    EXPECT_FALSE(EnumResourceLanguagesW(nullptr, RT_STRING, MAKEINTRESOURCEW(999), collectLanguage,
                                        reinterpret_cast<LONG_PTR>(&e)));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_RESOURCE_NAME_NOT_FOUND));
}
