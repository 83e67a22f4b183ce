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

// A configuration module loaded for one call, freed after it.
struct ConfigModule {
    explicit ConfigModule(HANDLE printer) : module(loadConfigModule(printer)) {}
    ~ConfigModule() {
        if (module) FreeLibrary(module);
    }
    ConfigModule(const ConfigModule&) = delete;
    ConfigModule& operator=(const ConfigModule&) = delete;
    template <class Fn>
    Fn find(const char* name) const {
        return module ? reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(module, name))) : nullptr;
    }
    HMODULE module;
};

// The printer named, opened for the call and closed after it.
struct NamedPrinter {
    explicit NamedPrinter(LPCWSTR name) {
        if (!name || !OpenPrinterW(const_cast<LPWSTR>(name), &handle, nullptr)) handle = nullptr;
    }
    ~NamedPrinter() {
        if (handle) ClosePrinter(handle);
    }
    NamedPrinter(const NamedPrinter&) = delete;
    NamedPrinter& operator=(const NamedPrinter&) = delete;
    HANDLE handle = nullptr;
};

}  // namespace

extern "C" {

WINBASEAPI LONG WINAPI AdvancedDocumentPropertiesW(HWND hWnd, HANDLE hPrinter, LPWSTR pDeviceName,
                                                   PDEVMODEW pDevModeOutput, PDEVMODEW pDevModeInput) {
    using AdvancedFn = BOOL(WINAPI*)(HWND, HANDLE, LPWSTR, PDEVMODEW, PDEVMODEW);
    ConfigModule module(hPrinter);
    auto advanced = module.find<AdvancedFn>("DrvAdvancedDocumentProperties");
    if (!advanced) return 0;
    return advanced(hWnd, hPrinter, pDeviceName, pDevModeOutput, pDevModeInput) ? 1 : 0;
}

WINBASEAPI BOOL WINAPI PrinterProperties(HWND hWnd, HANDLE hPrinter) {
    using PropertiesFn = BOOL(WINAPI*)(HWND, HANDLE);
    ConfigModule module(hPrinter);
    auto properties = module.find<PropertiesFn>("PrinterProperties");
    return properties ? properties(hWnd, hPrinter) : FALSE;
}

WINBASEAPI int WINAPI DeviceCapabilitiesW(LPCWSTR pDevice, LPCWSTR, WORD fwCapability, LPWSTR pOutput,
                                          const DEVMODEW* pDevMode) {
    using CapsFn = DWORD(WINAPI*)(HANDLE, LPWSTR, WORD, void*, DEVMODEW*);
    NamedPrinter printer(pDevice);
    if (!printer.handle) return -1;
    ConfigModule module(printer.handle);
    auto caps = module.find<CapsFn>("DrvDeviceCapabilities");
    return caps ? int(caps(printer.handle, const_cast<LPWSTR>(pDevice), fwCapability, pOutput, const_cast<DEVMODEW*>(pDevMode)))
                : -1;
}

}  // extern "C"
