// Test helper: a child started from this test program that plays the other process (holds a
// lock, holds a write in its middle, or writes until it is killed), with a pipe on which it says
// it is ready and one on which the parent lets it go on.
#pragma once

#include "test_child.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace m714e::test {

struct ChildPipes {
    int toParent[2] = {-1, -1}, toChild[2] = {-1, -1};
    pid_t pid = -1;
    bool start(const char* test) {
        if (::pipe2(toParent, O_CLOEXEC) || ::pipe2(toChild, O_CLOEXEC)) return false;
        ::fcntl(toParent[1], F_SETFD, 0);
        ::fcntl(toChild[0], F_SETFD, 0);
        pid = m714e::test::spawnChild(
            test, {"M714E_BOOK_CHILD_FDS=" + std::to_string(toParent[1]) + "," + std::to_string(toChild[0])});
        ::close(toParent[1]);
        ::close(toChild[0]);
        char c = 0;
        return pid > 0 && ::read(toParent[0], &c, 1) == 1;
    }
    // Lets the child go on and waits for it: its exit status.
    int finish() {
        ::close(toChild[1]);
        const int status = pid > 0 ? m714e::test::waitChild(pid) : -1;
        ::close(toParent[0]);
        return status;
    }
};

// The child's ends of its pipes; false when not started by a parent case.
inline bool childEnds(int& ready, int& release) {
    const char* fds = std::getenv("M714E_BOOK_CHILD_FDS");
    return fds && std::sscanf(fds, "%d,%d", &ready, &release) == 2;
}

inline void waitForRelease(int release) {
    char c;
    while (::read(release, &c, 1) > 0) {
    }
}

}  // namespace m714e::test
