// m714e-wia: the WIA service's part for the M714e on this machine. It installs the scanner's
// WIA device as the scan-side install does, loads the driver class the registration names, made
// aggregated inside the still-image device on port \\.\Usbscan0 as the service makes it, and
// waits for the device's button events as the service does.
//   m714e-wia wait-event [--timeout MS]   the GUID of the next press, exit 1 after the time-out
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "m714e_install.h"
#include "plat_sti.h"
#include "win/plat.h"

namespace {

// {23ADD7A4-F359-4150-8D34-98CE55882700}
constexpr CLSID kDriverClass = {0x23ADD7A4, 0xF359, 0x4150, {0x8D, 0x34, 0x98, 0xCE, 0x55, 0x88, 0x27, 0x00}};
constexpr DWORD kDefaultTimeoutMs = 30000;

int usage() {
    std::fprintf(stderr, "usage: m714e-wia wait-event [--timeout MS]\n");
    return 2;
}

// The still-image device of the driver on the port, and its driver interface.
struct OpenDevice {
    IStiDevice* device = nullptr;
    IStiUSD* usd = nullptr;
    HKEY key = nullptr;
    ~OpenDevice() {
        if (usd) usd->Release();
        if (device) device->Release();
        if (key) RegCloseKey(key);
    }
    bool open() {
        if (!m714e::hosts::installWiaDevice()) {
            std::fprintf(stderr, "m714e-wia: the WIA device could not be installed (error %lu)\n",
                         static_cast<unsigned long>(GetLastError()));
            return false;
        }
        if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, m714e::hosts::kWiaDeviceKey, 0, KEY_READ, &key) != ERROR_SUCCESS)
            return false;
        const HRESULT hr = plat::sti::openDevice(kDriverClass, m714e::hosts::kWiaPortName, key, &device);
        if (FAILED(hr) || !device) {
            std::fprintf(stderr, "m714e-wia: the driver did not start on the device's port (0x%08lX)\n",
                         static_cast<unsigned long>(hr));
            return false;
        }
        return SUCCEEDED(device->QueryInterface(IID_IStiUSD, reinterpret_cast<void**>(&usd)));
    }
};

int waitEvent(DWORD timeoutMs) {
    OpenDevice d;
    if (!d.open()) return 2;
    HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HRESULT hr = d.usd->SetNotificationHandle(event);
    if (FAILED(hr)) {
        std::fprintf(stderr, "m714e-wia: no event wait on the device (0x%08lX)\n", static_cast<unsigned long>(hr));
        CloseHandle(event);
        return 2;
    }
    int status = 1;
    const ULONGLONG end = GetTickCount64() + timeoutMs;
    // A packet that names no event re-arms the wait; the time-out counts from the start.
    for (ULONGLONG now = GetTickCount64(); now < end; now = GetTickCount64()) {
        if (WaitForSingleObject(event, DWORD(end - now)) != WAIT_OBJECT_0) break;
        STINOTIFY notify{};
        notify.dwSize = sizeof notify;
        if (d.usd->GetNotificationData(&notify) == S_OK) {
            WCHAR text[39] = {};
            StringFromGUID2(notify.guidNotificationCode, text, 39);
            std::printf("%s\n", plat::toUtf8(text).c_str());
            status = 0;
            break;
        }
    }
    (void)d.usd->SetNotificationHandle(nullptr);
    CloseHandle(event);
    if (status) std::fprintf(stderr, "m714e-wia: no button was pressed within %lu ms\n", static_cast<unsigned long>(timeoutMs));
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return usage();
    if (CoInitializeEx(nullptr, COINIT_MULTITHREADED) != S_OK) return 2;
    int status = 2;
    if (std::strcmp(argv[1], "wait-event") == 0) {
        DWORD timeout = kDefaultTimeoutMs;
        for (int i = 2; i < argc; ++i) {
            if (std::strcmp(argv[i], "--timeout") == 0 && i + 1 < argc)
                timeout = DWORD(std::strtoul(argv[++i], nullptr, 10));
            else
                return CoUninitialize(), usage();
        }
        status = waitEvent(timeout);
    } else {
        status = usage();
    }
    CoUninitialize();
    return status;
}
