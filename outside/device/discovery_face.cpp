// The face reads what the PC sends on loopback as plain bytes; a datagram that is no request
// (wrong magic, too short) gets no answer, as the device's firmware would give none.
#include "discovery_face.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>

#include "net/host_network.h"
#include "net/simulated_agents.h"

namespace m714e::device {
namespace {

constexpr uint16_t kDiscoveryPort = 1200;
constexpr uint16_t kBeaconPort = 1201;
constexpr size_t kRequestHeader = 15;
constexpr uint8_t kMagic[4] = {'v', 'u', 'n', 0x01};
constexpr size_t kMaxDatagram = 1472;

void appendText(std::vector<uint8_t>& out, const std::string& text) {
    out.push_back(uint8_t(text.size()));
    out.insert(out.end(), text.begin(), text.end());
}

}  // namespace

std::vector<uint8_t> discoveryReply(const std::string& model, const std::string& address, const std::string& mac) {
    std::vector<uint8_t> out(kMagic, kMagic + 4);
    out.resize(8);
    appendText(out, model);
    appendText(out, address);
    appendText(out, mac);
    const uint32_t n = uint32_t(out.size());
    for (int i = 0; i < 4; ++i) out[4 + size_t(i)] = uint8_t(n >> (24 - 8 * i));
    return out;
}

bool requestLists(const uint8_t* data, size_t length, const std::string& address) {
    if (!data || length < kRequestHeader) return false;
    for (size_t at = kRequestHeader; at < length;) {
        const size_t n = data[at];
        if (at + 1 + n > length) return false;
        if (std::string(reinterpret_cast<const char*>(data) + at + 1, n) == address) return true;
        at += 1 + n;
    }
    return false;
}

std::vector<uint8_t> discoveryAnswer(const uint8_t* data, size_t length, const std::string& model,
                                     const std::string& address, const std::string& mac) {
    if (!data || length < kRequestHeader || std::memcmp(data, kMagic, sizeof kMagic) != 0 ||
        requestLists(data, length, address))
        return {};
    return discoveryReply(model, address, mac);
}

DiscoveryFace::~DiscoveryFace() {
    if (fd_ >= 0) ::close(fd_);
}

int registeredLoopbackSocket(const std::string& address, uint16_t port) {
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof at;
    if (fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&at), sizeof at) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&at), &size) == 0 &&
        plat::net::registerSimulatedService(address, port, ntohs(at.sin_port)))
        return fd;
    if (fd >= 0) ::close(fd);
    return -1;
}

bool DiscoveryFace::start(const std::string& address, const std::string& model, const std::string& mac) {
    address_ = address, model_ = model, mac_ = mac;
    fd_ = registeredLoopbackSocket(address_, kDiscoveryPort);
    return fd_ >= 0;
}

void DiscoveryFace::serve() {
    uint8_t buffer[kMaxDatagram];
    sockaddr_in from{};
    socklen_t size = sizeof from;
    const ssize_t n = ::recvfrom(fd_, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &size);
    if (n <= 0) return;
    const std::vector<uint8_t> reply = discoveryAnswer(buffer, size_t(n), model_, address_, mac_);
    if (!reply.empty()) ::sendto(fd_, reply.data(), reply.size(), 0, reinterpret_cast<sockaddr*>(&from), size);
}

bool DiscoveryFace::beacon(const std::string& pc) {
    const std::string loopback = plat::net::interfaceLoopback(pc);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(plat::net::interfacePortServing(pc, kBeaconPort));
    if (fd_ < 0 || loopback.empty() || ::inet_pton(AF_INET, loopback.c_str(), &to.sin_addr) != 1) return false;
    const std::vector<uint8_t> datagram = discoveryReply(model_, address_, mac_);
    return ::sendto(fd_, datagram.data(), datagram.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to) ==
           ssize_t(datagram.size());
}

}  // namespace m714e::device
