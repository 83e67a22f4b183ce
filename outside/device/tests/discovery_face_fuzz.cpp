// libFuzzer entry of the simulated device's discovery face: any datagram the PC may send to UDP
// 1200. The face answers exactly the requests that do not list its address, always with its
// reply, and reads nothing past the datagram (scripts/fuzz-device-discovery.sh).
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "discovery_face.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::vector<uint8_t> reply = m714e::device::discoveryReply("M714e", "192.168.1.40", "00:11:22:00:44:55");
    // A copy of exactly the datagram's length, so a read past it is the sanitizer's to see.
    const std::vector<uint8_t> datagram(data, data + size);
    const std::vector<uint8_t> answer =
        m714e::device::discoveryAnswer(datagram.data(), size, "M714e", "192.168.1.40", "00:11:22:00:44:55");
    const bool request = size >= 15 && std::memcmp(data, "vun\x01", 4) == 0;
    if (!answer.empty() && (answer != reply || !request)) __builtin_trap();
    if (answer.empty() && request && !m714e::device::requestLists(datagram.data(), size, "192.168.1.40"))
        __builtin_trap();
    return 0;
}
