// The simulated machine's network stack for name questions: the host name is the computer name
// of the host settings and the addresses are the configured ones, so jobs carry stable host
// items in tests and nothing leaves the machine.
#include <winsock2.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "net/host_network.h"
#include "net/simulated_agents.h"
#include "win/plat.h"

namespace {

std::atomic<int> g_started{0};

// The answer record of one thread: the name, the address bytes and the pointer lists.
struct Answer {
    std::string name;
    std::vector<in_addr> addresses;
    std::vector<char*> list;
    char* noAliases[1] = {nullptr};
    hostent entry{};
    char dotted[16] = {};
};
thread_local Answer t_answer;

bool parseDotted(const std::string& text, in_addr* out) {
    uint8_t b[4];
    if (!plat::net::parseDottedIPv4(text, b)) return false;
    out->S_un.S_un_b = {b[0], b[1], b[2], b[3]};
    return true;
}

std::vector<in_addr> configuredAddresses() {
    const char* env = std::getenv("M714E_HOST_ADDRESSES");
    std::string text = env ? env : "127.0.0.1";
    std::vector<in_addr> out;
    size_t i = 0;
    while (i < text.size()) {
        size_t end = text.find_first_of(", ", i);
        if (end == std::string::npos) end = text.size();
        in_addr a{};
        if (end > i && parseDotted(text.substr(i, end - i), &a)) out.push_back(a);
        i = end + 1;
    }
    return out;
}

std::string hostName() { return plat::toUtf8(plat::hostComputerName()); }

bool sameName(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = char(x + 32);
        if (y >= 'A' && y <= 'Z') y = char(y + 32);
        if (x != y) return false;
    }
    return true;
}

}  // namespace

namespace plat::net {
bool stackStarted() { return g_started.load() > 0; }
bool parseDottedAddress(const std::string& text, in_addr* out) { return parseDotted(text, out); }
}  // namespace plat::net

// The exports under their Winsock names; asm labels keep them apart from the C library's
// functions of the same names, which this module's own code never calls.
extern "C" {
WINBASEAPI int WINAPI Ws_Startup(WORD, LPWSADATA) __asm__("WSAStartup");
WINBASEAPI int WINAPI Ws_Cleanup(void) __asm__("WSACleanup");
WINBASEAPI int WINAPI Ws_GetLastError(void) __asm__("WSAGetLastError");
WINBASEAPI void WINAPI Ws_SetLastError(int) __asm__("WSASetLastError");
WINBASEAPI int WINAPI Ws_GetHostName(char*, int) __asm__("gethostname");
WINBASEAPI hostent* WINAPI Ws_GetHostByName(const char*) __asm__("gethostbyname");
WINBASEAPI char* WINAPI Ws_InetNtoa(in_addr) __asm__("inet_ntoa");

WINBASEAPI int WINAPI Ws_Startup(WORD wVersionRequested, LPWSADATA lpWSAData) {
    if (!lpWSAData) return WSAEFAULT;
    const BYTE major = BYTE(wVersionRequested & 0xFF), minor = BYTE(wVersionRequested >> 8);
    if (major < 1) return WSAVERNOTSUPPORTED;
    std::memset(lpWSAData, 0, sizeof *lpWSAData);
    lpWSAData->wVersion = (major > 2 || (major == 2 && minor >= 2)) ? MAKEWORD(2, 2) : wVersionRequested;
    lpWSAData->wHighVersion = MAKEWORD(2, 2);
    std::strcpy(lpWSAData->szDescription, "WinSock 2.0");
    std::strcpy(lpWSAData->szSystemStatus, "Running");
    ++g_started;
    return 0;
}

WINBASEAPI int WINAPI Ws_Cleanup(void) {
    int n = g_started.load();
    while (n > 0 && !g_started.compare_exchange_weak(n, n - 1)) {
    }
    if (n <= 0) {
        SetLastError(WSANOTINITIALISED);
        return SOCKET_ERROR;
    }
    return 0;
}

WINBASEAPI int WINAPI Ws_GetLastError(void) { return int(GetLastError()); }
WINBASEAPI void WINAPI Ws_SetLastError(int iError) { SetLastError(DWORD(iError)); }

WINBASEAPI int WINAPI Ws_GetHostName(char* name, int namelen) {
    if (g_started.load() <= 0) {
        SetLastError(WSANOTINITIALISED);
        return SOCKET_ERROR;
    }
    const std::string host = hostName();
    if (!name || namelen <= 0 || size_t(namelen) < host.size() + 1) {
        SetLastError(WSAEFAULT);
        return SOCKET_ERROR;
    }
    std::memcpy(name, host.c_str(), host.size() + 1);
    return 0;
}

WINBASEAPI hostent* WINAPI Ws_GetHostByName(const char* name) {
    if (g_started.load() <= 0) {
        SetLastError(WSANOTINITIALISED);
        return nullptr;
    }
    if (!name) {
        SetLastError(WSAEFAULT);
        return nullptr;
    }
    Answer& a = t_answer;
    a.addresses.clear();
    in_addr one{};
    const std::string asked = name;
    if (parseDotted(asked, &one)) {
        a.addresses.push_back(one);
    } else if (sameName(asked, "localhost")) {
        a.addresses.push_back(in_addr{{{127, 0, 0, 1}}});
    } else if (const std::string known = plat::net::simulatedAddressOf(asked); !known.empty() && parseDotted(known, &one)) {
        a.addresses.push_back(one);
    } else if (sameName(asked, hostName())) {
        a.addresses = configuredAddresses();
        if (a.addresses.empty()) {
            SetLastError(WSANO_DATA);
            return nullptr;
        }
    } else {
        SetLastError(WSAHOST_NOT_FOUND);
        return nullptr;
    }
    a.name = asked;
    a.list.clear();
    for (in_addr& addr : a.addresses) a.list.push_back(reinterpret_cast<char*>(&addr));
    a.list.push_back(nullptr);
    a.entry.h_name = a.name.data();
    a.entry.h_aliases = a.noAliases;
    a.entry.h_addrtype = AF_INET;
    a.entry.h_length = 4;
    a.entry.h_addr_list = a.list.data();
    return &a.entry;
}

WINBASEAPI char* WINAPI Ws_InetNtoa(in_addr in) {
    char* out = t_answer.dotted;
    std::snprintf(out, sizeof t_answer.dotted, "%u.%u.%u.%u", in.S_un.S_un_b.s_b1, in.S_un.S_un_b.s_b2,
                  in.S_un.S_un_b.s_b3, in.S_un.S_un_b.s_b4);
    return out;
}

}  // extern "C"
