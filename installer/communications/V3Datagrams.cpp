#include "V3Datagrams.h"

#include <cstring>

#include "NetworkAddressUtil.h"
#include "XSocket.h"

namespace {
constexpr unsigned short kSnmpPort = 161;
// The descriptor number net-snmp is shown: any small constant, as the sets are ours alone.
constexpr int kDescriptorNumber = 3;
}  // namespace

struct V3Datagrams::Socket {
    CXSocket socket;
    sockaddr_in device{};
};

V3Datagrams::V3Datagrams() : m_socket(nullptr) {}
V3Datagrams::~V3Datagrams() { delete m_socket; }

bool V3Datagrams::Open(const std::string& device) {
    delete m_socket;
    m_socket = nullptr;
    CNetworkAddressUtil util;
    char dotted[64];
    std::strncpy(dotted, device.c_str(), sizeof dotted - 1);
    dotted[sizeof dotted - 1] = 0;
    if (!util.VerifyIPFormat(dotted)) {
        char resolved[64];
        if (!util.ConvertDNSToIP(dotted, resolved)) return false;
        std::memcpy(dotted, resolved, sizeof dotted);
    }
    auto* s = new Socket;
    if (!s->socket.Initialize(AF_INET, SOCK_DGRAM, IPPROTO_UDP) || s->socket.Bind(uint32_t(0), 0) != 0) {
        delete s;
        return false;
    }
    s->device.sin_family = AF_INET;
    s->device.sin_port = NetOrder16(kSnmpPort);
    s->device.sin_addr.s_addr = WinsockApi::Get().inet_addr(dotted);
    if (s->device.sin_addr.s_addr == INADDR_NONE) {
        delete s;
        return false;
    }
    m_socket = s;
    m_device = dotted;
    return true;
}

int V3Datagrams::Send(const void* data, size_t length) {
    if (!m_socket || length > size_t(kMaxDatagram)) return -1;
    return m_socket->socket.SendTo(static_cast<const char*>(data), int(length), 0,
                                   reinterpret_cast<const sockaddr*>(&m_socket->device), sizeof m_socket->device);
}

int V3Datagrams::WaitReadable(uint32_t milliseconds) {
    return m_socket ? m_socket->socket.SelectForRead(milliseconds) : -1;
}

int V3Datagrams::Receive(void* buffer, size_t size) {
    if (!m_socket || !buffer) return -1;
    RecvFromInfo datagram;
    if (m_socket->socket.RecvFrom(&datagram) < 0) return -1;
    const sockaddr_in& from = datagram.GetSocketAddress();
    if (from.sin_addr.s_addr != m_socket->device.sin_addr.s_addr || from.sin_port != m_socket->device.sin_port) return 0;
    if (size_t(datagram.GetDataLength()) > size) return -1;
    std::memcpy(buffer, datagram.Data(), size_t(datagram.GetDataLength()));
    return datagram.GetDataLength();
}

int V3Datagrams::Number() const { return m_socket ? kDescriptorNumber : -1; }
