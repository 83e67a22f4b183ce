// The still-image service's side of a device, for the hosts that play it: the device control a
// driver is initialised with, and the device object that loads the driver's class aggregated
// inside it, as the service does. Platform-internal.
#pragma once

#include "stiusd.h"

namespace plat::sti {

// A device control for the port (\\.\UsbscanN); the caller owns the reference.
WINBASEAPI HRESULT createDeviceControl(LPCWSTR portName, IStiDeviceControl** control);

// Makes the driver class clsid (CoCreateInstance, on a thread with COM) as the inner object of
// a new device object, and initialises it with a device control for the port and parametersKey
// (the device key, which holds DeviceData). The device answers IStiDevice and hands out the
// driver's own interfaces (IStiUSD, IWiaMiniDrv) through QueryInterface; the caller owns the
// reference. The driver's Initialize result is returned; on a failure nothing is kept.
WINBASEAPI HRESULT openDevice(REFCLSID clsid, LPCWSTR portName, HKEY parametersKey, IStiDevice** device);

}  // namespace plat::sti
