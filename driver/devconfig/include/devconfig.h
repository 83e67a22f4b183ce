// devconfig's C interface: open a device object, set its attributes, have it find and select
// the network printer (silently from the printer's port or through a search wizard), read the
// selected printer's installed options by name, close it. Texts are ANSI; results are the codes
// 0-7 of the interface (0 success, 2 a bad argument, 7 no printer selected...).
#pragma once

#include <windows.h>

#ifdef M714E_DEVCONFIG_BUILD
#define ADCAPI extern "C" __declspec(dllexport)
#else
#define ADCAPI extern "C"
#endif

typedef struct AdcDeviceTag* TZZADC_HANDLE;

ADCAPI TZZADC_HANDLE TZZADC_OpenDevice(const char* resolverName, const char* optionsName);
ADCAPI LONG TZZADC_CloseDevice(TZZADC_HANDLE device);
ADCAPI LONG TZZADC_SelectDevice(TZZADC_HANDLE device, HWND parent, const char* portName, const char* modelName,
                                const char* modelOid);
ADCAPI LONG TZZADC_SetAttribute(TZZADC_HANDLE device, const char* name, const void* value);
ADCAPI LONG TZZADC_GetValueBoolean(TZZADC_HANDLE device, const char* name, WORD index, SHORT* value);
ADCAPI LONG TZZADC_GetValueInteger(TZZADC_HANDLE device, const char* name, WORD index, LONG* value);
ADCAPI LONG TZZADC_GetValueUInteger(TZZADC_HANDLE device, const char* name, WORD index, DWORD* value);
// text: 256 bytes.
ADCAPI LONG TZZADC_GetValueString(TZZADC_HANDLE device, const char* name, WORD index, char* text);
