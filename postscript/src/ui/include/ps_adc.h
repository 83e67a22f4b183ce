// The device configuration library (psautoconf) as the pages use it: bound anew for every call
// (loaded, its export found, called, freed), and a device session over it with the session's
// attributes set and the device selected.
#pragma once

#include <windows.h>

#include "ps_model.h"

typedef void* AdcDevice;

// What the page that opens a session fills in.
struct AdcSessionConfig {
    HWND owner;
    WORD mode;  // 2: the try address first
    char libraryPath[MAX_PATH];
    char attributeSetName[256];
    char productName[64];
    char portName[MAX_PATH];
    char tryAddress[32];
    char communityName[32];
    WORD languageId;
};

// Each binding loads the remembered library; without the library or the export: null for
// open, 1 for the others.
AdcDevice AdcClient_OpenDevice(const char* moduleName, const char* optionLibraryName, DWORD reserved);
LONG AdcClient_CloseDevice(AdcDevice device);
LONG AdcClient_SelectDevice(AdcDevice device, HWND owner, const char* portName, const char* productName,
                            const char* modelParameter);
LONG AdcClient_SetAttribute(AdcDevice device, const char* name, const void* value);
LONG AdcClient_GetValueString(AdcDevice device, const char* name, WORD index, char* buffer);
// The first path is remembered; a later one must equal it.
BOOL AdcClient_SetModulePath(const char* path);

// The device selected with the session's attributes, or null (the device closed again) when
// the library, an attribute or the selection fails.
AdcDevice OpenAdcSession(const AdcSessionConfig* config, const OupmAdcParameters* parameters);
void CloseAdcSession(AdcDevice device);
