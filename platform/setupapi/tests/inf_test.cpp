// SetupAPI's INF half as an installer drives it: INF files read whole or refused with the line at
// fault, lines and fields with their [Strings] tokens and directory ids, install sections copied
// through a file queue from a folder or from the cabinet the INF names (cabinets by gcab, checked
// against cabextract), the callback's say over each copy, and the INF store.
#include <gtest/gtest.h>

#include <windows.h>
#include <setupapi.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "test_cabinet.h"
#include "test_command.h"
#include "test_files.h"
#include "win/plat.h"

namespace fs = std::filesystem;
using m714e::test::put;
using m714e::test::slurp;

namespace {

constexpr const char16_t* kInf = u"C:\\Drivers\\m.inf";

fs::path host(const std::u16string& path) { return plat::hostPath(path); }

void write(const std::u16string& path, const std::string& text) { put(host(path), text); }

const std::string kHeader = "[Version]\r\nSignature=\"$Windows NT$\"\r\nClass=Printer\r\n"
                            "ClassGUID={4D36E979-E325-11CE-BFC1-08002BE10318}\r\n";

HINF open(const std::string& body, UINT* line = nullptr, const char16_t* infClass = u"Printer") {
    write(kInf, kHeader + body);
    return SetupOpenInfFileW(kInf, infClass, INF_STYLE_WIN4, line);
}

std::u16string field(const INFCONTEXT& context, DWORD index) {
    WCHAR buffer[512] = {};
    if (!SetupGetStringFieldW(&context, index, buffer, 512, nullptr)) return u"<none>";
    return buffer;
}

struct Refusal {
    const char* name;
    std::string body;
    DWORD error;
    UINT line;  // in the whole file, the header's four lines first
};

class InfRefusal : public ::testing::TestWithParam<Refusal> {};

TEST_P(InfRefusal, IsRefusedWholeWithTheLineAtFault) {
    UINT line = 99;
    HINF inf = open(GetParam().body, &line);
    EXPECT_EQ(inf, INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), GetParam().error);
    EXPECT_EQ(line, GetParam().line);
    if (inf != INVALID_HANDLE_VALUE) SetupCloseInfFile(inf);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, InfRefusal,
    ::testing::Values(Refusal{"LineBeyondTheLimit", "[A]\r\nx=" + std::string(MAX_INF_STRING_LENGTH, 'a') + "\r\n",
                              DWORD(ERROR_GENERAL_SYNTAX), 6},
                      Refusal{"ContinuedBeyondTheLimit",
                              "[A]\r\nx=" + std::string(3000, 'a') + "\\\r\n" + std::string(3000, 'b') + "\r\n",
                              DWORD(ERROR_GENERAL_SYNTAX), 6},
                      Refusal{"UnterminatedString", "[A]\r\nok=1\r\nx=\"open, 2\r\n", DWORD(ERROR_GENERAL_SYNTAX), 7},
                      Refusal{"TokenWithoutString", "[A]\r\nx=%Missing%\r\n[Strings]\r\nOther=1\r\n",
                              DWORD(ERROR_GENERAL_SYNTAX), 6},
                      Refusal{"SectionLineUnclosed", "[A\r\nx=1\r\n", DWORD(ERROR_BAD_SECTION_NAME_LINE), 5}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(InfOpen, ChecksClassStyleAndFile) {
    HINF wrongClass = open("[A]\r\nx=1\r\n", nullptr, u"Image");
    EXPECT_EQ(wrongClass, INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_CLASS_MISMATCH));

    write(u"C:\\Drivers\\old.inf", "[A]\r\nx=1\r\n");
    EXPECT_EQ(SetupOpenInfFileW(u"C:\\Drivers\\old.inf", nullptr, INF_STYLE_WIN4, nullptr), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_WRONG_INF_STYLE));

    EXPECT_EQ(SetupOpenInfFileW(u"C:\\Drivers\\none.inf", nullptr, INF_STYLE_WIN4, nullptr), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_FILE_NOT_FOUND));

    // A bare name is looked for in the Windows folder's INF store.
    write(u"C:\\Windows\\inf\\stored.inf", kHeader);
    HINF stored = SetupOpenInfFileW(u"stored.inf", u"Printer", INF_STYLE_WIN4, nullptr);
    EXPECT_NE(stored, INVALID_HANDLE_VALUE);
    SetupCloseInfFile(stored);

    GUID guid{};
    WCHAR name[32] = {};
    DWORD needed = 0;
    ASSERT_TRUE(SetupDiGetINFClassW(kInf, &guid, name, 32, &needed));
    EXPECT_EQ(std::u16string(name), u"Printer");
    EXPECT_EQ(needed, 8u);
    EXPECT_EQ(guid.Data1, 0x4D36E979u);
}

TEST(InfLines, KeysFieldsStringsAndContinuations) {
    HINF inf = open("[Manufacturer]\r\n"
                    "%Maker% = Zanto, NTamd64 ; the models section\r\n"
                    "[Zanto.NTamd64]\r\n"
                    "\"Corvane M714e PCL XL\" = M714E.PCL, USBPRINT\\CorvaneM714e\r\n"
                    "%Quoted% = \"a, b\", \"say \"\"hi\"\"\" , 100%%\r\n"
                    "Long = one,\\\r\n   two\r\n"
                    "Number = 0x10, -3, 12abc\r\n"
                    "lonely.dll\r\n"
                    "[Strings]\r\nMaker=\"Corvane Ltd\"\r\nQuoted=\"Q\"\r\n");
    ASSERT_NE(inf, INVALID_HANDLE_VALUE);
    INFCONTEXT line{};
    ASSERT_TRUE(SetupFindFirstLineW(inf, u"manufacturer", nullptr, &line));
    EXPECT_EQ(field(line, 0), u"Corvane Ltd");
    EXPECT_EQ(field(line, 1), u"Zanto");
    EXPECT_EQ(field(line, 2), u"NTamd64");
    EXPECT_EQ(SetupGetFieldCount(&line), 2u);

    ASSERT_TRUE(SetupFindFirstLineW(inf, u"Zanto.NTamd64", u"corvane m714e pcl xl", &line));
    EXPECT_EQ(field(line, 1), u"M714E.PCL");
    WCHAR text[128] = {};
    DWORD needed = 0;
    ASSERT_TRUE(SetupGetLineTextW(&line, nullptr, nullptr, nullptr, text, 128, &needed));
    EXPECT_EQ(std::u16string(text), u"M714E.PCL,USBPRINT\\CorvaneM714e");
    EXPECT_EQ(needed, 32u);
    EXPECT_FALSE(SetupGetLineTextW(&line, nullptr, nullptr, nullptr, text, 5, &needed));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INSUFFICIENT_BUFFER));

    ASSERT_TRUE(SetupFindNextLine(&line, &line));
    EXPECT_EQ(field(line, 0), u"Q");
    EXPECT_EQ(field(line, 1), u"a, b");
    EXPECT_EQ(field(line, 2), u"say \"hi\"");
    EXPECT_EQ(field(line, 3), u"100%");

    ASSERT_TRUE(SetupFindNextMatchLineW(&line, u"long", &line));
    EXPECT_EQ(field(line, 2), u"two");
    ASSERT_TRUE(SetupFindFirstLineW(inf, u"Zanto.NTamd64", u"Number", &line));
    INT value = 0;
    EXPECT_TRUE(SetupGetIntField(&line, 1, &value));
    EXPECT_EQ(value, 16);
    EXPECT_TRUE(SetupGetIntField(&line, 2, &value));
    EXPECT_EQ(value, -3);
    EXPECT_FALSE(SetupGetIntField(&line, 3, &value));
    EXPECT_FALSE(SetupGetIntField(&line, 4, &value));
    ASSERT_TRUE(SetupFindFirstLineW(inf, u"Zanto.NTamd64", u"LONELY.DLL", &line));
    EXPECT_EQ(field(line, 1), u"lonely.dll");

    // A driver line that is not there, and a section that is not there.
    EXPECT_FALSE(SetupFindFirstLineW(inf, u"Zanto.NTamd64", u"Corvane M999", &line));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_LINE_NOT_FOUND));
    EXPECT_FALSE(SetupFindNextMatchLineW(&line, u"nothing", &line));
    SetupCloseInfFile(inf);

    HINF noMaker = open("[Zanto]\r\nx=1\r\n");
    ASSERT_NE(noMaker, INVALID_HANDLE_VALUE);
    EXPECT_FALSE(SetupFindFirstLineW(noMaker, u"Manufacturer", nullptr, &line));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_SECTION_NOT_FOUND));
    SetupCloseInfFile(noMaker);
}

TEST(InfDirectoryIds, PrinterIdsAndStandardOnes) {
    HINF inf = open("[A]\r\nDriver=%66000%\\m714e.dll\r\nMonitor=%66002%\r\nWin=%10%\\x\r\nUnset=%40000%\r\n");
    ASSERT_NE(inf, INVALID_HANDLE_VALUE);
    INFCONTEXT line{};
    ASSERT_TRUE(SetupSetDirectoryIdW(inf, 66000, u"C:\\Windows\\System32\\spool\\drivers\\x64\\3\\"));
    ASSERT_TRUE(SetupFindFirstLineW(inf, u"A", u"Driver", &line));
    EXPECT_EQ(field(line, 1), u"C:\\Windows\\System32\\spool\\drivers\\x64\\3\\m714e.dll");
    WCHAR system[MAX_PATH] = {}, windows[MAX_PATH] = {};
    GetSystemDirectoryW(system, MAX_PATH);
    GetWindowsDirectoryW(windows, MAX_PATH);
    ASSERT_TRUE(SetupFindFirstLineW(inf, u"A", u"Monitor", &line));
    EXPECT_EQ(field(line, 1), std::u16string(system));
    ASSERT_TRUE(SetupFindFirstLineW(inf, u"A", u"Win", &line));
    EXPECT_EQ(field(line, 1), std::u16string(windows) + u"\\x");
    ASSERT_TRUE(SetupFindFirstLineW(inf, u"A", u"Unset", &line));
    EXPECT_EQ(field(line, 1), u"%40000%");
    // Only user ids are the caller's to set; taking one away brings the default back.
    EXPECT_FALSE(SetupSetDirectoryIdW(inf, DIRID_SYSTEM, u"C:\\elsewhere"));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
    ASSERT_TRUE(SetupSetDirectoryIdW(inf, 66002, u"C:\\Monitors"));
    ASSERT_TRUE(SetupFindFirstLineW(inf, u"A", u"Monitor", &line));
    EXPECT_EQ(field(line, 1), u"C:\\Monitors");
    ASSERT_TRUE(SetupSetDirectoryIdW(inf, 66002, nullptr));
    EXPECT_EQ(field(line, 1), std::u16string(system));
    SetupCloseInfFile(inf);
}

// --- Installing sections ---

const std::u16string kTarget = u"C:\\Target";

struct Notice {
    UINT what;
    std::u16string target;
    UINT error;
};

struct Watch {
    PVOID inner = nullptr;
    std::vector<Notice> notices;
    size_t abortAtCopy = size_t(-1);
    size_t copies = 0;
};

UINT CALLBACK watching(PVOID context, UINT notification, UINT_PTR param1, UINT_PTR param2) {
    auto* watch = static_cast<Watch*>(context);
    if (notification == SPFILENOTIFY_STARTCOPY || notification == SPFILENOTIFY_ENDCOPY ||
        notification == SPFILENOTIFY_FILEOPDELAYED) {
        const auto* paths = reinterpret_cast<FILEPATHS_W*>(param1);
        watch->notices.push_back({notification, paths->Target, paths->Win32Error});
        if (notification == SPFILENOTIFY_STARTCOPY && watch->copies++ == watch->abortAtCopy) {
            SetLastError(ERROR_CANCELLED);
            return FILEOP_ABORT;
        }
    } else if (notification == SPFILENOTIFY_STARTQUEUE || notification == SPFILENOTIFY_ENDQUEUE) {
        watch->notices.push_back({notification, {}, UINT(param1)});
    }
    return SetupDefaultQueueCallbackW(watch->inner, notification, param1, param2);
}

std::string installInf(const std::string& sources, const std::string& extra = "") {
    return kHeader +
           "[M714E.PCL]\r\nCopyFiles=M714E.Files\r\nDataSection=PCL_DATA\r\n" + extra +
           "[M714E.Files]\r\nm714e.dll\r\nm714eui.dll\r\nm714e.gpd,m714e_src.gpd\r\n"
           "[DestinationDirs]\r\nDefaultDestDir=66000\r\n" +
           sources + "[Strings]\r\nDisk=\"M714e driver disk\"\r\n";
}

const std::string kLoose = "[SourceDisksNames.amd64]\r\n1=%Disk%,,,\\x64\r\n"
                           "[SourceDisksFiles.amd64]\r\nm714e.dll=1\r\nm714eui.dll=1\r\nm714e_src.gpd=1\r\n";
const std::string kCabbed = "[SourceDisksNames.amd64]\r\n1=%Disk%,m714e.cab,,\r\n"
                            "[SourceDisksFiles.amd64]\r\nm714e.dll=1\r\nm714eui.dll=1\r\nm714e_src.gpd=1\r\n";

const std::map<std::string, std::string> kFiles = {
    {"m714e.dll", "render module bytes"}, {"m714eui.dll", std::string(70000, 'u')}, {"m714e_src.gpd", "*GPDFileName: x"}};

struct InfInstall : ::testing::Test {
    HINF inf = INVALID_HANDLE_VALUE;
    Watch watch;

    void SetUp() override { watch.inner = SetupInitDefaultQueueCallback(nullptr); }
    void TearDown() override {
        SetupTermDefaultQueueCallback(watch.inner);
        if (inf != INVALID_HANDLE_VALUE) SetupCloseInfFile(inf);
    }
    void openWith(const std::string& text) {
        write(kInf, text);
        inf = SetupOpenInfFileW(kInf, u"Printer", INF_STYLE_WIN4, nullptr);
        ASSERT_NE(inf, INVALID_HANDLE_VALUE);
        ASSERT_TRUE(SetupSetDirectoryIdW(inf, 66000, kTarget.c_str()));
    }
    BOOL install(const char16_t* section = u"M714E.PCL", UINT flags = 0x2010) {
        return SetupInstallFromInfSectionW(nullptr, inf, section, SPINST_FILES, nullptr, u"C:\\Drivers", flags, watching,
                                           &watch, nullptr, nullptr);
    }
    void looseSources() {
        for (const auto& [name, bytes] : kFiles) put(host(u"C:\\Drivers\\x64\\" + plat::fromUtf8(name)), bytes);
    }
    std::map<std::string, std::string> cabinetSources(const std::string& date = "2021-06-15 10:20:30") {
        std::map<std::string, std::string> theirs;
        const std::string image = m714e::test::gcabCabinet(kFiles, date, &theirs);
        EXPECT_FALSE(image.empty());
        put(host(u"C:\\Drivers\\m714e.cab"), image);
        return theirs;
    }
    std::vector<std::u16string> copied() const {
        std::vector<std::u16string> out;
        for (const Notice& n : watch.notices)
            if (n.what == SPFILENOTIFY_ENDCOPY && n.error == 0) out.push_back(n.target);
        return out;
    }
};

TEST_F(InfInstall, CopiesFromAFolderTellingTheCallbackOfEachCopy) {
    looseSources();
    openWith(installInf(kLoose));
    ASSERT_TRUE(install()) << GetLastError();
    EXPECT_EQ(slurp(host(kTarget + u"\\m714e.dll")), kFiles.at("m714e.dll"));
    EXPECT_EQ(slurp(host(kTarget + u"\\m714e.gpd")), kFiles.at("m714e_src.gpd"));
    EXPECT_EQ(copied(), (std::vector<std::u16string>{kTarget + u"\\m714e.dll", kTarget + u"\\m714eui.dll",
                                                     kTarget + u"\\m714e.gpd"}));
    ASSERT_EQ(watch.notices.size(), 8u);
    EXPECT_EQ(watch.notices.front().what, UINT(SPFILENOTIFY_STARTQUEUE));
    EXPECT_EQ(watch.notices[1].what, UINT(SPFILENOTIFY_STARTCOPY));
    EXPECT_EQ(watch.notices[2].what, UINT(SPFILENOTIFY_ENDCOPY));
    EXPECT_EQ(watch.notices.back().what, UINT(SPFILENOTIFY_ENDQUEUE));
    EXPECT_EQ(watch.notices.back().error, UINT(TRUE));
    EXPECT_TRUE(m714e::test::notOwnerOnly(host(kTarget)).empty());
}

TEST_F(InfInstall, CopiesFromTheNamedCabinetAsCabextractUnpacksIt) {
    const auto theirs = cabinetSources();
    openWith(installInf(kCabbed));
    ASSERT_TRUE(install()) << GetLastError();
    EXPECT_EQ(slurp(host(kTarget + u"\\m714e.dll")), theirs.at("m714e.dll"));
    EXPECT_EQ(slurp(host(kTarget + u"\\m714eui.dll")), theirs.at("m714eui.dll"));
    EXPECT_EQ(slurp(host(kTarget + u"\\m714e.gpd")), theirs.at("m714e_src.gpd"));
}

TEST_F(InfInstall, ForceNewerKeepsANewerTargetAndReplacesAnOlderOne) {
    cabinetSources("2021-06-15 10:20:30");
    openWith(installInf(kCabbed));
    put(host(kTarget + u"\\m714e.dll"), "newer build");
    put(host(kTarget + u"\\m714eui.dll"), "older build");
    fs::last_write_time(host(kTarget + u"\\m714e.dll"), fs::file_time_type::clock::now());
    fs::last_write_time(host(kTarget + u"\\m714eui.dll"), fs::file_time_type::clock::now() - std::chrono::hours(24 * 365 * 8));
    ASSERT_TRUE(install(u"M714E.PCL", 0x2010));
    EXPECT_EQ(slurp(host(kTarget + u"\\m714e.dll")), "newer build");
    EXPECT_EQ(slurp(host(kTarget + u"\\m714eui.dll")), kFiles.at("m714eui.dll"));
    // Without the flag every target is replaced.
    ASSERT_TRUE(install(u"M714E.PCL", SP_COPY_NODECOMP));
    EXPECT_EQ(slurp(host(kTarget + u"\\m714e.dll")), kFiles.at("m714e.dll"));
}

TEST_F(InfInstall, AnAbortingCallbackStopsTheQueueKeepingEarlierFiles) {
    looseSources();
    openWith(installInf(kLoose));
    watch.abortAtCopy = 1;
    EXPECT_FALSE(install());
    EXPECT_EQ(GetLastError(), DWORD(ERROR_CANCELLED));
    EXPECT_TRUE(fs::exists(host(kTarget + u"\\m714e.dll")));
    EXPECT_FALSE(fs::exists(host(kTarget + u"\\m714eui.dll")));
    EXPECT_FALSE(fs::exists(host(kTarget + u"\\m714e.gpd")));
    EXPECT_EQ(watch.notices.back().what, UINT(SPFILENOTIFY_ENDQUEUE));
    EXPECT_EQ(watch.notices.back().error, UINT(FALSE));
}

TEST_F(InfInstall, ATargetInUseIsReplacedLaterAndTheCallbackIsTold) {
    looseSources();
    openWith(installInf(kLoose));
    put(host(kTarget + u"\\m714eui.dll"), "loaded build");
    HANDLE held = CreateFileW((kTarget + u"\\m714eui.dll").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                              nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    ASSERT_TRUE(install(u"M714E.PCL", 0)) << GetLastError();
    CloseHandle(held);
    EXPECT_EQ(slurp(host(kTarget + u"\\m714eui.dll")), "loaded build");
    EXPECT_EQ(slurp(host(kTarget + u"\\m714eui.dll.pending")), kFiles.at("m714eui.dll"));
    size_t delayed = 0;
    for (const Notice& n : watch.notices) delayed += n.what == SPFILENOTIFY_FILEOPDELAYED && n.target == kTarget + u"\\m714eui.dll";
    EXPECT_EQ(delayed, 1u);
    EXPECT_EQ(slurp(host(kTarget + u"\\m714e.dll")), kFiles.at("m714e.dll"));
}

TEST_F(InfInstall, AMissingSourceEndsTheQueueWithItsError) {
    openWith(installInf(kLoose));
    EXPECT_FALSE(install());
    EXPECT_EQ(GetLastError(), DWORD(ERROR_FILE_NOT_FOUND));
}

TEST_F(InfInstall, NeedsNamesASectionOfTheIncludedInf) {
    looseSources();
    put(host(u"C:\\Drivers\\x64\\shared.dll"), "shared bytes");
    write(u"C:\\Drivers\\common.inf", kHeader +
                                          "[COMMON]\r\nCopyFiles=Common.Files\r\n[Common.Files]\r\nshared.dll\r\n"
                                          "[DestinationDirs]\r\nCommon.Files=66000,common\r\n"
                                          "[SourceDisksNames.amd64]\r\n7=\"c\",,,\\x64\r\n"
                                          "[SourceDisksFiles.amd64]\r\nshared.dll=7\r\n");
    openWith(installInf(kLoose, "Include=common.inf\r\nNeeds=COMMON\r\n"));
    ASSERT_TRUE(install()) << std::hex << GetLastError();
    EXPECT_EQ(slurp(host(kTarget + u"\\common\\shared.dll")), "shared bytes");
    EXPECT_TRUE(fs::exists(host(kTarget + u"\\m714e.dll")));
}

struct Unsafe {
    const char* name;
    std::string extra;   // install section lines
    std::string lists;   // further sections
    DWORD error;
};

class InfInstallRefusal : public InfInstall, public ::testing::WithParamInterface<Unsafe> {};

TEST_P(InfInstallRefusal, CopiesNothing) {
    looseSources();
    openWith(installInf(kLoose, GetParam().extra) + GetParam().lists);
    EXPECT_FALSE(install());
    EXPECT_EQ(GetLastError(), GetParam().error);
    EXPECT_FALSE(fs::exists(host(kTarget)));
    EXPECT_FALSE(fs::exists(host(u"C:\\evil.dll")));
    EXPECT_TRUE(copied().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, InfInstallRefusal,
    ::testing::Values(Unsafe{"NeedsItself", "Needs=M714E.PCL\r\n", "", DWORD(ERROR_GENERAL_SYNTAX)},
                      Unsafe{"NeedsInALoop", "Needs=Other\r\n", "[Other]\r\nNeeds=M714E.PCL\r\n", DWORD(ERROR_GENERAL_SYNTAX)},
                      Unsafe{"NeedsAMissingSection", "Needs=Gone\r\n", "", DWORD(ERROR_SECTION_NOT_FOUND)},
                      Unsafe{"TargetClimbsOut", "CopyFiles=Bad.Files\r\n", "[Bad.Files]\r\n..\\evil.dll,m714e.dll\r\n",
                             DWORD(ERROR_INVALID_NAME)},
                      Unsafe{"TargetAbsolute", "CopyFiles=Bad.Files\r\n", "[Bad.Files]\r\nC:\\evil.dll,m714e.dll\r\n",
                             DWORD(ERROR_INVALID_NAME)},
                      Unsafe{"FolderClimbsOut", "CopyFiles=Up.Files\r\n",
                             "[Up.Files]\r\nm714e.dll\r\n[DestinationDirs]\r\nUp.Files=66000,..\\..\r\n",
                             DWORD(ERROR_INVALID_NAME)},
                      Unsafe{"AbsoluteFolderId", "CopyFiles=Abs.Files\r\n",
                             "[Abs.Files]\r\nm714e.dll\r\n[DestinationDirs]\r\nAbs.Files=-1,C:\\\r\n",
                             DWORD(ERROR_INVALID_NAME)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(InfStore, CopyingTheSameInfTwiceStoresOneOemInf) {
    write(kInf, kHeader + "[A]\r\nx=1\r\n");
    WCHAR first[MAX_PATH] = {}, second[MAX_PATH] = {};
    PWSTR component = nullptr;
    ASSERT_TRUE(SetupCopyOEMInfW(kInf, nullptr, SPOST_PATH, 0, first, MAX_PATH, nullptr, &component));
    EXPECT_EQ(std::u16string(component), u"oem0.inf");
    ASSERT_TRUE(SetupCopyOEMInfW(kInf, nullptr, SPOST_PATH, 0, second, MAX_PATH, nullptr, nullptr));
    EXPECT_EQ(std::u16string(first), std::u16string(second));
    size_t stored = 0;
    for (const auto& e : fs::directory_iterator(host(u"C:\\Windows\\inf"))) stored += e.path().extension() == ".inf";
    EXPECT_EQ(stored, 1u);
    EXPECT_EQ(slurp(host(first)), slurp(host(kInf)));
    // Another INF gets a name of its own; a broken one is not stored.
    write(u"C:\\Drivers\\other.inf", kHeader + "[B]\r\ny=2\r\n");
    ASSERT_TRUE(SetupCopyOEMInfW(u"C:\\Drivers\\other.inf", nullptr, SPOST_PATH, 0, second, MAX_PATH, nullptr, &component));
    EXPECT_EQ(std::u16string(component), u"oem1.inf");
    write(u"C:\\Drivers\\broken.inf", kHeader + "[B]\r\ny=\"2\r\n");
    EXPECT_FALSE(SetupCopyOEMInfW(u"C:\\Drivers\\broken.inf", nullptr, SPOST_PATH, 0, second, MAX_PATH, nullptr, nullptr));
}

}  // namespace
