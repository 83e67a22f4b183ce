// The record the standard TCP/IP port monitor's configuration interface takes for "AddPort"
// and "ConfigPort", as Windows publishes it.
#pragma once

#include "winspool.h"

#define MAX_PORTNAME_LEN 64
#define MAX_NETWORKNAME_LEN 49
#define MAX_SNMP_COMMUNITY_STR_LEN 33
#define MAX_QUEUENAME_LEN 33
#define MAX_IPADDR_STR_LEN 16
#define RESERVED_BYTE_ARRAY_SIZE 540

#define PROTOCOL_RAWTCP_TYPE 1
#define PROTOCOL_LPR_TYPE 2

typedef struct _PORT_DATA_1 {
    WCHAR sztPortName[MAX_PORTNAME_LEN];
    DWORD dwVersion;
    DWORD dwProtocol;
    DWORD cbSize;
    DWORD dwReserved;
    WCHAR sztHostAddress[MAX_NETWORKNAME_LEN];
    WCHAR sztSNMPCommunity[MAX_SNMP_COMMUNITY_STR_LEN];
    DWORD dwDoubleSpool;
    WCHAR sztQueue[MAX_QUEUENAME_LEN];
    WCHAR sztIPAddress[MAX_IPADDR_STR_LEN];
    BYTE Reserved[RESERVED_BYTE_ARRAY_SIZE];
    DWORD dwPortNumber;
    DWORD dwSNMPEnabled;
    DWORD dwSNMPDevIndex;
} PORT_DATA_1, *PPORT_DATA_1;

#ifdef __cplusplus
static_assert(sizeof(PORT_DATA_1) == 964, "PORT_DATA_1 is 964 bytes");
static_assert(__builtin_offsetof(PORT_DATA_1, dwVersion) == 128, "PORT_DATA_1 layout");
static_assert(__builtin_offsetof(PORT_DATA_1, sztHostAddress) == 144, "PORT_DATA_1 layout");
static_assert(__builtin_offsetof(PORT_DATA_1, sztSNMPCommunity) == 242, "PORT_DATA_1 layout");
static_assert(__builtin_offsetof(PORT_DATA_1, dwDoubleSpool) == 308, "PORT_DATA_1 layout");
static_assert(__builtin_offsetof(PORT_DATA_1, sztQueue) == 312, "PORT_DATA_1 layout");
static_assert(__builtin_offsetof(PORT_DATA_1, sztIPAddress) == 378, "PORT_DATA_1 layout");
static_assert(__builtin_offsetof(PORT_DATA_1, dwPortNumber) == 952, "PORT_DATA_1 layout");
static_assert(__builtin_offsetof(PORT_DATA_1, dwSNMPDevIndex) == 960, "PORT_DATA_1 layout");
#endif
