// The codec's readers over arbitrary datagrams: every variable index, every destination size
// from none to roomy, and the whole-message decoder. Nothing may be read or written outside the
// datagram and the destination.
#include <cstdint>
#include <cstring>
#include <vector>

#include "SNMPWrapper.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // An exact copy, so that a read past the datagram is a read past the allocation.
    std::vector<uint8_t> datagram(data, data + size);
    CSNMPWrapper codec;
    for (int index = 0; index < 4; ++index) {
        int32_t id = 0;
        char name[snmp::kOidTextBytes];
        codec.ResponseType(datagram.data(), datagram.size(), index, &id, name);
        char small[8];
        codec.ResponseType(datagram.data(), datagram.size(), index, nullptr, small, sizeof small);
        for (size_t room : {size_t(0), size_t(1), size_t(4), size_t(16), size_t(600)}) {
            std::vector<uint8_t> out(room);
            codec.ResponseData(datagram.data(), datagram.size(), index, room ? out.data() : nullptr, room);
        }
    }
    snmp::Response response;
    snmp::DecodeResponse(datagram.data(), datagram.size(), response);
    snmp::V3Engine engine;
    snmp::ReadV3Engine(datagram.data(), datagram.size(), engine);
    std::string text;
    snmp::DecodeOid(datagram.data(), datagram.size(), text);
    return 0;
}
