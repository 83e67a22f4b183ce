// Printer-level values of the family: the printer's id, the last classified port with its
// protocol, the printer's information, and the clean-up of the users' per-printer entries.
#include "ps_pdvalue.h"

#include <rpc.h>
#include <winreg.h>

#include <cstring>

#include "ps_memory.h"

namespace {

constexpr DWORD kIdChars = 64;
constexpr DWORD kPortChars = MAX_PATH;

BOOL readPrinterText(HANDLE printer, const WCHAR* name, WCHAR* out, DWORD chars) {
    DWORD type = 0, needed = 0;
    if (GetPrinterDataW(printer, const_cast<LPWSTR>(name), &type, reinterpret_cast<BYTE*>(out),
                        (chars - 1) * sizeof(WCHAR), &needed) != ERROR_SUCCESS ||
        type != REG_SZ)
        return FALSE;
    out[needed / sizeof(WCHAR) < chars ? needed / sizeof(WCHAR) : chars - 1] = 0;
    return TRUE;
}

bool digit(WCHAR c) { return c >= '0' && c <= '9'; }

bool startsWith(const WCHAR* text, const char* prefix) {
    for (; *prefix; ++prefix, ++text) {
        WCHAR c = *text;
        if (c >= 'a' && c <= 'z') c = WCHAR(c - 'a' + 'A');
        if (c != WCHAR(*prefix)) return false;
    }
    return true;
}

// A port name compared as the classification compares it: upper case, ending with a colon.
void portKey(const WCHAR* port, WCHAR* out) {
    size_t n = 0;
    for (; port[n] && n < kPortChars - 2; ++n) {
        WCHAR c = port[n];
        out[n] = c >= 'a' && c <= 'z' ? WCHAR(c - 'a' + 'A') : c;
    }
    if (n == 0 || out[n - 1] != ':') out[n++] = ':';
    out[n] = 0;
}

}  // namespace

BOOL EnsurePrinterId(HANDLE printer, GUID* uuid) {
    if (!printer) return FALSE;
    WCHAR text[kIdChars] = {};
    UUID id{};
    if (readPrinterText(printer, WTEXT("OEMPrinterID"), text, kIdChars) && text[0] &&
        UuidFromStringW(reinterpret_cast<RPC_WSTR>(text), &id) == RPC_S_OK) {
        if (uuid) *uuid = id;
        return TRUE;
    }
    // None, or one that is no UUID: a new one (a UUID unique only here is good enough).
    static const GUID kNone{};
    if (uuid && std::memcmp(uuid, &kNone, sizeof kNone) != 0) {
        id = *uuid;
    } else {
        const RPC_STATUS made = UuidCreate(&id);
        if (made != RPC_S_OK && made != RPC_S_UUID_LOCAL_ONLY) return FALSE;
    }
    RPC_WSTR made = nullptr;
    if (UuidToStringW(&id, &made) != RPC_S_OK || !made) return FALSE;
    PrinterDataValue values(printer);
    const BOOL stored = values.SetText(WTEXT("OEMPrinterID"), reinterpret_cast<const WCHAR*>(made), kPdPrinter);
    (void)RpcStringFreeW(&made);
    if (!stored) return FALSE;
    if (uuid) *uuid = id;
    return TRUE;
}

BOOL RecordCheckedPort(HANDLE printer, const WCHAR* port) {
    if (!printer || !port) return FALSE;
    WCHAR last[kPortChars] = {}, a[kPortChars] = {}, b[kPortChars] = {};
    if (readPrinterText(printer, WTEXT("OEMLastCheckedPort"), last, kPortChars)) {
        portKey(last, a);
        portKey(port, b);
        if (wcscmp(a, b) == 0) return FALSE;
    }
    PrinterDataValue values(printer);
    (void)values.SetText(WTEXT("OEMLastCheckedPort"), port, kPdPrinter);
    return TRUE;
}

BOOL IsNetworkPort(const WCHAR* port) {
    if (!port) return FALSE;
    if (startsWith(port, "FILE:") || startsWith(port, "DIDIV") || (port[0] == '\\' && port[1] == '\\')) return FALSE;
    if (startsWith(port, "COM") || startsWith(port, "LPT")) {
        size_t i = 3;
        while (digit(port[i])) ++i;
        if (i > 3 && port[i] == ':') return FALSE;
    }
    if (startsWith(port, "USB") && digit(port[3]) && digit(port[4]) && digit(port[5]) && (port[6] == ',' || port[6] == 0))
        return FALSE;
    return TRUE;
}

BOOL UpdatePortProtocol(HANDLE printer, const WCHAR* port) {
    if (!RecordCheckedPort(printer, port)) return FALSE;
    WCHAR upper[kPortChars + 1] = {};
    size_t n = 0;
    for (; port[n] && n < kPortChars - 1; ++n) upper[n] = port[n] >= 'a' && port[n] <= 'z' ? WCHAR(port[n] - 'a' + 'A') : port[n];
    BOOL network = IsNetworkPort(upper);
    if (network) {
        // "LPT1" without its colon is still a local port.
        if (n && upper[n - 1] != ':') upper[n] = ':';
        network = IsNetworkPort(upper);
    }
    PrinterDataValue values(printer);
    return values.SetDword(WTEXT("Protocol"), network ? kProtocolNetwork : 0, kPdPrinter);
}

PRINTER_INFO_2W* GetPrinterInfo2(HANDLE printer) {
    DWORD needed = 0;
    (void)GetPrinterW(printer, 2, nullptr, 0, &needed);
    void* block = nullptr;
    if (!needed || !MemAlloc(nullptr, &block, needed)) return nullptr;
    if (!GetPrinterW(printer, 2, static_cast<BYTE*>(block), needed, &needed)) {
        MemFree(block);
        return nullptr;
    }
    return static_cast<PRINTER_INFO_2W*>(block);
}

void FreePrinterInfo2(PRINTER_INFO_2W* info) { MemFree(info); }

BOOL IsRawOnlyPrinter(HANDLE printer) {
    PRINTER_INFO_2W* info = GetPrinterInfo2(printer);
    const BOOL raw = info && (info->Attributes & PRINTER_ATTRIBUTE_RAW_ONLY);
    FreePrinterInfo2(info);
    return raw;
}

BOOL DeleteUserEntry(HANDLE printer) {
    WCHAR root[MAX_PATH] = {};
    if (!UserEntriesKey(root, MAX_PATH)) return FALSE;
    if (printer) {
        WCHAR id[kIdChars] = {};
        if (!readPrinterText(printer, WTEXT("OEMPrinterID"), id, kIdChars) || !id[0]) return FALSE;
        WCHAR key[MAX_PATH + kIdChars] = {};
        wcscpy(key, root);
        wcscat(key, WTEXT("\\"));
        wcscat(key, id);
        const LSTATUS rc = RegDeleteTreeW(HKEY_CURRENT_USER, key);
        return rc == ERROR_SUCCESS || rc == ERROR_FILE_NOT_FOUND;
    }
    // The ids every local queue names.
    // A list that cannot be had deletes nothing: every entry would look stale.
    DWORD needed = 0, count = 0;
    if (!EnumPrintersW(PRINTER_ENUM_LOCAL, nullptr, 2, nullptr, 0, &needed, &count) &&
        GetLastError() != ERROR_INSUFFICIENT_BUFFER)
        return FALSE;
    void* list = nullptr;
    if (needed && (!MemAlloc(nullptr, &list, needed) ||
                   !EnumPrintersW(PRINTER_ENUM_LOCAL, nullptr, 2, static_cast<BYTE*>(list), needed, &needed, &count))) {
        MemFree(list);
        return FALSE;
    }
    if (!needed) count = 0;
    void* ids = nullptr;
    if (count && !MemAllocZero(&ids, count * kIdChars * sizeof(WCHAR))) {
        MemFree(list);
        return FALSE;
    }
    for (DWORD i = 0; i < count; ++i) {
        HANDLE queue = nullptr;
        PRINTER_DEFAULTSW use{nullptr, nullptr, PRINTER_ACCESS_USE};
        if (!OpenPrinterW(static_cast<PRINTER_INFO_2W*>(list)[i].pPrinterName, &queue, &use)) continue;
        (void)readPrinterText(queue, WTEXT("OEMPrinterID"), static_cast<WCHAR*>(ids) + i * kIdChars, kIdChars);
        ClosePrinter(queue);
    }
    MemFree(list);
    HKEY entries = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, root, 0, KEY_ALL_ACCESS, &entries) != ERROR_SUCCESS) {
        MemFree(ids);
        return TRUE;
    }
    // The names first: each subkey is visited once, whatever is deleted on the way.
    DWORD subkeys = 0;
    (void)RegQueryInfoKeyW(entries, nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr, nullptr, nullptr, nullptr,
                           nullptr, nullptr);
    void* names = nullptr;
    if (subkeys && MemAllocZero(&names, subkeys * 65 * sizeof(WCHAR))) {
        DWORD found = 0;
        for (DWORD i = 0; i < subkeys; ++i) {
            DWORD chars = 65;
            if (RegEnumKeyExW(entries, i, static_cast<WCHAR*>(names) + found * 65, &chars, nullptr, nullptr, nullptr,
                              nullptr) == ERROR_SUCCESS)
                ++found;
        }
        for (DWORD i = 0; i < found; ++i) {
            const WCHAR* name = static_cast<WCHAR*>(names) + i * 65;
            bool named = false;
            for (DWORD k = 0; k < count && !named; ++k)
                named = _wcsicmp(name, static_cast<WCHAR*>(ids) + k * kIdChars) == 0;
            if (named) continue;
            HKEY entry = nullptr;
            DWORD attributes = 0, type = 0, bytes = sizeof attributes;
            if (RegOpenKeyExW(entries, name, 0, KEY_READ, &entry) != ERROR_SUCCESS) continue;
            const bool local = RegQueryValueExW(entry, nullptr, nullptr, &type, reinterpret_cast<BYTE*>(&attributes),
                                                &bytes) == ERROR_SUCCESS &&
                               bytes == sizeof attributes && (attributes & PRINTER_ATTRIBUTE_LOCAL);
            RegCloseKey(entry);
            if (local) (void)RegDeleteTreeW(entries, name);
        }
        MemFree(names);
    }
    RegCloseKey(entries);
    MemFree(ids);
    return TRUE;
}
