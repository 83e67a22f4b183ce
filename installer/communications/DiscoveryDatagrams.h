// The discovery datagram of the network search: the request broadcast on UDP port 1200 (which
// lists the devices that have already answered, so that they stay silent) and the reply a
// device sends back, which is also the beacon devices send unasked to UDP port 1201.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "CommRecords.h"

namespace discovery {

inline constexpr unsigned short kDiscoveryPort = 1200;
inline constexpr unsigned short kBeaconPort = 1201;
inline constexpr uint8_t kMagic[4] = {'v', 'u', 'n', 0x01};

// The request to `broadcast`, listing `answered` (the repliers' addresses in the reply map's
// order); addresses are numbers with their first octet most significant.
NETCOMM_API std::vector<uint8_t> BuildRequest(uint32_t broadcast, const std::vector<uint32_t>& answered);

// Reads a reply or beacon of `length` bytes from `sender` into `printer`: the model, the
// device's address (the sender's when the datagram's is 6 characters or shorter) as address and
// port, and the hardware address. Nothing is read past the datagram and every text is cut to
// its field. 0 (and `printer` untouched) when the datagram is no reply, else 1.
NETCOMM_API int ParseReply(const uint8_t* data, size_t length, uint32_t sender, CommunicationsLibrary::Printer& printer);

}  // namespace discovery
