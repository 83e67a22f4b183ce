// CNetworkDiscovery: one search for printers on IP subnets. Its workers broadcast on every PC
// interface (the discovery datagram on UDP 1200, an SNMP GetRequest for sysObjectID on UDP
// 161, or both on two workers) and collect the answers into one reply map keyed by the sender;
// the discovery answers then become printer records, and IdentifyReplies identifies every
// answering device over SNMP and drops those of unsupported models.
#pragma once

#include "XSocket.h"  // Winsock 2 before the records' windows.h
#include "PrinterLists.h"
#include "ZantoContainers.h"
#include "ZantoSync.h"

// One PC interface and the subnet searched through it.
struct NETCOMM_API SearchInterface {
    uint32_t Broadcast;  // network order; computed when a worker opens the interface
    WCHAR Address[CommunicationsLibrary::kTextUnits];
    WCHAR Mask[CommunicationsLibrary::kTextUnits];
    WCHAR TargetAddress[CommunicationsLibrary::kTextUnits];
    WCHAR TargetMask[CommunicationsLibrary::kTextUnits];
    SearchInterface();
};

// A received datagram: an owned zero-terminated copy, whether it has been read into a printer
// record yet, and the broadcast address of the interface it came in on (network order).
class NETCOMM_API ServerReply {
public:
    ServerReply(const char* data, int length, uint32_t broadcast);
    virtual ~ServerReply();
    ServerReply(const ServerReply&) = delete;
    ServerReply& operator=(const ServerReply&) = delete;
    char* Data;
    int Length;
    uint8_t Parsed;
    uint32_t Broadcast;
};
class NETCOMM_API BroadCastReply : public ServerReply {
public:
    using ServerReply::ServerReply;
};

// A reply map entry: the printer record (made when the reply is read or identified), the
// datagram, and its sender. Frees what it holds.
struct NETCOMM_API NetworkPrinterInfo {
    CommunicationsLibrary::Printer* printer = nullptr;
    BroadCastReply* reply = nullptr;
    void* extra = nullptr;  // not filled by the search
    sockaddr_in sender{};
    NetworkPrinterInfo() = default;
    ~NetworkPrinterInfo();
    NetworkPrinterInfo(const NetworkPrinterInfo&) = delete;
    NetworkPrinterInfo& operator=(const NetworkPrinterInfo&) = delete;
};

using CReplyMap = CZantoMap<int, NetworkPrinterInfo, CompareObj<int>>;

class CNetworkDiscovery;

class NETCOMM_API CProtocol {
public:
    virtual ~CProtocol();
    virtual int Open(const WCHAR* address, unsigned short port) = 0;
    virtual int SendTo(const sockaddr_in& to, int length, const char* bytes) = 0;
    virtual int Receive(NetworkPrinterInfo* discard) = 0;
    virtual void Stop() {}
};

// One interface's UDP socket of a search, and the wait for the answers to one send.
class NETCOMM_API CUDP : public CProtocol {
public:
    CUDP(CNetworkDiscovery& owner, uint32_t broadcast, DWORD limitMs = 9000);
    ~CUDP() override;
    // 0, or the socket error code.
    int Open(const WCHAR* address, unsigned short port) override;
    int SendTo(const sockaddr_in& to, int length, const char* bytes) override;
    // Collects what arrives (into the owner's map or BOOTP requests; with `discard`, drops it)
    // until the time limit, 2 seconds of silence or Stop; the bytes pending at the last read.
    int Receive(NetworkPrinterInfo* discard) override;
    void Stop() override;
    CXSocket& Socket() { return m_socket; }

private:
    DWORD m_limitMs;
    CXSocket m_socket;
    HANDLE m_stop;
    CNetworkDiscovery& m_owner;
    uint32_t m_broadcast;
};

class NETCOMM_API CLocalSearchThread : public CZantoThread {
public:
    CLocalSearchThread(CNetworkDiscovery& owner, int method);
    ~CLocalSearchThread() override;
    unsigned Run() override;
    virtual int Execute();
    virtual void setSearchMethod(int method) { m_method = method; }
    virtual int SendDiscoveryRequest();
    virtual int SendSNMPRequest();
    virtual int SearchAll();

private:
    int m_method;
    CNetworkDiscovery& m_owner;
};

class NETCOMM_API CNetworkDiscovery : public CXEvent {
public:
    static constexpr int kMaxWorkers = 10;
    enum { kDatagram = 0, kSnmpBroadcast = 1, kBoth = 2 };

    CNetworkDiscovery();
    virtual ~CNetworkDiscovery();

    bool Initialize(CListOfPrintersToInstall* supported);
    void setSearchMethod(int method) { m_method = method; }
    void setCommunityNames(const char* readCommunity, const char* writeCommunity);
    bool LoadHostInterfaces();
    int RunSearch();
    // The request to `broadcast` (network order) listing every replier so far.
    std::vector<uint8_t> BuildDiscoveryRequest(uint32_t broadcast);
    int ParseDiscoveryReply(NetworkPrinterInfo* entry);
    int IdentifyReplies();
    virtual bool initialize() { return true; }
    void Cancel() { Set(); }

    CZantoVector<SearchInterface>& Interfaces() { return m_interfaces; }
    CReplyMap& Replies() { return m_replies; }
    CZantoVector<NetworkPrinterInfo>& BootpRequests() { return m_bootp; }
    CListOfPrintersToInstall* Supported() const { return m_supported; }

    // Takes a received datagram: a BOOTP request (from 0.0.0.0:68), a new replier's entry, or
    // nothing (a replier already in the map keeps its first entry). Under the map's lock.
    void Record(NetworkPrinterInfo* entry);
    // The map key of an address in network order: its four bytes read as a little-endian int.
    static int KeyOf(ULONG networkOrder);

private:
    friend class CLocalSearchThread;
    bool Cancelled();

    CZantoVector<SearchInterface> m_interfaces;
    CReplyMap m_replies;
    CZantoCriticalSection m_repliesLock;
    CListOfPrintersToInstall* m_supported;
    CZantoVector<NetworkPrinterInfo> m_bootp;
    CLocalSearchThread* m_workers[kMaxWorkers];
    int m_workerCount;
    int m_method;
    char m_read[640];
    char m_write[640];
    bool m_namesSet;
    bool m_interfacesLoaded;
};
