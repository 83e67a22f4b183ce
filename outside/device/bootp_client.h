// The simulated M714e's BOOTP side while it has no address: the request it sends from 0.0.0.0:68
// naming itself (model, name and hardware address as vendor sub-options 17, 21 and 22), and the
// address a reply to that request gives it. The packets are netcomm's, so that both ends of the
// exchange read and write one layout.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace m714e::device {

std::vector<uint8_t> bootpRequest(uint32_t xid, const std::string& model, const std::string& name,
                                  const std::string& mac);
// The dotted address a reply to the request `xid` from `mac` gives; "" for any other datagram
// (a request, another transaction or client, no address).
std::string bootpOfferedAddress(const uint8_t* data, size_t length, uint32_t xid, const std::string& mac);

}  // namespace m714e::device
