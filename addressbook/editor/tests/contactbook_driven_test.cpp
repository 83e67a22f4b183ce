// The address book program as a person meets it: m714e-install stages it on the case's fresh
// host root in a language, and m714e-ui starts it from its machine path and works it from
// outside: its status bar, its picture, the enabling of its menu commands with the device
// not read, and its end.
#include <gtest/gtest.h>

#include <windows.h>
#include <winreg.h>
#include <winuser.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>

#include "test_command.h"

namespace {

using m714e::test::Outcome;

Outcome command(const std::string& line) { return m714e::test::runCommand(line); }

std::string root() { return std::getenv("M714E_HOST_ROOT"); }

// The per-user "Config" record: whether the device is read at start, the search mode, the id
// mode and the message flags.
void setConfig(int retrieve, int searchMode = 1, int idMode = 1, int flags = 0) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\Corvane\\M714e\\Contact Ledger", 0, nullptr, 0, KEY_ALL_ACCESS,
                              nullptr, &key, nullptr),
              ERROR_SUCCESS);
    const int32_t v[4] = {retrieve, searchMode, idMode, flags};
    EXPECT_EQ(RegSetValueExW(key, u"Config", 0, REG_BINARY, reinterpret_cast<const BYTE*>(v), sizeof v), ERROR_SUCCESS);
    (void)RegCloseKey(key);
}

std::string stage(const std::string& options) {
    // These cases keep the program off the device.
    setConfig(0);
    const Outcome staged = command(std::string(M714E_INSTALL_EXE) + " contactbook" + options);
    EXPECT_EQ(staged.status, 0) << staged.err;
    std::string path = staged.out;
    while (!path.empty() && (path.back() == '\n' || path.back() == '\r')) path.pop_back();
    return path;
}

Outcome drive(const std::string& program, const std::string& steps) {
    const std::string file = root() + "/steps.txt";
    std::ofstream(file) << steps;
    return command(std::string(M714E_UI_EXE) + " run '" + program + "' --script '" + file + "' --timeout 20");
}

// The printer book's commands and Check for Updated Information, all off while the device has
// not been read.
std::string deviceCommandsDisabled() {
    std::string steps;
    for (int id : {32779, 32812, 32813, 32814, 32815, 32808, 32807, 32861, 32862, 32771})
        steps += "expect-menu " + std::to_string(id) + " disabled\n";
    return steps;
}

// The main window's picture passes the window check with the labelled rule.
void expectLabelledPicture(const std::string& manifest) {
    const Outcome checked = command(std::string("/usr/bin/python3 ") + M714E_PNG_CHECK + " --labelled " + manifest);
    EXPECT_EQ(checked.status, 0) << checked.out << checked.err;
}

}  // namespace

TEST(ContactbookDriven, StartsInEnglishWithTheDeviceCommandsOffAndEndsWithZero) {
    const std::string machine = stage("");
    ASSERT_EQ(machine, "C:\\Program Files\\Corvane\\Contact Ledger\\contactbook");
    const Outcome run = drive(machine, "window \"Contact Ledger\"\n"
                                       "expect 59393 Entry Data: 0, Group Data: 0\n"
                                       "picture " + root() + "/main_1033.png\n"
                                       "expect-menu 57643 disabled\n"
                                       "expect-menu 57644 disabled\n"
                                       "expect-menu 32778 enabled\n" +
                                           deviceCommandsDisabled() +
                                           "close\n"
                                           "wait-exit 10\n");
    ASSERT_EQ(run.status, 0) << run.err << run.out;
    EXPECT_NE(run.out.find("exit code 0"), std::string::npos) << run.out;
    expectLabelledPicture(root() + "/main_1033.json");
}

TEST(ContactbookDriven, TheGermanLanguageGivesTheGermanLibrarysTexts) {
    const std::string machine = stage(" --language ger");
    const Outcome run = drive(machine, "window \"Contact Ledger\"\n"
                                       "expect 59393 Einträge: 0, Gruppen: 0\n"
                                       "picture " + root() + "/main_1031.png\n"
                                       "expect-menu 57643 disabled\n" +
                                           deviceCommandsDisabled() +
                                           "close\n"
                                           "wait-exit 10\n");
    ASSERT_EQ(run.status, 0) << run.err << run.out;
    EXPECT_NE(run.out.find("exit code 0"), std::string::npos) << run.out;
    expectLabelledPicture(root() + "/main_1031.json");
}

TEST(ContactbookDriven, WithoutTheGermanLibraryTheProgramsOwnEnglishIsShown) {
    const std::string machine = stage(" --language ger");
    ASSERT_EQ(std::remove((root() + "/drive_c/Program Files/Corvane/Contact Ledger/contactbookRes_ger.so").c_str()), 0);
    const Outcome run = drive(machine, "window \"Contact Ledger\"\n"
                                       "expect 59393 Entry Data: 0, Group Data: 0\n"
                                       "close\n"
                                       "wait-exit 10\n");
    ASSERT_EQ(run.status, 0) << run.err << run.out;
    EXPECT_NE(run.out.find("exit code 0"), std::string::npos) << run.out;
}

TEST(ContactbookDriven, TheAboutBoxShowsTheFirstProductVersionInBothLanguages) {
    for (const char* language : {"eng", "ger"}) {
        SCOPED_TRACE(language);
        const std::string machine = stage(std::string(" --language ") + language);
        const std::string picture = root() + "/about_" + language + ".png";
        const Outcome run = drive(machine, "window \"Contact Ledger\"\n"
                                           "menu 57664\n"
                                           "dialog\n"
                                           "expect 1016 Version 1.0.0.0\n"
                                           "expect 1014 Corvane M714e\n"
                                           "expect 1015 Contact Ledger\n"
                                           "picture " + picture + "\n"
                                           "answer 1\n"
                                           "window \"Contact Ledger\"\n"
                                           "close\n"
                                           "wait-exit 10\n");
        ASSERT_EQ(run.status, 0) << run.err << run.out;
        expectLabelledPicture(root() + "/about_" + language + ".json");
    }
}

TEST(ContactbookDriven, ASecondStartBringsTheFirstForwardAndEndsWithoutAWindow) {
    const std::string machine = stage("");
    Outcome first;
    std::thread running([&] {
        first = drive(machine, "window \"Contact Ledger\"\nwait-exit 25\n");
    });
    HWND frame = nullptr;
    for (int i = 0; i < 500 && !frame; ++i) {
        frame = FindWindowW(u"Contact Ledger Corvane M714e", nullptr);
        if (!frame) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_NE(frame, nullptr);
    (void)ShowWindow(frame, SW_MINIMIZE);
    // The second copy ends by itself, having made no window, and the first is restored.
    const std::string steps = root() + "/second.txt";
    std::ofstream(steps) << "wait-exit 10\n";
    const Outcome second = command(std::string(M714E_UI_EXE) + " run '" + machine + "' --script '" + steps + "' --timeout 10");
    EXPECT_EQ(second.status, 0) << second.err << second.out;
    EXPECT_NE(second.out.find("exit code 0"), std::string::npos) << second.out;
    const Outcome listed = command(std::string(M714E_UI_EXE) + " list");
    size_t frames = 0;
    for (size_t at = listed.out.find("Contact Ledger Corvane M714e"); at != std::string::npos;
         at = listed.out.find("Contact Ledger Corvane M714e", at + 1))
        ++frames;
    EXPECT_EQ(frames, 1u) << listed.out;
    EXPECT_FALSE(IsIconic(frame)) << "restored from minimised";
    (void)PostMessageW(frame, WM_CLOSE, 0, 0);
    running.join();
    EXPECT_EQ(first.status, 0) << first.err << first.out;
}

TEST(ContactbookDriven, InstallRefusesALanguageCodeThatIsNoCode) {
    const Outcome refused = command(std::string(M714E_INSTALL_EXE) + " contactbook --language english");
    EXPECT_EQ(refused.status, 2) << refused.out;
}
