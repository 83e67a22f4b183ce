// Winsock as netcomm calls it: the stack's entry points bound by name from "Ws2_32" once per
// process, and the byte-order helpers. Unbound entry points fail as a missing stack would.
#pragma once

#include <winsock2.h>
#if defined(_WIN32)
#include <ws2tcpip.h>
#endif
#include <windows.h>

#include <cstdint>
#include <cstring>

#include "NetCommApi.h"

struct NETCOMM_API WinsockApi {
    typedef int(WINAPI* Startup)(WORD, LPWSADATA);
    typedef int(WINAPI* Cleanup)(void);
    typedef int(WINAPI* LastError)(void);
    typedef SOCKET(WINAPI* Socket)(int, int, int);
    typedef int(WINAPI* CloseSocket)(SOCKET);
    typedef int(WINAPI* Bind)(SOCKET, const sockaddr*, int);
    typedef int(WINAPI* Connect)(SOCKET, const sockaddr*, int);
    typedef int(WINAPI* Listen)(SOCKET, int);
    typedef int(WINAPI* Send)(SOCKET, const char*, int, int);
    typedef int(WINAPI* Recv)(SOCKET, char*, int, int);
    typedef int(WINAPI* SendTo)(SOCKET, const char*, int, int, const sockaddr*, int);
    typedef int(WINAPI* RecvFrom)(SOCKET, char*, int, int, sockaddr*, int*);
    typedef int(WINAPI* Select)(int, fd_set*, fd_set*, fd_set*, const timeval*);
    typedef int(WINAPI* SetSockOpt)(SOCKET, int, int, const char*, int);
    typedef int(WINAPI* IoctlSocket)(SOCKET, LONG, ULONG*);
    typedef ULONG(WINAPI* InetAddr)(const char*);
    typedef hostent*(WINAPI* GetHostByName)(const char*);
    typedef hostent*(WINAPI* GetHostByAddr)(const char*, int, int);
    typedef int(WINAPI* GetAddrInfo)(PCWSTR, PCWSTR, const ADDRINFOW*, PADDRINFOW*);
    typedef void(WINAPI* FreeAddrInfo)(PADDRINFOW);
    typedef int(WINAPI* GetNameInfo)(const sockaddr*, int, PWSTR, DWORD, PWSTR, DWORD, int);

    Startup startup = nullptr;
    Cleanup cleanup = nullptr;
    LastError lastError = nullptr;
    Socket socket = nullptr;
    CloseSocket closesocket = nullptr;
    Bind bind = nullptr;
    Connect connect = nullptr;
    Listen listen = nullptr;
    Send send = nullptr;
    Recv recv = nullptr;
    SendTo sendto = nullptr;
    RecvFrom recvfrom = nullptr;
    Select select = nullptr;
    SetSockOpt setsockopt = nullptr;
    IoctlSocket ioctlsocket = nullptr;
    InetAddr inet_addr = nullptr;
    GetHostByName gethostbyname = nullptr;
    GetHostByAddr gethostbyaddr = nullptr;
    GetAddrInfo GetAddrInfoW = nullptr;
    FreeAddrInfo FreeAddrInfoW = nullptr;
    GetNameInfo GetNameInfoW = nullptr;

    // The process's binding; `loaded` is false when the stack is missing or lacks a call.
    static const WinsockApi& Get();
    bool loaded = false;
};

inline uint16_t NetOrder16(uint16_t v) { return uint16_t((v >> 8) | (v << 8)); }
// An address held as a number with its first octet most significant, in network order.
inline ULONG NetOrderAddress(uint32_t v) {
    const BYTE bytes[4] = {BYTE(v >> 24), BYTE(v >> 16), BYTE(v >> 8), BYTE(v)};
    ULONG out;
    std::memcpy(&out, bytes, 4);
    return out;
}
inline uint32_t HostOrderAddress(ULONG net) {
    BYTE bytes[4];
    std::memcpy(bytes, &net, 4);
    return uint32_t(bytes[0]) << 24 | uint32_t(bytes[1]) << 16 | uint32_t(bytes[2]) << 8 | bytes[3];
}
