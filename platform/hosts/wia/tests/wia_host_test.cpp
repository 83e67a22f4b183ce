// m714e-wia wait-event against the device program: buttons 1 to 5 pressed in turn print the
// events of the driver's table, and no press ends with status 1 after the time-out.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <chrono>
#include <future>
#include <string>
#include <thread>

#include "sim_device.h"
#include "test_command.h"

namespace {

TEST(WiaHost, WaitEventPrintsEachButtonsEvent) {
    m714e::test::SimDevice device;
    ASSERT_NO_FATAL_FAILURE(device.start());
    const char* events[] = {"{38B94A1D-5D81-420B-3ADB-E9C003DD4049}", "{38B94A1D-5D82-420B-3ADB-E9C003DD4049}",
                            "{38B94A1D-5D83-420B-3ADB-E9C003DD4049}", "{38B94A1D-5D84-420B-3ADB-E9C003DD4049}",
                            "{38B94A1D-5D85-420B-3ADB-E9C003DD4049}"};
    for (int button = 1; button <= 5; ++button) {
        auto waiting = std::async(std::launch::async, [] {
            return m714e::test::runCommand(std::string(M714E_WIA_EXE) + " wait-event --timeout 20000");
        });
        // The press waits in the device's queue until the host's wait reaches the port.
        ASSERT_EQ(m714e::test::deviceCtl("press " + std::to_string(button)).substr(0, 2), "ok");
        const m714e::test::Outcome out = waiting.get();
        EXPECT_EQ(out.status, 0) << out.err;
        EXPECT_EQ(out.out, std::string(events[button - 1]) + "\n") << button;
    }
    const m714e::test::Outcome none = m714e::test::runCommand(std::string(M714E_WIA_EXE) + " wait-event --timeout 300");
    EXPECT_EQ(none.status, 1) << none.err;
    EXPECT_EQ(none.out, "");
    EXPECT_NE(none.err.find("no button"), std::string::npos) << none.err;
}

}  // namespace
