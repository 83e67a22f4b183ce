// Any bytes as a datagram on the walk-up port: the channel rule and the reader must take or
// drop them without reading past their length, from any sender.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "ChannelMessage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 4) return 0;
    uint32_t sender = 0;
    std::memcpy(&sender, data, 4);
    const std::vector<WalkUpChannel::Subnet> subnets{{0xC0000232, 0xFFFFFF00}, {sender & 0xFFFF0000u, 0xFFFF0000}};
    // An exact-size copy so that a read past the datagram is caught.
    std::vector<char> datagram(data + 4, data + size);
    WString text;
    for (int channel : {3, int(size ? data[size - 1] : 0)})
        AcceptChannelDatagram(datagram.data(), int(datagram.size()), sender, channel, subnets, text);
    const std::string zeroEnded(datagram.begin(), datagram.end());
    uint32_t address = 0;
    int type = -1, status = -1;
    ParseChannelXml(zeroEnded.c_str(), &address, &type, &status);
    ParseChannelXml(text.c_str(), &address, &type, &status);
    return 0;
}
