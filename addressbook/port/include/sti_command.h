// The device command block: the one 64-byte record in which bookport, the TWAIN source and
// the WIA driver hand commands to the device, the operation codes of the device command
// library's StiCommand and its 24-byte status block.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>

#include "wtext.h"

#pragma pack(push, 1)
struct StiCommandBlock {
    BYTE Reserved;        // 0; the reply header must carry 0 here
    BYTE Command;         // command code; the reply header echoes it
    BYTE Status;          // written by execution
    BYTE Flags;           // written by execution
    BYTE DataLength[4];   // big-endian: data-out bytes on entry, the device's reply length after
    BYTE Sense[32];       // filled on a check condition; Sense[4..6] class, code, qualifier
    BYTE Direction[4];    // little-endian StiDirection
    BYTE DataOut[8];      // native address, 8-byte slot in every build
    BYTE DataIn[8];       // native address, 8-byte slot in every build
    BYTE DataInCapacity[4];  // little-endian
};

struct AbifDeviceStatusBlock {
    DWORD Size;      // 24, set by the caller
    DWORD Version;   // 1, set by the caller
    DWORD Status;    // device status word; 1 is ready
    BYTE Rest[12];
};
#pragma pack(pop)

static_assert(sizeof(StiCommandBlock) == 64);
static_assert(offsetof(StiCommandBlock, Command) == 1 && offsetof(StiCommandBlock, Status) == 2);
static_assert(offsetof(StiCommandBlock, Flags) == 3 && offsetof(StiCommandBlock, DataLength) == 4);
static_assert(offsetof(StiCommandBlock, Sense) == 8 && offsetof(StiCommandBlock, Direction) == 40);
static_assert(offsetof(StiCommandBlock, DataOut) == 44 && offsetof(StiCommandBlock, DataIn) == 52);
static_assert(offsetof(StiCommandBlock, DataInCapacity) == 60);
static_assert(sizeof(AbifDeviceStatusBlock) == 24 && offsetof(AbifDeviceStatusBlock, Status) == 8);

// Byte offsets inside the block that callers name (sense byte 4 is block byte 12).
constexpr size_t kStiSenseClassByte = 12;
constexpr size_t kStiSenseCodeByte = 13;
constexpr size_t kStiSenseQualifierByte = 14;

enum StiCommandOp : DWORD {
    StiOpOpen = 1,
    StiOpClose = 2,
    StiOpBeginScan = 3,
    StiOpScanLock = 4,
    StiOpScanUnlock = 5,
    StiOpExecute = 6,
    StiOpLastError = 7,
    StiOpLock = 8,
    StiOpUnlock = 9,
};

enum StiDirection : DWORD {
    StiDirIn = 0,
    StiDirOut = 1,
    StiDirBoth = 2,
    StiDirNone = 3,
};

// Command codes in byte 1.
constexpr BYTE kStiCmdBookRequest = 0x50;  // address book request with reply
constexpr BYTE kStiCmdBookSend = 0x51;     // address book request without reply
constexpr BYTE kStiCmdReserve = '@';       // reserve the scanner unit for this channel
constexpr BYTE kStiCmdRelease = 'J';       // release the unit
constexpr BYTE kStiCmdInquiry = 'A';       // 88 bytes: maker and product text, firmware text
constexpr BYTE kStiCmdReady = 'B';
constexpr BYTE kStiCmdConfiguration = 'C';  // 64 bytes: byte 10 bit 0, a document feeder is installed
constexpr BYTE kStiCmdOpenSession = 'O';
constexpr BYTE kStiCmdStartAbort = 'L';
constexpr BYTE kStiCmdParameters = 'D';
constexpr BYTE kStiCmdToneTable = 'G';
constexpr BYTE kStiCmdWindow = 'E';
constexpr BYTE kStiCmdStartScan = 'H';
constexpr BYTE kStiCmdReadImage = 'I';

// Reply sizes and fields of the inquiry and configuration letters.
constexpr size_t kStiInquiryBytes = 88;
constexpr size_t kStiInquiryMakerAt = 8, kStiInquiryMakerBytes = 32;
constexpr size_t kStiInquiryFirmwareAt = 72, kStiInquiryFirmwareBytes = 16;
constexpr size_t kStiConfigurationBytes = 64;
constexpr size_t kStiConfigurationFeederByte = 10;
constexpr BYTE kStiConfigurationFeederBit = 0x01;

// Status byte values.
constexpr BYTE kStiStatusGood = 0;
constexpr BYTE kStiStatusCheck = 2;
constexpr BYTE kStiStatusBusy = 8;
constexpr BYTE kStiStatusBusyWait = 9;
constexpr BYTE kStiStatusReserved = 24;
constexpr BYTE kStiStatusPasscode = 0x81;
constexpr BYTE kStiStatusBookBusy = 0x83;

// The machine's one device mutex: the WIA driver creates it, the device command library's short
// and scan locks take it, so that a TWAIN scan, a WIA scan and an address book session exclude
// each other.
constexpr WCHAR kStiDeviceMutexName[] = WTEXT("Global\\{59BD95E4-3980-4eda-A822-2843AC6A4E2A}");

// Results of StiCommand the callers tell apart.
constexpr DWORD kStiNotReady = 0x80070015;
constexpr DWORD kStiInUse = 0x80070021;
constexpr DWORD kStiSharingViolation = 0x80070020;
constexpr DWORD kStiDeviceBusy = 0x80210006;
constexpr DWORD kStiInvalidArg = 0x80070057;
constexpr DWORD kStiFailure = 0x80004005;
constexpr DWORD kStiAlreadyOpen = 0x800704DF;

// Field access in the block's own byte orders.
inline DWORD stiGetBE32(const BYTE* p) {
    return (DWORD(p[0]) << 24) | (DWORD(p[1]) << 16) | (DWORD(p[2]) << 8) | DWORD(p[3]);
}
inline void stiPutBE32(BYTE* p, DWORD v) {
    p[0] = BYTE(v >> 24); p[1] = BYTE(v >> 16); p[2] = BYTE(v >> 8); p[3] = BYTE(v);
}
inline DWORD stiGetLE32(const BYTE* p) {
    return DWORD(p[0]) | (DWORD(p[1]) << 8) | (DWORD(p[2]) << 16) | (DWORD(p[3]) << 24);
}
inline void stiPutLE32(BYTE* p, DWORD v) {
    p[0] = BYTE(v); p[1] = BYTE(v >> 8); p[2] = BYTE(v >> 16); p[3] = BYTE(v >> 24);
}
inline void* stiGetAddress(const BYTE* slot) {
    uint64_t v = 0;
    for (int i = 7; i >= 0; --i) v = (v << 8) | slot[i];
    return reinterpret_cast<void*>(static_cast<uintptr_t>(v));
}
inline void stiPutAddress(BYTE* slot, const void* p) {
    uint64_t v = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(p));
    for (int i = 0; i < 8; ++i, v >>= 8) slot[i] = BYTE(v);
}
