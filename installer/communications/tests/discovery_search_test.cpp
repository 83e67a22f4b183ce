// The datagram search of a discovery: devices on loopback play the printers' discovery face
// (registered under their addresses for UDP 1200), answer a request unless it lists them, and
// the search collects one entry per device in key order, with BOOTP requests apart.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "BootpMessages.h"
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

// The shipped model's name, and one longer than a record keeps: the address and MAC after it are
// the device's either way.
TEST(DiscoverySearch, TheSimulatedM714eIsFound) {
    configurePc(true);
    for (const std::string& model : {std::string("M714e"), std::string(200, 'M')}) {
        SCOPED_TRACE(model.size());
        netcomm::test::SimulatedPrinter device("192.168.1.40", "00:11:22:00:44:55", model);
        RunningManualClock clock(5);
        CNetworkDiscovery search;
        ASSERT_TRUE(search.Initialize(nullptr));
        ASSERT_TRUE(search.LoadHostInterfaces());
        targetLocalSubnets(search);
        EXPECT_EQ(search.RunSearch(), 1);
        ASSERT_EQ(search.Replies().GetSize(), 1u);
        const CommunicationsLibrary::Printer* p = search.Replies().GetItem(size_t(0))->printer;
        EXPECT_EQ(Narrow(p->Model), model.substr(0, 63));
        EXPECT_EQ(Narrow(p->IPAddress), "192.168.1.40");
        EXPECT_EQ(Narrow(p->MACAddress), "00:11:22:00:44:55");
    }
}

// The PC's side of the exchange is a plain socket serving the interface's discovery port, where
// the installer hears BOOTP requests; the reply goes to 0.0.0.0:68 as the installer sends it.
TEST(DiscoverySearch, TheUnconfiguredSimulatedM714eAsksByBootpAndIsFoundAtTheAddressGiven) {
    configurePc(true);
    const std::string mac = "00:11:22:33:44:66";
    netcomm::test::SimulatedPrinter device("0.0.0.0", mac);
    ASSERT_EQ(device.Address(), "0.0.0.0");
    LoopbackPeer pc(plat::net::interfaceLoopback(kPcAddress));
    ASSERT_TRUE(plat::net::setInterfacePort(kPcAddress, 1200, pc.port()));
    ASSERT_TRUE(device.Bootp(kPcAddress));
    std::string datagram;
    uint16_t from = 0;
    ASSERT_TRUE(pc.receive(datagram, &from));
    plat::net::SimulatedAgent sender;
    ASSERT_TRUE(plat::net::simulatedEntryAt(from, sender));
    EXPECT_EQ(sender.address, "0.0.0.0");
    EXPECT_EQ(sender.service, 68);

    bootp::Request request;
    ASSERT_TRUE(bootp::ParseRequest(reinterpret_cast<const uint8_t*>(datagram.data()), datagram.size(), request));
    EXPECT_EQ(request.fixed.op, 1);
    EXPECT_TRUE(request.vendor);
    EXPECT_TRUE(request.identified);
    EXPECT_EQ(Narrow(request.model), "M714e");
    EXPECT_EQ(Narrow(request.hardwareAddress), mac);
    EXPECT_NE(Narrow(request.name), "");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(request.fixed.chaddr), 6), std::string("\x00\x11\x22\x33\x44\x66", 6));
    EXPECT_EQ(request.options.count(bootp::kVendorSpecific), 1u);

    const std::vector<plat::net::SimulatedAgent> client = plat::net::simulatedDestinationsFor("0.0.0.0", 68);
    ASSERT_EQ(client.size(), 1u);
    auto reply = [&](const bootp::Fixed& to, uint32_t yiaddr) {
        const std::vector<uint8_t> bytes = bootp::BuildReply(to, yiaddr, 0xC0A80114, {{bootp::kSubnetMask, {255, 255, 255, 0}}});
        ASSERT_TRUE(pc.sendTo("127.0.0.1", client[0].port, std::string(bytes.begin(), bytes.end())));
    };
    // Replies to another transaction or another client's hardware address are not ours.
    bootp::Fixed otherXid = request.fixed, otherClient = request.fixed;
    ++otherXid.xid;
    otherClient.chaddr[5] ^= 1;
    reply(otherXid, 0xC0A801DB);
    reply(otherClient, 0xC0A801DC);
    reply(request.fixed, 0xC0A801DA);
    std::string address;
    for (int i = 0; i < 500 && (address = device.Address()) == "0.0.0.0"; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(address, "192.168.1.218");
    EXPECT_FALSE(device.Bootp(kPcAddress)) << "it has an address now";

    ASSERT_TRUE(plat::net::setInterfacePort(kPcAddress, 1200, 0));
    RunningManualClock clock(5);
    CNetworkDiscovery search;
    ASSERT_TRUE(search.Initialize(nullptr));
    ASSERT_TRUE(search.LoadHostInterfaces());
    targetLocalSubnets(search);
    EXPECT_EQ(search.RunSearch(), 1);
    ASSERT_EQ(search.Replies().GetSize(), 1u);
    const CommunicationsLibrary::Printer* p = search.Replies().GetItem(size_t(0))->printer;
    EXPECT_EQ(Narrow(p->IPAddress), "192.168.1.218");
    EXPECT_EQ(Narrow(p->MACAddress), mac);
    EXPECT_EQ(search.BootpRequests().GetSize(), 0u);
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
