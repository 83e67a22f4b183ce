// CAutoDiscovery: the network queries of the search front end, each over a fresh discovery for
// its duration: identify one address, identify every record of a printer list, and search whole
// subnets (with the address setting of unconfigured printers and the identification of every
// answer). It holds the search settings the front end gives it.
#pragma once

#include <memory>
#include <mutex>

#include "NetworkDiscovery.h"

class NETCOMM_API CAutoDiscovery {
public:
    // `cancel` (an auto-reset event of the front end, may be null) ends a running search.
    CAutoDiscovery(CListOfPrintersToInstall* supported, HANDLE cancel);
    virtual ~CAutoDiscovery();
    CAutoDiscovery(const CAutoDiscovery&) = delete;
    CAutoDiscovery& operator=(const CAutoDiscovery&) = delete;

    virtual void setSearchMethod(int method);
    virtual bool initialize() { return true; }
    void setCommunityNames(const char* readCommunity, const char* writeCommunity);

    // 1 with a new collection of one record (the caller frees it) when the address answers as a
    // supported printer on some interface, else 0 and no collection.
    int QueryIP(const char* address, CPrinterCollection*& out);
    // Identifies every record's IPAddress in place; the number identified over all interfaces.
    int QueryIP(CPrinterList* list);
    // Searches the given subnet (address and mask both null: each interface's own) and gives the
    // printers found in a new collection; their number (0 and no collection for none).
    int QuerySubnet(const char* address, const char* mask, CPrinterCollection*& out);
    // Sets the cancel event of the running search.
    void Cancel();
    // The supported models (null: every model).
    CListOfPrintersToInstall* Supported() const { return m_supported; }

private:
    // A discovery with this object's settings and the PC's interfaces; null when they cannot be
    // loaded.
    std::unique_ptr<CNetworkDiscovery> Prepare();
    // Identifies `address` into `printer` through the interface; true when it answered.
    bool Identify(const SearchInterface& at, const char* address, CommunicationsLibrary::Printer& printer);
    // The DNS name, until one resolution of this query has failed (then emptied).
    void ResolveName(CommunicationsLibrary::Printer& printer, bool& failed);

    CListOfPrintersToInstall* m_supported;
    std::mutex m_currentLock;
    CNetworkDiscovery* m_current;  // set only while a query runs
    HANDLE m_cancel;
    int m_method;
    char m_read[640];
    char m_write[640];
    bool m_namesSet;
};
