#include "loopback_peer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>

#include "win/plat_clock.h"

namespace netcomm::test {

LoopbackPeer::LoopbackPeer(const std::string& address, uint16_t port) {
    fd_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    ::inet_pton(AF_INET, address.c_str(), &a.sin_addr);
    socklen_t n = sizeof a;
    if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &n) != 0) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
        return;
    }
    port_ = ntohs(a.sin_port);
}

LoopbackPeer::~LoopbackPeer() {
    if (fd_ >= 0) ::close(fd_);
}

bool LoopbackPeer::sendTo(const std::string& address, uint16_t port, const std::string& bytes) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    if (::inet_pton(AF_INET, address.c_str(), &a.sin_addr) != 1) return false;
    return ::sendto(fd_, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&a), sizeof a) ==
           ssize_t(bytes.size());
}

bool LoopbackPeer::receive(std::string& bytes, uint16_t* fromPort, int realMs) {
    pollfd p{fd_, POLLIN, 0};
    if (::poll(&p, 1, realMs) != 1) return false;
    char buffer[65536];
    sockaddr_in a{};
    socklen_t n = sizeof a;
    const ssize_t got = ::recvfrom(fd_, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&a), &n);
    if (got < 0) return false;
    bytes.assign(buffer, size_t(got));
    if (fromPort) *fromPort = ntohs(a.sin_port);
    return true;
}

uint16_t freeUdpPort() {
    LoopbackPeer probe;
    return probe.port();
}

RunningManualClock::RunningManualClock(unsigned stepMs) {
    auto clock = std::make_shared<plat::ManualClock>();
    plat::setClock(clock);
    ticker_ = std::thread([this, clock, stepMs] {
        while (!stop_) {
            clock->advance(stepMs);
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    });
}

RunningManualClock::~RunningManualClock() {
    stop_ = true;
    ticker_.join();
    plat::setClock(nullptr);
}

}  // namespace netcomm::test
