// The service control manager as an installer drives it around a file update: the spooler's
// stop and start recorded in order with their states and times on the platform clock, a stop
// that outlasts the installer's wait, and the answers Windows gives to controls out of turn.
#include <gtest/gtest.h>

#include <windows.h>
#include <winsvc.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "win/plat_clock.h"
#include "win/plat_services.h"

namespace {

class Services : public ::testing::Test {
protected:
    std::shared_ptr<plat::ManualClock> clock = std::make_shared<plat::ManualClock>();
    SC_HANDLE manager = nullptr, spooler = nullptr;

    void SetUp() override {
        plat::setClock(clock);
        manager = OpenSCManagerW(nullptr, nullptr, SC_MANAGER_ALL_ACCESS);
        ASSERT_NE(manager, nullptr);
        spooler = OpenServiceW(manager, u"Spooler", SERVICE_ALL_ACCESS);
        ASSERT_NE(spooler, nullptr);
    }
    void TearDown() override {
        if (spooler) CloseServiceHandle(spooler);
        if (manager) CloseServiceHandle(manager);
        unsetenv("M714E_SERVICE_STOP_MS");
        unsetenv("M714E_ADMIN");
        plat::setClock(nullptr);
    }
    DWORD state() {
        SERVICE_STATUS status{};
        EXPECT_TRUE(QueryServiceStatus(spooler, &status));
        return status.dwCurrentState;
    }
};

TEST_F(Services, StopThenStartIsRecordedInOrderWithItsStates) {
    EXPECT_EQ(state(), DWORD(SERVICE_RUNNING));
    SERVICE_STATUS status{};
    ASSERT_TRUE(ControlService(spooler, SERVICE_CONTROL_STOP, &status));
    EXPECT_EQ(status.dwCurrentState, DWORD(SERVICE_STOP_PENDING));
    EXPECT_EQ(status.dwWaitHint, 1000u);
    EXPECT_FALSE(plat::serviceRunning(u"spooler"));
    Sleep(4000);  // the installer's wait after a stop
    EXPECT_EQ(state(), DWORD(SERVICE_STOPPED));
    ASSERT_TRUE(StartServiceW(spooler, 0, nullptr));
    int polls = 0;
    while (state() == SERVICE_START_PENDING && polls < 10) {
        Sleep(1000);
        ++polls;
    }
    EXPECT_EQ(state(), DWORD(SERVICE_RUNNING));
    EXPECT_EQ(polls, 1);
    EXPECT_TRUE(plat::serviceRunning(u"Spooler"));

    const std::vector<plat::ServiceStateChange> history = plat::serviceHistory();
    ASSERT_EQ(history.size(), 4u);
    const DWORD order[] = {SERVICE_STOP_PENDING, SERVICE_STOPPED, SERVICE_START_PENDING, SERVICE_RUNNING};
    for (size_t i = 0; i < history.size(); ++i) {
        EXPECT_EQ(history[i].service, u"Spooler");
        EXPECT_EQ(history[i].state, order[i]);
        if (i) {
            EXPECT_GE(history[i].at, history[i - 1].at);
        }
    }
    EXPECT_EQ(history[1].at - history[0].at, 1000 * 10000);  // stopped when its stop had run its time
}

TEST_F(Services, AStopOutlastingTheFourSecondWaitIsStillPending) {
    setenv("M714E_SERVICE_STOP_MS", "6000", 1);
    ASSERT_TRUE(ControlService(spooler, SERVICE_CONTROL_STOP, nullptr));
    Sleep(4000);
    SERVICE_STATUS status{};
    ASSERT_TRUE(QueryServiceStatus(spooler, &status));  // the installer goes on once it read this
    EXPECT_EQ(status.dwCurrentState, DWORD(SERVICE_STOP_PENDING));
    EXPECT_EQ(status.dwWaitHint, 2000u);
    // Starting it then is refused until the stop has ended.
    EXPECT_FALSE(StartServiceW(spooler, 0, nullptr));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_SERVICE_CANNOT_ACCEPT_CTRL));
    Sleep(2000);
    EXPECT_EQ(state(), DWORD(SERVICE_STOPPED));
}

TEST_F(Services, ControlsOutOfTurnGetWindowsAnswers) {
    EXPECT_FALSE(StartServiceW(spooler, 0, nullptr));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_SERVICE_ALREADY_RUNNING));
    EXPECT_EQ(GetLastError(), 1056u);
    ASSERT_TRUE(ControlService(spooler, SERVICE_CONTROL_STOP, nullptr));
    EXPECT_FALSE(ControlService(spooler, SERVICE_CONTROL_STOP, nullptr));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_SERVICE_CANNOT_ACCEPT_CTRL));
    Sleep(1000);
    EXPECT_FALSE(ControlService(spooler, SERVICE_CONTROL_STOP, nullptr));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_SERVICE_NOT_ACTIVE));
    EXPECT_FALSE(ControlService(spooler, SERVICE_CONTROL_PAUSE, nullptr));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_SERVICE_CONTROL));

    EXPECT_EQ(OpenServiceW(manager, u"NoSuchService", SERVICE_ALL_ACCESS), nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_SERVICE_DOES_NOT_EXIST));
    SC_HANDLE queryOnly = OpenServiceW(manager, u"SPOOLER", SERVICE_QUERY_STATUS);
    ASSERT_NE(queryOnly, nullptr);
    EXPECT_FALSE(StartServiceW(queryOnly, 0, nullptr));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_ACCESS_DENIED));
    CloseServiceHandle(queryOnly);
    // A user who is not an administrator controls no service.
    setenv("M714E_ADMIN", "0", 1);
    EXPECT_FALSE(StartServiceW(spooler, 0, nullptr));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_ACCESS_DENIED));
    EXPECT_EQ(state(), DWORD(SERVICE_STOPPED));
    EXPECT_FALSE(CloseServiceHandle(nullptr));
}

}  // namespace
