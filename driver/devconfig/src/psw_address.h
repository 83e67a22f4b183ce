// Device address texts as devoptions accepts them: a TCP/IP address of exactly four decimal
// numbers 0-255 joined by dots, or an IPX address of 8 hexadecimal digits (the network), a colon
// and 12 (the node). Nothing else: no sign, blank or trailing text.
#pragma once

#include <windows.h>

namespace psw {

// PSW_PROTOCOL_TCPIP or PSW_PROTOCOL_IPX for a well-formed address, else 0.
LONG addressKind(const char* text);

}  // namespace psw
