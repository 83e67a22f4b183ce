// m714e-sti against the device program: a press starts the program the device's registrations
// give its event, with /StiDevice: and /StiEvent: behind the registered command line; "*" stands
// for any registered program; an event without one is reported and the host goes on; raise
// starts the program for an event given by command; the usage and its exit codes.
#include <gtest/gtest.h>

#include <windows.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <string>
#include <thread>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "m714e_install.h"
#include "sim_device.h"
#include "test_command.h"
#include "test_files.h"
#include "win/plat.h"
#include "wtext.h"

namespace {

namespace fs = std::filesystem;
using m714e::test::Outcome;
using m714e::test::runCommand;

const std::string kSti = M714E_STI_EXE;
constexpr char kDevice[] = "/StiDevice:{6BDD1FC6-810F-11D0-BEC7-08002BE2092F}\\0000";

std::string buttonEvent(int button) {
    return "{38B94A1D-5D8" + std::to_string(button) + "-420B-3ADB-E9C003DD4049}";
}

const char16_t kRegistered[] = u"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\StillImage\\Registered Applications";

std::u16string registered(const char16_t* name) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kRegistered, 0, KEY_READ, &key) != ERROR_SUCCESS) return {};
    WCHAR text[1024] = {};
    DWORD type = 0, size = sizeof text - sizeof(WCHAR);
    const bool found = RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(text), &size) == ERROR_SUCCESS;
    RegCloseKey(key);
    return found && type == REG_SZ ? std::u16string(text) : std::u16string();
}

void setText(HKEY root, const std::u16string& path, const char16_t* name, const std::string& text) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(root, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr), ERROR_SUCCESS);
    const std::u16string wide = plat::fromUtf8(text);
    EXPECT_EQ(RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(wide.c_str()),
                             DWORD((wide.size() + 1) * sizeof(WCHAR))),
              ERROR_SUCCESS);
    RegCloseKey(key);
}

// A host file's path as Windows programs name it.
std::string windowsPath(const fs::path& p) {
    std::string windows = "Z:" + p.string();
    for (char& c : windows)
        if (c == '/') c = '\\';
    return windows;
}

// A stand-in application in the case's host root that records its arguments, one a line, in a
// file named by its process once they are whole; registered under "Recorder".
class StiHost : public ::testing::Test {
protected:
    void SetUp() override {
        folder = plat::hostRoot() / "sti";
        fs::create_directories(folder);
        const fs::path recorder = folder / "recorder";
        {
            std::FILE* f = std::fopen(recorder.c_str(), "w");
            ASSERT_NE(f, nullptr);
            std::fputs("#!/bin/sh\nd=$(dirname \"$0\")\nprintf '%s\\n' \"$@\" > \"$d/$$.part\" && mv \"$d/$$.part\" \"$d/$$.args\"\n", f);
            std::fclose(f);
        }
        fs::permissions(recorder, fs::perms::owner_all);
        ASSERT_NO_FATAL_FAILURE(setText(HKEY_LOCAL_MACHINE, kRegistered, u"Recorder", windowsPath(recorder)));
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(folder, ec);
    }
    static void tie(const char16_t* name, const std::string& event, const std::string& applications) {
        const std::u16string key = std::u16string(m714e::hosts::kWiaDeviceKey) + u"\\Events\\" + name;
        ASSERT_NO_FATAL_FAILURE(setText(HKEY_LOCAL_MACHINE, key, u"GUID", event));
        ASSERT_NO_FATAL_FAILURE(setText(HKEY_LOCAL_MACHINE, key, u"LaunchApplications", applications));
    }
    // A stand-in application registered under "Sleeper" that writes its process's id, once
    // whole, to sleeper.pid and runs for ten minutes unless it is ended.
    void registerSleeper() {
        const fs::path sleeper = folder / "sleeper";
        std::FILE* f = std::fopen(sleeper.c_str(), "w");
        ASSERT_NE(f, nullptr);
        std::fputs("#!/bin/sh\nd=$(dirname \"$0\")\necho $$ > \"$d/sleeper.part\" && mv \"$d/sleeper.part\" \"$d/sleeper.pid\"\n"
                   "exec sleep 600\n",
                   f);
        std::fclose(f);
        fs::permissions(sleeper, fs::perms::owner_all);
        ASSERT_NO_FATAL_FAILURE(setText(HKEY_LOCAL_MACHINE, kRegistered, u"Sleeper", windowsPath(sleeper)));
    }
    // The arguments of the one program the host started, waited for a bounded time; "" for none.
    std::string recorded() {
        for (int i = 0; i < 400; ++i) {
            for (const fs::directory_entry& e : fs::directory_iterator(folder))
                if (e.path().extension() == ".args") {
                    const std::string args = m714e::test::slurp(e.path());
                    fs::remove(e.path());
                    return args;
                }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return "";
    }
    fs::path folder;
};

TEST_F(StiHost, EachPressStartsTheProgramRegisteredForItsEvent) {
    m714e::test::SimDevice device;
    ASSERT_NO_FATAL_FAILURE(device.start());
    ASSERT_NO_FATAL_FAILURE(tie(u"Button1", buttonEvent(1), "Recorder"));
    ASSERT_NO_FATAL_FAILURE(tie(u"Button2", buttonEvent(2), "Nobody, Recorder"));
    ASSERT_NO_FATAL_FAILURE(tie(u"Button3", buttonEvent(3), "*"));
    // Button 4's event has no registration: reported, and the host waits on for the next press.
    const struct {
        int pressed, started;
    } cases[] = {{1, 1}, {2, 2}, {3, 3}, {4, 1}};
    for (const auto& c : cases) {
        auto serving = std::async(std::launch::async, [] { return runCommand(kSti + " --events 1 --timeout 20000"); });
        // The press waits in the device's queue until the host's wait reaches the port.
        ASSERT_EQ(m714e::test::deviceCtl("press " + std::to_string(c.pressed)).substr(0, 2), "ok");
        if (c.pressed != c.started) {
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
            ASSERT_EQ(m714e::test::deviceCtl("press " + std::to_string(c.started)).substr(0, 2), "ok");
        }
        const Outcome out = serving.get();
        EXPECT_EQ(out.status, 0) << c.pressed << ": " << out.err;
        const std::string event = buttonEvent(c.started);
        EXPECT_EQ(out.out.rfind(event + ": started " + (c.pressed == 3 ? "*" : "Recorder") + " (process ", 0), 0)
            << out.out;
        if (c.pressed != c.started) {
            EXPECT_NE(out.err.find("no application is registered for " + buttonEvent(c.pressed)), std::string::npos)
                << out.err;
        }
        EXPECT_EQ(recorded(), std::string(kDevice) + "\n/StiEvent:" + event + "\n") << c.pressed;
    }
}

// What the host started has the rest of its time bound: one that ends is reported with its exit
// code, one that still runs then is ended by its own handle and reported, and the host says the
// bound passed.
TEST_F(StiHost, WhatTheHostStartedEndsWithinItsTimeBound) {
    m714e::test::SimDevice device;
    ASSERT_NO_FATAL_FAILURE(device.start());
    ASSERT_NO_FATAL_FAILURE(registerSleeper());
    ASSERT_NO_FATAL_FAILURE(tie(u"Button1", buttonEvent(1), "Recorder"));
    ASSERT_NO_FATAL_FAILURE(tie(u"Button2", buttonEvent(2), "Sleeper"));
    const struct {
        int pressed;
        int status;
        const char* said;
    } cases[] = {{1, 0, "ended with exit code 0"}, {2, 1, "still ran when the time bound passed and was ended"}};
    for (const auto& c : cases) {
        auto serving = std::async(std::launch::async, [] { return runCommand(kSti + " --events 1 --timeout 4000"); });
        ASSERT_EQ(m714e::test::deviceCtl("press " + std::to_string(c.pressed)).substr(0, 2), "ok");
        const Outcome out = serving.get();
        EXPECT_EQ(out.status, c.status) << c.pressed << ": " << out.err;
        EXPECT_NE((out.out + out.err).find(c.said), std::string::npos) << out.out << out.err;
    }
    const std::string pid = m714e::test::slurp(folder / "sleeper.pid");
    ASSERT_FALSE(pid.empty());
    EXPECT_NE(::kill(pid_t(std::stol(pid)), 0), 0) << "the sleeper has gone";
    EXPECT_NE(recorded(), "");
}

// What the host started ends with the host also when the host is killed: a scan does not run
// on for a host that is gone.
TEST_F(StiHost, WhatTheHostStartedEndsWhenTheHostIsKilled) {
    m714e::test::SimDevice device;
    ASSERT_NO_FATAL_FAILURE(device.start());
    ASSERT_NO_FATAL_FAILURE(registerSleeper());
    ASSERT_NO_FATAL_FAILURE(tie(u"Button2", buttonEvent(2), "Sleeper"));
    const pid_t host = fork();
    ASSERT_GE(host, 0);
    if (host == 0) {
        execl("/bin/sh", "sh", "-c", ("exec " + kSti + " --events 1 >/dev/null 2>&1").c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    ASSERT_EQ(m714e::test::deviceCtl("press 2").substr(0, 2), "ok");
    std::string pid;
    for (int i = 0; i < 400 && pid.empty(); ++i) {
        if (fs::exists(folder / "sleeper.pid")) pid = m714e::test::slurp(folder / "sleeper.pid");
        if (pid.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_FALSE(pid.empty()) << "the host started nothing";
    while (!pid.empty() && pid.back() == '\n') pid.pop_back();
    // Running, not gone or only waiting to be reaped by whoever took it over.
    const auto running = [&] {
        std::ifstream in("/proc/" + pid + "/stat");
        std::string stat;
        std::getline(in, stat);
        const size_t close = stat.rfind(')');
        return close != std::string::npos && close + 2 < stat.size() && stat[close + 2] != 'Z';
    };
    ASSERT_TRUE(running()) << "it runs while the host serves";
    ASSERT_EQ(::kill(host, SIGKILL), 0);
    int status = 0;
    ASSERT_EQ(::waitpid(host, &status, 0), host);
    for (int i = 0; i < 200 && running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(25));
    EXPECT_FALSE(running()) << "the started program outlived the killed host";
    if (running()) ::kill(pid_t(std::stol(pid)), SIGKILL);
}

TEST_F(StiHost, RaiseStartsTheProgramForAnyEventByCommand) {
    ASSERT_NO_FATAL_FAILURE(tie(u"ScanImage", "{A6C5A715-8C6E-11D2-977A-0000F87A926F}", "Recorder"));
    const Outcome upper = runCommand(kSti + " raise {A6C5A715-8C6E-11D2-977A-0000F87A926F}");
    EXPECT_EQ(upper.status, 0) << upper.err;
    EXPECT_EQ(recorded(), std::string(kDevice) + "\n/StiEvent:{A6C5A715-8C6E-11D2-977A-0000F87A926F}\n");
    const Outcome lower = runCommand(kSti + " raise {a6c5a715-8c6e-11d2-977a-0000f87a926f}");
    EXPECT_EQ(lower.status, 0) << lower.err;
    EXPECT_EQ(recorded(), std::string(kDevice) + "\n/StiEvent:{A6C5A715-8C6E-11D2-977A-0000F87A926F}\n");
    const Outcome none = runCommand(kSti + " raise " + buttonEvent(9));
    EXPECT_EQ(none.status, 1);
    EXPECT_NE(none.err.find("no application is registered for " + buttonEvent(9)), std::string::npos) << none.err;
}

// The device as installed ties the scan-button application's display name to buttons 1-20 and
// to the scan-image event, and to nothing else.
TEST_F(StiHost, TheInstallTiesTheScanButtonApplicationToItsEvents) {
    const std::string recorder = plat::toUtf8(registered(u"Recorder"));
    ASSERT_FALSE(recorder.empty());
    ASSERT_NO_FATAL_FAILURE(setText(HKEY_LOCAL_MACHINE, kRegistered, u"Halcrest", recorder));
    const struct {
        const char* event;
        int status;
    } cases[] = {{"{38B94A1D-5D81-420B-3ADB-E9C003DD4049}", 0}, {"{38B94A1D-5D89-420B-3ADB-E9C003DD4049}", 0},
                 {"{38B94A1D-5D90-420B-3ADB-E9C003DD4049}", 0}, {"{38B94A1D-5D95-420B-3ADB-E9C003DD4049}", 0},
                 {"{38B94A1D-5DA0-420B-3ADB-E9C003DD4049}", 0}, {"{A6C5A715-8C6E-11D2-977A-0000F87A926F}", 0},
                 {"{38B94A1D-5DA1-420B-3ADB-E9C003DD4049}", 1}, {"{38B94A1D-5D8A-420B-3ADB-E9C003DD4049}", 1},
                 {"{38B94A1D-5D80-420B-3ADB-E9C003DD4049}", 1}};
    for (const auto& c : cases) {
        const Outcome out = runCommand(kSti + " raise " + c.event);
        EXPECT_EQ(out.status, c.status) << c.event << ": " << out.err;
        if (c.status == 0) {
            EXPECT_EQ(out.out.rfind(std::string(c.event) + ": started Halcrest (process ", 0), 0) << out.out;
            EXPECT_EQ(recorded(), std::string(kDevice) + "\n/StiEvent:" + c.event + "\n") << c.event;
        }
    }
    for (int n = 1; n <= 20; ++n) {
        HKEY key = nullptr;
        const std::u16string path =
            std::u16string(m714e::hosts::kWiaDeviceKey) + u"\\Events\\Button" + plat::fromUtf8(std::to_string(n));
        ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ, &key), ERROR_SUCCESS) << n;
        RegCloseKey(key);
    }
}

TEST_F(StiHost, UsageAndItsExitCodes) {
    const Outcome help = runCommand(kSti + " --help");
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("m714e-sti raise {GUID}"), std::string::npos) << help.out;
    const struct {
        const char* args;
        const char* reason;
    } bad[] = {{" raise", "one event GUID"},
               {" raise not-a-guid", "one event GUID"},
               {" raise {A6C5A715-8C6E-11D2-977A-0000F87A926F} more", "one event GUID"},
               {" --events", "--events is no option"},
               {" --timeout -5", "--timeout is no option"},
               {" --color 2", "--color is no option"}};
    for (const auto& b : bad) {
        const Outcome out = runCommand(kSti + b.args);
        EXPECT_EQ(out.status, 2) << b.args;
        EXPECT_NE(out.err.find(b.reason), std::string::npos) << b.args << ": " << out.err;
        EXPECT_NE(out.err.find("usage:"), std::string::npos) << b.args;
    }
    // Without the device on its port the host cannot arm its notifications.
    const Outcome absent = runCommand(kSti + " --timeout 2000");
    EXPECT_EQ(absent.status, 2) << absent.err;
    EXPECT_NE(absent.err.find("m714e-sti: "), std::string::npos);
}

}  // namespace
