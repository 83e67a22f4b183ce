// Windows Sockets as far as the suite calls it: starting and stopping the stack, the local host
// name and the address lookup of a name. The stack lives in its own module ("Ws2_32"), which
// callers load by name and bind by GetProcAddress; the typedefs below are what they bind.
//
// Host settings: the host name is the computer name ($M714E_COMPUTERNAME); its addresses are
// $M714E_HOST_ADDRESSES (dotted IPv4 addresses separated by commas or blanks; default
// "127.0.0.1"; set but empty: the name does not resolve). "localhost" is 127.0.0.1 and a
// dotted address resolves to itself; every other name is unknown.
#pragma once

#include <windows.h>

#define WSADESCRIPTION_LEN 256
#define WSASYS_STATUS_LEN 128

#define SOCKET_ERROR (-1)
#define AF_INET 2

#define WSAEFAULT 10014L
#define WSAEINVAL 10022L
#define WSASYSNOTREADY 10091L
#define WSAVERNOTSUPPORTED 10092L
#define WSANOTINITIALISED 10093L
#define WSAHOST_NOT_FOUND 11001L
#define WSANO_DATA 11004L

#ifndef MAKEWORD
#define MAKEWORD(low, high) ((WORD)(((BYTE)(low)) | ((WORD)((BYTE)(high))) << 8))
#endif

struct WSAData {
    WORD wVersion;
    WORD wHighVersion;
    unsigned short iMaxSockets;
    unsigned short iMaxUdpDg;
    char* lpVendorInfo;
    char szDescription[WSADESCRIPTION_LEN + 1];
    char szSystemStatus[WSASYS_STATUS_LEN + 1];
};
typedef WSAData WSADATA;
typedef WSAData* LPWSADATA;

struct in_addr {
    union {
        struct {
            BYTE s_b1, s_b2, s_b3, s_b4;
        } S_un_b;
        struct {
            WORD s_w1, s_w2;
        } S_un_w;
        ULONG S_addr;  // network byte order
    } S_un;
};
#define s_addr S_un.S_addr

struct hostent {
    char* h_name;
    char** h_aliases;
    short h_addrtype;
    short h_length;
    char** h_addr_list;  // null-ended list of h_length-byte addresses
};
#define h_addr h_addr_list[0]

// The stack's exports, bound by name from "Ws2_32" (they are not declared as functions here:
// the C library of this machine has functions of the same names).
//   WSAStartup: 0 and the version agreed (at most 2.2) in *data; WSAVERNOTSUPPORTED below 1.0,
//     WSAEFAULT without a record. Every successful call is matched by WSACleanup.
//   WSACleanup: 0, or SOCKET_ERROR with WSANOTINITIALISED when the stack was not started.
//   gethostname: the host name with its terminator; SOCKET_ERROR with WSAEFAULT when it does
//     not fit.
//   gethostbyname: the name's IPv4 addresses in a record of the calling thread (valid until its
//     next call), or null with WSAHOST_NOT_FOUND or WSANO_DATA.
//   inet_ntoa: the dotted form in a buffer of the calling thread.
//   WSAGetLastError, WSASetLastError: the thread's last error.

typedef int(WINAPI* PFN_WSAStartup)(WORD, LPWSADATA);
typedef int(WINAPI* PFN_WSACleanup)(void);
typedef int(WINAPI* PFN_gethostname)(char*, int);
typedef hostent*(WINAPI* PFN_gethostbyname)(const char*);
typedef char*(WINAPI* PFN_inet_ntoa)(in_addr);
typedef int(WINAPI* PFN_WSAGetLastError)(void);
typedef void(WINAPI* PFN_WSASetLastError)(int);
