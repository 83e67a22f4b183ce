// The socket object keeps the last socket error itself and, for the calls whose failure the
// callers report, also in the error map for the thread.
#include "XSocket.h"

#include <cstring>

RecvFromInfo::RecvFromInfo() : m_data(nullptr), m_length(0), m_sender{} {}

RecvFromInfo::RecvFromInfo(const char* data, const sockaddr_in& sender, int length)
    : m_data(nullptr), m_length(0), m_sender(sender) {
    int n = 0;
    if (data)
        while (n < length && data[n]) ++n;
    SetData(data, n);
}

RecvFromInfo::RecvFromInfo(const RecvFromInfo& other) : m_data(nullptr), m_length(0), m_sender(other.m_sender) {
    SetData(other.m_data, other.m_length);
}

RecvFromInfo& RecvFromInfo::operator=(const RecvFromInfo& other) {
    if (&other != this) {
        SetData(other.m_data, other.m_length);
        m_sender = other.m_sender;
    }
    return *this;
}

RecvFromInfo::~RecvFromInfo() { delete[] m_data; }

void RecvFromInfo::SetData(const char* data, int length) {
    if (length < 0 || (!data && length > 0)) length = 0;
    char* copy = new char[size_t(length) + 1];
    if (length) std::memcpy(copy, data, size_t(length));
    copy[length] = 0;
    delete[] m_data;
    m_data = copy;
    m_length = length;
}

void RecvFromInfo::GetData(char* buffer, int length) const {
    if (!buffer || length < 0) return;
    const int n = length < m_length ? length : m_length;
    if (n) std::memcpy(buffer, m_data, size_t(n));
    buffer[n] = 0;
}

CXSocket::CXSocket() : m_pRecvBuffer(nullptr), m_socket(0), m_family(0), m_lastError(0), m_startedLibrary(false) {}

CXSocket::~CXSocket() {
    Close();
    delete[] m_pRecvBuffer;
    if (m_startedLibrary && WinsockApi::Get().loaded) WinsockApi::Get().cleanup();
}

void CXSocket::Close() {
    if (m_socket) WinsockApi::Get().closesocket(m_socket);
    m_socket = 0;
}

int CXSocket::Fail(bool report) {
    const WinsockApi& ws = WinsockApi::Get();
    m_lastError = ws.loaded ? ws.lastError() : int(WSASYSNOTREADY);
    if (report) SetNetCommError(uint32_t(m_lastError));
    return -1;
}

int CXSocket::Initialize(int family, int type, int protocol) {
    const WinsockApi& ws = WinsockApi::Get();
    if (!ws.loaded) {
        m_lastError = WSASYSNOTREADY;
        SetNetCommError(uint32_t(m_lastError));
        return 0;
    }
    if (!m_startedLibrary) {
        WSADATA data;
        const int started = ws.startup(MAKEWORD(2, 2), &data);
        if (started != 0) {
            m_lastError = started;
            SetNetCommError(uint32_t(started));
            return 0;
        }
        m_startedLibrary = true;
    }
    Close();
    const SOCKET s = ws.socket(family, type, protocol);
    if (s == INVALID_SOCKET) {
        Fail(true);
        return 0;
    }
    m_socket = s;
    m_family = family;
    return 1;
}

int CXSocket::Connect(const char* host, unsigned short port) {
    if (!m_socket || !host) return -1;
    const WinsockApi& ws = WinsockApi::Get();
    char name[64];
    size_t n = 0;
    while (n < sizeof name - 1 && host[n]) ++n;
    std::memcpy(name, host, n);
    name[n] = 0;
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = NetOrder16(port);
    if (name[0] >= '0' && name[0] <= '9') {
        to.sin_addr.s_addr = ws.inet_addr(name);
    } else {
        hostent* h = ws.gethostbyname(name);
        if (!h || !h->h_addr_list || !h->h_addr_list[0]) return Fail(false);
        std::memcpy(&to.sin_addr, h->h_addr_list[0], 4);
    }
    const int result = ws.connect(m_socket, reinterpret_cast<const sockaddr*>(&to), sizeof to);
    if (result != 0) Fail(false);
    return result;
}

int CXSocket::Select(bool forWrite, DWORD milliseconds) {
    if (!m_socket) return -1;
    fd_set set;
    FD_ZERO(&set);
    FD_SET(m_socket, &set);
    timeval limit;
    limit.tv_sec = LONG(milliseconds / 1000);
    limit.tv_usec = LONG((milliseconds % 1000) * 1000);
    const int n = WinsockApi::Get().select(0, forWrite ? nullptr : &set, forWrite ? &set : nullptr, nullptr, &limit);
    if (n < 0) return Fail(true);
    return n;
}

int CXSocket::SelectForRead(DWORD milliseconds) { return Select(false, milliseconds); }
int CXSocket::SelectForWrite(DWORD milliseconds) { return Select(true, milliseconds); }

int CXSocket::Select(fd_set* readSet, fd_set* writeSet, fd_set* errorSet, const timeval* timeout) {
    const int n = WinsockApi::Get().select(0, readSet, writeSet, errorSet, timeout);
    if (n < 0) Fail(false);
    return n;
}

int CXSocket::Bind(uint32_t address, unsigned short port) {
    if (!m_socket) return -1;
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_port = NetOrder16(port);
    at.sin_addr.s_addr = NetOrderAddress(address);
    if (WinsockApi::Get().bind(m_socket, reinterpret_cast<const sockaddr*>(&at), sizeof at) != 0) return Fail(true);
    return 0;
}

int CXSocket::Bind(const char* dotted, unsigned short port) {
    if (!m_socket) return -1;
    uint32_t address = 0;
    if (dotted && *dotted) {
        const ULONG net = WinsockApi::Get().inet_addr(dotted);
        if (net == INADDR_NONE) {
            m_lastError = WSAEINVAL;
            SetNetCommError(kInvalidIPAddress);
            return -1;
        }
        address = HostOrderAddress(net);
    }
    return Bind(address, port);
}

int CXSocket::Setsockopt(int level, int option, const char* value, int length) {
    if (!m_socket) return -1;
    if (WinsockApi::Get().setsockopt(m_socket, level, option, value, length) != 0) return Fail(true);
    return 0;
}

int CXSocket::Ioctlsocket(LONG command, ULONG* argument) {
    if (!m_socket) return -1;
    if (WinsockApi::Get().ioctlsocket(m_socket, command, argument) != 0) return Fail(true);
    return 0;
}

int CXSocket::Listen(int backlog) {
    if (!m_socket) return -1;
    if (WinsockApi::Get().listen(m_socket, backlog) != 0) return Fail(false);
    return 0;
}

int CXSocket::SendTo(const char* data, int length, int flags, const sockaddr* to, int toLength) {
    if (!m_socket) {
        m_lastError = WSAENOTSOCK;
        SetNetCommError(kInvalidSocket);
        return -1;
    }
    const int n = WinsockApi::Get().sendto(m_socket, data, length, flags, to, toLength);
    return n < 0 ? Fail(true) : n;
}

int CXSocket::RecvFrom(RecvFromInfo* info) {
    if (!info) return -1;
    if (!m_socket) {
        m_lastError = WSAENOTSOCK;
        SetNetCommError(kInvalidSocket);
        return -1;
    }
    if (!m_pRecvBuffer) m_pRecvBuffer = new char[kMaxDatagram];
    sockaddr_in from{};
    int fromLength = sizeof from;
    int n = WinsockApi::Get().recvfrom(m_socket, m_pRecvBuffer, kMaxDatagram, 0, reinterpret_cast<sockaddr*>(&from),
                                       &fromLength);
    // A longer datagram fills the buffer and is reported too long: its first part is what we read.
    if (n < 0 && WinsockApi::Get().lastError() == WSAEMSGSIZE) n = kMaxDatagram;
    if (n < 0) return Fail(true);
    info->SetData(m_pRecvBuffer, n);
    info->SetSocketAddress(from);
    return n;
}

bool CXSocket::VerifyIP(const char* text) {
    int dots = 0;
    if (text && text[0] >= '0' && text[0] <= '9')
        for (const char* p = text; *p; ++p) dots += *p == '.';
    if (dots == 3) return true;
    SetNetCommError(kInvalidIPAddress);
    return false;
}

CXSocket& CXSocket::operator<<(char byte) {
    if (m_socket && WinsockApi::Get().send(m_socket, &byte, 1, 0) != 1) Fail(true);
    return *this;
}

CXSocket& CXSocket::operator>>(char& byte) {
    if (m_socket && WinsockApi::Get().recv(m_socket, &byte, 1, 0) != 1) Fail(true);
    return *this;
}

void CXSocket::GetError(SXError& error) { CErrorMap::GetInstance()->GetErrorObj(error); }
