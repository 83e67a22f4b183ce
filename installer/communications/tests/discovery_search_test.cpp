// The datagram search of a discovery: devices on loopback play the printers' discovery face
// (registered under their addresses for UDP 1200), answer a request unless it lists them, and
// the search collects one entry per device in key order, with BOOTP requests apart.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "DiscoveryDatagrams.h"
#include "NetworkDiscovery.h"
#include "loopback_peer.h"
#include "net/host_network.h"
#include "net/simulated_agents.h"

namespace {

using netcomm::test::LoopbackPeer;
using netcomm::test::RunningManualClock;

constexpr char kPcAddress[] = "192.168.1.20";
constexpr char kPcMask[] = "255.255.255.0";

std::string narrow(const WCHAR* w) {
    std::string out;
    for (size_t i = 0; w[i]; ++i) out += char(w[i]);
    return out;
}

std::string withLength(const std::string& text) { return std::string(1, char(text.size())) + text; }

// A printer's discovery face: answers every request that does not list its address, with the
// reply given; keeps every request it got. `alsoFrom` sends one more datagram to the PC from
// another peer when the first request comes (an unconfigured device's BOOTP request).
class FakeDevice {
public:
    FakeDevice(std::string address, std::string reply, LoopbackPeer* alsoFrom = nullptr)
        : address_(std::move(address)), reply_(std::move(reply)), alsoFrom_(alsoFrom) {
        EXPECT_TRUE(plat::net::registerSimulatedService(address_, discovery::kDiscoveryPort, peer_.port()));
        thread_ = std::thread([this] { serve(); });
    }
    ~FakeDevice() {
        stop_ = true;
        thread_.join();
    }
    std::vector<std::string> requests() {
        std::lock_guard hold(lock_);
        return requests_;
    }

private:
    void serve() {
        const std::string pc = plat::net::interfaceLoopback(kPcAddress);
        while (!stop_) {
            std::string request;
            uint16_t from = 0;
            if (!peer_.receive(request, &from, 20)) continue;
            {
                std::lock_guard hold(lock_);
                requests_.push_back(request);
            }
            if (alsoFrom_ && requests().size() == 1) alsoFrom_->sendTo(pc, from, "bootp request");
            if (request.find(withLength(address_), 15) == std::string::npos) peer_.sendTo(pc, from, reply_);
        }
    }

    LoopbackPeer peer_;
    std::string address_, reply_;
    LoopbackPeer* alsoFrom_;
    std::atomic<bool> stop_{false};
    std::mutex lock_;
    std::vector<std::string> requests_;
    std::thread thread_;
};

std::string reply(const std::string& model, const std::string& address, const std::string& mac) {
    return std::string("vun\x01\0\0\0\0", 8) + withLength(model) + withLength(address) + withLength(mac);
}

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
    FakeDevice device("192.168.1.40", reply("M714e", "192.168.1.40", "00:11:22:33:44:55"));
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
    FakeDevice far("192.168.1.40", reply("M714e", "192.168.1.40", "00:11:22:33:44:55"), &unconfigured);
    // Its own address field is too short to be one: the sender's is taken.
    FakeDevice near("192.168.1.9", reply("M714e", "1.2.3.", "00:11:22:00:00:09"));
    CNetworkDiscovery search;
    ASSERT_TRUE(search.Initialize(nullptr));
    ASSERT_TRUE(search.LoadHostInterfaces());
    targetLocalSubnets(search);
    EXPECT_EQ(search.RunSearch(), 1);

    CReplyMap& replies = search.Replies();
    ASSERT_EQ(replies.GetSize(), 2u);
    // The key reads the address bytes as a little-endian number: .9 before .40.
    EXPECT_EQ(narrow(replies.GetItem(size_t(0))->printer->IPAddress), "192.168.1.9");
    EXPECT_EQ(narrow(replies.GetItem(size_t(0))->printer->Port), "192.168.1.9");
    EXPECT_EQ(narrow(replies.GetItem(size_t(1))->printer->IPAddress), "192.168.1.40");
    EXPECT_EQ(narrow(replies.GetItem(size_t(1))->printer->Model), "M714e");
    EXPECT_EQ(narrow(replies.GetItem(size_t(1))->printer->MACAddress), "00:11:22:33:44:55");
    EXPECT_EQ(search.Interfaces().GetItem(0)->Broadcast, NetOrderAddress(0xC0A801FF));

    // Try 0 lists nobody; tries 1 and 2 list both (in key order), and both stay silent.
    const std::vector<uint8_t> none = discovery::BuildRequest(0xC0A801FF, {});
    const std::vector<uint8_t> both = discovery::BuildRequest(0xC0A801FF, {0xC0A80109, 0xC0A80128});
    for (FakeDevice* device : {&far, &near}) {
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

}  // namespace
