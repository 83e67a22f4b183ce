// A record's UTF-16 field as the narrow text the socket and SNMP calls take (addresses and host
// names, which are ASCII: any other unit becomes '?'), and an address field as a number.
#pragma once

#include <string>

#include "HostAddress.h"

inline std::string NarrowField(const WCHAR* text) {
    std::string out;
    for (size_t i = 0; text && text[i]; ++i) out += text[i] < 0x80 ? char(text[i]) : '?';
    return out;
}

// inet(text) in network order; 0 for an empty or unreadable text.
inline ULONG NetAddressOfField(const WCHAR* text) {
    CHostAddress resolver;
    return resolver.IPv4FromText(NarrowField(text).c_str());
}

// The broadcast address (address OR NOT mask) of two address fields, in network order.
inline uint32_t BroadcastOfFields(const WCHAR* address, const WCHAR* mask) {
    return NetOrderAddress(HostOrderAddress(NetAddressOfField(address)) | ~HostOrderAddress(NetAddressOfField(mask)));
}
