// Outside checks written in Python, run in one interpreter a test program: starting Python with
// PIL, numpy or fontTools costs a few hundred milliseconds, and a program checks hundreds of
// files. A drop-in for std::system.
#pragma once

#include <string>

// The source tree's folder, absolute (generated at configure time).
extern const char m714e_source_root[];

namespace m714e::test {

// Runs `command` as std::system would and returns its wait status. A command that starts
// /usr/bin/python3 on a script file, with plain words as arguments and at most a redirection of
// each standard stream to a file (<, >, 2>, 2>&1), runs in the program's Python server instead,
// with this process's folder and environment, as a process of its own would. Anything else (a
// pipe, a list, an expansion) goes to the shell.
int shell(const std::string& command);

struct Captured {
    int status;       // the wait status, as pclose gives it
    std::string out;  // what the command wrote on its standard output
};

// popen(command, "r") read to its end, through shell(): a command ending in "2>&1" gives its
// standard error with its output, as it would through the pipe; any other's standard error goes
// to this process's.
Captured capture(const std::string& command);

}  // namespace m714e::test
