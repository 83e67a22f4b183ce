// UsbScanTransport over the simulated device's USB port (the device program, reached through
// the platform's USB scanner driver) and over an in-process engine that records what it was
// sent: the exchange's busy repeats on the platform clock, its refusals, the scan window and
// the end of a page.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine_port.h"
#include "plat_sti.h"
#include "plat_usbscan.h"
#include "sim_device.h"
#include "test_command.h"
#include "usb_scan_transport.h"
#include "win/plat_clock.h"
#include "wtext.h"

namespace {

using wiascan::UsbScanTransport;

constexpr HRESULT kNotReady = HRESULT(0x80070015), kInUse = HRESULT(0x80070021);

const BYTE* raw(const StiCommandBlock& b) { return reinterpret_cast<const BYTE*>(&b); }

// The device program on its USB port, and the platform clock held still so that busy waits
// cost no real time.
class SimPort : public ::testing::Test {
protected:
    void SetUp() override {
        clock = std::make_shared<plat::ManualClock>();
        plat::setClock(clock);
        ASSERT_NO_FATAL_FAILURE(device.start());
        // The port name as the still-image service hands it to its driver.
        IStiDeviceControl* control = nullptr;
        ASSERT_EQ(plat::sti::createDeviceControl(WTEXT("\\\\.\\Usbscan0"), &control), S_OK);
        WCHAR name[260] = {};
        ASSERT_EQ(control->GetMyDevicePortName(name, 260), S_OK);
        control->Release();
        ASSERT_EQ(transport.OpenPort(name), S_OK);
    }
    void TearDown() override {
        transport.ClosePort();
        device.stop();
        plat::setClock(nullptr);
    }
    uint64_t nowMs() const { return clock->monotonicNs() / 1000000; }
    std::shared_ptr<plat::ManualClock> clock;
    m714e::test::SimDevice device;
    UsbScanTransport transport;
};

TEST_F(SimPort, ThePortHasItsInterruptPipe) {
    EXPECT_EQ(transport.interruptEndpoint(), 2);
    UsbScanTransport none;
    EXPECT_EQ(none.OpenPort(WTEXT("\\\\.\\Usbscan5")), HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND));
}

TEST_F(SimPort, BusyAnswersWaitASecondEachOnTheClock) {
    const struct {
        int busy;
        HRESULT result;
    } cases[] = {{3, S_OK}, {40, S_OK}, {41, kNotReady}};
    for (const auto& c : cases) {
        ASSERT_EQ(m714e::test::deviceCtl("fault busyx" + std::to_string(c.busy)).substr(0, 2), "ok");
        const uint64_t before = nowMs();
        StiCommandBlock reply{};
        EXPECT_EQ(transport.QueryStatus(&reply), c.result) << c.busy;
        EXPECT_EQ(nowMs() - before, uint64_t(std::min(c.busy, 40)) * 1000) << c.busy;
        if (FAILED(c.result)) {
            // Busy to the end: the block says why, as a not-ready sense.
            EXPECT_EQ(reply.Status, kStiStatusCheck);
            EXPECT_EQ(raw(reply)[kStiSenseClassByte], 1);
            EXPECT_EQ(raw(reply)[kStiSenseCodeByte], 4);
            EXPECT_EQ(raw(reply)[kStiSenseQualifierByte], 0);
        }
    }
}

TEST_F(SimPort, RefusedAnswersFailAndTheNextCommandStartsClean) {
    const struct {
        const char* fault;
        HRESULT result;
        BYTE phase;
    } cases[] = {
        {"wrong-echo", E_FAIL, kStiStatusCheck},        // a 'C' reply to 'B'
        {"reserved", kInUse, kStiStatusReserved},       // in use by another host
        {"sense-none", S_OK, kStiStatusCheck},          // a full sense of key 0 passes, phase 2 kept
        {"sense", E_INVALIDARG, kStiStatusCheck},       // key 4
        {"short-sense", kNotReady, kStiStatusCheck},
        {"byte0", E_FAIL, kStiStatusCheck},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(m714e::test::deviceCtl(std::string("fault ") + c.fault).substr(0, 2), "ok") << c.fault;
        StiCommandBlock reply{};
        EXPECT_EQ(transport.QueryStatus(&reply), c.result) << c.fault;
        EXPECT_EQ(reply.Status, c.phase) << c.fault;
        EXPECT_EQ(transport.QueryStatus(nullptr), S_OK) << "after " << c.fault;
    }
}

// The landed exchange refuses an answer longer than the command's buffer unread and starts
// the port afresh, so the surplus never reaches the next command.
TEST_F(SimPort, AnAnswerLongerThanTheBufferFails) {
    ASSERT_EQ(m714e::test::deviceCtl("fault overlong").substr(0, 2), "ok");
    EXPECT_EQ(transport.QueryConfiguration(), E_FAIL);
    EXPECT_EQ(transport.QueryConfiguration(), S_OK);
    EXPECT_FALSE(transport.HasNoFeeder());
}

TEST_F(SimPort, InquiryFillsTheDeviceInfoOnce) {
    wiascan::DeviceInfo info;
    ASSERT_EQ(transport.QueryDeviceInfo(info), S_OK);
    EXPECT_EQ(info.flatbedWidth, 8490);
    EXPECT_EQ(info.maxPages, 50);
    EXPECT_FALSE(info.manufacturer.empty());
    // Sent once: a device that now fails is not asked again.
    ASSERT_EQ(m714e::test::deviceCtl("fault reserved").substr(0, 2), "ok");
    wiascan::DeviceInfo again;
    EXPECT_EQ(transport.QueryDeviceInfo(again), S_OK);
    EXPECT_EQ(again.manufacturer, info.manufacturer);
    EXPECT_EQ(transport.QueryStatus(nullptr), kInUse) << "the fault was still waiting";
}

// The recording port in this process, the device engine behind it.
class RecordedPort : public ::testing::Test {
protected:
    void SetUp() override {
        plat::registerDeviceDriver(u"EngineScan", wiascan_test::openEnginePort);
        port = std::make_shared<wiascan_test::EnginePort>(engine);
        wiascan_test::nextEnginePort() = port;
        ASSERT_EQ(transport.OpenPort(WTEXT("\\\\.\\EngineScan0")), S_OK);
    }
    void TearDown() override {
        transport.ClosePort();
        wiascan_test::nextEnginePort().reset();
    }
    m714e::device::Engine engine;
    std::shared_ptr<wiascan_test::EnginePort> port;
    UsbScanTransport transport;
};

TEST_F(RecordedPort, APortWithoutInterruptPipeIsNotReady) {
    transport.ClosePort();
    port->withInterrupt = false;
    EXPECT_EQ(transport.OpenPort(WTEXT("\\\\.\\EngineScan0")), kNotReady);
    EXPECT_EQ(transport.commandHandle(), INVALID_HANDLE_VALUE);
}

TEST(ScanWindow, FollowsTheSettings) {
    const struct {
        LONG dataType, res, xPos, yPos, xExtent, yExtent, brightness;
        bool feeder, gray;
        DWORD left, top, width, height;
        BYTE threshold, composition, bits, source;
    } cases[] = {
        {3, 600, 0, 0, 5100, 7014, 0, false, false, 0, 0, 5100, 7014, 0, 5, 8, 0x32},  // 5120 capped to 5100
        {3, 75, 0, 0, 636, 876, 0, false, false, 0, 0, 5088, 7008, 0, 5, 8, 0x32},
        {2, 300, 100, 50, 999, 301, 0, true, true, 200, 100, 2016, 602, 0, 2, 8, 0x36},
        {2, 300, 0, 0, 100, 100, 0, false, false, 0, 0, 224, 200, 0, 5, 8, 0x32},      // host-made gray
        {0, 150, 10, 0, 100, 3, -5, false, false, 40, 0, 416, 12, 230, 0, 1, 0x32},
        {0, 200, 0, 0, 10, 1, 5, false, false, 0, 0, 32, 3, 140, 0, 1, 0x32},          // 1 x 600 / 200 = 3
        {0, 400, 0, 0, 10, 1, 2, false, false, 0, 0, 32, 2, 170, 0, 1, 0x32},          // 1.5 rounds up
    };
    for (const auto& c : cases) {
        UsbScanTransport t;
        ASSERT_EQ(t.SetBitsPerPixel(c.dataType), S_OK);
        t.SetResolution(c.res, c.res);
        t.SetScanWindow(c.xPos, c.yPos, c.xExtent, c.yExtent);
        t.SetBrightness(c.brightness);
        t.SetFeederSelected(c.feeder);
        BYTE w[48];
        t.BuildScanWindow(w, c.gray);
        EXPECT_EQ(DWORD(w[2] << 8 | w[3]), DWORD(c.res));
        EXPECT_EQ(stiGetBE32(w + 8), c.left);
        EXPECT_EQ(stiGetBE32(w + 12), c.top);
        EXPECT_EQ(stiGetBE32(w + 16), c.width) << c.xExtent << " at " << c.res;
        EXPECT_EQ(stiGetBE32(w + 20), c.height) << c.yExtent << " at " << c.res;
        EXPECT_EQ(w[25], c.threshold);
        EXPECT_EQ(w[26], c.composition);
        EXPECT_EQ(w[27], c.bits);
        EXPECT_EQ(w[29], c.source);
        EXPECT_EQ(std::memcmp(w + 32, w + 8, 16), 0);
    }
    UsbScanTransport t;
    EXPECT_EQ(t.SetBitsPerPixel(1), E_INVALIDARG);
}

TEST_F(RecordedPort, AFirstBandSetsThePageUpAndTheEndReleasesTheUnit) {
    ASSERT_EQ(transport.SetBitsPerPixel(3), S_OK);
    transport.SetResolution(75, 75);
    transport.SetScanWindow(0, 0, 636, 876);
    std::vector<BYTE> band(1920 * 2);
    DWORD got = 0;
    ASSERT_EQ(transport.ScanTransfer(wiascan::kScanFirstBand, band.data(), DWORD(band.size()), &got, false), S_OK);
    EXPECT_EQ(got, band.size());
    EXPECT_EQ(port->letters(), (std::vector<BYTE>{'@', 'B', 'L', 'D', 'D', 'E', 'H', 'I'}));
    EXPECT_EQ(port->sent[2].data, (std::vector<BYTE>{0, 0, 0, 0}));
    EXPECT_EQ(port->sent[3].data, (std::vector<BYTE>{3, 6, 0, 0, 2, 0x58, 0, 0}));
    EXPECT_TRUE(transport.reserved());
    EXPECT_TRUE(engine.unitReserved());
    const struct {
        DWORD count;
        BYTE start;
    } ends[] = {{0, 0x00}, {1000, 0x80}};
    for (const auto& e : ends) {
        if (!transport.reserved()) { ASSERT_EQ(transport.ReserveUnit(), S_OK); }
        port->sent.clear();
        EXPECT_EQ(transport.ScanTransfer(wiascan::kScanEndPage, nullptr, e.count, nullptr, false), S_OK);
        ASSERT_EQ(port->letters(), (std::vector<BYTE>{'L', 'J'})) << e.count;
        EXPECT_EQ(port->sent[0].data, (std::vector<BYTE>{e.start, 0, 0, 0})) << e.count;
        EXPECT_FALSE(transport.reserved());
        EXPECT_FALSE(engine.unitReserved());
    }
    // Nothing reserved: the end sends nothing.
    port->sent.clear();
    EXPECT_EQ(transport.ScanTransfer(wiascan::kScanEndPage, nullptr, 5, nullptr, false), S_OK);
    EXPECT_TRUE(port->sent.empty());
}

}  // namespace
