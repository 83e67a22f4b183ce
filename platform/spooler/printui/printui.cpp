// printui's PrintUIEntryW as rundll32 and installers call it: /ia installs a driver from its
// INF (the files of its install section copied through SetupAPI into the spooler's driver folder,
// then added as an installer adds a driver, the INF stored), /if a printer of a driver from an
// INF on a port that is there, /k prints a test page through the printer's driver. 0 on
// success, the Windows error code otherwise; a command line it does not know installs nothing.
#include <windows.h>
#include <setupapi.h>
#include <wingdi.h>
#include <winspool.h>
#include <winuser.h>

#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "printui_command.h"

namespace {

using printui::Command;

std::u16string lower(std::u16string s) {
    for (char16_t& c : s)
        if (c >= u'A' && c <= u'Z') c = char16_t(c + 32);
    return s;
}

// The machine's own environment, as its processor gives it.
std::u16string localEnvironment() {
    SYSTEM_INFO info{};
    GetNativeSystemInfo(&info);
    return info.wProcessorArchitecture == PROCESSOR_ARCHITECTURE_INTEL ? u"Windows NT x86" : u"Windows x64";
}

// The spooler's environment an architecture switch names; empty for one it does not know.
std::u16string environmentOf(const Command& c) {
    const std::u16string h = lower(c.architecture);
    if (h.empty()) return localEnvironment();
    // /K lets the architecture be given by its number; a name is still understood, as the
    // installers send "Windows NT x86" beside /K.
    if (c.numberedArchitecture) {
        if (h == u"2") return u"Windows NT x86";
        if (h == u"4") return u"Windows x64";
    }
    if (h == u"x64" || h == u"windows x64") return u"Windows x64";
    if (h == u"intel" || h == u"x86" || h == u"windows nt x86") return u"Windows NT x86";
    return {};
}

// The decoration of a models section for an environment.
std::u16string decorationOf(const std::u16string& environment) {
    return environment == u"Windows x64" ? u"ntamd64" : u"ntx86";
}

std::u16string field(const INFCONTEXT& line, DWORD index) {
    DWORD needed = 0;
    if (!SetupGetStringFieldW(&line, index, nullptr, 0, &needed) || needed == 0) return {};
    std::u16string text(needed, u'\0');
    if (!SetupGetStringFieldW(&line, index, text.data(), needed, nullptr)) return {};
    text.resize(needed - 1);
    return text;
}

struct Inf {
    HINF handle = INVALID_HANDLE_VALUE;
    ~Inf() {
        if (handle != INVALID_HANDLE_VALUE) SetupCloseInfFile(handle);
    }
    // The first value of a key of a section, or empty.
    std::u16string value(const std::u16string& section, const char16_t* key) const {
        INFCONTEXT line{};
        if (section.empty() || !SetupFindFirstLineW(handle, section.c_str(), key, &line)) return {};
        return field(line, 1);
    }
};

struct DriverLine {
    std::u16string manufacturer, installSection, hardwareId;
};

// The driver's line among the manufacturers' models sections: the one decorated for the
// environment where the manufacturer line lists it, else the undecorated one.
DWORD findDriver(const Inf& inf, const std::u16string& driver, const std::u16string& environment, DriverLine& out) {
    INFCONTEXT maker{};
    if (!SetupFindFirstLineW(inf.handle, u"Manufacturer", nullptr, &maker)) return GetLastError();
    const std::u16string decoration = decorationOf(environment);
    do {
        const std::u16string models = field(maker, 1);
        std::vector<std::u16string> candidates;
        const DWORD count = SetupGetFieldCount(&maker);
        for (DWORD i = 2; i <= count; ++i) {
            const std::u16string d = lower(field(maker, i));
            if (d == decoration || d.rfind(decoration + u".", 0) == 0) candidates.push_back(models + u"." + field(maker, i));
        }
        candidates.push_back(models);
        for (const std::u16string& section : candidates) {
            INFCONTEXT line{};
            if (!SetupFindFirstLineW(inf.handle, section.c_str(), driver.c_str(), &line)) continue;
            out.manufacturer = field(maker, 0);
            out.installSection = field(line, 1);
            out.hardwareId = SetupGetFieldCount(&line) >= 2 ? lower(field(line, 2)) : std::u16string();
            return out.installSection.empty() ? DWORD(ERROR_LINE_NOT_FOUND) : DWORD(ERROR_SUCCESS);
        }
    } while (SetupFindNextLine(&maker, &maker));
    return ERROR_UNKNOWN_PRINTER_DRIVER;
}

// Wraps the default queue callback and keeps the name of every file copied into the driver's
// staging folder, for the driver's dependent files.
struct Copied {
    PVOID inner = nullptr;
    std::vector<std::u16string> names;
};

UINT CALLBACK collecting(PVOID context, UINT notification, UINT_PTR param1, UINT_PTR param2) {
    auto* copied = static_cast<Copied*>(context);
    if (notification == SPFILENOTIFY_ENDCOPY) {
        const auto* paths = reinterpret_cast<FILEPATHS_W*>(param1);
        if (paths->Win32Error == ERROR_SUCCESS) {
            const std::u16string target(paths->Target);
            copied->names.push_back(target.substr(target.find_last_of(u"\\/") + 1));
        }
    }
    return SetupDefaultQueueCallbackW(copied->inner, notification, param1, param2);
}

std::u16string folderOf(const std::u16string& path) {
    const size_t slash = path.find_last_of(u"\\/");
    return slash == std::u16string::npos ? std::u16string(u".") : path.substr(0, slash);
}

std::u16string driverFolder(const std::u16string& environment) {
    WCHAR folder[MAX_PATH] = {};
    DWORD needed = 0;
    if (!GetPrinterDriverDirectoryW(nullptr, const_cast<LPWSTR>(environment.c_str()), 1, reinterpret_cast<LPBYTE>(folder),
                                    sizeof folder, &needed))
        return {};
    return folder;
}

DWORD installDriver(const Command& c, const std::u16string& environment) {
    if (c.driver.empty() || c.inf.empty()) return ERROR_INVALID_PARAMETER;
    Inf inf;
    UINT errorLine = 0;
    inf.handle = SetupOpenInfFileW(c.inf.c_str(), u"Printer", INF_STYLE_WIN4, &errorLine);
    if (inf.handle == INVALID_HANDLE_VALUE) return GetLastError();
    DriverLine line;
    if (const DWORD rc = findDriver(inf, c.driver, environment, line); rc != ERROR_SUCCESS) return rc;
    const std::u16string staging = driverFolder(environment);
    if (staging.empty()) return GetLastError();
    WCHAR system[MAX_PATH] = {};
    GetSystemDirectoryW(system, MAX_PATH);
    if (!SetupSetDirectoryIdW(inf.handle, 66000, staging.c_str()) || !SetupSetDirectoryIdW(inf.handle, 66002, system))
        return GetLastError();
    const std::u16string source = c.sourcePath.empty() ? folderOf(c.inf) : c.sourcePath;
    Copied copied;
    copied.inner = SetupInitDefaultQueueCallback(nullptr);
    const BOOL ok = SetupInstallFromInfSectionW(nullptr, inf.handle, line.installSection.c_str(), SPINST_FILES, nullptr,
                                                source.c_str(), SP_COPY_NEWER, collecting, &copied, nullptr, nullptr);
    const DWORD copyError = GetLastError();
    SetupTermDefaultQueueCallback(copied.inner);
    if (!ok) return copyError;

    // The driver's files are named by the install section or by the data section it names.
    const std::u16string data = inf.value(line.installSection, u"DataSection");
    auto key = [&](const char16_t* name) {
        std::u16string v = inf.value(line.installSection, name);
        return v.empty() ? inf.value(data, name) : v;
    };
    const std::u16string driverFile = key(u"DriverFile"), configFile = key(u"ConfigFile"), helpFile = key(u"HelpFile");
    std::u16string dataFile = key(u"DataFile"), datatype = key(u"DefaultDataType"), monitor = key(u"LanguageMonitor");
    if (dataFile.empty()) dataFile = line.installSection;
    if (driverFile.empty()) return ERROR_LINE_NOT_FOUND;
    monitor = monitor.substr(0, monitor.find(u','));
    std::set<std::u16string> main{lower(driverFile), lower(dataFile), lower(configFile), lower(helpFile)};
    std::u16string dependents;
    std::set<std::u16string> seen;
    for (const std::u16string& name : copied.names)
        if (!main.count(lower(name)) && seen.insert(lower(name)).second) dependents += name + u'\0';
    dependents.push_back(u'\0');
    const std::u16string provider = inf.value(u"Version", u"Provider");

    DRIVER_INFO_6W info{};
    info.cVersion = 3;
    info.pName = const_cast<LPWSTR>(c.driver.c_str());
    info.pEnvironment = const_cast<LPWSTR>(environment.c_str());
    info.pDriverPath = const_cast<LPWSTR>(driverFile.c_str());
    info.pDataFile = const_cast<LPWSTR>(dataFile.c_str());
    info.pConfigFile = const_cast<LPWSTR>(configFile.empty() ? driverFile.c_str() : configFile.c_str());
    info.pHelpFile = const_cast<LPWSTR>(helpFile.c_str());
    info.pDependentFiles = dependents.data();
    info.pMonitorName = monitor.empty() ? nullptr : monitor.data();
    info.pDefaultDataType = const_cast<LPWSTR>(datatype.empty() ? u"RAW" : datatype.c_str());
    info.pszMfgName = const_cast<LPWSTR>(line.manufacturer.c_str());
    info.pszHardwareID = line.hardwareId.empty() ? nullptr : line.hardwareId.data();
    info.pszProvider = const_cast<LPWSTR>(provider.c_str());
    if (!AddPrinterDriverExW(nullptr, 6, reinterpret_cast<LPBYTE>(&info), APD_COPY_NEW_FILES)) return GetLastError();
    if (!SetupCopyOEMInfW(c.inf.c_str(), nullptr, SPOST_PATH, 0, nullptr, 0, nullptr, nullptr)) return GetLastError();
    return ERROR_SUCCESS;
}

// Whether the spooler has the driver for the environment, as its drivers' keys record it.
bool driverInstalled(const std::u16string& driver, const std::u16string& environment) {
    const std::u16string path = u"SYSTEM\\CurrentControlSet\\Control\\Print\\Environments\\" + environment +
                                u"\\Drivers\\Version-3\\" + driver;
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
    RegCloseKey(key);
    return true;
}

DWORD installPrinter(const Command& c) {
    if (c.base.empty() || c.port.empty() || c.driver.empty()) return ERROR_INVALID_PARAMETER;
    const std::u16string environment = localEnvironment();
    if (!(c.useExistingDriver && driverInstalled(c.driver, environment))) {
        if (c.inf.empty()) {
            if (!driverInstalled(c.driver, environment)) return ERROR_UNKNOWN_PRINTER_DRIVER;
        } else if (const DWORD rc = installDriver(c, environment); rc != ERROR_SUCCESS) {
            return rc;
        }
    }
    PRINTER_INFO_2W info{};
    info.pPrinterName = const_cast<LPWSTR>(c.base.c_str());
    info.pShareName = c.share ? const_cast<LPWSTR>(c.base.c_str()) : nullptr;
    info.pPortName = const_cast<LPWSTR>(c.port.c_str());
    info.pDriverName = const_cast<LPWSTR>(c.driver.c_str());
    info.pPrintProcessor = const_cast<LPWSTR>(u"winprint");
    info.pDatatype = const_cast<LPWSTR>(u"RAW");
    info.Attributes = PRINTER_ATTRIBUTE_LOCAL | (c.share ? PRINTER_ATTRIBUTE_SHARED : 0);
    HANDLE printer = AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&info));
    if (!printer) return GetLastError();
    ClosePrinter(printer);
    return ERROR_SUCCESS;
}

// One page through the printer's driver naming the printer, its driver and port and the date.
DWORD printTestPage(const Command& c) {
    if (c.printer.empty()) return ERROR_INVALID_PARAMETER;
    HANDLE printer = nullptr;
    if (!OpenPrinterW(const_cast<LPWSTR>(c.printer.c_str()), &printer, nullptr)) return GetLastError();
    DWORD needed = 0;
    GetPrinterW(printer, 2, nullptr, 0, &needed);
    std::vector<BYTE> buffer(needed);
    const bool read = needed && GetPrinterW(printer, 2, buffer.data(), needed, &needed);
    const DWORD readError = GetLastError();
    ClosePrinter(printer);
    if (!read) return readError;
    const auto* info = reinterpret_cast<PRINTER_INFO_2W*>(buffer.data());
    SYSTEMTIME now{};
    GetLocalTime(&now);
    char date[32];
    std::snprintf(date, sizeof date, "%04u-%02u-%02u %02u:%02u", now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute);
    std::u16string when;
    for (const char* d = date; *d; ++d) when.push_back(char16_t(*d));
    const std::u16string lines[] = {u"Printer test page",
                                    std::u16string(u"Printer: ") + info->pPrinterName,
                                    std::u16string(u"Driver: ") + info->pDriverName,
                                    std::u16string(u"Port: ") + info->pPortName,
                                    u"Date: " + when};
    HDC dc = CreateDCW(nullptr, c.printer.c_str(), nullptr, nullptr);
    if (!dc) return GetLastError() ? GetLastError() : DWORD(ERROR_INVALID_PRINTER_NAME);
    const std::u16string document = u"Test Page";
    DOCINFOW doc{sizeof(DOCINFOW), document.c_str(), nullptr, nullptr, 0};
    DWORD rc = ERROR_SUCCESS;
    if (StartDocW(dc, &doc) <= 0) {
        rc = GetLastError() ? GetLastError() : DWORD(ERROR_PRINT_CANCELLED);
    } else {
        bool ok = StartPage(dc) > 0;
        const int dpi = GetDeviceCaps(dc, LOGPIXELSY);
        int y = dpi;
        for (const std::u16string& text : lines) {
            ok = ok && TextOutW(dc, dpi, y, text.c_str(), int(text.size()));
            y += dpi / 3;
        }
        ok = EndPage(dc) > 0 && ok;
        if (!ok) {
            rc = GetLastError() ? GetLastError() : DWORD(ERROR_PRINT_CANCELLED);
            AbortDoc(dc);
        } else if (EndDoc(dc) <= 0) {
            rc = GetLastError() ? GetLastError() : DWORD(ERROR_PRINT_CANCELLED);
        }
    }
    DeleteDC(dc);
    return rc;
}

}  // namespace

extern "C" __declspec(dllexport) DWORD WINAPI PrintUIEntryW(HWND hwnd, HINSTANCE hinst, LPCWSTR lpszCmdLine, UINT nCmdShow) {
    (void)hwnd;
    (void)hinst;
    (void)nCmdShow;
    const std::optional<Command> command = printui::readCommand(printui::splitCommandLine(lpszCmdLine ? lpszCmdLine : u""));
    DWORD rc = ERROR_INVALID_PARAMETER;
    switch (command ? command->action : Command::Action::None) {
        case Command::Action::InstallDriver: {
            const std::u16string environment = environmentOf(*command);
            rc = environment.empty() ? DWORD(ERROR_INVALID_ENVIRONMENT) : installDriver(*command, environment);
            break;
        }
        case Command::Action::InstallPrinter: rc = installPrinter(*command); break;
        case Command::Action::TestPage: rc = printTestPage(*command); break;
        case Command::Action::None: break;
    }
    // A person is told of a failure, unless the command asked for quiet.
    if (rc != ERROR_SUCCESS && (!command || !command->quiet)) {
        char code[16];
        std::snprintf(code, sizeof code, "0x%08x", unsigned(rc));
        std::u16string message = u"Operation could not be completed (error ";
        for (const char* c = code; *c; ++c) message.push_back(char16_t(*c));
        message += u").";
        WCHAR system[256] = {};
        if (FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, rc, 0, system, 256, nullptr))
            message += u" " + std::u16string(system);
        MessageBoxW(hwnd, message.c_str(), u"Printer User Interface", MB_OK | MB_ICONERROR);
    }
    SetLastError(rc);
    return rc;
}
