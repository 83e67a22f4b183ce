// The port step: a network printer's port, "X_<address>" of the standard TCP/IP port monitor
// (made through its configuration interface) or "_PCL_<address>" of the maker's TCP/IP port
// monitor (described in "Zaddport.ini" of the Windows folder, then asked of the spooler).
// Printers that are not on "IP" keep their port, and the step answers 1 at once.
#pragma once

#include <cstddef>

#include "DriverLists.h"
#include "ErrorMap.h"

// The standard TCP/IP port monitor's published port record (version 1), as "AddPort" of its
// configuration interface takes it.
struct StandardPortRecord {
    WCHAR sztPortName[64];
    DWORD dwVersion;
    DWORD dwProtocol;
    DWORD cbSize;
    DWORD dwReserved;
    WCHAR sztHostAddress[49];
    WCHAR sztSNMPCommunity[33];
    DWORD dwDoubleSpool;
    WCHAR sztQueue[33];
    WCHAR sztIPAddress[16];
    BYTE Reserved[540];
    DWORD dwPortNumber;
    DWORD dwSNMPEnabled;
    DWORD dwSNMPDevIndex;
};
static_assert(sizeof(StandardPortRecord) == 964);
static_assert(offsetof(StandardPortRecord, dwVersion) == 128);
static_assert(offsetof(StandardPortRecord, sztHostAddress) == 144);
static_assert(offsetof(StandardPortRecord, sztQueue) == 312);
static_assert(offsetof(StandardPortRecord, dwPortNumber) == 952);

class QUEUEWIZARD_API CPrinterPort : public CErrorBase {
public:
    ~CPrinterPort() override = default;
    virtual int CreatePort(Printer* printer) = 0;
    // "X_" and the port address with every blank removed, at most 63 characters.
    virtual void BuildPortName(Printer* printer);
    // The DNS host name when there is one, else the IP address.
    virtual void GetPortAddress(const Printer* printer, WCHAR* buffer, DWORD bytes);

protected:
    void buildName(Printer* printer, const WCHAR* prefix);
};

class QUEUEWIZARD_API CPrinterPort_2000 : public CPrinterPort {
public:
    CPrinterPort_2000();
    ~CPrinterPort_2000() override;
    int CreatePort(Printer* printer) override;
    const StandardPortRecord& Record() const { return m_record; }

private:
    StandardPortRecord m_record;
    HANDLE m_monitor;
};

class QUEUEWIZARD_API CPrinterPort_NT : public CPrinterPort_2000 {};

class QUEUEWIZARD_API CPrinterPort_PCL {
public:
    virtual ~CPrinterPort_PCL() = default;
    virtual int CreatePort(Printer* printer);
    // "_PCL_" and the port address with every blank removed.
    virtual void BuildPortName(Printer* printer);
};

class QUEUEWIZARD_API CPrinterPort_PCL2 : public CPrinterPort_PCL {
public:
    int CreatePort(Printer* printer) override;
};

class QUEUEWIZARD_API CPrinterPort_2000_PCL : public CPrinterPort_NT {
public:
    int CreatePort(Printer* printer) override;
    void BuildPortName(Printer* printer) override;
};

// The maker's port monitor's name and the file it reads a new port from.
extern QUEUEWIZARD_API const WCHAR* const kMakerPortMonitor;
extern QUEUEWIZARD_API const WCHAR* const kPortDescriptionFile;

// Writes the port description file whole or not at all: every key of the "PortInfo" section in
// its order into a file beside it, which then replaces the old one. False when it could not.
QUEUEWIZARD_API bool WritePortDescription(const WCHAR* portName, const WCHAR* address);
