// The network connections of Windows' multiple-provider router ("mpr"): a connection to a share
// of a server the machine reaches. This machine reaches one server, itself; a share of it may
// refuse access until it has been connected (net/share_connections.h).
#pragma once

#include <windows.h>

#define RESOURCETYPE_ANY 0x00000000
#define RESOURCETYPE_DISK 0x00000001
#define RESOURCETYPE_PRINT 0x00000002
#define CONNECT_UPDATE_PROFILE 0x00000001
#define CONNECT_INTERACTIVE 0x00000008
#define CONNECT_PROMPT 0x00000010
#ifndef ERROR_BAD_NET_NAME
#define ERROR_BAD_NET_NAME 67L
#endif

typedef struct _NETRESOURCEW {
    DWORD dwScope;
    DWORD dwType;
    DWORD dwDisplayType;
    DWORD dwUsage;
    LPWSTR lpLocalName;
    LPWSTR lpRemoteName;
    LPWSTR lpComment;
    LPWSTR lpProvider;
} NETRESOURCEW, *LPNETRESOURCEW;

// Connects to lpRemoteName ("\\<server>\<share>", no local name), a printer share the spooler
// registers. A share that refuses access
// asks the user first when CONNECT_INTERACTIVE and CONNECT_PROMPT are both given (owner
// hwndOwner): No answers ERROR_CANCELLED; without them ERROR_ACCESS_DENIED. Another server, a share
// not registered or a malformed path: ERROR_BAD_NET_NAME; no resource, or a local name (drive letters are not
// offered): ERROR_INVALID_PARAMETER.
WINBASEAPI DWORD WINAPI WNetAddConnection3W(HWND hwndOwner, LPNETRESOURCEW lpNetResource, LPCWSTR lpPassword, LPCWSTR lpUserName,
                                            DWORD dwFlags);
