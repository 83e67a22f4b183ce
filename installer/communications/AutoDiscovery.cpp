// Every query builds its own discovery and releases it at its end, so that nothing of one
// search (replies, BOOTP requests, interfaces) leaks into the next; a cancel reaches the one
// that runs.
#include "AutoDiscovery.h"
#include "DottedText.h"
#include "FieldText.h"

#include <cstring>
#include <string>

#include "BootpAssigner.h"
#include "HostAddress.h"
#include "NetworkAddressUtil.h"
#include "PrinterInfo.h"

namespace {

constexpr unsigned short kSnmpAgentPort = 161;
const WCHAR kConnectionIP[] = WTEXT("IP");

}  // namespace

CAutoDiscovery::CAutoDiscovery(CListOfPrintersToInstall* supported, HANDLE cancel)
    : m_supported(supported), m_current(nullptr), m_cancel(cancel), m_method(CNetworkDiscovery::kDatagram), m_read{},
      m_write{}, m_namesSet(false) {}

CAutoDiscovery::~CAutoDiscovery() {
    WipeSecret(m_read, sizeof m_read);
    WipeSecret(m_write, sizeof m_write);
}

void CAutoDiscovery::setSearchMethod(int method) {
    m_method = method;
    std::lock_guard hold(m_currentLock);
    if (m_current) m_current->setSearchMethod(method);
}

void CAutoDiscovery::setCommunityNames(const char* readCommunity, const char* writeCommunity) {
    std::strncpy(m_read, readCommunity ? readCommunity : "", sizeof m_read - 1);
    std::strncpy(m_write, writeCommunity ? writeCommunity : "", sizeof m_write - 1);
    m_namesSet = true;
}

void CAutoDiscovery::Cancel() {
    if (m_cancel) SetEvent(m_cancel);
    std::lock_guard hold(m_currentLock);
    if (m_current) m_current->Cancel();
}

std::unique_ptr<CNetworkDiscovery> CAutoDiscovery::Prepare() {
    auto discovery = std::make_unique<CNetworkDiscovery>();
    discovery->setSearchMethod(m_method);
    discovery->Initialize(m_supported);
    if (!discovery->LoadHostInterfaces()) return nullptr;
    return discovery;
}

bool CAutoDiscovery::Identify(const SearchInterface& at, const char* address, CommunicationsLibrary::Printer& printer) {
    CSNMPMediator transport;
    if (transport.Initialize(NarrowField(at.Address).c_str(), kSnmpAgentPort) != 1) return false;
    CQuerySNMPPrinterInfo query(&transport);
    CSetSNMPPrinterInfo set(&transport);
    if (m_namesSet) {
        query.setCommunityNames(m_read, m_write);
        set.setCommunityNames(m_read, m_write);
        query.initialize();
    }
    if (!query.GetIdentification(address, &printer)) return false;
    query.HasHardDrive(address, &printer);
    const uint32_t broadcast = HostOrderAddress(NetAddressOfField(at.Address)) | ~HostOrderAddress(NetAddressOfField(at.Mask));
    set.UpdateBroadcastTable(address, NarrowField(printer.SysObjectID).c_str(), NetOrderAddress(broadcast));
    CopyFieldA(printer.IPAddress, address);
    CopyFieldA(printer.Port, address);
    CopyField(printer.ConnectionType, kConnectionIP);
    return true;
}

void CAutoDiscovery::ResolveName(CommunicationsLibrary::Printer& printer, bool& failed) {
    if (failed) {
        printer.DNSName[0] = 0;
        return;
    }
    CNetworkAddressUtil util;
    failed = !util.ConvertHostNameToDNSName(&printer);
}

int CAutoDiscovery::QueryIP(const char* address, CPrinterCollection*& out) {
    out = nullptr;
    if (!address) return 0;
    std::unique_ptr<CNetworkDiscovery> discovery = Prepare();
    if (!discovery) return 0;
    {
        std::lock_guard hold(m_currentLock);
        m_current = discovery.get();
    }
    int result = 0;
    bool nameFailed = false;
    for (size_t i = 0; i < discovery->Interfaces().GetSize(); ++i) {
        CommunicationsLibrary::Printer printer;
        result = 0;
        if (!Identify(*discovery->Interfaces().GetItem(i), address, printer)) continue;
        if (m_supported && !m_supported->GetItem(&printer)) continue;
        ResolveName(printer, nameFailed);
        delete out;
        out = new CPrinterCollection;
        out->InsertItem(&printer, 0);
        result = 1;
    }
    {
        std::lock_guard hold(m_currentLock);
        m_current = nullptr;
    }
    return result;
}

int CAutoDiscovery::QueryIP(CPrinterList* list) {
    if (!list) return 0;
    std::unique_ptr<CNetworkDiscovery> discovery = Prepare();
    if (!discovery) return 0;
    int identified = 0;
    bool nameFailed = false;
    for (size_t n = 0; n < discovery->Interfaces().GetSize(); ++n) {
        for (size_t i = 0; i < list->GetSize(); ++i) {
            CommunicationsLibrary::Printer* record = list->GetItem(i);
            CommunicationsLibrary::Printer printer = *record;
            if (!Identify(*discovery->Interfaces().GetItem(n), NarrowField(record->IPAddress).c_str(), printer)) continue;
            ResolveName(printer, nameFailed);
            *record = printer;
            ++identified;
        }
    }
    return identified;
}

int CAutoDiscovery::QuerySubnet(const char* address, const char* mask, CPrinterCollection*& out) {
    out = nullptr;
    std::unique_ptr<CNetworkDiscovery> discovery = Prepare();
    if (!discovery) return 0;
    {
        std::lock_guard hold(m_currentLock);
        m_current = discovery.get();
    }
    if (m_namesSet) discovery->setCommunityNames(m_read, m_write);
    for (size_t i = 0; i < discovery->Interfaces().GetSize(); ++i) {
        SearchInterface* at = discovery->Interfaces().GetItem(i);
        if (address && mask) {
            CopyFieldA(at->TargetAddress, address);
            CopyFieldA(at->TargetMask, mask);
        } else {
            CopyField(at->TargetAddress, at->Address);
            CopyField(at->TargetMask, at->Mask);
        }
    }
    discovery->RunSearch();
    if (discovery->BootpRequests().GetSize()) CBootpAssigner(*discovery).Run();
    discovery->IdentifyReplies();
    CReplyMap& replies = discovery->Replies();
    bool nameFailed = false;
    if (replies.GetSize()) {
        out = new CPrinterCollection;
        for (size_t i = 0; i < replies.GetSize(); ++i) {
            CommunicationsLibrary::Printer* printer = replies.GetItem(i)->printer;
            if (!printer) continue;
            ResolveName(*printer, nameFailed);
            out->InsertItem(printer, out->GetSize());
        }
    }
    {
        std::lock_guard hold(m_currentLock);
        m_current = nullptr;
    }
    return out ? int(out->GetSize()) : 0;
}
