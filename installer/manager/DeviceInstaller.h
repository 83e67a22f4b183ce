// The device-node installer of the scanner road: a root-enumerated node made from an INF and
// its driver installed, the scanner record given the device's name, the driver key marked for
// automatic port detection; then every present device with the same hardware id restarted and
// the device tree re-enumerated.
#pragma once

#include <windows.h>
#include <setupapi.h>

#include <vector>

#include "wtext.h"

struct InstallerContext;

struct DeviceInstaller {
    const WCHAR* HardwareId = nullptr;
    const WCHAR* InfPath = nullptr;
    int TextResult = 0;
    // 1 once a restarted device asked for a system restart.
    int RestartNeeded = 0;
    // Whose SelectedScanner record receives the installed device's name (may be null).
    InstallerContext* Devices = nullptr;
};

// One restart run: the state change it asks for and what each device is reported with.
struct RestartContext {
    DWORD Count = 0;
    DWORD StateChange = DICS_PROPCHANGE;
    int Reboot = 0;
    const WCHAR* Restarted = WTEXT("Restarted");
    const WCHAR* RequiresReboot = WTEXT("Requires reboot");
    const WCHAR* RestartFailed = WTEXT("Restart failed");
};

// A device's id list: its strings in order, then a null pointer; empty when there is no list.
struct DeviceIdList {
    std::vector<WCHAR> Data;
    std::vector<const WCHAR*> Ids;
};

// The result of the closing RestartMatchingDevices (also when the INF named no class), 2 when
// the driver could not be installed or the INF path is too long.
int InstallDeviceFromInf(DeviceInstaller& installer);
// 0; 1 when a restarted device asks for a system restart; 2 when the device list cannot be
// made. The tree is re-enumerated in every case.
int RestartMatchingDevices(DeviceInstaller& installer);
// Restarts each present device one of whose hardware or compatible ids is the installer's
// hardware id (case-insensitive), in the order the system lists them; 2 without a list.
int ForEachMatchingDevice(DeviceInstaller& installer, RestartContext& context);
// A list property (SPDRP_HARDWAREID, SPDRP_COMPATIBLEIDS) of any type and length, read to its
// length and never past it.
DeviceIdList ReadDeviceIdList(HDEVINFO set, PSP_DEVINFO_DATA device, DWORD property);
// The strings of property bytes, as ReadDeviceIdList reads them.
DeviceIdList DeviceIdListFromBytes(const BYTE* bytes, size_t size);
int RestartDevice(DeviceInstaller& installer, RestartContext& context, HDEVINFO set, PSP_DEVINFO_DATA device);
// "<instance id, 60 wide>: <text>" (or the id alone) on standard output.
void ReportDevice(HDEVINFO set, PSP_DEVINFO_DATA device, const WCHAR* text);
// The device's friendly name, else its class key's "FriendlyName", else its description, else "Scanner".
WString GetDeviceFriendlyName(HDEVINFO set, PSP_DEVINFO_DATA device);
