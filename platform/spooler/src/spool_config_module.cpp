// The calls the spooler passes to a printer's configuration module, found by export name in the
// module its driver names as configuration file, as Windows' spooler does.
#include <windows.h>
#include <winddiui.h>
#include <winreg.h>
#include <winspool.h>

#include <cstring>
#include <mutex>
#include <string_view>
#include <vector>

#include "spool_handles.h"
#include "spool_store.h"
#include "spool_testing.h"

// The common property sheet's record of a sheet function (compstui.h), which the spooler only
// passes on.
struct _PROPSHEETUI_INFO;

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

// The sheet function of a configuration module, as the common property sheet calls it.
using SheetFunction = LONG(CALLBACK*)(_PROPSHEETUI_INFO* info, LPARAM lParam);
using CommonSheetEntry = LONG(WINAPI*)(HWND owner, SheetFunction function, LPARAM lParam, LPDWORD result);

// The document sheet shown by the common property sheet of "compstui.dll", which Windows' spooler
// also loads only for a prompt: IDOK or IDCANCEL, or -1 with the last error.
LONG promptDocumentSheet(HWND owner, SheetFunction sheets, DOCUMENTPROPERTYHEADER* header) {
    HMODULE library = LoadLibraryW(u"compstui.dll");
    if (!library) return -1;
    auto entry =
        reinterpret_cast<CommonSheetEntry>(reinterpret_cast<void*>(GetProcAddress(library, "CommonPropertySheetUIW")));
    DWORD result = 0;
    const LONG answer = entry ? entry(owner, sheets, LPARAM(header), &result) : -1;
    FreeLibrary(library);
    if (answer < 0) return -1;
    return result == IDOK ? IDOK : IDCANCEL;
}

// The device mode a DM_OUT_DEFAULT keeps: the calling user's own for the printer, which
// GetPrinterW level 9 answers.
LONG keepForUser(LPCWSTR printer, const BYTE* devmode) {
    if (!plat::spool::plausibleDmSize(devmode)) {
        SetLastError(ERROR_INVALID_DATA);
        return -1;
    }
    HKEY user = nullptr;
    LSTATUS rc = RegCreateKeyExW(HKEY_CURRENT_USER, plat::spool::kPerUserDevmodeKey, 0, nullptr, 0, KEY_ALL_ACCESS,
                                 nullptr, &user, nullptr);
    if (rc == ERROR_SUCCESS) {
        rc = RegSetValueExW(user, printer, 0, REG_BINARY, devmode, plat::spool::devmodeBytes(devmode));
        RegCloseKey(user);
    }
    if (rc != ERROR_SUCCESS) {
        SetLastError(DWORD(rc));
        return -1;
    }
    return IDOK;
}

// The printer's name as it was opened, for the header the module gets.
std::u16string printerName(HANDLE printer) {
    DWORD needed = 0;
    (void)GetPrinterW(printer, 5, nullptr, 0, &needed);
    if (!needed) return {};
    std::vector<BYTE> buffer(needed);
    if (!GetPrinterW(printer, 5, buffer.data(), needed, &needed)) return {};
    const auto* info = reinterpret_cast<const PRINTER_INFO_5W*>(buffer.data());
    return info->pPrinterName ? std::u16string(info->pPrinterName) : std::u16string();
}

}  // namespace

void plat::spool::storeDriverDefault(HANDLE printer) {
    using ConvertFn = BOOL(WINAPI*)(LPWSTR, PDEVMODEW, PDEVMODEW, LONG*, DWORD);
    constexpr DWORD kDriverDefault = 4;  // CDM_DRIVER_DEFAULT
    std::u16string name = printerName(printer);
    ConfigModule module(printer);
    auto convert = module.find<ConvertFn>("DrvConvertDevMode");
    if (name.empty() || !convert) return;
    // The size first, then the default itself.
    LONG size = 0;
    if (convert(name.data(), nullptr, nullptr, &size, kDriverDefault) || size <= 0) return;
    std::vector<BYTE> devmode(size_t(size), 0);
    if (!convert(name.data(), nullptr, reinterpret_cast<PDEVMODEW>(devmode.data()), &size, kDriverDefault) ||
        !plausibleDmSize(devmode.data()) || devmodeBytes(devmode.data()) > devmode.size())
        return;
    auto object = printerFromHandle(printer);
    HKEY key = object ? openPrinterKey(*object) : nullptr;
    if (!key) return;
    (void)RegSetValueExW(key, u"Default DevMode", 0, REG_BINARY, devmode.data(), devmodeBytes(devmode.data()));
    RegCloseKey(key);
}

void plat::spool::upgradeDriverPrinters(LPCWSTR driverName) {
    using UpgradeFn = BOOL(WINAPI*)(DWORD, LPBYTE);
    DWORD needed = 0, count = 0;
    (void)EnumPrintersW(PRINTER_ENUM_LOCAL, nullptr, 2, nullptr, 0, &needed, &count);
    if (!needed) return;
    std::vector<BYTE> buffer(needed);
    if (!EnumPrintersW(PRINTER_ENUM_LOCAL, nullptr, 2, buffer.data(), needed, &needed, &count)) return;
    const auto* printers = reinterpret_cast<const PRINTER_INFO_2W*>(buffer.data());
    WCHAR directory[MAX_PATH] = {};
    DWORD directoryBytes = 0;
    if (!GetPrinterDriverDirectoryW(nullptr, nullptr, 1, reinterpret_cast<LPBYTE>(directory), sizeof directory,
                                    &directoryBytes))
        directory[0] = 0;
    for (DWORD i = 0; i < count; ++i) {
        if (!printers[i].pDriverName || !driverName ||
            std::u16string_view(printers[i].pDriverName) != std::u16string_view(driverName))
            continue;
        NamedPrinter named(printers[i].pPrinterName);
        ConfigModule module(named.handle);
        auto upgrade = module.find<UpgradeFn>("DrvUpgradePrinter");
        if (!upgrade) continue;
        DRIVER_UPGRADE_INFO_1 info{printers[i].pPrinterName, directory};
        // The upgrade opens the printer itself.
        (void)upgrade(1, reinterpret_cast<LPBYTE>(&info));
    }
}

namespace {

std::mutex g_eventLock;
std::vector<plat::spooler::PrinterEventCall> g_events;

}  // namespace

BOOL plat::spool::sendPrinterEvent(HANDLE printer, int event, DWORD flags) {
    using EventFn = BOOL(WINAPI*)(LPWSTR, INT, DWORD, LPARAM);
    std::u16string name = printerName(printer);
    ConfigModule module(printer);
    auto notify = module.find<EventFn>("DrvPrinterEvent");
    const BOOL answer = !name.empty() && notify ? notify(name.data(), event, flags, 0) : FALSE;
    const std::lock_guard<std::mutex> hold(g_eventLock);
    g_events.push_back({name, event, flags, answer});
    return answer;
}

namespace {

std::vector<plat::spooler::DriverEventCall> g_driverEvents;  // under g_eventLock

}  // namespace

BOOL plat::spool::sendDriverEvent(const std::u16string& configFile, DWORD event, DWORD level, LPBYTE driverInfo) {
    using EventFn = BOOL(WINAPI*)(DWORD, DWORD, LPBYTE, LPARAM);
    HMODULE module = configFile.empty() ? nullptr : LoadLibraryW(configFile.c_str());
    auto notify = module ? reinterpret_cast<EventFn>(reinterpret_cast<void*>(GetProcAddress(module, "DrvDriverEvent")))
                         : nullptr;
    const BOOL answer = notify ? notify(event, level, driverInfo, 0) : FALSE;
    if (module) FreeLibrary(module);
    const auto* info = reinterpret_cast<const DRIVER_INFO_3W*>(driverInfo);
    const std::lock_guard<std::mutex> hold(g_eventLock);
    g_driverEvents.push_back({info && info->pName ? std::u16string(info->pName) : std::u16string(), event, level, answer});
    return answer;
}

WINBASEAPI std::vector<plat::spooler::DriverEventCall> plat::spooler::driverEventCalls() {
    const std::lock_guard<std::mutex> hold(g_eventLock);
    return g_driverEvents;
}

WINBASEAPI void plat::spooler::clearDriverEventCalls() {
    const std::lock_guard<std::mutex> hold(g_eventLock);
    g_driverEvents.clear();
}

WINBASEAPI std::vector<plat::spooler::PrinterEventCall> plat::spooler::printerEventCalls() {
    const std::lock_guard<std::mutex> hold(g_eventLock);
    return g_events;
}

WINBASEAPI void plat::spooler::clearPrinterEventCalls() {
    const std::lock_guard<std::mutex> hold(g_eventLock);
    g_events.clear();
}

extern "C" {

WINBASEAPI LONG WINAPI DocumentPropertiesW(HWND hWnd, HANDLE hPrinter, LPWSTR pDeviceName, PDEVMODEW pDevModeOutput,
                                           PDEVMODEW pDevModeInput, DWORD fMode) {
    NamedPrinter named(hPrinter ? nullptr : pDeviceName);
    HANDLE printer = hPrinter ? hPrinter : named.handle;
    if (!printer) {
        if (!hPrinter && GetLastError() == ERROR_SUCCESS) SetLastError(ERROR_INVALID_PRINTER_NAME);
        return -1;
    }
    std::u16string name = printerName(printer);
    if (name.empty()) return -1;
    if ((fMode & DM_IN_BUFFER) && (!pDevModeInput || !plat::spool::plausibleDmSize(reinterpret_cast<BYTE*>(pDevModeInput)))) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return -1;
    }
    if ((fMode & DM_OUT_BUFFER) && !pDevModeOutput) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return -1;
    }
    ConfigModule module(printer);
    auto sheets = module.find<SheetFunction>("DrvDocumentPropertySheets");
    if (!sheets) {
        if (module.module) SetLastError(ERROR_PROC_NOT_FOUND);
        return -1;
    }
    // The module answers its device mode's size to a header without an output.
    DOCUMENTPROPERTYHEADER header{sizeof(DOCUMENTPROPERTYHEADER), 0, printer, name.data(), nullptr, nullptr, 0, 0};
    const LONG size = sheets(nullptr, LPARAM(&header));
    if (size <= 0) return -1;
    if (fMode == 0) {
        SetLastError(ERROR_SUCCESS);
        return size;
    }
    // A DM_OUT_DEFAULT without an output buffer still needs one to keep.
    std::vector<BYTE> own;
    PDEVMODEW out = pDevModeOutput;
    if (!(fMode & DM_OUT_BUFFER)) {
        own.assign(size_t(size), 0);
        out = reinterpret_cast<PDEVMODEW>(own.data());
    }
    header.pdmIn = (fMode & DM_IN_BUFFER) ? pDevModeInput : nullptr;
    header.pdmOut = out;
    header.cbOut = DWORD(size);
    header.fMode = fMode | DM_OUT_BUFFER;
    LONG answer = (fMode & DM_IN_PROMPT) ? promptDocumentSheet(hWnd, sheets, &header)
                                         : (sheets(nullptr, LPARAM(&header)) > 0 ? IDOK : -1);
    if (answer == IDOK && (fMode & DM_OUT_DEFAULT)) answer = keepForUser(name.c_str(), reinterpret_cast<BYTE*>(out));
    if (answer > 0) SetLastError(ERROR_SUCCESS);
    return answer;
}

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
    if (auto properties = module.find<PropertiesFn>("PrinterProperties")) return properties(hWnd, hPrinter);
    // A driver of today has its printer sheet shown by the common property sheet.
    auto sheets = module.find<SheetFunction>("DrvDevicePropertySheets");
    if (!sheets) {
        if (module.module) SetLastError(ERROR_NOT_SUPPORTED);
        return FALSE;
    }
    DWORD needed = 0;
    (void)GetPrinterW(hPrinter, 2, nullptr, 0, &needed);
    if (!needed) return FALSE;
    std::vector<BYTE> buffer(needed);
    if (!GetPrinterW(hPrinter, 2, buffer.data(), needed, &needed)) return FALSE;
    DEVICEPROPERTYHEADER header{};
    header.cbSize = sizeof header;
    header.hPrinter = hPrinter;
    header.pszPrinterName = reinterpret_cast<const PRINTER_INFO_2W*>(buffer.data())->pPrinterName;
    HMODULE library = LoadLibraryW(u"compstui.dll");
    if (!library) return FALSE;
    auto entry =
        reinterpret_cast<CommonSheetEntry>(reinterpret_cast<void*>(GetProcAddress(library, "CommonPropertySheetUIW")));
    DWORD result = 0;
    const LONG answer = entry ? entry(hWnd, sheets, LPARAM(&header), &result) : -1;
    FreeLibrary(library);
    return answer >= 0;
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
