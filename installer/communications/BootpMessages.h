// The BOOTP messages of the address setting (RFC 951 with RFC 1497 options): reading an
// unconfigured printer's request (its fixed part, its options and the vendor sub-options that
// name it) and building the reply that gives it an address (and, for the simulated printer,
// the request itself); and the counter that walks the
// candidate addresses of a subnet.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

#include "CommRecords.h"

namespace bootp {

inline constexpr unsigned short kServerPort = 67;
inline constexpr unsigned short kClientPort = 68;
inline constexpr size_t kFixedBytes = 236;

enum Option : uint8_t {
    kPad = 0,
    kSubnetMask = 1,
    kRouter = 3,
    kNameServer = 6,
    kDomainName = 15,
    kBroadcastAddress = 28,
    kVendorSpecific = 43,
    kEnd = 255,
};
// The vendor sub-options the printers describe themselves with.
enum VendorOption : uint8_t { kVendorModel = 17, kVendorName = 21, kVendorHardwareAddress = 22 };

// The fixed part, numbers in host order.
struct Fixed {
    uint8_t op = 0, htype = 0, hlen = 0, hops = 0;
    uint32_t xid = 0;
    uint16_t secs = 0, flags = 0;
    uint32_t ciaddr = 0, yiaddr = 0, siaddr = 0, giaddr = 0;
    uint8_t chaddr[16] = {};
    uint8_t sname[64] = {};
    uint8_t file[128] = {};
};

// Each code once (its first occurrence), in ascending code order.
using Options = std::map<int, std::vector<uint8_t>>;

// The options of `data` (pads skipped, 255 ends); one whose length byte or data would run past
// the end ends the reading and is not kept.
Options ReadOptions(const uint8_t* data, size_t length);

struct Request {
    Fixed fixed;
    Options options;
    bool vendor = false;      // option 43 was there: the printer described itself
    bool identified = false;  // sub-option 22 was there
    WCHAR name[CommunicationsLibrary::kTextUnits] = {};
    WCHAR model[CommunicationsLibrary::kTextUnits] = {};
    WCHAR hardwareAddress[CommunicationsLibrary::kTextUnits] = {};
};

// A request datagram; false for one that is short, of another hardware type or address length,
// or without the magic cookie. The vendor texts are single-byte text of the ANSI code page, cut
// to 63 characters.
NETCOMM_API bool ParseRequest(const uint8_t* data, size_t length, Request& out);

// The reply to `request` giving `yiaddr`, from the server `siaddr` (both host order), with the
// options in ascending code order and the end option.
NETCOMM_API std::vector<uint8_t> BuildReply(const Fixed& request, uint32_t yiaddr, uint32_t siaddr,
                                            const Options& options);

// An unconfigured client's request from the Ethernet address `chaddr`, describing itself with
// the vendor option (43) holding `vendor` as its sub-options, and the end option.
NETCOMM_API std::vector<uint8_t> BuildRequest(uint32_t xid, const uint8_t (&chaddr)[6], const Options& vendor);

// The walk over candidate addresses: a 96-bit counter whose value picks two host bytes (10-249
// each) out of 57600 combinations.
class NETCOMM_API CandidateCounter {
public:
    static constexpr uint32_t kCombinations = 57600;
    uint32_t N() const;
    void Advance();
    // The candidate of the current value on the subnet of `network` and `mask` (host order).
    uint32_t Candidate(uint32_t network, uint32_t mask) const;
    // How many distinct candidates the mask leaves: the bound of a search for a free one.
    static uint32_t DistinctCandidates(uint32_t mask);

private:
    uint32_t m_w0 = 2596, m_w1 = 3985, m_w2 = 6835;
};

}  // namespace bootp
