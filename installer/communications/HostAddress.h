// CHostAddress: a host text resolved to one numeric address, IPv6 (IPv4 as mapped) when the
// system's stack can make IPv6 sockets, else IPv4; with the broadcast address of an address and
// mask given as texts.
#pragma once

#include <string>

#include "WinsockApi.h"

class NETCOMM_API CHostAddress {
public:
    explicit CHostAddress(const char* host = nullptr);
    ~CHostAddress();
    CHostAddress(const CHostAddress&) = delete;
    CHostAddress& operator=(const CHostAddress&) = delete;

    void SetHost(const char* host);
    bool IsResolved() const { return m_resolved; }
    // The resolved address as numeric text; empty when the host did not resolve.
    const char* GetNumericText();
    // The IPv4 address (the embedded one of a mapped IPv6 address) in network order; 0 for an
    // empty text, an unresolved one or another family.
    ULONG IPv4FromText(const char* text);
    // Dotted (address OR NOT mask) when both resolve to IPv4; empty otherwise.
    std::string BroadcastFromText(const char* address, const char* mask);
    // Whether the system can make IPv6 sockets (probed once per process).
    static bool SystemHasIPv6();

private:
    void Resolve();

    bool m_startedLibrary;
    std::string m_host;
    union {
        sockaddr_in v4;
        sockaddr_in6 v6;
    } m_address;
    int m_family;
    char m_numeric[64];
    bool m_resolved;
    bool m_textCached;
};
