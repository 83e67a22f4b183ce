// The class library's fixture program as a person meets it: m714e-install stages it on the
// case's fresh host root and m714e-ui drives it from outside through its menus, keys, toolbar
// and popup menu, reads its status bar, draws its main window for the picture check and answers
// the save question as it ends; a second start of the program brings the first one forward and
// ends.
#include <gtest/gtest.h>

#include <windows.h>
#include <winuser.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "test_command.h"
#include "win/plat.h"

namespace {

using m714e::test::Outcome;

Outcome command(const std::string& line) { return m714e::test::runCommand(line); }

std::string root() { return std::getenv("M714E_HOST_ROOT"); }

std::string stageFixture() {
    const Outcome staged = command(std::string(M714E_INSTALL_EXE) + " mfc_app_fixture");
    EXPECT_EQ(staged.status, 0) << staged.err;
    std::string path = staged.out;
    while (!path.empty() && (path.back() == '\n' || path.back() == '\r')) path.pop_back();
    return path;
}

std::string writeScript(const std::string& name, const std::string& text) {
    const std::string file = root() + "/" + name;
    std::ofstream(file) << text;
    return file;
}

Outcome drive(const std::string& program, const std::string& script) {
    return command(std::string(M714E_UI_EXE) + " run '" + program + "' --script '" + script + "' --timeout 20");
}

// Waits, in real time and within a bound, for what another process does on its own.
template <class Condition>
bool eventually(Condition c) {
    for (int i = 0; i < 500; ++i) {
        if (c()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return c();
}

}  // namespace

TEST(FixtureDriven, CommandsReachTheirHandlersAndTheChangedDocumentAsksBeforeTheProgramEnds) {
    const std::string machine = stageFixture();
    const std::string picture = root() + "/fixture.png";
    const std::string script = writeScript("fixture.txt",
                                           "window MfcAppFixture\n"
                                           "expect 59393 Ready\n"
                                           "menu 32777\n"
                                           "expect 59393 Saved by the document\n"
                                           "menu 57664\n"
                                           "expect 59393 About, by the application\n"
                                           "expect-menu 57637 disabled\n"
                                           "expect-menu 59393 checked\n"
                                           "key Delete\n"
                                           "expect 59393 Deleted by the document\n"
                                           "key S ctrl\n"
                                           "expect 59393 Saved by the document\n"
                                           "key C ctrl\n"
                                           "expect 59393 Copied from the tree\n"
                                           "key F6\n"
                                           "key C ctrl\n"
                                           "expect 59393 Copied from the list\n"
                                           "click 32816\n"
                                           "pick 32814\n"
                                           "wait-idle\n"
                                           "expect 59393 New e-mail entry, by the document\n"
                                           "hover 32783\n"
                                           "expect 59393 Deletes the selection\n"
                                           "key Escape\n"
                                           "expect 59393 Ready\n"
                                           "picture " + picture + "\n"
                                           "menu 32820\n"
                                           "expect 59393 Changed by the document\n"
                                           "answer 7\n"
                                           "close\n"
                                           "wait-exit 10\n");
    const Outcome run = drive(machine, script);
    ASSERT_EQ(run.status, 0) << run.err << run.out;
    EXPECT_NE(run.out.find("exit code 0"), std::string::npos) << run.out;
    const Outcome checked = command(std::string("/usr/bin/python3 ") + M714E_PNG_CHECK + " --labelled " + root() + "/fixture.json");
    EXPECT_EQ(checked.status, 0) << checked.out << checked.err;
}

TEST(FixtureDriven, ADisabledCommandCannotBeChosenFromTheMenuNorClickedOnTheToolbar) {
    const std::string machine = stageFixture();
    const struct {
        const char* step;
        const char* why;
    } cases[] = {{"menu 57637", "disabled"}, {"click 57637", "disabled"}};
    for (const auto& c : cases) {
        const std::string script = writeScript("disabled.txt", std::string("window MfcAppFixture\n") + c.step + "\nclose\n");
        const Outcome run = drive(machine, script);
        EXPECT_EQ(run.status, 1) << c.step << run.out;
        EXPECT_NE(run.err.find(c.why), std::string::npos) << c.step << ": " << run.err;
        EXPECT_NE(run.err.find("line 2"), std::string::npos) << run.err;
    }
}

TEST(FixtureDriven, ASecondStartBringsTheFirstForwardAndEnds) {
    const std::u16string machine = plat::fromUtf8(stageFixture());
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION first{};
    std::u16string line = u"\"" + machine + u"\"";
    ASSERT_TRUE(CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &first));
    HWND frame = nullptr;
    ASSERT_TRUE(eventually([&] { return (frame = FindWindowW(u"MfcAppFixture", nullptr)) && IsWindowVisible(frame); }))
        << "the first start shows its frame";
    (void)ShowWindow(frame, SW_MINIMIZE);
    ASSERT_TRUE(eventually([&] { return IsIconic(frame) != FALSE; }));

    PROCESS_INFORMATION second{};
    std::u16string again = line;
    ASSERT_TRUE(CreateProcessW(nullptr, again.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &second));
    ASSERT_EQ(WaitForSingleObject(second.hProcess, 20000), WAIT_OBJECT_0);
    DWORD code = 1;
    EXPECT_TRUE(GetExitCodeProcess(second.hProcess, &code));
    EXPECT_EQ(code, 0u);
    EXPECT_TRUE(eventually([&] { return !IsIconic(frame); })) << "restored by the second start";
    EXPECT_EQ(GetForegroundWindow(), frame);
    EXPECT_EQ(FindWindowExW(nullptr, frame, u"MfcAppFixture", nullptr), nullptr) << "the second made no window";

    ASSERT_TRUE(PostMessageW(frame, WM_CLOSE, 0, 0));
    ASSERT_EQ(WaitForSingleObject(first.hProcess, 20000), WAIT_OBJECT_0);
    EXPECT_TRUE(GetExitCodeProcess(first.hProcess, &code));
    EXPECT_EQ(code, 0u);
    for (HANDLE h : {first.hThread, first.hProcess, second.hThread, second.hProcess}) CloseHandle(h);
}
