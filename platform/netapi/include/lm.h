// The LAN Manager network management interface (netapi32): the workstation's logged-on user
// and the buffers the calls hand out.
#pragma once

#include <windows.h>

typedef DWORD NET_API_STATUS;
#define NET_API_FUNCTION WINAPI
#define NERR_Success 0
#define ERROR_INVALID_LEVEL 124L

typedef struct _WKSTA_USER_INFO_0 {
    LPWSTR wkui0_username;
} WKSTA_USER_INFO_0, *PWKSTA_USER_INFO_0, *LPWKSTA_USER_INFO_0;
typedef struct _WKSTA_USER_INFO_1 {
    LPWSTR wkui1_username;
    LPWSTR wkui1_logon_domain;
    LPWSTR wkui1_oth_domains;
    LPWSTR wkui1_logon_server;
} WKSTA_USER_INFO_1, *PWKSTA_USER_INFO_1, *LPWKSTA_USER_INFO_1;

extern "C" {
// The user logged on at this workstation (the host setting M714E_USER), level 0 (the name) or 1
// (with the computer as logon domain and server, no other domains), in one buffer that
// NetApiBufferFree releases. servername must be null: this machine answers for itself only
// (ERROR_INVALID_PARAMETER otherwise); ERROR_INVALID_LEVEL for another level.
WINBASEAPI NET_API_STATUS NET_API_FUNCTION NetWkstaUserGetInfo(LPWSTR servername, DWORD level,
                                                                          LPBYTE* bufptr);
WINBASEAPI NET_API_STATUS NET_API_FUNCTION NetApiBufferFree(LPVOID Buffer);
}
