// Printer drivers: installing a driver (its files copied from where the caller staged them into
// the driver's version folder) and answering what a printer's driver is.
#include <windows.h>
#include <winddiui.h>
#include <winspool.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "spool_handles.h"
#include "spool_store.h"

namespace plat::spool {

namespace {

struct DriverFacts {
    std::u16string name, driver, data, config, help, monitor, datatype;
    std::vector<std::u16string> dependents;
    DWORD version = kDriverVersion;
    // Level 6's.
    std::vector<std::u16string> previousNames;
    FILETIME date{0, 0};
    DWORDLONG driverVersion = 0;
    std::u16string manufacturer, url, hardwareId, provider;
};

// An 8-byte value of the driver's key (its date or version), zero when absent.
template <typename T>
T readEight(HKEY key, LPCWSTR value) {
    T out{};
    DWORD type = 0, size = sizeof out;
    if (RegQueryValueExW(key, value, nullptr, &type, reinterpret_cast<LPBYTE>(&out), &size) != ERROR_SUCCESS ||
        type != REG_BINARY || size != sizeof out)
        return T{};
    return out;
}

bool writeEight(HKEY key, LPCWSTR value, const void* bytes) {
    return RegSetValueExW(key, value, 0, REG_BINARY, static_cast<const BYTE*>(bytes), 8) == ERROR_SUCCESS;
}

std::u16string inDriverDirectory(const std::u16string& file) {
    return file.empty() ? file : std::u16string(kDriverDirectory) + u"\\" + file;
}

std::optional<DriverFacts> readDriver(const std::u16string& name) {
    HKEY key = openKey(std::u16string(kDriversKey) + u"\\" + name, false);
    if (!key) return std::nullopt;
    DriverFacts f;
    f.name = name;
    f.version = readDword(key, u"Version", kDriverVersion);
    f.driver = readString(key, u"Driver").value_or(u"");
    f.data = readString(key, u"Data File").value_or(u"");
    f.config = readString(key, u"Configuration File").value_or(u"");
    f.help = readString(key, u"Help File").value_or(u"");
    f.monitor = readString(key, u"Monitor").value_or(u"");
    f.datatype = readString(key, u"Datatype").value_or(u"");
    f.dependents = readMultiString(key, u"Dependent Files");
    f.previousNames = readMultiString(key, u"Previous Names");
    f.date = readEight<FILETIME>(key, u"DriverDate");
    f.driverVersion = readEight<DWORDLONG>(key, u"DriverVersion");
    f.manufacturer = readString(key, u"Manufacturer").value_or(u"");
    f.url = readString(key, u"OEM URL").value_or(u"");
    f.hardwareId = readString(key, u"HardwareID").value_or(u"");
    f.provider = readString(key, u"Provider").value_or(u"");
    RegCloseKey(key);
    return f;
}

bool sameContent(const std::filesystem::path& a, const std::filesystem::path& b) {
    std::error_code ec;
    const auto size = std::filesystem::file_size(a, ec);
    if (ec || !std::filesystem::is_regular_file(b, ec) || std::filesystem::file_size(b, ec) != size || ec) return false;
    std::ifstream x(a, std::ios::binary), y(b, std::ios::binary);
    const std::string one{std::istreambuf_iterator<char>(x), {}}, two{std::istreambuf_iterator<char>(y), {}};
    return one.size() == size && one == two;
}

// Copies a driver file into the version folder: from the path given, or for a bare name from
// the staging folder. A file that is only in the version folder already stays as it is. Each
// copy is flushed; the folder's new names are flushed once all are in (syncFolderOf), before
// the driver's entry names them.
bool installFile(const WCHAR* given) {
    if (!given || !*given) return true;
    std::u16string name = fileName(given);
    std::u16string source = name.size() == plat::wlen(given) ? std::u16string(kDriverStagingDirectory) + u"\\" + name
                                                             : std::u16string(given);
    std::u16string target = inDriverDirectory(name);
    if (GetFileAttributesW(source.c_str()) == INVALID_FILE_ATTRIBUTES) return true;
    // A file the version folder already holds as it is needs no copy: adding the driver again
    // while another process reads that file would otherwise be refused as a sharing violation.
    if (sameContent(plat::hostPath(source), plat::hostPath(target))) return true;
    return plat::copyFileLeavingFolderUnsynced(source.c_str(), target.c_str(), FALSE) != FALSE;
}

}  // namespace

bool driverExists(LPCWSTR name) {
    if (!validName(name)) return false;
    HKEY key = openKey(std::u16string(kDriversKey) + u"\\" + name, false);
    if (key) RegCloseKey(key);
    return key != nullptr;
}

}  // namespace plat::spool

using namespace plat::spool;

extern "C" {

WINBASEAPI BOOL WINAPI AddPrinterDriverExW(LPWSTR pName, DWORD Level, LPBYTE pDriverInfo, DWORD dwFileCopyFlags) {
    (void)dwFileCopyFlags;
    if (!localServer(pName)) {
        SetLastError(ERROR_INVALID_NAME);
        return FALSE;
    }
    // Installing a driver loads code for every user: an elevated administrator's work only.
    if (!plat::hostUserIsAdministrator()) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    if (Level != 3 && Level != 6) {
        SetLastError(ERROR_INVALID_LEVEL);
        return FALSE;
    }
    auto* info = reinterpret_cast<DRIVER_INFO_3W*>(pDriverInfo);
    const DRIVER_INFO_6W* six = Level == 6 ? reinterpret_cast<DRIVER_INFO_6W*>(pDriverInfo) : nullptr;
    if (!info || !info->pDriverPath || !info->pDataFile || !info->pConfigFile ||
        (info->cVersion != kDriverVersion)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (!validName(info->pName)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (!knownEnvironment(info->pEnvironment)) {
        SetLastError(ERROR_INVALID_ENVIRONMENT);
        return FALSE;
    }
    bool copied = installFile(info->pDriverPath) && installFile(info->pDataFile) && installFile(info->pConfigFile) &&
                  installFile(info->pHelpFile);
    for (const WCHAR* p = info->pDependentFiles; copied && p && *p; p += plat::wlen(p) + 1) copied = installFile(p);
    plat::syncFolderOf(kDriverDirectory);
    if (!copied) return FALSE;  // CopyFileW said why
    const bool addedAgain = driverExists(info->pName);
    LSTATUS rc = ERROR_SUCCESS;
    HKEY key = openKey(std::u16string(kDriversKey) + u"\\" + info->pName, true, &rc);
    if (!key) {
        SetLastError(DWORD(rc));
        return FALSE;
    }
    // Only the file names are kept: the files live in the driver directory, which the answers
    // put in front of them.
    std::u16string dependents;
    for (const WCHAR* p = info->pDependentFiles; p && *p; p += plat::wlen(p) + 1) {
        dependents += fileName(p);
        dependents.push_back(u'\0');
    }
    dependents.push_back(u'\0');
    bool ok = writeDword(key, u"Version", info->cVersion) &&
              writeString(key, u"Driver", fileName(info->pDriverPath).c_str()) &&
              writeString(key, u"Data File", fileName(info->pDataFile).c_str()) &&
              writeString(key, u"Configuration File", fileName(info->pConfigFile).c_str()) &&
              writeString(key, u"Help File", fileName(info->pHelpFile).c_str()) &&
              writeString(key, u"Monitor", info->pMonitorName) &&
              writeString(key, u"Datatype", info->pDefaultDataType) &&
              writeMultiString(key, u"Dependent Files", dependents.c_str());
    // Level 3 of a driver installed before at level 6 leaves it without the level-6 facts.
    static const WCHAR kNoNames[2] = {0, 0};
    const FILETIME noDate{0, 0};
    const DWORDLONG noVersion = 0;
    ok = ok && writeMultiString(key, u"Previous Names", six && six->pszzPreviousNames ? six->pszzPreviousNames : kNoNames) &&
         writeEight(key, u"DriverDate", six ? &six->ftDriverDate : &noDate) &&
         writeEight(key, u"DriverVersion", six ? &six->dwlDriverVersion : &noVersion) &&
         writeString(key, u"Manufacturer", six ? six->pszMfgName : nullptr) &&
         writeString(key, u"OEM URL", six ? six->pszOEMUrl : nullptr) &&
         writeString(key, u"HardwareID", six ? six->pszHardwareID : nullptr) &&
         writeString(key, u"Provider", six ? six->pszProvider : nullptr);
    RegCloseKey(key);
    if (!storedOrFail(ok)) return FALSE;
    // A driver added again upgrades the printers that use it.
    if (addedAgain) upgradeDriverPrinters(info->pName);
    // Its configuration module learns of its driver, with the paths the spooler keeps; its answer
    // changes nothing, a driver once added stays.
    if (std::optional<DriverFacts> added = readDriver(info->pName)) {
        const std::u16string driver = inDriverDirectory(added->driver), data = inDriverDirectory(added->data),
                             config = inDriverDirectory(added->config), help = inDriverDirectory(added->help);
        std::u16string dependents;
        for (const auto& d : added->dependents) dependents += inDriverDirectory(d) + u'\0';
        dependents.push_back(u'\0');
        DRIVER_INFO_3W three{added->version, added->name.data(), const_cast<LPWSTR>(kEnvironment),
                             const_cast<LPWSTR>(driver.c_str()), const_cast<LPWSTR>(data.c_str()),
                             const_cast<LPWSTR>(config.c_str()), const_cast<LPWSTR>(help.c_str()), dependents.data(),
                             added->monitor.data(), added->datatype.data()};
        (void)sendDriverEvent(config, DRIVER_EVENT_INITIALIZE, 3, reinterpret_cast<LPBYTE>(&three));
    }
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}

WINBASEAPI BOOL WINAPI AddPrinterDriverW(LPWSTR pName, DWORD Level, LPBYTE pDriverInfo) {
    return AddPrinterDriverExW(pName, Level, pDriverInfo, APD_COPY_NEW_FILES);
}

WINBASEAPI BOOL WINAPI GetPrinterDriverW(HANDLE hPrinter, LPWSTR pEnvironment, DWORD Level, LPBYTE pDriverInfo,
                                         DWORD cbBuf, LPDWORD pcbNeeded) {
    auto printer = printerFromHandle(hPrinter);
    if (!printer) return FALSE;
    if (!pcbNeeded) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (!knownEnvironment(pEnvironment)) {
        SetLastError(ERROR_INVALID_ENVIRONMENT);
        return FALSE;
    }
    if ((Level < 1 || Level > 3) && Level != 6) {
        SetLastError(ERROR_INVALID_LEVEL);
        return FALSE;
    }
    HKEY key = openPrinterKey(*printer);
    if (!key) return FALSE;
    std::u16string driverName = readString(key, u"Printer Driver").value_or(u"");
    RegCloseKey(key);
    std::optional<DriverFacts> f = readDriver(driverName);
    if (!f) {
        SetLastError(ERROR_UNKNOWN_PRINTER_DRIVER);
        return FALSE;
    }
    const std::u16string environment = kEnvironment;
    const std::u16string driver = inDriverDirectory(f->driver), data = inDriverDirectory(f->data),
                         config = inDriverDirectory(f->config), help = inDriverDirectory(f->help);
    std::u16string dependents;
    for (const auto& d : f->dependents) {
        dependents += inDriverDirectory(d);
        dependents.push_back(u'\0');
    }  // the packer adds the final terminator

    std::u16string previous;
    for (const auto& n : f->previousNames) {
        previous += n;
        previous.push_back(u'\0');
    }
    Packer packer(Level == 1 ? sizeof(DRIVER_INFO_1W) : Level == 2 ? sizeof(DRIVER_INFO_2W)
                  : Level == 3 ? sizeof(DRIVER_INFO_3W) : sizeof(DRIVER_INFO_6W));
    packer.add(&f->name);
    if (Level >= 2)
        for (const std::u16string* s : std::initializer_list<const std::u16string*>{&environment, &driver, &data, &config}) packer.add(s);
    if (Level >= 3)
        for (const std::u16string* s : std::initializer_list<const std::u16string*>{&help, &dependents, &f->monitor, &f->datatype}) packer.add(s);
    if (Level == 6)
        for (const std::u16string* s : std::initializer_list<const std::u16string*>{&previous, &f->manufacturer, &f->url, &f->hardwareId, &f->provider}) packer.add(s);
    if (!fitsOrFail(packer.needed(), pDriverInfo, cbBuf, pcbNeeded)) return FALSE;
    std::vector<LPWSTR> at = packer.write(pDriverInfo);
    if (Level == 1) {
        DRIVER_INFO_1W info{at[0]};
        std::memcpy(pDriverInfo, &info, sizeof(info));
    } else if (Level == 2) {
        DRIVER_INFO_2W info{f->version, at[0], at[1], at[2], at[3], at[4]};
        std::memcpy(pDriverInfo, &info, sizeof(info));
    } else if (Level == 3) {
        DRIVER_INFO_3W info{f->version, at[0], at[1], at[2], at[3], at[4], at[5], at[6], at[7], at[8]};
        std::memcpy(pDriverInfo, &info, sizeof(info));
    } else {
        DRIVER_INFO_6W info{f->version, at[0], at[1], at[2], at[3], at[4], at[5], at[6], at[7], at[8], at[9],
                            f->date,    f->driverVersion, at[10], at[11], at[12], at[13]};
        std::memcpy(pDriverInfo, &info, sizeof(info));
    }
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}

WINBASEAPI BOOL WINAPI GetPrinterDriverDirectoryW(LPWSTR pName, LPWSTR pEnvironment, DWORD Level,
                                                  LPBYTE pDriverDirectory, DWORD cbBuf, LPDWORD pcbNeeded) {
    if (!machineLevelOneRequest(pName, pEnvironment, Level)) return FALSE;
    if (!pcbNeeded) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    DWORD needed = DWORD((plat::wlen(kDriverStagingDirectory) + 1) * sizeof(WCHAR));
    if (!fitsOrFail(needed, pDriverDirectory, cbBuf, pcbNeeded)) return FALSE;
    std::memcpy(pDriverDirectory, kDriverStagingDirectory, needed);
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}

}  // extern "C"
