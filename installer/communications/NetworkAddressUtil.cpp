// Look-ups go through the stack's host calls; the server lists through the IP helper, whose
// calls are asked twice: once for the size (which must report a buffer overflow), then filled.
#include "NetworkAddressUtil.h"
#include "DottedText.h"

#include <iphlpapi.h>

#include <cstdio>
#include <cstring>
#include <memory>

#include "IPConfig.h"
#include "OperatingSystem.h"
#include "SystemModule.h"

namespace {

constexpr uint64_t kCapabilityNT4 = 0x1;
// The IP helper's list calls as it exports them.
typedef DWORD(WINAPI* GetNetworkParamsFn)(PFIXED_INFO, PULONG);
typedef DWORD(WINAPI* GetAdaptersInfoFn)(PIP_ADAPTER_INFO, PULONG);
constexpr DWORD kIcmpSendTimeoutMs = 250;
constexpr DWORD kIcmpReceiveTimeoutMs = 500;
constexpr BYTE kEchoRequest = 8;
constexpr BYTE kEchoFill = 'E';

std::string DottedOf(const BYTE* a) {
    char text[16];
    DottedIPv4(IPv4FromBytes(a[0], a[1], a[2], a[3]), text);
    return text;
}

void CopyOut(const std::string& text, char out[64]) {
    const size_t n = text.size() < 63 ? text.size() : 63;
    std::memcpy(out, text.data(), n);
    out[n] = 0;
}

}  // namespace

uint16_t InternetChecksum(const BYTE* bytes, size_t length) {
    uint32_t sum = 0;
    for (size_t i = 0; i + 1 < length; i += 2) sum += uint32_t(bytes[i]) << 8 | bytes[i + 1];
    if (length & 1) sum += uint32_t(bytes[length - 1]) << 8;
    while (sum >> 16) sum = (sum & 0xFFFF) + (sum >> 16);
    return uint16_t(~sum);
}

void FillEchoRequest(BYTE request[kEchoRequestBytes], uint16_t identifier, uint32_t ticks) {
    std::memset(request, 0, kEchoRequestBytes);
    request[0] = kEchoRequest;
    request[4] = BYTE(identifier >> 8), request[5] = BYTE(identifier);
    std::memcpy(request + 8, &ticks, 4);
    std::memset(request + 12, kEchoFill, kEchoRequestBytes - 12);
    const uint16_t sum = InternetChecksum(request, kEchoRequestBytes);
    request[2] = BYTE(sum >> 8), request[3] = BYTE(sum);
}

CNetworkAddressUtil::CNetworkAddressUtil() : m_icmp(nullptr), m_ipHelper(nullptr), m_startedStack(false) {}

CNetworkAddressUtil::~CNetworkAddressUtil() {
    delete m_icmp;
    if (m_ipHelper) FreeLibrary(m_ipHelper);
    if (m_startedStack) WinsockApi::Get().cleanup();
}

bool CNetworkAddressUtil::StartStack() {
    if (m_startedStack) return true;
    const WinsockApi& ws = WinsockApi::Get();
    WSADATA data;
    if (!ws.loaded || ws.startup(MAKEWORD(2, 2), &data) != 0) return false;
    return m_startedStack = true;
}

bool CNetworkAddressUtil::VerifyIPFormat(const char* text) {
    if (text) {
        const size_t n = std::strlen(text);
        if (std::strstr(text, "0x") && n > 6) {
            bool digits = true;
            for (size_t i = 3; i < n; ++i) digits = digits && text[i] >= '0' && text[i] <= '9';
            if (digits) return true;
        }
        if (text[0] >= '0' && text[0] <= '9') {
            int dots = 0;
            for (size_t i = 0; i < n; ++i) dots += text[i] == '.';
            if (dots == 3) return true;
        }
    }
    SetNetCommError(kInvalidIPAddress);
    return false;
}

bool CNetworkAddressUtil::VerifyDSN(const char* name) {
    if (!name || !StartStack()) return false;
    const WinsockApi& ws = WinsockApi::Get();
    hostent* h = ws.gethostbyname(name);
    if (!h || !h->h_addr_list || !h->h_addr_list[0] || h->h_length != 4) {
        SetNetCommError(uint32_t(ws.lastError()));
        return false;
    }
    m_lastAddresses.clear();
    for (char** p = h->h_addr_list; *p; ++p) m_lastAddresses.push_back(DottedOf(reinterpret_cast<const BYTE*>(*p)));
    return true;
}

bool CNetworkAddressUtil::ConvertDNSToIP(const char* name, char out[64]) {
    if (!out) return false;
    out[0] = 0;
    if (!VerifyDSN(name)) return false;
    CopyOut(m_lastAddresses.front(), out);
    return true;
}

bool CNetworkAddressUtil::ConvertIPToDNS(const char* address, char out[64]) {
    if (!out) return false;
    out[0] = 0;
    if (!VerifyIPFormat(address) || !StartStack()) return false;
    const WinsockApi& ws = WinsockApi::Get();
    const ULONG net = ws.inet_addr(address);
    if (net == INADDR_NONE) return false;
    hostent* h = ws.gethostbyaddr(reinterpret_cast<const char*>(&net), 4, AF_INET);
    if (!h || !h->h_name) {
        SetNetCommError(uint32_t(ws.lastError()));
        return false;
    }
    CopyOut(h->h_name, out);
    return true;
}

bool CNetworkAddressUtil::ConvertHostNameToDNSName(CommunicationsLibrary::Printer* printer) {
    if (!printer) return false;
    char name[64], address[64], resolved[64];
    auto narrow = [](const WCHAR* w, char* out) {
        size_t i = 0;
        for (; i < 63 && w[i]; ++i) out[i] = w[i] < 0x80 ? char(w[i]) : '?';
        out[i] = 0;
    };
    narrow(printer->DNSName, name);
    narrow(printer->IPAddress, address);
    if (name[0] && ConvertDNSToIP(name, resolved) && std::strcmp(resolved, address) == 0) return true;
    char reverse[64];
    if (ConvertIPToDNS(address, reverse)) {
        CopyFieldA(printer->DNSName, reverse);
        return true;
    }
    printer->DNSName[0] = 0;
    return false;
}

bool CNetworkAddressUtil::LoadIpHelper() {
    if (!m_ipHelper) m_ipHelper = LoadSystemModule(WTEXT("iphlpapi.dll"));
    return m_ipHelper != nullptr;
}

std::string CNetworkAddressUtil::FirstDnsServer() {
    OperatingSystem os;
    if (os.GetCapabilities() & kCapabilityNT4) {
        WCHAR servers[260] = {};
        CIPConfig config;
        config.GetNameServers(nullptr, 0, servers, 260, nullptr, 0);
        std::string first;
        for (size_t i = 0; servers[i] && servers[i] != ' '; ++i) first += char(servers[i]);
        return first;
    }
    GetNetworkParamsFn getParams = nullptr;
    if (!LoadIpHelper() || !BindEntry(m_ipHelper, "GetNetworkParams", getParams)) return {};
    ULONG size = 0;
    if (getParams(nullptr, &size) != ERROR_BUFFER_OVERFLOW || size < sizeof(FIXED_INFO)) return {};
    std::unique_ptr<BYTE[]> buffer(new BYTE[size]);
    auto* info = reinterpret_cast<PFIXED_INFO>(buffer.get());
    if (getParams(info, &size) != ERROR_SUCCESS) return {};
    info->DnsServerList.IpAddress.String[sizeof info->DnsServerList.IpAddress.String - 1] = 0;
    return info->DnsServerList.IpAddress.String;
}

std::vector<std::string> CNetworkAddressUtil::GetNetworkAdapters(bool dhcpServers) {
    std::vector<std::string> out;
    GetAdaptersInfoFn getAdapters = nullptr;
    if (!LoadIpHelper() || !BindEntry(m_ipHelper, "GetAdaptersInfo", getAdapters)) return out;
    ULONG size = 0;
    if (getAdapters(nullptr, &size) != ERROR_BUFFER_OVERFLOW || size < sizeof(IP_ADAPTER_INFO)) return out;
    std::unique_ptr<BYTE[]> buffer(new BYTE[size]);
    auto* first = reinterpret_cast<PIP_ADAPTER_INFO>(buffer.get());
    if (getAdapters(first, &size) != ERROR_SUCCESS) return out;
    for (PIP_ADAPTER_INFO a = first; a; a = a->Next) {
        IP_ADDR_STRING& s = dhcpServers ? a->DhcpServer : a->IpAddressList;
        s.IpAddress.String[sizeof s.IpAddress.String - 1] = 0;
        if (s.IpAddress.String[0]) out.push_back(s.IpAddress.String);
    }
    return out;
}

bool CNetworkAddressUtil::VerifyDnsServer() {
    const std::string server = FirstDnsServer();
    return !server.empty() && ConnectToServer(server.c_str()) > 0;
}

bool CNetworkAddressUtil::VerifyDhcpServer() {
    for (const std::string& server : GetNetworkAdapters(true))
        if (ConnectToServer(server.c_str()) > 0) return true;
    return false;
}

bool CNetworkAddressUtil::InitializeSocket() {
    if (m_icmp) return true;
    auto* s = new CXSocket;
    const DWORD limit = kIcmpSendTimeoutMs;
    if (!s->Initialize(AF_INET, SOCK_RAW, IPPROTO_ICMP) ||
        s->Setsockopt(SOL_SOCKET, SO_SNDTIMEO, reinterpret_cast<const char*>(&limit), sizeof limit) != 0) {
        delete s;
        return false;
    }
    m_icmp = s;
    return true;
}

int CNetworkAddressUtil::ConnectToServer(const char* host, int) {
    if (!host || !m_icmp || !StartStack()) return -1;
    CXSocket receiver;
    const DWORD limit = kIcmpReceiveTimeoutMs;
    if (!receiver.Initialize(AF_INET, SOCK_RAW, IPPROTO_ICMP) || receiver.Bind(uint32_t(0), 0) != 0 ||
        receiver.Setsockopt(SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&limit), sizeof limit) != 0)
        return -1;
    BYTE buffer[64];
    std::memset(buffer, '0', sizeof buffer);
    FillEchoRequest(buffer, uint16_t(GetCurrentProcessId() & 0xFFFF), GetTickCount());
    const WinsockApi& ws = WinsockApi::Get();
    sockaddr_in to{};
    to.sin_family = AF_INET;
    if (host[0] >= '0' && host[0] <= '9') {
        to.sin_addr.s_addr = ws.inet_addr(host);
    } else {
        hostent* h = ws.gethostbyname(host);
        if (!h || !h->h_addr_list || !h->h_addr_list[0]) return -1;
        to.sin_family = short(h->h_addrtype);
        std::memcpy(&to.sin_addr, h->h_addr_list[0], 4);
    }
    if (m_icmp->SendTo(reinterpret_cast<const char*>(buffer), kEchoRequestBytes, 0,
                       reinterpret_cast<const sockaddr*>(&to), sizeof to) < 0)
        return -1;
    RecvFromInfo answer;
    return receiver.RecvFrom(&answer);
}
