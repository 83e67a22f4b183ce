// The device's interrupt packets and the 30 scan-button events they raise as still-image events.
#pragma once

#include <windows.h>

namespace wiascan {

constexpr int kFirstButtonEvent = 1, kLastButtonEvent = 30;
constexpr DWORD kInterruptPacketBytes = 4;
constexpr BYTE kButtonEventPacket = 1;

// Event n (1..30) is {38B94A1D-5Dxx-420B-3ADB-E9C003DD4049}, xx the digits of n with 8 added to
// the tens.
GUID ScanButtonEventGuid(int n);

// The event a packet of `count` bytes announces, false when it announces none.
bool EventFromPacket(const BYTE* packet, DWORD count, GUID& event);

}  // namespace wiascan
