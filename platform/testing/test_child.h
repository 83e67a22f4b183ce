// Child processes for tests that need two processes on one simulated machine: the test program
// starts itself again, running one named test that plays the other side.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace m714e::test {

// Starts this test program as a child that runs only `testName` ("Suite.Name") and shares this
// process's host root (M714E_TEST_CHILD=1). `extraEnv` entries ("NAME=value") are added, replacing
// inherited ones of the same name. File descriptors without close-on-exec are inherited.
// Returns the child's pid, or -1 when it could not be started.
pid_t spawnChild(const std::string& testName, const std::vector<std::string>& extraEnv = {});

// Waits up to realMs of real time for the child: its exit status, 128 + the signal when a signal
// ended it, or -1 when it did not end in time (it is then killed and reaped).
int waitChild(pid_t pid, unsigned realMs = 10000);

// True in a process started by spawnChild.
bool isChild();

}  // namespace m714e::test
