// Sockets bound to the PC's configured interface addresses: each is served on a loopback
// address of its own, so a datagram reaches the socket of the address it was sent to and no
// other, and senders and local names come back as the interface addresses; and a simulated
// device's service, reached at its address and port and answering from them.
#include <gtest/gtest.h>
#include <winsock2.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "net/host_network.h"
#include "net/simulated_agents.h"
#include "test_modules.h"
#include "win/plat_clock.h"

namespace {

constexpr char kFirst[] = "192.168.1.20";
constexpr char kSecond[] = "10.0.5.7";

class InterfaceSockets : public m714e::test::BoundModule {
protected:
    void SetUp() override {
        plat::net::HostNetwork settings;
        settings.interfaces = {{kFirst, "255.255.255.0", plat::net::kIfTypeEthernet, {}, {}},
                               {kSecond, "255.255.0.0", plat::net::kIfTypeEthernet, {}, {}}};
        ASSERT_TRUE(plat::net::setHostNetwork(settings));
        load(u"Ws2_32");
        bind(WSAStartup, "WSAStartup");
        bind(WSACleanup, "WSACleanup");
        bind(WSAGetLastError, "WSAGetLastError");
        bind(socket, "socket");
        bind(closesocket, "closesocket");
        bind(bindTo, "bind");
        bind(sendto, "sendto");
        bind(recvfrom, "recvfrom");
        bind(ioctlsocket, "ioctlsocket");
        bind(getsockname, "getsockname");
        WSADATA data;
        ASSERT_EQ(WSAStartup(MAKEWORD(2, 2), &data), 0);
    }
    void TearDown() override {
        for (SOCKET s : open_) closesocket(s);
        WSACleanup();
        BoundModule::TearDown();
    }

    static sockaddr_in endpoint(const std::string& dotted, uint16_t port) {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        unsigned b[4] = {};
        std::sscanf(dotted.c_str(), "%u.%u.%u.%u", &b[0], &b[1], &b[2], &b[3]);
        a.sin_addr.S_un.S_un_b = {BYTE(b[0]), BYTE(b[1]), BYTE(b[2]), BYTE(b[3])};
        a.sin_port = USHORT((port >> 8) | (port << 8));
        return a;
    }
    static std::string text(const sockaddr_in& a) {
        const auto& b = a.sin_addr.S_un.S_un_b;
        return std::to_string(b.s_b1) + "." + std::to_string(b.s_b2) + "." + std::to_string(b.s_b3) + "." +
               std::to_string(b.s_b4) + ":" + std::to_string(port(a));
    }
    static uint16_t port(const sockaddr_in& a) { return uint16_t((a.sin_port >> 8) | (a.sin_port << 8)); }

    // A non-blocking datagram socket bound to the address and port (0: any free one); its port.
    SOCKET bound(const std::string& address, uint16_t& at) {
        const SOCKET s = socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
        EXPECT_NE(s, INVALID_SOCKET);
        open_.push_back(s);
        ULONG on = 1;
        EXPECT_EQ(ioctlsocket(s, FIONBIO, &on), 0);
        const sockaddr_in a = endpoint(address, at);
        if (bindTo(s, reinterpret_cast<const sockaddr*>(&a), sizeof a) != 0) return INVALID_SOCKET;
        sockaddr_in local{};
        int n = sizeof local;
        EXPECT_EQ(getsockname(s, reinterpret_cast<sockaddr*>(&local), &n), 0);
        at = port(local);
        return s;
    }
    void send(SOCKET s, const std::string& to, uint16_t at, const std::string& bytes) {
        const sockaddr_in a = endpoint(to, at);
        EXPECT_EQ(sendto(s, bytes.data(), int(bytes.size()), 0, reinterpret_cast<const sockaddr*>(&a), sizeof a),
                  int(bytes.size()));
    }
    // What waits in the socket (loopback delivers within the send), with its sender; "" when
    // nothing does.
    std::string take(SOCKET s, std::string* from = nullptr) {
        char buffer[64];
        sockaddr_in sender{};
        int n = sizeof sender;
        const int got = recvfrom(s, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&sender), &n);
        if (got < 0) {
            EXPECT_EQ(WSAGetLastError(), WSAEWOULDBLOCK);
            return {};
        }
        if (from) *from = text(sender);
        return std::string(buffer, size_t(got));
    }

    PFN_WSAStartup WSAStartup = nullptr;
    PFN_WSACleanup WSACleanup = nullptr;
    PFN_WSAGetLastError WSAGetLastError = nullptr;
    PFN_socket socket = nullptr;
    PFN_closesocket closesocket = nullptr;
    PFN_bind bindTo = nullptr;
    PFN_sendto sendto = nullptr;
    PFN_recvfrom recvfrom = nullptr;
    PFN_ioctlsocket ioctlsocket = nullptr;
    PFN_getsockname getsockname = nullptr;
    PFN_connect connectTo = nullptr;
    std::vector<SOCKET> open_;
};

TEST_F(InterfaceSockets, EachInterfaceHearsOnlyWhatIsSentToItsAddress) {
    uint16_t port = 0, again = 0;
    const SOCKET first = bound(kFirst, port);
    ASSERT_NE(first, INVALID_SOCKET);
    again = port;
    const SOCKET second = bound(kSecond, again);
    ASSERT_NE(second, INVALID_SOCKET) << "the same port on another interface is free";
    uint16_t anyPort = 0;
    const SOCKET any = bound("0.0.0.0", anyPort);
    ASSERT_NE(any, INVALID_SOCKET);

    sockaddr_in local{};
    int n = sizeof local;
    ASSERT_EQ(getsockname(first, reinterpret_cast<sockaddr*>(&local), &n), 0);
    EXPECT_EQ(text(local), std::string(kFirst) + ":" + std::to_string(port));

    send(any, kFirst, port, "to the first");
    send(any, kSecond, port, "to the second");
    send(any, "192.168.1.21", port, "to nobody");
    send(any, "127.0.0.1", port, "to loopback");
    std::string from;
    EXPECT_EQ(take(first, &from), "to the first");
    EXPECT_EQ(from, "127.0.0.1:" + std::to_string(anyPort));
    EXPECT_EQ(take(first), "");
    EXPECT_EQ(take(second), "to the second");
    EXPECT_EQ(take(second), "");

    // An answer to the reported sender goes back to the interface socket it came from.
    send(second, kFirst, port, "from the second");
    EXPECT_EQ(take(first, &from), "from the second");
    EXPECT_EQ(from, std::string(kSecond) + ":" + std::to_string(port));
    send(first, from.substr(0, from.find(':')), port, "answer");
    EXPECT_EQ(take(second), "answer");
    EXPECT_EQ(take(any), "");
}

TEST_F(InterfaceSockets, ADeviceServiceIsReachedAtItsAddressAndAnswersFromIt) {
    uint16_t devicePort = 0, pcPort = 0;
    const SOCKET device = bound("127.0.0.1", devicePort);
    ASSERT_NE(device, INVALID_SOCKET);
    ASSERT_TRUE(plat::net::registerSimulatedService("192.0.2.10", 1200, devicePort));
    const SOCKET pc = bound(kFirst, pcPort);
    ASSERT_NE(pc, INVALID_SOCKET);
    send(pc, "192.0.2.10", 1200, "request");
    std::string from;
    EXPECT_EQ(take(device, &from), "request");
    EXPECT_EQ(from, std::string(kFirst) + ":" + std::to_string(pcPort));
    send(device, kFirst, pcPort, "reply");
    EXPECT_EQ(take(pc, &from), "reply");
    EXPECT_EQ(from, "192.0.2.10:1200");
    send(pc, "192.0.2.10", 1201, "no service there");
    EXPECT_EQ(take(device), "");
}

// Another test program with the same interfaces may hold the port on the interface's loopback
// address, and a privileged port is never asked of the system: both are served elsewhere.
TEST_F(InterfaceSockets, APrivilegedOrTakenPortIsServedElsewhereUnderItsOwnNumber) {
    const std::string loopback = plat::net::interfaceLoopback(kFirst);
    ASSERT_FALSE(loopback.empty());
    uint16_t taken = 0;
    const SOCKET squatter = bound(loopback, taken);
    ASSERT_NE(squatter, INVALID_SOCKET);
    for (uint16_t wellKnown : {uint16_t(67), taken}) {
        uint16_t port = wellKnown, senderPort = 0;
        const SOCKET server = bound(kFirst, port);
        ASSERT_NE(server, INVALID_SOCKET) << wellKnown;
        EXPECT_EQ(port, wellKnown) << "reported under its own number";
        const SOCKET sender = bound(kSecond, senderPort);
        send(sender, kFirst, wellKnown, "to the well-known port");
        std::string from;
        EXPECT_EQ(take(server, &from), "to the well-known port") << wellKnown;
        EXPECT_EQ(from, std::string(kSecond) + ":" + std::to_string(senderPort));
        send(server, kSecond, senderPort, "answer");
        EXPECT_EQ(take(sender, &from), "answer");
        EXPECT_EQ(from, std::string(kFirst) + ":" + std::to_string(wellKnown)) << "the answer's sender";
        EXPECT_EQ(take(squatter), "") << wellKnown;
    }
}

// A connect to an address nothing is registered for times out as Windows' does, on the platform
// clock; to a registered device's port without a listener it is refused at once.
TEST_F(InterfaceSockets, AStreamConnectTimesOutOnThePlatformClockOrIsRefused) {
    bind(connectTo, "connect");
    auto clock = std::make_shared<plat::ManualClock>();
    plat::setClock(clock);
    std::atomic<bool> stop{false};
    std::thread ticker([&] {
        while (!stop) {
            clock->advance(100);
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    });
    uint16_t unused = 0;
    ASSERT_NE(bound("127.0.0.1", unused), INVALID_SOCKET);  // a port no stream listens on
    ASSERT_TRUE(plat::net::registerSimulatedAgent("192.0.2.10", unused));
    const struct {
        const char* address;
        int error;
        bool waits;
    } cases[] = {{"192.0.2.99", WSAETIMEDOUT, true}, {"192.0.2.10", WSAECONNREFUSED, false}};
    for (const auto& c : cases) {
        const SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        ASSERT_NE(s, INVALID_SOCKET);
        open_.push_back(s);
        const sockaddr_in to = endpoint(c.address, 80);
        const DWORD start = GetTickCount();
        EXPECT_EQ(connectTo(s, reinterpret_cast<const sockaddr*>(&to), sizeof to), SOCKET_ERROR) << c.address;
        EXPECT_EQ(WSAGetLastError(), c.error) << c.address;
        if (c.waits) {
            EXPECT_GE(GetTickCount() - start, 21000u) << c.address;
        }
    }
    stop = true;
    ticker.join();
    plat::setClock(nullptr);
}

TEST_F(InterfaceSockets, AnAddressThatIsNoInterfaceCannotBeBound) {
    for (const char* address : {"192.168.1.21", "10.0.5.255", "192.0.2.10"}) {
        uint16_t port = 0;
        EXPECT_EQ(bound(address, port), INVALID_SOCKET) << address;
        EXPECT_EQ(WSAGetLastError(), WSAEADDRNOTAVAIL) << address;
    }
}

}  // namespace

// The walk-up port bound on any address: one socket a host root holds it (another bind finds it
// in use), it hears what is sent to an interface, to a subnet's broadcast or to loopback, and it
// is reported under its own number; closed, the port is free again.
TEST_F(InterfaceSockets, TheWalkUpPortOnAnyAddressIsHeldOnceAndHearsItsSubnets) {
    PFN_setsockopt setsockoptOf = nullptr;
    bind(setsockoptOf, "setsockopt");
    constexpr uint16_t kWalkUp = 1203;
    uint16_t port = kWalkUp;
    const SOCKET server = bound("0.0.0.0", port);
    ASSERT_NE(server, INVALID_SOCKET);
    EXPECT_EQ(port, kWalkUp) << "reported under its own number";
    uint16_t again = kWalkUp;
    EXPECT_EQ(bound("0.0.0.0", again), INVALID_SOCKET);
    EXPECT_EQ(WSAGetLastError(), WSAEADDRINUSE);

    uint16_t senderPort = 0;
    const SOCKET sender = bound(kSecond, senderPort);
    ASSERT_NE(sender, INVALID_SOCKET);
    const BOOL on = TRUE;
    ASSERT_EQ(setsockoptOf(sender, SOL_SOCKET, SO_BROADCAST, reinterpret_cast<const char*>(&on), sizeof on), 0);
    const struct {
        const char* to;
        const char* bytes;
        bool heard;
    } cases[] = {
        {kFirst, "to an interface", true},
        {"192.168.1.255", "to the first subnet", true},
        {"10.0.255.255", "to the second subnet", true},
        {"255.255.255.255", "to everyone", true},
        {"127.0.0.1", "on loopback", true},
        {"172.16.9.255", "to a subnet the PC is not on", false},
    };
    for (const auto& c : cases) {
        send(sender, c.to, kWalkUp, c.bytes);
        std::string from;
        EXPECT_EQ(take(server, &from), c.heard ? c.bytes : "") << c.to;
        if (c.heard) {
            EXPECT_EQ(from, std::string(kSecond) + ":" + std::to_string(senderPort)) << c.to;
        }
    }
    closesocket(server);
    std::erase(open_, server);
    uint16_t reopened = kWalkUp;
    EXPECT_NE(bound("0.0.0.0", reopened), INVALID_SOCKET) << "free again once closed";
}
