// The port monitors and ports come from the registry keys where Windows keeps them, so that a
// program (or a test) that installs a port the way a monitor does finds it listed.
#include <windows.h>
#include <winspool.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "spool_handles.h"
#include "spool_store.h"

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

std::vector<std::u16string> monitors() {
    std::vector<std::u16string> out{kLocalMonitor};
    for (const std::u16string& m : names(HKEY_LOCAL_MACHINE, kMonitorsKey, false))
        if (!sameName(m, kLocalMonitor)) out.push_back(m);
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
    if (!askedOfThisMachine(pName, Level == 1, pcbNeeded, pcReturned)) return FALSE;
    const std::vector<std::u16string> list = monitors();
    Packer packer(list.size() * sizeof(MONITOR_INFO_1W));
    for (const std::u16string& m : list) packer.add(&m);
    if (!fitsOrFail(packer.needed(), pMonitor, cbBuf, pcbNeeded)) return FALSE;
    const std::vector<LPWSTR> at = packer.write(pMonitor);
    for (size_t i = 0; i < list.size(); ++i) {
        const MONITOR_INFO_1W info{at[i]};
        std::memcpy(pMonitor + i * sizeof info, &info, sizeof info);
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
    (void)pInputData;
    (void)cbInputData;
    const auto xcv = plat::lookupHandleAs<XcvObject>(hXcv);
    if (!xcv) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (!pcbOutputNeeded || !pdwStatus || (!pOutputData && cbOutputData)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    *pcbOutputNeeded = 0;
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
