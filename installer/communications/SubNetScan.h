// CSubNetScan: the subnets worth searching, found from the printer ports the PC already has.
// The port monitors and their ports come from the spooler, each port's printer address from
// its name or the monitor's registry keys; the addresses are identified over SNMP, one printer
// is kept per remote subnet, and each of those subnets is searched.
#pragma once

#include <vector>

#include "SearchNetworkPrinters.h"

// One port of a monitor and the printer record behind it.
struct XPortEntry {
    WCHAR Name[CommunicationsLibrary::kTextUnits];
    Printer printer;
};

// One port monitor as the spooler lists it, with its ports.
struct NETCOMM_API XMonitor {
    WCHAR Name[CommunicationsLibrary::kTextUnits];  // empty for a monitor entry
    Printer printer;
    WCHAR Monitor[CommunicationsLibrary::kTextUnits];
    WCHAR Description[CommunicationsLibrary::kTextUnits];
    std::vector<XPortEntry> Ports;
    XMonitor();
};

class NETCOMM_API CSubNetScan {
public:
    // The search front end is the caller's.
    explicit CSubNetScan(CSearchNetworkPrinters* search);
    ~CSubNetScan();
    CSubNetScan(const CSubNetScan&) = delete;
    CSubNetScan& operator=(const CSubNetScan&) = delete;

    // The whole scan: the number of records in `out`, each representative printer followed by
    // what its subnet's search found; 0 when no monitor could be listed.
    int Execute(CPrinterList* out);
    // The monitors and ports of `server` (null: this PC) into the map; the number of monitors.
    int EnumeratePorts(const WCHAR* server);
    // Each port's printer address from its monitor's registry keys.
    void GetPortIPFromRegistry();
    // A copy of every port's printer record (monitors in map order); the list's size.
    int QueryEachIPFromRegistry(CPrinterList* list);
    // The registry's addresses, then their identification; the identification's result.
    int QueryEachIP(CPrinterList* list);
    // One printer per remote subnet (none of the PC's own); the list's size.
    int DetermineUniqueBroadcast(CPrinterList* list);
    // Drops every record without a subnet mask (not identified); the list's size.
    int FilterOutPrinterObjects(CPrinterList* list);
    // Each record of `in` into `out`, followed by what its subnet's search found; out's size.
    int ScanAvailableSubnets(CPrinterList* in, CPrinterList* out);
    void Cancel();

    CZantoMap<const WCHAR*, XMonitor, CompareTCHAR>& Monitors() { return m_monitors; }

private:
    CSearchNetworkPrinters* m_search;
    CZantoMap<const WCHAR*, XMonitor, CompareTCHAR> m_monitors;
};
