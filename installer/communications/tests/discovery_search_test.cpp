// The datagram search of a discovery: devices on loopback play the printers' discovery face
// (registered under their addresses for UDP 1200), answer a request unless it lists them, and
// the search collects one entry per device in key order, with BOOTP requests apart.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "DiscoveryDatagrams.h"
#include "NetworkDiscovery.h"
#include "discovery_peer.h"
#include "loopback_peer.h"
#include "net/host_network.h"
#include "net/simulated_agents.h"
#include "wide_text.h"

namespace {

using netcomm::test::DiscoveryReply;
using netcomm::test::FakeDiscoveryDevice;
using netcomm::test::LoopbackPeer;
using netcomm::test::RunningManualClock;

constexpr char kPcAddress[] = "192.168.1.20";
constexpr char kPcMask[] = "255.255.255.0";

using netcomm::test::Narrow;

void configurePc(bool withInterface) {
    plat::net::HostNetwork settings;
    if (withInterface) settings.interfaces = {{kPcAddress, kPcMask, plat::net::kIfTypeEthernet, {2, 0, 0, 0, 0, 1}, {}}};
    ASSERT_TRUE(plat::net::setHostNetwork(settings));
}

// The local subnet of every interface, as the discovery owner fills it.
void targetLocalSubnets(CNetworkDiscovery& search) {
    for (size_t i = 0; i < search.Interfaces().GetSize(); ++i) {
        SearchInterface* at = search.Interfaces().GetItem(i);
        CopyField(at->TargetAddress, at->Address);
        CopyField(at->TargetMask, at->Mask);
    }
}

TEST(DiscoverySearch, APcWithoutInterfacesSendsNothing) {
    configurePc(false);
    FakeDiscoveryDevice device("192.168.1.40", DiscoveryReply("M714e", "192.168.1.40", "00:11:22:33:44:55"), kPcAddress);
    CNetworkDiscovery search;
    ASSERT_TRUE(search.Initialize(nullptr));
    EXPECT_FALSE(search.LoadHostInterfaces());
    EXPECT_EQ(search.RunSearch(), 0);
    EXPECT_EQ(search.Replies().GetSize(), 0u);
    EXPECT_TRUE(device.requests().empty());
}

TEST(DiscoverySearch, RepliersAreListedInLaterTriesAndKeptInKeyOrder) {
    configurePc(true);
    RunningManualClock clock(5);
    LoopbackPeer unconfigured;
    ASSERT_TRUE(plat::net::registerSimulatedService("0.0.0.0", 68, unconfigured.port()));
    FakeDiscoveryDevice far("192.168.1.40", DiscoveryReply("M714e", "192.168.1.40", "00:11:22:33:44:55"), kPcAddress,
                            &unconfigured);
    // Its own address field is too short to be one: the sender's is taken.
    FakeDiscoveryDevice near("192.168.1.9", DiscoveryReply("M714e", "1.2.3.", "00:11:22:00:00:09"), kPcAddress);
    CNetworkDiscovery search;
    ASSERT_TRUE(search.Initialize(nullptr));
    ASSERT_TRUE(search.LoadHostInterfaces());
    targetLocalSubnets(search);
    EXPECT_EQ(search.RunSearch(), 1);

    CReplyMap& replies = search.Replies();
    ASSERT_EQ(replies.GetSize(), 2u);
    // The key reads the address bytes as a little-endian number: .9 before .40.
    EXPECT_EQ(Narrow(replies.GetItem(size_t(0))->printer->IPAddress), "192.168.1.9");
    EXPECT_EQ(Narrow(replies.GetItem(size_t(0))->printer->Port), "192.168.1.9");
    EXPECT_EQ(Narrow(replies.GetItem(size_t(1))->printer->IPAddress), "192.168.1.40");
    EXPECT_EQ(Narrow(replies.GetItem(size_t(1))->printer->Model), "M714e");
    EXPECT_EQ(Narrow(replies.GetItem(size_t(1))->printer->MACAddress), "00:11:22:33:44:55");
    EXPECT_EQ(search.Interfaces().GetItem(0)->Broadcast, NetOrderAddress(0xC0A801FF));

    // Try 0 lists nobody; tries 1 and 2 list both (in key order), and both stay silent.
    const std::vector<uint8_t> none = discovery::BuildRequest(0xC0A801FF, {});
    const std::vector<uint8_t> both = discovery::BuildRequest(0xC0A801FF, {0xC0A80109, 0xC0A80128});
    for (FakeDiscoveryDevice* device : {&far, &near}) {
        const auto got = device->requests();
        ASSERT_EQ(got.size(), 3u);
        EXPECT_EQ(got[0], std::string(none.begin(), none.end()));
        EXPECT_EQ(got[1], std::string(both.begin(), both.end()));
        EXPECT_EQ(got[2], got[1]);
    }

    ASSERT_EQ(search.BootpRequests().GetSize(), 1u) << "the datagram from 0.0.0.0:68";
    NetworkPrinterInfo* bootp = search.BootpRequests().GetItem(0);
    EXPECT_EQ(std::string(bootp->reply->Data, size_t(bootp->reply->Length)), "bootp request");
    EXPECT_EQ(bootp->reply->Broadcast, NetOrderAddress(0xC0A801FF));
}

TEST(DiscoverySearch, TheSimulatedM714eIsFound) {
    configurePc(true);
    netcomm::test::SimulatedPrinter device("192.168.1.40", "00:11:22:00:44:55");
    RunningManualClock clock(5);
    CNetworkDiscovery search;
    ASSERT_TRUE(search.Initialize(nullptr));
    ASSERT_TRUE(search.LoadHostInterfaces());
    targetLocalSubnets(search);
    EXPECT_EQ(search.RunSearch(), 1);
    ASSERT_EQ(search.Replies().GetSize(), 1u);
    const CommunicationsLibrary::Printer* p = search.Replies().GetItem(size_t(0))->printer;
    EXPECT_EQ(Narrow(p->Model), "M714e");
    EXPECT_EQ(Narrow(p->IPAddress), "192.168.1.40");
    EXPECT_EQ(Narrow(p->MACAddress), "00:11:22:00:44:55");
}

TEST(DiscoverySearch, ASenderKeepsItsFirstEntry) {
    CNetworkDiscovery search;
    auto entry = [](const char* data, ULONG address, unsigned short port) {
        auto* e = new NetworkPrinterInfo;
        e->reply = new BroadCastReply(data, int(std::strlen(data)), 0);
        e->sender.sin_family = AF_INET;
        e->sender.sin_addr.s_addr = address;
        e->sender.sin_port = NetOrder16(port);
        return e;
    };
    search.Record(entry("first", NetOrderAddress(0xC0A80128), 1200));
    search.Record(entry("second", NetOrderAddress(0xC0A80128), 161));
    search.Record(entry("nowhere", 0, 67));
    search.Record(entry("unconfigured", 0, 68));
    ASSERT_EQ(search.Replies().GetSize(), 1u);
    EXPECT_STREQ(search.Replies().GetItem(CNetworkDiscovery::KeyOf(NetOrderAddress(0xC0A80128)))->reply->Data, "first");
    ASSERT_EQ(search.BootpRequests().GetSize(), 1u) << "0.0.0.0 from another port than 68 is dropped";
    EXPECT_STREQ(search.BootpRequests().GetItem(0)->reply->Data, "unconfigured");
}

}  // namespace
