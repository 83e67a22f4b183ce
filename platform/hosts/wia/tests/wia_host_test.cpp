// m714e-wia against the device program: props prints the driver's two items with their
// properties; wait-event, for buttons 1 to 5 pressed in turn, prints the events of the driver's
// table, and no press ends with status 1 after the time-out.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <chrono>
#include <future>
#include <string>
#include <thread>

#include "sim_device.h"
#include "test_command.h"

namespace {

TEST(WiaHost, PropsPrintsBothItemsWithTheirValidValues) {
    m714e::test::SimDevice device;
    ASSERT_NO_FATAL_FAILURE(device.start());
    const m714e::test::Outcome out = m714e::test::runCommand(std::string(M714E_WIA_EXE) + " props");
    ASSERT_EQ(out.status, 0) << out.err;
    const char* lines[] = {
        "0000\\Root (flags 0x4C)\n",
        "  3074 Horizontal Bed Size = 8490  R\n",
        "  3100 Preview = 0  RW list {0, 1} nominal 0\n",
        "  3088 Document Handling Select = 2  RW flag bits 0x3 nominal 0x2\n",
        "  3096 Pages = 1  RW range 0..50 step 1 nominal 1\n",
        "0000\\Root\\Flatbed (flags 0x43)\n",
        "  6147 Horizontal Resolution = 75  RW list {75, 100, 150, 200, 300, 400, 600} nominal 75\n",
        "  6151 Horizontal Extent = 636  RW range 1..636 step 1 nominal 636\n",
        "  4113 Bytes Per Line = 1908  R\n",
        "  4106 Format = {B96B3CAA-0728-11D3-9D7B-0000F81EF32E}  RW list {{B96B3CAA-0728-11D3-9D7B-0000F81EF32E}}\n",
        "  4116 Item Size = 1671448  R\n",
    };
    size_t at = 0;
    for (const char* line : lines) {
        const size_t found = out.out.find(line, at);
        EXPECT_NE(found, std::string::npos) << line << "\nin\n" << out.out;
        if (found != std::string::npos && std::string(line).find("(flags") != std::string::npos) at = found;
    }
}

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
