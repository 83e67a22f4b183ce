// CNetworkAddressUtil: the address chores of a search: is a text an IPv4 address, forward and
// reverse look-ups, a found printer's DNS name, and whether the PC's DNS or DHCP server answers
// an ICMP echo.
#pragma once

#include <string>
#include <vector>

#include "XSocket.h"  // Winsock 2 before the records' windows.h
#include "CommRecords.h"

// The echo request sent to a server (RFC 792), 32 bytes with its checksum in place.
inline constexpr int kEchoRequestBytes = 32;
NETCOMM_API void FillEchoRequest(BYTE request[kEchoRequestBytes], uint16_t identifier, uint32_t ticks);
// The Internet checksum (RFC 1071) of the bytes.
NETCOMM_API uint16_t InternetChecksum(const BYTE* bytes, size_t length);

class NETCOMM_API CNetworkAddressUtil {
public:
    CNetworkAddressUtil();
    ~CNetworkAddressUtil();
    CNetworkAddressUtil(const CNetworkAddressUtil&) = delete;
    CNetworkAddressUtil& operator=(const CNetworkAddressUtil&) = delete;

    // A hexadecimal-number form ("0x" and decimal digits from the fourth character on, longer
    // than six) or a dotted form (a leading digit and three dots); else error 14003.
    bool VerifyIPFormat(const char* text);
    // The name's forward look-up; the socket error in the error map when it fails.
    bool VerifyDSN(const char* name);
    // The name's first address as dotted text (at most 63 characters).
    bool ConvertDNSToIP(const char* name, char out[64]);
    // The address's host name (at most 63 characters).
    bool ConvertIPToDNS(const char* address, char out[64]);
    // Keeps a DNSName that resolves to the printer's IPAddress, else the reverse name of the
    // address, else empties it (false).
    bool ConvertHostNameToDNSName(CommunicationsLibrary::Printer* printer);
    bool VerifyDnsServer();
    bool VerifyDhcpServer();
    // The raw ICMP socket, made once with a 250 ms send time-out.
    bool InitializeSocket();
    // One echo request to the host and the length of the datagram that answers within 500 ms,
    // or -1.
    int ConnectToServer(const char* host, int unused = 0);

private:
    bool StartStack();
    bool LoadIpHelper();
    std::vector<std::string> GetNetworkAdapters(bool dhcpServers);
    std::string FirstDnsServer();

    std::vector<std::string> m_lastAddresses;  // of the last successful forward look-up
    CXSocket* m_icmp;
    HMODULE m_ipHelper;
    bool m_startedStack;
};
