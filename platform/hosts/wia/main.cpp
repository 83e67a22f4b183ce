// m714e-wia: the WIA service's part for the M714e on this machine. It installs the scanner's
// WIA device as the scan-side install does, loads the driver class the registration names, made
// aggregated inside the still-image device on port \\.\Usbscan0 as the service makes it, and
// waits for the device's button events as the service does.
//   m714e-wia props                       the driver's items with their properties
//   m714e-wia wait-event [--timeout MS]   the GUID of the next press, exit 1 after the time-out
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "m714e_install.h"
#include "plat_sti.h"
#include "plat_wia.h"
#include "win/plat.h"

namespace {

// {23ADD7A4-F359-4150-8D34-98CE55882700}
constexpr CLSID kDriverClass = {0x23ADD7A4, 0xF359, 0x4150, {0x8D, 0x34, 0x98, 0xCE, 0x55, 0x88, 0x27, 0x00}};
constexpr DWORD kDefaultTimeoutMs = 30000;
// The root item's full name as the service names the first device's tree.
constexpr WCHAR kRootFullName[] = WTEXT("0000\\Root");

int usage() {
    std::fprintf(stderr, "usage: m714e-wia props\n       m714e-wia wait-event [--timeout MS]\n");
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

std::string guidText(const GUID& g) {
    WCHAR text[39] = {};
    StringFromGUID2(g, text, 39);
    return plat::toUtf8(text);
}

std::string valueText(const PROPVARIANT& v) {
    switch (v.vt) {
    case VT_I4: return std::to_string(v.lVal);
    case VT_UI4: return std::to_string(v.ulVal);
    case VT_BSTR: return "\"" + (v.bstrVal ? plat::toUtf8(v.bstrVal) : std::string()) + "\"";
    case VT_CLSID: return v.puuid ? guidText(*v.puuid) : "(none)";
    default: return "(kind " + std::to_string(v.vt) + ")";
    }
}

// One line a property: number, name, value, access and the valid values.
void printProperties(BYTE* context) {
    for (const plat::wia::PropertyView& p : plat::wia::properties(context)) {
        std::string line = "  " + std::to_string(p.id) + " " + plat::toUtf8(p.name) + " = " + valueText(*p.value) +
                           "  " + ((p.access & WIA_PROP_WRITE) ? "RW" : "R");
        char number[128];
        if (p.access & WIA_PROP_RANGE) {
            std::snprintf(number, sizeof number, " range %ld..%ld step %ld nominal %ld", long(p.min), long(p.max),
                          long(p.step), long(p.nominal));
            line += number;
        } else if (p.access & WIA_PROP_FLAG) {
            std::snprintf(number, sizeof number, " flag bits 0x%lX nominal 0x%lX", static_cast<unsigned long>(p.max),
                          static_cast<unsigned long>(p.nominal));
            line += number;
        } else if (p.access & WIA_PROP_LIST) {
            line += " list {";
            for (size_t i = 0; i < p.list.size(); ++i) line += (i ? ", " : "") + std::to_string(p.list[i]);
            for (size_t i = 0; i < p.guids.size(); ++i) line += (i ? ", " : "") + guidText(p.guids[i]);
            line += "}";
            if (p.guids.empty()) line += " nominal " + std::to_string(p.nominal);
        }
        std::printf("%s\n", line.c_str());
    }
}

// The items as the service builds them: the driver's tree, each item's properties initialised.
int props() {
    OpenDevice d;
    if (!d.open()) return 2;
    IWiaMiniDrv* wia = nullptr;
    HRESULT hr = d.device->QueryInterface(IID_IWiaMiniDrv, reinterpret_cast<void**>(&wia));
    if (FAILED(hr)) {
        std::fprintf(stderr, "m714e-wia: the driver is no WIA driver (0x%08lX)\n", static_cast<unsigned long>(hr));
        return 2;
    }
    BYTE service[8] = {};
    IWiaDrvItem* root = nullptr;
    IUnknown* inner = nullptr;
    LONG error = 0;
    BSTR rootName = SysAllocString(kRootFullName);
    hr = rootName ? wia->drvInitializeWia(service, 0, rootName, rootName, d.device, nullptr, &root, &inner, &error)
                  : E_OUTOFMEMORY;
    SysFreeString(rootName);
    int status = 0;
    for (IWiaDrvItem* item = root; SUCCEEDED(hr) && item;) {
        BYTE* context = plat::wia::contextOf(item);
        BSTR full = nullptr;
        LONG flags = 0;
        if (FAILED(hr = wia->drvInitItemProperties(context, 0, &error)) || FAILED(hr = item->GetFullItemName(&full)) ||
            FAILED(hr = item->GetItemFlags(&flags)))
            break;
        std::printf("%s (flags 0x%lX)\n", plat::toUtf8(full).c_str(), static_cast<unsigned long>(flags));
        SysFreeString(full);
        printProperties(context);
        IWiaDrvItem* next = nullptr;
        if (item == root)
            item->GetFirstChildItem(&next);
        else
            item->GetNextSiblingItem(&next);
        if (item != root) item->Release();
        item = next;
    }
    if (FAILED(hr)) {
        std::fprintf(stderr, "m714e-wia: the driver's items failed (0x%08lX)\n", static_cast<unsigned long>(hr));
        status = 2;
    }
    if (root) {
        (void)wia->drvUnInitializeWia(plat::wia::contextOf(root));
        root->Release();
    }
    wia->Release();
    return status;
}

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
    if (std::strcmp(argv[1], "props") == 0) {
        status = argc == 2 ? props() : usage();
    } else if (std::strcmp(argv[1], "wait-event") == 0) {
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
