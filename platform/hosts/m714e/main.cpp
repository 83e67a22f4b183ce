// The suite's main job on the simulated machine, as far as the suite is built: it sets up the
// machine (registry, driver directory with the M714e's description, the M714e printer in the
// spooler), then walks the printing road's first steps — the printer's description is opened
// and read, and a device-mode setting is written and read back through modeaccess — and the
// scan road on a built-in sample page, and reports each step.
#include <windows.h>
#include <winspool.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "ddd_access.h"
#include "drvdma.h"
#include "drvhelpers.h"
#include "win/plat.h"

#include "BufferedFileOutputStorage.h"
#include "RstColorType.h"
#include "RstHeader.h"
#include "RstReadRaw.h"
#include "RstStatus.h"
#include "RstTransformColorTo.h"
#include "RstWrite.h"
#include "RstWriteBMP.h"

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

// The scan road on a built-in sample page: the page's rows in memory (lines
// padded to 4 bytes as the scanner delivers them) are read raw, converted to the output colour
// type and written as a 300 dpi BMP file through a buffered file storage.
bool scanPage(const char* name, int bits, int samples, const RstColorType* scanned, const RstColorType* target,
              const std::filesystem::path& folder) {
    constexpr uint32_t width = 240, height = 120;
    const int line = ((static_cast<int>(width) * bits * samples + 7) / 8 + 3) & ~3;
    std::vector<unsigned char> page(static_cast<size_t>(line) * height, 0);
    for (uint32_t y = 0; y < height; ++y) {
        unsigned char* row = page.data() + static_cast<size_t>(y) * line;
        for (uint32_t x = 0; x < width; ++x) {
            if (bits == 1) {
                // A checkerboard of 20-pixel squares: 1 is black in a bilevel scan.
                if (((x / 20) + (y / 20)) % 2) row[x / 8] |= static_cast<unsigned char>(0x80 >> (x % 8));
                continue;
            }
            for (int c = 0; c < samples; ++c)
                row[x * static_cast<uint32_t>(samples) + static_cast<uint32_t>(c)] =
                    static_cast<unsigned char>(c == 0 ? x * 255 / (width - 1) : c == 1 ? y * 255 / (height - 1) : 128);
        }
    }
    RstHeader header;
    header.width = width;
    header.height = height;
    header.bits_per_sample = bits;
    header.samples_per_pixel = samples;
    header.color_type = scanned;
    const std::filesystem::path file = folder / name;
    FILE* stream = std::fopen(file.c_str(), "wb");
    bool ok = stream != nullptr;
    if (ok) {
        BufferedFileOutputStorage out(stream);
        try {
            RstRead* reader = RstReadRawFromByteArray::create(page.data(), header, line, false, false);
            RstRead* converted = RstTransformColorTo::create(reader, target);
            RstWrite* writer = RstWriteBMP::create(converted, &out, 300, 300, false);
            while (writer->write() > 0) {
            }
            writer->release();
        } catch (const RstStatus&) {
            ok = false;
        }
        out.close();
        if (!ok) std::filesystem::remove(file);
    }
    report(ok, "sample page scanned to BMP", file.string());
    return ok;
}

void scanStep() {
    const std::filesystem::path folder = std::filesystem::path(plat::hostRoot()) / "scans";
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    scanPage("sample_bw.bmp", 1, 1, RstColorType::gray_reverse(), RstColorType::gray(), folder);
    scanPage("sample_gray.bmp", 8, 3, RstColorType::rgb(), RstColorType::gray(), folder);
    scanPage("sample_rgb.bmp", 8, 3, RstColorType::rgb(), RstColorType::rgb(), folder);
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
    scanStep();
    std::printf("%s\n", failures ? "main job: some steps failed" : "main job: every step done");
    return failures ? 1 : 0;
}
