// The launcher as a person meets it: m714e-install stages the address book program and the
// launcher on the case's fresh host root, and m714e-ui starts the launcher from its machine path
// and works it from outside: its window and notification-area icon, the programs it starts, its
// start at logon, its one instance, its settings and About box, in English and German.
#include <gtest/gtest.h>

#include <windows.h>
#include <winreg.h>
#include <winuser.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "plat_tray.h"
#include "test_command.h"
#include "win/plat.h"

namespace {

using m714e::test::Outcome;
namespace fs = std::filesystem;

constexpr char kLauncher[] = "C:\\Program Files\\Corvane\\M714e\\Launcher\\launcher";
constexpr char16_t kSettingsKey[] = u"Software\\Corvane\\M714e\\Launcher";
constexpr char16_t kProgramsKey[] = u"Software\\Corvane\\Contact Ledger\\pelmor";
constexpr char16_t kTrayTip[] = u"Corvane M714e Launcher";
constexpr char kAddressBookClass[] = "Contact Ledger Corvane M714e";

Outcome command(const std::string& line) { return m714e::test::runCommand(line); }
std::string root() { return std::getenv("M714E_HOST_ROOT"); }

void stage(const std::string& program, const std::string& options = "") {
    const Outcome staged = command(std::string(M714E_INSTALL_EXE) + " " + program + options);
    ASSERT_EQ(staged.status, 0) << staged.err;
}

// Both programs staged, as a person installs them.
void install(const std::string& options = "") {
    stage("contactbook", options);
    stage("launcher", options);
}

// The programs the launcher starts inherit its standard output: m714e-ui's goes to a file, so
// that one still running (the address book program) holds no pipe of this process open.
Outcome driveInto(const std::string& steps, const std::string& arguments, const std::string& name) {
    const std::string file = root() + "/" + name + ".txt", out = root() + "/" + name + ".out", err = root() + "/" + name + ".err";
    std::ofstream(file) << steps;
    Outcome o = command("(" + std::string(M714E_UI_EXE) + " run '" + kLauncher + "' " + arguments + " --script '" + file +
                        "' --timeout 20 > '" + out + "' 2> '" + err + "')");
    std::ifstream in(out), errors(err);
    o.out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    o.err.assign(std::istreambuf_iterator<char>(errors), std::istreambuf_iterator<char>());
    return o;
}

Outcome drive(const std::string& steps, const std::string& arguments = "") { return driveInto(steps, arguments, "steps"); }

void setBinary(HKEY hive, const char16_t* name, const void* data, DWORD size) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(hive, kSettingsKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr), ERROR_SUCCESS);
    EXPECT_EQ(RegSetValueExW(key, name, 0, REG_BINARY, static_cast<const BYTE*>(data), size), ERROR_SUCCESS);
    (void)RegCloseKey(key);
}

void setFlag(HKEY hive, const char16_t* name, uint32_t value) { setBinary(hive, name, &value, sizeof value); }

// The user's value's bytes; empty when there is none.
std::string userValue(const char16_t* name) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kSettingsKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return {};
    std::string bytes(64, '\0');
    DWORD size = DWORD(bytes.size());
    if (RegQueryValueExW(key, name, nullptr, nullptr, reinterpret_cast<BYTE*>(bytes.data()), &size) != ERROR_SUCCESS) size = 0;
    (void)RegCloseKey(key);
    bytes.resize(size);
    return bytes;
}

RECT storedPosition() {
    const std::string bytes = userValue(u"Position");
    RECT r{};
    if (bytes.size() == 16) {
        int32_t v[4];
        std::memcpy(v, bytes.data(), 16);
        r = RECT{v[0], v[1], v[2], v[3]};
    }
    return r;
}

void setProgramPath(const char16_t* name, const std::u16string& path) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, kProgramsKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    EXPECT_EQ(RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(path.c_str()),
                             DWORD((path.size() + 1) * sizeof(char16_t))),
              ERROR_SUCCESS);
    (void)RegCloseKey(key);
}

void deleteProgramPath(const char16_t* name) {
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, kProgramsKey, 0, KEY_ALL_ACCESS, &key), ERROR_SUCCESS);
    (void)RegDeleteValueW(key, name);
    (void)RegCloseKey(key);
}

bool launcherIconShown() {
    for (const plat::ui::tray::Icon& icon : plat::ui::tray::icons())
        if (icon.tip == kTrayTip) return true;
    return false;
}

// Waits up to 20 seconds of real time for the condition (another process's doing).
template <class F>
bool eventually(F condition) {
    for (int i = 0; i < 400; ++i) {
        if (condition()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return condition();
}

// Ends the address book program a step started: it is no part of the case after it.
void endAddressBook() {
    HWND h = FindWindowW(plat::fromUtf8(kAddressBookClass).c_str(), nullptr);
    if (!h) return;
    DWORD pid = 0;
    (void)GetWindowThreadProcessId(h, &pid);
    if (HANDLE p = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, pid)) {
        (void)TerminateProcess(p, 1);
        (void)WaitForSingleObject(p, 5000);
        (void)CloseHandle(p);
    }
}

bool scanProgramRegistered() {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\StillImage\\Registered Applications",
                      0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    WCHAR data[300] = {};
    DWORD size = sizeof data;
    const bool found = RegQueryValueExW(key, u"Halcrest", nullptr, nullptr, reinterpret_cast<BYTE*>(data), &size) == ERROR_SUCCESS;
    (void)RegCloseKey(key);
    return found && plat::toUtf8(data).find("Halcrest\\scandock") != std::string::npos;
}

void expectPicturePasses(const std::string& manifest, bool painted) {
    const Outcome checked = command(std::string("/usr/bin/python3 ") + M714E_PNG_CHECK + " --labelled " +
                                    (painted ? "--painted " : "") + manifest);
    EXPECT_EQ(checked.status, 0) << manifest << ": " << checked.out << checked.err;
}

// The height in pixels of the white text drawn in the client rectangle (client coordinates) of
// the main window's picture; 0 when none is.
int labelInkHeight(const std::string& manifest, RECT r) {
    const std::string script =
        "import json,sys\nfrom PIL import Image\nm=json.load(open(sys.argv[1]))\ncl,ct=m['client'][0],m['client'][1]\n"
        "im=Image.open(m['image']).convert('RGB');px=im.load()\nl,t,r,b=[int(v) for v in sys.argv[2:6]]\n"
        "ys=[y for y in range(ct+t,ct+b) for x in range(cl+l,cl+r) if px[x,y]==(255,255,255)]\n"
        "print(max(ys)-min(ys)+1 if ys else 0)\n";
    const std::string file = root() + "/ink.py";
    std::ofstream(file) << script;
    const Outcome out = command("/usr/bin/python3 " + file + " " + manifest + " " + std::to_string(r.left) + " " +
                                std::to_string(r.top) + " " + std::to_string(r.right) + " " + std::to_string(r.bottom));
    EXPECT_EQ(out.status, 0) << out.err;
    return std::atoi(out.out.c_str());
}

// The person's road: the window and its icon, the address book program from button 1002, the
// scan-button program from the icon's menu (which renews its Still Image registration and ends),
// the icon back after the shell restarts, the close box hiding the window and the icon's
// double-click showing it, Exit ending the launcher with 0 and taking its icon away.
TEST(LauncherRoad, APersonStartsBothProgramsFromTheWindowAndTheIcon) {
    for (const std::string language : {"eng", "ger"}) {
        SCOPED_TRACE(language);
        install(" --language " + language);
        // The scan-button program's registration, which its start renews, is not there before.
        HKEY still = nullptr;
        if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\StillImage\\Registered Applications",
                          0, KEY_ALL_ACCESS, &still) == ERROR_SUCCESS) {
            (void)RegDeleteValueW(still, u"Halcrest");
            (void)RegCloseKey(still);
        }
        ASSERT_FALSE(scanProgramRegistered());
        const std::string picture = root() + "/main_" + language + ".png";
        const Outcome run = drive("window CORVANE_M714E_LAUNCHER\n"
                                  "picture " + picture + "\n"
                                  "click 1002\n"
                                  "tray \"Corvane M714e Launcher\" right-click\n"
                                  "popup\n"
                                  "pick 32777\n"
                                  "tray-restart\n"
                                  "tray \"Corvane M714e Launcher\" right-click\n"
                                  "pick dismiss\n"
                                  "window CORVANE_M714E_LAUNCHER\n"
                                  "close\n"
                                  "tray \"Corvane M714e Launcher\" double-click\n"
                                  "window CORVANE_M714E_LAUNCHER\n"
                                  "tray \"Corvane M714e Launcher\" right-click\n"
                                  "pick 32774\n"
                                  "wait-exit 15\n");
        EXPECT_EQ(run.status, 0) << run.err;
        const std::string menu = language == "eng"
                                     ? "&Launcher Settings... | &Start [&Contact Ledger | &Halcrest] | - | &About | E&xit"
                                     : "&Launcher-Einstellungen... | &Starten [&Contact Ledger | &Halcrest] | - | \xc3\x9c&ber | &Beenden";
        EXPECT_NE(run.out.find(menu), std::string::npos) << run.out;
        EXPECT_NE(run.out.find("exit code 0"), std::string::npos) << run.out;
        EXPECT_TRUE(eventually([] { return FindWindowW(plat::fromUtf8(kAddressBookClass).c_str(), nullptr) != nullptr; }))
            << "button 1002 started the address book program";
        endAddressBook();
        EXPECT_TRUE(eventually(scanProgramRegistered)) << "the scan-button program renewed its registration";
        EXPECT_FALSE(launcherIconShown());
        expectPicturePasses(root() + "/main_" + language + ".json", true);
    }
}

// The window's size is the background's and its frame's; the labels are drawn white in their
// rectangles, 9-point in English and 7-point in German; the main window, the settings dialog and
// the About box pass the picture check in both languages.
TEST(LauncherRoad, TheWindowsInEnglishAndGerman) {
    int heights[2] = {};
    for (int pass = 0; pass < 2; ++pass) {
        const std::string code = pass == 0 ? "eng" : "ger";
        install(" --language " + code);
        const std::string main = root() + "/main_" + code + ".png", settings = root() + "/settings_" + code + ".png",
                          about = root() + "/about_" + code + ".png";
        const Outcome run = drive("window CORVANE_M714E_LAUNCHER\n"
                                  "picture " + main + "\n"
                                  "tray \"Corvane M714e Launcher\" right-click\n"
                                  "pick 32772\n"
                                  "dialog\n"
                                  "picture " + settings + "\n"
                                  "click 2\n"
                                  "window CORVANE_M714E_LAUNCHER\n"
                                  "tray \"Corvane M714e Launcher\" right-click\n"
                                  "pick 32780\n"
                                  "dialog\n"
                                  "expect 1021 Version 1.0.0.0\n"
                                  "expect 1019 Corvane M714e\n"
                                  "picture " + about + "\n"
                                  "click 1\n"
                                  "window CORVANE_M714E_LAUNCHER\n"
                                  "send 0x8500 0 0\n"
                                  "wait-exit 15\n");
        ASSERT_EQ(run.status, 0) << code << ": " << run.err;
        EXPECT_NE(run.out.find("answer 1"), std::string::npos) << run.out;
        for (const std::string& p : {settings, about}) expectPicturePasses(p.substr(0, p.size() - 4) + ".json", false);
        const std::string manifest = main.substr(0, main.size() - 4) + ".json";
        expectPicturePasses(manifest, true);
        std::ifstream in(manifest);
        const std::string json((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const std::string size = "\"size\": [" + std::to_string(200 + 2 * GetSystemMetrics(SM_CXEDGE)) + ", " +
                                 std::to_string(102 + GetSystemMetrics(SM_CYCAPTION) + GetSystemMetrics(SM_CYEDGE)) + "]";
        EXPECT_NE(json.find(size), std::string::npos) << json.substr(0, 200);
        // Each picture button has its tooltip.
        EXPECT_NE(json.find("\"tooltip\": \"Contact Ledger\""), std::string::npos) << json;
        EXPECT_NE(json.find("\"tooltip\": \"Halcrest\""), std::string::npos) << json;
        heights[pass] = labelInkHeight(manifest, RECT{4, 64, 96, 97});
        EXPECT_GT(labelInkHeight(manifest, RECT{104, 64, 196, 97}), 0) << code << ": the second label is drawn";
    }
    EXPECT_GT(heights[0], 0);
    EXPECT_GT(heights[1], 0);
    EXPECT_LT(heights[1], heights[0]) << "German labels are drawn at 7 points, English at 9";
}

// Files dropped on button 1002 reach the program of CBKNAME on one command line: the quoted
// program, then each quoted file after one space (two before the first).
TEST(LauncherRoad, DroppedFilesReachTheAddressBookProgramQuoted) {
    install();
    // A program under the machine's folders, where the staged launcher may start programs from.
    const fs::path folder = fs::path(root()) / "drive_c" / "Probe";
    fs::create_directories(folder);
    fs::copy_file(M714E_PROBE_EXE, folder / "probe", fs::copy_options::overwrite_existing);
    const std::string machine = "C:\\Probe\\probe";
    setProgramPath(u"CBKNAME", plat::fromUtf8(machine));
    const Outcome run = drive("window CORVANE_M714E_LAUNCHER\n"
                              "drop 1002 C:\\a.qad \"C:\\My Books\\b.qad\" C:\\c.csv\n"
                              "send 0x8500 0 0\n"
                              "wait-exit 15\n");
    ASSERT_EQ(run.status, 0) << run.err;
    const fs::path written = fs::path(root()) / "command-line.txt";
    ASSERT_TRUE(eventually([&] { return fs::exists(written) && fs::file_size(written) > 0; }));
    std::ifstream in(written);
    const std::string line((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(line, "\"" + machine + "\"  \"C:\\a.qad\" \"C:\\My Books\\b.qad\" \"C:\\c.csv\"");
}

// A program path that is missing names no program: message 57371, nothing started, the launcher
// as it was.
TEST(LauncherRoad, AMissingProgramPathGivesTheMessage) {
    install();
    deleteProgramPath(u"CBKNAME");
    const Outcome run = drive("window CORVANE_M714E_LAUNCHER\n"
                              "click 1002\n"
                              "dialog\n"
                              "text 65535\n"
                              "click 1\n"
                              "window CORVANE_M714E_LAUNCHER\n"
                              "send 0x8500 0 0\n"
                              "wait-exit 15\n");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("Cannot start application.\nApplication has not been installed or the file has been moved to "
                           "another location."),
              std::string::npos)
        << run.out;
    EXPECT_EQ(FindWindowW(plat::fromUtf8(kAddressBookClass).c_str(), nullptr), nullptr);
}

// "/s" at logon: Startup off ends the launcher at once without window or icon, read from the
// user's key, or from the machine's only when the user has no key; other command lines run.
TEST(LauncherStart, TheLogonArgumentFollowsStartup) {
    enum class Where { userOff, machineOffNoUserKey, machineOffUserKeyWithoutValue, none };
    const struct {
        Where where;
        const char* arguments;
        bool runs;
    } cases[] = {
        {Where::userOff, "/s", false},
        {Where::userOff, "/S", false},
        {Where::machineOffNoUserKey, "/s", false},
        {Where::machineOffUserKeyWithoutValue, "/s", true},
        {Where::none, "/s", true},
        {Where::userOff, "/s other", true},
        {Where::userOff, "", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("arguments \"") + c.arguments + "\", case " + std::to_string(int(c.where)));
        install();
        // Each case starts with neither hive's key.
        (void)RegDeleteKeyW(HKEY_CURRENT_USER, kSettingsKey);
        (void)RegDeleteKeyW(HKEY_LOCAL_MACHINE, kSettingsKey);
        switch (c.where) {
        case Where::userOff: setFlag(HKEY_CURRENT_USER, u"Startup", 0); break;
        case Where::machineOffNoUserKey: setFlag(HKEY_LOCAL_MACHINE, u"Startup", 0); break;
        case Where::machineOffUserKeyWithoutValue:
            setFlag(HKEY_LOCAL_MACHINE, u"Startup", 0);
            setFlag(HKEY_CURRENT_USER, u"LauncherState", 0);
            break;
        case Where::none: break;
        }
        const Outcome run = c.runs ? drive("window CORVANE_M714E_LAUNCHER\nsend 0x8500 0 0\nwait-exit 15\n", c.arguments)
                                   : drive("wait-exit 15\n", c.arguments);
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_NE(run.out.find("exit code 0"), std::string::npos) << run.out;
        if (!c.runs) {
            EXPECT_EQ(FindWindowW(u"CORVANE_M714E_LAUNCHER", nullptr), nullptr);
        }
        EXPECT_FALSE(launcherIconShown());
    }
}

// A second start while the first one's window is hidden shows that window (0x465) and ends.
TEST(LauncherStart, ASecondStartShowsTheHiddenFirst) {
    install();
    setFlag(HKEY_CURRENT_USER, u"LauncherState", 1);
    Outcome firstRun;
    std::thread first([&] {
        firstRun = driveInto("tray \"Corvane M714e Launcher\" click\n"
                             "window CORVANE_M714E_LAUNCHER\n"
                             "send 0x8500 0 0\n"
                             "wait-exit 15\n",
                             "", "first");
    });
    ASSERT_TRUE(eventually(launcherIconShown)) << "the first start's icon";
    HWND hidden = FindWindowW(u"CORVANE_M714E_LAUNCHER", nullptr);
    ASSERT_NE(hidden, nullptr);
    EXPECT_FALSE(IsWindowVisible(hidden)) << "LauncherState 1 starts hidden";
    const Outcome second = drive("wait-exit 15\n");
    EXPECT_EQ(second.status, 0) << second.err;
    EXPECT_NE(second.out.find("exit code 0"), std::string::npos) << second.out;
    first.join();
    EXPECT_EQ(firstRun.status, 0) << firstRun.err;
    EXPECT_NE(firstRun.out.find("answer 1"), std::string::npos) << "the first one showed itself and ended: " << firstRun.out;
}

// A stored position off the work area centres the window; one that only touches its edge is kept.
// The position is written when the launcher ends.
TEST(LauncherStart, AStoredPositionIsKeptOnlyOnTheWorkArea) {
    const int width = 200 + 2 * GetSystemMetrics(SM_CXEDGE), height = 102 + GetSystemMetrics(SM_CYCAPTION) + GetSystemMetrics(SM_CYEDGE);
    const int screenW = GetSystemMetrics(SM_CXSCREEN), screenH = GetSystemMetrics(SM_CYSCREEN);
    const struct {
        int32_t stored[4];
        bool kept;
    } cases[] = {
        {{-width, -height, 0, 0}, true},            // touches the top-left corner
        {{screenW, 100, screenW + width, 100 + height}, true},  // touches the right edge
        {{-width - 1, 10, -1, 10 + height}, false},  // wholly left of the screen
        {{300, 300, 200, 400}, false},               // right smaller than left
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("stored " + std::to_string(c.stored[0]) + "," + std::to_string(c.stored[1]));
        install();
        setBinary(HKEY_CURRENT_USER, u"Position", c.stored, sizeof c.stored);
        const Outcome run = drive("window CORVANE_M714E_LAUNCHER\nsend 0x8500 0 0\nwait-exit 15\n");
        ASSERT_EQ(run.status, 0) << run.err;
        const RECT r = storedPosition();
        EXPECT_EQ(r.right - r.left, width);
        EXPECT_EQ(r.bottom - r.top, height);
        if (c.kept) {
            EXPECT_EQ(r.left, c.stored[0]);
            EXPECT_EQ(r.top, c.stored[1]);
        } else {
            EXPECT_GT(r.left, 0);
            EXPECT_GT(r.top, 0);
            EXPECT_LT(r.right, screenW);
            EXPECT_LT(r.bottom, screenH);
        }
    }
}

// Right-clicks on a button or on the caption show no menu, on the picture the icon's menu;
// Enter and Escape do nothing; Alt+F4 hides the window whatever ShowSysTray holds.
TEST(LauncherWindow, MenusKeysAndHiding) {
    for (uint32_t showSysTray : {1u, 0u}) {
        SCOPED_TRACE("ShowSysTray " + std::to_string(showSysTray));
        install();
        setFlag(HKEY_CURRENT_USER, u"ShowSysTray", showSysTray);
        const int32_t place[4] = {100, 100, 300, 300};
        setBinary(HKEY_CURRENT_USER, u"Position", place, sizeof place);
        const int captionY = 100 + GetSystemMetrics(SM_CYCAPTION) / 2;
        const long captionPoint = (long(captionY) << 16) | 150;
        const long picturePoint = (long(100 + GetSystemMetrics(SM_CYCAPTION) + 90) << 16) | 200;
        const Outcome run = drive("window CORVANE_M714E_LAUNCHER\n"
                                  "key RETURN\n"
                                  "key ESCAPE\n"
                                  "wait-idle\n"
                                  "window CORVANE_M714E_LAUNCHER\n"
                                  "post 0x007B 0 " + std::to_string(picturePoint) + "\n"
                                  "popup\n"
                                  "pick dismiss\n"
                                  "key F4 alt\n"
                                  "tray \"Corvane M714e Launcher\" double-click\n"
                                  "window CORVANE_M714E_LAUNCHER\n"
                                  "post 0x007B 0 " + std::to_string(captionPoint) + "\n"
                                  "right-click 1002\n"
                                  "wait-idle\n"
                                  "popup\n");
        EXPECT_EQ(run.status, 1) << run.out << run.err;
        EXPECT_NE(run.err.find("line 15: no popup menu is open"), std::string::npos) << run.err;
        EXPECT_NE(run.out.find("&About"), std::string::npos) << "the picture's right-click shows the menu: " << run.out;
    }
}

// The settings dialog: Cancel after changing every box writes nothing; OK writes all three.
TEST(LauncherWindow, SettingsCancelKeepsAndOkWrites) {
    install();
    const Outcome run = drive("window CORVANE_M714E_LAUNCHER\n"
                              "tray \"Corvane M714e Launcher\" right-click\n"
                              "pick 32772\n"
                              "dialog\n"
                              "check 1017 off\n"
                              "check 1023 on\n"
                              "check 1024 off\n"
                              "click 2\n"
                              "window CORVANE_M714E_LAUNCHER\n"
                              "send 0x8500 0 0\n"
                              "wait-exit 15\n");
    ASSERT_EQ(run.status, 0) << run.err;
    for (const char16_t* name : {u"Startup", u"LauncherState", u"ShowSysTray"})
        EXPECT_TRUE(userValue(name).empty()) << plat::toUtf8(name);
    const Outcome ok = drive("window CORVANE_M714E_LAUNCHER\n"
                             "tray \"Corvane M714e Launcher\" right-click\n"
                             "pick 32772\n"
                             "dialog\n"
                             "check 1017 off\n"
                             "check 1023 on\n"
                             "check 1024 off\n"
                             "click 1\n"
                             "window CORVANE_M714E_LAUNCHER\n"
                             "send 0x8500 0 0\n"
                             "wait-exit 15\n");
    ASSERT_EQ(ok.status, 0) << ok.err;
    EXPECT_EQ(userValue(u"Startup"), std::string("\0\0\0\0", 4));
    EXPECT_EQ(userValue(u"LauncherState"), std::string("\1\0\0\0", 4));
    EXPECT_EQ(userValue(u"ShowSysTray"), std::string("\0\0\0\0", 4));
}

}  // namespace
