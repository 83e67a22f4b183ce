// The network search as the installer calls it: CSearchNetworkPrinters searches the PC's own
// subnets, a named subnet or one address through its discovery owner; CSocketServer and
// CPrinterBeacon wait for a printer's beacon (UDP 1201) or a tag message and identify the sender;
// CBconUpdate re-identifies the printer at one stored address, which reprograms its beacon
// destination when it stands in another subnet.
#pragma once

#include <memory>

#include "AutoDiscovery.h"
#include "UDPServer.h"

inline constexpr unsigned short kBeaconPort = 1201;

class CPrinterBeacon;

class NETCOMM_API CSearchNetworkPrinters {
public:
    CSearchNetworkPrinters();
    virtual ~CSearchNetworkPrinters();
    CSearchNetworkPrinters(const CSearchNetworkPrinters&) = delete;
    CSearchNetworkPrinters& operator=(const CSearchNetworkPrinters&) = delete;

    // Call before Initialize.
    virtual void setSearchMethod(int method);
    virtual bool initialize() { return true; }
    void setCommunityNames(const char* readCommunity, const char* writeCommunity);

    // Once: the owner with this object's settings and a copy of the models (when given), and the
    // beacon listener. 1 when the listener exists; a second call changes nothing and gives 0.
    int Initialize(const CListOfPrintersToInstall* supported);
    // Each searches and appends copies of what it found; their number (0 before Initialize).
    int QueryLocalSubnet(CPrinterList* list);
    int QuerySubnet(const WCHAR* address, const WCHAR* mask, CPrinterList* list);
    // The device at the address identified on each interface: 1 with the caller's record filled.
    int QueryIP(const WCHAR* address, Printer* printer);
    // Every record of the list identified by its IPAddress; the owner's result.
    int QueryIP(CPrinterList* list);
    // Ends a running identification.
    void Cancel();

    CAutoDiscovery* Owner() const { return m_owner.get(); }
    CPrinterBeacon* Beacon() const { return m_beacon.get(); }

private:
    int Append(int found, CPrinterCollection* collection, CPrinterList* list);

    std::unique_ptr<CAutoDiscovery> m_owner;
    std::unique_ptr<CPrinterBeacon> m_beacon;
    std::unique_ptr<CListOfPrintersToInstall> m_supported;
    HANDLE m_cancel;
    int m_method;
    char m_read[640];
    char m_write[640];
    bool m_namesSet;
};

class NETCOMM_API CSocketServer {
public:
    explicit CSocketServer(CAutoDiscovery* owner);
    virtual ~CSocketServer();
    CSocketServer(const CSocketServer&) = delete;
    CSocketServer& operator=(const CSocketServer&) = delete;

    // Waits up to `seconds` for a datagram of a supported printer on `port` and identifies its
    // sender: 1 with the caller's record filled, else 0 (or the wait's own result below 0).
    virtual int Listen(int seconds, unsigned short port, Printer* printer);
    // Waits up to `seconds` for one tag message on `port`; true with its tags in the pair.
    bool ListenForXML(int seconds, unsigned short port, TagValuePair* pair);
    // Ends a running wait.
    void Cancel();
    // Drops every datagram received and not yet taken.
    void ClearQueue();

private:
    bool Prepare(unsigned short port);
    // The oldest datagram within `milliseconds` as a reply entry (the caller frees it) with the
    // answer 1; otherwise the wait's answer and no entry.
    int NextDatagram(DWORD milliseconds, NetworkPrinterInfo*& out);
    bool Identify(NetworkPrinterInfo* beacon, Printer* printer);

    CAutoDiscovery* m_owner;
    std::unique_ptr<CNetworkDiscovery> m_discovery;
    std::unique_ptr<CUDPServerSet> m_servers;
};

class NETCOMM_API CPrinterBeacon : public CSocketServer {
public:
    using CSocketServer::CSocketServer;
    using CSocketServer::Listen;
    // Listen on the beacon port.
    int Listen(int seconds, Printer* printer) { return Listen(seconds, kBeaconPort, printer); }
};

class NETCOMM_API CSubClass : public CPrinterBeacon {
public:
    using CPrinterBeacon::CPrinterBeacon;
};

class NETCOMM_API CBconUpdate {
public:
    CBconUpdate();
    virtual ~CBconUpdate();
    // Keeps at most 259 characters.
    void SetIPsettingTo(const WCHAR* address);
    // Identifies the printer at the stored address, which rewrites its beacon table when its
    // subnet is not the PC's; 1.
    virtual int BeaconTblUpdate();

private:
    WCHAR m_address[260];
};
