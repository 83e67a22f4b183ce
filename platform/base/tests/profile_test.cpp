// INI files: lookups, lists, truncation, writes and deletes, encodings, and crash-safe replace.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "win/plat.h"
#include "windows.h"
#include "test_child.h"
#include "test_files.h"


namespace fs = std::filesystem;

namespace {

using m714e::test::put;
using m714e::test::slurp;

std::string utf16le(const std::u16string& s) {
    std::string out = "\xFF\xFE";
    for (char16_t c : s) {
        out += static_cast<char>(c & 0xFF);
        out += static_cast<char>(c >> 8);
    }
    return out;
}

// A null-separated list up to its double null.
std::vector<std::u16string> splitList(const WCHAR* p) {
    std::vector<std::u16string> out;
    for (; *p; p += plat::wlen(p) + 1) out.emplace_back(p);
    return out;
}

constexpr const char16_t* kIni = u"C:\\Work\\test.ini";

const char kSample[] =
    "; top comment\r\n"
    "[General]\r\n"
    "Name = Value one  \r\n"
    "Quoted=\"  spaced  \"\r\n"
    "Single='x'\r\n"
    "Mismatch=\"abc'\r\n"
    "Number=42abc\r\n"
    "Neg=-17\r\n"
    "Hex=0x1F\r\n"
    "Empty=\r\n"
    "NoEquals\r\n"
    "; comment inside\r\n"
    "\r\n"
    "[Other]\n"
    "key=other\n";

class ProfileTest : public ::testing::Test {
protected:
    void SetUp() override {
        file = plat::hostPath(kIni);
        put(file, kSample);
    }
    fs::path file;
};

TEST_F(ProfileTest, ReadsValuesAsWindowsDoes) {
    struct Case {
        const char16_t* app;
        const char16_t* key;
        const char16_t* def;
        const char16_t* expected;
    } cases[] = {
        {u"General", u"Name", u"d", u"Value one"},
        {u"general", u"NAME", u"d", u"Value one"},
        {u" General ", u" Name\t", u"d", u"Value one"},
        {u"General", u"Quoted", u"d", u"  spaced  "},
        {u"General", u"Single", u"d", u"x"},
        {u"General", u"Mismatch", u"d", u"\"abc'"},
        {u"General", u"Empty", u"d", u""},
        {u"General", u"NoEquals", u"d", u""},
        {u"General", u"; comment inside", u"d", u"d"},
        {u"General", u"key", u"def  ", u"def"},
        {u"Missing", u"Name", nullptr, u""},
        {u"Other", u"KEY", u"d", u"other"},
    };
    for (const auto& c : cases) {
        WCHAR buf[64];
        DWORD n = GetPrivateProfileStringW(c.app, c.key, c.def, buf, 64, kIni);
        EXPECT_EQ(std::u16string(buf), c.expected) << plat::toUtf8(c.app) << "/" << plat::toUtf8(c.key);
        EXPECT_EQ(n, plat::wlen(c.expected));
    }
    WCHAR buf[8];
    GetPrivateProfileStringW(u"General", u"Name", u"dflt", buf, 8, u"C:\\Work\\none.ini");
    EXPECT_EQ(std::u16string(buf), u"dflt");
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_FILE_NOT_FOUND);
}

TEST_F(ProfileTest, ReadsIntegersAsWindowsDoes) {
    struct Case {
        const char16_t* key;
        UINT expected;
    } cases[] = {
        {u"Number", 42}, {u"Neg", static_cast<UINT>(-17)}, {u"Hex", 0}, {u"Empty", 99},
        {u"Missing", 99}, {u"Name", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(GetPrivateProfileIntW(u"General", c.key, 99, kIni), c.expected) << plat::toUtf8(c.key);
}

TEST_F(ProfileTest, ListsSectionsKeysAndLines) {
    WCHAR buf[256];
    DWORD n = GetPrivateProfileSectionNamesW(buf, 256, kIni);
    EXPECT_EQ(splitList(buf), (std::vector<std::u16string>{u"General", u"Other"}));
    EXPECT_EQ(n, 14u);
    n = GetPrivateProfileStringW(nullptr, nullptr, u"ignored", buf, 256, kIni);
    EXPECT_EQ(n, 14u) << "a NULL section lists the sections";

    GetPrivateProfileStringW(u"GENERAL", nullptr, u"ignored", buf, 256, kIni);
    EXPECT_EQ(splitList(buf), (std::vector<std::u16string>{u"Name", u"Quoted", u"Single", u"Mismatch", u"Number",
                                                            u"Neg", u"Hex", u"Empty", u"NoEquals"}));
    n = GetPrivateProfileSectionW(u"other", buf, 256, kIni);
    EXPECT_EQ(splitList(buf), std::vector<std::u16string>{u"key=other"});
    EXPECT_EQ(n, 10u);
    GetPrivateProfileSectionW(u"General", buf, 256, kIni);
    EXPECT_EQ(splitList(buf)[0], u"Name=Value one");
    EXPECT_EQ(splitList(buf)[1], u"Quoted=\"  spaced  \"") << "section lines keep their quotes";

    n = GetPrivateProfileSectionW(u"Missing", buf, 256, kIni);
    EXPECT_EQ(n, 0u);
    EXPECT_EQ(buf[0], 0);
    EXPECT_EQ(buf[1], 0);
}

TEST_F(ProfileTest, TruncatedResultsReturnWindowsCounts) {
    struct Case {
        const char16_t* app;  // nullptr: section names
        const char16_t* key;  // nullptr: key names
        DWORD size;
        DWORD expectedReturn;
        std::u16string expectedBuffer;  // the whole buffer
    } cases[] = {
        {u"General", u"Name", 4, 3, std::u16string(u"Val\0", 4)},
        {u"General", u"Name", 1, 0, std::u16string(u"\0", 1)},
        {u"General", u"Name", 10, 9, std::u16string(u"Value one\0", 10)},
        {nullptr, nullptr, 10, 8, std::u16string(u"General\0\0\0", 10)},
        {nullptr, nullptr, 6, 4, std::u16string(u"Gene\0\0", 6)},
        {nullptr, nullptr, 15, 14, std::u16string(u"General\0Other\0\0", 15)},
        {u"General", nullptr, 8, 6, std::u16string(u"Name\0Q\0\0", 8)},
        // The first item and its null end one place before the list's last: nothing of the next.
        {nullptr, nullptr, 9, 7, std::u16string(u"General\0\0", 9)},
        {u"General", nullptr, 6, 4, std::u16string(u"Name\0\0", 6)},
    };
    for (const auto& c : cases) {
        std::vector<WCHAR> buf(c.size, u'#');
        DWORD n = GetPrivateProfileStringW(c.app, c.key, u"", buf.data(), c.size, kIni);
        EXPECT_EQ(n, c.expectedReturn) << c.size;
        EXPECT_EQ(std::u16string(buf.data(), c.size), c.expectedBuffer.substr(0, c.size)) << c.size;
    }
    std::vector<WCHAR> buf(12, u'#');
    EXPECT_EQ(GetPrivateProfileSectionW(u"General", buf.data(), 12, kIni), 10u);
    EXPECT_EQ(std::u16string(buf.data(), 12), std::u16string(u"Name=Value\0\0", 12));
}

TEST_F(ProfileTest, WritesUpdatesAndDeletesKeepingComments) {
    struct Step {
        const char16_t* app;
        const char16_t* key;
        const char16_t* value;
    } steps[] = {
        {u"general", u"NAME", u"changed"},   // stored spelling of the key stays
        {u"General", u"Added", u"new"},      // after the section's last non-blank line
        {u"Other", u"key", nullptr},         // delete a key
        {u"Fresh", u"a", u"1"},              // a new section at the end
        {u"General", u"Quoted", nullptr},
        {u"Other", nullptr, nullptr},        // delete a section
        {u"Nothing", u"x", nullptr},         // deleting what is not there changes nothing
    };
    for (const auto& s : steps) ASSERT_TRUE(WritePrivateProfileStringW(s.app, s.key, s.value, kIni));
    EXPECT_EQ(slurp(file),
              "; top comment\r\n"
              "[General]\r\n"
              "Name=changed\r\n"
              "Single='x'\r\n"
              "Mismatch=\"abc'\r\n"
              "Number=42abc\r\n"
              "Neg=-17\r\n"
              "Hex=0x1F\r\n"
              "Empty=\r\n"
              "NoEquals\r\n"
              "; comment inside\r\n"
              "Added=new\r\n"
              "\r\n"
              "[Fresh]\r\n"
              "a=1\r\n");
    WCHAR buf[32];
    GetPrivateProfileStringW(u"fresh", u"A", u"", buf, 32, kIni);
    EXPECT_EQ(std::u16string(buf), u"1");
}

TEST_F(ProfileTest, BareNamesLiveInTheWindowsFolder) {
    ASSERT_TRUE(WritePrivateProfileStringW(u"S", u"k", u"v", u"app.ini"));
    EXPECT_EQ(slurp(plat::hostPath(u"C:\\Windows\\app.ini")), "[S]\r\nk=v\r\n");
    ASSERT_TRUE(WriteProfileStringW(u"Devices", u"Printer", u"winspool,Ne00:"));
    WCHAR buf[64];
    EXPECT_EQ(GetProfileStringW(u"devices", u"printer", u"", buf, 64), 14u);
    EXPECT_EQ(std::u16string(buf), u"winspool,Ne00:");
    EXPECT_EQ(GetProfileIntW(u"Mail", u"MAPIX", 0), 0u);
    ASSERT_TRUE(WriteProfileStringW(u"Mail", u"MAPIX", u"1"));
    EXPECT_EQ(GetProfileIntW(u"mail", u"mapix", 0), 1u);
    EXPECT_EQ(GetProfileIntW(u"Mail", u"Missing", 7), 7u);
    EXPECT_TRUE(fs::exists(plat::hostPath(u"C:\\Windows\\win.ini")));
    EXPECT_FALSE(WritePrivateProfileStringW(u"S", u"k", u"v", u"C:\\NoDir\\x.ini"));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_PATH_NOT_FOUND);
}

TEST_F(ProfileTest, WriteSectionReplacesKeysAndKeepsComments) {
    ASSERT_TRUE(WritePrivateProfileSectionW(u"general", u"a=1\0b = 2\0", kIni));
    WCHAR buf[128];
    GetPrivateProfileSectionW(u"General", buf, 128, kIni);
    EXPECT_EQ(splitList(buf), (std::vector<std::u16string>{u"a=1", u"b=2"}));
    EXPECT_NE(slurp(file).find("[General]\r\na=1\r\nb = 2\r\n; comment inside\r\n"), std::string::npos);
    ASSERT_TRUE(WritePrivateProfileSectionW(u"New", u"x=7\0", kIni));
    EXPECT_EQ(GetPrivateProfileIntW(u"New", u"x", 5, kIni), 7u);
    ASSERT_TRUE(WritePrivateProfileSectionW(u"General", nullptr, kIni));
    GetPrivateProfileSectionNamesW(buf, 128, kIni);
    EXPECT_EQ(splitList(buf), (std::vector<std::u16string>{u"Other", u"New"}));
}

TEST_F(ProfileTest, RefusesNamesAndValuesThatWouldBecomeOtherLines) {
    const std::string before = slurp(file);
    struct Case {
        const char16_t* app;
        const char16_t* key;
        const char16_t* value;
    } cases[] = {
        {u"General", u"k", u"v\r\n[Evil]"},
        {u"General", u"k\nx", u"v"},
        {u"Gen]eral", u"k", u"v"},
        {u"General", u"a=b", u"v"},
        {u"General", u";k", u"v"},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(WritePrivateProfileStringW(c.app, c.key, c.value, kIni));
        EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_PARAMETER);
    }
    EXPECT_FALSE(WritePrivateProfileSectionW(u"General", u"a=1\0[Evil]\0", kIni));
    EXPECT_EQ(slurp(file), before);
}

TEST(ProfileEncoding, Utf16FilesStayUtf16) {
    const fs::path file = plat::hostPath(u"C:\\Work\\wide.ini");
    put(file, utf16le(u"[Naïve]\r\nGrüße=€uro\r\n"));
    WCHAR buf[32];
    GetPrivateProfileStringW(u"NAÏVE", u"grüße", u"", buf, 32, u"C:\\Work\\wide.ini");
    EXPECT_EQ(std::u16string(buf), u"€uro");
    ASSERT_TRUE(WritePrivateProfileStringW(u"Naïve", u"Ωmega", u"日本", u"C:\\Work\\wide.ini"));
    EXPECT_EQ(slurp(file), utf16le(u"[Naïve]\r\nGrüße=€uro\r\nΩmega=日本\r\n"));

    // Python's own reader agrees.
    std::string cmd = "/usr/bin/python3 -c \"import configparser,sys; c=configparser.ConfigParser(); "
                      "c.read(sys.argv[1], encoding='utf-16'); sys.stdout.buffer.write(c['Naïve']['ωmega'].encode())\" " +
                      file.string();
    FILE* p = ::popen(cmd.c_str(), "r");
    ASSERT_NE(p, nullptr);
    char out[64] = {};
    size_t n = std::fread(out, 1, sizeof out - 1, p);
    EXPECT_EQ(::pclose(p), 0);
    EXPECT_EQ(std::string(out, n), "日本");
}

TEST(ProfileEncoding, AnsiAndUtf8Files) {
    // Code page 1252: é is 0xE9, € is 0x80.
    const fs::path ansi = plat::hostPath(u"C:\\Work\\ansi.ini");
    put(ansi, "[S]\r\nk=caf\xE9\r\n");
    WCHAR buf[32];
    GetPrivateProfileStringW(u"S", u"k", u"", buf, 32, u"C:\\Work\\ansi.ini");
    EXPECT_EQ(std::u16string(buf), u"café");
    ASSERT_TRUE(WritePrivateProfileStringW(u"S", u"price", u"5€", u"C:\\Work\\ansi.ini"));
    EXPECT_EQ(slurp(ansi), "[S]\r\nk=caf\xE9\r\nprice=5\x80\r\n");

    const fs::path utf8 = plat::hostPath(u"C:\\Work\\utf8.ini");
    put(utf8, "\xEF\xBB\xBF[S]\nk=caf\xC3\xA9\n");
    GetPrivateProfileStringW(u"S", u"k", u"", buf, 32, u"C:\\Work\\utf8.ini");
    EXPECT_EQ(std::u16string(buf), u"café");
    ASSERT_TRUE(WritePrivateProfileStringW(u"S", u"k", u"thé", u"C:\\Work\\utf8.ini"));
    EXPECT_EQ(slurp(utf8), "\xEF\xBB\xBF[S]\nk=th\xC3\xA9\n") << "new lines end as the file's do";
}

// What a rewrite keeps: a UTF-16 file without byte order mark stays one, and lines the write
// does not touch keep their bytes even where they do not decode.
TEST(ProfileEncoding, RewritesKeepTheFilesOwnBytes) {
    struct Case {
        const char* what;
        std::string before;
        std::string after;  // once k2=v2 is added to [S]
        const char16_t* k;  // what k reads as
    };
    const std::string bareWide = utf16le(u"[S]\r\nk=日本\r\n").substr(2);
    const Case cases[] = {
        {"UTF-16 without byte order mark", bareWide, bareWide + utf16le(u"k2=v2\r\n").substr(2), u"日本"},
        {"invalid UTF-8 in an untouched line", "\xEF\xBB\xBF[S]\r\nbad=\xC3\x28\xFF\r\nk=ok\r\n",
         "\xEF\xBB\xBF[S]\r\nbad=\xC3\x28\xFF\r\nk=ok\r\nk2=v2\r\n", u"ok"},
        {"a byte code page 1252 leaves unmapped", "[S]\r\nbad=\x81\x8D\r\nk=ok\r\n",
         "[S]\r\nbad=\x81\x8D\r\nk=ok\r\nk2=v2\r\n", u"ok"},
        {"ANSI text with no line break at its end", "[S]\r\nk=ok", "[S]\r\nk=ok\r\nk2=v2\r\n", u"ok"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path file = plat::hostPath(u"C:\\Work\\kept.ini");
        put(file, c.before);
        WCHAR buf[32] = {};
        GetPrivateProfileStringW(u"S", u"k", u"", buf, 32, u"C:\\Work\\kept.ini");
        EXPECT_EQ(std::u16string(buf), c.k);
        ASSERT_TRUE(WritePrivateProfileStringW(u"S", u"k2", u"v2", u"C:\\Work\\kept.ini"));
        EXPECT_EQ(slurp(file), c.after);
        fs::remove(file);
    }
}

// Only a regular file is an INI file: a FIFO in its place is refused at once, neither read
// (which would wait for a writer to the FIFO) nor replaced.
TEST(ProfileEncoding, AFifoIsNoIniFile) {
    const fs::path fifo = plat::hostPath(u"C:\\Work\\pipe.ini");
    fs::create_directories(fifo.parent_path());
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    WCHAR buf[16] = {};
    EXPECT_EQ(GetPrivateProfileStringW(u"S", u"k", u"dflt", buf, 16, u"C:\\Work\\pipe.ini"), 4u);
    EXPECT_EQ(std::u16string(buf), u"dflt");
    EXPECT_EQ(GetPrivateProfileIntW(u"S", u"k", 7, u"C:\\Work\\pipe.ini"), 7u);
    EXPECT_FALSE(WritePrivateProfileStringW(u"S", u"k", u"v", u"C:\\Work\\pipe.ini"));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_ACCESS_DENIED));
    EXPECT_TRUE(fs::is_fifo(fifo));
    fs::remove(fifo);
}

TEST(ProfileAnsiCalls, MirrorTheWideCallsInBytes) {
    put(plat::hostPath(u"C:\\Work\\a.ini"), "[S\xE9]\r\nk=caf\xE9\r\nn=12\r\n[T]\r\n");
    const char* file = "C:\\Work\\a.ini";
    char buf[32];
    EXPECT_EQ(GetPrivateProfileStringA("s\xC9", "K", "", buf, 32, file), 4u) << "É folds to é";
    EXPECT_EQ(std::string(buf), "caf\xE9");
    EXPECT_EQ(GetPrivateProfileStringA("S\xE9", "k", "", buf, 3, file), 2u);
    EXPECT_EQ(GetPrivateProfileIntA("S\xE9", "n", 0, file), 12u);
    EXPECT_EQ(GetPrivateProfileSectionNamesA(buf, 32, file), 5u);
    EXPECT_EQ(std::string(buf, 6), std::string("S\xE9\0T\0\0", 6));
    EXPECT_EQ(GetPrivateProfileSectionA("S\xE9", buf, 32, file), 12u);
    EXPECT_EQ(std::string(buf, 13), std::string("k=caf\xE9\0n=12\0\0", 13));
    ASSERT_TRUE(WritePrivateProfileStringA("T", "x", "\xE9t\xE9", file));
    EXPECT_EQ(GetPrivateProfileStringA("T", "x", "", buf, 32, file), 3u);
    EXPECT_EQ(std::string(buf), "\xE9t\xE9");
}

TEST(ProfileAnsiCalls, WriteSectionReplacesTheKeysFromBytes) {
    put(plat::hostPath(u"C:\\Work\\sa.ini"), "[S]\r\nold=1\r\n[T]\r\nt=2\r\n");
    const char* file = "C:\\Work\\sa.ini";
    ASSERT_TRUE(WritePrivateProfileSectionA("S", "a=\xE9\0b=2\0\0", file));
    EXPECT_EQ(slurp(plat::hostPath(u"C:\\Work\\sa.ini")), "[S]\r\na=\xE9\r\nb=2\r\n[T]\r\nt=2\r\n");
    ASSERT_TRUE(WritePrivateProfileSectionA("S", nullptr, file));
    EXPECT_EQ(slurp(plat::hostPath(u"C:\\Work\\sa.ini")), "[T]\r\nt=2\r\n");
    fs::remove(plat::hostPath(u"C:\\Work\\sa.ini"));
}

// Structures are their hexadecimal bytes and a sum byte, as Windows writes them; a value of
// another length or with a wrong sum leaves the caller's bytes as they were.
TEST(ProfileAnsiCalls, StructuresCarryTheirSum) {
    const fs::path host = plat::hostPath(u"C:\\Work\\struct.ini");
    fs::create_directories(host.parent_path());
    fs::remove(host);
    const char* file = "C:\\Work\\struct.ini";
    unsigned char data[3] = {0x01, 0xAB, 0xFF};
    ASSERT_TRUE(WritePrivateProfileStructA("S", "k", data, 3, file));
    EXPECT_EQ(slurp(host), "[S]\r\nk=01ABFFAB\r\n");
    unsigned char back[3] = {};
    ASSERT_TRUE(GetPrivateProfileStructA("S", "k", back, 3, file));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(back), 3), std::string(reinterpret_cast<char*>(data), 3));
    struct Case {
        const char* value;
        UINT size;
        DWORD error;
    } cases[] = {
        {"01ABFFAB", 2, ERROR_BAD_LENGTH}, {"01ABFFAB", 4, ERROR_BAD_LENGTH}, {"01ABFFAC", 3, ERROR_INVALID_DATA},
        {"01ABFGAB", 3, ERROR_INVALID_DATA}, {"", 3, ERROR_BAD_LENGTH},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(WritePrivateProfileStringA("S", "k", c.value, file));
        unsigned char out[4] = {7, 7, 7, 7};
        EXPECT_FALSE(GetPrivateProfileStructA("S", "k", out, c.size, file)) << c.value;
        EXPECT_EQ(GetLastError(), c.error) << c.value;
        EXPECT_EQ(out[0], 7) << c.value;
    }
    unsigned char out[1];
    EXPECT_FALSE(GetPrivateProfileStructA("S", "missing", out, 1, file));
    fs::remove(host);
}

// --- Crash safety ---

std::vector<std::u16string> generation(int g) {
    std::vector<std::u16string> lines;
    for (int k = 0; k < 2000; ++k)
        lines.push_back(u"key" + plat::fromUtf8(std::to_string(k)) + u"=" + plat::fromUtf8(std::to_string(g)) +
                        u"-padding-padding-padding-padding");
    return lines;
}

std::u16string asList(const std::vector<std::u16string>& lines) {
    std::u16string out;
    for (const auto& l : lines) out += l + u'\0';
    return out + u'\0';
}

// The child half: rewrites the whole section generation after generation, reporting each one
// written, until it is killed.
TEST(ProfileChild, RewritesForever) {
    const char* fd = std::getenv("M714E_PROFILE_CHILD_FD");
    if (!fd) GTEST_SKIP() << "run by ProfileCrash.KilledWriterLeavesAWholeFile";
    const int out = std::atoi(fd);
    for (int g = 1;; ++g) {
        ASSERT_TRUE(WritePrivateProfileSectionW(u"Data", asList(generation(g)).c_str(), u"C:\\crash.ini"));
        ASSERT_EQ(::write(out, "G", 1), 1);
    }
}

TEST(ProfileCrash, KilledWriterLeavesAWholeFile) {
    int pipefd[2];
    ASSERT_EQ(::pipe2(pipefd, O_CLOEXEC), 0);
    ::fcntl(pipefd[1], F_SETFD, 0);
    pid_t child = m714e::test::spawnChild("ProfileChild.RewritesForever",
                                          {"M714E_PROFILE_CHILD_FD=" + std::to_string(pipefd[1])});
    ASSERT_GT(child, 0);
    ::close(pipefd[1]);
    // Let it finish a few generations, then kill it as soon as its next temporary file appears:
    // inside the window between starting the new file and renaming it into place.
    char c;
    for (int i = 0; i < 3; ++i) ASSERT_EQ(::read(pipefd[0], &c, 1), 1);
    int watch = ::inotify_init1(IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(::inotify_add_watch(watch, plat::hostPath(u"C:\\").c_str(), IN_CREATE), 0);
    alignas(inotify_event) char events[4096];
    for (bool seen = false; !seen;) {
        ssize_t n = ::read(watch, events, sizeof events);
        ASSERT_GT(n, 0);
        for (char* p = events; p < events + n;) {
            auto* ev = reinterpret_cast<inotify_event*>(p);
            if (ev->len && std::string(ev->name).starts_with(".crash.ini.")) seen = true;
            p += sizeof(inotify_event) + ev->len;
        }
    }
    ::kill(child, SIGKILL);
    ::close(watch);
    int status;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ::close(pipefd[0]);

    std::vector<WCHAR> buf(1 << 20);
    GetPrivateProfileSectionW(u"Data", buf.data(), static_cast<DWORD>(buf.size()), u"C:\\crash.ini");
    auto lines = splitList(buf.data());
    ASSERT_EQ(lines.size(), 2000u);
    const std::u16string g = lines[0].substr(lines[0].find(u'=') + 1, lines[0].find(u'-') - lines[0].find(u'=') - 1);
    const int generationNumber = std::stoi(plat::toUtf8(g));
    EXPECT_GE(generationNumber, 3);
    EXPECT_EQ(lines, generation(generationNumber)) << "every line from one and the same write";

    // The killed writer's temporary file is found and removed by the next writer.
    auto temporaries = [] {
        int n = 0;
        for (const auto& entry : fs::directory_iterator(plat::hostPath(u"C:\\")))
            n += entry.path().filename().string().starts_with(".crash.ini.");
        return n;
    };
    // It is there unless the kill came just after its rename; one more, as a writer killed
    // earlier would have left, makes sure there is something to find.
    put(plat::hostPath(u"C:\\.crash.ini.Xk3q9Z"), "[Data]\r\n");
    EXPECT_GE(temporaries(), 1);
    ASSERT_TRUE(WritePrivateProfileStringW(u"Other", u"k", u"v", u"C:\\crash.ini"));
    EXPECT_EQ(temporaries(), 0);
}

TEST(ProfileCrash, FailedWriteLeavesTheOldFileAndNoTemporary) {
    const fs::path file = plat::hostPath(u"C:\\Limit\\limit.ini");
    put(file, "[S]\r\nk=old\r\n");
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The new content cannot be written whole: the temporary file hits the size limit.
        ::signal(SIGXFSZ, SIG_IGN);
        struct rlimit lim {4096, 4096};
        ::setrlimit(RLIMIT_FSIZE, &lim);
        std::u16string big(10000, u'x');
        BOOL ok = WritePrivateProfileStringW(u"S", u"k", big.c_str(), u"C:\\Limit\\limit.ini");
        ::_exit(!ok && GetLastError() == ERROR_DISK_FULL ? 0 : 1);
    }
    int status;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the write reports the failure";
    EXPECT_EQ(slurp(file), "[S]\r\nk=old\r\n");
    EXPECT_EQ(std::distance(fs::directory_iterator(file.parent_path()), fs::directory_iterator()), 1)
        << "the temporary file is gone";
}

}  // namespace
