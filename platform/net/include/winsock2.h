// Windows Sockets as far as the suite calls it: starting and stopping the stack, the local host
// name and the address lookup of a name, and datagram, stream and ICMP sockets on loopback. The stack lives in its own module ("Ws2_32"), which
// callers load by name and bind by GetProcAddress; the typedefs below are what they bind.
//
// Host settings: the host name is the computer name ($M714E_COMPUTERNAME); its addresses are
// $M714E_HOST_ADDRESSES (dotted IPv4 addresses separated by commas or blanks; default
// "127.0.0.1"; set but empty: the name does not resolve). "localhost" is 127.0.0.1 and a
// dotted address resolves to itself; every other name is unknown, except the names the host
// settings give addresses (net/simulated_agents.h), which also answer reverse look-ups.
//
// Sockets reach loopback only. A datagram to a simulated device's registered address goes to its
// agent's port on 127.0.0.1, or, for a port the device registered a service for (its discovery
// face, say), to that service's port, and what comes back is reported as coming from the
// registered address and the port it was sent to (161 for the agent); a broadcast (sent on a
// socket with SO_BROADCAST) to 255.255.255.255 reaches every registered device, one to a
// subnet's address ending in .255 the devices of that subnet, in registration order
// (net/simulated_agents.h); a datagram to any other address that is not loopback is dropped, as
// a silent network would. Binding to any address binds 127.0.0.1; binding to one of the PC's
// configured interface addresses (net/host_network.h) binds that interface's own loopback
// address, which datagrams and connections to the interface address reach, and whose sockets are
// reported (as senders and by getsockname) under the interface address; a privileged port
// (below 1024) or one taken on that loopback address is served on another of its ports and
// still reached and reported under its own number. The walk-up port (UDP 1203) bound on any
// address is served on a loopback port of 127.0.0.1 that the host root names, one socket per
// host root (another bind finds it in use), and is reached by what is sent to loopback, to an
// interface address without a socket of its own on that port, to 255.255.255.255 and to the
// broadcast address of a configured interface's subnet. Time-outs (SO_RCVTIMEO, SO_SNDTIMEO, select)
// run on the platform clock. A raw ICMP socket sends echo requests through a Linux ICMP datagram
// socket to loopback (a registered address's loopback) and receives the answers with an IPv4
// header in front, as Windows does.
#pragma once

#include <windows.h>

#define WSADESCRIPTION_LEN 256
#define WSASYS_STATUS_LEN 128

#define SOCKET_ERROR (-1)
#define AF_UNSPEC 0
#define AF_INET 2
#define AF_INET6 23
#define PF_INET AF_INET

typedef UINT_PTR SOCKET;
#define INVALID_SOCKET ((SOCKET)(~0))

#define SOCK_STREAM 1
#define SOCK_DGRAM 2
#define SOCK_RAW 3

#define IPPROTO_IP 0
#define IPPROTO_ICMP 1
#define IPPROTO_TCP 6
#define IPPROTO_UDP 17

#define SOL_SOCKET 0xffff
#define SO_REUSEADDR 0x0004
#define SO_BROADCAST 0x0020
#define SO_SNDTIMEO 0x1005
#define SO_RCVTIMEO 0x1006
#define SO_ERROR 0x1007

#define FIONREAD 0x4004667FL
#define FIONBIO 0x8004667EL

#define MSG_PEEK 0x2

#define INADDR_ANY ((ULONG)0x00000000)
#define INADDR_LOOPBACK 0x7f000001
#define INADDR_BROADCAST ((ULONG)0xffffffff)
#define INADDR_NONE 0xffffffff

#define NI_NUMERICHOST 0x02
#define NI_NAMEREQD 0x04
#define NI_NUMERICSERV 0x08
#define NI_MAXHOST 1025
#define AI_NUMERICHOST 0x04

// The C library of this machine has its own fd_set and timeval (sys/select.h, which every C++
// header brings in first); Winsock's records of the same names are these under other names.
#undef FD_SETSIZE
#undef FD_ZERO
#undef FD_SET
#undef FD_CLR
#undef FD_ISSET
#define FD_SETSIZE 64
#define fd_set ws_fd_set
#define timeval ws_timeval

#define WSAEACCES 10013L
#define WSAEFAULT 10014L
#define WSAEINVAL 10022L
#define WSAEWOULDBLOCK 10035L
#define WSAENOTSOCK 10038L
#define WSAEMSGSIZE 10040L
#define WSAEPROTONOSUPPORT 10043L
#define WSAEAFNOSUPPORT 10047L
#define WSAEADDRINUSE 10048L
#define WSAEADDRNOTAVAIL 10049L
#define WSAENETUNREACH 10051L
#define WSAECONNRESET 10054L
#define WSAEISCONN 10056L
#define WSAENOTCONN 10057L
#define WSAETIMEDOUT 10060L
#define WSAECONNREFUSED 10061L
#define WSAEHOSTUNREACH 10065L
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

struct sockaddr {
    USHORT sa_family;
    char sa_data[14];
};

struct sockaddr_in {
    short sin_family;
    USHORT sin_port;  // network byte order
    in_addr sin_addr;
    char sin_zero[8];
};
static_assert(sizeof(sockaddr_in) == 16);

struct in6_addr {
    union {
        BYTE Byte[16];
        USHORT Word[8];
    } u;
};

struct sockaddr_in6 {
    short sin6_family;
    USHORT sin6_port;
    ULONG sin6_flowinfo;
    in6_addr sin6_addr;
    ULONG sin6_scope_id;
};
static_assert(sizeof(sockaddr_in6) == 28);

typedef sockaddr SOCKADDR;
typedef sockaddr_in SOCKADDR_IN;

struct fd_set {
    UINT fd_count;
    SOCKET fd_array[FD_SETSIZE];
};

struct timeval {
    LONG tv_sec;
    LONG tv_usec;
};

#define FD_ZERO(set) (((fd_set*)(set))->fd_count = 0)
#define FD_SET(fd, set)                                                              \
    do {                                                                             \
        if (((fd_set*)(set))->fd_count < FD_SETSIZE)                                 \
            ((fd_set*)(set))->fd_array[((fd_set*)(set))->fd_count++] = (SOCKET)(fd); \
    } while (0)

struct addrinfoW {
    int ai_flags;
    int ai_family;
    int ai_socktype;
    int ai_protocol;
    size_t ai_addrlen;
    PWSTR ai_canonname;
    sockaddr* ai_addr;
    addrinfoW* ai_next;
};
typedef addrinfoW ADDRINFOW;
typedef addrinfoW* PADDRINFOW;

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

// The socket calls, as Windows has them (results SOCKET_ERROR or INVALID_SOCKET with the
// thread's last error set to a WSAE code). A send to a registered device's address or a
// broadcast reaches the devices' agents on loopback; see the top of this file.
//   gethostbyaddr: the name the host settings give the address (4 bytes, AF_INET) in the
//     calling thread's record, or null with WSANO_DATA.
//   GetAddrInfoW: a dotted address, "localhost", the host name or a name of the host settings,
//     as IPv4 (or IPv4-mapped IPv6 for an AF_INET6 hint); WSAHOST_NOT_FOUND otherwise.
//   GetNameInfoW: the numeric text, or with NI_NAMEREQD the host settings' name of the address.
typedef SOCKET(WINAPI* PFN_socket)(int, int, int);
typedef int(WINAPI* PFN_closesocket)(SOCKET);
typedef int(WINAPI* PFN_bind)(SOCKET, const sockaddr*, int);
typedef int(WINAPI* PFN_connect)(SOCKET, const sockaddr*, int);
typedef int(WINAPI* PFN_listen)(SOCKET, int);
typedef int(WINAPI* PFN_send)(SOCKET, const char*, int, int);
typedef int(WINAPI* PFN_recv)(SOCKET, char*, int, int);
typedef int(WINAPI* PFN_sendto)(SOCKET, const char*, int, int, const sockaddr*, int);
typedef int(WINAPI* PFN_recvfrom)(SOCKET, char*, int, int, sockaddr*, int*);
typedef int(WINAPI* PFN_select)(int, fd_set*, fd_set*, fd_set*, const timeval*);
typedef int(WINAPI* PFN_setsockopt)(SOCKET, int, int, const char*, int);
typedef int(WINAPI* PFN_getsockopt)(SOCKET, int, int, char*, int*);
typedef int(WINAPI* PFN_ioctlsocket)(SOCKET, LONG, ULONG*);
typedef int(WINAPI* PFN_getsockname)(SOCKET, sockaddr*, int*);
typedef ULONG(WINAPI* PFN_inet_addr)(const char*);
typedef hostent*(WINAPI* PFN_gethostbyaddr)(const char*, int, int);
typedef int(WINAPI* PFN_GetAddrInfoW)(PCWSTR, PCWSTR, const ADDRINFOW*, PADDRINFOW*);
typedef void(WINAPI* PFN_FreeAddrInfoW)(PADDRINFOW);
typedef int(WINAPI* PFN_GetNameInfoW)(const sockaddr*, int, PWSTR, DWORD, PWSTR, DWORD, int);
