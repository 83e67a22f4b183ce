// Windows paths on the host, the machine's folders, the environment and temporary files.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "win/plat.h"
#include "windows.h"

namespace fs = std::filesystem;

namespace {

std::u16string w(const char* s) { return plat::fromUtf8(s); }

class PathsTest : public ::testing::Test {
protected:
    void SetUp() override {
        root = plat::hostRoot();
        fs::create_directories(root / "drive_c" / "Data" / "Sub");
        std::ofstream(root / "drive_c" / "Data" / "Sub" / "F.txt") << "x";
        ASSERT_TRUE(SetCurrentDirectoryW(u"C:\\Data"));
    }
    fs::path root;
};

TEST_F(PathsTest, MapsWindowsPathsOntoTheHost) {
    struct Case {
        const char16_t* in;
        std::string expected;  // "@/" is the host root
    } cases[] = {
        {u"C:\\Windows", "@/drive_c/Windows"},
        {u"c:/windows/SYSTEM32", "@/drive_c/Windows/System32"},
        {u"D:\\x\\y", "@/drive_d/x/y"},
        {u"Z:\\tmp\\foo", "/tmp/foo"},
        {u"z:/USR/bin", "/usr/bin"},
        {u"/usr/bin/../lib", "/usr/lib"},
        {u"\\\\?\\C:\\Data\\NEW.txt", "@/drive_c/Data/NEW.txt"},
        {u"C:\\data\\sub\\..\\SUB\\.\\f.TXT", "@/drive_c/Data/Sub/F.txt"},
        {u"C:\\..\\..\\Windows", "@/drive_c/Windows"},
        {u"C:\\DATA\\Missing\\Deeper", "@/drive_c/Data/Missing/Deeper"},
        {u"sub\\f.txt", "@/drive_c/Data/Sub/F.txt"},
        {u".\\Sub\\..\\new", "@/drive_c/Data/new"},
        {u"\\windows", "@/drive_c/Windows"},
        {u"C:sub", "@/drive_c/Data/Sub"},
        {u"D:rel", "@/drive_d/rel"},
    };
    for (const auto& c : cases) {
        std::string expected = c.expected.starts_with("@/") ? (root / c.expected.substr(2)).string() : c.expected;
        EXPECT_EQ(plat::hostPath(c.in).string(), expected) << plat::toUtf8(c.in);
    }
    EXPECT_TRUE(plat::hostPath(u"\\\\server\\share\\x").empty());
    EXPECT_TRUE(plat::hostPath(u"").empty());
}

TEST_F(PathsTest, WindowsFormOfHostPaths) {
    EXPECT_EQ(plat::windowsPath(root / "drive_c" / "Windows" / "x.dll"), u"C:\\Windows\\x.dll");
    EXPECT_EQ(plat::windowsPath(root / "drive_d"), u"D:\\");
    EXPECT_EQ(plat::windowsPath("/usr/lib/x.so"), u"Z:\\usr\\lib\\x.so");
    std::u16string other = u"Z:" + w((root / "registry.db").c_str());
    std::replace(other.begin(), other.end(), u'/', u'\\');
    EXPECT_EQ(plat::windowsPath(root / "registry.db"), other) << "host-root files outside a drive";
    // Both directions agree for build outputs given in their Z: form.
    EXPECT_EQ(plat::hostPath(plat::windowsPath("/work/main")).string(), "/work/main");
}

TEST_F(PathsTest, FullPathNameAndCurrentDirectory) {
    struct Case {
        const char16_t* in;
        const char16_t* full;
        const char16_t* filePart;  // nullptr: none
    } cases[] = {
        {u"a\\b.txt", u"C:\\Data\\a\\b.txt", u"b.txt"},
        {u"..\\x", u"C:\\x", u"x"},
        {u"d:/one/./two/../three", u"D:\\one\\three", u"three"},
        {u"C:\\dir\\", u"C:\\dir\\", nullptr},
        {u"/tmp/q", u"Z:\\tmp\\q", u"q"},
        {u"\\\\srv\\share\\a\\..\\b", u"\\\\srv\\share\\b", u"b"},
    };
    for (const auto& c : cases) {
        WCHAR buf[MAX_PATH];
        LPWSTR part = nullptr;
        DWORD n = GetFullPathNameW(c.in, MAX_PATH, buf, &part);
        EXPECT_EQ(std::u16string(buf), c.full) << plat::toUtf8(c.in);
        EXPECT_EQ(n, plat::wlen(c.full));
        if (c.filePart) {
            EXPECT_EQ(std::u16string(part ? part : u"(null)"), c.filePart);
        } else {
            EXPECT_EQ(part, nullptr);
        }
    }
    WCHAR small[4];
    EXPECT_EQ(GetFullPathNameW(u"a", 4, small, nullptr), plat::wlen(u"C:\\Data\\a") + 1);

    WCHAR cwd[MAX_PATH];
    EXPECT_EQ(GetCurrentDirectoryW(MAX_PATH, cwd), 7u);
    EXPECT_EQ(std::u16string(cwd), u"C:\\Data");
    EXPECT_EQ(GetCurrentDirectoryW(3, cwd), 8u);

    EXPECT_FALSE(SetCurrentDirectoryW(u"C:\\Data\\Sub\\F.txt"));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_DIRECTORY);
    EXPECT_FALSE(SetCurrentDirectoryW(u"C:\\Nope"));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_FILE_NOT_FOUND);
    EXPECT_FALSE(SetCurrentDirectoryW(u"C:\\Nope\\Deeper"));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_PATH_NOT_FOUND);
    EXPECT_TRUE(SetCurrentDirectoryW(u"sub\\"));
    GetCurrentDirectoryW(MAX_PATH, cwd);
    EXPECT_EQ(std::u16string(cwd), u"C:\\Data\\sub");
}

// Existing paths come back as given (no 8.3 names here), whatever their case or form; the
// buffer rules are those of the other path calls, and missing or network paths fail.
TEST_F(PathsTest, ShortPathOfAnExistingPathIsThePathAndMissingOnesFail) {
    for (const char16_t* in : {u"C:\\Data\\Sub\\F.txt", u"c:\\data\\SUB\\", u"Sub\\F.txt", u"C:\\Data"}) {
        WCHAR buf[MAX_PATH] = {};
        EXPECT_EQ(GetShortPathNameW(in, buf, MAX_PATH), plat::wlen(in)) << plat::toUtf8(in);
        EXPECT_EQ(std::u16string(buf), in);
    }
    const char16_t* in = u"C:\\Data\\Sub\\F.txt";
    EXPECT_EQ(GetShortPathNameW(in, nullptr, 0), plat::wlen(in) + 1);
    WCHAR small[5] = {u'k', u'e', u'e', u'p', 0};
    EXPECT_EQ(GetShortPathNameW(in, small, 5), plat::wlen(in) + 1);
    EXPECT_EQ(std::u16string(small), u"keep");
    WCHAR same[MAX_PATH] = u"C:\\Data\\Sub";
    EXPECT_EQ(GetShortPathNameW(same, same, MAX_PATH), 11u);
    EXPECT_EQ(std::u16string(same), u"C:\\Data\\Sub");
    const struct {
        const char16_t* path;
        DWORD error;
    } failing[] = {{u"C:\\Data\\none.txt", ERROR_FILE_NOT_FOUND},
                   {u"C:\\Data\\no\\F.txt", ERROR_PATH_NOT_FOUND},
                   {u"\\\\server\\share\\F.txt", ERROR_BAD_NETPATH},
                   {u"", ERROR_INVALID_PARAMETER}};
    for (const auto& f : failing) {
        WCHAR buf[MAX_PATH] = {};
        SetLastError(0);
        EXPECT_EQ(GetShortPathNameW(f.path, buf, MAX_PATH), 0u) << plat::toUtf8(f.path);
        EXPECT_EQ(GetLastError(), f.error) << plat::toUtf8(f.path);
    }
    EXPECT_EQ(GetShortPathNameW(nullptr, nullptr, 0), 0u);
}

TEST(PathsStart, CurrentDirectoryStartsAsTheLinuxOneInZForm) {
    WCHAR cwd[MAX_PATH * 4];
    ASSERT_GT(GetCurrentDirectoryW(MAX_PATH * 4, cwd), 0u);
    EXPECT_EQ(plat::hostPath(cwd), fs::current_path());
    EXPECT_EQ(cwd[0], u'Z');
}

TEST(PathsLayout, MachineFoldersExistAndAreReported) {
    WCHAR buf[MAX_PATH];
    EXPECT_EQ(GetWindowsDirectoryW(buf, MAX_PATH), 10u);
    EXPECT_EQ(std::u16string(buf), u"C:\\Windows");
    EXPECT_EQ(GetSystemWindowsDirectoryW(buf, MAX_PATH), 10u);
    EXPECT_EQ(GetSystemDirectoryW(buf, MAX_PATH), 19u);
    EXPECT_EQ(std::u16string(buf), u"C:\\Windows\\System32");
    EXPECT_EQ(GetWindowsDirectoryW(buf, 10), 11u) << "too small: size needed with the terminator";
    DWORD n = GetTempPathW(MAX_PATH, buf);
    EXPECT_EQ(std::u16string(buf), u"C:\\Users\\" + plat::hostUserName() + u"\\AppData\\Local\\Temp\\");
    EXPECT_EQ(n, plat::wlen(buf));
    EXPECT_EQ(GetTempPathW(3, buf), n + 1);

    for (const char16_t* dir :
         {u"C:\\Windows\\System32\\spool\\drivers\\x64\\3", u"C:\\Windows\\System32\\spool\\PRINTERS",
          u"C:\\ProgramData", u"C:\\Program Files", u"C:\\Program Files (x86)", u"%APPDATA%", u"%TEMP%"}) {
        WCHAR expanded[MAX_PATH];
        ExpandEnvironmentStringsW(dir, expanded, MAX_PATH);
        EXPECT_TRUE(fs::is_directory(plat::hostPath(expanded))) << plat::toUtf8(expanded);
    }
}

TEST(PathsEnvironment, ExpandsKnownVariablesAndKeepsTheRest) {
    ASSERT_TRUE(SetEnvironmentVariableW(u"Suite", u"m714e"));
    struct Case {
        const char16_t* in;
        const char16_t* out;
    } cases[] = {
        {u"%SystemRoot%\\System32", u"C:\\Windows\\System32"},
        {u"%systemroot%", u"C:\\Windows"},
        {u"%windir%|%SystemDrive%|%OS%|%PROCESSOR_ARCHITECTURE%", u"C:\\Windows|C:|Windows_NT|AMD64"},
        {u"%ProgramFiles(x86)%", u"C:\\Program Files (x86)"},
        {u"%SUITE%-%suite%", u"m714e-m714e"},
        {u"%NOPE%", u"%NOPE%"},
        {u"100%", u"100%"},
        {u"%%", u"%%"},
        {u"50% of %OS%", u"50% of Windows_NT"},
        {u"%NOPE%OS%", u"%NOPEWindows_NT"},
        {u"", u""},
    };
    for (const auto& c : cases) {
        WCHAR buf[MAX_PATH];
        DWORD n = ExpandEnvironmentStringsW(c.in, buf, MAX_PATH);
        EXPECT_EQ(std::u16string(buf), c.out) << plat::toUtf8(c.in);
        EXPECT_EQ(n, plat::wlen(c.out) + 1) << "size with the terminator";
    }
    WCHAR tiny[4];
    EXPECT_EQ(ExpandEnvironmentStringsW(u"%OS%", tiny, 4), 11u);
    EXPECT_EQ(ExpandEnvironmentStringsW(u"%OS%", nullptr, 0), 11u);
}

TEST(PathsEnvironment, VariablesSetGetAndRemove) {
    WCHAR buf[64];
    EXPECT_EQ(GetEnvironmentVariableW(u"username", buf, 64), plat::hostUserName().size());
    EXPECT_EQ(std::u16string(buf), plat::hostUserName());
    EXPECT_EQ(GetEnvironmentVariableW(u"COMPUTERNAME", buf, 64), plat::hostComputerName().size());
    EXPECT_EQ(GetEnvironmentVariableW(u"OS", buf, 2), 11u);

    EXPECT_TRUE(SetEnvironmentVariableW(u"MyVar", u"one"));
    EXPECT_TRUE(SetEnvironmentVariableW(u"MYVAR", u"two"));
    EXPECT_EQ(GetEnvironmentVariableW(u"myvar", buf, 64), 3u);
    EXPECT_EQ(std::u16string(buf), u"two");
    EXPECT_TRUE(SetEnvironmentVariableW(u"Empty", u""));
    EXPECT_EQ(GetEnvironmentVariableW(u"Empty", buf, 64), 0u);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_SUCCESS);
    EXPECT_TRUE(SetEnvironmentVariableW(u"myVAR", nullptr));
    EXPECT_EQ(GetEnvironmentVariableW(u"MyVar", buf, 64), 0u);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_ENVVAR_NOT_FOUND);

    EXPECT_FALSE(SetEnvironmentVariableW(u"A=B", u"x"));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_PARAMETER);
    EXPECT_FALSE(SetEnvironmentVariableW(u"", u"x"));
}

TEST(PathsNames, ComputerAndUserNameBufferRules) {
    const std::u16string computer = plat::hostComputerName(), user = plat::hostUserName();
    WCHAR buf[64];
    DWORD n = 2;
    EXPECT_FALSE(GetComputerNameW(buf, &n));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_BUFFER_OVERFLOW);
    EXPECT_EQ(n, computer.size() + 1);
    EXPECT_TRUE(GetComputerNameW(buf, &n));
    EXPECT_EQ(n, computer.size()) << "success counts without the terminator";
    EXPECT_EQ(std::u16string(buf), computer);

    n = 1;
    EXPECT_FALSE(GetUserNameW(buf, &n));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_INSUFFICIENT_BUFFER);
    EXPECT_EQ(n, user.size() + 1);
    EXPECT_TRUE(GetUserNameW(buf, &n));
    EXPECT_EQ(n, user.size() + 1) << "success counts the terminator";
    EXPECT_EQ(std::u16string(buf), user);
}

TEST(PathsTempFiles, CreatesUniqueOwnerOnlyFiles) {
    WCHAR dir[MAX_PATH];
    GetTempPathW(MAX_PATH, dir);
    std::set<std::u16string> names;
    for (int i = 0; i < 40; ++i) {
        WCHAR name[MAX_PATH];
        UINT number = GetTempFileNameW(dir, u"abcdef", 0, name);
        ASSERT_NE(number, 0u);
        std::u16string s(name);
        ASSERT_TRUE(names.insert(s).second) << "names repeat";
        ASSERT_EQ(s.size(), plat::wlen(dir) + 3 + 4 + 4);
        EXPECT_EQ(s.substr(plat::wlen(dir), 3), u"abc");
        EXPECT_EQ(s.substr(s.size() - 4), u".TMP");
        struct stat st;
        ASSERT_EQ(::stat(plat::hostPath(s).c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0600u);
        EXPECT_EQ(st.st_size, 0);
    }
}

TEST(PathsTempFiles, GivenNumberOnlyFormsTheName) {
    WCHAR name[MAX_PATH];
    EXPECT_EQ(GetTempFileNameW(u"C:\\NoSuchDir", u"pre", 0x1234A, name), 0x234Au);
    EXPECT_EQ(std::u16string(name), u"C:\\NoSuchDir\\pre234A.TMP");
    EXPECT_FALSE(fs::exists(plat::hostPath(name)));

    EXPECT_EQ(GetTempFileNameW(u"C:\\NoSuchDir", u"pre", 0, name), 0u);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_DIRECTORY);
    std::u16string longDir(MAX_PATH, u'a');
    EXPECT_EQ(GetTempFileNameW((u"C:\\" + longDir).c_str(), u"p", 0, name), 0u);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_BUFFER_OVERFLOW);
}

}  // namespace

namespace {

TEST(PathsAnsiCalls, MirrorTheWideCallsInTheAnsiCodePage) {
    char buf[MAX_PATH];
    EXPECT_EQ(GetWindowsDirectoryA(buf, MAX_PATH), 10u);
    EXPECT_EQ(std::string(buf), "C:\\Windows");
    EXPECT_EQ(GetSystemDirectoryA(buf, 5), 20u);
    DWORD n = GetTempPathA(MAX_PATH, buf);
    EXPECT_EQ(std::string(buf, n), plat::toUtf8(u"C:\\Users\\" + plat::hostUserName() + u"\\AppData\\Local\\Temp\\"));

    // Code page 1252: é is the single byte 0xE9.
    ASSERT_TRUE(SetEnvironmentVariableA("Caf\xE9", "cr\xE8me"));
    WCHAR wide[16];
    GetEnvironmentVariableW(u"CAFÉ", wide, 16);
    EXPECT_EQ(std::u16string(wide), u"crème");
    EXPECT_EQ(GetEnvironmentVariableA("caf\xC9", buf, MAX_PATH), 5u);
    EXPECT_EQ(std::string(buf), "cr\xE8me");
    EXPECT_EQ(GetEnvironmentVariableA("caf\xC9", buf, 5), 6u);
    EXPECT_EQ(ExpandEnvironmentStringsA("%CAF\xC9%-%OS%", buf, MAX_PATH), 17u);
    EXPECT_EQ(std::string(buf), "cr\xE8me-Windows_NT");

    DWORD size = MAX_PATH;
    EXPECT_TRUE(GetComputerNameA(buf, &size));
    EXPECT_EQ(size, plat::hostComputerName().size());
    size = 1;
    EXPECT_FALSE(GetUserNameA(buf, &size));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_INSUFFICIENT_BUFFER);
    EXPECT_TRUE(GetUserNameA(buf, &size));
    EXPECT_EQ(size, plat::hostUserName().size() + 1);

    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, buf);
    UINT number = GetTempFileNameA(buf, "\xE9tp", 0, temp);
    ASSERT_NE(number, 0u);
    WCHAR wtemp[MAX_PATH];
    MultiByteToWideChar(CP_ACP, 0, temp, -1, wtemp, MAX_PATH);
    EXPECT_TRUE(fs::exists(plat::hostPath(wtemp))) << temp;
}

}  // namespace
