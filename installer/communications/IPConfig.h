// The PC's own IPv4 interfaces, default gateway, ARP entries and DNS settings, read from the
// MIB-II tables that Windows' SNMP extension agent answers in-process and from the TCP/IP
// registry parameters; and the conversions between IPv4 numbers and text.
#pragma once

#include <winsock2.h>  // before snmp.h, which brings windows.h
#include <snmp.h>

#include <vector>

#include "PrinterLists.h"

// One interface: numbers with the first octet most significant.
class NETCOMM_API CIPInterface {
public:
    CIPInterface(uint32_t address, uint32_t mask, uint32_t index, uint32_t type, const BYTE* physical,
                 UINT physicalLength);
    ~CIPInterface();
    CIPInterface(const CIPInterface&) = delete;
    CIPInterface& operator=(const CIPInterface&) = delete;
    // 32 minus the trailing zero bits of the mask; 0 for a zero mask.
    int NetmaskBits() const;

    uint32_t m_address;
    uint32_t m_mask;
    uint32_t m_broadcast;
    uint32_t m_reserved;
    uint32_t m_index;
    uint32_t m_type;
    BYTE* m_physical;
    UINT m_physicalLength;
    bool m_ownsPhysical;
};

class NETCOMM_API CIPFormat {
public:
    CIPFormat();
    explicit CIPFormat(uint32_t address);
    explicit CIPFormat(const char* dotted);
    // The number as dotted text, first octet first.
    operator char*();
    // The text as a number; 0 when it is empty or not a dotted address.
    operator unsigned int() const;
    // The four bytes at `offset`, most significant first.
    uint32_t FormatSNMPResponse(const BYTE* bytes, size_t offset);

private:
    char m_text[64];
    uint32_t m_address;
};

// One ipAddrTable row.
struct IPAddressRow {
    uint32_t address = 0, ifIndex = 0, mask = 0, broadcast = 0, reassembly = 0;
};

class NETCOMM_API CIPConfig {
public:
    CIPConfig();
    virtual ~CIPConfig();
    CIPConfig(const CIPConfig&) = delete;
    CIPConfig& operator=(const CIPConfig&) = delete;

    // Reads the interface list again: 0, or E_NOTIMPL when the extension agent cannot start.
    HRESULT Init();
    size_t GetIfSize() const { return m_interfaces.size(); }
    CIPInterface* GetIfEntry(size_t index) const { return index < m_interfaces.size() ? m_interfaces[index] : nullptr; }
    // The default route's next hop, 0 when there is none.
    uint32_t GatewayAddress(const IPAddressRow& row);
    uint32_t Win9xGatewayAddress(uint32_t address);
    // Whether the ARP table holds the address.
    bool AnyAtEntry(uint32_t address);
    // "Domain", "NameServer" and "SearchList" of the TCP/IP parameters, each cut to its buffer
    // (units with the terminator); 1, also when the key is missing.
    int GetNameServers(WCHAR* domain, size_t domainUnits, WCHAR* servers, size_t serverUnits, WCHAR* searchList,
                       size_t searchUnits);

protected:
    void GetInterfaces();
    int AddInterface(const IPAddressRow& row);
    int WinNTGetDNSInfo(WCHAR* domain, size_t domainUnits, WCHAR* servers, size_t serverUnits, WCHAR* searchList,
                        size_t searchUnits);
    int Win9xGetDNSInfo(WCHAR* domain, size_t domainUnits, WCHAR* servers, size_t serverUnits, WCHAR* searchList,
                        size_t searchUnits);

private:
    void Clear();
    std::vector<CIPInterface*> m_interfaces;
    bool m_ready;
};

class NETCOMM_API CHostInterface {
public:
    // One record per interface of the PC (Ethernet and token ring), in table order; the count.
    static size_t GetInterfaces(CHostAttributesList& list);
};
