// The hardware address travels twice: as the six bytes of chaddr, which a reply must carry back,
// and as the text of sub-option 22, which is how the installer recognises a printer it has seen.
#include "bootp_client.h"

#include <cstdio>
#include <cstring>

#include "BootpMessages.h"

namespace m714e::device {
namespace {

constexpr uint8_t kBootReply = 2;

// "00:11:22:33:44:55" as its bytes; zeros for another text.
void hardwareBytes(const std::string& mac, uint8_t (&out)[6]) {
    unsigned b[6] = {};
    char tail = 0;
    if (std::sscanf(mac.c_str(), "%2x:%2x:%2x:%2x:%2x:%2x%c", &b[0], &b[1], &b[2], &b[3], &b[4], &b[5], &tail) != 6)
        std::memset(b, 0, sizeof b);
    for (int i = 0; i < 6; ++i) out[i] = uint8_t(b[i]);
}

std::vector<uint8_t> bytes(const std::string& text) { return {text.begin(), text.end()}; }

}  // namespace

std::vector<uint8_t> bootpRequest(uint32_t xid, const std::string& model, const std::string& name,
                                  const std::string& mac) {
    uint8_t chaddr[6];
    hardwareBytes(mac, chaddr);
    return bootp::BuildRequest(xid, chaddr,
                               {{bootp::kVendorModel, bytes(model)},
                                {bootp::kVendorName, bytes(name)},
                                {bootp::kVendorHardwareAddress, bytes(mac)}});
}

std::string bootpOfferedAddress(const uint8_t* data, size_t length, uint32_t xid, const std::string& mac) {
    bootp::Request reply;
    uint8_t chaddr[6];
    hardwareBytes(mac, chaddr);
    if (!bootp::ParseRequest(data, length, reply) || reply.fixed.op != kBootReply || reply.fixed.xid != xid ||
        std::memcmp(reply.fixed.chaddr, chaddr, sizeof chaddr) != 0 || reply.fixed.yiaddr == 0)
        return "";
    const uint32_t a = reply.fixed.yiaddr;
    char dotted[16];
    std::snprintf(dotted, sizeof dotted, "%u.%u.%u.%u", a >> 24, a >> 16 & 255, a >> 8 & 255, a & 255);
    return dotted;
}

}  // namespace m714e::device
