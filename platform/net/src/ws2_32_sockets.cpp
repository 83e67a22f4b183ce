// The Winsock face of the socket calls: Windows' records and errors in and out, the work done by
// socket_core on Linux. Name look-ups of the sockets' callers (reverse look-up, GetAddrInfoW,
// GetNameInfoW) answer from the host settings as the name calls in ws2_32.cpp do.
#include <winsock2.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "net/simulated_agents.h"
#include "socket_core.h"
#include "win/plat.h"

namespace plat::net {
bool stackStarted();
bool parseDottedAddress(const std::string& text, in_addr* out);
}  // namespace plat::net

namespace {

namespace core = plat::net::core;

bool started() {
    if (plat::net::stackStarted()) return true;
    SetLastError(WSANOTINITIALISED);
    return false;
}

int failed(int err) {
    SetLastError(DWORD(err));
    return SOCKET_ERROR;
}

bool endpointFrom(const sockaddr* name, int length, core::Endpoint& out, int& err) {
    if (!name || length < int(sizeof(sockaddr_in))) {
        err = WSAEFAULT;
        return false;
    }
    sockaddr_in a;
    std::memcpy(&a, name, sizeof a);
    if (a.sin_family != AF_INET) {
        err = WSAEAFNOSUPPORT;
        return false;
    }
    std::memcpy(out.address, &a.sin_addr, 4);
    out.port = USHORT((a.sin_port >> 8) | (a.sin_port << 8));
    return true;
}

void endpointTo(const core::Endpoint& e, sockaddr* name, int* length) {
    if (!name || !length || *length < int(sizeof(sockaddr_in))) return;
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = USHORT((e.port >> 8) | (e.port << 8));
    std::memcpy(&a.sin_addr, e.address, 4);
    std::memcpy(name, &a, sizeof a);
    *length = sizeof a;
}

std::vector<core::Handle> handlesOf(const fd_set* set) {
    std::vector<core::Handle> out;
    if (set)
        for (UINT i = 0; i < set->fd_count && i < FD_SETSIZE; ++i) out.push_back(set->fd_array[i]);
    return out;
}

void storeHandles(fd_set* set, const std::vector<core::Handle>& handles) {
    if (!set) return;
    set->fd_count = 0;
    for (core::Handle h : handles) set->fd_array[set->fd_count++] = h;
}

std::string dotted(const BYTE* a) {
    char text[16];
    std::snprintf(text, sizeof text, "%u.%u.%u.%u", a[0], a[1], a[2], a[3]);
    return text;
}

// The reverse record of one thread.
struct ReverseAnswer {
    std::string name;
    in_addr address{};
    char* list[2] = {};
    char* noAliases[1] = {nullptr};
    hostent entry{};
};
thread_local ReverseAnswer t_reverse;

// A name as IPv4: a dotted address, localhost, a name of the host settings or the host's own.
bool resolve(const std::string& name, std::vector<in_addr>& out) {
    in_addr one{};
    if (plat::net::parseDottedAddress(name, &one)) return out.push_back(one), true;
    std::string lower = name;
    for (char& c : lower) c = char(std::tolower(static_cast<unsigned char>(c)));
    if (lower == "localhost") return out.push_back(in_addr{{{127, 0, 0, 1}}}), true;
    const std::string known = plat::net::simulatedAddressOf(name);
    if (!known.empty() && plat::net::parseDottedAddress(known, &one)) return out.push_back(one), true;
    std::string host = plat::toUtf8(plat::hostComputerName());
    for (char& c : host) c = char(std::tolower(static_cast<unsigned char>(c)));
    if (lower != host) return false;
    const char* env = std::getenv("M714E_HOST_ADDRESSES");
    std::string text = env ? env : "127.0.0.1";
    for (size_t i = 0; i < text.size();) {
        size_t end = text.find_first_of(", ", i);
        if (end == std::string::npos) end = text.size();
        if (end > i && plat::net::parseDottedAddress(text.substr(i, end - i), &one)) out.push_back(one);
        i = end + 1;
    }
    return !out.empty();
}

// One result of GetAddrInfoW with its address in the same allocation.
struct AddrInfoBlock {
    addrinfoW info;
    union {
        sockaddr_in v4;
        sockaddr_in6 v6;
    } address;
};

}  // namespace

extern "C" {
WINBASEAPI SOCKET WINAPI Ws_Socket(int, int, int) __asm__("socket");
WINBASEAPI int WINAPI Ws_CloseSocket(SOCKET) __asm__("closesocket");
WINBASEAPI int WINAPI Ws_Bind(SOCKET, const sockaddr*, int) __asm__("bind");
WINBASEAPI int WINAPI Ws_Connect(SOCKET, const sockaddr*, int) __asm__("connect");
WINBASEAPI int WINAPI Ws_Listen(SOCKET, int) __asm__("listen");
WINBASEAPI int WINAPI Ws_Send(SOCKET, const char*, int, int) __asm__("send");
WINBASEAPI int WINAPI Ws_Recv(SOCKET, char*, int, int) __asm__("recv");
WINBASEAPI int WINAPI Ws_SendTo(SOCKET, const char*, int, int, const sockaddr*, int) __asm__("sendto");
WINBASEAPI int WINAPI Ws_RecvFrom(SOCKET, char*, int, int, sockaddr*, int*) __asm__("recvfrom");
WINBASEAPI int WINAPI Ws_Select(int, fd_set*, fd_set*, fd_set*, const timeval*) __asm__("select");
WINBASEAPI int WINAPI Ws_SetSockOpt(SOCKET, int, int, const char*, int) __asm__("setsockopt");
WINBASEAPI int WINAPI Ws_GetSockOpt(SOCKET, int, int, char*, int*) __asm__("getsockopt");
WINBASEAPI int WINAPI Ws_IoctlSocket(SOCKET, LONG, ULONG*) __asm__("ioctlsocket");
WINBASEAPI int WINAPI Ws_GetSockName(SOCKET, sockaddr*, int*) __asm__("getsockname");
WINBASEAPI int WINAPI Ws_FdIsSet(SOCKET, fd_set*) __asm__("__WSAFDIsSet");
WINBASEAPI ULONG WINAPI Ws_InetAddr(const char*) __asm__("inet_addr");
WINBASEAPI hostent* WINAPI Ws_GetHostByAddr(const char*, int, int) __asm__("gethostbyaddr");
WINBASEAPI int WINAPI Ws_GetAddrInfoW(PCWSTR, PCWSTR, const ADDRINFOW*, PADDRINFOW*) __asm__("GetAddrInfoW");
WINBASEAPI void WINAPI Ws_FreeAddrInfoW(PADDRINFOW) __asm__("FreeAddrInfoW");
WINBASEAPI int WINAPI Ws_GetNameInfoW(const sockaddr*, int, PWSTR, DWORD, PWSTR, DWORD, int) __asm__("GetNameInfoW");

WINBASEAPI SOCKET WINAPI Ws_Socket(int af, int type, int protocol) {
    if (!started()) return INVALID_SOCKET;
    int err = 0;
    const core::Handle h = core::open(af, type, protocol, err);
    if (h == core::Handle(-1)) {
        SetLastError(DWORD(err));
        return INVALID_SOCKET;
    }
    return h;
}

WINBASEAPI int WINAPI Ws_CloseSocket(SOCKET s) {
    int err = 0;
    return core::close(s, err) == 0 ? 0 : failed(err);
}

WINBASEAPI int WINAPI Ws_Bind(SOCKET s, const sockaddr* name, int length) {
    int err = 0;
    core::Endpoint e;
    if (!endpointFrom(name, length, e, err)) return failed(err);
    return core::bind(s, e, err) == 0 ? 0 : failed(err);
}

WINBASEAPI int WINAPI Ws_Connect(SOCKET s, const sockaddr* name, int length) {
    int err = 0;
    core::Endpoint e;
    if (!endpointFrom(name, length, e, err)) return failed(err);
    return core::connect(s, e, err) == 0 ? 0 : failed(err);
}

WINBASEAPI int WINAPI Ws_Listen(SOCKET s, int backlog) {
    int err = 0;
    return core::listen(s, backlog, err) == 0 ? 0 : failed(err);
}

WINBASEAPI int WINAPI Ws_Send(SOCKET s, const char* data, int length, int flags) {
    int err = 0;
    const int n = core::sendTo(s, data, length, flags, nullptr, err);
    return n < 0 ? failed(err) : n;
}

WINBASEAPI int WINAPI Ws_Recv(SOCKET s, char* data, int length, int flags) {
    int err = 0;
    const int n = core::recvFrom(s, data, length, flags, nullptr, err);
    return n < 0 ? failed(err) : n;
}

WINBASEAPI int WINAPI Ws_SendTo(SOCKET s, const char* data, int length, int flags, const sockaddr* to, int toLength) {
    int err = 0;
    core::Endpoint e;
    if (!to) return Ws_Send(s, data, length, flags);
    if (!endpointFrom(to, toLength, e, err)) return failed(err);
    const int n = core::sendTo(s, data, length, flags, &e, err);
    return n < 0 ? failed(err) : n;
}

WINBASEAPI int WINAPI Ws_RecvFrom(SOCKET s, char* data, int length, int flags, sockaddr* from, int* fromLength) {
    int err = 0;
    if (from && (!fromLength || *fromLength < int(sizeof(sockaddr_in)))) return failed(WSAEFAULT);
    core::Endpoint e;
    const int n = core::recvFrom(s, data, length, flags, &e, err);
    // A datagram cut to the buffer still names its sender.
    if (n >= 0 || err == WSAEMSGSIZE) endpointTo(e, from, fromLength);
    return n < 0 ? failed(err) : n;
}

WINBASEAPI int WINAPI Ws_Select(int, fd_set* readSet, fd_set* writeSet, fd_set* exceptSet, const timeval* timeout) {
    int err = 0;
    auto r = handlesOf(readSet), w = handlesOf(writeSet), x = handlesOf(exceptSet);
    const int64_t ms = timeout ? int64_t(timeout->tv_sec) * 1000 + (timeout->tv_usec + 999) / 1000 : -1;
    const int n = core::select(r, w, x, ms, err);
    if (n < 0) return failed(err);
    storeHandles(readSet, r), storeHandles(writeSet, w), storeHandles(exceptSet, x);
    return n;
}

WINBASEAPI int WINAPI Ws_SetSockOpt(SOCKET s, int level, int name, const char* value, int length) {
    int err = 0;
    // Windows takes a one-byte BOOL for the flag options too.
    DWORD v = 0;
    if (value && length > 0 && length < int(sizeof v)) {
        std::memcpy(&v, value, size_t(length));
        return core::setOption(s, level, name, &v, sizeof v, err) == 0 ? 0 : failed(err);
    }
    return core::setOption(s, level, name, value, length, err) == 0 ? 0 : failed(err);
}

WINBASEAPI int WINAPI Ws_GetSockOpt(SOCKET s, int level, int name, char* value, int* length) {
    int err = 0;
    return core::getOption(s, level, name, value, length, err) == 0 ? 0 : failed(err);
}

WINBASEAPI int WINAPI Ws_IoctlSocket(SOCKET s, LONG command, ULONG* argument) {
    int err = 0;
    uint32_t v = argument ? *argument : 0;
    if (core::control(s, uint32_t(command), argument ? &v : nullptr, err) != 0) return failed(err);
    *argument = v;
    return 0;
}

WINBASEAPI int WINAPI Ws_GetSockName(SOCKET s, sockaddr* name, int* length) {
    int err = 0;
    if (!name || !length || *length < int(sizeof(sockaddr_in))) return failed(WSAEFAULT);
    core::Endpoint e;
    if (core::localName(s, e, err) != 0) return failed(err);
    endpointTo(e, name, length);
    return 0;
}

WINBASEAPI int WINAPI Ws_FdIsSet(SOCKET s, fd_set* set) {
    if (!set) return 0;
    for (UINT i = 0; i < set->fd_count && i < FD_SETSIZE; ++i)
        if (set->fd_array[i] == s) return 1;
    return 0;
}

WINBASEAPI ULONG WINAPI Ws_InetAddr(const char* text) {
    in_addr a{};
    if (!text || !plat::net::parseDottedAddress(text, &a)) return INADDR_NONE;
    return a.s_addr;
}

WINBASEAPI hostent* WINAPI Ws_GetHostByAddr(const char* address, int length, int type) {
    if (!started()) return nullptr;
    if (!address || length != 4 || type != AF_INET) {
        SetLastError(WSAEFAULT);
        return nullptr;
    }
    const std::string text = dotted(reinterpret_cast<const BYTE*>(address));
    const std::string name = plat::net::simulatedNameOf(text);
    if (name.empty()) {
        SetLastError(WSANO_DATA);
        return nullptr;
    }
    ReverseAnswer& r = t_reverse;
    r.name = name;
    std::memcpy(&r.address, address, 4);
    r.list[0] = reinterpret_cast<char*>(&r.address);
    r.list[1] = nullptr;
    r.entry.h_name = r.name.data();
    r.entry.h_aliases = r.noAliases;
    r.entry.h_addrtype = AF_INET;
    r.entry.h_length = 4;
    r.entry.h_addr_list = r.list;
    return &r.entry;
}

WINBASEAPI int WINAPI Ws_GetAddrInfoW(PCWSTR node, PCWSTR service, const ADDRINFOW* hints, PADDRINFOW* result) {
    if (!result) return WSAEINVAL;
    *result = nullptr;
    if (!started()) return WSANOTINITIALISED;
    if (!node) return WSAHOST_NOT_FOUND;
    const int family = hints ? hints->ai_family : AF_UNSPEC;
    if (family != AF_UNSPEC && family != AF_INET && family != AF_INET6) return WSAEAFNOSUPPORT;
    std::vector<in_addr> found;
    const std::string name = plat::toUtf8(std::u16string(node));
    const bool numericOnly = hints && (hints->ai_flags & AI_NUMERICHOST);
    in_addr numeric{};
    if (numericOnly ? !plat::net::parseDottedAddress(name, &numeric) || (found.push_back(numeric), false)
                    : !resolve(name, found)) {
        SetLastError(WSAHOST_NOT_FOUND);
        return WSAHOST_NOT_FOUND;
    }
    unsigned port = 0;
    if (service) port = unsigned(std::strtoul(plat::toUtf8(std::u16string(service)).c_str(), nullptr, 10)) & 0xFFFF;
    const USHORT netPort = USHORT((port >> 8) | (port << 8));
    PADDRINFOW* tail = result;
    for (const in_addr& a : found) {
        auto* block = static_cast<AddrInfoBlock*>(std::calloc(1, sizeof(AddrInfoBlock)));
        if (!block) break;
        block->info.ai_socktype = hints ? hints->ai_socktype : 0;
        block->info.ai_protocol = hints ? hints->ai_protocol : 0;
        if (family == AF_INET6) {
            // IPv4 as an IPv4-mapped IPv6 address.
            block->info.ai_family = AF_INET6;
            block->info.ai_addrlen = sizeof(sockaddr_in6);
            block->address.v6.sin6_family = AF_INET6;
            block->address.v6.sin6_port = netPort;
            block->address.v6.sin6_addr.u.Byte[10] = 0xFF;
            block->address.v6.sin6_addr.u.Byte[11] = 0xFF;
            std::memcpy(&block->address.v6.sin6_addr.u.Byte[12], &a, 4);
        } else {
            block->info.ai_family = AF_INET;
            block->info.ai_addrlen = sizeof(sockaddr_in);
            block->address.v4.sin_family = AF_INET;
            block->address.v4.sin_port = netPort;
            block->address.v4.sin_addr = a;
        }
        block->info.ai_addr = reinterpret_cast<sockaddr*>(&block->address);
        *tail = &block->info;
        tail = &block->info.ai_next;
    }
    return 0;
}

WINBASEAPI void WINAPI Ws_FreeAddrInfoW(PADDRINFOW info) {
    while (info) {
        PADDRINFOW next = info->ai_next;
        std::free(reinterpret_cast<AddrInfoBlock*>(info));
        info = next;
    }
}

WINBASEAPI int WINAPI Ws_GetNameInfoW(const sockaddr* address, int length, PWSTR host, DWORD hostUnits, PWSTR serv,
                                      DWORD servUnits, int flags) {
    if (!address || length < int(sizeof(sockaddr))) return WSAEFAULT;
    BYTE v4[4];
    USHORT netPort = 0;
    if (address->sa_family == AF_INET && length >= int(sizeof(sockaddr_in))) {
        sockaddr_in a;
        std::memcpy(&a, address, sizeof a);
        std::memcpy(v4, &a.sin_addr, 4);
        netPort = a.sin_port;
    } else if (address->sa_family == AF_INET6 && length >= int(sizeof(sockaddr_in6))) {
        sockaddr_in6 a;
        std::memcpy(&a, address, sizeof a);
        static const BYTE mapped[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF};
        if (std::memcmp(a.sin6_addr.u.Byte, mapped, 12) != 0) return WSAEAFNOSUPPORT;
        std::memcpy(v4, &a.sin6_addr.u.Byte[12], 4);
        netPort = a.sin6_port;
    } else {
        return WSAEAFNOSUPPORT;
    }
    auto put = [](PWSTR out, DWORD units, const std::string& text) {
        if (!out) return true;
        if (text.size() + 1 > units) return false;
        for (size_t i = 0; i < text.size(); ++i) out[i] = WCHAR(static_cast<unsigned char>(text[i]));
        out[text.size()] = 0;
        return true;
    };
    std::string name = dotted(v4);
    if (!(flags & NI_NUMERICHOST)) {
        const std::string known = plat::net::simulatedNameOf(name);
        if (!known.empty()) name = known;
        else if (flags & NI_NAMEREQD) return WSAHOST_NOT_FOUND;
    }
    if (!put(host, hostUnits, name)) return WSAEFAULT;
    if (!put(serv, servUnits, std::to_string(unsigned((netPort >> 8) | ((netPort & 0xFF) << 8))))) return WSAEFAULT;
    return 0;
}

}  // extern "C"
