// libFuzzer entry of the simulated device's BOOTP side while it has no address: any datagram that
// reaches 0.0.0.0:68. An address comes only from a reply to its own request (its transaction and
// hardware address), and is that reply's "your address" (scripts/fuzz-device-bootp.sh).
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "bootp_client.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    constexpr uint32_t kXid = 0x12345678;
    const std::vector<uint8_t> datagram(data, data + size);
    const std::string address = m714e::device::bootpOfferedAddress(datagram.data(), size, kXid, "00:11:22:00:44:55");
    if (address.empty()) return 0;
    char expected[16];
    std::snprintf(expected, sizeof expected, "%u.%u.%u.%u", data[16], data[17], data[18], data[19]);
    const uint8_t mac[6] = {0x00, 0x11, 0x22, 0x00, 0x44, 0x55};
    if (data[0] != 2 || address != expected || (uint32_t(data[4]) << 24 | uint32_t(data[5]) << 16 | uint32_t(data[6]) << 8 | data[7]) != kXid)
        __builtin_trap();
    for (int i = 0; i < 6; ++i)
        if (data[28 + i] != mac[i]) __builtin_trap();
    return 0;
}
