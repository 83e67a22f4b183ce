// ownerstamp's character walk and item builders, compiled into ownerstamp itself and into the
// modules that carry the same checks without loading it. No state between calls; the network
// library is loaded and freed within each address lookup.
// Windows wants winsock2.h ahead of windows.h, which ownerstamp.h brings in.
#include <winsock2.h>

#include "ownerstamp_core.h"

#include <winreg.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace ownerstamp_core {

constexpr size_t kItemRoom = 80;   // no item reaches 40 bytes with its zero byte
constexpr size_t kOwnerRoom = 36;  // owner text (with an appended address part) and its zero byte
constexpr size_t kNameRoom = 40;   // user and computer names as read
constexpr char kUnknownUser[] = "UnknownUser";
constexpr char kUnknownHost[] = "UnknownHost";

// Longest text of an item kind in bytes, or -1 for a kind that does not exist.
int maxLength(WORD kind) {
    switch (kind) {
        case 1: return 31;
        case 2: case 3: return 24;
        case 4: case 255: return 15;
        case 5: case 32: return 32;
        default: return -1;
    }
}

// Bounded text in a fixed array: an append that does not fit fails and leaves the text as it was.
template <size_t N>
struct Text {
    char s[N] = {};
    size_t n = 0;
    bool set(const char* t) {
        n = 0;
        s[0] = 0;
        return append(t);
    }
    bool append(const char* t, size_t count) {
        if (n + count + 1 > N) return false;
        std::memcpy(s + n, t, count);
        n += count;
        s[n] = 0;
        return true;
    }
    bool append(const char* t) { return append(t, std::strlen(t)); }
    bool append(char c) { return append(&c, 1); }
};

// --- character checks ---

enum class Check { Pass, Refused, TooLong };

bool singleByteAllowed(BYTE b, WORD mask) {
    if ((mask & 0x01) && b >= 0x20 && b <= 0x7E) return true;
    if ((mask & 0x02) && ((b >= 0x20 && b <= 0x7E) || b >= 0xA0)) return true;
    if ((mask & 0x04) && b >= 0x20) return true;
    if ((mask & 0x08) && b >= 0xA1 && b <= 0xDF) return true;
    return false;
}

bool doubleByteAllowed(BYTE lead, BYTE trail, WORD mask) {
    if (!(mask & 0x10)) return false;
    bool leadOk = (lead >= 0x81 && lead <= 0x9F) || (lead >= 0xE0 && lead <= 0xFC);
    return leadOk && trail >= 0x40 && trail <= 0xFC;
}

Check Owner_CheckCharacters(const char* text, int n, WORD mask) {
    if (mask == kOwnerMaskUnchecked) return Check::Pass;
    const UINT cp = (mask & 0x18) ? 932 : 1252;
    size_t bytes = 0;
    bool onlyBlanks = true;
    for (size_t i = 0; text[i];) {
        const BYTE b = BYTE(text[i]);
        size_t size = 1;
        bool ok, blank;
        if (cp == 932 && IsDBCSLeadByteEx(cp, b) && text[i + 1]) {
            const BYTE trail = BYTE(text[i + 1]);
            size = 2;
            ok = doubleByteAllowed(b, trail, mask);
            blank = b == 0x81 && trail == 0x40;
        } else {
            ok = singleByteAllowed(b, mask);
            blank = b == 0x20;
        }
        if (!ok) return Check::Refused;
        if (!blank) onlyBlanks = false;
        bytes += size;
        i += size;
        if (bytes > size_t(n)) return onlyBlanks ? Check::Refused : Check::TooLong;
    }
    return (bytes == 0 || onlyBlanks) ? Check::Refused : Check::Pass;
}

// Cuts in place to at most n bytes without splitting a double-byte character of the system
// code page.
void Owner_CutText(char* text, size_t n) {
    size_t i = 0;
    while (text[i]) {
        size_t size = (IsDBCSLeadByte(BYTE(text[i])) && text[i + 1]) ? 2 : 1;
        if (i + size > n) break;
        i += size;
    }
    text[i] = 0;
}

enum class Copy { Done, Cut, Refused, Bad };

// Checks the text against the kind and mask and copies it into `out`, cut to the kind's length.
// Bad: unknown kind, null text, or (unchecked mask) a text that does not fit the room.
template <size_t N>
Copy Owner_CheckAndCopy(WORD kind, const char* text, WORD mask, Text<N>* out) {
    const int n = maxLength(kind);
    if (n < 0 || !text) return Copy::Bad;
    if (mask == 0) mask = kOwnerMaskDefault;
    const Check c = Owner_CheckCharacters(text, n, mask);
    if (c == Check::Refused) return Copy::Refused;
    if (c == Check::TooLong) {
        // The walk stopped within n + 2 bytes; only that much is copied before the cut.
        const size_t length = std::strlen(text);
        out->set("");
        if (!out->append(text, length < size_t(n) + 1 ? length : size_t(n) + 1)) return Copy::Bad;
        Owner_CutText(out->s, size_t(n));
        out->n = std::strlen(out->s);
        return Copy::Cut;
    }
    return out->set(text) ? Copy::Done : Copy::Bad;
}

// --- item texts ---

char codeCharacter(WORD columnSelector, WORD rowSelector) {
    int column;
    switch (columnSelector) {
        case 1: column = 0; break;
        case 2: column = 1; break;
        case 3: case 4: column = 2; break;
        case 5: case 6: case 7: case 8: column = 3; break;
        case 100: column = 5; break;
        default: column = 4; break;
    }
    const int row = rowSelector <= 10 ? rowSelector : 11;
    return char(32 + 7 * row + column);
}

// ASCII85 without delimiters or abbreviations; 1 to 24 bytes, else nothing.
template <size_t N>
bool Owner_EncodeBase85(const char* data, size_t n, Text<N>* out) {
    if (n == 0 || n > 24) return true;
    for (size_t i = 0; i < n; i += 4) {
        const size_t k = n - i < 4 ? n - i : 4;
        DWORD v = 0;
        for (size_t j = 0; j < 4; ++j) v = (v << 8) | (j < k ? BYTE(data[i + j]) : 0);
        char digits[5];
        for (int d = 4; d >= 0; --d) {
            digits[d] = char(v % 85 + 33);
            v /= 85;
        }
        if (!out->append(digits, k + 1)) return false;
    }
    return true;
}

// The buffer rule every builder follows.
BOOL handOut(const char* item, LPSTR outBuf, WORD* ioLen, SHORT* outCode) {
    const size_t length = std::strlen(item);
    if (!ioLen) {
        *outCode = kOwnerBadArgument;
        return FALSE;
    }
    if (length + 1 > *ioLen) {
        *outCode = kOwnerBufferSmall;
        *ioLen = WORD(length + 1);
        return FALSE;
    }
    if (!outBuf) {
        *outCode = kOwnerBadArgument;
        return FALSE;
    }
    std::memcpy(outBuf, item, length + 1);
    *ioLen = WORD(length);
    return TRUE;
}

// --- network ---

// Winsock's entry points as bound from Ws2_32 at run time.
typedef int(WINAPI* WsaStartupFn)(WORD, LPWSADATA);
typedef int(WINAPI* WsaCleanupFn)(void);
typedef int(WINAPI* GetHostNameFn)(char*, int);
typedef hostent*(WINAPI* GetHostByNameFn)(const char*);
typedef char*(WINAPI* InetNtoaFn)(in_addr);

struct Winsock {
    HMODULE library = nullptr;
    WsaStartupFn startup = nullptr;
    WsaCleanupFn cleanup = nullptr;
    GetHostNameFn hostname = nullptr;
    GetHostByNameFn byName = nullptr;
    InetNtoaFn ntoa = nullptr;
    ~Winsock() {
        if (library) FreeLibrary(library);
    }
};

template <class F>
bool bind(HMODULE library, const char* name, F* out) {
    *out = reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(library, name)));
    return *out != nullptr;
}

// The host's address as 8 uppercase hexadecimal digits, first octet first.
SHORT Owner_LookupAddress(char hex[9]) {
    Winsock ws;
    ws.library = LoadLibraryA("Ws2_32");
    if (!ws.library) return kOwnerNoLibrary;
    if (!bind(ws.library, "WSAStartup", &ws.startup) || !bind(ws.library, "WSACleanup", &ws.cleanup) ||
        !bind(ws.library, "gethostname", &ws.hostname) || !bind(ws.library, "gethostbyname", &ws.byName) ||
        !bind(ws.library, "inet_ntoa", &ws.ntoa))
        return kOwnerNoLibrary;
    WSADATA data;
    if (ws.startup(MAKEWORD(2, 2), &data) != 0) return kOwnerNoStack;
    SHORT code = kOwnerDone;
    char name[260] = {};
    Text<16> dotted;
    if (data.wVersion != MAKEWORD(2, 2)) {
        code = kOwnerNoStack;
    } else if (ws.hostname(name, sizeof name) != 0) {
        code = kOwnerNoHostName;
    } else if (hostent* h = ws.byName(name); !h || !h->h_addr_list || !h->h_addr_list[0]) {
        code = kOwnerNoAddress;
    } else {
        for (char** p = h->h_addr_list; *p; ++p) {
            in_addr a;
            std::memcpy(&a, *p, sizeof a);
            const char* text = ws.ntoa(a);
            if (!text || !dotted.set(text)) code = kOwnerNoAddress;
        }
    }
    ws.cleanup();
    if (code != kOwnerDone) return code;
    unsigned o[4];
    char tail;
    if (std::sscanf(dotted.s, "%u.%u.%u.%u%c", &o[0], &o[1], &o[2], &o[3], &tail) != 4 || o[0] > 255 ||
        o[1] > 255 || o[2] > 255 || o[3] > 255)
        return kOwnerNoAddress;
    std::snprintf(hex, 9, "%02X%02X%02X%02X", o[0], o[1], o[2], o[3]);
    return kOwnerDone;
}

// --- owner items ---

void Owner_GetUserName(Text<kNameRoom>* name) {
    char buffer[kNameRoom] = {};
    DWORD size = sizeof buffer;
    if (GetUserNameA(buffer, &size) && std::strcmp(buffer, "System") != 0 && std::strcmp(buffer, "SYSTEM") != 0) {
        name->set(buffer);
        return;
    }
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Winlogon\\", 0,
                      KEY_READ, &key) == ERROR_SUCCESS) {
        std::memset(buffer, 0, sizeof buffer);
        DWORD type = 0, bytes = sizeof buffer - 1;
        LSTATUS r = RegQueryValueExA(key, "DefaultUserName", nullptr, &type, reinterpret_cast<BYTE*>(buffer), &bytes);
        RegCloseKey(key);
        if (r == ERROR_SUCCESS && type == REG_SZ) {
            name->set(buffer);
            return;
        }
    }
    name->set(kUnknownUser);
}

// The finished owner item for the kind; 0 with the code on failure.
BOOL Owner_FormatItem(WORD kind, const char* owner, WORD columnSelector, WORD rowSelector, LPCSTR address,
                      LPSTR outBuf, WORD* ioLen, SHORT* outCode) {
    *outCode = kOwnerDone;
    Text<kItemRoom> item;
    item.set("@JOAU=");
    switch (kind) {
        case 1:
            item.append('@');
            if (!item.append(owner)) break;
            return handOut(item.s, outBuf, ioLen, outCode);
        case 5:
            if (!item.append(owner)) break;
            return handOut(item.s, outBuf, ioLen, outCode);
        case 2:
            item.append('$');
            if (!Owner_EncodeBase85(owner, std::strlen(owner), &item)) break;
            return handOut(item.s, outBuf, ioLen, outCode);
        case 3: case 4: case 255: {
            Text<kOwnerRoom> text;
            if (!text.set(owner)) break;
            if (kind != 3) {
                if (address) {
                    if (!text.append(address)) break;
                } else {
                    char hex[9];
                    const SHORT code = Owner_LookupAddress(hex);
                    if (code != kOwnerDone && kind == 255) {
                        *outCode = code;
                        return FALSE;
                    }
                    if (!text.append('~') || !text.append(code == kOwnerDone ? hex : "        ")) break;
                }
            }
            item.append('#');
            item.append(codeCharacter(columnSelector, rowSelector));
            if (!Owner_EncodeBase85(text.s, text.n, &item)) break;
            return handOut(item.s, outBuf, ioLen, outCode);
        }
        default:
            break;
    }
    *outCode = kOwnerBadArgument;
    return FALSE;
}

BOOL Owner_BuildFromText(WORD kind, LPCSTR text, WORD columnSelector, WORD rowSelector, LPSTR outBuf,
                         LPCSTR address, WORD* ioLen, WORD mask, SHORT* outCode) {
    if (!outCode) return FALSE;
    *outCode = kOwnerDone;
    if (!text || maxLength(kind) < 0) {
        *outCode = kOwnerBadArgument;
        return FALSE;
    }
    Text<kOwnerRoom> owner;
    switch (Owner_CheckAndCopy(kind, text, mask, &owner)) {
        case Copy::Refused: owner.set(kUnknownUser); break;
        case Copy::Bad: *outCode = kOwnerBadArgument; return FALSE;
        default: break;
    }
    return Owner_FormatItem(kind, owner.s, columnSelector, rowSelector, address, outBuf, ioLen, outCode);
}

// A UTF-16 text in the system's ANSI code page; an allocation failure gives "UnknownUser".
std::string toAnsi(LPCWSTR text) {
    size_t count = 0;
    while (text[count]) ++count;
    std::string out;
    try {
        out.assign(2 * count + 1, '\0');
    } catch (...) {
        return kUnknownUser;
    }
    if (count && !WideCharToMultiByte(CP_ACP, 0, text, int(count), out.data(), int(out.size() - 1), nullptr,
                                      nullptr))
        return kUnknownUser;
    out.resize(std::strlen(out.c_str()));
    return out;
}

BOOL Owner_BuildFromTextW(WORD kind, LPCWSTR text, WORD columnSelector, WORD rowSelector, LPSTR outBuf, WORD* ioLen,
                          WORD mask, SHORT* outCode) {
    if (!outCode) return FALSE;
    if (!text) {
        *outCode = kOwnerBadArgument;
        return FALSE;
    }
    const std::string ansi = toAnsi(text);
    return Owner_BuildFromText(kind, ansi.c_str(), columnSelector, rowSelector, outBuf, nullptr, ioLen, mask,
                               outCode);
}

BOOL Owner_BuildFromUserHost(WORD kind, WORD columnSelector, WORD rowSelector, LPSTR outBuf, LPCSTR address,
                             WORD* ioLen, WORD mask, SHORT* outCode) {
    if (!outCode) return FALSE;
    *outCode = kOwnerDone;
    const int n = maxLength(kind);
    if (n < 0) {
        *outCode = kOwnerBadArgument;
        return FALSE;
    }
    Text<kNameRoom> raw;
    Owner_GetUserName(&raw);
    Text<kNameRoom> user;
    if (Owner_CheckAndCopy(kind, raw.s, mask, &user) == Copy::Refused || !user.n) user.set(kUnknownUser);
    Text<kOwnerRoom> owner;
    if (kind == 5 || user.n >= size_t(n)) {
        if (!owner.set(user.s)) {
            *outCode = kOwnerBadArgument;
            return FALSE;
        }
    } else {
        char computer[kNameRoom] = {};
        DWORD size = sizeof computer;
        Text<kNameRoom> host;
        if (!GetComputerNameA(computer, &size)) std::strcpy(computer, kUnknownHost);
        if (Owner_CheckAndCopy(kind, computer, mask, &host) == Copy::Refused || !host.n) host.set(kUnknownHost);
        Owner_CutText(host.s, 35 - user.n);
        Text<kNameRoom * 2> joined;
        joined.set(user.s);
        joined.append('\\');
        joined.append(host.s);
        Owner_CutText(joined.s, size_t(n));
        owner.set(joined.s);
    }
    return Owner_FormatItem(kind, owner.s, columnSelector, rowSelector, address, outBuf, ioLen, outCode);
}

BOOL Owner_CheckText(WORD kind, LPCSTR text, WORD mask, SHORT* outCode) {
    if (!outCode) return FALSE;
    *outCode = kOwnerDone;
    const int n = maxLength(kind);
    if (!text || n < 0) {
        *outCode = kOwnerBadArgument;
        return FALSE;
    }
    if (std::strlen(text) > size_t(n)) {
        *outCode = kOwnerTooLong;
        return FALSE;
    }
    Text<kOwnerRoom> copy;
    switch (Owner_CheckAndCopy(kind, text, mask, &copy)) {
        case Copy::Refused: *outCode = kOwnerBadCharacter; return FALSE;
        case Copy::Bad: *outCode = kOwnerBadArgument; return FALSE;
        default: return TRUE;
    }
}

BOOL Owner_CheckTextW(WORD kind, LPCWSTR text, WORD mask, SHORT* outCode) {
    if (!outCode) return FALSE;
    if (!text) {
        *outCode = kOwnerBadArgument;
        return FALSE;
    }
    const std::string ansi = toAnsi(text);
    return Owner_CheckText(kind, ansi.c_str(), mask, outCode);
}

BOOL Owner_BuildHostNameItem(WORD kind, LPSTR outBuf, WORD* ioLen, WORD mask, SHORT* outCode) {
    if (!outCode) return FALSE;
    if (maxLength(kind) < 0) {
        *outCode = kOwnerBadArgument;
        return FALSE;
    }
    char computer[kNameRoom] = {};
    DWORD size = sizeof computer;
    if (!GetComputerNameA(computer, &size)) {
        *outCode = kOwnerNoHostName;
        std::strcpy(computer, kUnknownHost);
    }
    Text<kOwnerRoom> name;
    if (Owner_CheckAndCopy(kind, computer, mask, &name) == Copy::Refused || !name.n) {
        *outCode = kOwnerBadCharacter;
        name.set(kUnknownHost);
    }
    Text<kItemRoom> item;
    item.set("@CNAM=");
    item.append(name.s);
    return handOut(item.s, outBuf, ioLen, outCode);
}

BOOL Owner_BuildHostAddressItem(LPSTR outBuf, WORD* ioLen, SHORT* outCode) {
    if (!outCode) return FALSE;
    char hex[9];
    *outCode = Owner_LookupAddress(hex);
    if (*outCode != kOwnerDone) return FALSE;
    Text<kItemRoom> item;
    item.set("@HOAD=I");
    item.append(hex);
    return handOut(item.s, outBuf, ioLen, outCode);
}

BOOL Owner_BuildNupItem(WORD kind, LPSTR outBuf, WORD* ioLen, SHORT* outCode) {
    static const char* const kCodes[] = {"1",  "N2", "N4", "N6", "N8",  "N9",  "N16",
                                         "P2", "P4", "P8", "P9", "P16", "N32", "P3"};
    if (!outCode) return FALSE;
    *outCode = kOwnerDone;
    if (kind >= sizeof kCodes / sizeof kCodes[0]) {
        *outCode = kOwnerBadNup;
        return FALSE;
    }
    Text<kItemRoom> item;
    item.set("@NLPP=");
    item.append(kCodes[kind]);
    return handOut(item.s, outBuf, ioLen, outCode);
}

}  // namespace ownerstamp_core

namespace ownerstamp_core {

int Owner_WalkCharacters(const char* text, int maxBytes, WORD mask) {
    if (!text) return 1;
    switch (Owner_CheckCharacters(text, maxBytes, mask ? mask : kOwnerMaskDefault)) {
        case Check::Pass: return 0;
        case Check::TooLong: return 2;
        default: return 1;
    }
}

}  // namespace ownerstamp_core
