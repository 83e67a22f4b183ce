// A BOOTP request over arbitrary datagrams: the fixed part, the option walk and the vendor
// sub-option walk read nothing past the datagram (an exact copy), and every text stays within
// its field; a parsed request can be answered.
#include <cstdint>
#include <vector>

#include "BootpMessages.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<uint8_t> datagram(data, data + size);
    bootp::Request request;
    if (!bootp::ParseRequest(datagram.data(), datagram.size(), request)) return 0;
    for (const WCHAR* field : {request.name, request.model, request.hardwareAddress}) {
        size_t n = 0;
        while (n < CommunicationsLibrary::kTextUnits && field[n]) ++n;
        if (n >= CommunicationsLibrary::kTextUnits) __builtin_trap();
    }
    const std::vector<uint8_t> reply = bootp::BuildReply(request.fixed, 0x0A000001, 0x0A000002, request.options);
    if (reply.size() < 241 || reply.back() != bootp::kEnd) __builtin_trap();
    return 0;
}
