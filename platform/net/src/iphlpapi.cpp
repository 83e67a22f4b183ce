// The IP helper's two list calls. Each answer is one block in the caller's buffer: the records
// first, then the further address records their lists point into.
#include <iphlpapi.h>

#include <cstring>
#include <string>
#include <vector>

#include "net/host_network.h"
#include "win/plat.h"

namespace {

void setText(char* out, size_t room, const std::string& text) {
    const size_t n = text.size() < room - 1 ? text.size() : room - 1;
    std::memcpy(out, text.data(), n);
    out[n] = 0;
}

void setAddress(IP_ADDR_STRING& a, const std::string& address, const std::string& mask) {
    std::memset(&a, 0, sizeof a);
    setText(a.IpAddress.String, sizeof a.IpAddress.String, address);
    setText(a.IpMask.String, sizeof a.IpMask.String, mask);
}

}  // namespace

extern "C" {

WINBASEAPI DWORD WINAPI GetNetworkParams(PFIXED_INFO pFixedInfo, PULONG pOutBufLen) {
    if (!pOutBufLen) return ERROR_INVALID_PARAMETER;
    const auto settings = plat::net::hostNetwork();
    const size_t extra = settings.dnsServers.size() > 1 ? settings.dnsServers.size() - 1 : 0;
    const ULONG need = ULONG(sizeof(FIXED_INFO) + extra * sizeof(IP_ADDR_STRING));
    if (!pFixedInfo || *pOutBufLen < need) {
        *pOutBufLen = need;
        return ERROR_BUFFER_OVERFLOW;
    }
    std::memset(pFixedInfo, 0, need);
    setText(pFixedInfo->HostName, sizeof pFixedInfo->HostName, plat::toUtf8(plat::hostComputerName()));
    auto* more = reinterpret_cast<IP_ADDR_STRING*>(pFixedInfo + 1);
    IP_ADDR_STRING* last = nullptr;
    for (size_t i = 0; i < settings.dnsServers.size(); ++i) {
        IP_ADDR_STRING* entry = i == 0 ? &pFixedInfo->DnsServerList : &more[i - 1];
        setAddress(*entry, settings.dnsServers[i], "");
        if (last) last->Next = entry;
        last = entry;
    }
    pFixedInfo->CurrentDnsServer = settings.dnsServers.empty() ? nullptr : &pFixedInfo->DnsServerList;
    pFixedInfo->NodeType = 1;
    return ERROR_SUCCESS;
}

WINBASEAPI DWORD WINAPI GetAdaptersInfo(PIP_ADAPTER_INFO AdapterInfo, PULONG SizePointer) {
    if (!SizePointer) return ERROR_INVALID_PARAMETER;
    const auto settings = plat::net::hostNetwork();
    if (settings.interfaces.empty()) return ERROR_NO_DATA;
    const ULONG need = ULONG(sizeof(IP_ADAPTER_INFO) * settings.interfaces.size());
    if (!AdapterInfo || *SizePointer < need) {
        *SizePointer = need;
        return ERROR_BUFFER_OVERFLOW;
    }
    std::memset(AdapterInfo, 0, need);
    for (size_t i = 0; i < settings.interfaces.size(); ++i) {
        const auto& f = settings.interfaces[i];
        IP_ADAPTER_INFO& a = AdapterInfo[i];
        a.Next = i + 1 < settings.interfaces.size() ? &AdapterInfo[i + 1] : nullptr;
        a.ComboIndex = DWORD(i + 2);
        a.Index = DWORD(i + 2);  // the interface table's numbering: the loopback interface is 1
        setText(a.AdapterName, sizeof a.AdapterName, "{adapter-" + std::to_string(i + 1) + "}");
        setText(a.Description, sizeof a.Description, "Network Adapter " + std::to_string(i + 1));
        a.AddressLength = UINT(f.physical.size() < MAX_ADAPTER_ADDRESS_LENGTH ? f.physical.size() : MAX_ADAPTER_ADDRESS_LENGTH);
        if (a.AddressLength) std::memcpy(a.Address, f.physical.data(), a.AddressLength);
        a.Type = f.type;
        a.DhcpEnabled = f.dhcpServer.empty() ? 0 : 1;
        setAddress(a.IpAddressList, f.address, f.mask);
        a.CurrentIpAddress = &a.IpAddressList;
        setAddress(a.GatewayList, settings.gateway, "");
        setAddress(a.DhcpServer, f.dhcpServer, "");
    }
    return ERROR_SUCCESS;
}

}  // extern "C"
