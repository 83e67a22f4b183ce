// The address chores: address forms, a printer's DNS name from the simulated name service, and
// the ICMP echo to the PC's DNS and DHCP servers with its 500 ms wait on the platform clock.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "NetworkAddressUtil.h"
#include "loopback_peer.h"
#include "net/host_network.h"
#include "net/simulated_agents.h"
#include "win/plat_clock.h"

namespace {

std::u16string text(const WCHAR* w) { return std::u16string(reinterpret_cast<const char16_t*>(w)); }

uint32_t takeError() {
    SXError e;
    CErrorMap::GetInstance()->GetErrorObj(e);
    return e.Code;
}

TEST(NetworkAddressUtil, VerifyIPFormatTakesDottedAndHexadecimalForms) {
    const struct {
        const char* text;
        bool ok;
    } cases[] = {{"192.168.0.1", true}, {"192.168.1", false}, {"printer", false},   {"0x012345678", true}, {"0x0C0A80001", false},
                 {"0x12", false},       {"0x1234a67", false}, {"1.2.3.4.5", false}, {"", false}};
    CNetworkAddressUtil util;
    takeError();
    for (const auto& c : cases) {
        EXPECT_EQ(util.VerifyIPFormat(c.text), c.ok) << c.text;
        EXPECT_EQ(takeError(), c.ok ? 0u : 14003u) << c.text;
    }
}

TEST(NetworkAddressUtil, EchoRequestChecksumVerifiesToZero) {
    for (uint32_t ticks : {0u, 1u, 0xFFFFFFFFu, 123456789u}) {
        BYTE request[kEchoRequestBytes];
        FillEchoRequest(request, 0x1234, ticks);
        EXPECT_EQ(request[0], 8);
        EXPECT_EQ(request[4], 0x12);
        EXPECT_EQ(request[5], 0x34);
        EXPECT_EQ(request[31], 'E');
        EXPECT_EQ(InternetChecksum(request, sizeof request), 0) << ticks;
    }
    // RFC 1071's worked example.
    const BYTE example[] = {0x00, 0x01, 0xF2, 0x03, 0xF4, 0xF5, 0xF6, 0xF7};
    EXPECT_EQ(InternetChecksum(example, sizeof example), uint16_t(~0xDDF2u));
}

TEST(NetworkAddressUtil, APrinterKeepsAMatchingNameAndElseTakesTheReverseName) {
    ASSERT_TRUE(plat::net::registerSimulatedName("m714e.example", "192.0.2.10"));
    ASSERT_TRUE(plat::net::registerSimulatedName("elsewhere.example", "192.0.2.99"));
    const struct {
        const char* address;
        const char* dnsName;
        bool result;
        const char16_t* after;
    } cases[] = {
        {"192.0.2.10", "m714e.example", true, u"m714e.example"},      // resolves to its address
        {"192.0.2.10", "elsewhere.example", true, u"m714e.example"},  // stale: the reverse name
        {"192.0.2.10", "", true, u"m714e.example"},
        {"192.0.2.10", "unknown.example", true, u"m714e.example"},
        {"192.0.2.20", "elsewhere.example", false, u""},  // no reverse entry
    };
    CNetworkAddressUtil util;
    for (const auto& c : cases) {
        CommunicationsLibrary::Printer p;
        CopyFieldA(p.IPAddress, c.address);
        CopyFieldA(p.DNSName, c.dnsName);
        EXPECT_EQ(util.ConvertHostNameToDNSName(&p), c.result) << c.address << " " << c.dnsName;
        EXPECT_EQ(text(p.DNSName), c.after) << c.address << " " << c.dnsName;
    }
    EXPECT_FALSE(util.ConvertHostNameToDNSName(nullptr));
    char out[64];
    EXPECT_TRUE(util.ConvertDNSToIP("M714E.example", out));
    EXPECT_STREQ(out, "192.0.2.10");
    EXPECT_FALSE(util.ConvertDNSToIP("nowhere.example", out));
    EXPECT_EQ(takeError(), uint32_t(WSAHOST_NOT_FOUND));
    EXPECT_FALSE(util.ConvertIPToDNS("192.0.2", out)) << "not an address";
    takeError();
}

struct EchoTest : ::testing::Test {
    void SetUp() override {
        if (!util.InitializeSocket()) GTEST_SKIP() << "this machine allows no ICMP socket to this user";
        plat::net::HostNetwork n;
        n.interfaces = {{"192.0.2.2", "255.255.255.0", plat::net::kIfTypeEthernet, {2, 0, 0, 0, 0, 1}, "192.0.2.67"},
                        {"198.51.100.2", "255.255.255.0", plat::net::kIfTypeEthernet, {2, 0, 0, 0, 0, 2}, "198.51.100.67"}};
        n.dnsServers = {"192.0.2.53", "192.0.2.54"};
        ASSERT_TRUE(plat::net::setHostNetwork(n));
    }
    CNetworkAddressUtil util;
};

TEST_F(EchoTest, TheRegisteredServersAnswer) {
    ASSERT_TRUE(plat::net::registerSimulatedAgent("192.0.2.53", 40053));
    ASSERT_TRUE(plat::net::registerSimulatedAgent("198.51.100.67", 40067));
    // The first adapter's server stays silent for its 500 ms of the platform clock.
    netcomm::test::RunningManualClock clock;
    EXPECT_TRUE(util.VerifyDnsServer());
    EXPECT_TRUE(util.VerifyDhcpServer()) << "the second adapter's DHCP server answers";
    EXPECT_GE(util.ConnectToServer("192.0.2.53"), 20 + 8) << "an IP header and the ICMP reply";
}

TEST_F(EchoTest, AnUnregisteredServerGivesMinusOneAfter500Ms) {
    auto clock = std::make_shared<plat::ManualClock>();
    plat::setClock(clock);
    std::atomic<int> result{1};
    std::thread echo([&] { result = util.ConnectToServer("192.0.2.54"); });
    ASSERT_TRUE(plat::waitForBlockedTimedWaits(1));
    clock->advance(499);
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_EQ(result.load(), 1) << "still waiting";
    clock->advance(1);
    echo.join();
    EXPECT_EQ(result.load(), -1);
    plat::setClock(nullptr);
    takeError();
}

TEST_F(EchoTest, NoServersAnswerFalse) {
    plat::net::HostNetwork none;
    ASSERT_TRUE(plat::net::setHostNetwork(none));
    EXPECT_FALSE(util.VerifyDnsServer());
    EXPECT_FALSE(util.VerifyDhcpServer());
}

}  // namespace
