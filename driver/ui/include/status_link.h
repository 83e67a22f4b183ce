// The status link: the values under a per-user, per-printer registry key that tell the device's
// own status monitor which device to watch, the count of the open preferences sheets that use
// it, and the start of the monitor with the printer's name.
#pragma once

#include <windows.h>

#include "ddd_access.h"
#include "drvdevmode.h"

// What is written under the key; built, written, then freed. The strings are owned.
struct StatusLink {
    WCHAR* deviceAddress;    // setting 8209
    WCHAR* community;        // setting 8212
    WCHAR* dataFileName;     // the description's module name 20
    WCHAR* monitorFileName;  // the description's module name 8
    WCHAR* helpFileId;       // the driver's help file name after its last backslash, then ",0"
    DWORD pollingInterval;   // string 5325 read as a decimal number
    DWORD referenceCounter;  // the stored "ReferenceCounter", else 0
};

// StatusLink_ReadValue's answers.
inline constexpr int kLinkRead = 1, kLinkBad = 0, kLinkNoKeyName = 2, kLinkNoValue = 3;

// The record from the working pair; 0 without a description or record out, or out of memory.
[[nodiscard]] int StatusLink_Create(HANDLE printer, DddHandle* description, DrvDevmode* devmode,
                                    PrinterDataBlock* printerSettings, StatusLink** record);
// Every value in order (an empty string is left out), opening or creating the key; 1 when all
// were written, 0 at the first that failed.
[[nodiscard]] int StatusLink_Write(HANDLE printer, DddHandle* description, const StatusLink* record);
void StatusLink_Free(StatusLink* record);
// One sheet fewer: "ReferenceCounter" down by one, never below 0; 1 when written.
int StatusLink_Release(HANDLE printer, DddHandle* description);
// One value of the key into a new block the caller frees (Mem_Free): kLinkRead, kLinkBad for bad
// arguments or no memory, kLinkNoKeyName before the printer holds the key name, kLinkNoValue
// when the key or the value is missing.
[[nodiscard]] int StatusLink_ReadValue(HANDLE printer, BYTE** buffer, LPCWSTR valueName);
// One value, opening or creating the key (the key name stored first when missing); 1 written.
[[nodiscard]] int StatusLink_WriteValue(HANDLE printer, DddHandle* description, const void* data, DWORD size,
                                        DWORD type, LPCWSTR valueName);
// The key name (the description's registry path 1 and the printer's PRNID in hexadecimal) into
// the printer data and into path (at least MAX_PATH characters, or null); 1 stored.
[[nodiscard]] int StatusLink_StoreKeyName(HANDLE printer, DddHandle* description, WCHAR* path);
// Starts the monitor of the driver's folder with the printer's name as one argument, and "-u"
// when userFlag; 1 started, 0 after the warning that names the program.
int StatusMonitor_Launch(HANDLE printer, HWND owner, BOOL userFlag);
// Nonzero when setting 5199 of the dialog's working device mode is set and the sheet's
// description does not turn the link off.
[[nodiscard]] int Dlg_IsStatusLinkEnabled(HWND dialog);
// The same test on a pair and a description, for the sheet's open and close.
[[nodiscard]] int StatusLink_Applies(DddHandle* description, DrvDevmode* devmode, PrinterDataBlock* printerSettings);
