// The port monitors and ports come from the registry keys where Windows keeps them, so that a
// program (or a test) that installs a port the way a monitor does finds it listed.
#include <windows.h>
#include <winspool.h>
#include <tcpxcv.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "spool_handles.h"
#include "spool_store.h"
#include "win/plat.h"

namespace plat::spool {
namespace {

constexpr const char16_t* kMonitorsKey = u"SYSTEM\\CurrentControlSet\\Control\\Print\\Monitors";
constexpr const char16_t* kLocalPortsKey = u"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Ports";
constexpr const char16_t* kLocalMonitor = u"Local Port";
constexpr const char16_t* kTcpMonitor = u"Standard TCP/IP Port";
constexpr const char16_t* kLocalPorts[] = {u"LPT1:", u"LPT2:", u"LPT3:", u"COM1:", u"COM2:", u"COM3:", u"COM4:", u"FILE:"};

struct Port {
    std::u16string name, monitor, description;
    DWORD type;
};

// The names of a key's subkeys (or of its values), in registry order; none when it cannot be opened.
std::vector<std::u16string> names(HKEY root, const std::u16string& path, bool values) {
    std::vector<std::u16string> out;
    HKEY key = nullptr;
    if (RegOpenKeyExW(root, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return out;
    for (DWORD i = 0;; ++i) {
        WCHAR name[256];
        DWORD units = 256;
        const LSTATUS rc = values ? RegEnumValueW(key, i, name, &units, nullptr, nullptr, nullptr, nullptr)
                                  : RegEnumKeyExW(key, i, name, &units, nullptr, nullptr, nullptr, nullptr);
        if (rc == ERROR_MORE_DATA) continue;
        if (rc != ERROR_SUCCESS) break;
        out.emplace_back(name, units);
    }
    RegCloseKey(key);
    return out;
}

bool sameName(const std::u16string& a, const std::u16string& b) { return _wcsicmp(a.c_str(), b.c_str()) == 0; }

// "Local Port" first, then the recorded monitors in their order, the standard TCP/IP monitor
// among them also where nothing of it is recorded yet, as every Windows has it.
std::vector<std::u16string> monitors() {
    std::vector<std::u16string> out{kLocalMonitor};
    bool tcp = false;
    for (const std::u16string& m : names(HKEY_LOCAL_MACHINE, kMonitorsKey, false)) {
        if (sameName(m, kLocalMonitor)) continue;
        if (!tcp && !sameName(m, kTcpMonitor) && _wcsicmp(m.c_str(), kTcpMonitor) > 0) {
            out.push_back(kTcpMonitor);
            tcp = true;
        }
        tcp = tcp || sameName(m, kTcpMonitor);
        out.push_back(m);
    }
    if (!tcp) out.push_back(kTcpMonitor);
    return out;
}

// A local port the user has connected to a network printer ("net use LPT2: \\server\queue"),
// as the user's persistent connections under "Network" record it, is redirected.
DWORD localPortType(const std::u16string& name) {
    std::u16string device = name;
    if (!device.empty() && device.back() == u':') device.pop_back();
    HKEY key = nullptr;
    const bool redirected = !device.empty() &&
                            RegOpenKeyExW(HKEY_CURRENT_USER, (u"Network\\" + device).c_str(), 0, KEY_READ, &key) == ERROR_SUCCESS;
    if (key) RegCloseKey(key);
    return PORT_TYPE_WRITE | PORT_TYPE_READ | (redirected ? PORT_TYPE_REDIRECTED : 0);
}

std::vector<Port> ports() {
    std::vector<Port> out;
    for (const char16_t* name : kLocalPorts) out.push_back({name, kLocalMonitor, kLocalMonitor, localPortType(name)});
    for (const std::u16string& name : names(HKEY_LOCAL_MACHINE, kLocalPortsKey, true)) {
        const bool known = std::any_of(out.begin(), out.end(), [&](const Port& p) { return sameName(p.name, name); });
        if (!known) out.push_back({name, kLocalMonitor, kLocalMonitor, localPortType(name)});
    }
    for (const std::u16string& monitor : monitors()) {
        if (sameName(monitor, kLocalMonitor)) continue;
        const bool tcp = sameName(monitor, kTcpMonitor);
        for (const std::u16string& name :
             names(HKEY_LOCAL_MACHINE, std::u16string(kMonitorsKey) + u"\\" + monitor + u"\\Ports", false))
            out.push_back({name, monitor, monitor, DWORD(PORT_TYPE_WRITE | (tcp ? PORT_TYPE_NET_ATTACHED : 0))});
    }
    return out;
}

// The arguments every enumeration checks: its counts, this machine, a level it answers.
bool askedOfThisMachine(LPCWSTR name, bool levelKnown, LPDWORD needed, LPDWORD returned) {
    if (!needed || !returned) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    *returned = 0;
    if (!localServer(name)) {
        SetLastError(ERROR_INVALID_NAME);
        return false;
    }
    if (!levelKnown) {
        SetLastError(ERROR_INVALID_LEVEL);
        return false;
    }
    return true;
}

// The standard TCP/IP monitor's answers about one of its ports, from the configuration it keeps
// in the port's key. The monitor writes the port's protocol (1 raw, 2 LPR) with every port it
// configures; a key without one holds no configuration of the monitor's, and it answers nothing
// of it. Everything else is no data the monitor knows.
DWORD tcpPortData(const std::u16string& port, LPCWSTR asked, std::u16string& out) {
    if (port.empty() || !asked || (_wcsicmp(asked, u"HostName") != 0 && _wcsicmp(asked, u"IPAddress") != 0))
        return ERROR_INVALID_PARAMETER;
    HKEY key = nullptr;
    const std::u16string path = std::u16string(kMonitorsKey) + u"\\" + kTcpMonitor + u"\\Ports\\" + port;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return ERROR_NOT_FOUND;
    const DWORD protocol = readDword(key, u"Protocol");
    if (protocol == 1 || protocol == 2) out = readString(key, asked).value_or(u"");
    RegCloseKey(key);
    return out.empty() ? DWORD(ERROR_NOT_FOUND) : DWORD(ERROR_SUCCESS);
}

// The module a monitor runs in: the "Driver" its key records, or the built-in monitors' own.
std::u16string monitorModule(const std::u16string& monitor) {
    if (sameName(monitor, kLocalMonitor)) return u"localspl.dll";
    HKEY key = nullptr;
    std::u16string module;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, (std::u16string(kMonitorsKey) + u"\\" + monitor).c_str(), 0, KEY_READ, &key) ==
        ERROR_SUCCESS) {
        module = readString(key, u"Driver").value_or(u"");
        RegCloseKey(key);
    }
    if (module.empty() && sameName(monitor, kTcpMonitor)) module = u"tcpmon.dll";
    return module;
}

// A fixed-width text of a record up to its first null (all of it when it has none).
std::u16string fixedText(const WCHAR* text, size_t units) {
    size_t n = 0;
    while (n < units && text[n]) ++n;
    return std::u16string(text, n);
}

bool dottedAddress(const std::u16string& text) {
    int parts = 0, digits = 0;
    for (char16_t c : text) {
        if (c == u'.') {
            if (digits == 0) return false;
            ++parts;
            digits = 0;
        } else if (c >= u'0' && c <= u'9' && digits < 3) {
            ++digits;
        } else {
            return false;
        }
    }
    return parts == 3 && digits > 0;
}

bool portExists(const std::u16string& name) {
    const std::vector<Port> list = ports();
    return std::any_of(list.begin(), list.end(), [&](const Port& p) { return sameName(p.name, name); });
}

// The standard TCP/IP monitor's "AddPort": the port's key with the values Windows' monitor
// writes; a host address that is a dotted IPv4 address goes to IPAddress, a name to HostName.
DWORD addTcpPort(const BYTE* input, DWORD bytes) {
    if (!input || bytes != sizeof(PORT_DATA_1)) return ERROR_INVALID_PARAMETER;
    PORT_DATA_1 data;
    std::memcpy(&data, input, sizeof data);
    if (data.dwVersion != 1 || data.cbSize != sizeof(PORT_DATA_1) ||
        (data.dwProtocol != PROTOCOL_RAWTCP_TYPE && data.dwProtocol != PROTOCOL_LPR_TYPE))
        return ERROR_INVALID_PARAMETER;
    const std::u16string name = fixedText(data.sztPortName, MAX_PORTNAME_LEN);
    const std::u16string address = fixedText(data.sztHostAddress, MAX_NETWORKNAME_LEN);
    if (name.empty() || name.find_first_of(u"\\,") != std::u16string::npos || address.empty()) return ERROR_INVALID_PARAMETER;
    if (!plat::hostUserIsAdministrator()) return ERROR_ACCESS_DENIED;
    if (portExists(name)) return ERROR_ALREADY_EXISTS;
    std::u16string ip = fixedText(data.sztIPAddress, MAX_IPADDR_STR_LEN), host;
    if (dottedAddress(address))
        ip = address;
    else
        host = address;
    HKEY key = nullptr;
    const std::u16string path = std::u16string(kMonitorsKey) + u"\\" + kTcpMonitor + u"\\Ports\\" + name;
    if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr) != ERROR_SUCCESS)
        return ERROR_ACCESS_DENIED;
    auto text = [&](const char16_t* value, const std::u16string& t) {
        RegSetValueExW(key, value, 0, REG_SZ, reinterpret_cast<const BYTE*>(t.c_str()), DWORD((t.size() + 1) * sizeof(WCHAR)));
    };
    auto number = [&](const char16_t* value, DWORD n) {
        RegSetValueExW(key, value, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&n), sizeof n);
    };
    number(u"Protocol", data.dwProtocol);
    number(u"Version", data.dwVersion);
    text(u"HostName", host);
    text(u"IPAddress", ip);
    text(u"HWAddress", u"");
    number(u"PortNumber", data.dwPortNumber);
    // The community is kept where the monitor keeps it, and nowhere else.
    text(u"SNMP Community", fixedText(data.sztSNMPCommunity, MAX_SNMP_COMMUNITY_STR_LEN));
    number(u"SNMP Enabled", data.dwSNMPEnabled);
    number(u"SNMP Index", data.dwSNMPDevIndex);
    text(u"Queue", fixedText(data.sztQueue, MAX_QUEUENAME_LEN));
    number(u"Double Spool", data.dwDoubleSpool);
    RegCloseKey(key);
    return ERROR_SUCCESS;
}

// The local monitor's "AddPort": the port's name, null-terminated, as a value of its Ports key.
DWORD addLocalPort(const BYTE* input, DWORD bytes) {
    if (!input || bytes < sizeof(WCHAR) || bytes % sizeof(WCHAR)) return ERROR_INVALID_PARAMETER;
    const std::u16string name = fixedText(reinterpret_cast<const WCHAR*>(input), bytes / sizeof(WCHAR));
    if (name.empty() || name.size() >= 256 || name.find(u',') != std::u16string::npos) return ERROR_INVALID_PARAMETER;
    if (!plat::hostUserIsAdministrator()) return ERROR_ACCESS_DENIED;
    if (portExists(name)) return ERROR_ALREADY_EXISTS;
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, kLocalPortsKey, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr) != ERROR_SUCCESS)
        return ERROR_ACCESS_DENIED;
    const LSTATUS rc = RegSetValueExW(key, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(u""), sizeof(WCHAR));
    RegCloseKey(key);
    return DWORD(rc);
}

}  // namespace

HANDLE openXcv(const std::u16string& what) {
    const std::u16string portPrefix = u"XcvPort ", monitorPrefix = u"XcvMonitor ";
    std::u16string port, monitor;
    if (what.starts_with(portPrefix)) {
        const std::u16string asked = what.substr(portPrefix.size());
        for (const Port& p : ports())
            if (sameName(p.name, asked)) {
                port = p.name;
                monitor = p.monitor;
                break;
            }
    } else if (what.starts_with(monitorPrefix)) {
        const std::u16string asked = what.substr(monitorPrefix.size());
        for (const std::u16string& m : monitors())
            if (sameName(m, asked)) monitor = m;
    }
    if (monitor.empty()) {
        SetLastError(ERROR_INVALID_PRINTER_NAME);
        return nullptr;
    }
    HANDLE h = plat::registerHandle(std::make_shared<XcvObject>(std::move(port), std::move(monitor)));
    SetLastError(ERROR_SUCCESS);
    return h;
}

}  // namespace plat::spool

using namespace plat::spool;

extern "C" {

WINBASEAPI BOOL WINAPI EnumMonitorsW(LPWSTR pName, DWORD Level, LPBYTE pMonitor, DWORD cbBuf, LPDWORD pcbNeeded,
                                     LPDWORD pcReturned) {
    if (!askedOfThisMachine(pName, Level == 1 || Level == 2, pcbNeeded, pcReturned)) return FALSE;
    const std::vector<std::u16string> list = monitors();
    std::vector<std::u16string> modules;
    for (const std::u16string& m : list) modules.push_back(monitorModule(m));
    const std::u16string environment = localEnvironment();
    const size_t fixed = Level == 1 ? sizeof(MONITOR_INFO_1W) : sizeof(MONITOR_INFO_2W);
    Packer packer(list.size() * fixed);
    for (size_t i = 0; i < list.size(); ++i) {
        packer.add(&list[i]);
        if (Level == 2) {
            packer.add(&environment);
            packer.add(&modules[i]);
        }
    }
    if (!fitsOrFail(packer.needed(), pMonitor, cbBuf, pcbNeeded)) return FALSE;
    const std::vector<LPWSTR> at = packer.write(pMonitor);
    for (size_t i = 0; i < list.size(); ++i) {
        if (Level == 1) {
            const MONITOR_INFO_1W info{at[i]};
            std::memcpy(pMonitor + i * fixed, &info, sizeof info);
        } else {
            const MONITOR_INFO_2W info{at[3 * i], at[3 * i + 1], at[3 * i + 2]};
            std::memcpy(pMonitor + i * fixed, &info, sizeof info);
        }
    }
    *pcReturned = DWORD(list.size());
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}

WINBASEAPI BOOL WINAPI EnumPortsW(LPWSTR pName, DWORD Level, LPBYTE pPort, DWORD cbBuf, LPDWORD pcbNeeded,
                                  LPDWORD pcReturned) {
    if (!askedOfThisMachine(pName, Level == 1 || Level == 2, pcbNeeded, pcReturned)) return FALSE;
    const std::vector<Port> list = ports();
    const size_t fixed = Level == 1 ? sizeof(PORT_INFO_1W) : sizeof(PORT_INFO_2W);
    Packer packer(list.size() * fixed);
    for (const Port& p : list) {
        packer.add(&p.name);
        if (Level == 2) {
            packer.add(&p.monitor);
            packer.add(&p.description);
        }
    }
    if (!fitsOrFail(packer.needed(), pPort, cbBuf, pcbNeeded)) return FALSE;
    const std::vector<LPWSTR> at = packer.write(pPort);
    for (size_t i = 0; i < list.size(); ++i) {
        if (Level == 1) {
            const PORT_INFO_1W info{at[i]};
            std::memcpy(pPort + i * fixed, &info, sizeof info);
        } else {
            const PORT_INFO_2W info{at[3 * i], at[3 * i + 1], at[3 * i + 2], list[i].type, 0};
            std::memcpy(pPort + i * fixed, &info, sizeof info);
        }
    }
    *pcReturned = DWORD(list.size());
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}

WINBASEAPI BOOL WINAPI XcvDataW(HANDLE hXcv, PCWSTR pszDataName, PBYTE pInputData, DWORD cbInputData,
                                PBYTE pOutputData, DWORD cbOutputData, PDWORD pcbOutputNeeded, PDWORD pdwStatus) {
    const auto xcv = plat::lookupHandleAs<XcvObject>(hXcv);
    if (!xcv) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (!pcbOutputNeeded || !pdwStatus || (!pOutputData && cbOutputData) || (!pInputData && cbInputData)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    *pcbOutputNeeded = 0;
    if (pszDataName && _wcsicmp(pszDataName, u"AddPort") == 0 && xcv->port.empty()) {
        *pdwStatus = sameName(xcv->monitor, kTcpMonitor)     ? addTcpPort(pInputData, cbInputData)
                     : sameName(xcv->monitor, kLocalMonitor) ? addLocalPort(pInputData, cbInputData)
                                                             : DWORD(ERROR_INVALID_PARAMETER);
        SetLastError(ERROR_SUCCESS);
        return TRUE;
    }
    std::u16string answer;
    DWORD status = sameName(xcv->monitor, kTcpMonitor) ? tcpPortData(xcv->port, pszDataName, answer)
                                                       : DWORD(ERROR_INVALID_PARAMETER);
    if (status == ERROR_SUCCESS) {
        const DWORD bytes = DWORD((answer.size() + 1) * sizeof(WCHAR));
        *pcbOutputNeeded = bytes;
        if (bytes > cbOutputData)
            status = ERROR_INSUFFICIENT_BUFFER;
        else
            std::memcpy(pOutputData, answer.c_str(), bytes);
    }
    *pdwStatus = status;
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}

}  // extern "C"
