// The installer programs' helper class, slot by slot on the case's own machine: tables of the
// pure operations, files and folders as a person finds them afterwards, shortcuts read back by
// lnkinfo and Python's configparser, and programs of the host root ended by name.
#include <gtest/gtest.h>

#include <windows.h>
#include <winuser.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "InstallPathRule.h"
#include "plat_ui.h"
#include "plat_ui_testing.h"
#include "MISCRoutines.h"
#include "test_command.h"
#include "test_files.h"
#include "test_python.h"
#include "win/plat.h"

namespace {

namespace fs = std::filesystem;

fs::path host(const char16_t* path) { return plat::hostPath(path); }

void writeFile(const char16_t* path, const std::string& bytes) {
    fs::create_directories(host(path).parent_path());
    std::ofstream(host(path), std::ios::binary) << bytes;
}

struct Setting {
    Setting(const char* name, const char* value) : name(name) { setenv(name, value, 1); }
    ~Setting() { unsetenv(name); }
    const char* name;
};

std::u16string text(const WCHAR* s) { return std::u16string(s); }

// The build folder's file of a module or program.
fs::path built(const char* name) { return fs::read_symlink("/proc/self/exe").parent_path() / name; }

}  // namespace

TEST(MiscRoutines, VersionTextsMasksAndHostParts) {
    _MISCRoutines misc;
    const struct {
        const WCHAR* text;
        DWORD number;
    } versions[] = {
        {WTEXT("1.2.3"), 0},
        {WTEXT("4.10.222.3"), 0x040ADE03},
        {WTEXT("4.10.2222.3"), 0x040ADE03},
        {WTEXT("6.0.2900.2180"), 0x060022DA},  // a part past 255 keeps its low byte, never carrying into the one before
        {WTEXT(""), 0},
    };
    for (const auto& v : versions) EXPECT_EQ(misc.VersionTextToNumber(v.text), v.number) << plat::toUtf8(v.text);
    const struct {
        DWORD mask;
        BOOL contiguous;
    } masks[] = {{0xFFFFFF00, TRUE}, {0x00FFFFFF, FALSE}, {0, FALSE}, {0xFFFFFFFF, TRUE}, {0xFF00FF00, FALSE}};
    for (const auto& m : masks) EXPECT_EQ(misc.IsContiguousMask(m.mask), m.contiguous) << std::hex << m.mask;
    const struct {
        DWORD address, mask;
        BOOL hostPart;
    } hosts[] = {{0xC0A80507, 0xFFFFFF00, TRUE}, {0xC0A80500, 0xFFFFFF00, FALSE}, {0xFFFFFFFF, 0, FALSE}, {1, 0, TRUE}};
    for (const auto& h : hosts) EXPECT_EQ(misc.HasHostPart(h.address, h.mask), h.hostPart) << std::hex << h.address;
}

TEST(MiscRoutines, TheOsKindAndTheLanguageCodeFollowTheMachine) {
    {
        const Setting version("M714E_WINVER", "6.0");
        _MISCRoutines misc;
        EXPECT_EQ(misc.GetOsKind(), kOsKind60);
        EXPECT_EQ(misc.Is64BitWindows(), 1);
    }
    {
        const Setting version("M714E_WINVER", "6.1");
        _MISCRoutines misc;
        EXPECT_EQ(misc.GetOsKind(), kOsKindOther);
    }
    const struct {
        const char* locale;
        const WCHAR* code;
    } locales[] = {{"0807", WTEXT("DEU")}, {"1409", WTEXT("ENU")}, {"0816", WTEXT("PTB")}, {"0407", WTEXT("DEU")},
                   {"0C0C", WTEXT("FRA")}, {"0411", WTEXT("JPN")}, {"080A", WTEXT("ESN")}};
    for (const auto& l : locales) {
        const Setting locale("M714E_LOCALE", l.locale);
        _MISCRoutines misc;
        WCHAR code[4] = {};
        EXPECT_EQ(misc.GetLanguageCode(code, sizeof code), 1);
        EXPECT_EQ(text(code), text(l.code)) << l.locale;
    }
    WCHAR stored[4];
    _MISCRoutines::MapLanguageCode(WTEXT("XYZ"), stored);
    EXPECT_EQ(text(stored), text(WTEXT("XYZ"))) << "an unknown code is kept";
}

TEST(MiscRoutines, AdministratorMembershipFollowsTheHostSetting) {
    for (const char* admin : {"1", "0", "filtered"}) {
        const Setting setting("M714E_ADMIN", admin);
        _MISCRoutines misc;
        EXPECT_EQ(misc.IsBuiltinGroupMember(kAdministratorsRid), std::string(admin) == "1" ? TRUE : FALSE) << admin;
    }
}

TEST(MiscRoutines, AddressesAreResolvedAndChecked) {
    _MISCRoutines misc;
    const struct {
        const WCHAR* name;
        int mode;
        BOOL ok;
        const WCHAR* text;
    } cases[] = {
        {WTEXT(""), 1, TRUE, WTEXT("1.1.1.1")},       {WTEXT("10.0.0.0"), 1, FALSE, nullptr},
        {WTEXT("10.0.0.0"), 2, TRUE, WTEXT("10.0.0.0")}, {WTEXT("0.1.2.3"), 1, FALSE, nullptr},
        {WTEXT("192.168.5.7"), 1, TRUE, WTEXT("192.168.5.7")}, {WTEXT("192.168.5.256"), 2, FALSE, nullptr},
        {WTEXT("no-such-name"), 1, FALSE, nullptr},
    };
    for (const auto& c : cases) {
        WCHAR buffer[32] = {};
        EXPECT_EQ(misc.ResolveIPv4Address(c.name, buffer, sizeof buffer, c.mode), c.ok) << plat::toUtf8(c.name) << " " << c.mode;
        if (c.text) {
            EXPECT_EQ(text(buffer), text(c.text));
        }
    }
    WCHAR broadcast[MAX_PATH] = {};
    EXPECT_EQ(misc.GetBroadcastAddress(WTEXT("192.168.5.7"), WTEXT("255.255.255.0"), broadcast), 1);
    EXPECT_EQ(text(broadcast), text(WTEXT("192.168.5.255")));
}

TEST(MiscRoutines, FileSumsAndFileVersions) {
    _MISCRoutines misc;
    writeFile(u"C:\\Sums\\empty.bin", "");
    writeFile(u"C:\\Sums\\three.bin", "\x01\x02\xFF");
    DWORD sum = 77;
    EXPECT_EQ(misc.ComputeFileSum(&sum, WTEXT("C:\\Sums\\empty.bin")), kMiscSumFailed);
    EXPECT_EQ(sum, 77u) << "the sum stays as it was";
    EXPECT_EQ(misc.ComputeFileSum(&sum, WTEXT("C:\\Sums\\missing.bin")), kMiscSumFailed);
    EXPECT_EQ(misc.ComputeFileSum(&sum, WTEXT("C:\\Sums\\three.bin")), 0u);
    EXPECT_EQ(sum, 3u + 1 + 2 + 255);
    // Another holder of the mapping name does not lend its file to the sum.
    HANDLE other = CreateFileW(WTEXT("C:\\Sums\\three.bin"), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    writeFile(u"C:\\Sums\\two.bin", "\x10\x10");
    HANDLE held = CreateFileMappingW(other, nullptr, PAGE_READONLY, 0, 0, WTEXT("mapfile"));
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(misc.ComputeFileSum(&sum, WTEXT("C:\\Sums\\two.bin")), 0u);
    EXPECT_EQ(sum, 2u + 0x20);
    CloseHandle(held);
    CloseHandle(other);

    // Two modules that differ only in their versions (1.2.3.4 and 5.6.7.8), and plain files.
    fs::create_directories(host(u"C:\\Versions\\old"));
    fs::create_directories(host(u"C:\\Versions\\new"));
    fs::copy_file(built("setupcore_versioned_a.so"), host(u"C:\\Versions\\old\\lib.dll"));
    fs::copy_file(built("setupcore_versioned_b.so"), host(u"C:\\Versions\\new\\lib.dll"));
    fs::copy_file(built("setupcore_versioned_a.so"), host(u"C:\\Versions\\new\\same.dll"));
    fs::copy_file(built("setupcore_versioned_a.so"), host(u"C:\\Versions\\old\\same.dll"));
    writeFile(u"C:\\Versions\\old\\plain.txt", "a");
    writeFile(u"C:\\Versions\\new\\plain.txt", "b");
    writeFile(u"C:\\Versions\\old\\only.txt", "a");
    fs::last_write_time(host(u"C:\\Versions\\old\\plain.txt"), fs::file_time_type::clock::now() - std::chrono::hours(1));
    WCHAR shown[32] = {};
    WORD a = 0, b = 0, c = 0, d = 0;
    EXPECT_TRUE(misc.ReadFileVersion(WTEXT("C:\\Versions\\new\\lib.dll"), shown, sizeof shown, &a, &b, &c, &d));
    EXPECT_EQ(text(shown), text(WTEXT("5.6.7.8")));
    EXPECT_EQ(a * 1000 + b * 100 + c * 10 + d, 5678);
    EXPECT_FALSE(misc.ReadFileVersion(WTEXT("C:\\Versions\\old\\plain.txt"), shown, sizeof shown, nullptr, nullptr, nullptr, nullptr));
    const WCHAR* oldFolder = WTEXT("C:\\Versions\\old");
    const WCHAR* newFolder = WTEXT("C:\\Versions\\new");
    const struct {
        const WCHAR *name1, *folder1, *name2, *folder2;
        int order;
    } orders[] = {
        {WTEXT("lib.dll"), newFolder, WTEXT("lib.dll"), oldFolder, kVersionFirstNewer},
        {WTEXT("lib.dll"), oldFolder, WTEXT("lib.dll"), newFolder, kVersionSecondNewer},
        {WTEXT("same.dll"), oldFolder, WTEXT("same.dll"), newFolder, kVersionEqual},
        {WTEXT("lib.dll"), oldFolder, WTEXT("plain.txt"), oldFolder, kVersionFirstNewer},
        {WTEXT("plain.txt"), oldFolder, WTEXT("lib.dll"), oldFolder, kVersionSecondNewer},
        {WTEXT("missing.txt"), oldFolder, WTEXT("plain.txt"), oldFolder, kVersionFirstNewer},
        {WTEXT("missing.txt"), oldFolder, WTEXT("missing.txt"), newFolder, kVersionNeither},
        {WTEXT("only.txt"), oldFolder, WTEXT("only.txt"), newFolder, kVersionSecondNewer},
        {WTEXT("plain.txt"), oldFolder, WTEXT("plain.txt"), newFolder, kVersionSecondNewer},
        {WTEXT("plain.txt"), newFolder, WTEXT("plain.txt"), oldFolder, kVersionFirstNewer},
        {WTEXT("C:\\Versions\\new\\lib.dll"), nullptr, WTEXT("lib.dll"), newFolder, kVersionEqual},
    };
    for (const auto& o : orders)
        EXPECT_EQ(misc.CompareFileVersions(o.name1, o.folder1, o.name2, o.folder2), o.order)
            << plat::toUtf8(o.name1) << " " << (o.folder1 ? plat::toUtf8(o.folder1) : "") << " / " << plat::toUtf8(o.name2);
}

TEST(MiscRoutines, FoldersAreDeletedAndFilesCopiedAsAskedAndNothingIsLost) {
    _MISCRoutines misc;
    writeFile(u"C:\\Tree\\a.tmp", "x");
    writeFile(u"C:\\Tree\\keep.txt", "x");
    writeFile(u"C:\\Tree\\sub\\b.tmp", "x");
    writeFile(u"C:\\Tree\\gone\\c.tmp", "x");
    EXPECT_EQ(misc.DeleteFolderTree(WTEXT("C:\\Tree\\"), WTEXT("*.tmp")), 0);
    EXPECT_TRUE(fs::exists(host(u"C:\\Tree\\keep.txt"))) << "a file that does not match stays, and its folder";
    EXPECT_FALSE(fs::exists(host(u"C:\\Tree\\a.tmp")));
    EXPECT_FALSE(fs::exists(host(u"C:\\Tree\\sub"))) << "an emptied subfolder goes";
    EXPECT_FALSE(fs::exists(host(u"C:\\Tree\\gone")));
    writeFile(u"C:\\Current\\here.tmp", "x");
    ASSERT_TRUE(SetCurrentDirectoryW(WTEXT("C:\\Current")));
    EXPECT_EQ(misc.DeleteFolderTree(WTEXT("C:\\No such folder"), WTEXT("*.tmp")), 0);
    EXPECT_TRUE(fs::exists(host(u"C:\\Current\\here.tmp"))) << "a folder that cannot be entered deletes nothing here";

    writeFile(u"C:\\From\\one.dat", "new one");
    writeFile(u"C:\\From\\two.dat", "new two");
    writeFile(u"C:\\To\\deep\\one.dat", "old one");
    EXPECT_EQ(misc.CopyMatchingFiles(WTEXT("*.dat"), WTEXT("C:\\From"), WTEXT("C:\\To\\deep"), FALSE, TRUE), 1);
    EXPECT_EQ(m714e::test::slurp(host(u"C:\\To\\deep\\one.dat")), "old one") << "not overwriting keeps the destination";
    EXPECT_TRUE(fs::exists(host(u"C:\\From\\one.dat"))) << "a source whose copy failed is kept";
    EXPECT_FALSE(fs::exists(host(u"C:\\From\\two.dat"))) << "a copied source is removed";
    EXPECT_EQ(m714e::test::slurp(host(u"C:\\To\\deep\\two.dat")), "new two");
    EXPECT_EQ(misc.CopyMatchingFiles(WTEXT("*.dat"), WTEXT("C:\\From\\"), WTEXT("C:\\To\\deep"), TRUE, FALSE), 1);
    EXPECT_EQ(m714e::test::slurp(host(u"C:\\To\\deep\\one.dat")), "new one");
    EXPECT_EQ(misc.CopyMatchingFiles(nullptr, WTEXT("C:\\From"), WTEXT("C:\\To"), TRUE, FALSE), 0);

    // The newer version stays where it is; an older one is replaced.
    fs::create_directories(host(u"C:\\Mods\\src"));
    fs::create_directories(host(u"C:\\Mods\\dst"));
    fs::copy_file(built("setupcore_versioned_a.so"), host(u"C:\\Mods\\src\\kept.dll"));
    fs::copy_file(built("setupcore_versioned_b.so"), host(u"C:\\Mods\\dst\\kept.dll"));
    fs::copy_file(built("setupcore_versioned_b.so"), host(u"C:\\Mods\\src\\newer.dll"));
    fs::copy_file(built("setupcore_versioned_a.so"), host(u"C:\\Mods\\dst\\newer.dll"));
    EXPECT_EQ(misc.CopyNewerFiles(WTEXT("*.dll"), WTEXT("C:\\Mods\\src"), WTEXT("C:\\Mods\\dst"), FALSE), 1);
    WCHAR shown[32];
    ASSERT_TRUE(misc.ReadFileVersion(WTEXT("C:\\Mods\\dst\\kept.dll"), shown, sizeof shown, nullptr, nullptr, nullptr, nullptr));
    EXPECT_EQ(text(shown), text(WTEXT("5.6.7.8")));
    ASSERT_TRUE(misc.ReadFileVersion(WTEXT("C:\\Mods\\dst\\newer.dll"), shown, sizeof shown, nullptr, nullptr, nullptr, nullptr));
    EXPECT_EQ(text(shown), text(WTEXT("5.6.7.8")));

    EXPECT_TRUE(misc.IsFolderEmpty(WTEXT("C:\\Tree\\")) == FALSE);
    ASSERT_TRUE(CreateDirectoryW(WTEXT("C:\\Empty"), nullptr));
    EXPECT_TRUE(misc.IsFolderEmpty(WTEXT("C:\\Empty\\")));
    EXPECT_FALSE(misc.IsFolderEmpty(WTEXT("C:\\No such folder\\")));
    EXPECT_TRUE(misc.FileExists(WTEXT("C:\\Tree\\keep.txt")));
    EXPECT_FALSE(misc.FileExists(WTEXT("C:\\Tree\\a.tmp")));
    EXPECT_TRUE(misc.IsFileLocked(WTEXT("C:\\Tree\\a.tmp"))) << "a missing file counts as locked";
    EXPECT_FALSE(misc.IsFileLocked(WTEXT("C:\\Tree\\keep.txt")));
    WCHAR folder[8], name[MAX_PATH];
    EXPECT_EQ(misc.SplitPath(WTEXT("C:\\Tree\\keep.txt"), folder, 6 * sizeof(WCHAR), name, MAX_PATH), S_OK);
    EXPECT_EQ(text(folder), text(WTEXT("C:\\Tr"))) << "cut to its buffer";
    EXPECT_EQ(text(name), text(WTEXT("keep.txt")));
    EXPECT_EQ(misc.SplitPath(WTEXT("plain"), folder, sizeof folder, name, MAX_PATH), S_OK);
    EXPECT_EQ(text(folder), text(WTEXT("")));
    EXPECT_EQ(text(name), text(WTEXT("plain")));
    EXPECT_EQ(misc.SplitPath(nullptr, folder, sizeof folder, name, MAX_PATH), E_FAIL);
}

TEST(MiscRoutines, ShortcutsAreFilesTheOutsideReadersRead) {
    _MISCRoutines misc;
    writeFile(u"C:\\Program Files\\Corvane\\M714e\\tool.exe", "tool");
    WCHAR programs[MAX_PATH];
    ASSERT_TRUE(misc.GetSpecialFolder(programs, 23));
    EXPECT_TRUE(misc.CreateProgramsShortcut(WTEXT("C:\\Program Files\\Corvane\\M714e\\tool.exe"),
                                            WTEXT("Corvane\\M714e Tool"), WTEXT("Opens the tool"),
                                            WTEXT("C:\\Program Files\\Corvane\\M714e")));
    const fs::path link = host(programs) / "Corvane" / "M714e Tool.lnk";
    const m714e::test::Outcome read = m714e::test::runCommand("lnkinfo '" + link.string() + "'");
    ASSERT_EQ(read.status, 0) << read.err;
    EXPECT_NE(read.out.find("Local path\t\t\t: C:\\Program Files\\Corvane\\M714e\\tool.exe"), std::string::npos) << read.out;
    EXPECT_NE(read.out.find("Description\t\t\t: Opens the tool"), std::string::npos);
    EXPECT_NE(read.out.find("Working directory\t\t: C:\\Program Files\\Corvane\\M714e"), std::string::npos);

    EXPECT_TRUE(misc.CreateProgramsUrlShortcut(WTEXT("192.168.5.7"), WTEXT("Corvane\\M714e web page.url")));
    const m714e::test::Captured url = m714e::test::capture("/usr/bin/python3 platform/shell/tests/read_url_file.py '" +
                                                           (host(programs) / "Corvane" / "M714e web page.url").string() + "'");
    EXPECT_EQ(url.out, "http://192.168.5.7\n");

    // A path that climbs out of the programs menu, or names a place no shortcut belongs, writes
    // nothing.
    EXPECT_FALSE(misc.CreateProgramsShortcut(WTEXT("C:\\Program Files\\Corvane\\M714e\\tool.exe"),
                                             WTEXT("..\\..\\..\\..\\..\\Windows\\evil"), nullptr, nullptr));
    EXPECT_FALSE(fs::exists(host(u"C:\\Windows\\evil.lnk")));
    EXPECT_FALSE(misc.CreateUrlShortcut(WTEXT("http://x"), WTEXT("C:\\Windows\\System32\\x.url")));
    EXPECT_FALSE(misc.CreateProgramsUrlShortcut(WTEXT("http://x"), WTEXT("..\\x.url")));
    EXPECT_FALSE(misc.CreateShortcut(WTEXT("C:\\x.exe"), WTEXT("\\\\?\\C:\\ProgramData\\x"), nullptr, nullptr));
    EXPECT_FALSE(fs::exists(host(programs).parent_path() / "x.url"));

    EXPECT_TRUE(misc.DeleteProgramsShortcut(WTEXT("Corvane\\M714e Tool")));
    EXPECT_FALSE(fs::exists(link));
}

TEST(MiscRoutines, AProgramOfTheHostRootIsEndedByName) {
    _MISCRoutines misc;
    // The frame fixture closes when its window is asked to; a program without windows does not.
    fs::create_directories(host(u"C:\\Programs"));
    fs::copy_file(built("ui_frame_fixture"), host(u"C:\\Programs\\frame.exe"));
    fs::copy_file("/bin/sleep", host(u"C:\\Programs\\sleeper.exe"));
    HANDLE frame = nullptr, sleeper = nullptr;
    ASSERT_TRUE(misc.RunProcess(WTEXT("C:\\Programs\\frame.exe"), nullptr, 0, &frame));
    ASSERT_TRUE(misc.RunProcess(WTEXT("C:\\Programs\\sleeper.exe"), WTEXT("sleeper.exe 60"), 0, &sleeper));
    // The frame's window is there once another process can find it.
    for (int i = 0; i < 500; ++i) {
        HWND found = FindWindowW(WTEXT("UiFrameFixture"), nullptr);
        if (found) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(misc.KillProcessByName(WTEXT("FRAME.EXE"), 10000, FALSE), kKillClosed);
    EXPECT_EQ(WaitForSingleObject(frame, 10000), WAIT_OBJECT_0);
    EXPECT_EQ(misc.KillProcessByName(WTEXT("sleeper.exe"), 50, FALSE), kKillTerminated);
    EXPECT_EQ(WaitForSingleObject(sleeper, 10000), WAIT_OBJECT_0);
    EXPECT_EQ(misc.KillProcessByName(WTEXT("sleeper.exe"), 50, TRUE), kKillNotEnded) << "none left";
    CloseHandle(frame);
    CloseHandle(sleeper);
}

TEST(MiscRoutines, FoldersPrintersAndTheRestartDialog) {
    _MISCRoutines misc;
    WCHAR folder[MAX_PATH];
    EXPECT_EQ(misc.GetTempFolder(folder, MAX_PATH), 1);
    EXPECT_TRUE(fs::is_directory(host(folder)));
    EXPECT_TRUE(misc.GetSpecialFolder(folder, 38));
    EXPECT_EQ(text(folder), text(WTEXT("C:\\Program Files")));
    EXPECT_FALSE(misc.GetSpecialFolder(folder, 0xFE));
    EXPECT_TRUE(misc.GetSystemFolder(folder, MAX_PATH));
    EXPECT_EQ(text(folder), text(WTEXT("C:\\Windows\\System32")));
    WCHAR name[MAX_PATH] = WTEXT("untouched");
    EXPECT_EQ(misc.GetDefaultPrinterName(name, sizeof name), 0u);
    EXPECT_EQ(text(name), text(WTEXT(""))) << "no default printer on a new machine";
    EXPECT_EQ(misc.GetPrinterDriverName(WTEXT("No such printer"), name, sizeof name), 1);
    EXPECT_EQ(text(name), text(WTEXT("")));
    EXPECT_EQ(misc.WriteMachineDword(WTEXT("SOFTWARE\\Corvane\\Test"), WTEXT("Value"), 42), 0);
    EXPECT_EQ(misc.ReadMachineDword(WTEXT("SOFTWARE\\Corvane\\Test"), WTEXT("Value")), 42u);
    EXPECT_EQ(misc.ReadMachineDword(WTEXT("SOFTWARE\\Corvane\\Test"), WTEXT("Missing")), 0u);
    EXPECT_EQ(misc.ShowRestartDialog(nullptr, nullptr, WTEXT("Restart?"), 2), 1);
    writeFile(u"C:\\Kinds\\plain.txt", "text");
    fs::copy_file(built("ui_frame_fixture"), host(u"C:\\Kinds\\frame.exe"));
    EXPECT_NE(misc.IsExecutableFile(WTEXT("C:\\Kinds\\frame.exe")), 0u);
    EXPECT_EQ(misc.IsExecutableFile(WTEXT("C:\\Kinds\\plain.txt")), 0u);
    EXPECT_TRUE(misc.IsSharingEnabled(FALSE));
}

TEST(InstallPaths, ThePathRuleKeepsPathsInTheInstallFolders) {
    const WCHAR* roots[] = {WTEXT("C:\\Program Files"), WTEXT("C:\\Windows\\Temp"), nullptr};
    const struct {
        const WCHAR* path;
        const WCHAR* base;
        const WCHAR* accepted;  // null: refused
    } cases[] = {
        {WTEXT("Banners\\top.bmp"), WTEXT("C:\\Media\\M714e\\installer64"), WTEXT("C:\\Media\\M714e\\installer64\\Banners\\top.bmp")},
        {WTEXT(".\\a\\..\\b.bmp"), WTEXT("C:\\Media"), WTEXT("C:\\Media\\b.bmp")},
        {WTEXT("..\\top.bmp"), WTEXT("C:\\Media\\M714e"), nullptr},
        {WTEXT("a\\..\\..\\top.bmp"), WTEXT("C:\\Media\\M714e"), nullptr},
        {WTEXT("C:\\Program Files\\Corvane\\x.exe"), WTEXT("C:\\Media"), WTEXT("C:\\Program Files\\Corvane\\x.exe")},
        {WTEXT("c:/program files/corvane"), nullptr, WTEXT("c:\\program files\\corvane")},
        {WTEXT("C:\\Program Files Evil\\x.exe"), nullptr, nullptr},
        {WTEXT("C:\\Program Files\\..\\Windows\\x.exe"), nullptr, nullptr},
        {WTEXT("C:\\Windows\\System32\\x.exe"), WTEXT("C:\\Media"), nullptr},
        {WTEXT("\\\\?\\C:\\Program Files\\x"), nullptr, nullptr},
        {WTEXT("\\\\.\\PhysicalDrive0"), nullptr, nullptr},
        {WTEXT("C:\\Program Files\\x.txt:stream"), nullptr, nullptr},
        {WTEXT("C:relative.bmp"), WTEXT("C:\\Media"), nullptr},
        {WTEXT("\\Media\\top.bmp"), WTEXT("C:\\Media"), WTEXT("C:\\Media\\top.bmp")},
        {WTEXT("C:\\Program Files\\x. "), nullptr, nullptr},
        {WTEXT("\\\\server\\share\\x"), nullptr, nullptr},
        {WTEXT(""), WTEXT("C:\\Media"), nullptr},
    };
    for (const auto& c : cases) {
        WCHAR out[MAX_PATH] = WTEXT("untouched");
        const bool ok = InstallPathRule::Accept(c.path, c.base, roots, out, MAX_PATH);
        EXPECT_EQ(ok, c.accepted != nullptr) << plat::toUtf8(c.path);
        EXPECT_EQ(text(out), text(c.accepted ? c.accepted : WTEXT(""))) << plat::toUtf8(c.path);
    }
    EXPECT_TRUE(InstallPathRule::IsAtOrBelow(WTEXT("C:\\"), WTEXT("C:\\")));
    EXPECT_TRUE(InstallPathRule::IsAtOrBelow(WTEXT("C:\\a"), WTEXT("C:\\")));
    EXPECT_FALSE(InstallPathRule::IsAtOrBelow(WTEXT("C:\\ab"), WTEXT("C:\\a")));
}

TEST(MiscRoutines, ATextTooWideForItsControlEndsInAnEllipsisWithTheWholeTextAsItsTip) {
    // The engine measures in the fonts of the machine's font folder.
    const fs::path fonts = host(u"C:\\Windows\\Fonts");
    fs::create_directories(fonts);
    fs::copy_file(plat::ui::installedFontFile(u"DejaVu Sans", 400, false), fonts / "DejaVuSans.ttf",
                  fs::copy_options::overwrite_existing);
    _MISCRoutines misc;
    HWND owner = CreateWindowExW(0, WTEXT("STATIC"), WTEXT(""), WS_POPUP, 0, 0, 300, 100, nullptr, nullptr, nullptr, nullptr);
    HWND narrow = CreateWindowExW(0, WTEXT("STATIC"), WTEXT("x"), WS_CHILD, 0, 0, 60, 16, owner, nullptr, nullptr, nullptr);
    HWND wide = CreateWindowExW(0, WTEXT("STATIC"), WTEXT("x"), WS_CHILD, 0, 20, 290, 16, owner, nullptr, nullptr, nullptr);
    WCHAR caption[64] = WTEXT("&Printer and scanner drivers");
    const WString full(caption);
    TOOLINFOW tool{};
    WCHAR tip[64] = {};
    EXPECT_TRUE(misc.FitTextToControl(owner, narrow, caption, int(full.size()), TRUE, TRUE, &tool, tip, TRUE));
    const WString shortened(caption);
    ASSERT_GT(shortened.size(), 3u);
    EXPECT_LT(shortened.size(), full.size());
    EXPECT_EQ(shortened.substr(shortened.size() - 3), WTEXT("..."));
    EXPECT_EQ(plat::ui::testing::textOf(narrow), std::u16string(shortened.begin(), shortened.end()));
    EXPECT_EQ(text(tip), text(WTEXT("Printer and scanner drivers"))) << "the tip has the whole text, its mnemonic taken out";
    EXPECT_EQ(tool.uId, reinterpret_cast<UINT_PTR>(narrow));
    WCHAR fits[64] = WTEXT("Drivers");
    EXPECT_FALSE(misc.FitTextToControl(owner, wide, fits, 7, TRUE, TRUE, &tool, tip, TRUE));
    EXPECT_EQ(text(fits), text(WTEXT("Drivers")));
    DestroyWindow(owner);
}
