// Where a simulated USB scanner plugs in: the folder of port \\.\UsbscanN under the host root,
// with its bulk pipes' socket and its interrupt pipe's socket. The device program listens
// there; the platform's USB scanner driver connects. Platform-internal.
#pragma once

#include <filesystem>
#include <string>

#include "win/plat.h"

namespace plat::usbscan {

inline std::filesystem::path portFolder(int n) { return plat::hostRoot() / "usb" / ("Usbscan" + std::to_string(n)); }
// One stream both ways: what the host writes to the bulk-out pipe, what the device sends on
// bulk-in.
inline std::filesystem::path bulkSocket(int n) { return portFolder(n) / "bulk.sock"; }
// The device sends one 4-byte interrupt packet per event.
inline std::filesystem::path interruptSocket(int n) { return portFolder(n) / "interrupt.sock"; }

constexpr size_t kInterruptPacketBytes = 4;

}  // namespace plat::usbscan
