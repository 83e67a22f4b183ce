// The device handed over to the scanner road through a per-user key (its path the Model
// document's TempDeviceIDKey): the device's identifier and its data path, taken once (the key is
// deleted whole), the identifier turned into a found-device record: "USB" for a device on USB,
// anything else a network address identified through the device search.
#pragma once

#include <windows.h>

#include "PrinterLists.h"
#include "ZantoXmlParser.h"
#include "wtext.h"

struct DeviceSearch;

// The two values as the key held them (each at most 520 bytes, a text; any other type is empty).
struct HandOverValues {
    WString DeviceId;
    WString DeviceDataPath;
};

// A registry value as the hand-over reads it: a REG_SZ of at most 520 bytes, cut at its first
// zero; anything else is empty.
WString HandOverText(DWORD type, const BYTE* data, size_t size);

// 0 no hand-over (or the address was not identified); 1 a USB device appended, chosen; 2 a network
// device identified and chosen. FetchAgentRootPath takes the data path whenever the key exists.
int TakeOverHandedDevice(CPrinterList* found, const XmlDomNode* modelRoot, DeviceSearch* search);
