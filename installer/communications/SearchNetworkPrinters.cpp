// The front end holds the search settings until Initialize hands them to its owner; every query
// then runs on a fresh discovery of the owner's. The listener keeps its UDP servers from the
// first wait to its end, so a beacon that came between two waits is still there for the next.
#include "SearchNetworkPrinters.h"

#include <algorithm>
#include <cstring>

#include "FieldText.h"
#include "NetworkAddressUtil.h"
#include "XMLTransaction.h"

CSearchNetworkPrinters::CSearchNetworkPrinters()
    : m_cancel(nullptr), m_method(CNetworkDiscovery::kDatagram), m_read{}, m_write{}, m_namesSet(false) {}

CSearchNetworkPrinters::~CSearchNetworkPrinters() {
    m_beacon.reset();
    m_owner.reset();
    if (m_cancel) CloseHandle(m_cancel);
    WipeSecret(m_read, sizeof m_read);
    WipeSecret(m_write, sizeof m_write);
}

void CSearchNetworkPrinters::setSearchMethod(int method) {
    m_method = method;
    if (m_owner) m_owner->setSearchMethod(method);
}

void CSearchNetworkPrinters::setCommunityNames(const char* readCommunity, const char* writeCommunity) {
    std::strncpy(m_read, readCommunity ? readCommunity : "", sizeof m_read - 1);
    std::strncpy(m_write, writeCommunity ? writeCommunity : "", sizeof m_write - 1);
    m_namesSet = true;
}

int CSearchNetworkPrinters::Initialize(const CListOfPrintersToInstall* supported) {
    if (m_owner) return 0;
    if (supported) m_supported = std::make_unique<CListOfPrintersToInstall>(*supported);
    m_cancel = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    m_owner = std::make_unique<CAutoDiscovery>(m_supported.get(), m_cancel);
    m_owner->setSearchMethod(m_method);
    if (m_namesSet) m_owner->setCommunityNames(m_read, m_write);
    m_beacon = std::make_unique<CPrinterBeacon>(m_owner.get());
    return m_beacon ? 1 : 0;
}

int CSearchNetworkPrinters::Append(int found, CPrinterCollection* collection, CPrinterList* list) {
    std::unique_ptr<CPrinterCollection> owned(collection);
    if (found <= 0 || !owned || !list) return 0;
    for (size_t i = 0; i < owned->GetSize(); ++i) list->AddItem(owned->GetItem(i));
    return int(owned->GetSize());
}

int CSearchNetworkPrinters::QueryLocalSubnet(CPrinterList* list) {
    if (!m_owner) return 0;
    CPrinterCollection* found = nullptr;
    const int n = m_owner->QuerySubnet(nullptr, nullptr, found);
    return Append(n, found, list);
}

int CSearchNetworkPrinters::QuerySubnet(const WCHAR* address, const WCHAR* mask, CPrinterList* list) {
    if (!m_owner || !address || !mask) return 0;
    CPrinterCollection* found = nullptr;
    const int n = m_owner->QuerySubnet(NarrowField(address).c_str(), NarrowField(mask).c_str(), found);
    return Append(n, found, list);
}

int CSearchNetworkPrinters::QueryIP(const WCHAR* address, Printer* printer) {
    if (!m_owner || !address) return 0;
    CPrinterCollection* found = nullptr;
    const int n = m_owner->QueryIP(NarrowField(address).c_str(), found);
    std::unique_ptr<CPrinterCollection> owned(found);
    if (n <= 0 || !owned || owned->GetSize() == 0) return 0;
    if (printer) *printer = *owned->GetItem(0);
    return 1;
}

int CSearchNetworkPrinters::QueryIP(CPrinterList* list) { return m_owner ? m_owner->QueryIP(list) : 0; }

void CSearchNetworkPrinters::Cancel() {
    if (m_owner) m_owner->Cancel();
}

CSocketServer::CSocketServer(CAutoDiscovery* owner) : m_owner(owner) {}

CSocketServer::~CSocketServer() {
    if (m_servers) m_servers->StopAll();
}

bool CSocketServer::Prepare(unsigned short port) {
    if (!m_discovery) {
        m_discovery = std::make_unique<CNetworkDiscovery>();
        if (!m_discovery->Initialize(nullptr)) return false;
    }
    if (m_servers) return true;
    if (!m_discovery->LoadHostInterfaces()) return false;
    CHostAttributesList interfaces;
    for (size_t i = 0; i < m_discovery->Interfaces().GetSize(); ++i) {
        const SearchInterface* at = m_discovery->Interfaces().GetItem(i);
        HostAttributes host;
        CopyField(host.IPAddress, at->Address);
        CopyField(host.SubnetMask, at->Mask);
        interfaces.AddItem(&host);
    }
    auto servers = std::make_unique<CUDPServerSet>();
    if (!servers->Start(interfaces, port)) return false;
    m_servers = std::move(servers);
    return true;
}

int CSocketServer::NextDatagram(DWORD milliseconds, NetworkPrinterInfo*& out) {
    out = nullptr;
    RecvFromInfo* datagram = m_servers->Dequeue();
    if (!datagram) {
        const int waited = m_servers->Wait(milliseconds);
        if (waited <= 0) return waited;
        datagram = m_servers->Dequeue();
        if (!datagram) return waited;
    }
    out = new NetworkPrinterInfo;
    out->reply = new BroadCastReply(datagram->Data(), datagram->GetDataLength(), 0);
    out->sender = datagram->GetSocketAddress();
    delete datagram;
    return 1;
}

bool CSocketServer::Identify(NetworkPrinterInfo* beacon, Printer* printer) {
    CNetworkDiscovery discovery;
    if (!discovery.Initialize(nullptr) || !discovery.LoadHostInterfaces()) {
        delete beacon;
        return false;
    }
    discovery.Replies().RemoveAll();
    if (!discovery.Replies().InsertItem(1, beacon)) delete beacon;
    discovery.IdentifyReplies();
    NetworkPrinterInfo* entry = discovery.Replies().GetItem(1);
    if (!entry || !entry->printer) return false;
    if (printer) {
        *printer = *entry->printer;
        CNetworkAddressUtil util;
        char name[64];
        if (util.ConvertIPToDNS(NarrowField(printer->IPAddress).c_str(), name)) CopyFieldA(printer->DNSName, name);
        else printer->DNSName[0] = 0;
    }
    return true;
}

int CSocketServer::Listen(int seconds, unsigned short port, Printer* printer) {
    if (!Prepare(port)) return 0;
    const DWORD start = GetTickCount(), limit = DWORD(std::max(seconds, 0)) * 1000;
    for (;;) {
        const DWORD spent = GetTickCount() - start;
        NetworkPrinterInfo* entry = nullptr;
        // A wait that ends with a server's number but nothing queued has found no printer:
        // only a record filled counts as one.
        if (NextDatagram(spent >= limit ? 0 : limit - spent, entry) <= 0 || !entry) return 0;
        const SearchInterface* first = m_discovery->Interfaces().GetItem(0);
        entry->reply->Broadcast = BroadcastOfFields(first->Address, first->Mask);
        if (!m_discovery->ParseDiscoveryReply(entry)) {
            delete entry;
            return 0;
        }
        const CListOfPrintersToInstall* supported = m_owner ? m_owner->Supported() : nullptr;
        if (supported && !supported->GetItem(entry->printer)) {
            delete entry;
            continue;
        }
        return Identify(entry, printer) ? 1 : 0;
    }
}

bool CSocketServer::ListenForXML(int seconds, unsigned short port, TagValuePair* pair) {
    if (!Prepare(port)) return false;
    NetworkPrinterInfo* entry = nullptr;
    if (NextDatagram(DWORD(std::max(seconds, 0)) * 1000, entry) <= 0 || !entry) return false;
    std::unique_ptr<NetworkPrinterInfo> owned(entry);
    CXMLBase parser(nullptr);
    RecvFromInfo datagram;
    datagram.SetData(owned->reply->Data, owned->reply->Length);
    (void)parser.ParseResponse(&datagram);
    if (pair) pair->List = parser.Response().List;
    return true;
}

void CSocketServer::Cancel() {
    if (m_servers) m_servers->Cancel();
}

void CSocketServer::ClearQueue() {
    if (m_servers) m_servers->ClearQueue();
}

CBconUpdate::CBconUpdate() : m_address{} {}

CBconUpdate::~CBconUpdate() = default;

void CBconUpdate::SetIPsettingTo(const WCHAR* address) { CopyField(m_address, address); }

int CBconUpdate::BeaconTblUpdate() {
    CSearchNetworkPrinters search;
    (void)search.Initialize(nullptr);
    Printer printer;
    (void)search.QueryIP(m_address, &printer);
    return 1;
}
