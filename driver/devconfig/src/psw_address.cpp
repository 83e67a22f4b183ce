// Address parsing is exact: a scanf reading would take " 1.2.3.4", "1.2.3.4x" or "-1.0.0.1"
// and send requests to an address nobody wrote.
#include "psw_address.h"

#include "devoptions.h"

namespace psw {
namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isHex(char c) { return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

bool isTcpIp(const char* p) {
    for (int part = 0; part < 4; ++part) {
        if (part && *p++ != '.') return false;
        int value = 0, digits = 0;
        while (isDigit(*p) && digits < 4) value = value * 10 + (*p++ - '0'), ++digits;
        if (digits == 0 || digits > 3 || value > 255) return false;
    }
    return *p == 0;
}

bool isIpx(const char* p) {
    for (int i = 0; i < 8; ++i)
        if (!isHex(*p++)) return false;
    if (*p++ != ':') return false;
    for (int i = 0; i < 12; ++i)
        if (!isHex(*p++)) return false;
    return *p == 0;
}

}  // namespace

LONG addressKind(const char* text) {
    if (!text) return 0;
    if (isTcpIp(text)) return PSW_PROTOCOL_TCPIP;
    if (isIpx(text)) return PSW_PROTOCOL_IPX;
    return 0;
}

}  // namespace psw
