// The device's address book packets on the wire: the 10-byte packet head, the 6-byte item
// header and the item kinds and types, shared by bookport and the simulated device.
#pragma once

#include <windows.h>

#include <cstddef>

constexpr size_t kPabHeadBytes = 10;
constexpr size_t kPabItemBytes = 6;

enum PabItemKind : BYTE { PabKindLimits = 0, PabKindRecords = 1, PabKindDelete = 2 };

enum PabItemType : BYTE {
    PabTypeEMail = 0,
    PabTypeEMailGroup = 1,
    PabTypeServer = 2,
    PabTypeFax = 3,
    PabTypeFaxGroup = 4,
    PabTypeSubject = 5,
    PabTypeBody = 6,
    PabTypeLock = 7,
};

enum PabLockKind : WORD { PabLockNone = 0, PabLockPanel = 1, PabLockScanFax = 2 };

// Wire record sizes (groups: the fixed part, then two bytes a member).
constexpr size_t kPabEMailBytes = 102;
constexpr size_t kPabGroupFixedBytes = 38;
constexpr size_t kPabServerBytes = 370;
constexpr size_t kPabFaxBytes = 88;
constexpr size_t kPabSubjectBytes = 52;
constexpr size_t kPabBodyBytes = 202;
constexpr size_t kPabLockDataBytes = 2;
constexpr size_t kPabLimitDataBytes = 4;

// The passcode word of the head is scrambled with this key, byte i with key byte i mod 4. It is
// obfuscation, not protection: the device firmware knows the same four bytes.
constexpr BYTE kPabDefaultScrambleKey[4] = {0x5A, 0xC3, 0x96, 0x3C};
