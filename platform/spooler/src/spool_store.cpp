// Registry access and answer packing shared by the spooler's call groups.
#include "spool_store.h"

#include <cstring>

#include "reg_system.h"

namespace plat::spool {

namespace {

bool sameFolded(LPCWSTR a, LPCWSTR b) { return lstrcmpiW(a, b) == 0; }

}  // namespace

bool validName(LPCWSTR name) {
    if (!name || !name[0]) return false;
    size_t n = 0;
    for (; name[n]; ++n) {
        if (n >= kMaxNameUnits) return false;
        if (name[n] == u'\\' || name[n] == u',' || name[n] < 0x20) return false;
    }
    return true;
}

bool localServer(LPCWSTR server) { return !server || !server[0]; }

namespace {

bool is32BitMachine() {
    SYSTEM_INFO info{};
    GetNativeSystemInfo(&info);
    return info.wProcessorArchitecture == PROCESSOR_ARCHITECTURE_INTEL;
}

}  // namespace

const char16_t* localEnvironment() { return is32BitMachine() ? u"Windows NT x86" : u"Windows x64"; }

const char16_t* otherEnvironment() { return is32BitMachine() ? u"Windows x64" : u"Windows NT x86"; }

std::u16string driverStagingDirectory() {
    return is32BitMachine() ? u"C:\\Windows\\System32\\spool\\drivers\\W32X86"
                            : u"C:\\Windows\\System32\\spool\\drivers\\x64";
}

std::u16string driverDirectory() { return driverStagingDirectory() + u"\\3"; }

std::u16string driversKey() {
    return u"SYSTEM\\CurrentControlSet\\Control\\Print\\Environments\\" + std::u16string(localEnvironment()) +
           u"\\Drivers\\Version-3";
}

bool knownEnvironment(LPCWSTR environment) {
    return !environment || !environment[0] || sameFolded(environment, localEnvironment());
}

bool machineLevelOneRequest(LPCWSTR server, LPCWSTR environment, DWORD level) {
    const DWORD error = !localServer(server)              ? DWORD(ERROR_INVALID_NAME)
                        : !knownEnvironment(environment) ? DWORD(ERROR_INVALID_ENVIRONMENT)
                        : level != 1                     ? DWORD(ERROR_INVALID_LEVEL)
                                                         : DWORD(ERROR_SUCCESS);
    if (error == ERROR_SUCCESS) return true;
    SetLastError(error);
    return false;
}

BOOL storedOrFail(bool stored) {
    SetLastError(stored ? DWORD(ERROR_SUCCESS) : DWORD(ERROR_NOT_ENOUGH_MEMORY));
    return stored ? TRUE : FALSE;
}

HKEY openKey(const std::u16string& path, bool create, LSTATUS* error) {
    // The spooler keeps its store with the system's rights, whoever asks it.
    plat::reg::SystemScope asSystem;
    HKEY key = nullptr;
    LSTATUS rc = create ? RegCreateKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                                          &key, nullptr)
                        : RegOpenKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_ALL_ACCESS, &key);
    if (error) *error = rc;
    return rc == ERROR_SUCCESS ? key : nullptr;
}

LSTATUS deleteTree(const std::u16string& path) {
    plat::reg::SystemScope asSystem;
    return RegDeleteTreeW(HKEY_LOCAL_MACHINE, path.c_str());
}

std::optional<std::u16string> readString(HKEY key, LPCWSTR value) {
    DWORD type = 0, bytes = 0;
    if (RegQueryValueExW(key, value, nullptr, &type, nullptr, &bytes) != ERROR_SUCCESS || type != REG_SZ)
        return std::nullopt;
    std::u16string s(bytes / sizeof(WCHAR) + 1, u'\0');
    if (RegQueryValueExW(key, value, nullptr, &type, reinterpret_cast<BYTE*>(s.data()), &bytes) != ERROR_SUCCESS)
        return std::nullopt;
    s.resize(bytes / sizeof(WCHAR));
    while (!s.empty() && s.back() == u'\0') s.pop_back();
    return s;
}

DWORD readDword(HKEY key, LPCWSTR value, DWORD fallback) {
    DWORD type = 0, v = 0, bytes = sizeof(v);
    if (RegQueryValueExW(key, value, nullptr, &type, reinterpret_cast<BYTE*>(&v), &bytes) != ERROR_SUCCESS ||
        type != REG_DWORD)
        return fallback;
    return v;
}

std::vector<std::u16string> readMultiString(HKEY key, LPCWSTR value) {
    std::vector<std::u16string> out;
    DWORD type = 0, bytes = 0;
    if (RegQueryValueExW(key, value, nullptr, &type, nullptr, &bytes) != ERROR_SUCCESS || type != REG_MULTI_SZ)
        return out;
    std::u16string s(bytes / sizeof(WCHAR) + 1, u'\0');
    if (RegQueryValueExW(key, value, nullptr, &type, reinterpret_cast<BYTE*>(s.data()), &bytes) != ERROR_SUCCESS)
        return out;
    s.resize(bytes / sizeof(WCHAR));
    for (size_t at = 0; at < s.size();) {
        size_t end = s.find(u'\0', at);
        if (end == std::u16string::npos) end = s.size();
        if (end == at) break;
        out.push_back(s.substr(at, end - at));
        at = end + 1;
    }
    return out;
}

bool writeString(HKEY key, LPCWSTR value, LPCWSTR text) {
    if (!text) text = u"";
    DWORD bytes = DWORD((plat::wlen(text) + 1) * sizeof(WCHAR));
    return RegSetValueExW(key, value, 0, REG_SZ, reinterpret_cast<const BYTE*>(text), bytes) == ERROR_SUCCESS;
}

bool writeDword(HKEY key, LPCWSTR value, DWORD number) {
    return RegSetValueExW(key, value, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number), sizeof(number)) ==
           ERROR_SUCCESS;
}

bool writeMultiString(HKEY key, LPCWSTR value, LPCWSTR list) {
    std::u16string data;
    for (const WCHAR* p = list; p && *p; p += plat::wlen(p) + 1) {
        data.append(p);
        data.push_back(u'\0');
    }
    data.push_back(u'\0');
    return RegSetValueExW(key, value, 0, REG_MULTI_SZ, reinterpret_cast<const BYTE*>(data.data()),
                          DWORD(data.size() * sizeof(WCHAR))) == ERROR_SUCCESS;
}

std::u16string fileName(LPCWSTR path) {
    std::u16string s = path ? path : u"";
    size_t cut = s.find_last_of(u"\\/");
    return cut == std::u16string::npos ? s : s.substr(cut + 1);
}

DWORD Packer::needed() const {
    size_t n = fixed_;
    for (const std::u16string* t : texts_)
        if (t) n += (t->size() + 1) * sizeof(WCHAR);
    return DWORD(n);
}

std::vector<LPWSTR> Packer::write(BYTE* buffer) const {
    std::vector<LPWSTR> out;
    BYTE* at = buffer + fixed_;
    for (const std::u16string* t : texts_) {
        if (!t) {
            out.push_back(nullptr);
            continue;
        }
        size_t bytes = (t->size() + 1) * sizeof(WCHAR);
        std::memcpy(at, t->c_str(), bytes);
        out.push_back(reinterpret_cast<LPWSTR>(at));
        at += bytes;
    }
    return out;
}

bool fitsOrFail(DWORD needed, BYTE* buffer, DWORD cbBuf, LPDWORD pcbNeeded) {
    if (pcbNeeded) *pcbNeeded = needed;
    if (cbBuf < needed || (needed && !buffer)) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return false;
    }
    return true;
}

}  // namespace plat::spool
