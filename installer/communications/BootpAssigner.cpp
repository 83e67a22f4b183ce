// An address counts as free only when a TCP connect to it times out: an answer of any kind
// (accepted or refused) says that something holds it. The search for one is bounded by the
// distinct candidates the subnet mask leaves, after which the printer is left unconfigured.
// A printer counts as configured only when it answered the format-lock set at its new address.
#include "BootpAssigner.h"
#include "DottedText.h"
#include "FieldText.h"

#include <cstring>
#include <memory>
#include <string>

#include "HostAddress.h"
#include "IPConfig.h"

namespace {

constexpr unsigned short kProbePort = 80;
constexpr unsigned short kSnmpAgentPort = 161;
constexpr DWORD kWritableWaitMs = 2000;
constexpr DWORD kReplyPauseMs = 2000;
constexpr DWORD kFormatLockMs = 1500;
constexpr DWORD kNothingYetMs = 50;
constexpr size_t kFormatLockBytes = 1280;
constexpr size_t kDomainUnits = 128, kServerUnits = 128, kSearchUnits = 256;
const char kWriteCommunity[] = "private";
// The codec reads the list up to its null.
const char* const kFormatLockOids[] = {"1.3.6.1.4.1.23.2.32.3.2.1.9.36.24", "1.3.6.1.4.1.23.2.32.3.2.1.9.36.40",
                                       nullptr};

// inet(text) in host order; 0 for an empty or unreadable text.
uint32_t HostAddressOf(const std::string& text) {
    CHostAddress resolver;
    return HostOrderAddress(resolver.IPv4FromText(text.c_str()));
}

std::vector<uint8_t> Bytes4(uint32_t hostOrder) {
    return {uint8_t(hostOrder >> 24), uint8_t(hostOrder >> 16), uint8_t(hostOrder >> 8), uint8_t(hostOrder)};
}

sockaddr_in Endpoint(uint32_t hostOrder, unsigned short port) {
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = NetOrderAddress(hostOrder);
    to.sin_port = NetOrder16(port);
    return to;
}

}  // namespace

CFormatLockAddress::CFormatLockAddress() : CSNMPUtilBase(kWriteCommunity, kWriteCommunity), Name{} {}
CFormatLockAddress::~CFormatLockAddress() = default;

int CFormatLockAddress::BuildRequest(uint8_t* buffer, size_t size) {
    const uint8_t types[2] = {snmp::kInteger, snmp::kInteger};
    const void* values[2] = {nullptr, nullptr};  // INTEGER 0 each, carried in the value slot
    const int lengths[2] = {4, 4};
    const int n = Codec().BuildSetRequestMulti(buffer, size, WriteCommunity(), kFormatLockOids, types, values,
                                               lengths, RequestId());
    return n > 0 ? n : 0;
}

int CFormatLockAddress::CheckReply(const uint8_t* data, size_t length) {
    snmp::Response response;
    return snmp::DecodeResponse(data, length, response) && response.requestId == RequestId() ? 1 : 0;
}

struct CBootpAssigner::Pending {
    bootp::Request request;
    std::unique_ptr<CommunicationsLibrary::Printer> printer;
    sockaddr_in sender{};
};

CBootpAssigner::CBootpAssigner(CNetworkDiscovery& discovery)
    : m_discovery(discovery), m_broadcast(0), m_mask(0), m_interface(0), m_interfaceText{} {}

CBootpAssigner::~CBootpAssigner() { m_locks.RemoveAll(); }

int CBootpAssigner::Run() {
    if (m_discovery.Interfaces().GetSize() == 0) return 0;
    const SearchInterface* at = m_discovery.Interfaces().GetItem(0);
    CopyField(m_interfaceText, at->Address);
    m_interface = HostAddressOf(NarrowField(at->Address));
    m_mask = HostAddressOf(NarrowField(at->Mask));
    m_broadcast = ~m_mask | m_interface;

    CIPConfig config;
    WCHAR domain[kDomainUnits] = {}, servers[kServerUnits] = {}, search[kSearchUnits] = {};
    uint32_t gateway = 0;
    if (config.Init() == 0) {
        config.GetNameServers(domain, kDomainUnits, servers, kServerUnits, search, kSearchUnits);
        gateway = config.Win9xGatewayAddress(0);
    }
    auto* lock = new CFormatLockAddress;
    m_locks.AddItem(lock);

    m_options[bootp::kSubnetMask] = Bytes4(m_mask);
    m_options[bootp::kRouter] = Bytes4(gateway);
    std::string server = NarrowField(servers);
    server = server.substr(0, server.find_first_of(" ,"));
    if (!server.empty()) m_options[bootp::kNameServer] = Bytes4(HostAddressOf(server));
    // The domain goes out as single-byte text of the ANSI code page.
    char domainText[kDomainUnits * 2] = {};
    const int domainBytes = WideCharToMultiByte(CP_ACP, 0, domain, -1, domainText, int(sizeof domainText), nullptr, nullptr);
    m_options[bootp::kDomainName] =
        std::vector<uint8_t>(domainText, domainText + (domainBytes > 1 ? size_t(domainBytes - 1) : 0));
    m_options[bootp::kBroadcastAddress] = Bytes4(m_broadcast);

    std::vector<Pending> pending;
    auto& requests = m_discovery.BootpRequests();
    for (size_t i = 0; i < requests.GetSize(); ++i) {
        const NetworkPrinterInfo* entry = requests.GetItem(i);
        if (!entry->reply) continue;
        Pending p;
        if (!bootp::ParseRequest(reinterpret_cast<const uint8_t*>(entry->reply->Data), size_t(entry->reply->Length),
                                 p.request) ||
            !p.request.vendor)
            continue;
        p.printer = std::make_unique<CommunicationsLibrary::Printer>();
        CopyField(p.printer->Name, p.request.name);
        CopyField(p.printer->Model, p.request.model);
        CopyField(p.printer->MACAddress, p.request.hardwareAddress);
        p.sender = entry->sender;
        pending.push_back(std::move(p));
    }
    if (CListOfPrintersToInstall* supported = m_discovery.Supported())
        std::erase_if(pending, [&](const Pending& p) { return !supported->GetItem(p.printer.get()); });
    const int count = int(pending.size());

    // A printer that already answered the search keeps the address it has on this subnet.
    CReplyMap& results = m_discovery.Replies();
    for (Pending& p : pending) {
        if (!p.request.identified) continue;
        for (size_t i = 0; i < results.GetSize(); ++i) {
            CommunicationsLibrary::Printer* found = results.GetItem(i)->printer;
            if (!found || !SameText(found->MACAddress, p.printer->MACAddress)) continue;
            const uint32_t address = HostAddressOf(NarrowField(found->IPAddress));
            if ((~m_mask | address) == m_broadcast) {
                CopyField(p.printer->IPAddress, found->IPAddress);
                p.sender = Endpoint(address, kSnmpAgentPort);
            }
            found->IPAddress[0] = 0;
        }
    }
    for (size_t i = 0; i < results.GetSize();) {
        const CommunicationsLibrary::Printer* r = results.GetItem(i)->printer;
        if (r && !r->IPAddress[0]) results.RemoveItem(i);
        else ++i;
    }

    for (Pending& p : pending) {
        CommunicationsLibrary::Printer& printer = *p.printer;
        if (!printer.IPAddress[0]) {
            uint32_t address = 0;
            if (!FreeCandidate(address)) continue;
            char dotted[16];
            DottedIPv4(address, dotted);
            CopyFieldA(printer.IPAddress, dotted);
            if (!SendReply(p.request.fixed, address)) continue;
            if (!SendFormatLock(dotted, printer)) continue;
            p.sender = Endpoint(address, kSnmpAgentPort);
        }
        CopyField(printer.Port, printer.IPAddress);
        auto* entry = new NetworkPrinterInfo;
        entry->printer = p.printer.release();
        entry->sender = p.sender;
        if (!results.InsertItem(CNetworkDiscovery::KeyOf(entry->sender.sin_addr.s_addr), entry)) delete entry;
    }
    m_options.clear();
    return count;
}

bool CBootpAssigner::FreeCandidate(uint32_t& address) {
    const uint32_t bound = bootp::CandidateCounter::DistinctCandidates(m_mask);
    for (uint32_t tried = 0; tried < bound; ++tried) {
        const uint32_t candidate = m_counter.Candidate(m_broadcast, m_mask);
        m_counter.Advance();
        CXSocket probe;
        if (!probe.Initialize(AF_INET, SOCK_STREAM, IPPROTO_TCP)) return false;
        char dotted[16];
        DottedIPv4(candidate, dotted);
        if (probe.Connect(dotted, kProbePort) != 0 && probe.LastSocketError() == WSAETIMEDOUT) {
            probe.SelectForWrite(kWritableWaitMs);
            address = candidate;
            return true;
        }
    }
    return false;
}

bool CBootpAssigner::SendReply(const bootp::Fixed& request, uint32_t address) {
    CXSocket socket;
    if (!socket.Initialize(AF_INET, SOCK_DGRAM, IPPROTO_UDP)) return false;
    const BOOL on = TRUE;
    socket.Setsockopt(SOL_SOCKET, SO_REUSEADDR, reinterpret_cast<const char*>(&on), sizeof on);
    if (socket.Bind(NarrowField(m_interfaceText).c_str(), bootp::kServerPort) != 0) return false;
    socket.Setsockopt(SOL_SOCKET, SO_BROADCAST, reinterpret_cast<const char*>(&on), sizeof on);
    const std::vector<uint8_t> reply = bootp::BuildReply(request, address, m_interface, m_options);
    const sockaddr_in to = Endpoint(m_broadcast, bootp::kClientPort);
    if (socket.SendTo(reinterpret_cast<const char*>(reply.data()), int(reply.size()), 0,
                      reinterpret_cast<const sockaddr*>(&to), sizeof to) != int(reply.size()))
        return false;
    // The printer takes its new address before it is asked anything at it.
    Sleep(kReplyPauseMs);
    return true;
}

bool CBootpAssigner::SendFormatLock(const char* address, CommunicationsLibrary::Printer& printer) {
    CXSocket socket;
    if (!socket.Initialize(AF_INET, SOCK_DGRAM, IPPROTO_UDP)) return false;
    const BOOL on = TRUE;
    socket.Setsockopt(SOL_SOCKET, SO_REUSEADDR, reinterpret_cast<const char*>(&on), sizeof on);
    const sockaddr_in target = Endpoint(HostAddressOf(address), kSnmpAgentPort);
    for (size_t i = 0; i < m_locks.GetSize(); ++i) {
        CFormatLockAddress* lock = m_locks.GetItem(i);
        CopyField(lock->Name, printer.Name);
        bool answered = false;
        const DWORD start = GetTickCount();
        while (!answered && GetTickCount() - start < kFormatLockMs) {
            uint8_t request[kFormatLockBytes];
            const int n = lock->BuildRequest(request, sizeof request);
            if (n <= 0 || socket.SendTo(reinterpret_cast<const char*>(request), n, 0,
                                        reinterpret_cast<const sockaddr*>(&target), sizeof target) != n)
                return false;
            // Up to 50 ms for an answer; a datagram that comes sooner is read at once.
            const int ready = socket.SelectForRead(kNothingYetMs);
            if (ready < 0) return false;
            if (ready == 0) continue;
            RecvFromInfo datagram;
            if (socket.RecvFrom(&datagram) < 0) return false;
            const sockaddr_in& from = datagram.GetSocketAddress();
            if (from.sin_addr.s_addr != target.sin_addr.s_addr || from.sin_port != target.sin_port) continue;
            answered = lock->CheckReply(reinterpret_cast<const uint8_t*>(datagram.Data()),
                                        size_t(datagram.GetDataLength())) == 1;
        }
        if (!answered) return false;
    }
    return true;
}
