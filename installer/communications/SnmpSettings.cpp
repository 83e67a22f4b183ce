#include "SnmpSettings.h"

namespace snmpsettings {
namespace {

std::string Read(const WCHAR* name, const char* fallback) {
    HKEY key = nullptr;
    std::string out = fallback;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kSettingsKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return out;
    WCHAR value[128] = {};
    DWORD type = 0, bytes = sizeof value - sizeof(WCHAR);
    if (RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(value), &bytes) == ERROR_SUCCESS &&
        type == REG_SZ && value[0]) {
        out.clear();
        for (size_t i = 0; value[i] && i < 127; ++i) out += value[i] < 0x80 ? char(value[i]) : '?';
    }
    for (auto& c : value) c = 0;
    RegCloseKey(key);
    return out;
}

}  // namespace

std::string SecurityName() { return Read(WTEXT("SecurityName"), kDefaultSecurityName); }
std::string AuthPassphrase() { return Read(WTEXT("AuthPassphrase"), kDefaultAuthPassphrase); }
std::string PrivPassphrase() { return Read(WTEXT("PrivPassphrase"), kDefaultPrivPassphrase); }
std::string MakerPrefix() { return Read(WTEXT("MakerPrefix"), m714e::model::kMakerMibRoot); }
std::string OlderLinePrefix() {
    return Read(WTEXT("OlderLinePrefix"), (std::string(m714e::model::kMakerMibRoot) + ".2").c_str());
}

}  // namespace snmpsettings
