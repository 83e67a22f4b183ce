// netservice's pieces below the exports: the message reader and the datagram rule, the queues
// with their bounded semaphores, and the sender thread.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ChannelMessage.h"
#include "ChannelQueue.h"
#include "ChannelObjects.h"
#include "WalkUpThreads.h"
#include "loopback_peer.h"
#include "net/simulated_agents.h"
#include "walkup_peer.h"

namespace {

using namespace netservice::test;
using WalkUpChannel::Subnet;

TEST(ChannelXml, ReadsTheAddressTypeAndStatusInTheirOrder) {
    const struct {
        const char* text;
        int result;
        uint32_t address;
        int type, status;
    } cases[] = {
        {"zanto<ipaddr>0xC000020A</ipaddr><type>0</type><model>M714e</model>", 0, 0xC000020A, 0, -1},
        {"<ipaddr>0xc000020a</ipaddr><type>2</type><status>2</status>", 0, 0xC000020A, 2, 2},
        {"<ipaddr>0x1</ipaddr><type>2</type>no status", 0, 1, 2, -1},
        {"<ipaddr>0x1</ipaddr><type>0</type><status>2</status>", 0, 1, 0, -1},
        {"<ipaddr>0x000000000C000020A</ipaddr><type>0</type>", 0, 0xC000020A, 0, -1},  // 19 characters
        {"<ipaddr>0x0000000000C000020A</ipaddr><type>0</type>", -1, 0, -1, -1},        // 20
        {"<ipaddr>0x1C000020A</ipaddr><type>0</type>", -1, 0, -1, -1},                   // beyond 32 bits
        {"<ipaddr>C000020A</ipaddr><type>0</type>", -1, 0, -1, -1},
        {"<ipaddr>0xC000020A", -1, 0, -1, -1},
        {"<ipaddr>0xC000020A</ipaddr><type>x</type>", -1, 0, -1, -1},
        {"<ipaddr>0xC000020A</ipaddr>\n<type>0</type>", -1, 0, -1, -1},
        {"<type>0</type><ipaddr>0x1</ipaddr>", -1, 0, -1, -1},
        {"no tag at all", -1, 0, -1, -1},
        {"<ipaddr>0xC000020A</ipaddr><type>", -1, 0, -1, -1},
    };
    for (const auto& c : cases) {
        uint32_t address = 0;
        int type = -1, status = -1;
        EXPECT_EQ(ParseChannelXml(c.text, &address, &type, &status), c.result) << c.text;
        EXPECT_EQ(address, c.address) << c.text;
        EXPECT_EQ(type, c.type) << c.text;
        EXPECT_EQ(status, c.status) << c.text;
    }
}

TEST(ChannelDatagram, TheInstallationChannelTakesOnlyItsSenderOnThePcsSubnets) {
    const std::vector<Subnet> subnets{{0xC0000232, 0xFFFFFF00}, {0x0A010005, 0xFFFF0000}};
    const struct {
        std::string datagram;
        uint32_t sender;
        int channel;
        bool taken;
    } cases[] = {
        {Query("192.0.2.10", "M714e"), 0xC000020A, 3, true},
        {Query("10.1.9.9", "M714e"), 0x0A010909, 3, true},
        {Query("192.0.2.10", "M714e"), 0xC000020B, 3, false},
        {Query("198.51.100.7", "M714e"), 0xC6336407, 3, false},
        {Query("192.0.2.50", "M714e"), 0xC0000232, 3, false},  // the PC itself
        {Query("192.0.2.10", "M714e"), 0xC000020A, 7, false},  // another channel's type
        {Datagram(7, "abc"), 0, 7, false},
        {Datagram(7, "abcd"), 0, 7, true},
        {Datagram(7, std::string("\0bcdefgh", 8)), 0, 7, true},
        {std::string("zan\0to\x07xyzw", 11), 0, 7, false},  // the text ends before the type
    };
    for (const auto& c : cases) {
        WString text;
        EXPECT_EQ(AcceptChannelDatagram(c.datagram.data(), int(c.datagram.size()), c.sender, c.channel, subnets, text),
                  c.taken)
            << Hex(c.datagram);
        if (c.taken) {
            const std::string cut(c.datagram.c_str());
            EXPECT_EQ(text, WString(cut.begin(), cut.end()));
        }
    }
}

RecvFromInfo* Record(int n) {
    RecvFromInfo* r = new RecvFromInfo;
    const std::string bytes = std::to_string(n);
    r->SetData(bytes.data(), int(bytes.size()));
    return r;
}

// Ten signals at most, yet every record reachable one satisfied wait at a time; a full queue
// takes no more, keeping what came first.
TEST(ZantoQueue, EveryRecordIsReachableAndAFullQueueKeepsWhatCameFirst) {
    CZantoQueue queue;
    ASSERT_TRUE(queue.IsReady());
    const int pushed = int(CZantoQueue::kMaxRecords) + 20;
    for (int n = 0; n < pushed; ++n) EXPECT_EQ(queue.Push(Record(n)), n < int(CZantoQueue::kMaxRecords)) << n;
    for (int n = 0; n < int(CZantoQueue::kMaxRecords); ++n) {
        ASSERT_EQ(WaitForSingleObject(queue.Semaphore(), 0), WAIT_OBJECT_0) << n;
        RecvFromInfo* r = queue.Pop();
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(std::string(r->Data(), size_t(r->GetDataLength())), std::to_string(n));
        delete r;
    }
    EXPECT_EQ(WaitForSingleObject(queue.Semaphore(), 0), WAIT_TIMEOUT);
    EXPECT_EQ(queue.GetSize(), 0u);
}

// What SendText queues once the sender is open but before its thread runs goes out in order.
TEST(UDPClient, ThreeAnswersQueuedBeforeTheSenderRunsGoOutInOrder) {
    netcomm::test::LoopbackPeer device;
    ASSERT_TRUE(device.ok());
    ASSERT_TRUE(plat::net::registerSimulatedService("192.0.2.10", WalkUpChannel::kPort, device.port()));
    NetService::CUDPClient sender;
    ASSERT_EQ(sender.Open("192.0.2.50"), 0);
    CInstallChannel channel(3, nullptr, nullptr);
    const std::vector<std::string> answers{"first", "second", "third"};
    for (const std::string& a : answers) {
        const WString wide(a.begin(), a.end());
        EXPECT_EQ(channel.SendText(WTEXT("192.0.2.10"), 200, wide.c_str(), 3000), 0);
    }
    ASSERT_TRUE(sender.Start());
    WaitForSingleObject(sender.StartedEvent(), INFINITE);
    for (const std::string& a : answers) {
        std::string got;
        ASSERT_TRUE(device.receive(got));
        EXPECT_EQ(got, a + '\0');
    }
    SetEvent(sender.StopEvent());
    WaitForSingleObject(sender.GetHandle(), INFINITE);
    EXPECT_EQ(SenderRegistry().GetSize(), 0u) << "the stopped sender's queue is gone";
}

// A text is cut to its limit less one; the address too.
TEST(UDPClient, TheAnswerIsCutToItsLimit) {
    netcomm::test::LoopbackPeer device;
    ASSERT_TRUE(plat::net::registerSimulatedService("192.0.2.10", WalkUpChannel::kPort, device.port()));
    NetService::CUDPClient sender;
    ASSERT_EQ(sender.Open(nullptr), 0);
    ASSERT_TRUE(sender.Start());
    CInstallChannel channel(3, nullptr, nullptr);
    EXPECT_EQ(channel.SendText(WTEXT("192.0.2.10"), 200, WTEXT("abcdefgh"), 5), 0);
    EXPECT_EQ(channel.SendText(WTEXT("192.0.2.10junk"), 11, WTEXT("x"), 5), 0);
    std::string got;
    ASSERT_TRUE(device.receive(got));
    EXPECT_EQ(got, std::string("abcd\0", 5));
    ASSERT_TRUE(device.receive(got));
    EXPECT_EQ(got, std::string("x\0", 2));
    SetEvent(sender.StopEvent());
    WaitForSingleObject(sender.GetHandle(), INFINITE);
}

}  // namespace
