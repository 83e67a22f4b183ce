// Who the simulated M714e says it is on USB: its vendor and product IDs (ones no maker's
// printer uses), its serial number (with a blank, as some devices give it) and its product
// string; and on a parallel port, its IEEE 1284 device identifier. The device, the platform's
// USB tree and parallel ports in tests and the tests' supported models all take them from here.
#pragma once

#include <cstdint>

#include <windows.h>

#include "wtext.h"

namespace m714e::device {

inline constexpr uint16_t kUsbVendorId = 0xF714;
inline constexpr uint16_t kUsbProductId = 0x714E;
// The same as the supported-model lists write them: four lower-case hex digits.
inline constexpr const WCHAR* kUsbVendorText = WTEXT("f714");
inline constexpr const WCHAR* kUsbProductText = WTEXT("714e");
inline constexpr const WCHAR* kUsbSerialNumber = WTEXT("M714E 0001");
inline constexpr const WCHAR* kUsbProductString = WTEXT("Corvane M714e");
// ANSI text, as the port driver hands it over; MFG and MDL make the name "Corvane M714e".
inline constexpr const char* kParallelDeviceId = "MFG:Corvane;MDL:M714e;CMD:PCL,PJL,POSTSCRIPT;CLS:PRINTER;";

}  // namespace m714e::device
