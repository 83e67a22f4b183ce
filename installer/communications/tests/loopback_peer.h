// Test helper: a plain Linux UDP socket on loopback that plays the other end of netcomm's
// sockets, and a manual platform clock that moves on its own while a case runs. Kept apart from
// the Winsock headers, whose records share names with Linux's.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>

namespace netcomm::test {

class LoopbackPeer {
public:
    // Bound to `address` (a 127.x.x.x text) and `port` (0: a free one).
    explicit LoopbackPeer(const std::string& address = "127.0.0.1", uint16_t port = 0);
    ~LoopbackPeer();
    LoopbackPeer(const LoopbackPeer&) = delete;
    LoopbackPeer& operator=(const LoopbackPeer&) = delete;
    bool ok() const { return fd_ >= 0; }
    uint16_t port() const { return port_; }
    bool sendTo(const std::string& address, uint16_t port, const std::string& bytes);
    // One datagram within `realMs` of real time: its bytes and its sender's port; false when none.
    bool receive(std::string& bytes, uint16_t* fromPort = nullptr, int realMs = 2000);

private:
    int fd_ = -1;
    uint16_t port_ = 0;
};

// A UDP port of 127.0.0.1 that nothing holds now.
uint16_t freeUdpPort();

// Installs a manual platform clock that a thread moves on by `stepMs` every 200 µs of real
// time, so waits on the platform clock end without real seconds going by; the real clock is
// back when it is destroyed.
class RunningManualClock {
public:
    explicit RunningManualClock(unsigned stepMs = 20);
    ~RunningManualClock();

private:
    std::atomic<bool> stop_{false};
    std::thread ticker_;
};

}  // namespace netcomm::test
