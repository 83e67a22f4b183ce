// A stand-in for the maker's TCP/IP port monitor ("Zanto TCP/IP Port", ZantoLpr.dll). Its inner
// working is the maker's: the stand-in only records each call and, asked for a port, adds the one
// the port description file "Zaddport.ini" of the Windows folder names to its ports, which the
// spooler lists.
#include <windows.h>
#include <winspool.h>
#include <winsplp.h>

#include <vector>

#include "port_monitor_record.h"
#include "wtext.h"

namespace {

MONITORINIT gInit{};

void record(const WString& call) {
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, kPortMonitorRecordKey, 0, nullptr, 0, KEY_READ | KEY_WRITE, nullptr, &key,
                        nullptr) != ERROR_SUCCESS)
        return;
    std::vector<WCHAR> calls(1, 0);
    DWORD bytes = 0, type = 0;
    if (RegQueryValueExW(key, kPortMonitorRecordCalls, nullptr, &type, nullptr, &bytes) == ERROR_SUCCESS && type == REG_MULTI_SZ &&
        bytes >= sizeof(WCHAR)) {
        calls.assign(bytes / sizeof(WCHAR), 0);
        RegQueryValueExW(key, kPortMonitorRecordCalls, nullptr, &type, reinterpret_cast<BYTE*>(calls.data()), &bytes);
        while (calls.size() > 1 && calls[calls.size() - 1] == 0 && calls[calls.size() - 2] == 0) calls.pop_back();
        if (calls.size() == 1) calls[0] = 0;
    }
    if (calls.size() == 1) calls.clear();
    calls.insert(calls.end(), call.begin(), call.end());
    calls.push_back(0);
    calls.push_back(0);
    RegSetValueExW(key, kPortMonitorRecordCalls, 0, REG_MULTI_SZ, reinterpret_cast<const BYTE*>(calls.data()),
                   DWORD(calls.size() * sizeof(WCHAR)));
    RegCloseKey(key);
}

// The six keys of the description file's "PortInfo", in the order the installer writes them.
const WCHAR* const kKeys[] = {WTEXT("PortName"),     WTEXT("IpAddr"),     WTEXT("Protocal"),
                              WTEXT("PortType"),     WTEXT("LprQueueName"), WTEXT("EnableBidi")};

BOOL WINAPI addPort(HANDLE, LPWSTR, HWND, LPWSTR) {
    WCHAR windows[MAX_PATH] = {};
    GetWindowsDirectoryW(windows, MAX_PATH);
    const WString file = WString(windows) + WTEXT("\\Zaddport.ini");
    WString values[6];
    for (int i = 0; i < 6; ++i) {
        WCHAR value[256] = {};
        GetPrivateProfileStringW(WTEXT("PortInfo"), kKeys[i], WTEXT(""), value, 256, file.c_str());
        values[i] = value;
        if (values[i].empty()) {
            // A description without all its keys describes no port.
            record(WTEXT("AddPort refused"));
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
    }
    const WString& name = values[0];
    if (name.find_first_of(WTEXT("\\,")) != WString::npos) {
        record(WTEXT("AddPort refused"));
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    HKEYMONITOR port = nullptr;
    const LONG rc = gInit.pMonitorReg->fnCreateKey(gInit.hckRegistryRoot, (WTEXT("Ports\\") + name).c_str(), 0, KEY_WRITE,
                                                  nullptr, &port, nullptr, gInit.hSpooler);
    if (rc != ERROR_SUCCESS) {
        record(WTEXT("AddPort refused"));
        SetLastError(DWORD(rc));
        return FALSE;
    }
    for (int i = 1; i < 6; ++i)
        gInit.pMonitorReg->fnSetValue(port, kKeys[i], REG_SZ, reinterpret_cast<const BYTE*>(values[i].c_str()),
                                      DWORD((values[i].size() + 1) * sizeof(WCHAR)), gInit.hSpooler);
    gInit.pMonitorReg->fnCloseKey(port, gInit.hSpooler);
    record(WTEXT("AddPort ") + name);
    return TRUE;
}

VOID WINAPI shutdown(HANDLE) {}

MONITOR2 gMonitor = [] {
    MONITOR2 m{};
    m.cbSize = sizeof m;
    m.pfnAddPort = addPort;
    m.pfnShutdown = shutdown;
    return m;
}();

}  // namespace

extern "C" __declspec(dllexport) LPMONITOR2 WINAPI InitializePrintMonitor2(PMONITORINIT pMonitorInit, PHANDLE phMonitor) {
    record(WTEXT("InitializePrintMonitor2"));
    if (!pMonitorInit || !phMonitor || !pMonitorInit->pMonitorReg) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    gInit = *pMonitorInit;
    *phMonitor = reinterpret_cast<HANDLE>(&gInit);
    return &gMonitor;
}
