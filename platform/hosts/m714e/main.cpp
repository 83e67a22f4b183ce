// The suite's main job on the simulated machine, as far as the suite is built: it sets up the
// machine (registry, driver directory with the M714e's description, the M714e printer in the
// spooler), then walks the printing road's first steps — the printer's description is opened
// and read, and a device-mode setting is written and read back through modeaccess — and
// reports each step.
#include <windows.h>
#include <winspool.h>

#include <cstdio>
#include <string>

#include "ddd_access.h"
#include "drvdma.h"
#include "drvhelpers.h"
#include "win/plat.h"

namespace {

int failures = 0;

void report(bool ok, const char* step, const std::string& detail) {
    std::printf("  [%s] %s%s%s\n", ok ? " ok " : "FAIL", step, detail.empty() ? "" : ": ", detail.c_str());
    if (!ok) ++failures;
}

std::u16string moduleFolder() {
    WCHAR path[MAX_PATH];
    DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::u16string s(path, n);
    return s.substr(0, s.find_last_of(u'\\') + 1);
}

// Copies the compiled description from beside the program into the printer driver directory,
// where the spooler keeps a driver's data file.
void installDescription() {
    WCHAR folder[MAX_PATH] = {};
    DWORD needed = 0;
    GetPrinterDriverDirectoryW(nullptr, nullptr, 1, reinterpret_cast<LPBYTE>(folder), sizeof(folder), &needed);
    std::u16string dir = std::u16string(folder) + u"\\";
    std::u16string from = moduleFolder();
    bool ok = true;
    for (const char16_t* name : {u"M714E.DDD", u"M714ERES.DDD"})
        ok = CopyFileW((from + name).c_str(), (dir + name).c_str(), FALSE) && ok;
    report(ok, "driver description installed", plat::toUtf8(dir));
}

void registryStep() {
    HKEY key = nullptr;
    LONG rc = RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Corvane\\M714e", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                              &key, nullptr);
    if (rc == ERROR_SUCCESS) {
        const char16_t model[] = u"M714e";
        rc = RegSetValueExW(key, u"Model", 0, REG_SZ, reinterpret_cast<const BYTE*>(model), sizeof(model));
    }
    WCHAR back[32] = {};
    DWORD size = sizeof(back), type = 0;
    if (rc == ERROR_SUCCESS)
        rc = RegQueryValueExW(key, u"Model", nullptr, &type, reinterpret_cast<BYTE*>(back), &size);
    if (key) RegCloseKey(key);
    report(rc == ERROR_SUCCESS && type == REG_SZ, "registry HKLM\\SOFTWARE\\Corvane\\M714e", plat::toUtf8(back));
}

// The driver's model name as its description gives it: the spooler knows the driver by it.
constexpr const char16_t* kDriverName = u"Corvane M714e PCL XL";
constexpr const char16_t* kPrinterName = u"Corvane M714e";

// Installs the M714e's driver and printer in the simulated spooler (again on a machine that has
// them from an earlier run) and opens the printer.
HANDLE printerStep() {
    DRIVER_INFO_3W driver{};
    driver.cVersion = 3;
    driver.pName = const_cast<LPWSTR>(kDriverName);
    driver.pEnvironment = const_cast<LPWSTR>(u"Windows x64");
    driver.pDriverPath = const_cast<LPWSTR>(u"drvrender.dll");
    driver.pDataFile = const_cast<LPWSTR>(u"M714E.DDD");
    driver.pConfigFile = const_cast<LPWSTR>(u"drvui.dll");
    driver.pDependentFiles = const_cast<LPWSTR>(u"M714ERES.DDD\0modeaccess.dll\0");
    driver.pDefaultDataType = const_cast<LPWSTR>(u"RAW");
    bool ok = AddPrinterDriverW(nullptr, 3, reinterpret_cast<LPBYTE>(&driver)) != 0;
    report(ok, "printer driver added to the spooler", plat::toUtf8(kDriverName));
    if (!ok) return nullptr;

    PRINTER_INFO_2W info{};
    info.pPrinterName = const_cast<LPWSTR>(kPrinterName);
    info.pPortName = const_cast<LPWSTR>(u"FILE:");
    info.pDriverName = const_cast<LPWSTR>(kDriverName);
    info.pComment = const_cast<LPWSTR>(u"A4/Letter colour MFP");
    HANDLE printer = AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&info));
    DWORD error = printer ? 0 : GetLastError();
    if (!printer && error == ERROR_PRINTER_ALREADY_EXISTS) {
        PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
        if (!OpenPrinterW(const_cast<LPWSTR>(kPrinterName), &printer, &defaults)) printer = nullptr;
    }
    report(printer != nullptr, "printer added and opened",
           plat::toUtf8(kPrinterName) + (printer ? "" : ", error " + std::to_string(error)));
    return printer;
}

void descriptionStep(HANDLE printer) {
    DddHandle* handle = printer ? Ddd_Open(printer) : nullptr;
    if (!handle) {
        report(false, "driver description opened through the printer", plat::toUtf8(kPrinterName));
        return;
    }
    int err = 0;
    WCHAR* model = Ddd_GetHeaderName(handle, &err);
    std::string name = model ? plat::toUtf8(model) : std::string("(none)");
    if (model) GlobalFree(model);
    report(model != nullptr, "driver description opened through the printer",
           "model \"" + name + "\", format version " + std::to_string(Ddd_CurrentFormatVersion()));
    Ddd_Close(handle);
}

void settingsStep() {
    static DrvDevmode devmode{};
    static PrinterDataBlock printerData{};
    WORD value = 3;
    WORD rc = DrvDmaSetValue(0x101, &devmode, &printerData, 3, sizeof(value), &value);
    WORD kind = 0;
    INT32 size = sizeof(WORD);
    WORD back = 0;
    WORD rc2 = DrvDmaGetValue(0x101, &devmode, &printerData, &kind, &size, &back);
    report(rc == 0 && rc2 == 0 && back == value, "setting 0x101 written and read through modeaccess",
           "value " + std::to_string(back));
}

}  // namespace

int main() {
    std::printf("M714e suite, main job on the simulated machine at %s\n", plat::hostRoot().c_str());
    WCHAR computer[64];
    DWORD n = 64;
    GetComputerNameW(computer, &n);
    std::printf("  computer %s, ANSI code page %u\n", plat::toUtf8(computer).c_str(), GetACP());
    // What the spooler's load of a driver module does: the module attaches and binds modeaccess.
    Module_Attach(GetModuleHandleW(nullptr));
    registryStep();
    installDescription();
    HANDLE printer = printerStep();
    descriptionStep(printer);
    if (printer) ClosePrinter(printer);
    settingsStep();
    Module_Detach();
    std::printf("%s\n", failures ? "main job: some steps failed" : "main job: every step done");
    return failures ? 1 : 0;
}
