// The scanner's WIA driver as the still-image service starts it for the host programs: the
// device installed as the scan-side install leaves it, and the driver class made aggregated
// inside the still-image device on the device's port. For programs that link plat_sti.
#pragma once

#include <windows.h>

#include <cstdio>

#include "m714e_install.h"
#include "plat_sti.h"

namespace m714e::hosts {

// {23ADD7A4-F359-4150-8D34-98CE55882700}
inline constexpr CLSID kWiaDriverClass = {0x23ADD7A4, 0xF359, 0x4150, {0x8D, 0x34, 0x98, 0xCE, 0x55, 0x88, 0x27, 0x00}};

struct WiaDevice {
    IStiDevice* device = nullptr;
    IStiUSD* usd = nullptr;
    HKEY key = nullptr;
    WiaDevice() = default;
    WiaDevice(const WiaDevice&) = delete;
    WiaDevice& operator=(const WiaDevice&) = delete;
    ~WiaDevice() {
        if (usd) usd->Release();
        if (device) device->Release();
        if (key) RegCloseKey(key);
    }
    // False, with the reason on standard error after the program's name, when the driver did not start.
    bool open(const char* program) {
        if (!installWiaDevice()) {
            std::fprintf(stderr, "%s: the WIA device could not be installed (error %lu)\n", program,
                         static_cast<unsigned long>(GetLastError()));
            return false;
        }
        if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kWiaDeviceKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
        const HRESULT hr = plat::sti::openDevice(kWiaDriverClass, kWiaPortName, key, &device);
        if (FAILED(hr) || !device || FAILED(device->QueryInterface(IID_IStiUSD, reinterpret_cast<void**>(&usd)))) {
            std::fprintf(stderr, "%s: the driver did not start on the device's port (0x%08lX)\n", program,
                         static_cast<unsigned long>(hr));
            return false;
        }
        return true;
    }
};

}  // namespace m714e::hosts
