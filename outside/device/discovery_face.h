// The simulated M714e's discovery face: a UDP socket on 127.0.0.1 registered in the host root
// under the device's address for UDP 1200. It answers a discovery request with the reply
// (magic, length, then the model, the address and the hardware address as length-prefixed
// texts) unless the request lists its address among those that have answered already.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace m714e::device {

// A UDP socket of the device's on 127.0.0.1, registered in the host root under `address` for
// `port`, so that what the PC sends there reaches it; -1 when either fails.
int registeredLoopbackSocket(const std::string& address, uint16_t port);

// The reply the face sends (also the beacon's format).
std::vector<uint8_t> discoveryReply(const std::string& model, const std::string& address, const std::string& mac);
// Whether a request lists `address` after its 15-byte header; false for no request.
bool requestLists(const uint8_t* data, size_t length, const std::string& address);
// What the face answers a datagram: the reply for a request that does not list `address`,
// nothing (empty) for any other datagram.
std::vector<uint8_t> discoveryAnswer(const uint8_t* data, size_t length, const std::string& model,
                                     const std::string& address, const std::string& mac);

class DiscoveryFace {
public:
    DiscoveryFace() = default;
    DiscoveryFace(const DiscoveryFace&) = delete;
    DiscoveryFace& operator=(const DiscoveryFace&) = delete;
    ~DiscoveryFace();
    // Binds and registers the face; false when either fails.
    bool start(const std::string& address, const std::string& model, const std::string& mac);
    int fd() const { return fd_; }
    // Reads one waiting datagram and answers it when it is a request that does not list us.
    void serve();
    // Sends the beacon (the reply) from the face's socket to the PC interface `pc`'s beacon
    // port (UDP 1201 as this machine serves it); false when none was sent.
    bool beacon(const std::string& pc);

private:
    int fd_ = -1;
    std::string address_, model_, mac_;
};

}  // namespace m714e::device
