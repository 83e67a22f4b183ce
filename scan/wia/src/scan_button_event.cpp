// Scan-button events from interrupt packets.
#include "scan_button_event.h"

namespace wiascan {

GUID ScanButtonEventGuid(int n) {
    const WORD digits = WORD(((8 + n / 10) << 4) | (n % 10));
    return {0x38B94A1D, WORD(0x5D00 | digits), 0x420B, {0x3A, 0xDB, 0xE9, 0xC0, 0x03, 0xDD, 0x40, 0x49}};
}

bool EventFromPacket(const BYTE* packet, DWORD count, GUID& event) {
    if (!packet || count != kInterruptPacketBytes || packet[0] != kButtonEventPacket) return false;
    const int n = (int(packet[2]) << 8) | packet[3];
    if (n < kFirstButtonEvent || n > kLastButtonEvent) return false;
    event = ScanButtonEventGuid(n);
    return true;
}

}  // namespace wiascan
