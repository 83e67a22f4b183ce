// CBootpAssigner: one address setting over a discovery's BOOTP requests. It reads what each
// unconfigured printer says of itself, drops unsupported models, keeps the address of a printer
// that already answered the search, picks a free address on the PC's subnet for each other one,
// answers its request with that address and the PC's network settings, sends the printer the
// format-lock set at its new address, and adds it to the discovery's results.
#pragma once

#include "NetworkDiscovery.h"
#include "BootpMessages.h"
#include "SNMPRequests.h"

// The format-lock set a printer gets at its new address, with this object's request identifier
// (random, and unlike that of any other live request object).
class NETCOMM_API CFormatLockAddress : public CSNMPUtilBase {
public:
    CFormatLockAddress();
    ~CFormatLockAddress() override;
    // The SetRequest's length in buffer[0..size), 0 when it does not fit.
    int BuildRequest(uint8_t* buffer, size_t size) override;
    // 1 when the datagram is a response carrying this object's identifier, else 0.
    virtual int CheckReply(const uint8_t* data, size_t length);
    WCHAR Name[CommunicationsLibrary::kTextUnits];
};

class NETCOMM_API CBootpAssigner {
public:
    explicit CBootpAssigner(CNetworkDiscovery& discovery);
    ~CBootpAssigner();
    CBootpAssigner(const CBootpAssigner&) = delete;
    CBootpAssigner& operator=(const CBootpAssigner&) = delete;

    // The number of requests of supported printers; each one that gets an address (or kept
    // its own) is in the discovery's results afterwards.
    int Run();

private:
    struct Pending;
    bool FreeCandidate(uint32_t& address);
    bool SendReply(const bootp::Fixed& request, uint32_t address);
    bool SendFormatLock(const char* address, CommunicationsLibrary::Printer& printer);

    CNetworkDiscovery& m_discovery;
    CZantoVector<CFormatLockAddress> m_locks;
    bootp::CandidateCounter m_counter;
    bootp::Options m_options;
    uint32_t m_broadcast;  // host order: the subnet's broadcast address
    uint32_t m_mask;       // host order
    uint32_t m_interface;  // host order
    WCHAR m_interfaceText[CommunicationsLibrary::kTextUnits];
};
