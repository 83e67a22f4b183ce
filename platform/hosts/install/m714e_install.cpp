// The M714e's driver and printer on the simulated machine.
#include "m714e_install.h"

#include <icm.h>
#include <winspool.h>

#include <lcms2.h>

#include <filesystem>
#include <cstdio>
#include <string>

#include "win/plat.h"
#include "win/plat_whole_file.h"

namespace m714e::hosts {

namespace {

std::u16string programFolder() {
    WCHAR path[MAX_PATH];
    DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::u16string s(path, n);
    return s.substr(0, s.find_last_of(u'\\') + 1);
}

// The whole content of a file; false when it cannot be read.
bool readWhole(const std::u16string& path, std::string* out) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    out->clear();
    char chunk[65536];
    DWORD got = 0;
    bool ok = true;
    while ((ok = ReadFile(file, chunk, sizeof chunk, &got, nullptr) != FALSE) && got) out->append(chunk, got);
    CloseHandle(file);
    return ok;
}

// A staged file that already holds what would be copied stays as it is: another process of
// the machine may have it open, and copying over it would be refused.
bool alreadyStaged(const std::u16string& from, const std::u16string& to) {
    std::string a, b;
    return readWhole(from, &a) && readWhole(to, &b) && a == b;
}

}  // namespace

bool stageDescription() {
    WCHAR folder[MAX_PATH] = {};
    DWORD needed = 0;
    if (!GetPrinterDriverDirectoryW(nullptr, nullptr, 1, reinterpret_cast<LPBYTE>(folder), sizeof(folder), &needed))
        return false;
    const std::u16string from = programFolder(), to = std::u16string(folder) + u"\\";
    for (const char16_t* name : {u"M714E.DDD", u"M714ERES.DDD", u"M714E.TBL"})
        if (!alreadyStaged(from + name, to + name) && !CopyFileW((from + name).c_str(), (to + name).c_str(), FALSE))
            return false;
    return true;
}

bool stageDriverModules() {
    WCHAR folder[MAX_PATH] = {};
    DWORD needed = 0;
    if (!GetPrinterDriverDirectoryW(nullptr, nullptr, 1, reinterpret_cast<LPBYTE>(folder), sizeof(folder), &needed))
        return false;
    // Modules are named as the platform's loader finds them (X.dll is X.so), so they go
    // straight into the driver's version folder, where the spooler would have copied them.
    const std::u16string version = std::u16string(folder) + u"\\3";
    CreateDirectoryW(version.c_str(), nullptr);
    const std::u16string from = programFolder(), to = version + u"\\";
    for (const char16_t* name :
         {u"drvrender.so", u"drvui.so", u"modeaccess.so", u"modeaccess32.so", u"pelmorir.so", u"ownerstamp.so"})
        if (!alreadyStaged(from + name, to + name) && !CopyFileW((from + name).c_str(), (to + name).c_str(), FALSE))
            return false;
    // The device's status monitor goes beside the driver when it was built (bidiwatch.exe, the
    // program file "bidiwatch" here); a driver without it warns when it cannot start it.
    const std::u16string monitor = u"bidiwatch";
    if (GetFileAttributesW((from + monitor).c_str()) != INVALID_FILE_ATTRIBUTES && !alreadyStaged(from + monitor, to + monitor) &&
        !CopyFileW((from + monitor).c_str(), (to + monitor).c_str(), FALSE))
        return false;
    return true;
}

// The colour directory's sRGB profile and the scanner's, both made by lcms2, each written whole
// and owner-only from its creation; a profile already there stays.
bool stageColourProfiles() {
    WCHAR directory[MAX_PATH] = {};
    DWORD size = sizeof directory;
    if (!GetColorDirectoryW(nullptr, directory, &size)) return false;
    const std::filesystem::path folder = plat::hostPath(directory);
    std::error_code ec;
    plat::createOwnerDirectories(folder, ec);
    if (ec) return false;
    for (const char* name : {"sRGB Color Space Profile.icm", "Corvane M714e.icm"}) {
        const std::filesystem::path file = folder / name;
        if (std::filesystem::exists(file)) continue;
        cmsHPROFILE profile = cmsCreate_sRGBProfile();
        cmsUInt32Number n = 0;
        std::string bytes;
        if (profile && cmsSaveProfileToMem(profile, nullptr, &n) && n) {
            bytes.resize(n);
            if (!cmsSaveProfileToMem(profile, bytes.data(), &n)) bytes.clear();
        }
        if (profile) cmsCloseProfile(profile);
        if (bytes.empty()) return false;
        // Made owner-only from its first byte and put in place whole, one process at a time
        // (they share the file's temporary name); another may have put it there meanwhile.
        HANDLE turn = CreateMutexW(nullptr, FALSE, u"M714eStageColourProfiles");
        if (turn) (void)WaitForSingleObject(turn, INFINITE);
        const bool staged = std::filesystem::exists(file) || plat::writeOwnerFileWhole(file, bytes);
        if (turn) {
            ReleaseMutex(turn);
            CloseHandle(turn);
        }
        if (!staged) return false;
    }
    return true;
}

bool stageFonts() {
    const std::filesystem::path folder = plat::hostPath(u"C:\\Windows\\Fonts");
    std::error_code ec;
    plat::createOwnerDirectories(folder, ec);
    if (ec) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return false;
    }
    for (const char16_t* name : {u"DejaVuSans.ttf", u"DejaVuSans-Bold.ttf"}) {
        // Copied as Windows copies a file: owner-only from its creation and put in place whole,
        // so the engine never sees half a font; one already there (another run's) stays.
        const std::u16string from = std::u16string(u"Z:\\usr\\share\\fonts\\truetype\\dejavu\\") + name;
        const std::u16string to = std::u16string(u"C:\\Windows\\Fonts\\") + name;
        if (!CopyFileW(from.c_str(), to.c_str(), TRUE) && GetLastError() != ERROR_FILE_EXISTS) return false;
    }
    return true;
}

bool stageScanner() {
    WCHAR windows[MAX_PATH] = {};
    const UINT n = GetWindowsDirectoryW(windows, MAX_PATH);
    if (n == 0 || n >= MAX_PATH) return false;
    const std::u16string tree = std::u16string(windows) + u"\\twain_32", folder = tree + u"\\Corvane M714e";
    CreateDirectoryW(tree.c_str(), nullptr);
    CreateDirectoryW(folder.c_str(), nullptr);
    // The language library is named after the source, which derives its name from its own.
    const struct {
        const char16_t* built;
        const char16_t* installed;
    } files[] = {
        {u"twainsource.so", u"twainsource.ds"}, {u"imgfilter.so", u"imgfilter.so"},
        {u"imgenhance.so", u"tonefix.so"},       {u"devtunnel.so", u"devtunnel.so"},
        {u"twainsource_texts.so", u"twainsource.so"},
    };
    const std::u16string from = programFolder(), to = folder + u"\\";
    for (const auto& f : files)
        if (!alreadyStaged(from + f.built, to + f.installed) &&
            !CopyFileW((from + f.built).c_str(), (to + f.installed).c_str(), FALSE))
            return false;
    return stageColourProfiles() && stageFonts();
}

namespace {

// A value written unless one is there already.
bool keepOrSet(HKEY key, const char16_t* name, DWORD type, const void* data, DWORD size) {
    if (RegQueryValueExW(key, name, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS) return true;
    const LSTATUS rc = RegSetValueExW(key, name, 0, type, static_cast<const BYTE*>(data), size);
    if (rc != ERROR_SUCCESS) SetLastError(DWORD(rc));
    return rc == ERROR_SUCCESS;
}

bool setText(HKEY key, const char16_t* name, const std::u16string& text, bool keep) {
    const DWORD size = DWORD((text.size() + 1) * sizeof(char16_t));
    if (keep) return keepOrSet(key, name, REG_SZ, text.c_str(), size);
    const LSTATUS rc = RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()), size);
    if (rc != ERROR_SUCCESS) SetLastError(DWORD(rc));
    return rc == ERROR_SUCCESS;
}

// The device's button events 1-20 and the scan-image event, each tied to the scan-button
// application under its display name; a tie already there is kept, so a user's stays.
bool tieScanEvents() {
    for (int n = 1; n <= 21; ++n) {
        char name[16], guid[40];
        if (n <= 20) {
            // The button's number goes into the GUID's second group as two decimal digits.
            std::snprintf(name, sizeof name, "Button%d", n);
            std::snprintf(guid, sizeof guid, "{38B94A1D-%04X-420B-3ADB-E9C003DD4049}", 0x5D80 + (n / 10) * 16 + n % 10);
        } else {
            std::snprintf(name, sizeof name, "ScanImage");
            std::snprintf(guid, sizeof guid, "{A6C5A715-8C6E-11D2-977A-0000F87A926F}");
        }
        const std::u16string path = std::u16string(kWiaDeviceKey) + u"\\Events\\" + plat::fromUtf8(name);
        HKEY key = nullptr;
        const LSTATUS rc = RegCreateKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr);
        if (rc != ERROR_SUCCESS) {
            SetLastError(DWORD(rc));
            return false;
        }
        const bool ok = setText(key, u"GUID", plat::fromUtf8(guid), true) &&
                        setText(key, u"LaunchApplications", kScanButtonApplication, true);
        RegCloseKey(key);
        if (!ok) return false;
    }
    return true;
}

}  // namespace

bool installWiaDevice() {
    HKEY server = nullptr, device = nullptr, data = nullptr;
    LSTATUS rc = RegCreateKeyExW(HKEY_CLASSES_ROOT, u"CLSID\\{23ADD7A4-F359-4150-8D34-98CE55882700}\\InprocServer32", 0,
                                 nullptr, 0, KEY_ALL_ACCESS, nullptr, &server, nullptr);
    if (rc == ERROR_SUCCESS) {
        const bool ok = setText(server, nullptr, programFolder() + u"wiascan.dll", false);
        RegCloseKey(server);
        if (!ok) return false;
        rc = RegCreateKeyExW(HKEY_LOCAL_MACHINE, kWiaDeviceKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &device, nullptr);
    }
    if (rc == ERROR_SUCCESS) {
        rc = RegCreateKeyExW(device, u"DeviceData", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &data, nullptr);
        RegCloseKey(device);
    }
    if (rc != ERROR_SUCCESS) {
        SetLastError(DWORD(rc));
        return false;
    }
    const bool ok = setText(data, u"PrivateICM", u"Corvane M714e.icm", true) && setText(data, u"MaxRequestBytes", u"65534", true) &&
                    setText(data, u"MonocromeScanMode", u"1", true) && setText(data, u"HardwareGrayscale", u"false", true) &&
                    setText(data, u"MonoBitReverse", u"true", true) && setText(data, u"Convert to sRGB", u"true", true);
    RegCloseKey(data);
    return ok && tieScanEvents();
}

bool registerAddressBook() {
    // The key and value names are the resource module's, as the driver reads them.
    HMODULE texts = LoadLibraryW((programFolder() + u"pelmorir.dll").c_str());
    if (!texts) return false;
    WCHAR keyText[MAX_PATH] = {}, valueName[MAX_PATH] = {};
    const bool named = LoadStringW(texts, 4661, keyText, MAX_PATH) > 0 && LoadStringW(texts, 4660, valueName, MAX_PATH) > 0;
    FreeLibrary(texts);
    if (!named) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return false;
    }
    HKEY key = nullptr;
    const std::u16string path = std::u16string(keyText) + u"M714ERES";
    const LSTATUS rc = RegCreateKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr);
    if (rc != ERROR_SUCCESS) {
        SetLastError(DWORD(rc));
        return false;
    }
    const bool ok = setText(key, valueName, programFolder() + u"bookport.dll", false);
    RegCloseKey(key);
    return ok;
}

bool addDriver() {
    DRIVER_INFO_3W driver{};
    driver.cVersion = 3;
    driver.pName = const_cast<LPWSTR>(kDriverName);
    driver.pEnvironment = const_cast<LPWSTR>(u"Windows x64");
    driver.pDriverPath = const_cast<LPWSTR>(u"drvrender.dll");
    driver.pDataFile = const_cast<LPWSTR>(u"M714E.DDD");
    driver.pConfigFile = const_cast<LPWSTR>(u"drvui.dll");
    // The profile file names, for 32-bit programs, the modeaccess of their own build.
    driver.pDependentFiles =
        const_cast<LPWSTR>(u"M714ERES.DDD\0modeaccess.dll\0pelmorir.dll\0M714E.TBL\0modeaccess32.dll\0");
    driver.pDefaultDataType = const_cast<LPWSTR>(u"RAW");
    return AddPrinterDriverW(nullptr, 3, reinterpret_cast<LPBYTE>(&driver)) != 0;
}

HANDLE addPrinter(const std::u16string& name, const char16_t* comment, bool openExisting) {
    PRINTER_INFO_2W info{};
    info.pPrinterName = const_cast<LPWSTR>(name.c_str());
    info.pPortName = const_cast<LPWSTR>(u"FILE:");
    info.pDriverName = const_cast<LPWSTR>(kDriverName);
    info.pComment = const_cast<LPWSTR>(comment);
    HANDLE printer = AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&info));
    if (printer || !openExisting || GetLastError() != ERROR_PRINTER_ALREADY_EXISTS) return printer;
    PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
    return OpenPrinterW(const_cast<LPWSTR>(name.c_str()), &printer, &defaults) ? printer : nullptr;
}

}  // namespace m714e::hosts
