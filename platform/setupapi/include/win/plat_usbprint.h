// USB printers on the simulated USB tree as Windows installs them when they are plugged in: the
// device joins the tree (win/plat_usb.h) and the registry gets what the device installation
// writes. A printer is a composite device, its printer function interface 0 and its scanner
// function interface 1:
//   Enum\USB\Vid_vvvv&Pid_pppp\<serial, blanks and controls made '_'>   ParentIdPrefix P, DeviceDesc, LocationInformation
//   Enum\USB\Vid_vvvv&Pid_pppp&MI_00\P&0000                             ParentIdPrefix Q (the printer function)
//   Enum\USB\Vid_vvvv&Pid_pppp&MI_01\P&0001                             (the scanner function)
//   Enum\USBPRINT\<node>\Q&USBnnn                                       Device Parameters\PortName, Control
//   Control\Print\Monitors\USB Monitor\Ports\USBnnn
//   Control\DeviceClasses\{6bdd1fc6-...}\##?#USB#Vid_vvvv&Pid_pppp&MI_01#P&0001#{6bdd1fc6-...}   DeviceInstance
// the devices, functions and node each with its "HardwareID" (REG_MULTI_SZ) as Plug and Play
// writes it: USB\VID_VVVV&PID_PPPP (upper-case hex), with "&MI_00" or "&MI_01" for the
// functions, and "USBPRINT\<node>" then "<node>" for the node; each present device with a
// Control subkey. The scanner function's interface path (\\?\ and
// the DeviceClasses key's name after "##?#") with "\Pipe01" and "\Pipe00" opens the printer's
// status channel for requests and answers (outside/device/status_face.h). The spooler's port is the first USBnnn the USB
// monitor has not given yet. Platform-internal and for tests.
#pragma once

#include <memory>
#include <string>

#include "status_face.h"

#include "win/plat_parallel.h"
#include "win/plat_usb.h"

namespace plat::usb {

// Attaches a printer at `port` of the hub at `hub` and records it; the spooler port it was given
// goes to *portName. False, with nothing recorded, where attach() refuses.
WINBASEAPI bool attachPrinter(const HubPath& hub, int port, const Device& device, const std::u16string& printNode,
                              std::u16string* portName = nullptr);

// The simulated M714e with its USB identity (outside/device/usb_identity.h), at port 1 of the
// root hub of host controller 0, which is added (4 ports) when it is not there. A serial number
// given replaces the device's own.
WINBASEAPI bool attachM714e(const char16_t* serial = nullptr, std::u16string* portName = nullptr);
// The status channel of the printer given a spooler port; null for a port no printer has.
WINBASEAPI std::shared_ptr<m714e::device::StatusChannel> statusChannel(const std::u16string& portName);
// Forgets every attached printer's channel and empties the tree (reset()).
WINBASEAPI void resetPrinters();

// The M714e's USB identity as a tree device, and its USBPRINT node's name.
WINBASEAPI Device m714eDevice();
inline constexpr const char16_t* kM714ePrintNode = u"CorvaneM714e";

}  // namespace plat::usb

namespace plat::parallel {

// The simulated M714e on LPTn with its device identifier.
WINBASEAPI bool connectM714e(int n = 1);

}  // namespace plat::parallel
