// Running a program as a shell command, for tests of the suite's command-line tools: its exit
// status, standard output and standard error apart.
#pragma once

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "test_files.h"

namespace m714e::test {

struct Outcome {
    int status;  // the exit status, or -1 when the command did not run or did not exit
    std::string out;
    std::string err;
};

// Standard error goes through a file in the host root, which is the test case's own.
inline Outcome runCommand(const std::string& command) {
    const std::filesystem::path errFile = std::filesystem::path(std::getenv("M714E_HOST_ROOT")) / "stderr.txt";
    Outcome r{-1, {}, {}};
    FILE* p = popen((command + " 2>" + errFile.string()).c_str(), "r");
    if (!p) return r;
    char buf[512];
    while (fgets(buf, sizeof(buf), p)) r.out += buf;
    const int status = pclose(p);
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.err = slurp(errFile);
    std::filesystem::remove(errFile);
    return r;
}

}  // namespace m714e::test
