// A discovery reply or beacon over arbitrary datagrams: every text stays within its field and
// nothing is read past the datagram (an exact copy, so that a read past it leaves the allocation).
#include <cstdint>
#include <vector>

#include "DiscoveryDatagrams.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<uint8_t> datagram(data, data + size);
    CommunicationsLibrary::Printer printer;
    if (discovery::ParseReply(datagram.data(), datagram.size(), 0xC0A8011E, printer) == 1) {
        for (const WCHAR* field : {printer.Model, printer.IPAddress, printer.Port, printer.MACAddress}) {
            size_t n = 0;
            while (n < CommunicationsLibrary::kTextUnits && field[n]) ++n;
            if (n >= CommunicationsLibrary::kTextUnits) __builtin_trap();
        }
    }
    return 0;
}
