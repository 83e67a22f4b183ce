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
#include <utility>
#include <vector>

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
    return file.empty() ? file : driverDirectory() + u"\\" + file;
}

std::optional<DriverFacts> readDriver(const std::u16string& name) {
    HKEY key = openKey(driversKey() + u"\\" + name, false);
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

// Where a driver file is copied from into the version folder: the path given, or for a bare
// name the staging folder. Nothing when the source is not there, or when the version folder
// holds the file as it is already: adding the driver again while another process reads that
// file would otherwise be refused as a sharing violation.
void planCopy(const WCHAR* given, std::vector<std::pair<std::u16string, std::u16string>>& copies) {
    if (!given || !*given) return;
    std::u16string name = fileName(given);
    std::u16string source = name.size() == plat::wlen(given) ? driverStagingDirectory() + u"\\" + name
                                                             : std::u16string(given);
    std::u16string target = inDriverDirectory(name);
    if (GetFileAttributesW(source.c_str()) == INVALID_FILE_ATTRIBUTES) return;
    for (const auto& planned : copies)
        if (_wcsicmp(planned.second.c_str(), target.c_str()) == 0) return;
    if (sameContent(plat::hostPath(source), plat::hostPath(target))) return;
    copies.emplace_back(std::move(source), std::move(target));
}

// A driver's answer texts as the calls hand them out: the files with the driver directory in
// front, the lists in their NUL-separated form (the packer adds the final terminator).
struct DriverAnswer {
    DriverFacts f;
    std::u16string environment = localEnvironment(), driver, data, config, help, dependents, previous;
};

DriverAnswer answerOf(DriverFacts f) {
    DriverAnswer a;
    a.driver = inDriverDirectory(f.driver);
    a.data = inDriverDirectory(f.data);
    a.config = inDriverDirectory(f.config);
    a.help = inDriverDirectory(f.help);
    for (const auto& d : f.dependents) a.dependents += inDriverDirectory(d) + u'\0';
    for (const auto& n : f.previousNames) a.previous += n + u'\0';
    a.f = std::move(f);
    return a;
}

bool driverLevelKnown(DWORD level) { return (level >= 1 && level <= 3) || level == 6; }

size_t driverInfoSize(DWORD level) {
    return level == 1 ? sizeof(DRIVER_INFO_1W) : level == 2 ? sizeof(DRIVER_INFO_2W)
                     : level == 3 ? sizeof(DRIVER_INFO_3W) : sizeof(DRIVER_INFO_6W);
}

// How many strings a level holds, in the order addTexts adds them.
size_t driverTextCount(DWORD level) { return level == 1 ? 1 : level == 2 ? 5 : level == 3 ? 9 : 14; }

void addTexts(Packer& packer, const DriverAnswer& a, DWORD level) {
    packer.add(&a.f.name);
    if (level >= 2)
        for (const std::u16string* s : {&a.environment, &a.driver, &a.data, &a.config}) packer.add(s);
    if (level >= 3)
        for (const std::u16string* s : {&a.help, &a.dependents, &a.f.monitor, &a.f.datatype}) packer.add(s);
    if (level == 6)
        for (const std::u16string* s : {&a.previous, &a.f.manufacturer, &a.f.url, &a.f.hardwareId, &a.f.provider})
            packer.add(s);
}

// The level's structure, its string pointers `at` (driverTextCount of them), copied to `out`.
void writeInfo(BYTE* out, const DriverAnswer& a, DWORD level, const LPWSTR* at) {
    const DWORD version = a.f.version;
    if (level == 1) {
        const DRIVER_INFO_1W info{at[0]};
        std::memcpy(out, &info, sizeof(info));
    } else if (level == 2) {
        const DRIVER_INFO_2W info{version, at[0], at[1], at[2], at[3], at[4]};
        std::memcpy(out, &info, sizeof(info));
    } else if (level == 3) {
        const DRIVER_INFO_3W info{version, at[0], at[1], at[2], at[3], at[4], at[5], at[6], at[7], at[8]};
        std::memcpy(out, &info, sizeof(info));
    } else {
        const DRIVER_INFO_6W info{version, at[0], at[1],  at[2],  at[3],  at[4],  at[5],  at[6],  at[7],
                                  at[8],   at[9], a.f.date, a.f.driverVersion, at[10], at[11], at[12], at[13]};
        std::memcpy(out, &info, sizeof(info));
    }
}

// Environments Windows knows that this machine's spooler holds no drivers for.
bool environmentWithoutDrivers(LPCWSTR environment) {
    for (const char16_t* other : {otherEnvironment(), u"Windows IA64", u"Windows ARM64", u"Windows 4.0"})
        if (_wcsicmp(environment, other) == 0) return true;
    return false;
}

}  // namespace

bool driverExists(LPCWSTR name) {
    if (!validName(name)) return false;
    HKEY key = openKey(driversKey() + u"\\" + name, false);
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
    // The files are copied together, each flushed, and the folder's new names flushed once all
    // are in, before the driver's entry names them.
    std::vector<std::pair<std::u16string, std::u16string>> copies;
    for (const WCHAR* file : {info->pDriverPath, info->pDataFile, info->pConfigFile, info->pHelpFile}) planCopy(file, copies);
    for (const WCHAR* p = info->pDependentFiles; p && *p; p += plat::wlen(p) + 1) planCopy(p, copies);
    const bool copied = copies.empty() || plat::copyFilesFlushedTogether(copies);
    plat::syncFolderOf(driverDirectory().c_str());
    if (!copied) return FALSE;  // the copy said why
    const bool addedAgain = driverExists(info->pName);
    LSTATUS rc = ERROR_SUCCESS;
    HKEY key = openKey(driversKey() + u"\\" + info->pName, true, &rc);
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
        DRIVER_INFO_3W three{added->version, added->name.data(), const_cast<LPWSTR>(localEnvironment()),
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
    if (!driverLevelKnown(Level)) {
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
    const DriverAnswer answer = answerOf(std::move(*f));
    Packer packer(driverInfoSize(Level));
    addTexts(packer, answer, Level);
    if (!fitsOrFail(packer.needed(), pDriverInfo, cbBuf, pcbNeeded)) return FALSE;
    const std::vector<LPWSTR> at = packer.write(pDriverInfo);
    writeInfo(pDriverInfo, answer, Level, at.data());
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}

WINBASEAPI BOOL WINAPI EnumPrinterDriversW(LPWSTR pName, LPWSTR pEnvironment, DWORD Level, LPBYTE pDriverInfo,
                                           DWORD cbBuf, LPDWORD pcbNeeded, LPDWORD pcReturned) {
    if (!pcbNeeded || !pcReturned) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    *pcReturned = 0;
    if (!localServer(pName)) {
        SetLastError(ERROR_INVALID_NAME);
        return FALSE;
    }
    const bool all = pEnvironment && _wcsicmp(pEnvironment, u"all") == 0;
    const bool none = pEnvironment && environmentWithoutDrivers(pEnvironment);
    if (!all && !none && !knownEnvironment(pEnvironment)) {
        SetLastError(ERROR_INVALID_ENVIRONMENT);
        return FALSE;
    }
    if (!driverLevelKnown(Level)) {
        SetLastError(ERROR_INVALID_LEVEL);
        return FALSE;
    }
    std::vector<DriverAnswer> answers;
    if (!none) {
        HKEY drivers = openKey(driversKey(), false);
        for (DWORD i = 0; drivers; ++i) {
            WCHAR name[256];
            DWORD units = 256;
            if (RegEnumKeyExW(drivers, i, name, &units, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
            // A driver whose key went between the listing and the reading is not listed.
            if (std::optional<DriverFacts> f = readDriver(std::u16string(name, units))) answers.push_back(answerOf(std::move(*f)));
        }
        if (drivers) RegCloseKey(drivers);
    }
    const size_t fixed = driverInfoSize(Level), texts = driverTextCount(Level);
    Packer packer(answers.size() * fixed);
    for (const DriverAnswer& a : answers) addTexts(packer, a, Level);
    if (!fitsOrFail(packer.needed(), pDriverInfo, cbBuf, pcbNeeded)) return FALSE;
    const std::vector<LPWSTR> at = packer.write(pDriverInfo);
    for (size_t i = 0; i < answers.size(); ++i) writeInfo(pDriverInfo + i * fixed, answers[i], Level, at.data() + i * texts);
    *pcReturned = DWORD(answers.size());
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
    const std::u16string staging = driverStagingDirectory();
    DWORD needed = DWORD((staging.size() + 1) * sizeof(WCHAR));
    if (!fitsOrFail(needed, pDriverDirectory, cbBuf, pcbNeeded)) return FALSE;
    std::memcpy(pDriverDirectory, staging.c_str(), needed);
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}

}  // extern "C"
