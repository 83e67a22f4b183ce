// The UDP server set: a server per interface for at most five, one queue that keeps what came
// while nobody waited, and the stop of every thread.
#include <gtest/gtest.h>

#include <chrono>
#include <set>
#include <string>
#include <thread>

#include "UDPServer.h"
#include "loopback_peer.h"
#include "net/host_network.h"

namespace {

using netcomm::test::LoopbackPeer;
using netcomm::test::RunningManualClock;

void addInterface(CHostAttributesList& list, const std::string& address) {
    HostAttributes h;
    CopyFieldA(h.IPAddress, address.c_str());
    CopyFieldA(h.SubnetMask, "255.0.0.0");
    list.AddItem(&h);
}

// The next queued datagram within a few real seconds.
RecvFromInfo* nextQueued(CUDPServerSet& set) {
    for (int i = 0; i < 5000; ++i) {
        if (RecvFromInfo* d = set.Dequeue()) return d;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return nullptr;
}

TEST(UDPServerSet, SevenInterfacesGetFiveServers) {
    RunningManualClock clock;
    const uint16_t port = netcomm::test::freeUdpPort();
    CHostAttributesList interfaces;
    for (int i = 1; i <= 7; ++i) addInterface(interfaces, "127.0.0." + std::to_string(10 + i));
    CUDPServerSet set;
    ASSERT_EQ(set.Start(interfaces, port), 1);
    EXPECT_EQ(set.ServerCount(), 5u);
    LoopbackPeer peer;
    std::set<std::string> heard;
    for (int i = 1; i <= 7; ++i) ASSERT_TRUE(peer.sendTo("127.0.0." + std::to_string(10 + i), port, "beacon " + std::to_string(i)));
    for (int i = 0; i < 5; ++i) {
        RecvFromInfo* d = nextQueued(set);
        ASSERT_NE(d, nullptr);
        heard.insert(std::string(d->Data(), size_t(d->GetDataLength())));
        delete d;
    }
    EXPECT_EQ(heard, (std::set<std::string>{"beacon 1", "beacon 2", "beacon 3", "beacon 4", "beacon 5"}));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(set.Dequeue(), nullptr) << "the sixth and seventh interfaces have no server";
    set.StopAll();
    EXPECT_EQ(set.ServerCount(), 0u);
    EXPECT_EQ(WaitForSingleObject(set.StopDoneEvent(), 0), WAIT_OBJECT_0);
}

TEST(UDPServerSet, ADatagramQueuedWhileNobodyWaitsStaysUntilDequeued) {
    RunningManualClock clock;
    const uint16_t port = netcomm::test::freeUdpPort();
    CHostAttributesList interfaces;
    addInterface(interfaces, "127.0.0.21");
    addInterface(interfaces, "127.0.0.22");
    CUDPServerSet set;
    ASSERT_EQ(set.Start(interfaces, port), 1);
    LoopbackPeer peer;
    ASSERT_TRUE(peer.sendTo("127.0.0.22", port, "early"));
    // The server takes it into the queue on its own.
    RecvFromInfo* d = nullptr;
    for (int i = 0; i < 5000 && !d; ++i) {
        d = set.Dequeue();
        if (!d) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(std::string(d->Data(), 5), "early");
    delete d;

    // A datagram during a wait wakes it with the server's number; the queue keeps it.
    std::atomic<int> woke{-2};
    std::thread waiter([&] { woke = set.Wait(60000); });
    while (!set.IsWaiting()) std::this_thread::yield();
    ASSERT_TRUE(peer.sendTo("127.0.0.22", port, "during"));
    waiter.join();
    EXPECT_EQ(woke.load(), 2);
    d = set.Dequeue();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(std::string(d->Data(), 6), "during");
    delete d;

    ASSERT_TRUE(peer.sendTo("127.0.0.21", port, "cleared"));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    set.ClearQueue();
    EXPECT_EQ(set.Dequeue(), nullptr);

    EXPECT_EQ(set.Wait(1000), -1) << "nothing within the time limit";
    set.WakeUp();
    EXPECT_EQ(set.Wait(60000), 0);
    set.Cancel();
    EXPECT_EQ(set.Wait(60000), 0);
    EXPECT_EQ(set.ServerCount(), 0u) << "a cancel stops the servers";
    EXPECT_EQ(set.Wait(60000), 0) << "no servers: at once";
}

TEST(UDPServerSet, ServersOnConfiguredAddressesHearWhatIsSentToTheirOwn) {
    RunningManualClock clock;
    const uint16_t port = netcomm::test::freeUdpPort();
    plat::net::HostNetwork settings;
    settings.interfaces = {{"192.168.1.20", "255.255.255.0", plat::net::kIfTypeEthernet, {}, {}},
                           {"192.168.2.20", "255.255.255.0", plat::net::kIfTypeEthernet, {}, {}}};
    ASSERT_TRUE(plat::net::setHostNetwork(settings));
    CHostAttributesList interfaces;
    addInterface(interfaces, "192.168.1.20");
    addInterface(interfaces, "192.168.2.20");
    CUDPServerSet set;
    ASSERT_EQ(set.Start(interfaces, port), 1);
    ASSERT_EQ(set.ServerCount(), 2u);
    // A device on the second subnet sends to the second address only.
    const std::string second = plat::net::interfaceLoopback("192.168.2.20");
    ASSERT_FALSE(second.empty());
    LoopbackPeer peer;
    ASSERT_TRUE(peer.sendTo(second, port, "beacon"));
    RecvFromInfo* d = nextQueued(set);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(std::string(d->Data(), size_t(d->GetDataLength())), "beacon");
    delete d;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(set.Dequeue(), nullptr) << "heard once, by its own server";
    set.StopAll();
}

TEST(UDPServerSet, NoInterfaceStartsNothing) {
    CHostAttributesList none;
    CUDPServerSet set;
    EXPECT_EQ(set.Start(none, 9), 0);
    EXPECT_EQ(set.Wait(0), 0);
}

}  // namespace
