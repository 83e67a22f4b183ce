// CXSocket: one Winsock socket with its error bookkeeping, and RecvFromInfo: one received
// datagram with its sender. A failure answers -1 (or 0/false) and leaves the socket error in
// the object and, for most calls, as the thread's code in the error map.
#pragma once

#include "WinsockApi.h"
#include "ErrorMap.h"

// The largest datagram netcomm reads: an Ethernet frame's UDP payload.
inline constexpr int kMaxDatagram = 1472;

class NETCOMM_API RecvFromInfo {
public:
    RecvFromInfo();
    // Copies at most `length` bytes of `data`, stopping at a zero byte.
    RecvFromInfo(const char* data, const sockaddr_in& sender, int length);
    RecvFromInfo(const RecvFromInfo& other);
    RecvFromInfo& operator=(const RecvFromInfo& other);
    ~RecvFromInfo();

    // An exact copy of `length` bytes.
    void SetData(const char* data, int length);
    int GetDataLength() const { return m_length; }
    // Copies `length` bytes (at most the datagram's) and a zero byte after them: the buffer
    // holds length + 1 bytes.
    void GetData(char* buffer, int length) const;
    const char* Data() const { return m_data; }
    void SetSocketAddress(const sockaddr_in& sender) { m_sender = sender; }
    const sockaddr_in& GetSocketAddress() const { return m_sender; }

private:
    char* m_data;
    int m_length;
    sockaddr_in m_sender;
};

class NETCOMM_API CXSocket : public CErrorBase {
public:
    CXSocket();
    ~CXSocket() override;
    CXSocket(const CXSocket&) = delete;
    CXSocket& operator=(const CXSocket&) = delete;

    // 1, or 0 when the stack or the socket cannot be had.
    int Initialize(int family, int type, int protocol);
    // A dotted host (it starts with a digit) or a name (its first address).
    int Connect(const char* host, unsigned short port);
    // 1 ready, 0 on time-out, -1 on failure or without a socket.
    int SelectForRead(DWORD milliseconds);
    int SelectForWrite(DWORD milliseconds);
    int SelectForException() { return 0; }
    int Select(fd_set* readSet, fd_set* writeSet, fd_set* errorSet, const timeval* timeout);
    // `address` with its first octet most significant; 0 or a null text bind any address.
    int Bind(uint32_t address, unsigned short port);
    int Bind(const char* dotted, unsigned short port);
    int Setsockopt(int level, int option, const char* value, int length);
    int Ioctlsocket(LONG command, ULONG* argument);
    int Listen(int backlog);
    int SendTo(const char* data, int length, int flags, const sockaddr* to, int toLength);
    // One datagram of at most kMaxDatagram bytes (a longer one is cut); its length or -1.
    int RecvFrom(RecvFromInfo* info);
    bool VerifyIP(const char* text);
    CXSocket& operator<<(char byte);
    CXSocket& operator>>(char& byte);
    void GetError(SXError& error);

    SOCKET Handle() const { return m_socket; }
    int LastSocketError() const { return m_lastError; }
    void Close();

private:
    int Fail(bool report);
    int Select(bool forWrite, DWORD milliseconds);

    char* m_pRecvBuffer;
    SOCKET m_socket;
    int m_family;
    int m_lastError;
    bool m_startedLibrary;
};
