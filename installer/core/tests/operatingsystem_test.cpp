// OperatingSystem and DriverLoadedContext: the capability word over versions, bitness and
// product types, edition and version comparisons, paper and measure by country, the held
// module's count, file facts, and the spooler's process.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <thread>

#include <windows.h>
#include <winuser.h>

#include "EnglishPaperCountries.h"
#include "OperatingSystem.h"
#include "RegistryKey.h"
#include "ZantoException.h"
#include "test_child.h"
#include "test_files.h"
#include "win/plat.h"

namespace {

WString text(const CXString& s) { return WString(static_cast<const WCHAR*>(s), size_t(s.GetLength())); }

TEST(OperatingSystemVersion, CapabilityWordForEverySystem) {
    struct Case {
        const char* winver;
        unsigned long long capabilities;
        bool is64;
        bool server;
    };
    const Case cases[] = {
        {"6.0", OperatingSystem::kNt6x64, true, false},  // a 32-bit process on 64-bit 6.0 sees 64-bit
        {"6.0 x86", OperatingSystem::kNt6x32, false, false},
        {"6.0 server", OperatingSystem::kNt6x64, true, true},
        {"5.2", OperatingSystem::kXp64, true, false},
        {"5.2 x86", 0, false, false},
        {"5.2 server", OperatingSystem::kServer2003x64, true, true},
        {"5.2 dc x86", OperatingSystem::kServer2003x32, false, true},
        {"5.1", OperatingSystem::kXp64, true, false},
        {"5.1 x86", OperatingSystem::kXp32, false, false},
        {"5.0 x86", OperatingSystem::kWin2000, false, false},
        {"4.0 x86", OperatingSystem::kNt4, false, false},
        {"4.10 9x", OperatingSystem::kWin9x, true, false},
        {"6.1", 0, true, false},
        {"10.0 server", 0, true, true},
    };
    for (const Case& c : cases) {
        setenv("M714E_WINVER", c.winver, 1);
        OperatingSystem os;
        EXPECT_EQ(os.GetCapabilities(), c.capabilities) << c.winver;
        EXPECT_EQ(OperatingSystem::Is64BitProcess(), c.is64) << c.winver;
        EXPECT_EQ(OperatingSystem::IsServerOS(false), c.server) << c.winver;
        EXPECT_EQ(OperatingSystem::IsServerOsVersion(), c.server) << c.winver;
    }
}

TEST(OperatingSystemVersion, AnUnknownSystemIsAskedAgainAndAKnownOneKept) {
    setenv("M714E_WINVER", "6.1", 1);
    OperatingSystem os;
    EXPECT_EQ(os.GetCapabilities(), 0u);
    setenv("M714E_WINVER", "6.0", 1);
    EXPECT_EQ(os.GetCapabilities(), OperatingSystem::kNt6x64);
    setenv("M714E_WINVER", "5.1 x86", 1);
    EXPECT_EQ(os.GetCapabilities(), OperatingSystem::kNt6x64);
}

TEST(OperatingSystemVersion, VersionComparisonsAndText) {
    struct Case {
        const char* winver;
        bool atLeast51;
    };
    const Case cases[] = {{"5.1", true}, {"5.0", false}, {"6.0", true}, {"4.90", false}};
    for (const Case& c : cases) {
        setenv("M714E_WINVER", c.winver, 1);
        EXPECT_EQ(OperatingSystem::IsOsVersionGreaterThanOrEqual(5, 1), c.atLeast51) << c.winver;
    }
    setenv("M714E_WINVER", "6.0.6002", 1);
    EXPECT_EQ(text(OperatingSystem::GetDisplayableOsVersion()), WString(WTEXT("Windows 6.0, build 6002 with ")));
}

TEST(OperatingSystemLocale, EnglishPaperAndMeasuresByCountry) {
    struct Case {
        const char* locale;
        long country;
        bool english;
    };
    const Case cases[] = {{"0409", 1, true},   {"080A", 52, true},  {"440A", 503, true}, {"040C", 33, false},
                          {"0407", 49, false}, {"043E", 60, false}, {"1009", 2, true}};
    for (const Case& c : cases) {
        setenv("M714E_LOCALE", c.locale, 1);
        OperatingSystem os;
        EXPECT_EQ(os.UseEnglishPaperSizes(), c.english) << c.locale;
        EXPECT_EQ(IsEnglishPaperCountryCode(c.country), c.english) << c.country;
    }
    // The rule's edges, which no locale's country code reaches.
    for (long country : {0L, 50L, 59L, 500L, 599L}) EXPECT_TRUE(IsEnglishPaperCountryCode(country)) << country;
    for (long country : {3L, 49L, 60L, 499L, 600L}) EXPECT_FALSE(IsEnglishPaperCountryCode(country)) << country;

    setenv("M714E_LOCALE", "0409", 1);
    OperatingSystem us;
    EXPECT_FALSE(us.IsMetricCountry());
    setenv("M714E_LOCALE", "0407", 1);
    EXPECT_FALSE(us.IsMetricCountry());  // asked once per object
    OperatingSystem germany;
    EXPECT_TRUE(germany.IsMetricCountry());
    EXPECT_EQ(germany.GetLanguagePage(), 0x0407);
}

TEST(OperatingSystemModules, AFailedLoadIsCountedUntilUnloaded) {
    OperatingSystem os;
    EXPECT_EQ(os.LoadModule(WTEXT("no-such-module.dll"), false), nullptr);
    // With the failed load counted once, one more holder keeps the module held, and a throwing
    // load refuses to replace it; one unload more and it may.
    (void)os.GetCurrentModule();
    EXPECT_THROW((void)os.LoadModule(WTEXT("xmldom.dll"), true), ExceptionOperatingSystemFailure);
    os.UnloadModule();
    HMODULE loaded = os.LoadModule(WTEXT("xmldom.dll"), true);
    EXPECT_NE(loaded, nullptr);
    EXPECT_NE(GetProcAddress(loaded, "DllGetClassObject"), nullptr);
    EXPECT_NE(text(os.GetNameOfModule(false)).find(WTEXT("xmldom")), WString::npos);
    EXPECT_THROW((void)os.LoadModule(WTEXT("no-such-module.dll")), ExceptionOperatingSystemFailure);
}

TEST(OperatingSystemFiles, FileFacts) {
    OperatingSystem os;
    const CXString file(WTEXT("C:\\facts\\file.txt"));
    m714e::test::put(plat::hostPath(u"C:\\facts\\file.txt"), "x");
    EXPECT_TRUE(os.FileExists(file));
    EXPECT_FALSE(os.IsFileInUse(file));
    EXPECT_TRUE(os.IsFileInUse(WTEXT("C:\\facts\\missing.txt")));
    EXPECT_TRUE(os.FileIsReadOnly(WTEXT("C:\\facts\\missing.txt")));
    EXPECT_FALSE(os.FileIsReadOnly(file));
    os.SetFileReadonlyHidden(file, true);
    EXPECT_TRUE(os.FileIsReadOnly(file));
    os.SetFileReadonlyHidden(file, false);
    EXPECT_FALSE(os.FileIsReadOnly(file));
    FILETIME t;
    EXPECT_TRUE(OperatingSystem::GetFileModifiedTime(file, &t));
    EXPECT_FALSE(OperatingSystem::GetFileModifiedTime(file, nullptr));
    EXPECT_TRUE(os.CreateDirectoryW(WTEXT("C:\\facts\\sub")));
    EXPECT_TRUE(os.CreateDirectoryW(WTEXT("C:\\facts\\sub")));
    m714e::test::put(plat::hostPath(u"C:\\facts\\sub\\a.tmp"), "a");
    m714e::test::put(plat::hostPath(u"C:\\facts\\sub\\deeper\\b.tmp"), "b");
    m714e::test::put(plat::hostPath(u"C:\\facts\\sub\\keep.txt"), "k");
    const CXString before = os.GetCurrentDirectoryW();
    EXPECT_TRUE(os.DeleteDirectory(WTEXT("C:\\facts\\sub"), WTEXT("*.tmp")));
    EXPECT_EQ(text(os.GetCurrentDirectoryW()), text(before));
    EXPECT_FALSE(std::filesystem::exists(plat::hostPath(u"C:\\facts\\sub\\a.tmp")));
    EXPECT_FALSE(std::filesystem::exists(plat::hostPath(u"C:\\facts\\sub\\deeper\\b.tmp")));
    EXPECT_TRUE(std::filesystem::exists(plat::hostPath(u"C:\\facts\\sub\\keep.txt")));
    EXPECT_TRUE(os.DeleteFileW(file));
    EXPECT_FALSE(os.FileExists(file));
    EXPECT_FALSE(os.GetTempFileNameW(WTEXT("zt"), 0).IsEmpty());
}

TEST(OperatingSystemFiles, AnObjectAnswersVersionsOfTheFirstFileItRead) {
    const CXString a(WTEXT("setupcore_versioned_a.dll")), b(WTEXT("setupcore_versioned_b.dll"));
    struct Case {
        const CXString& path;
        unsigned long long version;
        const WCHAR* display;
        DWORD language;
    };
    const Case cases[] = {
        {a, 0x0001000200030004ull, WTEXT("1.2.3.4"), 0x04E40409},
        {b, 0x0005000600070008ull, WTEXT("5.6.7.8"), 0x04B00407},
    };
    for (const Case& c : cases) {
        OperatingSystem os;
        unsigned long long version = 0;
        ASSERT_TRUE(os.GetFileVersion(c.path, version));
        EXPECT_EQ(version, c.version);
        EXPECT_EQ(text(OperatingSystem().GetDisplayableFileVersion(c.path)), WString(c.display));
        EXPECT_EQ(OperatingSystem().GetFileLanguage(c.path), c.language);
        // The same object keeps its first block, whichever file comes next.
        const CXString& other = &c.path == &a ? b : a;
        ASSERT_TRUE(os.GetFileVersion(other, version));
        EXPECT_EQ(version, c.version);
        EXPECT_EQ(os.GetFileLanguage(other), c.language);
    }
    HMODULE loaded = LoadLibraryW(b);
    ASSERT_NE(loaded, nullptr);
    unsigned long long version = 0;
    EXPECT_TRUE(OperatingSystem().GetFileVersion(loaded, version));
    EXPECT_EQ(version, 0x0005000600070008ull);
    EXPECT_EQ(text(OperatingSystem().GetDisplayableFileVersion(loaded)), WString(WTEXT("5.6.7.8")));
    FreeLibrary(loaded);

    // A module without a version resource, and no file at all.
    for (const WCHAR* none : {WTEXT("xmldom.dll"), WTEXT("no-such-module.dll")}) {
        OperatingSystem os;
        EXPECT_EQ(os.GetFileVersionBlock(none), nullptr);
        EXPECT_FALSE(os.GetFileVersion(none, version));
        EXPECT_EQ(version, 0u);
        EXPECT_EQ(text(os.GetDisplayableFileVersion(none)), WString(WTEXT("??.??.??.??")));
        EXPECT_THROW((void)os.GetFileLanguage(none), ExceptionOperatingSystemFailure);
    }
}

TEST(OperatingSystemDisplay, BrowserVersionIsReadOncePerObject) {
    struct Case {
        const WCHAR* stored;  // null: no key
        bool valid;
        unsigned short parts[4];
    };
    const Case cases[] = {
        {nullptr, false, {0, 0, 0, 0}},
        {WTEXT("11.0.9600.19036"), true, {11, 0, 9600, 19036}},
        {WTEXT("9.10"), false, {9, 10, 0, 0}},
        {WTEXT(""), false, {0, 0, 0, 0}},
        {WTEXT("8.0.6001.18702.1"), true, {8, 0, 6001, 18702}},
    };
    for (const Case& c : cases) {
        RegistryKey machine(HKEY_LOCAL_MACHINE, false);
        (void)machine.DeleteKey(WTEXT("Software\\Microsoft\\Internet Explorer"));
        if (c.stored) {
            RegistryKey browser = RegistryKey::CreateRegistryKey(machine, WTEXT("Software\\Microsoft\\Internet Explorer"),
                                                                 KEY_WRITE, false);
            browser.SetStringValue(WTEXT("Version"), c.stored);
        }
        OperatingSystem os;
        unsigned short v[4] = {1, 1, 1, 1};
        EXPECT_EQ(os.GetInternetExplorerVersion(v[0], v[1], v[2], v[3]), c.valid);
        for (int i = 0; i < 4; ++i) EXPECT_EQ(v[i], c.parts[i]) << i;
        RegistryKey browser = RegistryKey::CreateRegistryKey(machine, WTEXT("Software\\Microsoft\\Internet Explorer"),
                                                             KEY_WRITE, false);
        browser.SetStringValue(WTEXT("Version"), WTEXT("99.1.2.3"));
        EXPECT_EQ(os.GetInternetExplorerVersion(v[0], v[1], v[2], v[3]), c.valid);
        EXPECT_EQ(v[0], c.parts[0]);
    }
}

TEST(OperatingSystemDisplay, HighContrastAndThemeAreAskedOncePerObject) {
    unsetenv("M714E_HIGH_CONTRAST");
    OperatingSystem before;
    EXPECT_FALSE(before.IsHighContrastAccessibilityEnabled());
    setenv("M714E_HIGH_CONTRAST", "1", 1);
    EXPECT_FALSE(before.IsHighContrastAccessibilityEnabled());
    OperatingSystem after;
    EXPECT_TRUE(after.IsHighContrastAccessibilityEnabled());
    // No visual-styles module is in this system's folder.
    EXPECT_FALSE(after.IsUiThemeEnabled());
    EXPECT_FALSE(after.IsUiThemeEnabled());
}

TEST(OperatingSystemDisplay, TheVisualStylesModuleInTheSystemFolderSaysWhetherAThemeIsActive) {
    // The stand-in built beside this program, put where Windows keeps its own.
    const std::filesystem::path module =
        std::filesystem::read_symlink("/proc/self/exe").parent_path() / "uxtheme.so";
    const std::filesystem::path system = plat::hostPath(u"C:\\Windows\\System32");
    std::filesystem::create_directories(system);
    std::filesystem::copy_file(module, system / "UxTheme.dll");
    struct Case {
        const char* setting;  // null: not set
        bool enabled;
    } cases[] = {{nullptr, true}, {"1", true}, {"0", false}};
    for (const Case& c : cases) {
        if (c.setting)
            setenv("M714E_VISUAL_STYLES", c.setting, 1);
        else
            unsetenv("M714E_VISUAL_STYLES");
        OperatingSystem os;
        EXPECT_EQ(os.IsUiThemeEnabled(), c.enabled) << (c.setting ? c.setting : "unset");
        setenv("M714E_VISUAL_STYLES", c.enabled ? "0" : "1", 1);
        EXPECT_EQ(os.IsUiThemeEnabled(), c.enabled) << "asked once";
    }
}

TEST(OperatingSystemDisplay, AWindowComesToTheFrontFromAnotherThreadsForeground) {
    HANDLE ready = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HANDLE done = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HWND others = nullptr;
    std::thread other([&] {
        others = CreateWindowExW(0, WTEXT("STATIC"), WTEXT("other"), WS_POPUP | WS_VISIBLE, 0, 0, 10, 10, nullptr,
                                 nullptr, nullptr, nullptr);
        SetForegroundWindow(others);
        SetEvent(ready);
        WaitForSingleObject(done, INFINITE);
        DestroyWindow(others);
    });
    ASSERT_EQ(WaitForSingleObject(ready, 10000), WAIT_OBJECT_0);
    ASSERT_EQ(GetForegroundWindow(), others);
    HWND mine = CreateWindowExW(0, WTEXT("STATIC"), WTEXT("mine"), WS_POPUP | WS_VISIBLE, 0, 0, 10, 10, nullptr, nullptr,
                                nullptr, nullptr);
    ASSERT_NE(mine, nullptr);
    OperatingSystem::SetForegroundWindowAcrossProcesses(mine, true);
    EXPECT_EQ(GetForegroundWindow(), mine);
    EXPECT_TRUE(GetWindowLongPtrW(mine, GWL_EXSTYLE) & WS_EX_TOPMOST);
    SetForegroundWindow(others);
    OperatingSystem::SetForegroundWindowAcrossProcesses(mine, false);
    EXPECT_EQ(GetForegroundWindow(), mine);
    SetEvent(done);
    other.join();
    DestroyWindow(mine);
    CloseHandle(ready);
    CloseHandle(done);
}

// Run by the test below from a copy of this program named as the spooler's executable.
TEST(DriverContextChild, SeesTheSpooler) {
    if (!m714e::test::isChild()) GTEST_SKIP() << "run by DriverContext.TheSpoolerProcessIsKnownByItsName";
    EXPECT_TRUE(DriverLoadedContext().IsSpoolerContext());
    EXPECT_EQ(text(DriverLoadedContext::GetContextNameForDebugSpew()), WString(WTEXT("SPOOLER")));
    if (::testing::Test::HasFailure()) _exit(1);
}

TEST(DriverContext, TheSpoolerProcessIsKnownByItsName) {
    const DriverLoadedContext here;
    EXPECT_TRUE(here.IsApplicationContext());
    EXPECT_FALSE(here.IsSpoolerContext() || here.IsSplWow64() || here.IsUnknownContext());
    EXPECT_EQ(text(DriverLoadedContext::GetContextNameForDebugSpew()), WString(WTEXT("APPLICATION")));

    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe");
    const std::filesystem::path spooler = std::filesystem::path(std::getenv("M714E_HOST_ROOT")) / "SPOOLSV.EXE";
    std::filesystem::copy_file(self, spooler);
    const std::string command = "cd " + std::filesystem::current_path().string() + " && M714E_TEST_CHILD=1 LD_LIBRARY_PATH=" +
                                self.parent_path().string() + " " + spooler.string() +
                                " --gtest_filter=DriverContextChild.SeesTheSpooler >/dev/null 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0);
}

}  // namespace
