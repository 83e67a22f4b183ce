// The workers share only the reply map (and the BOOTP requests), under the map's lock; each
// keeps the broadcast address of the interface it searches in its own CUDP. Every wait runs on
// the platform clock: the 250 ms looks at the stop event, the 9-second limit of a try and the
// 2-second silences.
#include "NetworkDiscovery.h"
#include "DiscoveryDatagrams.h"
#include "DottedText.h"
#include "FieldText.h"

#include <cstring>
#include <string>

#include "HostAddress.h"
#include "IPConfig.h"
#include "PrinterInfo.h"
#include "SNMPRequests.h"

namespace {

constexpr DWORD kStopLookMs = 250;
constexpr DWORD kSilenceMs = 2000;
constexpr unsigned short kBootpClientPort = 68;
constexpr unsigned short kSnmpAgentPort = 161;
constexpr int kDiscoveryTries = 3;
const char kSysObjectIdOid[] = "1.3.6.1.2.1.1.2.0";
const char kPublicCommunity[] = "public";
const WCHAR kConnectionIP[] = WTEXT("IP");


sockaddr_in Endpoint(uint32_t networkOrder, unsigned short port) {
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = networkOrder;
    to.sin_port = NetOrder16(port);
    return to;
}

}  // namespace

SearchInterface::SearchInterface() { std::memset(this, 0, sizeof *this); }

ServerReply::ServerReply(const char* data, int length, uint32_t broadcast)
    : Data(new char[size_t(length > 0 ? length : 0) + 1]), Length(length > 0 ? length : 0), Parsed(0),
      Broadcast(broadcast) {
    if (Length) std::memcpy(Data, data, size_t(Length));
    Data[Length] = 0;
}
ServerReply::~ServerReply() { delete[] Data; }

NetworkPrinterInfo::~NetworkPrinterInfo() {
    delete printer;
    delete reply;
}

CProtocol::~CProtocol() = default;

CUDP::CUDP(CNetworkDiscovery& owner, uint32_t broadcast, DWORD limitMs)
    : m_limitMs(limitMs), m_stop(nullptr), m_owner(owner), m_broadcast(broadcast) {}

CUDP::~CUDP() {
    if (m_stop) CloseHandle(m_stop);
}

int CUDP::Open(const WCHAR* address, unsigned short port) {
    m_stop = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    if (!m_stop) return int(GetLastError());
    if (!m_socket.Initialize(AF_INET, SOCK_DGRAM, IPPROTO_UDP)) return m_socket.LastSocketError() ? m_socket.LastSocketError() : -1;
    if (m_socket.Bind(NarrowField(address).c_str(), port) != 0) return m_socket.LastSocketError();
    const BOOL on = TRUE;
    if (m_socket.Setsockopt(SOL_SOCKET, SO_BROADCAST, reinterpret_cast<const char*>(&on), sizeof on) != 0)
        return m_socket.LastSocketError();
    return 0;
}

int CUDP::SendTo(const sockaddr_in& to, int length, const char* bytes) {
    return m_socket.SendTo(bytes, length, 0, reinterpret_cast<const sockaddr*>(&to), sizeof to) < 0
               ? m_socket.LastSocketError()
               : 0;
}

int CUDP::Receive(NetworkPrinterInfo* discard) {
    const DWORD start = GetTickCount();
    int pending = 0;
    for (;;) {
        if (WaitForSingleObject(m_stop, kStopLookMs) == WAIT_OBJECT_0) break;
        if (GetTickCount() - start >= m_limitMs) break;
        if (m_socket.SelectForRead(kSilenceMs) != 1) break;
        ULONG waiting = 0;
        if (m_socket.Ioctlsocket(FIONREAD, &waiting) != 0) break;
        pending = int(waiting);
        ULONG read = 0;
        do {
            RecvFromInfo datagram;
            const int n = m_socket.RecvFrom(&datagram);
            if (n < 0) break;
            // An empty datagram still counts, so that the reading moves on.
            read += ULONG(n > 0 ? n : 1);
            if (discard) continue;
            auto* entry = new NetworkPrinterInfo;
            entry->reply = new BroadCastReply(datagram.Data(), n, m_broadcast);
            entry->sender = datagram.GetSocketAddress();
            m_owner.Record(entry);
        } while (read < waiting);
    }
    return pending;
}

void CUDP::Stop() {
    if (m_stop) SetEvent(m_stop);
}

CLocalSearchThread::CLocalSearchThread(CNetworkDiscovery& owner, int method) : m_method(method), m_owner(owner) {}
CLocalSearchThread::~CLocalSearchThread() = default;

unsigned CLocalSearchThread::Run() {
    try {
        return unsigned(Execute());
    } catch (...) {
        return 0;
    }
}

int CLocalSearchThread::Execute() {
    if (m_method == CNetworkDiscovery::kDatagram) return SendDiscoveryRequest();
    if (m_method == CNetworkDiscovery::kSnmpBroadcast) return SendSNMPRequest();
    return SearchAll();
}

int CLocalSearchThread::SearchAll() {
    SendDiscoveryRequest();
    return SendSNMPRequest();
}

int CLocalSearchThread::SendDiscoveryRequest() {
    int result = 0;
    auto& interfaces = m_owner.m_interfaces;
    for (size_t i = 0; i < interfaces.GetSize(); ++i) {
        SearchInterface* at = interfaces.GetItem(i);
        const uint32_t broadcast = BroadcastOfFields(at->TargetAddress, at->TargetMask);
        CUDP udp(m_owner, broadcast);
        if (udp.Open(at->Address, discovery::kDiscoveryPort) != 0) continue;
        at->Broadcast = broadcast;
        const sockaddr_in to = Endpoint(broadcast, discovery::kDiscoveryPort);
        for (int attempt = 0; attempt < kDiscoveryTries; ++attempt) {
            const std::vector<uint8_t> request = m_owner.BuildDiscoveryRequest(broadcast);
            if (udp.SendTo(to, int(request.size()), reinterpret_cast<const char*>(request.data())) != 0) break;
            const int heard = udp.Receive(nullptr);
            result = 1;
            if (attempt > 0 && heard) break;
        }
    }
    return result;
}

int CLocalSearchThread::SendSNMPRequest() {
    auto& interfaces = m_owner.m_interfaces;
    for (size_t i = 0; i < interfaces.GetSize(); ++i) {
        SearchInterface* at = interfaces.GetItem(i);
        const uint32_t broadcast = BroadcastOfFields(at->TargetAddress, at->TargetMask);
        CUDP udp(m_owner, broadcast);
        if (udp.Open(at->Address, 0) != 0) continue;
        at->Broadcast = broadcast;
        // The broadcast always asks with the default community: the names a caller set are
        // for the identification of each answering device.
        CSimpleOIDList list(1);
        list.AddOID(kSysObjectIdOid);
        CSimpleSNMP request(kPublicCommunity, kPublicCommunity);
        request.SetList(&list);
        uint8_t message[kMaxDatagram];
        const int length = request.BuildRequest(message, sizeof message);
        const sockaddr_in to = Endpoint(broadcast, kSnmpAgentPort);
        if (length <= 0 || udp.SendTo(to, length, reinterpret_cast<const char*>(message)) != 0) {
            request.SetList(nullptr);
            return 0;
        }
        CXSocket& socket = udp.Socket();
        if (socket.SelectForRead(kSilenceMs) != 1) {
            SetNetCommError(kNoResponse);
            request.SetList(nullptr);
            return 0;
        }
        do {
            RecvFromInfo datagram;
            const int n = socket.RecvFrom(&datagram);
            if (n < 0) break;
            if (request.ParseResponse(&datagram) <= 0) continue;
            auto* entry = new NetworkPrinterInfo;
            entry->printer = new CommunicationsLibrary::Printer;
            CopyField(entry->printer->SysObjectID, list[0]->Value);
            entry->reply = new BroadCastReply(datagram.Data(), n, broadcast);
            entry->sender = datagram.GetSocketAddress();
            m_owner.Record(entry);
        } while (socket.SelectForRead(kSilenceMs) == 1);
        request.SetList(nullptr);
        return 1;
    }
    return 0;
}

CNetworkDiscovery::CNetworkDiscovery()
    : m_supported(nullptr), m_workers{}, m_workerCount(0), m_method(kDatagram), m_read{}, m_write{}, m_namesSet(false),
      m_interfacesLoaded(false) {}

CNetworkDiscovery::~CNetworkDiscovery() {
    for (int i = 0; i < m_workerCount; ++i) delete m_workers[i];
    m_replies.RemoveAll();
    m_bootp.RemoveAll();
    m_interfaces.RemoveAll();
    WipeSecret(m_read, sizeof m_read);
    WipeSecret(m_write, sizeof m_write);
}

bool CNetworkDiscovery::Initialize(CListOfPrintersToInstall* supported) {
    m_supported = supported;
    if (m_workerCount == 0) {
        if (m_method == kBoth) {
            m_workers[m_workerCount++] = new CLocalSearchThread(*this, kDatagram);
            m_workers[m_workerCount++] = new CLocalSearchThread(*this, kSnmpBroadcast);
        } else {
            m_workers[m_workerCount++] = new CLocalSearchThread(*this, m_method);
        }
    }
    return true;
}

void CNetworkDiscovery::setCommunityNames(const char* readCommunity, const char* writeCommunity) {
    std::strncpy(m_read, readCommunity ? readCommunity : "", sizeof m_read - 1);
    std::strncpy(m_write, writeCommunity ? writeCommunity : "", sizeof m_write - 1);
    m_namesSet = true;
}

bool CNetworkDiscovery::LoadHostInterfaces() {
    if (!m_interfacesLoaded) {
        m_interfacesLoaded = true;
        CHostAttributesList hosts;
        CHostInterface::GetInterfaces(hosts);
        for (size_t i = 0; i < hosts.GetSize(); ++i) {
            auto* at = new SearchInterface;
            CopyField(at->Address, hosts.GetItem(i)->IPAddress);
            CopyField(at->Mask, hosts.GetItem(i)->SubnetMask);
            m_interfaces.AddItem(at);
        }
        hosts.RemoveAll();
    }
    return m_interfaces.GetSize() > 0;
}

int CNetworkDiscovery::KeyOf(ULONG networkOrder) {
    const auto* b = reinterpret_cast<const uint8_t*>(&networkOrder);
    return int(uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24);
}

void CNetworkDiscovery::Record(NetworkPrinterInfo* entry) {
    CZantoLock hold(m_repliesLock);
    if (entry->sender.sin_addr.s_addr == 0) {
        if (entry->sender.sin_port == NetOrder16(kBootpClientPort)) m_bootp.AddItem(entry);
        else delete entry;
        return;
    }
    if (!m_replies.InsertItem(KeyOf(entry->sender.sin_addr.s_addr), entry)) delete entry;
}

std::vector<uint8_t> CNetworkDiscovery::BuildDiscoveryRequest(uint32_t broadcast) {
    std::vector<uint32_t> answered;
    {
        CZantoLock hold(m_repliesLock);
        for (size_t i = 0; i < m_replies.GetSize(); ++i)
            answered.push_back(HostOrderAddress(m_replies.GetItem(i)->sender.sin_addr.s_addr));
    }
    return discovery::BuildRequest(HostOrderAddress(broadcast), answered);
}

int CNetworkDiscovery::ParseDiscoveryReply(NetworkPrinterInfo* entry) {
    if (!entry || !entry->reply) return 0;
    CommunicationsLibrary::Printer parsed;
    const auto* data = reinterpret_cast<const uint8_t*>(entry->reply->Data);
    if (!discovery::ParseReply(data, size_t(entry->reply->Length), HostOrderAddress(entry->sender.sin_addr.s_addr),
                               parsed))
        return 0;
    if (!entry->printer) entry->printer = new CommunicationsLibrary::Printer;
    CopyField(entry->printer->MACAddress, parsed.MACAddress);
    CopyField(entry->printer->Model, parsed.Model);
    CopyField(entry->printer->IPAddress, parsed.IPAddress);
    CopyField(entry->printer->Port, parsed.Port);
    return 1;
}

int CNetworkDiscovery::RunSearch() {
    {
        CZantoLock hold(m_repliesLock);
        m_replies.RemoveAll();
    }
    HANDLE threads[kMaxWorkers];
    int started = 0;
    for (int i = 0; i < m_workerCount; ++i)
        if (m_workers[i]->Start()) threads[started++] = m_workers[i]->GetHandle();
    if (started) WaitForMultipleObjects(DWORD(started), threads, TRUE, INFINITE);
    int result = 0;
    for (size_t i = 0; i < m_replies.GetSize(); ++i) {
        NetworkPrinterInfo* entry = m_replies.GetItem(i);
        if (!entry->reply || entry->reply->Parsed) continue;
        // An SNMP answer is no discovery reply: its record is made already.
        if (!entry->printer) result = ParseDiscoveryReply(entry);
        entry->reply->Parsed = 1;
    }
    return result;
}

bool CNetworkDiscovery::Cancelled() { return Wait(0) == WAIT_OBJECT_0; }

int CNetworkDiscovery::IdentifyReplies() {
    if (m_interfaces.GetSize() == 0) return int(m_replies.GetSize());
    for (size_t i = 0; i < m_replies.GetSize();) {
        NetworkPrinterInfo* entry = m_replies.GetItem(i);
        const bool unsupported = m_supported && entry->printer && !m_supported->GetItem(entry->printer);
        if (!entry->printer || unsupported) m_replies.RemoveItem(i);
        else ++i;
    }
    for (size_t n = 0; n < m_interfaces.GetSize(); ++n) {
        const SearchInterface* at = m_interfaces.GetItem(n);
        CSNMPMediator transport;
        if (transport.Initialize(NarrowField(at->Address).c_str(), kSnmpAgentPort) != 1) continue;
        CQuerySNMPPrinterInfo query(&transport);
        CSetSNMPPrinterInfo set(&transport);
        if (m_namesSet) {
            query.setCommunityNames(m_read, m_write);
            set.setCommunityNames(m_read, m_write);
            query.initialize();
        }
        const uint32_t ours = BroadcastOfFields(at->Address, at->Mask);
        for (size_t i = 0; i < m_replies.GetSize();) {
            if (Cancelled()) return int(m_replies.GetSize());
            NetworkPrinterInfo* entry = m_replies.GetItem(i);
            CommunicationsLibrary::Printer* printer = entry->printer;
            std::string address = NarrowField(printer->IPAddress);
            if (address.empty()) {
                char dotted[16];
                DottedIPv4(HostOrderAddress(entry->sender.sin_addr.s_addr), dotted);
                address = dotted;
            }
            CHostAddress resolver(address.c_str());
            if (resolver.IsResolved()) address = resolver.GetNumericText();
            CopyFieldA(printer->IPAddress, address.c_str());
            CopyFieldA(printer->Port, address.c_str());
            if (!query.GetIdentification(address.c_str(), printer)) {
                m_replies.RemoveItem(i);
                continue;
            }
            query.HasHardDrive(address.c_str(), printer);
            CopyField(printer->ConnectionType, kConnectionIP);
            const uint32_t theirs = BroadcastOfFields(printer->DefaultGateway, printer->SubnetMask);
            if (theirs != ours)
                set.UpdateBroadcastTable(address.c_str(), NarrowField(printer->SysObjectID).c_str(), ours);
            ++i;
        }
    }
    return int(m_replies.GetSize());
}
