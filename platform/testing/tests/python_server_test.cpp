// The Python server stands in for the shell: each command gives the same status and the same
// files through m714e::test::shell as through std::system, whatever ran before it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "test_files.h"
#include "test_python.h"

namespace {

namespace fs = std::filesystem;

struct Outcome {
    int status;
    std::string out, err;
};

// Runs `command` (with OUT, ERR and IN replaced by files of the case) one way, and reads back
// what it wrote.
Outcome runOne(std::string command, bool server, const fs::path& dir) {
    fs::create_directories(dir);
    m714e::test::put((dir / "in.txt").string(), "from stdin\n");
    for (const auto& [key, name] : {std::pair{"OUT", "out.txt"}, {"ERR", "err.txt"}, {"IN", "in.txt"}}) {
        for (size_t at; (at = command.find(key)) != std::string::npos;) command.replace(at, 3, (dir / name).string());
    }
    const int rc = server ? m714e::test::shell(command) : std::system(command.c_str());
    Outcome o{WIFEXITED(rc) ? WEXITSTATUS(rc) : -1, {}, {}};
    if (fs::exists(dir / "out.txt")) o.out = m714e::test::slurp((dir / "out.txt").string());
    if (fs::exists(dir / "err.txt")) o.err = m714e::test::slurp((dir / "err.txt").string());
    return o;
}

std::string lastLine(const std::string& text) {
    std::string last;
    for (size_t at = 0; at < text.size();) {
        const size_t end = std::min(text.find('\n', at), text.size());
        if (end > at) last = text.substr(at, end - at);
        at = end + 1;
    }
    return last;
}

TEST(PythonServer, AnswersAsTheShellDoes) {
    const std::string script = "/usr/bin/python3 platform/testing/tests/python_echo.py";
    const char* commands[] = {
        " >OUT 2>ERR",
        " 3 'two words' >'OUT' 2>'ERR'",
        " raise >OUT 2>ERR",
        " 0 <IN >OUT 2>&1",
        " \"quoted arg\" 7 >OUT 2>/dev/null",
        " 5 >OUT 2>ERR | cat",   // a pipe: the shell's
        " >OUT",                 // standard error left to the caller: the shell's
    };
    const fs::path root = std::getenv("M714E_HOST_ROOT");
    setenv("M714E_ECHO", "set by the case", 1);
    // Twice over, so that the second round runs in a server that has run the script before.
    for (int round = 0; round < 2; ++round) {
        for (const char* tail : commands) {
            SCOPED_TRACE(tail);
            const Outcome shell = runOne(script + tail, false, root / "shell");
            const Outcome ours = runOne(script + tail, true, root / "server");
            EXPECT_EQ(ours.status, shell.status);
            EXPECT_EQ(ours.out, shell.out);
            // A traceback names the runner's frames too: compare its last line.
            EXPECT_EQ(lastLine(ours.err), lastLine(shell.err));
            fs::remove_all(root / "shell"), fs::remove_all(root / "server");
        }
    }
}

}  // namespace

// The point of it: one interpreter for every run of the program.
TEST(PythonServer, RunsEveryScriptInOneInterpreter) {
    const fs::path root = std::getenv("M714E_HOST_ROOT");
    const std::string command = "/usr/bin/python3 platform/testing/tests/python_echo.py pid >OUT 2>ERR";
    const Outcome first = runOne(command, true, root / "a");
    const Outcome second = runOne(command, true, root / "b");
    ASSERT_EQ(first.status, 0) << first.err;
    EXPECT_FALSE(first.out.empty());
    EXPECT_EQ(first.out, second.out);
    EXPECT_NE(runOne(command, false, root / "c").out, first.out);
}
