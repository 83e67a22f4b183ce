// The datagram road of the SNMPv3 client: one UDP socket of the platform's stack towards one
// device, so that SNMPv3 goes the same mapped, loopback-only way as SNMPv1. Only datagrams from
// that device's address and port are handed on. In types of its own and with no Windows header,
// so that the net-snmp side never sees the Winsock headers and its own source takes them before
// windows.h. Used inside netcomm only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

class V3Datagrams {
public:
    V3Datagrams();
    ~V3Datagrams();
    V3Datagrams(const V3Datagrams&) = delete;
    V3Datagrams& operator=(const V3Datagrams&) = delete;

    // A socket towards the device (a dotted address or a name resolved to its first address,
    // UDP port 161); false when it cannot be had.
    bool Open(const std::string& device);
    // The datagram's length, or -1.
    int Send(const void* data, size_t length);
    // 1 when a datagram waits, 0 after `milliseconds` of the platform clock, -1 on failure.
    int WaitReadable(uint32_t milliseconds);
    // One waiting datagram from the device into buffer[0..size): its length; 0 when it came from
    // elsewhere (dropped); -1 on failure.
    int Receive(void* buffer, size_t size);
    // A number naming the socket (for net-snmp's descriptor sets).
    int Number() const;
    const std::string& Device() const { return m_device; }

private:
    struct Socket;
    Socket* m_socket;
    std::string m_device;
};
