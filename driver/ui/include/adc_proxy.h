// drvui's side of devconfig's interface: every call loads devconfig from the remembered path,
// binds one export by name, calls it and frees the module again. devconfig keeps itself mapped
// while a device object lives, so a handle outlives the load that made it.
#pragma once

#include <windows.h>

typedef struct AdcDeviceTag* TZZADC_HANDLE;

// Results of the proxies when devconfig or its export cannot be reached (the open gives null).
inline constexpr LONG kAdcProxyUnreachable = 1;
// Room of the remembered path, with its terminator.
inline constexpr size_t kAdcPathChars = 260;

// A null path fails; the first path given is remembered (cut to 259 characters) and accepted;
// later calls are accepted only for exactly that path. 1 accepted, 0 refused.
[[nodiscard]] int AdcProxy_SetModulePath(LPCSTR path);

TZZADC_HANDLE AdcProxy_OpenDevice(LPCSTR resolverName, LPCSTR optionsName);
LONG AdcProxy_CloseDevice(TZZADC_HANDLE device);
[[nodiscard]] LONG AdcProxy_SelectDevice(TZZADC_HANDLE device, HWND window, LPCSTR port, LPCSTR model,
                                         LPCSTR modelOid);
[[nodiscard]] LONG AdcProxy_SetAttribute(TZZADC_HANDLE device, LPCSTR name, const void* value);
[[nodiscard]] LONG AdcProxy_GetValueBoolean(TZZADC_HANDLE device, LPCSTR name, WORD index, SHORT* value);
[[nodiscard]] LONG AdcProxy_GetValueInteger(TZZADC_HANDLE device, LPCSTR name, WORD index, LONG* value);
[[nodiscard]] LONG AdcProxy_GetValueUInteger(TZZADC_HANDLE device, LPCSTR name, WORD index, DWORD* value);
// text: 256 bytes.
[[nodiscard]] LONG AdcProxy_GetValueString(TZZADC_HANDLE device, LPCSTR name, WORD index, char* text);
