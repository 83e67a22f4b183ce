// A port's printer address is taken from its name first (an address behind leading 'X' and '_'
// characters), then from the first fitting value of its registry key; the ports of the local
// and USB monitors are not network printers and are left out.
#include "SubNetScan.h"

#include <winspool.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "DottedText.h"
#include "FieldText.h"
#include "IPConfig.h"
#include "NetworkAddressUtil.h"
#include "OperatingSystem.h"

namespace {

const WString kMonitorsKey = WTEXT("System\\CurrentControlSet\\Control\\Print\\Monitors\\");

bool Contains(const WCHAR* text, const WCHAR* part) {
    return WStringView(text).find(part) != WStringView::npos;
}

// The numeric text of an address written in a port's name; empty when it is none.
void AddressOfName(const WCHAR* name, WCHAR (&out)[CommunicationsLibrary::kTextUnits]) {
    out[0] = 0;
    while (*name == WTEXT('X') || *name == WTEXT('_')) ++name;
    const std::string text = NarrowField(name);
    CNetworkAddressUtil util;
    if (text.empty() || !util.VerifyIPFormat(text.c_str())) return;
    CHostAddress resolver;
    const ULONG address = resolver.IPv4FromText(text.c_str());
    if (!address) return;
    char dotted[16];
    DottedIPv4(HostOrderAddress(address), dotted);
    CopyFieldA(out, dotted);
}

// The address of one port's key: on Windows NT 4.0 a value named like "Server"; otherwise one
// named like "IP" (an address), or failing that like "Host" (a name, resolved). Empty for none.
std::string AddressOfPortKey(HKEY key, bool nt4) {
    std::string byIp, byHost;
    for (DWORD i = 0;; ++i) {
        WCHAR name[65];
        BYTE data[66] = {};
        DWORD units = 65, bytes = 64, type = 0;
        const LSTATUS rc = RegEnumValueW(key, i, name, &units, nullptr, &type, data, &bytes);
        if (rc == ERROR_MORE_DATA) continue;
        if (rc != ERROR_SUCCESS) break;
        const auto* text = reinterpret_cast<const WCHAR*>(data);
        if (type != REG_SZ || !text[0]) continue;
        if (nt4) {
            if (Contains(name, WTEXT("Server"))) return NarrowField(text);
            continue;
        }
        if (byIp.empty() && Contains(name, WTEXT("IP"))) byIp = NarrowField(text);
        if (byHost.empty() && Contains(name, WTEXT("Host"))) byHost = NarrowField(text);
    }
    if (!byIp.empty() || byHost.empty()) return byIp;
    CNetworkAddressUtil util;
    char dotted[64];
    return util.ConvertDNSToIP(byHost.c_str(), dotted) ? std::string(dotted) : std::string();
}

// The parent of a monitor's port keys: the monitor key, or its one subkey named like "Port".
HKEY PortKeysParent(HKEY monitor) {
    DWORD subkeys = 0;
    if (RegQueryInfoKeyW(monitor, nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr, nullptr, nullptr, nullptr,
                         nullptr, nullptr) != ERROR_SUCCESS || subkeys != 1)
        return monitor;
    WCHAR name[256];
    DWORD units = 256;
    HKEY ports = nullptr;
    if (RegEnumKeyExW(monitor, 0, name, &units, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS ||
        !Contains(name, WTEXT("Port")) || RegOpenKeyExW(monitor, name, 0, KEY_READ, &ports) != ERROR_SUCCESS)
        return monitor;
    return ports;
}

}  // namespace

XMonitor::XMonitor() : Name{}, printer{}, Monitor{}, Description{} {}

CSubNetScan::CSubNetScan(CSearchNetworkPrinters* search) : m_search(search) {}

CSubNetScan::~CSubNetScan() { m_monitors.RemoveAll(); }

int CSubNetScan::EnumeratePorts(const WCHAR* server) {
    m_monitors.RemoveAll();
    LPWSTR name = const_cast<LPWSTR>(server);
    DWORD needed = 0, count = 0;
    (void)EnumMonitorsW(name, 1, nullptr, 0, &needed, &count);
    std::vector<BYTE> list(needed);
    if (!needed || !EnumMonitorsW(name, 1, list.data(), needed, &needed, &count)) return 0;
    for (DWORD i = 0; i < count; ++i) {
        auto* entry = new XMonitor;
        CopyField(entry->Monitor, reinterpret_cast<const MONITOR_INFO_1W*>(list.data())[i].pName);
        if (!m_monitors.InsertItem(entry->Monitor, entry)) delete entry;
    }
    needed = count = 0;
    (void)EnumPortsW(name, 2, nullptr, 0, &needed, &count);
    std::vector<BYTE> ports(needed);
    if (needed && !EnumPortsW(name, 2, ports.data(), needed, &needed, &count)) count = 0;
    std::vector<XMonitor> unmatched;
    for (DWORD i = 0; i < count; ++i) {
        const PORT_INFO_2W& p = reinterpret_cast<const PORT_INFO_2W*>(ports.data())[i];
        const WCHAR* monitor = p.pMonitorName ? p.pMonitorName : WTEXT("");
        if (Contains(monitor, WTEXT("Local")) || Contains(monitor, WTEXT("USB"))) continue;
        XMonitor* owner = m_monitors.GetItem(monitor);
        if (!owner && p.pDescription) owner = m_monitors.GetItem(p.pDescription);
        if (!owner) {
            XMonitor left;
            CopyField(left.Name, p.pPortName);
            CopyField(left.Monitor, monitor);
            CopyField(left.Description, p.pDescription);
            unmatched.push_back(left);
            continue;
        }
        XPortEntry port{};
        CopyField(port.Name, p.pPortName);
        AddressOfName(port.Name, port.printer.IPAddress);
        owner->Ports.push_back(port);
    }
    for (size_t i = 0; i < m_monitors.GetSize(); ++i) {
        XMonitor* monitor = m_monitors.GetItem(i);
        if (!monitor->Ports.empty()) continue;
        for (const XMonitor& left : unmatched) {
            XPortEntry port{};
            CopyField(port.Name, left.Name);
            monitor->Ports.push_back(port);
        }
    }
    return int(m_monitors.GetSize());
}

void CSubNetScan::GetPortIPFromRegistry() {
    OperatingSystem os;
    const bool nt4 = (os.GetCapabilities() & OperatingSystem::kNt4) != 0;
    for (size_t i = 0; i < m_monitors.GetSize(); ++i) {
        XMonitor* monitor = m_monitors.GetItem(i);
        HKEY key = nullptr;
        if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, (kMonitorsKey + monitor->Monitor).c_str(), 0, KEY_READ, &key) !=
            ERROR_SUCCESS)
            continue;
        HKEY parent = PortKeysParent(key);
        for (XPortEntry& port : monitor->Ports) {
            HKEY portKey = nullptr;
            if (RegOpenKeyExW(parent, port.Name, 0, KEY_QUERY_VALUE, &portKey) != ERROR_SUCCESS) continue;
            const std::string address = AddressOfPortKey(portKey, nt4);
            RegCloseKey(portKey);
            if (address.empty()) continue;
            CopyFieldA(port.printer.IPAddress, address.c_str());
            CopyField(port.printer.PortName, port.Name);
        }
        if (parent != key) RegCloseKey(parent);
        RegCloseKey(key);
    }
}

int CSubNetScan::QueryEachIPFromRegistry(CPrinterList* list) {
    if (!list) return 0;
    for (size_t i = 0; i < m_monitors.GetSize(); ++i)
        for (XPortEntry& port : m_monitors.GetItem(i)->Ports) list->AddItem(&port.printer);
    return int(list->GetSize());
}

int CSubNetScan::QueryEachIP(CPrinterList* list) {
    if (QueryEachIPFromRegistry(list) <= 0) return 0;
    return m_search ? m_search->QueryIP(list) : 0;
}

int CSubNetScan::DetermineUniqueBroadcast(CPrinterList* list) {
    if (!list) return 0;
    CHostAttributesList hosts;
    CHostInterface::GetInterfaces(hosts);
    std::vector<uint32_t> seen;
    for (size_t i = 0; i < hosts.GetSize(); ++i)
        seen.push_back(BroadcastOfFields(hosts.GetItem(i)->IPAddress, hosts.GetItem(i)->SubnetMask));
    for (size_t i = 0; i < list->GetSize();) {
        const Printer* p = list->GetItem(i);
        const uint32_t b = BroadcastOfFields(p->IPAddress, p->SubnetMask);
        if (std::find(seen.begin(), seen.end(), b) != seen.end()) {
            list->RemoveItem(list->GetItem(i));
            continue;
        }
        seen.push_back(b);
        ++i;
    }
    return int(list->GetSize());
}

int CSubNetScan::FilterOutPrinterObjects(CPrinterList* list) {
    if (!list) return 0;
    for (size_t i = 0; i < list->GetSize();) {
        if (!list->GetItem(i)->SubnetMask[0]) list->RemoveItem(list->GetItem(i));
        else ++i;
    }
    return int(list->GetSize());
}

int CSubNetScan::ScanAvailableSubnets(CPrinterList* in, CPrinterList* out) {
    if (!in || !out) return 0;
    for (size_t i = 0; i < in->GetSize(); ++i) {
        Printer* representative = in->GetItem(i);
        out->AddItem(representative);
        if (m_search) (void)m_search->QuerySubnet(representative->IPAddress, representative->SubnetMask, out);
    }
    return int(out->GetSize());
}

int CSubNetScan::Execute(CPrinterList* out) {
    if (!out || EnumeratePorts(nullptr) == 0) return 0;
    GetPortIPFromRegistry();
    CPrinterList work;
    if (QueryEachIP(&work) > 0 && DetermineUniqueBroadcast(&work) > 0) {
        FilterOutPrinterObjects(&work);
        ScanAvailableSubnets(&work, out);
    }
    return int(out->GetSize());
}

void CSubNetScan::Cancel() {
    if (m_search) m_search->Cancel();
}
