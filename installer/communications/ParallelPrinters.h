// CParallel: supported printers on the parallel ports, found by their IEEE 1284 device
// identifiers. CParallel_NT_2000 is the form the factory hands out.
#pragma once

#include <string>
#include <vector>

#include <winspool.h>

#include "PrinterLists.h"

using ParallelText = std::basic_string<WCHAR>;

// A port to ask: the spooler's description of it (within the object's port list) and the
// device identifier read from it (empty until read).
struct ParallelPortEntry {
    const PORT_INFO_2W* Port = nullptr;
    ParallelText DeviceId;
};

class NETCOMM_API CParallel {
public:
    CParallel() = default;
    virtual ~CParallel();
    CParallel(const CParallel&) = delete;
    CParallel& operator=(const CParallel&) = delete;

    // The device identifiers of the entries; the number read.
    virtual int QueryDeviceIds() = 0;
    // The entries again from the spooler's ports: LPT1: to LPT3: with a monitor, neither
    // redirected nor network-attached. The spooler call's result.
    BOOL EnumerateParallelPorts();
    // A record of every entry whose identifier names a maker and model; *out is made only when
    // there is one.
    void GetParallelPrinters(CPrinterCollection** out);

    // The record an identifier gives (ConnectionType, Port, PortName and MonitorName left to
    // the caller); false when it names no maker or no model within its first 255 characters.
    static bool ParseDeviceId(const WCHAR* deviceId, Printer& record);

protected:
    std::vector<ParallelPortEntry> m_ports;
    std::vector<BYTE> m_portList;
};

class NETCOMM_API CParallel_NT_2000 : public CParallel {
public:
    ~CParallel_NT_2000() override;
    int QueryDeviceIds() override;
};
