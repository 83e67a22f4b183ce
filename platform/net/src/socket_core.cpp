// Sockets on Linux with Windows' behaviour where callers rely on it: every socket is non-blocking
// underneath and its blocking waits poll on the platform clock, so a test's manual clock drives
// receive time-outs and select; every destination is mapped onto loopback first (winsock2.h).
#include "socket_core.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <set>
#include <memory>
#include <mutex>
#include <string>

#include "net/host_network.h"
#include "net/simulated_agents.h"
#include "win/plat_clock.h"

namespace plat::net::core {
namespace {

// Winsock's numbers, which this side answers in.
constexpr int kStream = 1, kDgram = 2, kRaw = 3;
constexpr int kIcmp = 1;
constexpr int kSolSocket = 0xffff;
constexpr int kReuseAddr = 0x0004, kBroadcast = 0x0020, kSndTimeo = 0x1005, kRcvTimeo = 0x1006, kSoError = 0x1007;
constexpr uint32_t kFionread = 0x4004667F, kFionbio = 0x8004667E;
constexpr int kMsgPeek = 0x2;
constexpr int kSnmpPort = 161;
constexpr uint16_t kFirstUnprivilegedPort = 1024;
// Windows' connect gives up after its SYN retransmissions: 3 + 6 + 12 seconds.
constexpr int64_t kConnectTimeoutMs = 21000;
constexpr int kIpv4HeaderBytes = 20;
// The ports a program binds on any address that this machine serves on a loopback port of their
// own (kept in the host root under the any address), so that programs of different host roots
// side by side each hold theirs: the walk-up channel's.
constexpr uint16_t kServedAnyPorts[] = {1203};
constexpr char kAnyAddress[] = "0.0.0.0";
enum : int {
    eAccess = 10013, eFault = 10014, eInval = 10022, eWouldBlock = 10035, eNotSock = 10038, eMsgSize = 10040,
    eProtoNoSupport = 10043, eAfNoSupport = 10047, eAddrInUse = 10048, eAddrNotAvail = 10049, eNetUnreach = 10051,
    eConnReset = 10054, eIsConn = 10056, eNotConn = 10057, eTimedOut = 10060, eConnRefused = 10061,
    eHostUnreach = 10065,
};

int fromErrno(int e) {
    switch (e) {
    case EAGAIN: return eWouldBlock;
    case EACCES:
    case EPERM: return eAccess;
    case EFAULT: return eFault;
    case EMSGSIZE: return eMsgSize;
    case EADDRINUSE: return eAddrInUse;
    case EADDRNOTAVAIL: return eAddrNotAvail;
    case ENETUNREACH: return eNetUnreach;
    case ECONNRESET: return eConnReset;
    case EISCONN: return eIsConn;
    case ENOTCONN: return eNotConn;
    case ETIMEDOUT: return eTimedOut;
    case ECONNREFUSED: return eConnRefused;
    case EHOSTUNREACH: return eHostUnreach;
    case EAFNOSUPPORT: return eAfNoSupport;
    case EPROTONOSUPPORT: return eProtoNoSupport;
    default: return eInval;
    }
}

struct Socket {
    int fd = -1;
    int type = 0;
    bool icmp = false;
    bool rawIcmp = false;  // a raw socket stands in: its datagrams carry their IP header already
    bool broadcast = false;
    bool nonBlocking = false;
    uint32_t sendTimeoutMs = 0, receiveTimeoutMs = 0;  // 0: none
    bool connected = false;
    bool connectedSilent = false;  // connected to an address that nothing answers
    sockaddr_in peer{};
    // Bound to an interface address whose port is served on another loopback port.
    std::string servedAddress;
    uint16_t servedPort = 0, actualPort = 0;
};

std::mutex g_lock;
std::map<Handle, std::shared_ptr<Socket>> g_sockets;
// The echo identifiers this process's ICMP sockets sent: a raw socket of the machine sees every
// echo answer on loopback, and hands on only those to this process's requests.
std::set<uint16_t> g_echoIds;
Handle g_next = 0x100;

std::shared_ptr<Socket> find(Handle s, int& err) {
    std::lock_guard hold(g_lock);
    auto it = g_sockets.find(s);
    if (it == g_sockets.end()) {
        err = eNotSock;
        return nullptr;
    }
    return it->second;
}

std::string dotted(const uint8_t a[4]) {
    return std::to_string(a[0]) + "." + std::to_string(a[1]) + "." + std::to_string(a[2]) + "." + std::to_string(a[3]);
}

sockaddr_in loopback(uint8_t last, uint16_t port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(0x7F000000u | last);
    a.sin_port = htons(port);
    return a;
}

sockaddr_in toLinux(const Endpoint& e) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    std::memcpy(&a.sin_addr.s_addr, e.address, 4);
    a.sin_port = htons(e.port);
    return a;
}

// The loopback address a configured interface of the PC is served on; false for any other.
bool interfaceServedAt(const Endpoint& e, sockaddr_in& at) {
    Endpoint mapped;
    if (!parseDottedIPv4(interfaceLoopback(dotted(e.address)), mapped.address)) return false;
    mapped.port = e.port;
    at = toLinux(mapped);
    return true;
}

// A loopback endpoint as the caller sees it: an interface's loopback address stands for the
// interface address.
void reportInterface(Endpoint& e) {
    if (e.address[0] != 127) return;
    uint8_t address[4];
    const std::string served = interfaceOfLoopback(dotted(e.address));
    if (!parseDottedIPv4(served, address)) return;
    std::memcpy(e.address, address, 4);
    e.port = interfacePortServed(served, e.port);
}

bool isLoopback(const Endpoint& e) { return e.address[0] == 127; }
bool isBroadcast(const Endpoint& e) { return e.address[3] == 255; }

bool servedOnAny(uint16_t port) {
    return std::find(std::begin(kServedAnyPorts), std::end(kServedAnyPorts), port) != std::end(kServedAnyPorts);
}

// The loopback port a socket bound on any address to a served port listens on; 0 when none does.
uint16_t anyPortServing(uint16_t port) {
    if (!servedOnAny(port)) return 0;
    const uint16_t actual = interfacePortServing(kAnyAddress, port);
    return actual == port ? 0 : actual;
}

// Whether a datagram to `to` reaches a socket of this PC bound on any address: sent to loopback,
// to one of the PC's interfaces, or to the limited broadcast or that of one of its subnets.
bool reachesAnyAddress(const Endpoint& to) {
    if (isLoopback(to) || !interfaceLoopback(dotted(to.address)).empty()) return true;
    if (!isBroadcast(to)) return false;
    const uint32_t target = uint32_t(to.address[0]) << 24 | uint32_t(to.address[1]) << 16 |
                            uint32_t(to.address[2]) << 8 | to.address[3];
    if (target == 0xFFFFFFFFu) return true;
    for (const HostInterface& i : hostNetwork().interfaces) {
        uint8_t a[4], m[4];
        if (!parseDottedIPv4(i.address, a) || !parseDottedIPv4(i.mask, m)) continue;
        const uint32_t address = uint32_t(a[0]) << 24 | uint32_t(a[1]) << 16 | uint32_t(a[2]) << 8 | a[3];
        const uint32_t mask = uint32_t(m[0]) << 24 | uint32_t(m[1]) << 16 | uint32_t(m[2]) << 8 | m[3];
        if ((address | ~mask) == target) return true;
    }
    return false;
}

// Where a datagram to `to` goes on this machine: loopback as it is, a registered device's
// address to its agent, a broadcast to every registered agent, one of the PC's configured
// interfaces to its own loopback address, anything else nowhere.
std::vector<sockaddr_in> destinations(const Endpoint& to, bool icmp) {
    const uint16_t anyServed = icmp ? 0 : anyPortServing(to.port);
    if (isLoopback(to)) return {anyServed ? loopback(1, anyServed) : toLinux(to)};
    std::vector<sockaddr_in> out;
    if (icmp) {
        out.assign(simulatedAgentsFor(dotted(to.address)).size(), loopback(1, 0));
    } else {
        for (const SimulatedAgent& a : simulatedDestinationsFor(dotted(to.address), to.port))
            out.push_back(loopback(1, a.port));
    }
    sockaddr_in own;
    if (out.empty() && !isBroadcast(to) && interfaceServedAt(to, own)) {
        own.sin_port = icmp ? 0 : htons(interfacePortServing(dotted(to.address), to.port));
        // Nothing bound to the interface's own port: a socket bound on any address takes it.
        if (anyServed && interfacePortServing(dotted(to.address), to.port) == to.port) own = loopback(1, anyServed);
        out.push_back(own);
    } else if (anyServed && isBroadcast(to) && reachesAnyAddress(to)) {
        out.push_back(loopback(1, anyServed));
    }
    return out;
}

// The sender as the caller sees it: a device's loopback port stands for its address and the
// port it stands for (the devices listen on 127.0.0.1), an interface's loopback address for the
// interface.
Endpoint reported(const sockaddr_in& from) {
    Endpoint e;
    std::memcpy(e.address, &from.sin_addr.s_addr, 4);
    e.port = ntohs(from.sin_port);
    const uint8_t devices[4] = {127, 0, 0, 1};
    if (std::memcmp(e.address, devices, 4) == 0 && e.port != 0) {
        SimulatedAgent entry;
        if (simulatedEntryAt(e.port, entry) && parseDottedIPv4(entry.address, e.address))
            e.port = entry.service ? entry.service : kSnmpPort;
        return e;
    }
    reportInterface(e);
    return e;
}

// Waits on the platform clock until one of the descriptors is ready; the poll results stay in
// `fds`. Returns the ready count, 0 at the deadline (timeoutMs < 0: none).
int waitReady(std::vector<pollfd>& fds, int64_t timeoutMs) {
    Clock& clock = currentClock();
    const uint64_t start = clock.monotonicNs();
    std::unique_ptr<BlockedTimedWait> counted;
    for (;;) {
        for (auto& f : fds) f.revents = 0;
        int slice = 0;
        if (timeoutMs != 0) {
            slice = 50;
            if (timeoutMs > 0) {
                const uint64_t elapsedMs = (clock.monotonicNs() - start) / 1000000;
                if (elapsedMs >= uint64_t(timeoutMs)) slice = 0;
                else if (!clock.isManual()) slice = int(std::min<uint64_t>(50, uint64_t(timeoutMs) - elapsedMs));
            }
            if (clock.isManual()) slice = std::min(slice, 2);
        }
        const int n = ::poll(fds.data(), fds.size(), slice);
        if (n > 0) return n;
        if (n < 0 && errno != EINTR) return -1;
        if (timeoutMs == 0) return 0;
        if (timeoutMs > 0) {
            if ((clock.monotonicNs() - start) / 1000000 >= uint64_t(timeoutMs)) return 0;
            if (!counted) counted = std::make_unique<BlockedTimedWait>();
        }
    }
}

// Blocks until the socket is ready for `events` within its time-out; false with the error.
bool waitFor(const Socket& s, short events, uint32_t timeoutMs, int& err) {
    if (s.nonBlocking) return true;
    std::vector<pollfd> fds{{s.fd, events, 0}};
    const int n = waitReady(fds, timeoutMs ? int64_t(timeoutMs) : -1);
    if (n > 0) return true;
    err = n == 0 ? eTimedOut : fromErrno(errno);
    return false;
}

}  // namespace

Handle open(int family, int type, int protocol, int& err) {
    if (family != 2) {
        err = eAfNoSupport;
        return Handle(-1);
    }
    auto s = std::make_shared<Socket>();
    int linuxType = 0, linuxProtocol = 0;
    if (type == kDgram && (protocol == 0 || protocol == IPPROTO_UDP)) linuxType = SOCK_DGRAM;
    else if (type == kStream && (protocol == 0 || protocol == IPPROTO_TCP)) linuxType = SOCK_STREAM;
    else if (type == kRaw && protocol == kIcmp) {
        // Echo requests only: the kernel's ICMP datagram socket, never a raw one.
        linuxType = SOCK_DGRAM, linuxProtocol = IPPROTO_ICMP, s->icmp = true;
    } else {
        err = eProtoNoSupport;
        return Handle(-1);
    }
    s->fd = ::socket(AF_INET, linuxType | SOCK_NONBLOCK | SOCK_CLOEXEC, linuxProtocol);
    if (s->fd < 0 && s->icmp && (errno == EACCES || errno == EPERM)) {
        // Where the kernel allows no ICMP datagram sockets to this group, a raw one bound to
        // loopback (it needs the rights Windows wants for raw sockets too).
        s->fd = ::socket(AF_INET, SOCK_RAW | SOCK_NONBLOCK | SOCK_CLOEXEC, IPPROTO_ICMP);
        s->rawIcmp = s->fd >= 0;
        sockaddr_in lo = loopback(1, 0);
        if (s->rawIcmp && ::bind(s->fd, reinterpret_cast<sockaddr*>(&lo), sizeof lo) != 0) {
            ::close(s->fd);
            s->fd = -1;
        }
    }
    if (s->fd < 0) {
        err = fromErrno(errno);
        return Handle(-1);
    }
    s->type = type;
    std::lock_guard hold(g_lock);
    const Handle h = g_next++;
    g_sockets[h] = s;
    return h;
}

int close(Handle h, int& err) {
    std::shared_ptr<Socket> s;
    {
        std::lock_guard hold(g_lock);
        auto it = g_sockets.find(h);
        if (it == g_sockets.end()) {
            err = eNotSock;
            return -1;
        }
        s = it->second;
        g_sockets.erase(it);
    }
    ::close(s->fd);
    if (s->servedPort && interfacePortServing(s->servedAddress, s->servedPort) == s->actualPort)
        setInterfacePort(s->servedAddress, s->servedPort, 0);
    return 0;
}

namespace {

// A served port on any address: the loopback port the host root names for it when that one is
// free again (its holder closed it or was killed), else a new one; held, the port is in use.
int bindServedAny(Socket& s, uint16_t port, int& err) {
    const uint16_t recorded = anyPortServing(port);
    sockaddr_in a = loopback(1, recorded);
    if (::bind(s.fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        err = fromErrno(errno);
        return -1;
    }
    socklen_t n = sizeof a;
    ::getsockname(s.fd, reinterpret_cast<sockaddr*>(&a), &n);
    s.servedAddress = kAnyAddress;
    s.servedPort = port;
    s.actualPort = ntohs(a.sin_port);
    if (s.actualPort != recorded) setInterfacePort(s.servedAddress, port, s.actualPort);
    return 0;
}

}  // namespace

int bind(Handle h, const Endpoint& at, int& err) {
    auto s = find(h, err);
    if (!s) return -1;
    const bool any = !at.address[0] && !at.address[1] && !at.address[2] && !at.address[3];
    if (any && servedOnAny(at.port) && !s->rawIcmp) return bindServedAny(*s, at.port, err);
    sockaddr_in a = any ? loopback(1, at.port) : toLinux(at);
    if (!any && !isLoopback(at) && !interfaceServedAt(at, a)) {
        err = eAddrNotAvail;
        return -1;
    }
    // The raw stand-in for an ICMP socket is bound to loopback from the start.
    if (s->rawIcmp) return 0;
    const bool served = !any && !isLoopback(at);
    // An interface's privileged or taken port is served on another port of its loopback address.
    const bool privileged = served && at.port != 0 && at.port < kFirstUnprivilegedPort;
    if (privileged) a.sin_port = 0;
    int result = ::bind(s->fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    bool remapped = privileged;
    if (result != 0 && errno == EADDRINUSE && served && at.port != 0) {
        a.sin_port = 0;
        result = ::bind(s->fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
        remapped = true;
    }
    if (result != 0) {
        err = fromErrno(errno);
        return -1;
    }
    if (remapped) {
        socklen_t n = sizeof a;
        ::getsockname(s->fd, reinterpret_cast<sockaddr*>(&a), &n);
        s->servedAddress = dotted(at.address);
        s->servedPort = at.port;
        s->actualPort = ntohs(a.sin_port);
        setInterfacePort(s->servedAddress, s->servedPort, s->actualPort);
    }
    return 0;
}

int connect(Handle h, const Endpoint& to, int& err) {
    auto s = find(h, err);
    if (!s) return -1;
    const auto where = destinations(to, s->icmp);
    if (s->type != kStream) {
        // A datagram socket only remembers its destination; an unanswering one swallows sends.
        s->connected = true;
        s->connectedSilent = where.empty();
        if (!where.empty()) {
            s->peer = where.front();
            if (::connect(s->fd, reinterpret_cast<const sockaddr*>(&s->peer), sizeof s->peer) != 0) {
                err = fromErrno(errno);
                return -1;
            }
        }
        return 0;
    }
    if (where.size() != 1) {
        // Nothing answers the handshake: the connect times out as Windows' does, on the
        // platform clock; a non-blocking one stays pending and never becomes writable.
        s->connectedSilent = true;
        if (s->nonBlocking) {
            err = eWouldBlock;
            return -1;
        }
        std::vector<pollfd> none;
        waitReady(none, kConnectTimeoutMs);
        err = eTimedOut;
        return -1;
    }
    s->peer = where.front();
    if (::connect(s->fd, reinterpret_cast<const sockaddr*>(&s->peer), sizeof s->peer) == 0) return s->connected = true, 0;
    if (errno != EINPROGRESS) {
        err = fromErrno(errno);
        return -1;
    }
    if (!waitFor(*s, POLLOUT, s->sendTimeoutMs, err)) return -1;
    int soError = 0;
    socklen_t n = sizeof soError;
    ::getsockopt(s->fd, SOL_SOCKET, SO_ERROR, &soError, &n);
    if (soError) {
        err = fromErrno(soError);
        return -1;
    }
    s->connected = true;
    return 0;
}

int listen(Handle h, int backlog, int& err) {
    auto s = find(h, err);
    if (!s) return -1;
    if (::listen(s->fd, backlog) != 0) {
        err = fromErrno(errno);
        return -1;
    }
    return 0;
}

int sendTo(Handle h, const void* data, int length, int flags, const Endpoint* to, int& err) {
    auto s = find(h, err);
    if (!s) return -1;
    if (length < 0 || (length > 0 && !data)) {
        err = eFault;
        return -1;
    }
    (void)flags;
    if (!to) {
        if (!s->connected) {
            err = eNotConn;
            return -1;
        }
        if (s->connectedSilent) return length;
        if (!waitFor(*s, POLLOUT, s->sendTimeoutMs, err)) return -1;
        const ssize_t n = ::send(s->fd, data, size_t(length), MSG_NOSIGNAL);
        if (n < 0) {
            err = fromErrno(errno);
            return -1;
        }
        return int(n);
    }
    if (s->icmp && length >= 8) {
        const auto* bytes = static_cast<const uint8_t*>(data);
        std::lock_guard hold(g_lock);
        g_echoIds.insert(uint16_t(bytes[4] << 8 | bytes[5]));
    }
    if (isBroadcast(*to) && !isLoopback(*to) && !s->broadcast) {
        err = eAccess;
        return -1;
    }
    for (sockaddr_in a : destinations(*to, s->icmp)) {
        if (!waitFor(*s, POLLOUT, s->sendTimeoutMs, err)) return -1;
        if (::sendto(s->fd, data, size_t(length), MSG_NOSIGNAL, reinterpret_cast<sockaddr*>(&a), sizeof a) < 0) {
            // One device that is gone does not stop a broadcast to the others.
            if (isBroadcast(*to)) continue;
            err = fromErrno(errno);
            return -1;
        }
    }
    return length;
}

int recvFrom(Handle h, void* data, int length, int flags, Endpoint* from, int& err) {
    auto s = find(h, err);
    if (!s) return -1;
    if (length < 0 || (length > 0 && !data)) {
        err = eFault;
        return -1;
    }
    if (s->connectedSilent) {
        // Nothing ever answers: the wait runs out (or a non-blocking socket has nothing).
        std::vector<pollfd> none;
        if (!s->nonBlocking) waitReady(none, s->receiveTimeoutMs ? int64_t(s->receiveTimeoutMs) : -1);
        err = s->nonBlocking ? eWouldBlock : eTimedOut;
        return -1;
    }
    // Windows' raw ICMP sockets hand over the IP header too; the kernel's datagram socket does
    // not, so a plain header is put in front.
    const int header = s->icmp && !s->rawIcmp ? kIpv4HeaderBytes : 0;
    std::vector<uint8_t> buffer(size_t(std::max(length - header, 0)) + 1);
    sockaddr_in a{};
    ssize_t got = -1;
    // One deadline for the whole read: a datagram dropped below does not start the wait again.
    Clock& clock = currentClock();
    const uint64_t start = clock.monotonicNs();
    for (;;) {
        uint32_t remaining = s->receiveTimeoutMs;
        if (remaining) {
            const uint64_t elapsed = (clock.monotonicNs() - start) / 1000000;
            if (elapsed >= remaining) {
                err = eTimedOut;
                return -1;
            }
            remaining -= uint32_t(elapsed);
        }
        if (!waitFor(*s, POLLIN, remaining, err)) return -1;
        socklen_t n = sizeof a;
        const int linuxFlags = MSG_TRUNC | MSG_DONTWAIT | ((flags & kMsgPeek) ? MSG_PEEK : 0);
        got = ::recvfrom(s->fd, buffer.data(), buffer.size() - 1, linuxFlags, reinterpret_cast<sockaddr*>(&a), &n);
        if (got < 0 && errno == EAGAIN && !s->nonBlocking) continue;
        if (got < 0) {
            err = fromErrno(errno);
            return -1;
        }
        // A raw socket also sees the echo requests sent on loopback and the answers to other
        // processes' requests; only answers to this process's requests count.
        if (s->rawIcmp) {
            const size_t ihl = size_t(buffer[0] & 0x0F) * 4;
            bool ours = false;
            if (got > 0 && ihl + 8 <= size_t(got) && ihl + 8 <= buffer.size() - 1 && buffer[ihl] == 0) {
                const uint16_t id = uint16_t(buffer[ihl + 4] << 8 | buffer[ihl + 5]);
                std::lock_guard hold(g_lock);
                ours = g_echoIds.count(id) != 0;
            }
            if (!ours) {
                if (flags & kMsgPeek) ::recv(s->fd, buffer.data(), 1, MSG_DONTWAIT);
                continue;
            }
        }
        break;
    }
    const Endpoint sender = reported(a);
    if (from) *from = sender;
    const size_t whole = size_t(got) + size_t(header);
    std::vector<uint8_t> datagram(whole);
    if (header) {
        datagram[0] = 0x45;
        datagram[2] = uint8_t(whole >> 8), datagram[3] = uint8_t(whole);
        datagram[8] = 64, datagram[9] = uint8_t(kIcmp);
        std::memcpy(&datagram[12], sender.address, 4);
        std::memcpy(&datagram[16], sender.address, 4);
    }
    const size_t payload = std::min(size_t(got), buffer.size() - 1);
    if (payload) std::memcpy(datagram.data() + header, buffer.data(), payload);
    const size_t kept = std::min(whole, size_t(length));
    if (kept) std::memcpy(data, datagram.data(), kept);
    if (whole > size_t(length)) {
        // Windows fills the buffer with the datagram's start and reports it too long.
        err = eMsgSize;
        return -1;
    }
    return int(whole);
}

int setOption(Handle h, int level, int name, const void* value, int length, int& err) {
    auto s = find(h, err);
    if (!s) return -1;
    if (!value || length < int(sizeof(uint32_t))) {
        err = eFault;
        return -1;
    }
    uint32_t v = 0;
    std::memcpy(&v, value, sizeof v);
    if (level != kSolSocket) {
        err = eInval;
        return -1;
    }
    switch (name) {
    case kBroadcast: s->broadcast = v != 0; return 0;
    case kSndTimeo: s->sendTimeoutMs = v; return 0;
    case kRcvTimeo: s->receiveTimeoutMs = v; return 0;
    case kReuseAddr: {
        const int on = v != 0;
        if (::setsockopt(s->fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) != 0) {
            err = fromErrno(errno);
            return -1;
        }
        return 0;
    }
    default: err = eInval; return -1;
    }
}

int getOption(Handle h, int level, int name, void* value, int* length, int& err) {
    auto s = find(h, err);
    if (!s) return -1;
    if (!value || !length || *length < int(sizeof(uint32_t))) {
        err = eFault;
        return -1;
    }
    uint32_t v = 0;
    if (level != kSolSocket) {
        err = eInval;
        return -1;
    }
    switch (name) {
    case kBroadcast: v = s->broadcast; break;
    case kSndTimeo: v = s->sendTimeoutMs; break;
    case kRcvTimeo: v = s->receiveTimeoutMs; break;
    case kSoError: {
        int e = 0;
        socklen_t n = sizeof e;
        ::getsockopt(s->fd, SOL_SOCKET, SO_ERROR, &e, &n);
        v = e ? uint32_t(fromErrno(e)) : 0;
        break;
    }
    default: err = eInval; return -1;
    }
    std::memcpy(value, &v, sizeof v);
    *length = sizeof v;
    return 0;
}

int control(Handle h, uint32_t command, uint32_t* argument, int& err) {
    auto s = find(h, err);
    if (!s) return -1;
    if (!argument) {
        err = eFault;
        return -1;
    }
    if (command == kFionbio) {
        s->nonBlocking = *argument != 0;
        return 0;
    }
    if (command == kFionread) {
        int pending = 0;
        if (::ioctl(s->fd, FIONREAD, &pending) != 0) {
            err = fromErrno(errno);
            return -1;
        }
        *argument = uint32_t(pending) + ((s->icmp && !s->rawIcmp && pending > 0) ? kIpv4HeaderBytes : 0);
        return 0;
    }
    err = eInval;
    return -1;
}

int localName(Handle h, Endpoint& at, int& err) {
    auto s = find(h, err);
    if (!s) return -1;
    sockaddr_in a{};
    socklen_t n = sizeof a;
    if (::getsockname(s->fd, reinterpret_cast<sockaddr*>(&a), &n) != 0) {
        err = fromErrno(errno);
        return -1;
    }
    std::memcpy(at.address, &a.sin_addr.s_addr, 4);
    at.port = ntohs(a.sin_port);
    if (s->servedAddress == kAnyAddress) {
        std::memset(at.address, 0, 4);
        at.port = s->servedPort;
        return 0;
    }
    reportInterface(at);
    return 0;
}

int select(std::vector<Handle>& read, std::vector<Handle>& write, std::vector<Handle>& except, int64_t timeoutMs,
           int& err) {
    struct Entry {
        Handle h;
        int list;
    };
    std::vector<pollfd> fds;
    std::vector<Entry> entries;
    std::vector<std::shared_ptr<Socket>> held;
    int list = 0;
    for (auto* handles : {&read, &write, &except}) {
        const short events = list == 0 ? POLLIN : list == 1 ? POLLOUT : POLLPRI;
        for (Handle h : *handles) {
            auto s = find(h, err);
            if (!s) return -1;
            // A socket connected to what nothing answers never becomes readable (nor, for a stream
            // whose handshake is unanswered, writable).
            const bool never = s->connectedSilent && (list == 0 || s->type == kStream);
            fds.push_back({never ? -1 : s->fd, events, 0});
            entries.push_back({h, list});
            held.push_back(s);
        }
        ++list;
    }
    if (fds.empty()) {
        err = eInval;
        return -1;
    }
    const int n = waitReady(fds, timeoutMs);
    if (n < 0) {
        err = fromErrno(errno);
        return -1;
    }
    read.clear(), write.clear(), except.clear();
    int ready = 0;
    for (size_t i = 0; i < fds.size(); ++i) {
        const short wanted = entries[i].list == 0 ? (POLLIN | POLLERR | POLLHUP) : entries[i].list == 1 ? POLLOUT : POLLPRI;
        if (!(fds[i].revents & wanted)) continue;
        (entries[i].list == 0 ? read : entries[i].list == 1 ? write : except).push_back(entries[i].h);
        ++ready;
    }
    return ready;
}

}  // namespace plat::net::core
