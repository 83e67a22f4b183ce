// The program stage and the program driver as a person runs them, from the command line on the
// case's fresh host root: m714e-install puts the frame fixture under its machine folder, where
// CreateProcessW starts it as Windows would; m714e-ui runs it from there and works its menus,
// keys, toolbar and popup menu, draws it for the picture check, and stops at the first step
// that fails, naming its line.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include "test_command.h"
#include "test_files.h"
#include "win/plat.h"

namespace {

namespace fs = std::filesystem;
using m714e::test::Outcome;

Outcome command(const std::string& line) { return m714e::test::runCommand(line); }

std::string root() { return std::getenv("M714E_HOST_ROOT"); }

// The fixture staged, and its machine path.
std::string stageFixture() {
    const Outcome staged = command(std::string(M714E_INSTALL_EXE) + " ui_frame_fixture");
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

// m714e-ui running the program with the script; the program's path quoted for the shell.
Outcome drive(const std::string& program, const std::string& script, const std::string& more = "") {
    return command(std::string(M714E_UI_EXE) + " run '" + program + "' " + more + " --script '" + script + "' --timeout 20");
}

}  // namespace

TEST(ProgramStage, TheFixtureRunsFromItsMachineFolderWithItsCommandLineWhole) {
    const std::string machine = stageFixture();
    ASSERT_EQ(machine, "C:\\Program Files\\Corvane\\M714e Fixtures\\Frame\\ui_frame_fixture");
    EXPECT_TRUE(fs::is_regular_file(plat::hostPath(plat::fromUtf8(machine))));
    const Outcome listed = command(std::string(M714E_INSTALL_EXE) + " list");
    EXPECT_NE(listed.out.find("ui_frame_fixture\tC:\\Program Files\\Corvane\\M714e Fixtures\\Frame"), std::string::npos);

    ASSERT_TRUE(CreateDirectoryW(u"C:\\out dir", nullptr));
    std::u16string line = u"\"" + plat::fromUtf8(machine) + u"\" --identity \"C:\\out dir\\id.txt\"";
    const std::u16string asked = line;
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    ASSERT_TRUE(CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi));
    ASSERT_EQ(WaitForSingleObject(pi.hProcess, 10000), WAIT_OBJECT_0);
    DWORD code = 1;
    EXPECT_TRUE(GetExitCodeProcess(pi.hProcess, &code));
    EXPECT_EQ(code, 0u);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    std::istringstream said(m714e::test::slurp(plat::hostPath(u"C:\\out dir\\id.txt")));
    std::string commandLine, module;
    std::getline(said, commandLine);
    std::getline(said, module);
    EXPECT_EQ(commandLine, plat::toUtf8(asked)) << "the line as it was given";
    EXPECT_EQ(module, machine);

    std::u16string nothing = u"C:\\Program Files\\Corvane\\M714e Fixtures\\Frame\\no_such_program";
    EXPECT_FALSE(CreateProcessW(nullptr, nothing.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(command(std::string(M714E_INSTALL_EXE) + " no_such_program").status, 1);
    EXPECT_EQ(command(std::string(M714E_INSTALL_EXE)).status, 2);
}

TEST(ProgramDriver, WorksTheFrameFixturesMenusKeysToolbarAndPopupAndDrawsIt) {
    const std::string machine = stageFixture();
    const std::string picture = root() + "/frame.png";
    const std::string script = writeScript("frame.txt",
                                           "# the fixture's frame, as a person works it\n"
                                           "window\n"
                                           "expect 59393 Ready\n"
                                           "menu 32777\n"
                                           "text 59393\n"
                                           "key S ctrl\n"
                                           "text 59393\n"
                                           "key Delete\n"
                                           "text 59393\n"
                                           "key F6\n"
                                           "text 59393\n"
                                           "hover 32783\n"
                                           "text 59393\n"
                                           "expect-menu 57637 disabled\n"
                                           "expect-menu 0xF030 absent\n"
                                           "expect-menu 0xF020 enabled\n"
                                           "expect-menu 0xF060 enabled\n"
                                           "type 1003 secret\n"
                                           "text 1003\n"
                                           "picture " + picture + "\n"
                                           "click 32816\n"
                                           "pick 32812\n"
                                           "wait-idle\n"
                                           "text 59393\n"
                                           "close\n"
                                           "wait-exit 10\n");
    const Outcome run = drive(machine, script);
    ASSERT_EQ(run.status, 0) << run.err << run.out;
    std::istringstream out(run.out);
    std::vector<std::string> said;
    for (std::string l; std::getline(out, l);) said.push_back(l);
    ASSERT_EQ(said.size(), 10u) << run.out;
    EXPECT_EQ(said[0], "Done: Save") << "the menu's command reached its handler";
    EXPECT_EQ(said[1], "Done: Save (key)") << "Ctrl+S through TranslateAcceleratorW";
    EXPECT_EQ(said[2], "Done: Delete (key)");
    EXPECT_EQ(said[3], "Done: Next Pane (key)");
    EXPECT_EQ(said[4], "Deletes the selection") << "the fly-by text in pane 0";
    EXPECT_EQ(said[5], "6 characters") << "a password's length, never its text";
    EXPECT_EQ(said[6], picture);
    EXPECT_EQ(said[8], "Done: New Fax Entry") << "the item picked from the New menu";
    EXPECT_EQ(said[9], "exit code 0");

    // The New menu opened at its button's lower-left corner, kept off the button, which the
    // picture shows at its place in the frame (the frame at 40, 30 of the screen).
    std::smatch m;
    ASSERT_TRUE(std::regex_match(said[7], m,
                                 std::regex(R"(popup menu opened at (-?\d+) (-?\d+), shown at (-?\d+) (-?\d+) (-?\d+) (-?\d+), kept off (-?\d+) (-?\d+) (-?\d+) (-?\d+))")))
        << said[7];
    auto n = [&](int i) { return std::stoi(m[size_t(i)].str()); };
    EXPECT_EQ(n(1), n(7));
    EXPECT_EQ(n(2), n(10));
    EXPECT_GE(n(4), n(10)) << "below the button";
    const std::string manifest = m714e::test::slurp(root() + "/frame.json");
    std::smatch b;
    ASSERT_TRUE(std::regex_search(manifest, b, std::regex(R"(\{"id": 32816, "class": "toolbar button", "text": "", "rect": \[(\d+), (\d+), (\d+), (\d+)\])")))
        << manifest;
    EXPECT_EQ(n(7), std::stoi(b[1].str()) + 40);
    EXPECT_EQ(n(8), std::stoi(b[2].str()) + 30);
    EXPECT_EQ(n(9), std::stoi(b[3].str()) + 40);
    EXPECT_EQ(n(10), std::stoi(b[4].str()) + 30);
    EXPECT_EQ(manifest.find("secret"), std::string::npos) << "no manifest holds a password";
    EXPECT_NE(manifest.find("\"password\": true, \"chars\": 6"), std::string::npos);
    const Outcome checked = command("/usr/bin/python3 " M714E_PNG_CHECK " --labelled " + root() + "/frame.json");
    EXPECT_EQ(checked.out, "ok\n") << checked.err;
}

TEST(ProgramDriver, AFailingStepEndsTheRunNamingItsLine) {
    const std::string machine = stageFixture();
    const struct {
        const char* what;
        const char* script;
        int status;
        const char* says;
    } cases[] = {
        {"a control that is not there", "window\nclick 4242\nclose\n", 1, "line 2: no control 4242 in the window"},
        {"a disabled menu item", "window\nmenu 57637\n", 1, "line 2: the menu item 57637 is disabled"},
        {"a disabled toolbar button", "window\n\nclick 57637\n", 1, "line 3: the toolbar button 57637 is disabled"},
        {"a text that differs", "window\n# looks\nexpect 59393 Busy\n", 1, "line 3: control 59393 shows \"Ready\", not \"Busy\""},
        {"a menu item that is not there", "menu 999\n", 1, "line 1: no menu item 999"},
        {"no popup menu to read", "window\npopup\n", 1, "line 2: no popup menu is open"},
        {"a drag from no list", "window\ndrag 4242 0 4242 0\n", 1, "line 2: no usable list 4242 in the window"},
        {"a drag held without its time", "window\ndrag 4242 0 4242 0 wait 5\n", 1, "line 2: after the target comes hold <ms>"},
        {"a drag held for no time", "window\ndrag 4242 0 4242 0 hold soon\n", 1, "line 2: hold takes milliseconds"},
        {"a drag with escape before its hold", "window\ndrag 4242 0 4242 0 escape hold 5\n", 1, "line 2: after the target comes hold <ms>, then escape"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Outcome run = drive(machine, writeScript("case.txt", c.script));
        EXPECT_EQ(run.status, c.status) << run.out;
        EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
    }
}

TEST(ProgramDriver, RefusesAnUnreadableScriptAndAProgramThatIsNotThere) {
    const std::string machine = stageFixture();
    // The program is not touched: it would have written its identity.
    const Outcome unreadable =
        drive(machine, writeScript("bad.txt", "window\nclick \"unclosed\nclose\n"), "--identity 'C:\\never.txt'");
    EXPECT_EQ(unreadable.status, 1);
    EXPECT_NE(unreadable.err.find("line 2: a quoted text is not closed"), std::string::npos) << unreadable.err;
    EXPECT_FALSE(fs::exists(plat::hostPath(u"C:\\never.txt")));
    const Outcome unknown = drive(machine, writeScript("bad2.txt", "frobnicate 1\n"));
    EXPECT_EQ(unknown.status, 1);
    EXPECT_NE(unknown.err.find("line 1: \"frobnicate\" is no step"), std::string::npos) << unknown.err;

    const Outcome missing = drive("no_such_program", writeScript("good.txt", "window\n"));
    EXPECT_EQ(missing.status, 3);
    EXPECT_NE(missing.err.find("could not be started"), std::string::npos) << missing.err;
    EXPECT_EQ(command(std::string(M714E_UI_EXE) + " run").status, 2);
    EXPECT_EQ(command(std::string(M714E_UI_EXE) + " --help").status, 0);
    EXPECT_EQ(command(std::string(M714E_UI_EXE) + " list").status, 0);
}
