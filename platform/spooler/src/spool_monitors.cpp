// Port monitors of modules: AddMonitorW loads the module from the system folder and starts it
// through its InitializePrintMonitor2, as the spooler does, and records it under the Print
// Monitors key; AddPortW hands a port request to the monitor's own AddPort. A monitor once
// started stays loaded for the life of the process, as in the spooler.
#include <windows.h>
#include <winspool.h>
#include <winsplp.h>

#include <map>
#include <mutex>
#include <string>

#include "spool_store.h"
#include "win/plat.h"

namespace {

constexpr const char16_t* kMonitorsKey = u"SYSTEM\\CurrentControlSet\\Control\\Print\\Monitors";
const char16_t* const kBuiltIn[] = {u"Local Port", u"Standard TCP/IP Port"};

bool sameName(const std::u16string& a, const std::u16string& b) { return _wcsicmp(a.c_str(), b.c_str()) == 0; }

std::u16string folded(const std::u16string& name) {
    std::u16string out = name;
    for (char16_t& c : out)
        if (c >= u'a' && c <= u'z') c = char16_t(c - 32);
    return out;
}

// The registry as a monitor reaches it: its keys are registry keys, the spooler handle unused.
LONG WINAPI regCreate(HKEYMONITOR key, LPCWSTR sub, DWORD options, REGSAM sam, PSECURITY_ATTRIBUTES sa, HKEYMONITOR* out,
                      PDWORD disposition, HANDLE) {
    return RegCreateKeyExW(static_cast<HKEY>(key), sub, 0, nullptr, options, sam, sa, reinterpret_cast<PHKEY>(out), disposition);
}
LONG WINAPI regOpen(HKEYMONITOR key, LPCWSTR sub, REGSAM sam, HKEYMONITOR* out, HANDLE) {
    return RegOpenKeyExW(static_cast<HKEY>(key), sub, 0, sam, reinterpret_cast<PHKEY>(out));
}
LONG WINAPI regClose(HKEYMONITOR key, HANDLE) { return RegCloseKey(static_cast<HKEY>(key)); }
LONG WINAPI regDeleteKey(HKEYMONITOR key, LPCWSTR sub, HANDLE) { return RegDeleteKeyW(static_cast<HKEY>(key), sub); }
LONG WINAPI regEnumKey(HKEYMONITOR key, DWORD index, LPWSTR name, PDWORD units, PFILETIME written, HANDLE) {
    return RegEnumKeyExW(static_cast<HKEY>(key), index, name, units, nullptr, nullptr, nullptr, written);
}
LONG WINAPI regQueryInfo(HKEYMONITOR key, PDWORD subKeys, PDWORD keyUnits, PDWORD values, PDWORD valueUnits, PDWORD data,
                         PDWORD security, PFILETIME written, HANDLE) {
    return RegQueryInfoKeyW(static_cast<HKEY>(key), nullptr, nullptr, nullptr, subKeys, keyUnits, nullptr, values, valueUnits,
                            data, security, written);
}
LONG WINAPI regSetValue(HKEYMONITOR key, LPCWSTR value, DWORD type, const BYTE* data, DWORD bytes, HANDLE) {
    return RegSetValueExW(static_cast<HKEY>(key), value, 0, type, data, bytes);
}
LONG WINAPI regDeleteValue(HKEYMONITOR key, LPCWSTR value, HANDLE) { return RegDeleteValueW(static_cast<HKEY>(key), value); }
LONG WINAPI regEnumValue(HKEYMONITOR key, DWORD index, LPWSTR value, PDWORD units, PDWORD type, PBYTE data, PDWORD bytes,
                         HANDLE) {
    return RegEnumValueW(static_cast<HKEY>(key), index, value, units, nullptr, type, data, bytes);
}
LONG WINAPI regQueryValue(HKEYMONITOR key, LPCWSTR value, PDWORD type, PBYTE data, PDWORD bytes, HANDLE) {
    return RegQueryValueExW(static_cast<HKEY>(key), value, nullptr, type, data, bytes);
}

MONITORREG gRegistry = {sizeof(MONITORREG), regCreate,   regOpen,      regClose,      regDeleteKey, regEnumKey,
                        regQueryInfo,       regSetValue, regDeleteValue, regEnumValue, regQueryValue};

struct Running {
    HMODULE module = nullptr;
    LPMONITOR2 table = nullptr;
    HANDLE monitor = nullptr;
    HKEY root = nullptr;
    MONITORINIT init{};
};

std::mutex gLock;
std::map<std::u16string, Running>& running() {
    static auto* m = new std::map<std::u16string, Running>;
    return *m;
}

BOOL fail(DWORD error) {
    SetLastError(error);
    return FALSE;
}

std::u16string systemFolder() {
    WCHAR folder[MAX_PATH] = {};
    GetSystemDirectoryW(folder, MAX_PATH);
    return folder;
}

// Loads and starts a monitor's module under its key (made when missing); the error, 0 when it
// runs. A module that cannot start is unloaded again.
DWORD start(const std::u16string& name, const std::u16string& module, Running& out) {
    if (module.empty() || module.find_first_of(u"\\/:") != std::u16string::npos) return ERROR_INVALID_PARAMETER;
    HMODULE loaded = LoadLibraryW((systemFolder() + u"\\" + module).c_str());
    if (!loaded) return ERROR_MOD_NOT_FOUND;
    auto* init2 = reinterpret_cast<PFN_INITIALIZE_PRINT_MONITOR2>(GetProcAddress(loaded, "InitializePrintMonitor2"));
    if (!init2) {
        FreeLibrary(loaded);
        return ERROR_PROC_NOT_FOUND;
    }
    HKEY root = nullptr;
    if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, (std::u16string(kMonitorsKey) + u"\\" + name).c_str(), 0, nullptr, 0,
                        KEY_ALL_ACCESS, nullptr, &root, nullptr) != ERROR_SUCCESS) {
        FreeLibrary(loaded);
        return ERROR_ACCESS_DENIED;
    }
    Running r;
    r.module = loaded;
    r.root = root;
    r.init = MONITORINIT{sizeof(MONITORINIT), reinterpret_cast<HANDLE>(&running()), root, &gRegistry, TRUE, nullptr};
    SetLastError(ERROR_SUCCESS);
    r.table = init2(&r.init, &r.monitor);
    if (!r.table) {
        const DWORD why = GetLastError();
        RegCloseKey(root);
        FreeLibrary(loaded);
        return why == ERROR_SUCCESS ? DWORD(ERROR_INVALID_PRINT_MONITOR) : why;
    }
    out = r;
    return ERROR_SUCCESS;
}

std::u16string recordedModule(const std::u16string& name) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, (std::u16string(kMonitorsKey) + u"\\" + name).c_str(), 0, KEY_READ, &key) !=
        ERROR_SUCCESS)
        return {};
    const std::u16string module = plat::spool::readString(key, u"Driver").value_or(u"");
    RegCloseKey(key);
    return module;
}

}  // namespace

extern "C" {

WINBASEAPI BOOL WINAPI AddMonitorW(LPWSTR pName, DWORD Level, LPBYTE pMonitors) {
    if (!plat::spool::localServer(pName)) return fail(ERROR_INVALID_NAME);
    if (Level != 2) return fail(ERROR_INVALID_LEVEL);
    const auto* info = reinterpret_cast<const MONITOR_INFO_2W*>(pMonitors);
    if (!info || !info->pName || !*info->pName || !info->pDLLName || !*info->pDLLName) return fail(ERROR_INVALID_PARAMETER);
    // A monitor of this machine's environment, or of the 32-bit one its installers name.
    if (info->pEnvironment && *info->pEnvironment && _wcsicmp(info->pEnvironment, u"Windows x64") != 0 &&
        _wcsicmp(info->pEnvironment, u"Windows NT x86") != 0)
        return fail(ERROR_INVALID_ENVIRONMENT);
    if (!plat::hostUserIsAdministrator()) return fail(ERROR_ACCESS_DENIED);
    const std::u16string name(info->pName);
    if (name.size() > 255 || name.find(u'\\') != std::u16string::npos) return fail(ERROR_INVALID_PARAMETER);
    std::lock_guard<std::mutex> guard(gLock);
    for (const char16_t* builtIn : kBuiltIn)
        if (sameName(name, builtIn)) return fail(ERROR_PRINT_MONITOR_ALREADY_INSTALLED);
    if (!recordedModule(name).empty()) return fail(ERROR_PRINT_MONITOR_ALREADY_INSTALLED);
    const bool keyWasThere = [&] {
        HKEY key = nullptr;
        if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, (std::u16string(kMonitorsKey) + u"\\" + name).c_str(), 0, KEY_READ, &key) !=
            ERROR_SUCCESS)
            return false;
        RegCloseKey(key);
        return true;
    }();
    Running r;
    if (const DWORD rc = start(name, info->pDLLName, r); rc != ERROR_SUCCESS) {
        if (!keyWasThere) RegDeleteKeyW(HKEY_LOCAL_MACHINE, (std::u16string(kMonitorsKey) + u"\\" + name).c_str());
        return fail(rc);
    }
    const std::u16string module(info->pDLLName);
    RegSetValueExW(r.root, u"Driver", 0, REG_SZ, reinterpret_cast<const BYTE*>(module.c_str()),
                   DWORD((module.size() + 1) * sizeof(WCHAR)));
    running()[folded(name)] = r;
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}

WINBASEAPI BOOL WINAPI AddPortW(LPWSTR pName, HWND hWnd, LPWSTR pMonitorName) {
    if (!plat::spool::localServer(pName)) return fail(ERROR_INVALID_NAME);
    if (!pMonitorName || !*pMonitorName) return fail(ERROR_INVALID_PARAMETER);
    const std::u16string name(pMonitorName);
    for (const char16_t* builtIn : kBuiltIn)
        if (sameName(name, builtIn)) return fail(ERROR_NOT_SUPPORTED);  // their ports come through XcvDataW
    LPMONITOR2 table = nullptr;
    HANDLE monitor = nullptr;
    {
        std::lock_guard<std::mutex> guard(gLock);
        auto found = running().find(folded(name));
        if (found == running().end()) {
            const std::u16string module = recordedModule(name);
            if (module.empty()) return fail(ERROR_INVALID_PRINT_MONITOR);
            Running r;
            if (const DWORD rc = start(name, module, r); rc != ERROR_SUCCESS) return fail(rc);
            found = running().emplace(folded(name), r).first;
        }
        table = found->second.table;
        monitor = found->second.monitor;
    }
    if (!table->pfnAddPort) return fail(ERROR_NOT_SUPPORTED);
    return table->pfnAddPort(monitor, pName, hWnd, pMonitorName);
}

}  // extern "C"
