// Resolution goes through GetAddrInfoW when the stack has it (with an IPv4 result kept as an
// IPv4-mapped IPv6 address on IPv6 systems), else through the classic host look-up.
#include "HostAddress.h"
#include "DottedText.h"

#include <cstdio>
#include <cstring>

namespace {

int g_ipv6 = -1;  // not probed yet; the probe is not guarded (one search thread asks)

bool IsMapped(const in6_addr& a) {
    static const BYTE prefix[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF};
    return std::memcmp(a.u.Byte, prefix, sizeof prefix) == 0;
}

}  // namespace

bool CHostAddress::SystemHasIPv6() {
    if (g_ipv6 >= 0) return g_ipv6 == 1;
    const WinsockApi& ws = WinsockApi::Get();
    g_ipv6 = 0;
    if (!ws.loaded) return false;
    WSADATA data;
    if (ws.startup(MAKEWORD(2, 2), &data) != 0) return false;
    const SOCKET s = ws.socket(AF_INET6, SOCK_STREAM, IPPROTO_TCP);
    if (s != INVALID_SOCKET) {
        g_ipv6 = 1;
        ws.closesocket(s);
    }
    ws.cleanup();
    return g_ipv6 == 1;
}

CHostAddress::CHostAddress(const char* host)
    : m_startedLibrary(false), m_address{}, m_family(0), m_numeric{}, m_resolved(false), m_textCached(false) {
    const WinsockApi& ws = WinsockApi::Get();
    WSADATA data;
    if (ws.loaded && ws.startup(MAKEWORD(2, 2), &data) == 0) m_startedLibrary = true;
    SetHost(host);
}

CHostAddress::~CHostAddress() {
    if (m_startedLibrary) WinsockApi::Get().cleanup();
}

void CHostAddress::SetHost(const char* host) {
    m_host = host ? host : "";
    Resolve();
}

void CHostAddress::Resolve() {
    m_resolved = false;
    m_textCached = false;
    m_numeric[0] = 0;
    std::memset(&m_address, 0, sizeof m_address);
    m_family = 0;
    const WinsockApi& ws = WinsockApi::Get();
    if (!m_startedLibrary || m_host.empty()) return;
    const bool ipv6 = SystemHasIPv6();
    uint32_t v4 = 0;
    bool found = false;
    if (ws.GetAddrInfoW && ws.FreeAddrInfoW) {
        WString name(m_host.begin(), m_host.end());
        ADDRINFOW hints{};
        hints.ai_family = ipv6 ? AF_UNSPEC : AF_INET;
        PADDRINFOW result = nullptr;
        if (ws.GetAddrInfoW(name.c_str(), WTEXT("0"), &hints, &result) == 0 && result) {
            for (PADDRINFOW r = result; r && !found; r = r->ai_next) {
                if (r->ai_family == AF_INET && r->ai_addrlen >= sizeof(sockaddr_in)) {
                    sockaddr_in a;
                    std::memcpy(&a, r->ai_addr, sizeof a);
                    v4 = HostOrderAddress(a.sin_addr.s_addr);
                    found = true;
                } else if (ipv6 && r->ai_family == AF_INET6 && r->ai_addrlen >= sizeof(sockaddr_in6)) {
                    std::memcpy(&m_address.v6, r->ai_addr, sizeof m_address.v6);
                    m_family = AF_INET6;
                    m_resolved = found = true;
                }
            }
            ws.FreeAddrInfoW(result);
        }
    } else if (hostent* h = ws.gethostbyname(m_host.c_str()); h && h->h_addr_list && h->h_addr_list[0]) {
        ULONG net;
        std::memcpy(&net, h->h_addr_list[0], 4);
        v4 = HostOrderAddress(net);
        found = true;
    }
    if (!found || m_resolved) return;
    if (ipv6) {
        // IPv4 kept in its IPv4-mapped IPv6 form.
        m_address.v6.sin6_family = AF_INET6;
        m_address.v6.sin6_addr.u.Byte[10] = 0xFF;
        m_address.v6.sin6_addr.u.Byte[11] = 0xFF;
        const ULONG net = NetOrderAddress(v4);
        std::memcpy(&m_address.v6.sin6_addr.u.Byte[12], &net, 4);
        m_family = AF_INET6;
    } else {
        m_address.v4.sin_family = AF_INET;
        m_address.v4.sin_addr.s_addr = NetOrderAddress(v4);
        m_family = AF_INET;
    }
    m_resolved = true;
}

const char* CHostAddress::GetNumericText() {
    if (!m_resolved) return "";
    if (m_textCached) return m_numeric;
    uint32_t v4 = 0;
    bool plain = m_family == AF_INET;
    if (plain) v4 = HostOrderAddress(m_address.v4.sin_addr.s_addr);
    else if (IsMapped(m_address.v6.sin6_addr)) {
        ULONG net;
        std::memcpy(&net, &m_address.v6.sin6_addr.u.Byte[12], 4);
        v4 = HostOrderAddress(net);
        plain = true;
    }
    const WinsockApi& ws = WinsockApi::Get();
    if (plain) {
        DottedIPv4(v4, m_numeric);
    } else if (ws.GetNameInfoW) {
        WCHAR text[NI_MAXHOST];
        if (ws.GetNameInfoW(reinterpret_cast<const sockaddr*>(&m_address.v6), sizeof m_address.v6, text, NI_MAXHOST,
                            nullptr, 0, NI_NUMERICHOST) == 0) {
            size_t i = 0;
            for (; i + 1 < sizeof m_numeric && text[i]; ++i) m_numeric[i] = char(text[i]);
            m_numeric[i] = 0;
        }
    }
    m_textCached = true;
    return m_numeric;
}

ULONG CHostAddress::IPv4FromText(const char* text) {
    if (!text || !*text) return 0;
    SetHost(text);
    if (!m_resolved) return 0;
    if (m_family == AF_INET) return m_address.v4.sin_addr.s_addr;
    if (!IsMapped(m_address.v6.sin6_addr)) return 0;
    ULONG net;
    std::memcpy(&net, &m_address.v6.sin6_addr.u.Byte[12], 4);
    return net;
}

std::string CHostAddress::BroadcastFromText(const char* address, const char* mask) {
    if (!address || !*address || !mask || !*mask) return {};
    const ULONG a = IPv4FromText(address);
    const bool addressIsV4 = m_resolved && a != 0;
    const ULONG m = IPv4FromText(mask);
    const bool maskIsV4 = m_resolved && (m != 0 || std::strcmp(mask, "0.0.0.0") == 0);
    if (!addressIsV4 || !maskIsV4) return {};
    const uint32_t b = HostOrderAddress(a) | ~HostOrderAddress(m);
    char text[16];
    DottedIPv4(b, text);
    return text;
}
