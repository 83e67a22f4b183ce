// Printer data: the named values a driver keeps with its printer, in the printer's
// "PrinterDriverData" key of the registry store, and the printer's default device mode
// (SetPrinterW level 2) beside them.
#include <windows.h>
#include <winspool.h>

#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "spool_handles.h"
#include "spool_store.h"
#include "spool_testing.h"

namespace plat::spool {

namespace {

inline constexpr const char16_t* kDataKey = u"PrinterDriverData";

// The printer's key named by a driver's printer-data key: a path below the printer's own key,
// or null with the error in *error.
HKEY openNamedKey(const PrinterObject& printer, LPCWSTR name, bool create, DWORD* error) {
    HKEY printerKey = openPrinterKey(printer);
    if (!printerKey) {
        *error = ERROR_INVALID_PRINTER_NAME;
        return nullptr;
    }
    HKEY key = nullptr;
    LSTATUS rc = create ? RegCreateKeyExW(printerKey, name, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr)
                        : RegOpenKeyExW(printerKey, name, 0, KEY_ALL_ACCESS, &key);
    RegCloseKey(printerKey);
    *error = DWORD(rc);
    return rc == ERROR_SUCCESS ? key : nullptr;
}

// The printer's data key, or null with the error as the call's result in *error.
HKEY openDataKey(const PrinterObject& printer, bool create, DWORD* error) {
    return openNamedKey(printer, kDataKey, create, error);
}

DWORD done(DWORD result) {
    SetLastError(result);
    return result;
}

// The longest key or value name the registry keeps, in characters.
inline constexpr DWORD kMaxRegistryName = 16383;

struct NamedValue {
    std::u16string name;
    DWORD type = 0;
    std::vector<BYTE> data;
};

// Every value of an open key, in the registry's order; false with the registry's code.
bool readValues(HKEY key, std::vector<NamedValue>& values, LSTATUS* rc) {
    std::vector<WCHAR> name(kMaxRegistryName + 1);
    for (DWORD index = 0;; ++index) {
        DWORD chars = DWORD(name.size()), type = 0, bytes = 0;
        *rc = RegEnumValueW(key, index, name.data(), &chars, nullptr, &type, nullptr, &bytes);
        if (*rc == ERROR_NO_MORE_ITEMS) break;
        if (*rc != ERROR_SUCCESS) return false;
        NamedValue v{std::u16string(name.data(), chars), type, std::vector<BYTE>(bytes)};
        *rc = RegQueryValueExW(key, v.name.c_str(), nullptr, &v.type, v.data.data(), &bytes);
        if (*rc != ERROR_SUCCESS) return false;
        v.data.resize(bytes);
        values.push_back(std::move(v));
    }
    *rc = ERROR_SUCCESS;
    return true;
}

// The names of every subkey of an open key; false with the registry's code.
bool readSubkeys(HKEY key, std::vector<std::u16string>& names, LSTATUS* rc) {
    std::vector<WCHAR> name(kMaxRegistryName + 1);
    for (DWORD index = 0;; ++index) {
        DWORD chars = DWORD(name.size());
        *rc = RegEnumKeyExW(key, index, name.data(), &chars, nullptr, nullptr, nullptr, nullptr);
        if (*rc == ERROR_NO_MORE_ITEMS) break;
        if (*rc != ERROR_SUCCESS) return false;
        names.emplace_back(name.data(), chars);
    }
    *rc = ERROR_SUCCESS;
    return true;
}

// The value name whose writes tests make fail; empty for none.
std::mutex g_refusedLock;
std::u16string g_refusedValue;

bool refusedValue(LPCWSTR name) {
    std::lock_guard<std::mutex> lock(g_refusedLock);
    return !g_refusedValue.empty() && name && lstrcmpiW(name, g_refusedValue.c_str()) == 0;
}

}  // namespace

}  // namespace plat::spool

using namespace plat::spool;

WINBASEAPI void plat::spooler::refuseDataValue(LPCWSTR name) {
    std::lock_guard<std::mutex> lock(g_refusedLock);
    g_refusedValue = name ? name : u"";
}

extern "C" {

WINBASEAPI DWORD WINAPI GetPrinterDataW(HANDLE hPrinter, LPWSTR pValueName, LPDWORD pType, LPBYTE pData,
                                        DWORD nSize, LPDWORD pcbNeeded) {
    auto printer = printerFromHandle(hPrinter);
    if (!printer) return ERROR_INVALID_HANDLE;
    if (!pValueName || !pcbNeeded) return done(ERROR_INVALID_PARAMETER);
    DWORD error = ERROR_SUCCESS;
    HKEY key = openDataKey(*printer, false, &error);
    if (!key) return done(error);
    DWORD type = 0, bytes = 0;
    LSTATUS rc = RegQueryValueExW(key, pValueName, nullptr, &type, nullptr, &bytes);
    if (rc == ERROR_SUCCESS) {
        *pcbNeeded = bytes;
        if (pType) *pType = type;
        if (nSize < bytes || (bytes && !pData)) {
            rc = ERROR_MORE_DATA;
        } else {
            DWORD got = nSize;
            rc = RegQueryValueExW(key, pValueName, nullptr, &type, pData, &got);
            *pcbNeeded = got;
        }
    }
    RegCloseKey(key);
    return done(DWORD(rc));
}

WINBASEAPI DWORD WINAPI SetPrinterDataW(HANDLE hPrinter, LPWSTR pValueName, DWORD Type, LPBYTE pData, DWORD cbData) {
    auto printer = printerFromHandle(hPrinter);
    if (!printer) return ERROR_INVALID_HANDLE;
    if (!(printer->access & PRINTER_ACCESS_ADMINISTER)) return done(ERROR_ACCESS_DENIED);
    if (!pValueName || !pValueName[0] || (!pData && cbData)) return done(ERROR_INVALID_PARAMETER);
    if (refusedValue(pValueName)) return done(ERROR_WRITE_FAULT);
    DWORD error = ERROR_SUCCESS;
    HKEY key = openDataKey(*printer, true, &error);
    if (!key) return done(error);
    LSTATUS rc = RegSetValueExW(key, pValueName, 0, Type, pData, cbData);
    RegCloseKey(key);
    return done(DWORD(rc));
}

WINBASEAPI DWORD WINAPI GetPrinterDataExW(HANDLE hPrinter, LPCWSTR pKeyName, LPCWSTR pValueName, LPDWORD pType,
                                          LPBYTE pData, DWORD nSize, LPDWORD pcbNeeded) {
    auto printer = printerFromHandle(hPrinter);
    if (!printer) return ERROR_INVALID_HANDLE;
    if (!pKeyName || !pKeyName[0] || !pValueName || !pcbNeeded) return done(ERROR_INVALID_PARAMETER);
    DWORD error = ERROR_SUCCESS;
    HKEY key = openNamedKey(*printer, pKeyName, false, &error);
    if (!key) return done(error);
    DWORD type = 0, bytes = 0;
    LSTATUS rc = RegQueryValueExW(key, pValueName, nullptr, &type, nullptr, &bytes);
    if (rc == ERROR_SUCCESS) {
        *pcbNeeded = bytes;
        if (pType) *pType = type;
        DWORD got = nSize;
        rc = nSize < bytes || (bytes && !pData) ? ERROR_MORE_DATA : RegQueryValueExW(key, pValueName, nullptr, &type, pData, &got);
    }
    RegCloseKey(key);
    return done(DWORD(rc));
}

WINBASEAPI DWORD WINAPI SetPrinterDataExW(HANDLE hPrinter, LPCWSTR pKeyName, LPCWSTR pValueName, DWORD Type, LPBYTE pData,
                                          DWORD cbData) {
    auto printer = printerFromHandle(hPrinter);
    if (!printer) return ERROR_INVALID_HANDLE;
    if (!(printer->access & PRINTER_ACCESS_ADMINISTER)) return done(ERROR_ACCESS_DENIED);
    // A key is named, never the printer's own key itself.
    if (!pKeyName || !pKeyName[0] || !pValueName || (!pData && cbData)) return done(ERROR_INVALID_PARAMETER);
    DWORD error = ERROR_SUCCESS;
    HKEY key = openNamedKey(*printer, pKeyName, true, &error);
    if (!key) return done(error);
    LSTATUS rc = RegSetValueExW(key, pValueName, 0, Type, pData, cbData);
    RegCloseKey(key);
    return done(DWORD(rc));
}

WINBASEAPI DWORD WINAPI DeletePrinterDataExW(HANDLE hPrinter, LPCWSTR pKeyName, LPCWSTR pValueName) {
    auto printer = printerFromHandle(hPrinter);
    if (!printer) return ERROR_INVALID_HANDLE;
    if (!(printer->access & PRINTER_ACCESS_ADMINISTER)) return done(ERROR_ACCESS_DENIED);
    if (!pKeyName || !pKeyName[0] || !pValueName) return done(ERROR_INVALID_PARAMETER);
    DWORD error = ERROR_SUCCESS;
    HKEY key = openNamedKey(*printer, pKeyName, false, &error);
    if (!key) return done(error);
    LSTATUS rc = RegDeleteValueW(key, pValueName);
    RegCloseKey(key);
    return done(DWORD(rc));
}

WINBASEAPI DWORD WINAPI EnumPrinterDataExW(HANDLE hPrinter, LPCWSTR pKeyName, LPBYTE pEnumValues, DWORD cbEnumValues,
                                           LPDWORD pcbEnumValues, LPDWORD pnEnumValues) {
    auto printer = printerFromHandle(hPrinter);
    if (!printer) return ERROR_INVALID_HANDLE;
    if (!pKeyName || !pKeyName[0] || !pcbEnumValues || !pnEnumValues) return done(ERROR_INVALID_PARAMETER);
    *pcbEnumValues = 0;
    *pnEnumValues = 0;
    DWORD error = ERROR_SUCCESS;
    HKEY key = openNamedKey(*printer, pKeyName, false, &error);
    if (!key) return done(error);
    std::vector<NamedValue> values;
    LSTATUS rc = ERROR_SUCCESS;
    const bool read = readValues(key, values, &rc);
    RegCloseKey(key);
    if (!read) return done(DWORD(rc));
    // The records, then each value's name and bytes, each starting on a pointer boundary so that
    // a caller may read a name or a number in place after bytes of any length.
    auto aligned = [](size_t at) { return (at + sizeof(void*) - 1) & ~(sizeof(void*) - 1); };
    size_t needed = values.size() * sizeof(PRINTER_ENUM_VALUESW);
    for (const NamedValue& v : values)
        needed = aligned(aligned(needed) + (v.name.size() + 1) * sizeof(WCHAR)) + v.data.size();
    *pcbEnumValues = DWORD(needed);
    if (cbEnumValues < needed || (needed && !pEnumValues)) return done(ERROR_MORE_DATA);
    auto* records = reinterpret_cast<PRINTER_ENUM_VALUESW*>(pEnumValues);
    size_t at = values.size() * sizeof(PRINTER_ENUM_VALUESW);
    for (size_t i = 0; i < values.size(); ++i) {
        const NamedValue& v = values[i];
        PRINTER_ENUM_VALUESW record{};
        record.cbValueName = DWORD((v.name.size() + 1) * sizeof(WCHAR));
        at = aligned(at);
        record.pValueName = reinterpret_cast<LPWSTR>(pEnumValues + at);
        std::memcpy(pEnumValues + at, v.name.c_str(), record.cbValueName);
        at = aligned(at + record.cbValueName);
        record.dwType = v.type;
        record.cbData = DWORD(v.data.size());
        record.pData = pEnumValues + at;
        if (!v.data.empty()) std::memcpy(pEnumValues + at, v.data.data(), v.data.size());
        at += v.data.size();
        std::memcpy(&records[i], &record, sizeof(record));
    }
    *pnEnumValues = DWORD(values.size());
    return done(ERROR_SUCCESS);
}

WINBASEAPI DWORD WINAPI EnumPrinterKeyW(HANDLE hPrinter, LPCWSTR pKeyName, LPWSTR pSubkey, DWORD cbSubkey,
                                        LPDWORD pcbSubkey) {
    auto printer = printerFromHandle(hPrinter);
    if (!printer) return ERROR_INVALID_HANDLE;
    if (!pKeyName || !pcbSubkey) return done(ERROR_INVALID_PARAMETER);
    *pcbSubkey = 0;
    DWORD error = ERROR_SUCCESS;
    const bool top = !pKeyName[0];
    HKEY key = top ? openPrinterKey(*printer) : openNamedKey(*printer, pKeyName, false, &error);
    if (!key) return done(top ? DWORD(ERROR_INVALID_PRINTER_NAME) : error);
    std::vector<std::u16string> names;
    LSTATUS rc = ERROR_SUCCESS;
    const bool read = readSubkeys(key, names, &rc);
    RegCloseKey(key);
    if (!read) return done(DWORD(rc));
    std::u16string list;
    for (const std::u16string& name : names) {
        // The spooler keeps its jobs beside the printer's data keys; they are not the driver's.
        if (top && lstrcmpiW(name.c_str(), u"Jobs") == 0) continue;
        list += name;
        list.push_back(u'\0');
    }
    list.push_back(u'\0');
    const DWORD needed = DWORD(list.size() * sizeof(WCHAR));
    *pcbSubkey = needed;
    if (cbSubkey < needed || !pSubkey) return done(ERROR_MORE_DATA);
    std::memcpy(pSubkey, list.data(), needed);
    return done(ERROR_SUCCESS);
}

WINBASEAPI DWORD WINAPI DeletePrinterDataW(HANDLE hPrinter, LPWSTR pValueName) {
    auto printer = printerFromHandle(hPrinter);
    if (!printer) return ERROR_INVALID_HANDLE;
    if (!(printer->access & PRINTER_ACCESS_ADMINISTER)) return done(ERROR_ACCESS_DENIED);
    if (!pValueName) return done(ERROR_INVALID_PARAMETER);
    DWORD error = ERROR_SUCCESS;
    HKEY key = openDataKey(*printer, false, &error);
    if (!key) return done(error);
    LSTATUS rc = RegDeleteValueW(key, pValueName);
    RegCloseKey(key);
    return done(DWORD(rc));
}

}  // extern "C"
