// The shared helpers: units, numbers, capability bits, locale classes, the stored-text codec
// (checked against python3's base64), string-pair lists, resource strings and description facts.
#include <gtest/gtest.h>
#include <winspool.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "ddd_access.h"
#include "ddd_facts.h"
#include "drv_platform.h"
#include "drvhelpers.h"
#include "module_paths.h"
#include "printer_info.h"
#include "res_strings.h"
#include "text_format_args.h"
#include "drvmem.h"
#include "textcodec.h"
#include "test_child.h"
#include "win/plat_clock.h"
#include "test_python.h"

namespace fs = std::filesystem;

namespace {

TEST(Units, Conversions) {
    struct { LONG in, mmToInch, inchToMm; } cases[] = {
        {2100, 827, 5334}, {-2100, -827, -5334}, {850, 335, 2159}, {0, 0, 0}, {1, 0, 3}, {-1, 0, -3},
    };
    for (auto& c : cases) {
        EXPECT_EQ(Units_MmTenthsToInchHundredths(c.in), c.mmToInch) << c.in;
        EXPECT_EQ(Units_InchHundredthsToMmTenths(c.in), c.inchToMm) << c.in;
    }
}

TEST(Numbers, SplitAndParse) {
    WORD hi, lo;
    ASSERT_EQ(Number_SplitHundreds(1, 123, &hi, &lo), 1);
    EXPECT_EQ(hi, 1);
    EXPECT_EQ(lo, 2);
    ASSERT_EQ(Number_SplitHundreds(0, 123, &hi, &lo), 1);
    EXPECT_EQ(lo, 23);
    EXPECT_EQ(Number_SplitHundreds(0, 1, nullptr, &lo), 0);
    struct { const char16_t* text; int ok; DWORD value; } cases[] = {
        {u"0x1F", 1, 31}, {u"0XaB", 1, 171}, {u"0x", 0, 0}, {u"12a", 0, 0}, {u"42", 1, 42}, {u"", 0, 0}, {u"-1", 0, 0},
    };
    for (auto& c : cases) {
        DWORD v = 0;
        EXPECT_EQ(Text_ParseNumber(c.text, &v), c.ok);
        if (c.ok) {
            EXPECT_EQ(v, c.value);
        }
    }
    EXPECT_EQ(Text_LengthBoundedW(u"abcdef", 4), 4u);
    EXPECT_EQ(Text_LengthBoundedA("ab", 4), 2u);
}

TEST(CapBits, TestByBitNumberOrMask) {
    const DWORD words[2] = {0x00440001, 0x00000800};
    EXPECT_EQ(CapBits_Test(words, CapBit(0)), 1);
    EXPECT_EQ(CapBits_Test(words, CapBit(18)), 1);
    EXPECT_EQ(CapBits_Test(words, CapBit(1)), 0);
    EXPECT_EQ(CapBits_Test(words, CapBit(43)), 1);  // bit 11 of word 1
    EXPECT_EQ(CapBits_Test(words, CapBit(44)), 0);
    EXPECT_EQ(CapBits_Test(words, 0x00400000), 1);  // a mask on word 0
    EXPECT_EQ(CapBits_Test(words, CapBit(64)), 1);  // not a bit number: a mask, 0xFFFF0040 & word 0
}

TEST(Locale, RegionClasses) {
    struct { int country, plain, flagged; } cases[] = {
        {1, 4, 4}, {55, 3, 0}, {86, 2, 1}, {81, 1, 1}, {49, 0, 0}, {999, 0, 0},
    };
    for (auto& c : cases) {
        EXPECT_EQ(Locale_RegionClassOf(c.country, 0), c.plain) << c.country;
        EXPECT_EQ(Locale_RegionClassOf(c.country, 1), c.flagged) << c.country;
    }
}

// The answers for the user locale, one locale per child process since the first answer stays
// in force for the life of the process.
struct LocaleAnswer {
    const char* setting;  // M714E_LOCALE
    int paperRegion, plainClass, flaggedClass, secondClass;
};
constexpr LocaleAnswer kLocaleAnswers[] = {
    {"0409", 1, 4, 4, 0},    // United States: letter paper
    {"0416", 2, 3, 0, 0},    // Brazil, country 55
    {"0C04", 2, 2, 1, 1},    // Hong Kong, 852
    {"0407", 2, 0, 0, 0},    // Germany
    {"0001", 2, 254, 254, 254},  // a locale without facts cannot be read
};

TEST(LocaleChild, AnswersForItsLocale) {
    if (!m714e::test::isChild()) GTEST_SKIP() << "run by Locale.AnswersFollowTheUserLocale";
    const char* setting = std::getenv("M714E_LOCALE");
    ASSERT_NE(setting, nullptr);
    for (const LocaleAnswer& a : kLocaleAnswers) {
        if (std::string(a.setting) != setting) continue;
        // The flag of the first caller does not stick to later ones.
        EXPECT_EQ(Locale_GetRegionClass(1), a.flaggedClass);
        EXPECT_EQ(Locale_GetRegionClass(0), a.plainClass);
        EXPECT_EQ(Locale_GetRegionClass(1), a.flaggedClass);
        EXPECT_EQ(Locale_GetRegionClass2(), a.secondClass);
        EXPECT_EQ(Locale_GetPaperRegion(0), 2);
        EXPECT_EQ(Locale_GetPaperRegion(1), a.paperRegion);
        return;
    }
    FAIL() << "no answers for " << setting;
}

TEST(Locale, AnswersFollowTheUserLocale) {
    for (const LocaleAnswer& a : kLocaleAnswers) {
        pid_t child = m714e::test::spawnChild("LocaleChild.AnswersForItsLocale",
                                              {std::string("M714E_LOCALE=") + a.setting});
        ASSERT_GT(child, 0);
        EXPECT_EQ(m714e::test::waitChild(child), 0) << a.setting;
    }
}

TEST(TextFormat, NumberedPlaceholders) {
    WCHAR out[128];
    struct Case {
        const char16_t* format;
        const char16_t* a;
        const char16_t* b;
        const char16_t* expected;
    };
    const Case strings[] = {
        {u"%2s-%1s", u"A", u"B", u"B-A"},
        {u"%1S%1s", u"A", u"B", u"B"},
        {u"%s and %s", u"A", u"B", u"A and B"},
        {u"%1s %5s", u"A", nullptr, u"A %5s"},  // beyond the placeholders: copied as written
        {u"100%% %s", u"sure", nullptr, u"100% sure"},
        {u"50% off %x", nullptr, nullptr, u"50% off %x"},
        {u"", nullptr, nullptr, u""},
    };
    for (const Case& c : strings) {
        int n = Text_FormatArgs(out, 0, c.format, c.a, c.b);
        EXPECT_EQ(std::u16string(out), c.expected);
        EXPECT_EQ(size_t(n), std::u16string_view(c.expected).size());
    }
    Text_FormatArgs(out, 0, u"%2d of %1d, %3s", LONG(3), LONG(-12), u"done");
    EXPECT_EQ(std::u16string(out), u"-12 of 3, done");
    Text_FormatArgs(out, 0, u"%D%s", LONG(7), u"x");  // upper case consumes and writes nothing
    EXPECT_EQ(std::u16string(out), u"x");
}

TEST(TextFormat, CapacitySkipsItemsThatDoNotFit) {
    WCHAR out[32];
    EXPECT_EQ(Text_FormatArgs(out, 6, u"abc%1sdef", u"XYZW"), 3);
    EXPECT_EQ(std::u16string(out), u"abc");
    EXPECT_EQ(Text_FormatArgs(out, 7, u"abc%1sdef", u"XYZW"), 6);  // the later, shorter item fits
    EXPECT_EQ(std::u16string(out), u"abcdef");
    EXPECT_EQ(Text_FormatArgs(out, 1, u"abc"), 0);
    EXPECT_EQ(out[0], 0);
}

TEST(TextFormat, TwentyItemsAtMost) {
    // 21 placeholders: the first 19 are items, the rest of the format is one literal.
    std::u16string format;
    for (int i = 0; i < 21; ++i) format += u"%d";
    WCHAR out[128];
    Text_FormatArgs(out, 0, format.c_str(), 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19);
    EXPECT_EQ(std::u16string(out), u"12345678910111213141516171819%d%d");
}

TEST(TextCodec, Base64AndScrambleEdgeCases) {
    char out[16] = {};
    int n = 0;
    struct { const char* in; const char* want; int capacity; int result; } enc[] = {
        {"abc", "YWJj", 5, 0}, {"a", "YQ==", 5, 0}, {"ab", "YWI=", 5, 0}, {"a", "", 4, -3}, {"abcd", "", 8, -3},
    };
    for (auto& c : enc) {
        std::memset(out, 0, sizeof out);
        EXPECT_EQ(Base64_Encode(reinterpret_cast<const BYTE*>(c.in), int(std::strlen(c.in)), out, &n, c.capacity), c.result)
            << c.in;
        if (!c.result) {
            EXPECT_STREQ(out, c.want);
        }
    }
    BYTE bytes[16];
    struct { const char* in; int bytes; } dec[] = {{"YWJj", 3}, {"YW Jj", 3}, {"YQ==", 1}, {"YWI=", 2}, {"YWI", 1}, {" \tYWJj\n", 3}};
    for (auto& c : dec) {
        ASSERT_EQ(Base64_Decode(c.in, int(std::strlen(c.in)), bytes, &n, 16), 0) << c.in;
        EXPECT_EQ(n, c.bytes) << c.in;
    }
    EXPECT_EQ(Base64_Decode("YWJj", 4, bytes, &n, 2), -3);
    EXPECT_EQ(Base64_Decode("YWJj", 0, nullptr, &n, 0), -1);  // null pointer before a bad length
    EXPECT_EQ(Base64_Encode(bytes, 0, out, &n, 5), -2);

    const BYTE five[5] = {1, 2, 3, 4, 5};
    BYTE s[5], back[5];
    EXPECT_EQ(Text_Scramble(five, 5, s, &n, 4), -3);
    EXPECT_EQ(n, 4);
    ASSERT_EQ(Text_Scramble(five, 5, s, &n, 5), 0);
    ASSERT_EQ(Text_Scramble(s, 5, back, &n, 5), 0);
    EXPECT_EQ(std::memcmp(back, five, 5), 0);
    EXPECT_EQ(Base64_EncodedSize(3), 5);
    EXPECT_EQ(Base64_EncodedSize(4), 9);
    EXPECT_EQ(Base64_EncodedSize(-1), -10);
}

// Our encoder against python3's over random data of every length class.
TEST(TextCodec, Base64MatchesPython) {
    fs::path dir = fs::path(std::getenv("M714E_HOST_ROOT"));
    std::mt19937 rng(1234);
    std::vector<BYTE> data(1000);
    for (BYTE& b : data) b = BYTE(rng());
    std::ofstream(dir / "in.bin", std::ios::binary).write(reinterpret_cast<char*>(data.data()), data.size());
    std::string cmd = "/usr/bin/python3 -c \"import base64,sys;sys.stdout.write(base64.b64encode(open(sys.argv[1],'rb').read()).decode())\" " +
                      (dir / "in.bin").string() + " > " + (dir / "out.txt").string();
    ASSERT_EQ(m714e::test::shell(cmd), 0);
    std::ifstream in(dir / "out.txt");
    std::string want((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<char> got(Base64_EncodedSize(1000));
    int n = 0;
    ASSERT_EQ(Base64_Encode(data.data(), 1000, got.data(), &n, int(got.size())), 0);
    EXPECT_EQ(std::string(got.data(), n), want);
    std::vector<BYTE> back(1002);
    ASSERT_EQ(Base64_Decode(want.c_str(), int(want.size()), back.data(), &n, int(back.size())), 0);
    EXPECT_EQ(n, 1000);
    EXPECT_EQ(std::memcmp(back.data(), data.data(), 1000), 0);
}

// Every length class from 1 to 1,000 bytes against coreutils' base64 and OpenSSL's, both run
// once over all the buffers; each text also decodes back to its buffer.
TEST(TextCodec, Base64MatchesTheOutsideEncoders) {
    const fs::path dir = fs::path(std::getenv("M714E_HOST_ROOT")) / "base64-outside";
    fs::create_directories(dir);
    std::mt19937 rng(4711);
    std::vector<int> lengths;
    for (int n = 1; n <= 48; ++n) lengths.push_back(n);
    for (int k = 0; k < 40; ++k) lengths.push_back(49 + int(rng() % 950));
    lengths.push_back(999);
    lengths.push_back(1000);
    std::vector<std::vector<BYTE>> buffers;
    for (size_t k = 0; k < lengths.size(); ++k) {
        std::vector<BYTE> data(static_cast<size_t>(lengths[k]));
        for (BYTE& b : data) b = BYTE(rng());
        std::ofstream(dir / ("in" + std::to_string(k)), std::ios::binary)
            .write(reinterpret_cast<const char*>(data.data()), std::streamsize(data.size()));
        buffers.push_back(std::move(data));
    }
    const std::string loop = "cd '" + dir.string() + "' && for f in in*; do base64 -w0 \"$f\" > \"$f.coreutils\" && " +
                             "openssl base64 -A -in \"$f\" > \"$f.openssl\" || exit 1; done";
    ASSERT_EQ(m714e::test::shell(loop), 0);
    for (size_t k = 0; k < buffers.size(); ++k) {
        const std::vector<BYTE>& data = buffers[k];
        std::vector<char> text(size_t(Base64_EncodedSize(int(data.size()))));
        int n = 0;
        ASSERT_EQ(Base64_Encode(data.data(), int(data.size()), text.data(), &n, int(text.size())), 0) << data.size();
        const std::string ours(text.data(), size_t(n));
        for (const char* tool : {".coreutils", ".openssl"}) {
            std::ifstream in(dir / ("in" + std::to_string(k) + tool));
            const std::string theirs((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            EXPECT_EQ(ours, theirs) << tool << " " << data.size();
        }
        std::vector<BYTE> back(size_t(n) / 4 * 3);
        int m = 0;
        ASSERT_EQ(Base64_Decode(ours.c_str(), n, back.data(), &m, int(back.size())), 0);
        ASSERT_EQ(size_t(m), data.size());
        EXPECT_EQ(std::memcmp(back.data(), data.data(), data.size()), 0) << data.size();
    }
    fs::remove_all(dir);
}

TEST(TextCodec, ScrambleInPlaceAndDecodeWithinTheGivenLength) {
    BYTE text[7] = {'s', 't', 'o', 'r', 'e', 'd', '!'};
    const std::vector<BYTE> plain(text, text + 7);
    int n = 0;
    ASSERT_EQ(Text_Scramble(text, 7, text, &n, 7), 0);  // one buffer for both sides
    EXPECT_EQ(n, 7);
    EXPECT_NE(std::vector<BYTE>(text, text + 7), plain);
    ASSERT_EQ(Text_Scramble(text, 7, text, &n, 7), 0);
    EXPECT_EQ(std::vector<BYTE>(text, text + 7), plain);

    // A text handed with a length shorter than it is read only that far.
    BYTE out[8] = {};
    ASSERT_EQ(Base64_Decode("YWJj", 2, out, &n, 3), 0);
    EXPECT_EQ(n, 0);  // "YW" alone has no third character
    // Bytes outside the alphabet take part as 255 rather than being refused.
    ASSERT_EQ(Base64_Decode("!!!!", 4, out, &n, 3), 0);
    ASSERT_EQ(n, 3);
    EXPECT_EQ(out[0], 0xFF);
    EXPECT_EQ(out[1], 0xFF);
    EXPECT_EQ(out[2], 0xFF);
}

TEST(TextCodec, StoredFormRoundTripsAndUsesTheKey) {
    WCHAR* stored = nullptr;
    ASSERT_EQ(Text_ScrambleCodec(1, u"Secret 1234", &stored), 1);
    WCHAR* plain = nullptr;
    ASSERT_EQ(Text_ScrambleCodec(2, stored, &plain), 1);
    EXPECT_EQ(std::u16string(plain), u"Secret 1234");
    Mem_Free(plain);
    // The stored form is Base64 of the text XORed with the key.
    char b64[64] = {};
    int n = 0;
    for (int i = 0; stored[i]; ++i) b64[i] = char(stored[i]);
    BYTE raw[64];
    ASSERT_EQ(Base64_Decode(b64, int(std::strlen(b64)), raw, &n, 64), 0);
    ASSERT_EQ(n, 11);
    EXPECT_EQ(raw[0] ^ kTextScrambleDefaultKey[0], 'S');
    EXPECT_EQ(raw[5] ^ kTextScrambleDefaultKey[1], 't');
    Mem_Free(stored);
    EXPECT_EQ(Text_ScrambleCodec(1, u"", &stored), 0);
    EXPECT_EQ(Text_ScrambleCodec(1, nullptr, &stored), 0);
}

TEST(PairLists, FindAndMerge) {
    const WCHAR list[] = u"Arial\0Univers\0Times\0CG Times\0";
    EXPECT_EQ(std::u16string(Text_FindInList(list, u"Times")), u"CG Times");
    EXPECT_EQ(Text_FindInList(list, u"times"), nullptr);
    WCHAR* replaced = FontSub_Merge(list, u"Arial", u"Helvetica");
    ASSERT_NE(replaced, nullptr);
    EXPECT_EQ(std::u16string(Text_FindInList(replaced, u"Arial")), u"Helvetica");
    WCHAR* removed = FontSub_Merge(replaced, u"Arial", nullptr);
    EXPECT_EQ(Text_FindInList(removed, u"Arial"), nullptr);
    EXPECT_EQ(std::u16string(Text_FindInList(removed, u"Times")), u"CG Times");
    WCHAR* added = FontSub_Merge(removed, u"Courier New", u"Courier");
    EXPECT_EQ(std::u16string(Text_FindInList(added, u"Courier New")), u"Courier");
    std::u16string longName(80, u'x');
    EXPECT_EQ(FontSub_Merge(added, longName.c_str(), u"y"), nullptr);  // over 152 bytes
    Mem_Free(replaced);
    Mem_Free(removed);
    Mem_Free(added);
}

TEST(Pixels, RgbToGray) {
    const BYTE rgb[] = {10, 10, 10, 255, 0, 0, 0, 255, 0, 30, 60, 90};
    BYTE gray[4];
    Rgb_ToGray(rgb, gray, 2, 2);
    EXPECT_EQ(gray[0], 10);
    EXPECT_EQ(gray[1], (255 * 85) >> 8);
    EXPECT_EQ(gray[2], (255 * 86) >> 8);
    EXPECT_EQ(gray[3], ((30 + 90) * 85 + 60 * 86) >> 8);
}

class WithModule : public ::testing::Test {
protected:
    void SetUp() override {
        Module_InitPaths(GetModuleHandleW(nullptr), nullptr);
    }
    void TearDown() override { Module_ReleaseAll(); }
};

TEST_F(WithModule, DirectoryAndResourceStrings) {
    WCHAR dir[MAX_PATH];
    EXPECT_EQ(Module_GetDirectory(dir, 518), 0);
    ASSERT_EQ(Module_GetDirectory(dir, 520), 1);
    size_t n = std::char_traits<char16_t>::length(dir);
    ASSERT_GT(n, 0u);
    EXPECT_EQ(dir[n - 1], u'\\');
    ASSERT_NE(ResModule_Get(), nullptr);
    WCHAR name[32];
    ASSERT_EQ(ResString_CustomPaperName(0, name), 1);
    EXPECT_EQ(std::u16string(name), u"Custom1");
    ASSERT_EQ(ResString_CustomPaperName(9, name), 1);
    EXPECT_EQ(std::u16string(name), u"Custom10");
    SHORT language = 0;
    ASSERT_EQ(ResString_GetLanguageId(&language), 1);
    EXPECT_EQ(language, 1033);
    WCHAR path[64] = u"C:\\Data";
    int room = 20;
    ASSERT_EQ(ResString_AppendToPath(9374, path, &room), 1);
    EXPECT_EQ(std::u16string(path), u"C:\\Data\\Corvane");
    EXPECT_EQ(room, 12);
    room = 5;
    EXPECT_EQ(ResString_AppendToPath(9374, path, &room), 0);
}

TEST_F(WithModule, SharedDocumentsFolders) {
    const std::u16string docs = u"C:\\Users\\Public\\Documents\\Corvane";
    struct Case {
        WORD kind;
        const char16_t* expected;  // null: refused
    };
    const std::u16string favorites = docs + u"\\Favorites", forms = docs + u"\\Forms";
    const Case cases[] = {{0, docs.c_str()}, {1, favorites.c_str()}, {3, forms.c_str()}, {4, nullptr}};
    for (const Case& c : cases) {
        WCHAR path[MAX_PATH] = u"unchanged";
        EXPECT_EQ(Path_GetSpecialFolder(c.kind, path, MAX_PATH), c.expected ? 1 : 0) << c.kind;
        EXPECT_EQ(std::u16string(path), c.expected ? c.expected : u"unchanged");
    }
    WCHAR path[MAX_PATH];
    EXPECT_EQ(Path_GetSpecialFolder(0, path, WORD(docs.size())), 0);  // must be shorter than the maximum
    EXPECT_EQ(Path_GetSpecialFolder(0, path, WORD(docs.size() + 1)), 1);
    WCHAR* slash = Path_GetSpecialFolderSlash();
    ASSERT_NE(slash, nullptr);
    EXPECT_EQ(std::u16string(slash), favorites + u"\\");
    Mem_Free(slash);
}

TEST(FileAge, OlderThanByTheClock) {
    auto clock = std::make_shared<plat::ManualClock>();
    plat::setClock(clock);
    const WCHAR* path = u"C:\\aged.tmp";
    HANDLE f = CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(f, INVALID_HANDLE_VALUE);
    const LONGLONG written = 133485408000000000LL;  // 2024-01-01
    FILETIME ft{DWORD(written), DWORD(written >> 32)};
    ASSERT_TRUE(SetFileTime(f, nullptr, nullptr, &ft));
    CloseHandle(f);
    struct Case {
        LONGLONG nowOffsetSeconds;
        DWORD seconds;
        int older;
    };
    const Case cases[] = {{60, 60, 1}, {59, 60, 0}, {3600, 60, 1}, {0, 0, 0}, {-5, 0, 0}, {1, 0, 1}};
    for (const Case& c : cases) {
        clock->setWallFileTime(written + c.nowOffsetSeconds * 10000000LL);
        EXPECT_EQ(File_IsOlderThan(path, c.seconds), c.older) << c.nowOffsetSeconds << " " << c.seconds;
    }
    EXPECT_EQ(File_IsOlderThan(u"C:\\absent.tmp", 0), 0);
    plat::setClock(nullptr);
}

TEST(FileNames, UsableUnlessEmptyOrAPipe) {
    struct Case {
        const WCHAR* path;
        int usable;
    };
    const Case cases[] = {
        {nullptr, 0},
        {u"", 0},
        {u"\\\\.\\pipe\\spool", 0},
        {u"\\\\.\\PIPE\\spool", 0},  // object names do not care for case
        {u"\\\\.\\pipe\\", 0},
        {u"\\\\.\\pip", 1},
        {u"\\\\.\\pipes\\x", 1},
        {u"C:\\Temp\\TZF1.tmp", 1},
        {u"relative.dat", 1},
    };
    for (const Case& c : cases) EXPECT_EQ(Path_IsUsableFile(c.path), c.usable) << (c.path ? std::u16string(c.path).size() : 0);
}

TEST(FileRead, WholeFileMissingOrUnreadable) {
    const WCHAR* path = u"C:\\readall\\whole.bin";
    ASSERT_TRUE(CreateDirectoryW(u"C:\\readall", nullptr) || GetLastError() == ERROR_ALREADY_EXISTS);
    HANDLE f = CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(f, INVALID_HANDLE_VALUE);
    // More than one read's worth, so the loop runs to the end.
    const std::vector<BYTE> bytes(10000, 0x5A);
    DWORD written = 0;
    ASSERT_TRUE(WriteFile(f, bytes.data(), DWORD(bytes.size()), &written, nullptr));
    CloseHandle(f);
    struct Case {
        const char* path;
        int result;
    };
    const Case cases[] = {
        {"C:\\readall\\whole.bin", 0},
        {"C:\\readall\\absent.bin", kFileMissing},
        {"C:\\no-such-folder\\absent.bin", kFileMissing},
        {"C:\\readall", kFileUnreadable},  // a folder is not a file
        {"", kFileUnreadable},
        {nullptr, kFileUnreadable},
    };
    for (const Case& c : cases) EXPECT_EQ(File_ReadAll(c.path), c.result) << (c.path ? c.path : "(null)");
    EXPECT_TRUE(DeleteFileW(path));
    EXPECT_TRUE(RemoveDirectoryW(u"C:\\readall"));
}

TEST(IsolatedLoad, LoadsByNameAndKeepsTheLoadersError) {
    HMODULE module = Isolation_LoadLibrary(u"drv_test_resmod.dll");
    ASSERT_NE(module, nullptr);
    EXPECT_EQ(GetModuleHandleW(u"drv_test_resmod.dll"), module);
    EXPECT_TRUE(FreeLibrary(module));
    SetLastError(0);
    EXPECT_EQ(Isolation_LoadLibrary(u"no_such_module.dll"), nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_MOD_NOT_FOUND));
    EXPECT_EQ(Isolation_LoadLibrary(nullptr), nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
}

// Sets a host setting for one case and puts the old one back.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        setenv(name, value, 1);
    }
    ~ScopedEnv() {
        if (old_.empty()) unsetenv(name_);
        else setenv(name_, old_.c_str(), 1);
    }

private:
    const char* name_;
    std::string old_;
};

TEST(BrowserProtectedMode, AskedOfTheFrameModuleFromVersionSix) {
    EXPECT_EQ(Ie_IsProtectedMode(), 0);  // no browser on this machine
    EXPECT_EQ(Ie_IsProtectedModeIn(u"drv_test_resmod.dll"), 0);  // loads, but has no answer
    const struct {
        const char* version;
        int answer;
    } cases[] = {{"6.0", 1}, {"10.0", 1}, {"5.1", 0}, {"4.0 9x", 0}};
    for (const auto& c : cases) {
        ScopedEnv version("M714E_WINVER", c.version);
        EXPECT_EQ(Ie_IsProtectedModeIn(u"ie_test_protected.dll"), c.answer) << c.version;
    }
}

TEST(UserName, ServiceAccountFallsBackWithinTheCallersBuffer) {
    const struct {
        const char* user;
        const char* defaultUser;  // the Winlogon value, or null for none
        DWORD size;
        const char16_t* expected;
    } cases[] = {
        {"Al", nullptr, 3, u"Al"},  // a buffer shorter than the service account's name
        {"Systemx", nullptr, 16, u"Systemx"},
        {"Syst", nullptr, 5, u"Syst"},
        {"SYSTEM", "Operator", 16, u"Operator"},
        {"System", "Operator", 5, u"Unkn"},  // a value longer than the buffer is not read
        {"System", nullptr, 16, u"UnknownUser"},
        {"SYSTEM", nullptr, 4, u"Unk"},
    };
    for (const auto& c : cases) {
        ScopedEnv user("M714E_USER", c.user);
        HKEY key = nullptr;
        const WCHAR kWinlogon[] = u"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Winlogon";
        if (c.defaultUser) {
            ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, kWinlogon, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                                      nullptr),
                      ERROR_SUCCESS);
            std::u16string v(c.defaultUser, c.defaultUser + std::strlen(c.defaultUser));
            ASSERT_EQ(RegSetValueExW(key, u"DefaultUserName", 0, REG_SZ, reinterpret_cast<const BYTE*>(v.c_str()),
                                     DWORD((v.size() + 1) * 2)),
                      ERROR_SUCCESS);
            RegCloseKey(key);
        }
        // A block of exactly the caller's size, so a read past it is caught.
        std::vector<WCHAR> buffer(c.size, u'#');
        DWORD size = c.size;
        User_GetName(buffer.data(), &size);
        EXPECT_EQ(std::u16string(buffer.data()), c.expected) << c.user << " " << c.size;
        if (c.defaultUser) RegDeleteKeyW(HKEY_LOCAL_MACHINE, kWinlogon);
    }
}

TEST(PrinterInfo, FromTheSpooler) {
    DRIVER_INFO_3W d{};
    d.cVersion = 3;
    d.pName = const_cast<LPWSTR>(u"Info Driver");
    d.pDriverPath = const_cast<LPWSTR>(u"drvrender.dll");
    d.pDataFile = const_cast<LPWSTR>(u"M714E.DDD");
    d.pConfigFile = const_cast<LPWSTR>(u"drvui.dll");
    ASSERT_TRUE(AddPrinterDriverW(nullptr, 3, reinterpret_cast<LPBYTE>(&d)));
    PRINTER_INFO_2W p{};
    p.pPrinterName = const_cast<LPWSTR>(u"Info Printer");
    p.pPortName = const_cast<LPWSTR>(u"FILE:");
    p.pDriverName = d.pName;
    HANDLE printer = AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&p));
    ASSERT_NE(printer, nullptr);
    auto* driver = reinterpret_cast<DRIVER_INFO_2W*>(PrinterDriver_GetInfo(printer, 2));
    ASSERT_NE(driver, nullptr);
    EXPECT_EQ(std::u16string(driver->pConfigFile), u"C:\\Windows\\System32\\spool\\drivers\\x64\\3\\drvui.dll");
    EXPECT_EQ(Mem_GetSize(driver) >= sizeof(DRIVER_INFO_2W), true);
    Mem_Free(driver);
    auto* info = reinterpret_cast<PRINTER_INFO_2W*>(Printer_GetInfo(printer, 2));
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(std::u16string(info->pDriverName), u"Info Driver");
    Mem_Free(info);
    EXPECT_EQ(PrinterDriver_GetInfo(printer, 7), nullptr);
    EXPECT_EQ(Printer_GetInfo(nullptr, 2), nullptr);
    DeletePrinter(printer);
    ClosePrinter(printer);
}

TEST(DescriptionFacts, FromTheModel) {
    DddHandle* h = nullptr;
    {
        fs::path dir = fs::path(std::getenv("M714E_HOST_ROOT")) / "drive_c/drivers";
        fs::create_directories(dir);
        for (const char* name : {"M714E.DDD", "M714ERES.DDD"})
            fs::copy_file(fs::path(M714E_BIN_DIR) / name, dir / name, fs::copy_options::overwrite_existing);
        h = Ddd_OpenPath(u"C:\\drivers\\M714E.DDD");
    }
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(Ddd_GetJobLanguageKind(h), 4);
    EXPECT_TRUE(Ddd_IsKind3or4(h));
    EXPECT_EQ(Ddd_HasCapability(h, CapBit(18)), 1);
    EXPECT_EQ(Ddd_HasCapability(h, CapBit(22)), 1);
    EXPECT_EQ(Ddd_HasCapability(h, CapBit(43)), 1);
    EXPECT_EQ(Ddd_HasCapability(h, CapBit(2)), 1);
    EXPECT_EQ(Ddd_HasCapability(h, CapBit(1)), 0);
    WCHAR* subs = Ddd_GetFontSubDefaults(h);
    ASSERT_NE(subs, nullptr);
    EXPECT_EQ(std::u16string(Text_FindInList(subs, u"Times New Roman")), u"CG Times");
    EXPECT_EQ(std::u16string(Text_FindInList(subs, u"Helvetica")), u"Univers");
    EXPECT_EQ(std::u16string(Text_FindInList(subs, u"Courier New")), u"Courier");
    Mem_Free(subs);
    // Capability bit 43 is set: the answer is the job-account server's in-process registration.
    int flag = -1;
    EXPECT_EQ(JobAccountServer_IsAvailable(h, &flag), 1);
    EXPECT_EQ(flag, 0);
    const WCHAR* clsid = u"CLSID\\{F2A5AEC9-686E-4C95-BD6D-DD58DD40E3A7}";
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CLASSES_ROOT, (std::u16string(clsid) + u"\\LocalServer32").c_str(), 0, nullptr, 0,
                              KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    const WCHAR server[] = u"C:\\Program Files\\Corvane\\jobacct.dll";
    RegSetValueExW(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(server), sizeof(server));
    RegCloseKey(key);
    EXPECT_EQ(JobAccountServer_IsAvailable(h, &flag), 1);
    EXPECT_EQ(flag, 0);  // an out-of-process server cannot be created in process
    ASSERT_EQ(RegCreateKeyExW(HKEY_CLASSES_ROOT, (std::u16string(clsid) + u"\\InprocServer32").c_str(), 0, nullptr, 0,
                              KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    RegSetValueExW(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(server), sizeof(server));
    RegCloseKey(key);
    EXPECT_EQ(JobAccountServer_IsAvailable(h, &flag), 1);
    EXPECT_EQ(flag, 1);
    EXPECT_EQ(JobAccountServer_IsAvailable(h, nullptr), 0);
    EXPECT_EQ(JobAccountServer_IsAvailable(nullptr, &flag), 0);
    Ddd_Close(h);
}

}  // namespace
