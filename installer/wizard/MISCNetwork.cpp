// _MISCRoutines: IPv4 addresses (slots 10 and 21) through the system folder's Winsock, loaded for
// each call and let go after it.
#include <winsock2.h>
#include <windows.h>

#include <cstdio>

#include "MISCRoutines.h"
#include "MISCText.h"

namespace {

using StartupFunction = int(WINAPI*)(WORD, LPWSADATA);
using CleanupFunction = int(WINAPI*)(void);
using HostByNameFunction = hostent*(WINAPI*)(const char*);
using InetAddrFunction = ULONG(WINAPI*)(const char*);

template <typename F>
F bound(HMODULE module, const char* name) {
    return reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

// The system folder's Winsock, started at version 2.2 for the object's life.
class Winsock {
public:
    explicit Winsock(_MISCRoutines& misc) {
        WCHAR path[MAX_PATH];
        if (!misc.GetSystemFolder(path, MAX_PATH) || !MiscText::Append(path, MAX_PATH, WTEXT("\\ws2_32.dll"))) return;
        module_ = LoadLibraryW(path);
        if (!module_) return;
        auto startup = bound<StartupFunction>(module_, "WSAStartup");
        cleanup_ = bound<CleanupFunction>(module_, "WSACleanup");
        hostByName = bound<HostByNameFunction>(module_, "gethostbyname");
        inetAddr = bound<InetAddrFunction>(module_, "inet_addr");
        WSADATA data{};
        started_ = startup && cleanup_ && hostByName && inetAddr && startup(MAKEWORD(2, 2), &data) == 0;
    }
    ~Winsock() {
        if (started_) (void)cleanup_();
        if (module_) (void)FreeLibrary(module_);
    }
    Winsock(const Winsock&) = delete;
    Winsock& operator=(const Winsock&) = delete;
    bool loaded() const { return module_ != nullptr; }
    bool started() const { return started_; }
    HostByNameFunction hostByName = nullptr;
    InetAddrFunction inetAddr = nullptr;

private:
    HMODULE module_ = nullptr;
    CleanupFunction cleanup_ = nullptr;
    bool started_ = false;
};

// Four decimal parts of at most three characters each (a part that is no number reads as 0):
// 1-255 first, 0-255 second and third, the last 1-255 in mode 1 and 0-255 otherwise.
bool checkedAddress(const WCHAR* text, int mode) {
    int values[4] = {};
    int part = 0, characters = 0;
    for (const WCHAR* p = text;; ++p) {
        if (*p == WTEXT('.') || *p == 0) {
            if (characters > 3) return false;
            if (*p == 0) break;
            if (++part > 3) return false;
            characters = 0;
            continue;
        }
        ++characters;
        if (*p >= WTEXT('0') && *p <= WTEXT('9') && values[part] >= 0)
            values[part] = values[part] * 10 + (*p - WTEXT('0'));
        else
            values[part] = -1;  // no number: counted as 0 below
    }
    if (part != 3) return false;
    for (int& v : values)
        if (v < 0) v = 0;
    const int lastLowest = mode == 1 ? 1 : 0;
    return values[0] >= 1 && values[0] <= 255 && values[1] <= 255 && values[2] <= 255 && values[3] >= lastLowest &&
           values[3] <= 255;
}

void dotted(ULONG networkOrder, WCHAR* out, size_t chars) {
    const BYTE* b = reinterpret_cast<const BYTE*>(&networkOrder);
    (void)_snwprintf(out, chars, WTEXT("%d.%d.%d.%d"), int(b[0]), int(b[1]), int(b[2]), int(b[3]));
    out[chars - 1] = 0;
}

}  // namespace

BOOL _MISCRoutines::ResolveIPv4Address(const WCHAR* name, WCHAR* buffer, DWORD bytes, int mode) {
    if (!buffer || bytes < 2 * sizeof(WCHAR)) return FALSE;
    Winsock sockets(*this);
    if (!sockets.started()) return FALSE;
    char narrow[MAX_PATH] = {};
    if (name && *name) (void)WideCharToMultiByte(CP_ACP, 0, name, -1, narrow, MAX_PATH - 1, nullptr, nullptr);
    if (!narrow[0]) std::snprintf(narrow, sizeof narrow, "1.1.1.1");
    const size_t chars = bytes / sizeof(WCHAR);
    if (const hostent* host = sockets.hostByName(narrow)) {
        if (host->h_addr_list && host->h_addr_list[0] && host->h_length == 4) {
            ULONG address = 0;
            for (int i = 0; i < 4; ++i) reinterpret_cast<BYTE*>(&address)[i] = BYTE(host->h_addr_list[0][i]);
            dotted(address, buffer, chars);
        }
    } else {
        if (sockets.inetAddr(narrow) == INADDR_NONE) return FALSE;
        WCHAR given[MAX_PATH] = {};
        (void)MultiByteToWideChar(CP_ACP, 0, narrow, -1, given, MAX_PATH);
        MiscText::Copy(buffer, chars, given);
    }
    return checkedAddress(buffer, mode) ? TRUE : FALSE;
}

int _MISCRoutines::GetBroadcastAddress(const WCHAR* address, const WCHAR* mask, WCHAR* result) {
    if (!result) return 0;
    result[0] = 0;
    Winsock sockets(*this);
    if (!sockets.loaded()) return 0;
    WCHAR host[MAX_PATH] = {}, bits[MAX_PATH] = {};
    if (!ResolveIPv4Address(address, host, sizeof host, 1) || !ResolveIPv4Address(mask, bits, sizeof bits, 2)) return 1;
    if (!sockets.started()) return 1;
    char narrowHost[MAX_PATH] = {}, narrowMask[MAX_PATH] = {};
    (void)WideCharToMultiByte(CP_ACP, 0, host, -1, narrowHost, MAX_PATH - 1, nullptr, nullptr);
    (void)WideCharToMultiByte(CP_ACP, 0, bits, -1, narrowMask, MAX_PATH - 1, nullptr, nullptr);
    dotted(sockets.inetAddr(narrowHost) | ~sockets.inetAddr(narrowMask), result, MAX_PATH);
    return 1;
}
