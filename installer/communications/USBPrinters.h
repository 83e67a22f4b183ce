// CUSB: supported printers attached by USB as printer records with the spooler port Windows
// made for each. The devices are found by walking the host controllers and their hubs with the
// hub driver's control codes. CUSB_2000 is the form the factory hands out.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "PrinterLists.h"

using USBText = std::basic_string<WCHAR>;

// The devices of one supported model: their instance names (serial numbers) and product
// texts, in one order, and how many were counted.
struct NETCOMM_API USBMatch {
    std::vector<USBText> Instances;
    std::vector<USBText> Products;
    PrinterToInstall* Model = nullptr;  // borrowed
    int Count = 0;
};

// One open hub: its handle, its downstream ports and each port's connection information.
struct USBNODEINFORMATIONEX {
    HANDLE Handle = INVALID_HANDLE_VALUE;
    ULONG Ports = 0;
    std::vector<std::vector<BYTE>> Connections;
    ~USBNODEINFORMATIONEX();
};

class NETCOMM_API CUSB {
public:
    CUSB() = default;
    virtual ~CUSB();
    CUSB(const CUSB&) = delete;
    CUSB& operator=(const CUSB&) = delete;

    // The walk, in this order: the host controllers (their number) and their root hubs'
    // names; the hubs of those names opened; every port of every hub asked, hubs found on the
    // way opened and walked too (false when a port could not be asked). Each walk starts again
    // from the controllers.
    int FindHostControllers();
    void OpenHubs();
    bool WalkPorts();
    // The walked devices of the model's vendor and product IDs into the match record; their
    // number. The IDs are compared without regard to case.
    virtual int FindMatchingDevices(USBMatch* match);
    // The same from what Windows recorded of USB devices (instead of the walk): every instance
    // of each device key naming both IDs, its product text the instance's location ("NO_VALUE"
    // when it has none). True when any device key named them.
    bool FindMatchingDevicesInRegistry(USBMatch* match);

    // The records of the match's devices that have a spooler port, from what Windows recorded
    // of them; then, for every record, its connection type and the port's monitor.
    virtual void BuildPrinterRecords(USBMatch* match);
    void CompleteRecords();
    // A copy of the records for the caller (null when there are none); this object's list is
    // emptied.
    CPrinterCollection* GetPrinters();

    // Whether Windows recorded a USB 2.0 root hub: a USB device key whose name holds "HUB20".
    static bool RecordedUSB20RootHub();

    // Text of string descriptor `index` of the device on a hub's port; empty when it gives
    // none. Blanks become '_' in a serial number.
    static USBText ReadStringDescriptor(HANDLE hub, ULONG port, UCHAR index, bool serial);

protected:
    // Each connected device of every walked hub with its hub's handle, port and descriptor.
    template <typename Visit> void ForEachDevice(Visit visit) const;
    int MatchDevices(USBMatch* match, bool exactCase);

    std::vector<USBText> m_hubNames;
    std::vector<std::unique_ptr<USBNODEINFORMATIONEX>> m_hubs;
    CPrinterCollection m_found;
};

class NETCOMM_API CUSB_2000 : public CUSB {
public:
    ~CUSB_2000() override;
    // The IDs are compared exactly (four lower-case hex digits).
    int FindMatchingDevices(USBMatch* match) override;
    // Through the device's printer interface and its USBPRINT node to the port.
    void BuildPrinterRecords(USBMatch* match) override;
};
