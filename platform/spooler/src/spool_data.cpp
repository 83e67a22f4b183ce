// Printer data: the named values a driver keeps with its printer, in the printer's
// "PrinterDriverData" key of the registry store, and the printer's default device mode
// (SetPrinterW level 2) beside them.
#include <windows.h>
#include <winspool.h>

#include "spool_handles.h"
#include "spool_store.h"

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

}  // namespace

}  // namespace plat::spool

using namespace plat::spool;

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
