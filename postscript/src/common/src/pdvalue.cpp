// The per-printer value accessor: a value read by data source falls back from the user's entry
// to the printer's "…Default" value and from the printer to the built-in table; a value of
// another type or size than its kind reads as the table's default. A write the printer handle
// refuses is tried once more on a handle opened by the printer's name with all access, which the
// spooler grants administrators only.
#include "ps_pdvalue.h"

#include <cstring>

#include "ps_core.h"
#include "ps_memory.h"
#include "ps_strings.h"

namespace {

constexpr char kPsSource[] = "src\\common\\pdvalue";
constexpr DWORD kIdBytes = 128;

struct DefaultRow {
    const WCHAR* name;
    DWORD type;
    const void* data;
    DWORD bytes;
};

const BYTE kZero16[16] = {};
const BYTE kEnableDefault[16] = {2, 0, 0, 0};
const BYTE kOne[1] = {1};
const DWORD kSpecifyJobOwnerDefault = 7;
const DWORD kZeroDword = 0;
const WCHAR kEmpty[1] = {0};
const WCHAR kUnknownUser[] = WTEXT("UnknownUser");

const DefaultRow kDefaults[] = {
    {WTEXT("OEMLastCheckedPort"), REG_SZ, kEmpty, sizeof kEmpty},
    {WTEXT("OEMPrinterID"), REG_SZ, kEmpty, sizeof kEmpty},
    {WTEXT("OEMSecurePrintUserName"), REG_SZ, kZero16, sizeof kZero16},
    {WTEXT("OEMSecurePrintPIN"), REG_SZ, kZero16, sizeof kZero16},
    {WTEXT("OEMSpecifyJobOwner"), REG_DWORD, &kSpecifyJobOwnerDefault, 4},
    {WTEXT("OEMJobOwnerName"), REG_SZ, kUnknownUser, sizeof kUnknownUser},
    {WTEXT("OEMJobOwnerPassword"), REG_SZ, kEmpty, sizeof kEmpty},
    {WTEXT("OEMNetAddress"), REG_SZ, kEmpty, sizeof kEmpty},
    {WTEXT("OEMDisablePSFeatures"), REG_DWORD, &kZeroDword, 4},
    {WTEXT("OEMSupportCapability"), REG_BINARY, kZero16, sizeof kZero16},
    {WTEXT("OEMEnableFunction"), REG_BINARY, kEnableDefault, sizeof kEnableDefault},
    {WTEXT("OEMJobAccountMode"), REG_DWORD, &kZeroDword, 4},
    {WTEXT("OEMJobAccountStatus"), REG_DWORD, kZero16, 1},
    {WTEXT("OEMMailAddress"), REG_SZ, kEmpty, sizeof kEmpty},
    {WTEXT("SupportJobOwnerTool"), REG_DWORD, kOne, 1},
    {WTEXT("OEMCommunityName"), REG_SZ, kEmpty, sizeof kEmpty},
    {WTEXT("UserEntrySubPath"), REG_SZ, kEmpty, sizeof kEmpty},
    {WTEXT("Printer Bidi\\BidiLink"), REG_DWORD, &kZeroDword, 4},
    {WTEXT("Printer Bidi\\DeviceAddress"), REG_SZ, kEmpty, sizeof kEmpty},
    {WTEXT("Printer Bidi\\SNMPCNString"), REG_SZ, kEmpty, sizeof kEmpty},
    {WTEXT("Printer Bidi\\DataFileName"), REG_SZ, kEmpty, sizeof kEmpty},
    {WTEXT("Printer Bidi\\HelpFileID"), REG_SZ, kEmpty, sizeof kEmpty},
    {WTEXT("Printer Bidi\\PollingInterval"), REG_DWORD, &kZeroDword, 4},
    {WTEXT("Printer Bidi\\TidewellFileName"), REG_SZ, kEmpty, sizeof kEmpty},
    {WTEXT("Printer Bidi\\ReferenceCounter"), REG_DWORD, &kZeroDword, 4},
};

const DefaultRow* defaultRow(const WCHAR* name) {
    for (const DefaultRow& row : kDefaults)
        if (wcscmp(row.name, name) == 0) return &row;
    return nullptr;
}

BOOL readDefault(const WCHAR* name, void* buffer, DWORD size, DWORD* type, DWORD* got) {
    const DefaultRow* row = defaultRow(name);
    if (!row || !buffer || size < row->bytes) return FALSE;
    std::memcpy(buffer, row->data, row->bytes);
    if (type) *type = row->type;
    if (got) *got = row->bytes;
    return TRUE;
}

// The printer's data value; ERROR_MORE_DATA is logged.
DWORD printerData(HANDLE printer, const WCHAR* name, void* buffer, DWORD size, DWORD* type, DWORD* got) {
    DWORD t = 0, needed = 0;
    const DWORD rc =
        GetPrinterDataW(printer, const_cast<LPWSTR>(name), &t, static_cast<BYTE*>(buffer), size, &needed);
    if (rc == ERROR_MORE_DATA) PS_LOG(kPsLogError, "Insufficient buffer size more than %d.", int(needed));
    if (rc == ERROR_SUCCESS) {
        if (type) *type = t;
        if (got) *got = needed;
    }
    return rc;
}

// "<name>Default", or false when it does not fit.
BOOL defaultName(const WCHAR* name, WCHAR* out, size_t chars) {
    const size_t n = wcslen(name);
    if (n + 8 > chars) return FALSE;
    wcscpy(out, name);
    wcscat(out, WTEXT("Default"));
    return TRUE;
}

// The per-user key of the printer and, for a name with backslashes, the subkey and the value's
// own name.
BOOL userKeyPath(HANDLE printer, const WCHAR* name, WCHAR* key, DWORD chars, const WCHAR** valueName) {
    WCHAR id[kIdBytes / sizeof(WCHAR)] = {};
    DWORD type = 0, needed = 0;
    if (GetPrinterDataW(printer, const_cast<LPWSTR>(WTEXT("OEMPrinterID")), &type, reinterpret_cast<BYTE*>(id),
                        sizeof id - sizeof(WCHAR), &needed) != ERROR_SUCCESS ||
        type != REG_SZ || !id[0] || !UserEntriesKey(key, chars))
        return FALSE;
    if (wcslen(key) + 1 + wcslen(id) + 1 + wcslen(name) >= chars) return FALSE;
    wcscat(key, WTEXT("\\"));
    wcscat(key, id);
    const WCHAR* slash = wcsrchr(name, WCHAR('\\'));
    *valueName = slash ? slash + 1 : name;
    if (slash) {
        const size_t at = wcslen(key);
        key[at] = '\\';
        std::memcpy(key + at + 1, name, size_t(slash - name) * sizeof(WCHAR));
        key[at + 1 + size_t(slash - name)] = 0;
    }
    return TRUE;
}

// The printer's own key below the per-user entries (the value name's subkey cut off).
void printerKeyOf(WCHAR* key, const WCHAR* name) {
    if (!wcschr(name, WCHAR('\\'))) return;
    WCHAR* last = wcsrchr(key, WCHAR('\\'));
    if (last) *last = 0;
}

BOOL sameType(DWORD stored, DWORD wanted) { return stored == wanted || (wanted == REG_SZ && stored == REG_EXPAND_SZ); }

}  // namespace

BOOL UserEntriesKey(WCHAR* out, DWORD chars) {
    WCHAR root[MAX_PATH] = {};
    if (!out || LoadStringW(GetModuleHandleOfCore(), kPsStrDriverKey, root, MAX_PATH) <= 0) return FALSE;
    if (wcslen(root) + 18 >= chars) return FALSE;
    wcscpy(out, root);
    wcscat(out, WTEXT("PrinterDriverData"));
    return TRUE;
}

BOOL PrinterDataValue::readUser(const WCHAR* name, void* buffer, DWORD size, DWORD* type, DWORD* got, BOOL* missing) {
    *missing = TRUE;
    WCHAR key[MAX_PATH * 2] = {};
    const WCHAR* valueName = nullptr;
    if (!userKeyPath(printer_, name, key, MAX_PATH * 2, &valueName)) return FALSE;
    HKEY opened = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, key, 0, KEY_READ, &opened) != ERROR_SUCCESS) return FALSE;
    DWORD t = 0, bytes = size;
    const LSTATUS rc = RegQueryValueExW(opened, valueName, nullptr, &t, static_cast<BYTE*>(buffer), &bytes);
    RegCloseKey(opened);
    if (rc == ERROR_MORE_DATA) {
        *missing = FALSE;
        PS_LOG(kPsLogError, "Insufficient buffer size more than %d.", int(bytes));
        return FALSE;
    }
    if (rc != ERROR_SUCCESS) return FALSE;
    *missing = FALSE;
    if (type) *type = t;
    if (got) *got = bytes;
    return TRUE;
}

BOOL PrinterDataValue::writeUser(const WCHAR* name, DWORD type, const void* data, DWORD size) {
    WCHAR key[MAX_PATH * 2] = {};
    const WCHAR* valueName = nullptr;
    if (!userKeyPath(printer_, name, key, MAX_PATH * 2, &valueName)) return FALSE;
    // The printer's own key first: a new one is marked with the printer's attributes, which
    // the stale-entry clean-up reads.
    WCHAR printerKey[MAX_PATH * 2];
    wcscpy(printerKey, key);
    printerKeyOf(printerKey, name);
    HKEY own = nullptr;
    DWORD disposition = 0;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, printerKey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &own,
                        &disposition) != ERROR_SUCCESS)
        return FALSE;
    if (disposition == REG_CREATED_NEW_KEY) {
        DWORD needed = 0;
        (void)GetPrinterW(printer_, 4, nullptr, 0, &needed);
        void* info = nullptr;
        if (needed && MemAlloc(nullptr, &info, needed) &&
            GetPrinterW(printer_, 4, static_cast<BYTE*>(info), needed, &needed)) {
            const DWORD attributes = static_cast<PRINTER_INFO_4W*>(info)->Attributes;
            (void)RegSetValueExW(own, nullptr, 0, REG_BINARY, reinterpret_cast<const BYTE*>(&attributes), sizeof attributes);
        }
        MemFree(info);
    }
    RegCloseKey(own);
    HKEY opened = nullptr;
    BOOL ok = RegCreateKeyExW(HKEY_CURRENT_USER, key, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr,
                              &opened, nullptr) == ERROR_SUCCESS;
    if (ok) {
        ok = RegSetValueExW(opened, valueName, 0, type, static_cast<const BYTE*>(data), size) == ERROR_SUCCESS;
        RegCloseKey(opened);
    }
    if (disposition == REG_CREATED_NEW_KEY) (void)DeleteUserEntry(nullptr);
    return ok;
}

BOOL PrinterDataValue::Read(const WCHAR* name, void* buffer, DWORD size, DWORD source, DWORD* type, DWORD* got) {
    if (!name) return FALSE;
    switch (source) {
        case kPdDefault: return readDefault(name, buffer, size, type, got);
        case kPdPrinter: {
            const DWORD rc = printerData(printer_, name, buffer, size, type, got);
            if (rc == ERROR_SUCCESS) return TRUE;
            if (rc == ERROR_MORE_DATA) return FALSE;
            return readDefault(name, buffer, size, type, got);
        }
        case kPdUser: {
            BOOL missing = TRUE;
            if (readUser(name, buffer, size, type, got, &missing)) return TRUE;
            if (!missing) return FALSE;
            [[fallthrough]];
        }
        case kPdPrinterDefault: {
            WCHAR extended[MAX_PATH];
            if (!defaultName(name, extended, MAX_PATH)) return FALSE;
            const DWORD rc = printerData(printer_, extended, buffer, size, type, got);
            if (rc == ERROR_SUCCESS) return TRUE;
            if (rc == ERROR_MORE_DATA) return FALSE;
            return readDefault(name, buffer, size, type, got);
        }
        case kPdReserved: PS_LOG(kPsLogError, "Currentry not implemented yet."); return FALSE;
        default: PS_LOG(kPsLogError, "Invalid DataSource type(%d).", int(source)); return FALSE;
    }
}

BOOL PrinterDataValue::Write(const WCHAR* name, DWORD type, const void* data, DWORD size, DWORD source) {
    if (!name || (!data && size)) return FALSE;
    switch (source) {
        case kPdDefault: PS_LOG(kPsLogError, "Cannot set the default value."); return FALSE;
        case kPdPrinter: {
            if (SetPrinterDataW(printer_, const_cast<LPWSTR>(name), type, static_cast<BYTE*>(const_cast<void*>(data)),
                                size) == ERROR_SUCCESS)
                return TRUE;
            // A handle opened for use only: once more on the printer reached by its name, with all
            // access, which only an administrator is given.
            DWORD needed = 0;
            (void)GetPrinterW(printer_, 4, nullptr, 0, &needed);
            void* info = nullptr;
            BOOL ok = FALSE;
            if (needed && MemAlloc(nullptr, &info, needed) &&
                GetPrinterW(printer_, 4, static_cast<BYTE*>(info), needed, &needed)) {
                PRINTER_DEFAULTSW all{nullptr, nullptr, PRINTER_ALL_ACCESS};
                HANDLE again = nullptr;
                if (OpenPrinterW(static_cast<PRINTER_INFO_4W*>(info)->pPrinterName, &again, &all)) {
                    ok = SetPrinterDataW(again, const_cast<LPWSTR>(name), type,
                                         static_cast<BYTE*>(const_cast<void*>(data)), size) == ERROR_SUCCESS;
                    ClosePrinter(again);
                }
            }
            MemFree(info);
            return ok;
        }
        case kPdUser: return writeUser(name, type, data, size);
        case kPdPrinterDefault: {
            WCHAR extended[MAX_PATH];
            return defaultName(name, extended, MAX_PATH) &&
                   SetPrinterDataW(printer_, extended, type, static_cast<BYTE*>(const_cast<void*>(data)), size) ==
                       ERROR_SUCCESS;
        }
        case kPdReserved: PS_LOG(kPsLogError, "Currentry not implemented yet."); return FALSE;
        default: PS_LOG(kPsLogError, "Invalid DataSource type(%d).", int(source)); return FALSE;
    }
}

BOOL PrinterDataValue::GetText(const WCHAR* name, WCHAR* out, DWORD bytes, DWORD source) {
    if (!out || bytes < sizeof(WCHAR)) return FALSE;
    DWORD type = 0, got = 0;
    if (!Read(name, out, bytes, source, &type, &got)) return FALSE;
    if (!sameType(type, REG_SZ) && !readDefault(name, out, bytes, &type, &got)) return FALSE;
    // Terminated within what was read, whatever the store held.
    const DWORD chars = bytes / sizeof(WCHAR);
    DWORD end = got / sizeof(WCHAR);
    if (end >= chars) end = chars - 1;
    out[end] = 0;
    return TRUE;
}

BOOL PrinterDataValue::SetText(const WCHAR* name, const WCHAR* text, DWORD source) {
    if (!text) return FALSE;
    return Write(name, REG_SZ, text, DWORD((wcslen(text) + 1) * sizeof(WCHAR)), source);
}

BOOL PrinterDataValue::GetDword(const WCHAR* name, DWORD* out, DWORD source) {
    if (!out) return FALSE;
    DWORD value = 0, type = 0, got = 0;
    if (!Read(name, &value, sizeof value, source, &type, &got)) return FALSE;
    if (type != REG_DWORD || got != sizeof value) {
        value = 0;
        if (!readDefault(name, &value, sizeof value, &type, &got)) return FALSE;
    }
    *out = value;
    return TRUE;
}

BOOL PrinterDataValue::SetDword(const WCHAR* name, DWORD value, DWORD source) {
    return Write(name, REG_DWORD, &value, sizeof value, source);
}

BOOL PrinterDataValue::GetSecret(const WCHAR* name, WCHAR* out, DWORD bytes, DWORD source) {
    if (!HasCapability(kCapCodedPasscodes)) return GetText(name, out, bytes, source);
    WCHAR coded[128] = {};
    if (!out || !GetText(name, coded, sizeof coded, source)) return FALSE;
    WCHAR plain[128] = {};
    const BOOL ok = DecodeStoredText(coded, plain, 128) && (wcslen(plain) + 1) * sizeof(WCHAR) <= bytes;
    if (ok) wcscpy(out, plain);
    SecureZeroMemory(plain, sizeof plain);
    return ok;
}

BOOL PrinterDataValue::SetSecret(const WCHAR* name, const WCHAR* text, DWORD source) {
    if (!HasCapability(kCapCodedPasscodes)) return SetText(name, text, source);
    WCHAR coded[128] = {};
    return text && EncodeStoredText(text, coded, 128) && SetText(name, coded, source);
}

DWORD PrinterDataValue::GetSpecifyJobOwner(DWORD source) {
    DWORD kind = 2;
    (void)GetDword(WTEXT("OEMSpecifyJobOwner"), &kind, source);
    return kind;
}

BOOL PrinterDataValue::SetSpecifyJobOwner(WORD kind, DWORD source) {
    return SetDword(WTEXT("OEMSpecifyJobOwner"), kind, source);
}

BOOL PrinterDataValue::GetJobAccountStatus(DWORD source) {
    DWORD status = 0;
    return GetDword(WTEXT("OEMJobAccountStatus"), &status, source) && status != 0;
}

BOOL PrinterDataValue::HasCapability(DWORD mask) {
    BYTE bits[16] = {};
    DWORD type = 0, got = 0;
    if (!Read(WTEXT("OEMSupportCapability"), bits, sizeof bits, kPdPrinter, &type, &got) || got < 4) return FALSE;
    DWORD first = 0;
    std::memcpy(&first, bits, 4);
    return (first & mask) != 0;
}

BOOL PrinterDataValue::SetCapabilityBits(DWORD bits) {
    BYTE value[16] = {};
    (void)Read(WTEXT("OEMSupportCapability"), value, sizeof value, kPdPrinter);
    std::memcpy(value, &bits, 4);
    return Write(WTEXT("OEMSupportCapability"), REG_BINARY, value, sizeof value, kPdPrinter);
}

BOOL PrinterDataValue::IsFunctionEnabled(DWORD mask, DWORD slot, DWORD source) {
    if (slot < 1 || slot > 4) return FALSE;
    BYTE value[16] = {};
    if (!Read(WTEXT("OEMEnableFunction"), value, sizeof value, source)) return FALSE;
    DWORD word = 0;
    std::memcpy(&word, value + (slot - 1) * 4, 4);
    return (word & mask) != 0;
}

BOOL PrinterDataValue::SetFunctionEnabled(DWORD mask, DWORD slot, BOOL on, DWORD source) {
    if (slot < 1 || slot > 4) {
        PS_LOG(kPsLogError, "Invalid slot no = %d.", int(slot));
        return FALSE;
    }
    BYTE value[16] = {};
    (void)Read(WTEXT("OEMEnableFunction"), value, sizeof value, source);
    DWORD word = 0;
    std::memcpy(&word, value + (slot - 1) * 4, 4);
    word = on ? word | mask : word & ~mask;
    std::memcpy(value + (slot - 1) * 4, &word, 4);
    return Write(WTEXT("OEMEnableFunction"), REG_BINARY, value, sizeof value, source);
}

namespace {

const WCHAR* supportName(DWORD kind) {
    switch (kind) {
        case 0: return WTEXT("OEMSupportJCL");
        case 1: return WTEXT("OEMSupportArchivon");
        case 2: return WTEXT("OEMSupportSecurePrint");
        default: return nullptr;
    }
}

}  // namespace

BOOL PrinterDataValue::CanReadSupportType(DWORD kind) {
    const WCHAR* name = supportName(kind);
    DWORD value = 0, type = 0, got = 0;
    return name && printerData(printer_, name, &value, sizeof value, &type, &got) == ERROR_SUCCESS && type == REG_DWORD &&
           got == sizeof value;
}

DWORD PrinterDataValue::GetSupportType(DWORD kind) {
    const WCHAR* name = supportName(kind);
    DWORD value = 0, type = 0, got = 0;
    if (!name || printerData(printer_, name, &value, sizeof value, &type, &got) != ERROR_SUCCESS || type != REG_DWORD ||
        got != sizeof value)
        return 0;
    return value;
}

BOOL PrinterDataValue::SetSupportType(DWORD kind, DWORD value) {
    const WCHAR* name = supportName(kind);
    return name && Write(name, REG_DWORD, &value, sizeof value, kPdPrinter);
}

BOOL PrinterDataValue::GetNetAddress(WCHAR* out, DWORD* size) {
    if (!out || !size) return FALSE;
    DWORD type = 0, needed = 0;
    const DWORD rc = GetPrinterDataW(printer_, const_cast<LPWSTR>(WTEXT("OEMNetAddress")), &type,
                                     reinterpret_cast<BYTE*>(out), *size, &needed);
    if (rc != ERROR_SUCCESS || type != REG_SZ || needed < sizeof(WCHAR)) {
        *size = needed;
        return FALSE;
    }
    out[needed / sizeof(WCHAR) - 1] = 0;
    *size = DWORD(wcslen(out) * sizeof(WCHAR));
    return TRUE;
}

BOOL PrinterDataValue::SetNetAddress(const WCHAR* text) { return SetText(WTEXT("OEMNetAddress"), text, kPdPrinter); }

BOOL PrinterDataValue::IsPSFeaturesDisabled(DWORD kind) {
    DWORD value = 0;
    if (!GetDword(WTEXT("OEMDisablePSFeatures"), &value, kPdPrinter)) value = 0;
    if (value & 0x80000000u) return TRUE;
    return kind == 0 && (value & 0x1);
}

BOOL PrinterDataValue::SetPSFeaturesDisabled(DWORD kind, BOOL on) {
    const DWORD bit = kind == 0 ? 0x1 : kind == 1 ? 0x80000000u : 0;
    DWORD value = 0;
    if (!GetDword(WTEXT("OEMDisablePSFeatures"), &value, kPdPrinter)) value = 0;
    value = on ? value | bit : value & ~bit;
    return Write(WTEXT("OEMDisablePSFeatures"), REG_DWORD, &value, sizeof value, kPdPrinter);
}
