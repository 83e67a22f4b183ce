// devoptions' C interface: a handle (PswHandle) through which a caller finds the brand's devices
// by an SNMP broadcast, opens one by address and reads its installed options and its status
// tables, all through the device-probe library. Results are signed: 0 success, the negative
// codes below, or the device-probe library's own code.
#pragma once

#include <windows.h>

#include <cstddef>

#ifdef M714E_DEVOPTIONS_BUILD
#define PSWAPI extern "C" __declspec(dllexport)
#else
#define PSWAPI extern "C"
#endif

enum PswResult : LONG {
    PSW_OK = 0,
    PSW_BAD_ARGUMENT = -2,     // a null or malformed argument, or an unsupported device
    PSW_NO_MEMORY = -3,
    PSW_UNRECOGNISED = -5,     // command, option name or protocol
    PSW_NO_DEVICE = -8,        // no device object or information reader yet
    PSW_OUT_OF_RANGE = -11,    // an index, or no free filter slot
};

enum PswProtocol : LONG { PSW_PROTOCOL_TCPIP = 1, PSW_PROTOCOL_IPX = 2 };

typedef struct PswHandleData* PswHandle;

// Texts are cut to their field less one byte for the terminator.
struct PswStorageInfo {
    LONG type;  // 1-8 from hrStorageType, else 0
    LONG allocationUnits;
    LONG size;
    char description[256];
};
struct PswDeviceInfo {
    LONG type;  // from hrDeviceType or the maker's device types, else 0
    LONG status;
    char description[256];
};
struct PswInputTrayInfo {
    LONG type, dimUnit, feedDeclared, crossFeedDeclared, feedChosen, crossFeedChosen;
    LONG capacityUnit, maxCapacity, currentLevel, status;
    char mediaName[64];
    char name[64];
    char description[256];
    char mediaType[64];
    char mediaColour[64];
};
struct PswOutputTrayInfo {
    LONG type, status;
    char name[64];
    char description[256];
};
struct PswTonerInfo {
    LONG unit, maxCapacity, level;
    char description[256];
};
struct PswAlertInfo {
    LONG severity, group, groupIndex, location, code;
    char description[256];
};
struct PswDateTime {
    WORD year, month, day, hour, minute, second;
};
struct PswJobInfo {
    LONG type;  // from the maker's job types, else 0
    LONG state;
    DWORD values[2];
    char texts[3][256];
    PswDateTime times[3];
};
static_assert(sizeof(PswStorageInfo) == 268 && sizeof(PswDeviceInfo) == 264, "record layouts");
static_assert(sizeof(PswInputTrayInfo) == 40 + 512 && offsetof(PswInputTrayInfo, description) == 168, "tray record");
static_assert(sizeof(PswOutputTrayInfo) == 328 && sizeof(PswTonerInfo) == 268 && sizeof(PswAlertInfo) == 276,
              "record layouts");
static_assert(sizeof(PswJobInfo) == 16 + 768 + 36 && offsetof(PswJobInfo, times) == 784, "job record");

PSWAPI LONG PSWInit(PswHandle* handle);
PSWAPI void PSWUnInit(PswHandle handle);
PSWAPI LONG PSWCommandString(PswHandle handle, const char* command, const char* text);
PSWAPI LONG PSWCommandInteger(PswHandle handle, const char* command, const LONG* value);
PSWAPI LONG PSWFindDeviceSNMP(PswHandle handle, const char* address, LONG protocol, DWORD timeout, DWORD retries,
                              LONG* count);
PSWAPI LONG PSWFindAddFilter(PswHandle handle, const char* prefix);
PSWAPI LONG PSWFindClearFilter(PswHandle handle);
PSWAPI LONG PSWFindResetPosition(PswHandle handle);
// address: 32 bytes, modelName and sysObjectID: 64 bytes each.
PSWAPI SHORT PSWGetDeviceNext(PswHandle handle, char* address, char* modelName, BYTE* flag, char* sysObjectID);
PSWAPI LONG PSWInitDevice(PswHandle handle, const char* address, LONG protocol, DWORD timeout, DWORD retries);
PSWAPI SHORT PSWIsSupportedOID(PswHandle handle, const char* prefix);
PSWAPI LONG PSWRefreshOptions(PswHandle handle);
PSWAPI LONG PSWGetOptionValueBoolean(PswHandle handle, const char* name, SHORT index, SHORT* value);
PSWAPI LONG PSWGetOptionValueInteger(PswHandle handle, const char* name, SHORT index, LONG* value);
PSWAPI LONG PSWGetOptionValueUInteger(PswHandle handle, const char* name, SHORT index, DWORD* value);
// text: 256 bytes.
PSWAPI LONG PSWGetOptionValueString(PswHandle handle, const char* name, SHORT index, char* text);
PSWAPI SHORT PSWTransportAvailable(LONG protocol);
PSWAPI LONG PSWGetNumberOfStorageInfo(PswHandle handle, LONG* count);
PSWAPI LONG PSWGetNumberOfDeviceInfo(PswHandle handle, LONG* count);
PSWAPI LONG PSWGetNumberOfInputTrayInfo(PswHandle handle, LONG* count);
PSWAPI LONG PSWGetNumberOfOutputTrayInfo(PswHandle handle, LONG* count);
PSWAPI LONG PSWGetNumberOfTonerInfo(PswHandle handle, LONG* count);
PSWAPI LONG PSWGetNumberOfAlertInfo(PswHandle handle, LONG* count);
// selection: 0 all jobs, 1 those not in state 17, 2 those in state 17.
PSWAPI LONG PSWGetNumberOfJobInfo(PswHandle handle, LONG selection, LONG* count);
PSWAPI LONG PSWGetStorageInfo(PswHandle handle, LONG index, PswStorageInfo* record);
PSWAPI LONG PSWGetDeviceInfo(PswHandle handle, LONG index, PswDeviceInfo* record);
PSWAPI LONG PSWGetInputTrayInfo(PswHandle handle, LONG index, PswInputTrayInfo* record);
PSWAPI LONG PSWGetOutputTrayInfo(PswHandle handle, LONG index, PswOutputTrayInfo* record);
PSWAPI LONG PSWGetTonerInfo(PswHandle handle, LONG index, PswTonerInfo* record);
PSWAPI LONG PSWGetAlertInfo(PswHandle handle, LONG index, PswAlertInfo* record);
PSWAPI LONG PSWGetJobInfo(PswHandle handle, LONG index, PswJobInfo* record);
// info: the printer status (32-bit) and the first four octets of the detected error state.
PSWAPI LONG PSWGetPrinterInfo(PswHandle handle, BYTE* info);
// selection: 0 the standard character set, 1 the maker's.
PSWAPI LONG PSWGetCharSet(PswHandle handle, LONG selection, LONG* number);
