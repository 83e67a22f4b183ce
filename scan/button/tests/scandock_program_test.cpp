// scandock as a program: its entry as runs of the built program placed at C:\Scan\scandock.exe
// (registration, the switches, the single instance), and its event dialog in this process
// with the message boxes scripted: the messages that end an event before the scanner, and the
// events of buttons 1 to 5 through the real source from the simulated M714e's feeder.
#include <twain.h>
#include <windows.h>
#include <winuser.h>

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <regex>
#include <string>
#include <vector>

#include "held_temporaries.h"
#include "plat_shell.h"
#include "plat_ui.h"
#include "plat_ui_testing.h"
#include "scan_events.h"
#include "scandock_dialog.h"
#include "scandock_fixture.h"
#include "scandock_strings.h"
#include "test_cabinet.h"
#include "test_command.h"
#include "test_python.h"
#include "twain_fixture.h"
#include "wtext.h"

namespace m714e::test {
namespace {

constexpr char kRegistered[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\StillImage\\Registered Applications";

std::string eventText(const GUID& g) {
    WCHAR wide[40] = {};
    StringFromGUID2(g, wide, 40);
    return std::string(wide, wide + 38);
}

// The command line the still-image service registered for the display name; empty for none.
std::string registeredCommand(const char* name = "Halcrest") {
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kRegistered, 0, KEY_READ, &key) != ERROR_SUCCESS) return {};
    char text[MAX_PATH * 2] = {};
    DWORD type = 0, size = sizeof text;
    const bool found = RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(text), &size) == ERROR_SUCCESS;
    RegCloseKey(key);
    return found && type == REG_SZ ? text : "";
}

// The built program at C:\Scan\scandock.exe, its LOCALE folder beside it.
class ProgramRuns : public ::testing::Test {
protected:
    void SetUp() override {
        folder = plat::hostRoot() / "drive_c" / "Scan";
        fs::create_directories(folder / "LOCALE");
        fs::copy_file(binDir() / "scandock", folder / "scandock.exe");
    }
    Outcome run(const std::string& args) {
        return runCommand("LD_LIBRARY_PATH=" + binDir().string() + " " + (folder / "scandock.exe").string() + " " + args);
    }
    // Whether a file extracted from a language cabinet is still in the temporary folder.
    static bool extractedLeft() {
        std::error_code ec;
        for (const auto& e : fs::recursive_directory_iterator(plat::hostRoot(), ec))
            if (e.path().filename().string().rfind("BTN", 0) == 0) return true;
        return false;
    }
    fs::path folder;
};

// No argument, or one (a complete switch too), registers the display name with the program's
// own path; a switch left empty ends at once; either way 0.
TEST_F(ProgramRuns, FewerThanTwoArgumentsRegisterTheProgram) {
    const std::string event = "/StiEvent:" + eventText(scandock::ScanButtonEventGuid(1));
    for (const std::string& args : {std::string(), event, std::string("anything")}) {
        SCOPED_TRACE(args);
        HKEY key = nullptr;
        if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kRegistered, 0, KEY_SET_VALUE, &key) == ERROR_SUCCESS) {
            RegDeleteValueA(key, "Halcrest");
            RegCloseKey(key);
        }
        const Outcome r = run(args);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(registeredCommand(), "C:\\Scan\\scandock.exe");
    }
    for (const std::string& args : {"/StiDevice: " + event, std::string("/StiDevice:dev /StiEvent:"),
                                     std::string("/StiDevice:dev other")}) {
        SCOPED_TRACE(args);
        const Outcome r = run(args);
        EXPECT_EQ(r.status, 0) << r.err;
    }
}

// While another scandock runs a second one ends with 255 touching nothing: not even the
// registration it would make; its language file is gone too.
TEST_F(ProgramRuns, ASecondProcessEndsAtOnceWith255) {
    HANDLE held = CreateMutexA(nullptr, FALSE, scandock::kSingleInstanceName);
    ASSERT_NE(held, nullptr);
    put(folder / "LOCALE" / "scandock.enu", "[Resource]\r\n1000=Other Name\r\n");
    for (const std::string& args : {std::string(), "/StiDevice:dev /StiEvent:" + eventText(scandock::ScanButtonEventGuid(2))}) {
        const Outcome r = run(args);
        EXPECT_EQ(r.status, 255) << args;
        EXPECT_EQ(registeredCommand(), "");
        EXPECT_EQ(registeredCommand("Other Name"), "");
        EXPECT_FALSE(extractedLeft());
    }
    CloseHandle(held);
    const Outcome r = run("");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(registeredCommand("Other Name"), "C:\\Scan\\scandock.exe") << "the language file names it";
    EXPECT_FALSE(extractedLeft());
}

// The built program outside the build's folder reads a language cabinet through the system's
// cabinet library: the cabinet's name is registered, and the file it extracted is gone when the
// program ends, whether it registered or ended with 255.
TEST_F(ProgramRuns, ALanguageCabinetIsReadAndItsExtractedFileDeleted) {
    const std::string ini = "[Resource]\r\n1000=Aus dem Kabinett\r\n";
    const std::string cabinet = gcabCabinet({{"scandock.ini", ini}}, "2021-06-15 10:20");
    ASSERT_FALSE(cabinet.empty());
    put(folder / "LOCALE" / "scandock.deu", cabinet);
    setenv("M714E_LOCALE", "0407", 1);
    const Outcome registering = run("");
    EXPECT_EQ(registering.status, 0) << registering.err;
    EXPECT_EQ(registeredCommand("Aus dem Kabinett"), "C:\\Scan\\scandock.exe");
    EXPECT_FALSE(extractedLeft());
    HANDLE held = CreateMutexA(nullptr, FALSE, scandock::kSingleInstanceName);
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(run("").status, 255);
    EXPECT_FALSE(extractedLeft());
    CloseHandle(held);
    unsetenv("M714E_LOCALE");
}

// The file a killed run extracted is cleared by the next run; the one a running scandock holds
// stays through it.
TEST_F(ProgramRuns, TheNextRunClearsAKilledRunsExtractedFileOnly) {
    const std::string cabinet = gcabCabinet({{"scandock.ini", "[Resource]\r\n1000=Aus dem Kabinett\r\n"}}, "2021-06-15 10:20");
    ASSERT_FALSE(cabinet.empty());
    put(folder / "LOCALE" / "scandock.deu", cabinet);
    setenv("M714E_LOCALE", "0407", 1);
    char temp[MAX_PATH] = {}, killed[MAX_PATH] = {}, running[MAX_PATH] = {};
    ASSERT_GT(GetTempPathA(MAX_PATH, temp), 0u);
    ASSERT_NE(GetTempFileNameA(temp, "BTN", 0, killed), 0u);
    HANDLE held = scancommon::MakeHeldTemporary(temp, "BTN", running);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    EXPECT_EQ(run("").status, 0);
    EXPECT_EQ(registeredCommand("Aus dem Kabinett"), "C:\\Scan\\scandock.exe");
    EXPECT_EQ(GetFileAttributesA(killed), INVALID_FILE_ATTRIBUTES);
    EXPECT_NE(GetFileAttributesA(running), INVALID_FILE_ATTRIBUTES);
    CloseHandle(held);
    DeleteFileA(running);
    EXPECT_FALSE(extractedLeft());
    unsetenv("M714E_LOCALE");
}

// The event dialog in this process, the program's resources from the texts module; the menu
// settings seeded as a user's choice.
class EventDialog : public LanguageFiles {
protected:
    void SetUp() override {
        LanguageFiles::SetUp();
        fs::create_directories(plat::hostRoot() / "drive_c" / "Scans");
        plat::shell::clearExecuteCalls();
    }
    void setting(const char* name, DWORD value) {
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Corvane\\M714e\\TwainDriver\\MenuSettings", 0, nullptr,
                                  0, KEY_WRITE, nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        RegSetValueExA(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
        RegCloseKey(key);
    }
    void folderSetting(const char* folder) {
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Corvane\\M714e\\TwainDriver\\MenuSettings", 0, nullptr,
                                  0, KEY_WRITE, nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        RegSetValueExA(key, "Output folder", 0, REG_SZ, reinterpret_cast<const BYTE*>(folder), DWORD(strlen(folder) + 1));
        RegCloseKey(key);
    }
    int event(const std::string& text, const std::string& device = "{6BDD1FC6-810F-11D0-BEC7-08002BE2092F}\\0000") {
        const std::string d = "/StiDevice:" + device, e = "/StiEvent:" + text;
        const char* argv[] = {"C:\\Scan\\scandock.exe", d.c_str(), e.c_str()};
        return scandock::ScanDockMain(program, 3, argv);
    }
};

// Each event that ends before the scanner shows its message, captioned with the display name
// and the stop icon, and the program ends with 2.
TEST_F(EventDialog, EventsEndingBeforeTheScannerShowTheirMessage) {
    const struct {
        std::string event;
        int mode;
        const char* folder;
        const char16_t* text;
    } kCases[] = {
        {eventText(scandock::ScanButtonEventGuid(6)), 0, "C:\\Scans", u"The request is not supported."},
        {eventText(scandock::ScanButtonEventGuid(21)), 0, "C:\\Scans", u"The request is not supported."},
        {"{not-a-guid}", 0, "C:\\Scans", u"The request is not supported."},
        {eventText(scandock::ScanButtonEventGuid(1)), 2, "C:\\Scans", u"JPEG does not support the specified Image Type."},
        {eventText(scandock::ScanButtonEventGuid(1)), 3, "C:\\Scans", u"JPEG does not support the specified Image Type."},
        {eventText(scandock::ScanButtonEventGuid(3)), 0, "C:\\Missing", u"Specify the Output Destination."},
        // No source of the scanner's name on this machine.
        {eventText(scandock::ScanButtonEventGuid(2)), 0, "C:\\Scans", u"No scan driver has been registered."},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(std::string(c.text, c.text + std::char_traits<char16_t>::length(c.text)));
        setting("Color mode", DWORD(c.mode));
        folderSetting(c.folder);
        plat::ui::ScriptedMessageBoxes boxes({IDOK});
        EXPECT_EQ(event(c.event), 2);
        const auto calls = plat::ui::messageBoxCalls();
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].text, c.text);
        EXPECT_EQ(calls[0].caption, u"Halcrest");
        EXPECT_EQ(calls[0].type & MB_ICONMASK, UINT(MB_ICONHAND));
    }
    EXPECT_EQ(fs::directory_iterator(plat::hostRoot() / "drive_c" / "Scans"), fs::directory_iterator());
}

// Buttons 1 to 5 through the real source from three chart sheets in the feeder: three JPEG and
// three BMP files, one TIFF, PDF and Pagefolio document each, proven by the outside readers
// against the BMP pages of the same sheets; with the open flag the first file is opened with
// the others quoted.
class RoadEvents : public EventDialog {
protected:
    void SetUp() override {
        EventDialog::SetUp();
        ASSERT_TRUE(m714e::hosts::stageScanner()) << GetLastError();
        keptFilter = LoadLibraryW(plat::windowsPath(scannerFolder() / "imgfilter.so").c_str());
        ASSERT_NE(keptFilter, nullptr);
        device.start({"--feeder", "chart:A4x3"});
        registerViewers();
    }
    std::vector<fs::path> newFiles(std::vector<fs::path>& seen) {
        std::vector<fs::path> fresh;
        for (const auto& e : fs::directory_iterator(plat::hostRoot() / "drive_c" / "Scans"))
            if (std::find(seen.begin(), seen.end(), e.path()) == seen.end()) fresh.push_back(e.path());
        std::sort(fresh.begin(), fresh.end());
        seen.insert(seen.end(), fresh.begin(), fresh.end());
        return fresh;
    }
    HMODULE keptFilter = nullptr;
    SimDevice device;
};

TEST_F(RoadEvents, ButtonsOneToFiveWriteTheirFilesFromTheFeeder) {
    for (int mode : {0, 2}) {
        SCOPED_TRACE("colour mode " + std::to_string(mode));
        fs::remove_all(plat::hostRoot() / "drive_c" / "Scans");
        fs::create_directories(plat::hostRoot() / "drive_c" / "Scans");
        setting("Color mode", DWORD(mode));
        setting("Resolution", 150);
        setting("Paper size", 0);
        setting("Open application", 1);
        folderSetting("C:\\Scans");
        std::vector<fs::path> seen, bmp;
        for (int button : {2, 1, 3, 4, 5}) {
            if (mode == 2 && button == 1) continue;
            SCOPED_TRACE("button " + std::to_string(button));
            ASSERT_EQ(deviceCtl("feeder chart:A4x3").substr(0, 2), "ok");
            plat::ui::ScriptedMessageBoxes boxes({}, IDOK);
            plat::shell::clearExecuteCalls();
            EXPECT_EQ(event(eventText(scandock::ScanButtonEventGuid(button))), 2);
            for (const auto& box : plat::ui::messageBoxCalls())
                ADD_FAILURE() << "message: " << std::string(box.text.begin(), box.text.end());
            const auto files = newFiles(seen);
            const bool single = button <= 2;
            ASSERT_EQ(files.size(), single ? 3u : 1u);
            if (button == 2) bmp = files;
            for (size_t n = 0; n < files.size(); ++n) {
                std::string command = "/usr/bin/python3 " + std::string(SCANDOCK_FILE_CHECK) + " 150 " + files[n].string();
                for (size_t p = 0; p < 3; ++p)
                    if (!single || p == n) command += " " + bmp[p].string() + (mode == 2 ? ":bw" : "");
                EXPECT_EQ(capture(command + " 2>&1").out, "ok\n") << files[n];
            }
            const auto calls = plat::shell::executeCalls();
            ASSERT_EQ(calls.size(), 1u);
            EXPECT_EQ(calls[0].verb, u"open");
            const std::string first = files[0].filename().string();
            EXPECT_EQ(calls[0].file, u"C:\\Scans\\" + std::u16string(first.begin(), first.end()));
            if (single) {
                std::string others;
                for (size_t n = 1; n < 3; ++n) others += "\"C:\\Scans\\" + files[n].filename().string() + "\" ";
                EXPECT_EQ(calls[0].parameters, std::u16string(others.begin(), others.end()));
            }
        }
        // The folder as a person proves it: one verdict a file, each ok.
        const Captured verdicts = capture("/usr/bin/python3 " + std::string(SCANDOCK_FILE_CHECK) + " " +
                                          (plat::hostRoot() / "drive_c" / "Scans").string());
        EXPECT_EQ(WEXITSTATUS(verdicts.status), 0) << verdicts.out;
        size_t lines = 0;
        for (size_t at = 0; (at = verdicts.out.find(": ok\n", at)) != std::string::npos; ++at) ++lines;
        EXPECT_EQ(lines, seen.size()) << verdicts.out;
    }
}

// The source's progress window, a window of this thread while a page is read; null before.
HWND progressWindow() { return FindWindowW(nullptr, WTEXT("Corvane M714e Scan Driver")); }

// The window's one push button, as a user finds it.
HWND buttonOf(HWND window) {
    for (HWND child = GetWindow(window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        WCHAR name[16] = {};
        if (GetClassNameW(child, name, 16) && WString(name) == WTEXT("Button")) return child;
    }
    return nullptr;
}

WString itemText(HWND dialog, int control) {
    WCHAR text[MAX_PATH] = {};
    const int n = GetDlgItemTextW(dialog, control, text, MAX_PATH);
    return WString(text, size_t(n > 0 ? n : 0));
}

// What a window tool sees mid-scan: the monitor, never shown, with the device, the event, the
// source found and the folder in its fields, and the source's progress window; both pictures
// pass the picture check.
TEST_F(RoadEvents, TheMonitorAndTheProgressWindowMidScanPassThePictureCheck) {
    installDialogFonts();
    installModuleCopy("twain_devtunnel_recorder.so", scannerFolder() / "devtunnel.so");
    setting("Color mode", 0);
    setting("Resolution", 150);
    setting("Paper size", 0);
    folderSetting("C:\\Scans");
    ASSERT_EQ(deviceCtl("feeder chart:A4x3").substr(0, 2), "ok");
    const fs::path monitorManifest = plat::hostRoot() / "monitor.json", progressManifest = plat::hostRoot() / "progress.json";
    WString fields[4];
    bool taken = false, monitorShown = true, progressShown = false, drawn = false;
    plat::setDebugSink([&](WStringView text) {
        if (taken || text.substr(0, 14) != WStringView(WTEXT("StiCommand 6 I"))) return;
        taken = true;  // the pictures' own output comes here too
        HWND monitor = FindWindowW(nullptr, WTEXT("Scanner push button event debug monitor"));
        HWND progress = progressWindow();
        if (!monitor || !progress) return;
        monitorShown = IsWindowVisible(monitor);
        progressShown = IsWindowVisible(progress);
        for (int n = 0; n < 4; ++n) fields[n] = itemText(monitor, IDC_STI_DEVICE + n);
        drawn = plat::ui::testing::writePictureManifest(monitor, (plat::hostRoot() / "monitor.png").string(),
                                                        monitorManifest.string()) &&
                plat::ui::testing::writePictureManifest(progress, (plat::hostRoot() / "progress.png").string(),
                                                        progressManifest.string());
    });
    plat::ui::ScriptedMessageBoxes boxes({}, IDOK);
    const std::string event = eventText(scandock::ScanButtonEventGuid(3));
    EXPECT_EQ(this->event(event), 2);
    plat::setDebugSink({});
    EXPECT_EQ(plat::ui::messageBoxCalls().size(), 0u);
    ASSERT_TRUE(taken) << "no page was read";
    ASSERT_TRUE(drawn) << "the monitor and the progress window were there while the page was read";
    EXPECT_FALSE(monitorShown);
    EXPECT_TRUE(progressShown);
    const auto wide = [](const std::string& s) { return WString(s.begin(), s.end()); };
    EXPECT_EQ(fields[0], wide("{6BDD1FC6-810F-11D0-BEC7-08002BE2092F}\\0000"));
    EXPECT_EQ(fields[1], wide(event));
    EXPECT_EQ(fields[2], wide(kSourceName));
    EXPECT_EQ(fields[3], wide("C:\\Scans"));
    EXPECT_EQ(capture("/usr/bin/python3 " M714E_PNG_CHECK " " + monitorManifest.string() + " " +
                      progressManifest.string() + " 2>&1")
                  .out,
              "ok\n");
}

// A person drawing the program's own dialogs: the dialog host reads scandock's templates from
// the program file itself, lists the monitor (129) and draws it, its labels passing the
// picture check.
TEST(ProgramDialogs, TheDialogHostListsAndDrawsTheMonitorFromTheProgram) {
    const std::string host = (binDir() / "m714e-dialog-png").string(), program = (binDir() / "scandock").string();
    const Captured listed = capture(host + " " + program + " --list 2>&1");
    EXPECT_EQ(listed.status, 0) << listed.out;
    EXPECT_NE(listed.out.find("129\t0x0409\tScanner push button event debug monitor\n"), std::string::npos) << listed.out;
    const fs::path png = plat::hostRoot() / "monitor.png", manifest = plat::hostRoot() / "monitor.json";
    const Captured drawn = capture(host + " " + program + " 129 " + png.string() + " --manifest " + manifest.string() + " 2>&1");
    EXPECT_EQ(drawn.status, 0) << drawn.out;
    EXPECT_EQ(capture("/usr/bin/python3 " M714E_PNG_CHECK " " + manifest.string() + " 2>&1").out, "ok\n");
}

// The progress window's Cancel while the second sheet is read ends the event with the first
// page: its file for the kinds of a file a page, a complete document of one page for the
// others, opened as the settings ask; no message, nothing under a temporary name.
TEST_F(RoadEvents, TheProgressWindowsCancelEndsTheEventWithThePagesSoFar) {
    installModuleCopy("twain_devtunnel_recorder.so", scannerFolder() / "devtunnel.so");
    setting("Color mode", 0);
    setting("Resolution", 150);
    setting("Paper size", 0);
    setting("Open application", 1);
    folderSetting("C:\\Scans");
    std::vector<fs::path> seen, bmp;
    for (int button : {2, 1, 3, 4, 5}) {
        SCOPED_TRACE("button " + std::to_string(button));
        ASSERT_EQ(deviceCtl("feeder chart:A4x3").substr(0, 2), "ok");
        int pages = 0;
        bool clicked = false;
        plat::setDebugSink([&](WStringView text) {
            // The manager's trace of a page's image information, then the reads of that page.
            if (text.substr(0, 26) == WStringView(WTEXT("TWAIN_32 DS 0002 0101 0001"))) ++pages;
            if (clicked || pages != 2 || text.substr(0, 14) != WStringView(WTEXT("StiCommand 6 I"))) return;
            HWND progress = progressWindow();
            HWND cancel = progress ? buttonOf(progress) : nullptr;
            clicked = cancel && PostMessageW(cancel, BM_CLICK, 0, 0);
        });
        plat::ui::ScriptedMessageBoxes boxes({}, IDOK);
        plat::shell::clearExecuteCalls();
        EXPECT_EQ(event(eventText(scandock::ScanButtonEventGuid(button))), 2);
        plat::setDebugSink({});
        ASSERT_TRUE(clicked) << "the second sheet was read with the progress window there";
        for (const auto& box : plat::ui::messageBoxCalls())
            ADD_FAILURE() << "message: " << std::string(box.text.begin(), box.text.end());
        const auto files = newFiles(seen);
        ASSERT_EQ(files.size(), 1u) << ::testing::PrintToString(files);
        EXPECT_FALSE(files[0].filename().string().rfind("BTN", 0) == 0) << files[0];
        if (button == 2) bmp = files;
        EXPECT_EQ(capture("/usr/bin/python3 " + std::string(SCANDOCK_FILE_CHECK) + " 150 " + files[0].string() + " " +
                          bmp[0].string() + " 2>&1")
                      .out,
                  "ok\n")
            << files[0];
        const auto calls = plat::shell::executeCalls();
        ASSERT_EQ(calls.size(), 1u);
        const std::string name = "C:\\Scans\\" + files[0].filename().string();
        EXPECT_EQ(calls[0].file, WString(name.begin(), name.end()));
        EXPECT_TRUE(calls[0].parameters.empty());
    }
}

// A jam on the second sheet: the source tells the user, the event ends with the first page
// complete (a document of one page for the document kinds), nothing under a temporary name.
TEST_F(RoadEvents, AJamOnTheSecondSheetLeavesTheFirstPageComplete) {
    setting("Color mode", 0);
    setting("Resolution", 150);
    setting("Paper size", 0);
    folderSetting("C:\\Scans");
    std::vector<fs::path> seen, bmp;
    for (int button : {2, 1, 3, 4, 5}) {
        SCOPED_TRACE("button " + std::to_string(button));
        device.stop();
        device.start({"--feeder", "chart:A4x3", "--fault", "jam@2"});
        plat::ui::ScriptedMessageBoxes boxes({}, IDOK);
        EXPECT_EQ(event(eventText(scandock::ScanButtonEventGuid(button))), 2);
        const auto boxesShown = plat::ui::messageBoxCalls();
        EXPECT_FALSE(boxesShown.empty()) << "the source tells of the jam";
        for (const auto& box : boxesShown)
            EXPECT_NE(box.caption, u"Halcrest") << std::string(box.text.begin(), box.text.end());
        const auto files = newFiles(seen);
        ASSERT_EQ(files.size(), 1u);
        if (button == 2) bmp = files;
        const Captured c = capture("/usr/bin/python3 " + std::string(SCANDOCK_FILE_CHECK) + " 150 " + files[0].string() +
                                   " " + bmp[0].string());
        EXPECT_EQ(c.out, "ok\n") << files[0];
    }
}

// A disk that fills while pages are written (each file held under a size the first page fits
// in, the second not): the write fails, the user is told with 4103 under the display name and
// the transfers stop; the JPEG files written before stay, and a document broken off part way
// is no file at all; nothing is left under a temporary name.
TEST_F(RoadEvents, AWriteFailureStopsTheEventWith4103AndKeepsWhatWasComplete) {
    setting("Color mode", 0);
    setting("Resolution", 150);
    setting("Paper size", 0);
    folderSetting("C:\\Scans");
    std::vector<fs::path> seen;
    // The pages of the sheets, for the document kept.
    ASSERT_EQ(deviceCtl("feeder chart:A4x3").substr(0, 2), "ok");
    {
        plat::ui::ScriptedMessageBoxes boxes({}, IDOK);
        ASSERT_EQ(event(eventText(scandock::ScanButtonEventGuid(2))), 2);
    }
    const std::vector<fs::path> bmp = newFiles(seen);
    ASSERT_EQ(bmp.size(), 3u);
    rlimit kept{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &kept), 0);
    // A write past the limit fails instead of raising the signal.
    const auto signalKept = std::signal(SIGXFSZ, SIG_IGN);
    const struct {
        int button;
        rlim_t limit;
        size_t files;
        const char* feeder;
    } kCases[] = {{2, 4 << 20, 0, "chart:A4x3"}, {3, 10 << 20, 0, "chart:A4x3"}, {1, 60 << 10, 1, nullptr}};
    // A white sheet first, whose JPEG file is small, then a chart, whose file is not.
    const fs::path white = plat::hostRoot() / "white.pbm";
    {
        std::string pbm = "P4\n4960 7016\n";
        pbm.append(size_t(4960 / 8) * 7016, '\0');
        put(white, pbm);
    }
    const fs::path chart = plat::hostRoot() / "chart.png";
    ASSERT_EQ(capture((binDir() / "m714e-device").string() + " chart A4 600 " + chart.string()).status, 0);
    for (const auto& c : kCases) {
        SCOPED_TRACE("button " + std::to_string(c.button));
        ASSERT_EQ(deviceCtl(std::string("feeder ") + (c.feeder ? c.feeder : white.string() + "," + chart.string())).substr(0, 2),
                  "ok");
        plat::ui::ScriptedMessageBoxes boxes({}, IDOK);
        rlimit limited = kept;
        limited.rlim_cur = c.limit;
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
        const int status = event(eventText(scandock::ScanButtonEventGuid(c.button)));
        setrlimit(RLIMIT_FSIZE, &kept);
        EXPECT_EQ(status, 2);
        const auto calls = plat::ui::messageBoxCalls();
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].text, WTEXT("Failed to export the file."));
        EXPECT_EQ(calls[0].caption, WTEXT("Halcrest"));
        EXPECT_EQ(calls[0].type & MB_ICONMASK, UINT(MB_ICONHAND));
        const auto files = newFiles(seen);
        EXPECT_EQ(files.size(), c.files) << ::testing::PrintToString(files);
        for (size_t n = 0; c.feeder && n < files.size(); ++n)
            EXPECT_EQ(capture("/usr/bin/python3 " + std::string(SCANDOCK_FILE_CHECK) + " 150 " + files[n].string() + " " +
                              bmp[n].string() + " 2>&1")
                          .out,
                      "ok\n")
                << files[n];
    }
    std::signal(SIGXFSZ, signalKept);
    // The white page's JPEG file as the outside readers take it.
    const Captured verdicts = capture("/usr/bin/python3 " + std::string(SCANDOCK_FILE_CHECK) + " " +
                                      (plat::hostRoot() / "drive_c" / "Scans").string());
    EXPECT_EQ(WEXITSTATUS(verdicts.status), 0) << verdicts.out;
}

// A file under a name GetTempFileNameA gave scandock.
bool temporary(const fs::path& p) { return p.filename().string().rfind("BTN", 0) == 0; }

// The scan side's temporaries anywhere on the machine, as GetTempFileNameA names them:
// scandock's pages and language files (BTN), the TWAIN source's language files (AIO).
std::string temporariesLeft() {
    static const std::regex name("(BTN|AIO)[0-9A-F]{4}\\.TMP", std::regex::icase);
    std::string left;
    std::error_code ec;
    for (const auto& e : fs::recursive_directory_iterator(plat::hostRoot(), ec))
        if (std::regex_match(e.path().filename().string(), name)) left += e.path().string() + " ";
    return left;
}

// A press's scandock started in the background as the event host starts it, a process of its
// own, and its process id once it runs.
struct BackgroundScan {
    BackgroundScan(const std::string& program, const fs::path& folder) {
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(folder, ec)) before.push_back(e.path());
        const fs::path pidFile = plat::hostRoot() / "scandock.pid";
        fs::remove(pidFile);
        const size_t space = program.find(' ');
        done = std::async(std::launch::async, [=] {
            return capture(program.substr(0, space) + " sh -c 'echo $$ > " + pidFile.string() + ".part && mv " +
                           pidFile.string() + ".part " + pidFile.string() + " && exec \"$0\" \"$@\"' " +
                           program.substr(space + 1) + " >/dev/null 2>&1");
        });
        for (int i = 0; i < 30000 && !fs::exists(pidFile); ++i) ::usleep(1000);
        pid = pid_t(std::atol(slurp(pidFile).c_str()));
    }
    // Whether a temporary of this run appeared in the folder within the bound.
    bool underWay(const fs::path& folder) const {
        for (int i = 0; i < 30000; ++i) {
            std::error_code ec;
            for (const auto& e : fs::directory_iterator(folder, ec))
                if (temporary(e.path()) && std::find(before.begin(), before.end(), e.path()) == before.end()) return true;
            ::usleep(1000);
        }
        return false;
    }
    std::vector<fs::path> before;
    pid_t pid = 0;
    std::future<Captured> done;
};

// scandock as the event host starts it, a process of its own: killed mid-scan, it leaves no
// file under a final name, and the next press scans normally, since the single instance ends
// with the process that held it; a press while one scans starts a process that ends with 255.
TEST_F(RoadEvents, AKilledScanBlocksNoLaterPress) {
    setting("Color mode", 0);
    setting("Paper size", 0);
    folderSetting("C:\\Scans");
    const fs::path scans = plat::hostRoot() / "drive_c" / "Scans";
    setting("Resolution", 300);
    const std::string program = "LD_LIBRARY_PATH=" + binDir().string() + " " + (binDir() / "scandock").string() +
                                " '/StiDevice:{6BDD1FC6-810F-11D0-BEC7-08002BE2092F}\\0000' /StiEvent:" +
                                eventText(scandock::ScanButtonEventGuid(3));
    ASSERT_EQ(deviceCtl("feeder chart:A4x3").substr(0, 2), "ok");
    BackgroundScan scan(program, scans);
    // Mid-scan: the document under its temporary name, the device held still there.
    const bool underWay = scan.underWay(scans);
    device.pause(true);
    const pid_t scanning = scan.pid;
    if (!underWay) {
        device.pause(false);
        if (scanning > 0) ::kill(scanning, SIGKILL);
        scan.done.wait();
        FAIL() << "the scan did not start";
    }
    EXPECT_EQ(capture(program + " >/dev/null 2>&1").status >> 8, 255) << "a press during the scan";
    ASSERT_GT(scanning, 0);
    ASSERT_EQ(::kill(scanning, SIGKILL), 0);
    const Captured killed = scan.done.get();
    device.pause(false);
    EXPECT_EQ(WEXITSTATUS(killed.status), 128 + SIGKILL) << "the shell tells of the kill";
    for (const auto& e : fs::directory_iterator(scans)) {
        EXPECT_TRUE(temporary(e.path())) << "no file under a final name: " << e.path();
        fs::remove(e.path());
    }
    ASSERT_EQ(deviceCtl("feeder chart:A4x3").substr(0, 2), "ok");
    EXPECT_EQ(capture(program + " >/dev/null 2>&1").status >> 8, 2) << "the next press";
    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(scans)) files.push_back(e.path());
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0].extension(), ".tif");
    const Captured verdicts = capture("/usr/bin/python3 " + std::string(SCANDOCK_FILE_CHECK) + " " + scans.string());
    EXPECT_EQ(WEXITSTATUS(verdicts.status), 0) << verdicts.out;
}

// Eight kills of scandock part way through a PDF document, then one more press: the new run
// clears the pages' and language files' temporaries the killed ones left, and its document is
// whole.
TEST_F(RoadEvents, KillsMidDocumentLeaveNoTemporaryOnceTheNextRunEnds) {
    setting("Color mode", 0);
    folderSetting("C:\\Scans");
    const fs::path scans = plat::hostRoot() / "drive_c" / "Scans";
    const std::string program = "LD_LIBRARY_PATH=" + binDir().string() + " " + (binDir() / "scandock").string() +
                                " '/StiDevice:{6BDD1FC6-810F-11D0-BEC7-08002BE2092F}\\0000' /StiEvent:" +
                                eventText(scandock::ScanButtonEventGuid(4));
    for (int kill = 0; kill < 8; ++kill) {
        SCOPED_TRACE(kill);
        ASSERT_EQ(deviceCtl("feeder chart:A4x3").substr(0, 2), "ok");
        BackgroundScan scan(program, scans);
        const bool underWay = scan.underWay(scans);
        if (scan.pid > 0) ::kill(scan.pid, SIGKILL);
        EXPECT_EQ(WEXITSTATUS(scan.done.get().status), 128 + SIGKILL);
        ASSERT_TRUE(underWay) << "the document was not under way";
    }
    EXPECT_NE(temporariesLeft(), "") << "a kill leaves its temporaries until the next run";
    ASSERT_EQ(deviceCtl("feeder chart:A4x3").substr(0, 2), "ok");
    EXPECT_EQ(capture(program + " >/dev/null 2>&1").status >> 8, 2) << "the next press";
    EXPECT_EQ(temporariesLeft(), "");
    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(scans)) files.push_back(e.path());
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0].extension(), ".pdf");
    const Captured verdicts = capture("/usr/bin/python3 " + std::string(SCANDOCK_FILE_CHECK) + " " + scans.string());
    EXPECT_EQ(WEXITSTATUS(verdicts.status), 0) << verdicts.out;
}

// A source that asks to be closed instead of giving its pages ends the event: the program
// quits with 2 and does not wait; Esc and the close command end nothing.
TEST_F(EventDialog, TheSourcesCloseRequestEndsTheProgram) {
    installModuleCopy("scandock_test_source.so", twainFolder() / "Scandock Test" / "scandock.ds");
    put(locale("scandock.enu"), iniOf({{IDS_TWAIN_PRODUCT, "Scandock Test Source"}}));
    ASSERT_TRUE(LocaleStrings::Init(program));
    folderSetting("C:\\Scans");
    setenv("M714E_SCANDOCK_SOURCE", "close", 1);
    plat::ui::ScriptedMessageBoxes boxes({}, IDOK);
    EXPECT_EQ(event(eventText(scandock::ScanButtonEventGuid(3))), 2);
    unsetenv("M714E_SCANDOCK_SOURCE");
    EXPECT_EQ(plat::ui::messageBoxCalls().size(), 0u);
    EXPECT_EQ(fs::directory_iterator(plat::hostRoot() / "drive_c" / "Scans"), fs::directory_iterator());
    // Esc and the close command before the pages change nothing: a TIFF document of both.
    setenv("M714E_SCANDOCK_SOURCE", "escape", 1);
    EXPECT_EQ(event(eventText(scandock::ScanButtonEventGuid(3))), 2);
    unsetenv("M714E_SCANDOCK_SOURCE");
    EXPECT_EQ(plat::ui::messageBoxCalls().size(), 0u);
    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(plat::hostRoot() / "drive_c" / "Scans")) files.push_back(e.path());
    ASSERT_EQ(files.size(), 1u);
    const Captured tiff = capture("tiffinfo " + files[0].string() + " 2>&1");
    size_t pages = 0;
    for (size_t at = 0; (at = tiff.out.find("TIFF Directory", at)) != std::string::npos; ++at) ++pages;
    EXPECT_EQ(pages, 2u) << tiff.out;
}

}  // namespace
}  // namespace m714e::test
