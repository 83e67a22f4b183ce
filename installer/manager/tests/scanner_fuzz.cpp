// libFuzzer entry of the scanner road's outside inputs: the first byte picks the registry type,
// the rest are property bytes read as a device's id list (through the bytes reader and through
// a device node whose property holds them) and as a hand-over value. Every list must end in a
// null pointer with each entry inside the data; each text must stay within what was read.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include <windows.h>
#include <setupapi.h>

#include "DeviceInstaller.h"
#include "HandOver.h"

namespace {

constexpr GUID kImage = {0x6BDD1FC6, 0x810F, 0x11D0, {0xBE, 0xC7, 0x08, 0x00, 0x2B, 0xE2, 0x09, 0x2F}};

void check(const DeviceIdList& list) {
    if (list.Ids.empty()) return;
    if (list.Ids.back() != nullptr) __builtin_trap();
    const WCHAR* begin = list.Data.data();
    const WCHAR* end = begin + list.Data.size();
    for (size_t i = 0; i + 1 < list.Ids.size(); ++i) {
        const WCHAR* s = list.Ids[i];
        if (s < begin || s >= end) __builtin_trap();
        while (*s) {
            if (++s >= end) __builtin_trap();
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const DWORD types[] = {REG_SZ, REG_MULTI_SZ, REG_BINARY, REG_DWORD, REG_EXPAND_SZ, REG_NONE};
    const DWORD type = types[data[0] % 6];
    const BYTE* bytes = data + 1;
    const size_t length = size - 1;
    check(DeviceIdListFromBytes(bytes, length));
    if (HandOverText(type, bytes, length).size() > 260) __builtin_trap();

    static HDEVINFO set = [] {
        HDEVINFO s = SetupDiCreateDeviceInfoList(&kImage, nullptr);
        SP_DEVINFO_DATA d{};
        d.cbSize = sizeof d;
        SetupDiCreateDeviceInfoW(s, WTEXT("Image"), &kImage, nullptr, nullptr, DICD_GENERATE_ID, &d);
        return s;
    }();
    SP_DEVINFO_DATA device{};
    device.cbSize = sizeof device;
    if (!SetupDiEnumDeviceInfo(set, 0, &device)) return 0;
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, WTEXT("SYSTEM\\CurrentControlSet\\Enum\\ROOT\\IMAGE\\0000"), 0, KEY_ALL_ACCESS, &key) !=
        ERROR_SUCCESS)
        return 0;
    RegSetValueExW(key, WTEXT("HardwareID"), 0, type, bytes, DWORD(length));
    RegCloseKey(key);
    check(ReadDeviceIdList(set, &device, SPDRP_HARDWAREID));
    return 0;
}
