// An answer counts only when it comes from the address and port the request went to; anything
// else that arrives meanwhile is dropped and the wait goes on to its end.
#include "SNMPMediator.h"

#include <cstring>

namespace {
constexpr DWORD kAnswerWaitMs = 2000;
}  // namespace

CSNMPMediator::CSNMPMediator() : m_buffer(nullptr), m_port(kSnmpPort), m_destination{}, m_sent(false) {}

CSNMPMediator::~CSNMPMediator() { delete[] m_buffer; }

int CSNMPMediator::Initialize(const char* localAddress, unsigned short port) {
    m_port = port;
    if (!m_buffer) m_buffer = new uint8_t[kSnmpBufferBytes];
    if (!m_socket.Initialize(AF_INET, SOCK_DGRAM, IPPROTO_UDP)) return 0;
    if (localAddress && m_socket.Bind(localAddress, 0) != 0) return -1;
    const BOOL on = TRUE;
    if (m_socket.Setsockopt(SOL_SOCKET, SO_BROADCAST, reinterpret_cast<const char*>(&on), sizeof on) != 0) return -1;
    return 1;
}

sockaddr_in CSNMPMediator::ConvertStringToSockAddr(const char* dotted) const {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = NetOrder16(m_port);
    a.sin_addr.s_addr = dotted ? WinsockApi::Get().inet_addr(dotted) : INADDR_NONE;
    return a;
}

int CSNMPMediator::ClearSocket() {
    int dropped = 0;
    while (m_socket.SelectForRead(0) == 1) {
        RecvFromInfo stale;
        if (m_socket.RecvFrom(&stale) < 0) break;
        ++dropped;
    }
    return dropped;
}

int CSNMPMediator::SendRequest(const char* address, CUtilBase* request) {
    m_sent = false;
    if (!m_buffer || !m_socket.Handle()) return -1;
    if (!address || !request) return 0;
    char target[64];
    std::strncpy(target, address, sizeof target - 1);
    target[sizeof target - 1] = 0;
    CNetworkAddressUtil util;
    if (!util.VerifyIPFormat(target)) {
        char resolved[64];
        if (!util.ConvertDNSToIP(target, resolved)) return 0;
        std::memcpy(target, resolved, sizeof target);
    }
    ClearSocket();
    std::memset(m_buffer, 0, kSnmpBufferBytes);
    m_destination = ConvertStringToSockAddr(target);
    const int length = request->BuildRequest(m_buffer, kSnmpBufferBytes);
    if (length < 1) {
        SetNetCommError(kSnmpFormatFailed);
        return 0;
    }
    const int sent = m_socket.SendTo(reinterpret_cast<const char*>(m_buffer), length, 0,
                                     reinterpret_cast<const sockaddr*>(&m_destination), sizeof m_destination);
    WipeSecret(m_buffer, size_t(length));  // the message carries the community name
    if (sent < 0) return -1;
    m_sent = true;
    return sent;
}

int CSNMPMediator::GetResponse(CUtilBase* request) {
    if (!request) return 0;
    const DWORD start = GetTickCount();
    for (;;) {
        const DWORD elapsed = GetTickCount() - start;
        const int ready = elapsed >= kAnswerWaitMs ? 0 : m_socket.SelectForRead(kAnswerWaitMs - elapsed);
        if (ready < 0) return -1;
        if (ready == 0) {
            SetNetCommError(kNoResponse);
            return 0;
        }
        RecvFromInfo answer;
        if (m_socket.RecvFrom(&answer) < 0) return -1;
        const sockaddr_in& from = answer.GetSocketAddress();
        // Only the device asked may answer (a broadcast's answers are the search's business).
        const bool broadcast = (HostOrderAddress(m_destination.sin_addr.s_addr) & 0xFF) == 0xFF;
        if (!broadcast && (from.sin_addr.s_addr != m_destination.sin_addr.s_addr || from.sin_port != m_destination.sin_port))
            continue;
        return request->ParseResponse(&answer);
    }
}

int CSNMPMediator::Execute(const char* address, CUtilBase* request) {
    ClearSocket();
    const int sent = SendRequest(address, request);
    if (sent == -1) return -1;
    return GetResponse(request);
}
