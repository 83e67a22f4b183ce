// CXSocket and RecvFromInfo over the platform's loopback sockets: cut datagrams, failures and
// their error codes, the mapping of device addresses onto their agents, and time-outs on the
// platform clock.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "XSocket.h"
#include "loopback_peer.h"
#include "net/simulated_agents.h"
#include "win/plat_clock.h"

namespace {

using netcomm::test::LoopbackPeer;

sockaddr_in endpoint(const char* dotted, unsigned short port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = NetOrder16(port);
    a.sin_addr.s_addr = WinsockApi::Get().inet_addr(dotted);
    return a;
}

std::string addressText(const sockaddr_in& a) {
    const uint32_t v = HostOrderAddress(a.sin_addr.s_addr);
    return std::to_string(v >> 24) + "." + std::to_string((v >> 16) & 255) + "." + std::to_string((v >> 8) & 255) +
           "." + std::to_string(v & 255);
}

uint32_t takeError() {
    SXError e;
    CErrorMap::GetInstance()->GetErrorObj(e);
    return e.Code;
}

struct SocketTest : ::testing::Test {
    void SetUp() override {
        ASSERT_TRUE(WinsockApi::Get().loaded);
        takeError();
    }
    void TearDown() override { takeError(); }
    int sendTo(CXSocket& s, const std::string& bytes, const char* to, unsigned short port) {
        const sockaddr_in a = endpoint(to, port);
        return s.SendTo(bytes.data(), int(bytes.size()), 0, reinterpret_cast<const sockaddr*>(&a), sizeof a);
    }
};

TEST_F(SocketTest, ALongDatagramReadsAsItsFirst1472Bytes) {
    const uint16_t port = netcomm::test::freeUdpPort();
    CXSocket s;
    ASSERT_EQ(s.Initialize(AF_INET, SOCK_DGRAM, IPPROTO_UDP), 1);
    ASSERT_EQ(s.Bind("127.0.0.1", port), 0);
    LoopbackPeer peer;
    const struct {
        size_t sent, read;
    } cases[] = {{2000, 1472}, {1473, 1472}, {1472, 1472}, {20, 20}, {0, 0}};
    for (const auto& c : cases) {
        std::string bytes(c.sent, '\0');
        for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = char(i * 7 + 1);
        ASSERT_TRUE(peer.sendTo("127.0.0.1", port, bytes));
        ASSERT_EQ(s.SelectForRead(5000), 1);
        RecvFromInfo info;
        EXPECT_EQ(s.RecvFrom(&info), int(c.read)) << c.sent;
        EXPECT_EQ(info.GetDataLength(), int(c.read));
        EXPECT_EQ(std::string(info.Data(), size_t(info.GetDataLength())), bytes.substr(0, c.read));
        EXPECT_EQ(addressText(info.GetSocketAddress()), "127.0.0.1");
        EXPECT_EQ(NetOrder16(info.GetSocketAddress().sin_port), peer.port());
    }
}

TEST_F(SocketTest, CallsWithoutASocketFailWithTheirCodes) {
    CXSocket s;
    char byte = 'x';
    const sockaddr_in a = endpoint("127.0.0.1", 9);
    EXPECT_EQ(s.SendTo(&byte, 1, 0, reinterpret_cast<const sockaddr*>(&a), sizeof a), -1);
    EXPECT_EQ(takeError(), uint32_t(kInvalidSocket));
    RecvFromInfo info;
    EXPECT_EQ(s.RecvFrom(&info), -1);
    EXPECT_EQ(takeError(), uint32_t(kInvalidSocket));
    EXPECT_EQ(s.SelectForRead(0), -1);
    EXPECT_EQ(s.Connect("127.0.0.1", 9), -1);
    EXPECT_EQ(s.Bind(uint32_t(0), 0), -1);
    EXPECT_EQ(s.SelectForException(), 0);
    // A bind to an address this machine does not have.
    ASSERT_EQ(s.Initialize(AF_INET, SOCK_DGRAM, IPPROTO_UDP), 1);
    EXPECT_EQ(s.Bind("198.51.100.7", 0), -1);
    EXPECT_EQ(s.LastSocketError(), WSAEADDRNOTAVAIL);
    EXPECT_EQ(takeError(), uint32_t(WSAEADDRNOTAVAIL));
}

TEST_F(SocketTest, VerifyIPWantsALeadingDigitAndThreeDots) {
    const struct {
        const char* text;
        bool ok;
    } cases[] = {{"192.168.0.1", true}, {"10.0.0.255", true}, {"1.2.3", false}, {"printer.example", false},
                 {"a.1.2.3", false},    {"", false},          {"1.2.3.4.5", false}};
    CXSocket s;
    for (const auto& c : cases) {
        EXPECT_EQ(s.VerifyIP(c.text), c.ok) << c.text;
        EXPECT_EQ(takeError(), c.ok ? 0u : uint32_t(kInvalidIPAddress)) << c.text;
    }
}

TEST_F(SocketTest, DeviceAddressesReachTheirAgentsAndNothingElseLeavesLoopback) {
    LoopbackPeer first, second;
    ASSERT_TRUE(plat::net::registerSimulatedAgent("192.0.2.10", first.port()));
    ASSERT_TRUE(plat::net::registerSimulatedAgent("192.0.2.11", second.port()));
    CXSocket s;
    ASSERT_EQ(s.Initialize(AF_INET, SOCK_DGRAM, IPPROTO_UDP), 1);
    ASSERT_EQ(s.Bind(uint32_t(0), 0), 0);

    EXPECT_EQ(sendTo(s, "to ten", "192.0.2.10", 161), 6);
    std::string got;
    uint16_t from = 0;
    ASSERT_TRUE(first.receive(got, &from));
    EXPECT_EQ(got, "to ten");
    // The answer comes from the device's address.
    ASSERT_TRUE(first.sendTo("127.0.0.1", from, "answer"));
    ASSERT_EQ(s.SelectForRead(5000), 1);
    RecvFromInfo info;
    ASSERT_EQ(s.RecvFrom(&info), 6);
    EXPECT_EQ(addressText(info.GetSocketAddress()), "192.0.2.10");
    EXPECT_EQ(NetOrder16(info.GetSocketAddress().sin_port), 161);

    // An address nobody registered swallows the datagram.
    EXPECT_EQ(sendTo(s, "lost", "192.0.2.99", 161), 4);
    EXPECT_FALSE(first.receive(got, nullptr, 100));
    EXPECT_FALSE(second.receive(got, nullptr, 0));

    // A broadcast needs SO_BROADCAST and then reaches every registered device.
    EXPECT_EQ(sendTo(s, "all", "255.255.255.255", 161), -1);
    EXPECT_EQ(s.LastSocketError(), WSAEACCES);
    const BOOL on = TRUE;
    ASSERT_EQ(s.Setsockopt(SOL_SOCKET, SO_BROADCAST, reinterpret_cast<const char*>(&on), sizeof on), 0);
    EXPECT_EQ(sendTo(s, "all", "192.0.2.255", 161), 3);
    ASSERT_TRUE(first.receive(got));
    EXPECT_EQ(got, "all");
    ASSERT_TRUE(second.receive(got));
    EXPECT_EQ(got, "all");
    takeError();
}

TEST_F(SocketTest, ReceiveTimeOutRunsOnThePlatformClock) {
    auto clock = std::make_shared<plat::ManualClock>();
    plat::setClock(clock);
    CXSocket s;
    ASSERT_EQ(s.Initialize(AF_INET, SOCK_DGRAM, IPPROTO_UDP), 1);
    ASSERT_EQ(s.Bind("127.0.0.1", 0), 0);
    const DWORD limit = 500;
    ASSERT_EQ(s.Setsockopt(SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&limit), sizeof limit), 0);
    std::atomic<int> result{1};
    std::thread reader([&] {
        RecvFromInfo info;
        result = s.RecvFrom(&info);
    });
    ASSERT_TRUE(plat::waitForBlockedTimedWaits(1));
    clock->advance(499);
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_EQ(result.load(), 1) << "still waiting before 500 ms of the platform clock";
    clock->advance(1);
    reader.join();
    EXPECT_EQ(result.load(), -1);
    EXPECT_EQ(s.LastSocketError(), WSAETIMEDOUT);

    // select too: nothing arrives within its 2 s.
    std::atomic<int> selected{7};
    std::thread selector([&] { selected = s.SelectForRead(2000); });
    ASSERT_TRUE(plat::waitForBlockedTimedWaits(1));
    clock->advance(2000);
    selector.join();
    EXPECT_EQ(selected.load(), 0);
    plat::setClock(nullptr);
}

TEST_F(SocketTest, RecvFromInfoCopies) {
    const char bytes[] = {'a', 'b', 0, 'c'};
    const sockaddr_in sender = endpoint("192.0.2.10", 161);
    RecvFromInfo cut(bytes, sender, 4);
    EXPECT_EQ(cut.GetDataLength(), 2) << "the constructor stops at a zero byte";
    RecvFromInfo exact;
    exact.SetData(bytes, 4);
    EXPECT_EQ(exact.GetDataLength(), 4);
    RecvFromInfo copy(exact);
    exact.SetData("zz", 2);
    EXPECT_EQ(std::string(copy.Data(), 4), std::string(bytes, 4));
    copy = cut;
    EXPECT_EQ(copy.GetDataLength(), 2);
    EXPECT_EQ(addressText(copy.GetSocketAddress()), "192.0.2.10");
    char out[5];
    std::memset(out, 0x55, sizeof out);
    exact.GetData(out, 2);
    EXPECT_EQ(std::string(out, 3), std::string("zz\0", 3));
}

}  // namespace
