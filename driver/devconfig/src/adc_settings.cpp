// devconfig's machine settings.
#include "adc_settings.h"

#include "device_model.h"

#include <winreg.h>

#include <cstring>

namespace adc {

void defaultCommunity(char (&community)[kMaxCommunity + 1]) {
    std::memcpy(community, m714e::model::kDefaultCommunity, sizeof m714e::model::kDefaultCommunity);
    static_assert(sizeof m714e::model::kDefaultCommunity <= kMaxCommunity + 1, "the default fits its field");
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kSettingsKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return;
    char value[kMaxCommunity + 2] = {};
    DWORD type = 0, size = sizeof value - 1;
    const LSTATUS status = RegQueryValueExA(key, kDefaultCommunityValue, nullptr, &type,
                                            reinterpret_cast<BYTE*>(value), &size);
    RegCloseKey(key);
    if (status != ERROR_SUCCESS || type != REG_SZ) return;
    const size_t n = strnlen(value, size);
    if (n > size_t(kMaxCommunity)) return;
    std::memcpy(community, value, n);
    community[n] = '\0';
}

}  // namespace adc
