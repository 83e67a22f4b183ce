// The headers the spooler hands a configuration module for its sheets and document properties,
// as the spooler lays them out (their documented layouts, which not every SDK's winddiui.h
// spells), and the device sheet's read-only flag.
#pragma once

#include <windows.h>
#include <wingdi.h>

#include <cstddef>

struct DeviceSheetHeader {
    WORD cbSize;
    WORD Flags;
    HANDLE hPrinter;
    LPWSTR pszPrinterName;
};
static_assert(sizeof(DeviceSheetHeader) == 3 * sizeof(void*) && offsetof(DeviceSheetHeader, pszPrinterName) == 2 * sizeof(void*));
struct DocumentSheetHeader {
    WORD cbSize;
    WORD Reserved;
    HANDLE hPrinter;
    LPWSTR pszPrinterName;
    DEVMODEW* pdmIn;
    DEVMODEW* pdmOut;
    DWORD cbOut;
    DWORD fMode;
};
static_assert(offsetof(DocumentSheetHeader, pdmIn) == 3 * sizeof(void*) && offsetof(DocumentSheetHeader, fMode) == 5 * sizeof(void*) + 4);
inline constexpr WORD kDeviceSheetNoPermission = 0x0001;
