// CSNMPMediator: one UDP socket and one message buffer for one request/response exchange at a
// time with a device: the request object builds the datagram, the mediator sends it and hands
// the one answer that comes from that device back to the same object.
#pragma once

#include "NetworkAddressUtil.h"
#include "SNMPRequests.h"

inline constexpr size_t kSnmpBufferBytes = 1734;
inline constexpr unsigned short kSnmpPort = 161;

class NETCOMM_API CSNMPMediator {
public:
    CSNMPMediator();
    ~CSNMPMediator();
    CSNMPMediator(const CSNMPMediator&) = delete;
    CSNMPMediator& operator=(const CSNMPMediator&) = delete;

    // -1 when the bind or the broadcast option fails, 0 when no socket could be made, else 1.
    int Initialize(const char* localAddress = nullptr, unsigned short port = kSnmpPort);
    // The bytes sent, 0 when nothing was sent, -1 without a buffer or on a socket error.
    int SendRequest(const char* address, CUtilBase* request);
    // The request object's parse of the device's answer; 0 with error 14005 when none came in
    // 2 seconds; -1 on a socket error.
    int GetResponse(CUtilBase* request);
    int Execute(const char* address, CUtilBase* request);
    sockaddr_in ConvertStringToSockAddr(const char* dotted) const;
    // Reads and drops every datagram already waiting; their count.
    int ClearSocket();

private:
    uint8_t* m_buffer;
    unsigned short m_port;
    CXSocket m_socket;
    sockaddr_in m_destination;
    bool m_sent;
};
