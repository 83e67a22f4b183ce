// The calls the spooler passes to a printer's configuration module, found by export name in the
// module its driver names as configuration file, as Windows' spooler does.
#include <windows.h>
#include <winspool.h>

#include <vector>

namespace {

// The printer's configuration module loaded, or null with the last error.
HMODULE loadConfigModule(HANDLE printer) {
    DWORD needed = 0;
    (void)GetPrinterDriverW(printer, nullptr, 3, nullptr, 0, &needed);
    if (!needed) return nullptr;
    std::vector<BYTE> buffer(needed);
    if (!GetPrinterDriverW(printer, nullptr, 3, buffer.data(), needed, &needed)) return nullptr;
    const auto* info = reinterpret_cast<const DRIVER_INFO_3W*>(buffer.data());
    if (!info->pConfigFile) {
        SetLastError(ERROR_UNKNOWN_PRINTER_DRIVER);
        return nullptr;
    }
    return LoadLibraryW(info->pConfigFile);
}

}  // namespace

extern "C" {

WINBASEAPI int WINAPI DeviceCapabilitiesW(LPCWSTR pDevice, LPCWSTR, WORD fwCapability, LPWSTR pOutput,
                                          const DEVMODEW* pDevMode) {
    using CapsFn = DWORD(WINAPI*)(HANDLE, LPWSTR, WORD, void*, DEVMODEW*);
    HANDLE printer = nullptr;
    if (!pDevice || !OpenPrinterW(const_cast<LPWSTR>(pDevice), &printer, nullptr)) return -1;
    int answer = -1;
    if (HMODULE module = loadConfigModule(printer)) {
        if (auto caps = reinterpret_cast<CapsFn>(reinterpret_cast<void*>(GetProcAddress(module, "DrvDeviceCapabilities"))))
            answer = int(caps(printer, const_cast<LPWSTR>(pDevice), fwCapability, pOutput, const_cast<DEVMODEW*>(pDevMode)));
        FreeLibrary(module);
    }
    ClosePrinter(printer);
    return answer;
}

}  // extern "C"
