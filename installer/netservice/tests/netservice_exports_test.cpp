// netservice as the install program uses it: loaded by name, RunMod on a thread of its own, a
// channel through the install object, and a Python peer on loopback playing the devices.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <objbase.h>

#include "ChannelMessage.h"
#include "NetServiceExports.h"
#include "XSocket.h"
#include "loopback_peer.h"
#include "net/host_network.h"
#include "test_modules.h"
#include "walkup_peer.h"

namespace {

using namespace netservice::test;

constexpr char kPcAddress[] = "192.0.2.50";
constexpr char kDevice[] = "192.0.2.10";
constexpr int kInstallationChannel = 3;
// A channel type without the installation channel's address rule.
constexpr int kOtherChannel = 7;

std::string Narrow(const WCHAR* text, int length) {
    std::string out;
    for (int i = 0; i < length; ++i) out += char(text[i]);
    return out;
}

void SetInterfaces(const std::vector<std::pair<std::string, std::string>>& interfaces) {
    plat::net::HostNetwork settings;
    for (const auto& [address, mask] : interfaces)
        settings.interfaces.push_back({address, mask, plat::net::kIfTypeEthernet, {}, {}});
    ASSERT_TRUE(plat::net::setHostNetwork(settings));
}

class NetService : public m714e::test::BoundModule {
protected:
    void SetUp() override {
        SetInterfaces({{kPcAddress, "255.255.255.0"}});
        load(WTEXT("netservice.dll"));
        bind(RunMod, "RunMod");
        bind(InstallInterface, "InstallInterface");
        bind(ReleaseInterface, "ReleaseInterface");
        bind(GetMonInterface, "GetMonInterface");
        bind(ReleaseMonInterface, "ReleaseMonInterface");
        stop = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    }
    void TearDown() override {
        StopRunMod();
        CloseChannels();
        CloseHandle(stop);
        BoundModule::TearDown();
    }

    // RunMod on its own thread, back once its server holds the walk-up port.
    void StartRunMod() {
        ended = false;
        runner = std::thread([this] {
            RunMod(stop);
            ended = true;
        });
        for (int i = 0; i < 5000 && !WalkUpPortServed(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ASSERT_NE(WalkUpPortServed(), 0) << "the server holds the walk-up port";
    }
    void StopRunMod() {
        if (!runner.joinable()) return;
        SetEvent(stop);
        runner.join();
    }

    // As the install program opens its channel: the install object, the monitor channel, and
    // the new channel into the pointer that held the monitor.
    _INSTXMonitor* OpenChannel(int type) {
        if (!object) object = InstallInterface();
        _INSTXMonitor* channel = GetMonInterface();
        EXPECT_EQ(object->CreateChannel(type, &channel), 0);
        EXPECT_NE(channel, nullptr);
        return channel;
    }
    void CloseChannels() {
        ReleaseMonInterface();
        ReleaseInterface();
        object = nullptr;
    }

    // The messages the channel takes until `expected` came or `emptyRounds` waits found none.
    std::vector<std::string> Collect(_INSTXMonitor* channel, int channelType, size_t expected, int emptyRounds = 200) {
        std::vector<std::string> got;
        for (int empty = 0; got.size() < expected && empty < emptyRounds;) {
            int count = -1;
            EXPECT_EQ(channel->WaitForMessage(2, &count), 0);
            if (count == 0) {
                ++empty;
                continue;
            }
            int type = -1;
            INSTMessageBlock* block = nullptr;
            EXPECT_EQ(channel->TakeMessage(&type, &block), 0);
            if (!block) continue;
            EXPECT_EQ(type, channelType);
            got.push_back(Narrow(block->Text, block->Length));
            EXPECT_EQ(block->Text[block->Length], 0) << "the text ends in a zero";
            CoTaskMemFree(block->Text);
            CoTaskMemFree(block);
        }
        return got;
    }

    PFN_RunMod RunMod = nullptr;
    PFN_InstallInterface InstallInterface = nullptr;
    PFN_ReleaseInterface ReleaseInterface = nullptr;
    PFN_GetMonInterface GetMonInterface = nullptr;
    PFN_ReleaseMonInterface ReleaseMonInterface = nullptr;
    HANDLE stop = nullptr;
    _INSTOBPStream* object = nullptr;
    std::thread runner;
    std::atomic<bool> ended{false};
    std::unique_ptr<netcomm::test::RunningManualClock> clock = std::make_unique<netcomm::test::RunningManualClock>();
};

// Length and type decide: ten bytes are no message, eleven are; another type byte is another
// channel's; the text ends at the first zero byte.
TEST_F(NetService, AChannelTakesDatagramsLongerThanTenBytesOfItsType) {
    StartRunMod();
    _INSTXMonitor* channel = OpenChannel(kOtherChannel);
    const uint16_t device = ServeDevice(kDevice);
    const std::string ten = Datagram(kOtherChannel, "abc"), eleven = Datagram(kOtherChannel, "abcd");
    ASSERT_EQ(ten.size(), 10u);
    ASSERT_EQ(eleven.size(), 11u);
    const std::string cut = Datagram(kOtherChannel, std::string("abcd\0efgh", 9));
    const std::string marker = Datagram(kOtherChannel, "the last one");
    ASSERT_TRUE(PeerSend(device, {ten, eleven, Datagram(kInstallationChannel, "abcd"), cut, marker}));
    EXPECT_EQ(Collect(channel, kOtherChannel, 3), (std::vector<std::string>{eleven, Datagram(kOtherChannel, "abcd"), marker}));
}

// The installation channel takes a query only from the address it names, on one of the PC's
// subnets, so an answer with the user's name never goes anywhere else; the one it takes is
// answered to that address and the device reads the answer whole, with its zero byte.
TEST_F(NetService, TheInstallationChannelTakesAQueryOnlyFromTheAddressItNames) {
    StartRunMod();
    _INSTXMonitor* channel = OpenChannel(kInstallationChannel);
    const struct {
        const char* sender;
        std::string datagram;
        const char* why;
    } dropped[] = {
        {"192.0.2.11", Query("192.0.2.99", "M714e"), "names another address than its sender"},
        {"198.51.100.7", Query("198.51.100.7", "M714e"), "a sender outside the PC's subnets"},
        {"192.0.2.12", Datagram(3, "<ipaddr>0x00000000000000C000020C</ipaddr><type>0</type>"), "an address text of 24"},
        {"192.0.2.13", Datagram(3, "<ipaddr>0xC000020D"), "no end to the address"},
        {"192.0.2.14", Datagram(3, "<model>M714e</model><ipaddr>0xC000020E</ipaddr><type>0</type>"),
         "the address not first"},
        {"192.0.2.15", Datagram(3, "<ipaddr>0xC000020F</ipaddr> <type>0</type>"), "the type not right after it"},
    };
    for (const auto& d : dropped) ASSERT_TRUE(PeerSend(ServeDevice(d.sender), {d.datagram})) << d.why;

    const uint16_t device = ServeDevice(kDevice);
    const std::string query = Query(kDevice, "M714e");
    const std::string answer = std::string("zanto\x01\x03", 7) + "3<type>1</type><user>walker</user>";
    std::vector<std::string> answers;
    std::thread peer([&] { EXPECT_TRUE(PeerSend(device, {query}, 1, &answers)); });
    const auto got = Collect(channel, kInstallationChannel, 1);
    ASSERT_EQ(got, std::vector<std::string>{query}) << "only the query of the device it names";
    uint32_t address = 0;
    int type = -1, status = -1;
    ASSERT_EQ(ParseChannelXml(got[0].c_str(), &address, &type, &status), 0);
    const std::string to = WalkUpChannel::DottedText(address);
    ASSERT_EQ(to, kDevice);
    WString wideTo(to.begin(), to.end()), wideAnswer(answer.begin(), answer.end());
    EXPECT_EQ(channel->SendText(wideTo.c_str(), 200, wideAnswer.c_str(), 3000), 0);
    peer.join();
    EXPECT_EQ(answers, std::vector<std::string>{answer + '\0'});
}

TEST_F(NetService, TwoChannelsEachGetACopyOfEveryDatagram) {
    StartRunMod();
    _INSTXMonitor* first = OpenChannel(kOtherChannel);
    _INSTXMonitor* second = nullptr;
    ASSERT_EQ(object->CreateChannel(kOtherChannel, &second), 0);
    const std::string one = Datagram(kOtherChannel, "first datagram"), two = Datagram(kOtherChannel, "second one");
    ASSERT_TRUE(PeerSend(ServeDevice(kDevice), {one, two}));
    EXPECT_EQ(Collect(first, kOtherChannel, 2), (std::vector<std::string>{one, two}));
    EXPECT_EQ(Collect(second, kOtherChannel, 2), (std::vector<std::string>{one, two}));
}

TEST_F(NetService, AWaitWithNothingSentEndsAfterItsSecondsWithCountZero) {
    StartRunMod();
    _INSTXMonitor* channel = OpenChannel(kInstallationChannel);
    for (int seconds : {0, 2, 5}) {
        int count = -1;
        const ULONGLONG before = GetTickCount64();
        EXPECT_EQ(channel->WaitForMessage(seconds, &count), 0);
        const ULONGLONG spent = GetTickCount64() - before;
        EXPECT_EQ(count, 0);
        EXPECT_GE(spent, ULONGLONG(seconds) * 1000) << seconds;
        EXPECT_LT(spent, ULONGLONG(seconds) * 1000 + 1000) << seconds;
    }
}

// Nothing pending: the block is null and the type stays; the releases without their objects
// and the monitor channel (no queue) do nothing.
TEST_F(NetService, TakeAndReleaseWithoutTheirObjectsDoNothing) {
    CloseChannels();
    _INSTXMonitor* monitor = GetMonInterface();
    ASSERT_NE(monitor, nullptr);
    int count = -1;
    EXPECT_EQ(monitor->WaitForMessage(2, &count), 0);
    EXPECT_EQ(count, 0);
    ReleaseMonInterface();
    _INSTXMonitor* channel = OpenChannel(kInstallationChannel);
    int type = 42;
    INSTMessageBlock* block = reinterpret_cast<INSTMessageBlock*>(&type);
    EXPECT_EQ(channel->TakeMessage(&type, &block), 0);
    EXPECT_EQ(block, nullptr);
    EXPECT_EQ(type, 42);
    EXPECT_EQ(channel->SendText(nullptr, 200, WTEXT("x"), 3000), E_FAIL);
    EXPECT_EQ(channel->SendText(WTEXT("not an address"), 200, WTEXT("x"), 3000), E_FAIL);
}

// Start-up failures end RunMod at once, without waiting for the stop event.
TEST_F(NetService, RunModReturnsAtOnceWhenThePortIsHeldOrThePcHasNoInterface) {
    CXSocket holder;
    ASSERT_EQ(holder.Initialize(AF_INET, SOCK_DGRAM, IPPROTO_UDP), 1);
    ASSERT_EQ(holder.Bind(uint32_t(0), WalkUpChannel::kPort), 0);
    const uint16_t held = WalkUpPortServed();
    ASSERT_NE(held, 0);
    RunMod(stop);
    EXPECT_EQ(WalkUpPortServed(), held) << "the holder keeps the port";
    holder.Close();

    SetInterfaces({});
    RunMod(stop);
    EXPECT_EQ(WalkUpPortServed(), 0);
}

TEST_F(NetService, OneServerHearsTheDeviceWhetherThePcHasOneInterfaceOrTwo) {
    for (bool two : {false, true}) {
        if (two) SetInterfaces({{"10.1.0.5", "255.255.0.0"}, {kPcAddress, "255.255.255.0"}});
        StartRunMod();
        _INSTXMonitor* channel = OpenChannel(kInstallationChannel);
        const std::string query = Query(kDevice, "M714e"), status = Status(kDevice, 2);
        ASSERT_TRUE(PeerSend(ServeDevice(kDevice), {query, status}));
        EXPECT_EQ(Collect(channel, kInstallationChannel, 3, 20), (std::vector<std::string>{query, status})) << two;
        StopRunMod();
        CloseChannels();
        ResetEvent(stop);
    }
}

// A thousand datagrams at once: the channel keeps the first it can hold, in order, each once.
TEST_F(NetService, AFloodIsReadToTheQueuesBoundAndNothingIsOverwritten) {
    StartRunMod();
    _INSTXMonitor* channel = OpenChannel(kInstallationChannel);
    const std::string prefix = Datagram(3, "<ipaddr>" + HexAddress(kDevice) + "</ipaddr><type>0</type>");
    ASSERT_TRUE(PeerFlood(ServeDevice(kDevice), 1000, prefix));
    // The server drains the socket within a few of its passes.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const auto got = Collect(channel, kInstallationChannel, 1000, 5);
    ASSERT_EQ(got.size(), 100u);
    for (size_t n = 0; n < got.size(); ++n) EXPECT_EQ(got[n], prefix + "<seq>" + std::to_string(n) + "</seq>");
}

// The stop event while the server sits in its three-second wait for the socket: RunMod is back
// within about four seconds of the platform clock.
TEST_F(NetService, AStopDuringTheServersWaitEndsRunModWithinFourSeconds) {
    clock.reset();
    clock = std::make_unique<netcomm::test::RunningManualClock>(1);
    StartRunMod();
    // Well inside a wait for the socket.
    const ULONGLONG settled = GetTickCount64() + 1500;
    while (GetTickCount64() < settled) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const ULONGLONG signalled = GetTickCount64();
    SetEvent(stop);
    while (!ended) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_LE(GetTickCount64() - signalled, 4000u);
    runner.join();
}

}  // namespace
