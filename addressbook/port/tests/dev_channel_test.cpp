// bookport's command channel through the device command library to the device program, and to
// a device the test plays itself on the platform clock.
#include "dev_channel.h"
#include "device_engine.h"
#include "pab_packets.h"
#include "device_fixtures.h"
#include "sti_executor.h"

#include "win/plat_clock.h"

#include <gtest/gtest.h>

#include <linux/sockios.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/un.h>

#include <atomic>
#include <cstring>
#include <thread>

namespace {

using namespace abif;

struct Exchange {
    DWORD rc;
    size_t length;
};

Exchange lockQuery(CDevChannel& ch, size_t capacity = CPabData::kLockReplyCapacity) {
    std::vector<BYTE> req, reply(capacity);
    EXPECT_EQ(CPabData::MakeLockQuery(req), ABIF_OK);
    size_t len = 0;
    const DWORD rc = ch.ExecuteCommand(req.data(), req.size(), reply.data(), reply.size(), len);
    return {rc, len};
}

TEST(Channel, LibraryIsBoundLazilyFromTheWindowsDirectory) {
    m714e::test::removeDevtunnel();
    CStiLib lib;
    CDevChannel ch(lib);
    EXPECT_EQ(lockQuery(ch).rc, ABIF_E_NODEVLIB);
    m714e::test::installDevtunnel();
    m714e::test::SimDevice dev;
    dev.start();
    ASSERT_EQ(openDevice(lib), 0u);  // tried again after the failed load
    const Exchange x = lockQuery(ch);
    EXPECT_EQ(x.rc, ABIF_OK);
    EXPECT_EQ(x.length, 18u);
    EXPECT_EQ(lib.command(StiOpClose, nullptr), 0u);
}

TEST(Channel, DeviceAnswersBecomeResultCodes) {
    struct Case { const char* fault; DWORD rc; };
    const Case cases[] = {
        {"empty", ABIF_E_REPLY},          {"overlong", kStiFailure},          {"book-busy", 0x22000083},
        {"sense", kStiInvalidArg},        {"reserved", kStiInUse},            {"busy-wait", ABIF_OK},
    };
    m714e::test::installDevtunnel();
    for (const Case& c : cases) {
        m714e::test::SimDevice dev;
        dev.start({"--fault", c.fault});
        CStiLib lib;
        CDevChannel ch(lib);
        ASSERT_EQ(openDevice(lib), 0u);
        EXPECT_EQ(lockQuery(ch).rc, c.rc) << c.fault;
        EXPECT_EQ(lockQuery(ch).rc, ABIF_OK) << c.fault;  // the next exchange is in step
        EXPECT_EQ(lib.command(StiOpClose, nullptr), 0u);
    }
}

TEST(Channel, PasscodeAndCapacity) {
    m714e::test::installDevtunnel();
    m714e::test::SimDevice dev;
    dev.start({"--panel-passcode", "1234"});
    CStiLib lib;
    CDevChannel ch(lib);
    ASSERT_EQ(openDevice(lib), 0u);
    // The lock query needs no passcode; its answer must fit the room given.
    EXPECT_EQ(lockQuery(ch).rc, ABIF_OK);
    EXPECT_EQ(lockQuery(ch, 17).rc, kStiFailure);
    std::vector<BYTE> req, reply(CPabData::kLimitsReplyCapacity);
    size_t len = 0;
    for (WORD passcode : {WORD(0), WORD(4321)}) {
        ASSERT_EQ(CPabData::MakeLimitsQuery({passcode, PabLockPanel}, req), ABIF_OK);
        EXPECT_EQ(ch.ExecuteCommand(req.data(), req.size(), reply.data(), reply.size(), len), ABIF_E_PASSCODE);
    }
    ASSERT_EQ(CPabData::MakeLimitsQuery({1234, PabLockPanel}, req), ABIF_OK);
    ASSERT_EQ(ch.ExecuteCommand(req.data(), req.size(), reply.data(), reply.size(), len), ABIF_OK);
    PabDeviceLimits device;
    ASSERT_EQ(CPabData::ParseLimitsReply(reply.data(), len, device), ABIF_OK);
    EXPECT_EQ(device.maxFax, 200);
    EXPECT_EQ(lib.command(StiOpClose, nullptr), 0u);
}

// The device as the test plays it on the socket the library dials. The first command it gets
// is answered by a header announcing `length` bytes, which then come one at a time: once the
// library has taken a byte the platform clock moves 0.4 s and the next one goes. Commands on
// later connections get the simulated device's own answer.
class TricklingDevice {
public:
    TricklingDevice(plat::ManualClock& clock, DWORD length) : clock(clock), length(length) {
        std::filesystem::create_directories(m714e::device::deviceFolder());
        const auto path = m714e::device::socketPath();
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        std::strcpy(addr.sun_path, path.c_str());
        listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        ::unlink(path.c_str());
        EXPECT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
        EXPECT_EQ(::listen(listener, 4), 0);
        server = std::thread([this] { serve(); });
    }
    ~TricklingDevice() {
        stop = true;
        server.join();
        ::close(listener);
        ::unlink(m714e::device::socketPath().c_str());
    }
    int trickled() const { return sent.load(); }

private:
    void serve() {
        for (bool first = true; !stop;) {
            pollfd p{listener, POLLIN, 0};
            if (::poll(&p, 1, 20) <= 0) continue;
            const int c = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (c < 0) continue;
            answer(c, first);
            first = false;
            ::close(c);
        }
    }
    // Answers commands until the library hangs up.
    void answer(int c, bool trickle) {
        std::vector<BYTE> pending;
        BYTE buf[4096];
        for (ssize_t n; !stop && (n = ::recv(c, buf, sizeof buf, 0)) > 0;) {
            std::vector<BYTE> reply = engine.feed(pending, buf, size_t(n));
            if (reply.empty()) continue;
            if (!trickle) {
                if (::send(c, reply.data(), reply.size(), MSG_NOSIGNAL) != ssize_t(reply.size())) return;
                continue;
            }
            BYTE header[8] = {0, reply[1], 0, 0};
            stiPutBE32(header + 4, length);
            if (::send(c, header, 8, MSG_NOSIGNAL) != 8) return;
            for (DWORD i = 0; i < length; ++i) {
                const BYTE one = 0x5A;
                if (::send(c, &one, 1, MSG_NOSIGNAL) != 1) return;
                ++sent;
                if (!taken(c)) return;
                clock.advance(400);
            }
        }
    }
    // True once the library read everything sent; false when it hung up or never read.
    bool taken(int c) {
        for (int spin = 0; spin < 20000 && !stop; ++spin) {
            int queued = 0;
            if (::ioctl(c, SIOCOUTQ, &queued) != 0) return false;
            if (queued == 0) return true;
            std::this_thread::sleep_for(std::chrono::microseconds(250));
        }
        return false;
    }

    plat::ManualClock& clock;
    const DWORD length;
    m714e::device::Engine engine;
    int listener = -1;
    std::atomic<bool> stop{false};
    std::atomic<int> sent{0};
    std::thread server;
};

TEST(Channel, ATricklingDeviceEndsWithTheExchangesDeadlineAndLeavesTheLibraryFree) {
    auto clock = std::make_shared<plat::ManualClock>();
    plat::setClock(clock);
    m714e::test::installDevtunnel();
    {
        TricklingDevice device(*clock, 4096);
        CStiLib lib;
        CDevChannel ch(lib);
        ASSERT_EQ(openDevice(lib), 0u);
        ASSERT_EQ(lib.command(StiOpLock, nullptr), 0u);
        const uint64_t before = clock->monotonicNs() / 1000000;
        EXPECT_EQ(lockQuery(ch, 4096).rc, kStiFailure);
        const uint64_t elapsed = clock->monotonicNs() / 1000000 - before;
        EXPECT_GE(elapsed, kStiExchangeMs);
        EXPECT_LE(elapsed, kStiExchangeMs + 800);
        EXPECT_LT(device.trickled(), 24) << "the answer was given up at the deadline";
        // The library's lock is free at once and the channel starts afresh on a new connection.
        const Exchange next = lockQuery(ch);
        EXPECT_EQ(next.rc, ABIF_OK);
        EXPECT_EQ(next.length, 18u);
        EXPECT_EQ(lib.command(StiOpUnlock, nullptr), 0u);
        EXPECT_EQ(lib.command(StiOpClose, nullptr), 0u);
    }
    plat::setClock(nullptr);
}

}  // namespace
