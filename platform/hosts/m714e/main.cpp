// The suite's main job on the simulated machine, as far as the suite is built: it sets up the
// machine (registry, driver directory with the M714e's description, the M714e printer in the
// spooler), then walks the printing road — the printer's description is opened and read, a
// device-mode setting goes through modeaccess, the printer's data and the user's settings are
// stored and read back, an application's device mode comes through DocumentPropertiesW, the
// papers are matched to the spooler's forms, and a two-page document is printed through the
// engine into drvrender — then runs the scan road, m714e-scan, whose buttons write their scan
// files through scandock, and writes one scanned page once more as a linearised PDF file. Each
// step is reported; any failure makes the exit status 1.
#include <windows.h>
#include <wingdi.h>
#include <winspool.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "sample_page.h"
#include "host_errors.h"
#include "m714e_install.h"
#include "win/plat.h"
#include "win/version.h"

// The records of bookport's interface the address book road passes, laid out as the interface
// gives them (packed, UTF-16 texts with room for their terminator), under the interface's own
// names: a call through a pointer of another type is another function's call. And its success
// code.
#pragma pack(push, 1)
struct CAbifFaxData {
    WORD Id;
    WCHAR Name[33];
    WCHAR FaxNumber[51];
};
struct CAbifEMailSubjectData {
    WCHAR Text[51];
};
struct CAbifEMailBodyData {
    WCHAR Text[201];
};
#pragma pack(pop)
static_assert(sizeof(CAbifFaxData) == 170 && sizeof(CAbifEMailSubjectData) == 102 && sizeof(CAbifEMailBodyData) == 402);
constexpr DWORD ABIF_OK = 0;

// The data libraries' own records, which a caller holds only by address.
struct DdmContext;
struct DrvDevmode;
struct PrinterDataBlock;

namespace {

int failures = 0;

void report(bool ok, const char* step, const std::string& detail) {
    std::printf("  [%s] %s%s%s\n", ok ? " ok " : "FAIL", step, detail.empty() ? "" : ": ", detail.c_str());
    if (!ok) ++failures;
}

using m714e::hosts::windowsError;

// The first of a step's parts that failed, with the Windows error it left.
struct Why {
    std::string text;
    bool fail(const char* part) {
        if (text.empty()) text = std::string(part) + " failed: " + windowsError(GetLastError());
        return false;
    }
    bool fail(const char* part, const std::string& reason) {
        if (text.empty()) text = std::string(part) + " failed: " + reason;
        return false;
    }
    // The detail a step reports: what it found, or why it failed.
    std::string detail(bool ok, const std::string& found) const { return ok || text.empty() ? found : text; }
};

// Copies the compiled description from beside the program into the printer driver directory,
// where the spooler keeps a driver's data file.
void installDescription() {
    WCHAR folder[MAX_PATH] = {};
    DWORD needed = 0;
    GetPrinterDriverDirectoryW(nullptr, nullptr, 1, reinterpret_cast<LPBYTE>(folder), sizeof(folder), &needed);
    // The driver's modules go there as well: the graphics driver that the engine loads from
    // the printer's driver path and the configuration module drvui, with modeaccess and the
    // resource module beside them.
    const bool ok = m714e::hosts::stageDescription() && m714e::hosts::stageDriverModules();
    const DWORD error = ok ? 0 : GetLastError();
    report(ok, "driver description installed",
           plat::toUtf8(std::u16string(folder) + u"\\") + (ok ? "" : ", " + windowsError(error)));
}

// The machine's fonts: DejaVu Sans in C:\Windows\Fonts, where the engine finds the TrueType
// fonts an application selects (the sample page prints with it).
void fontsStep() {
    const std::filesystem::path folder = plat::hostPath(u"C:\\Windows\\Fonts");
    const std::filesystem::path source = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    std::error_code ec;
    plat::createOwnerDirectories(folder, ec);
    // Copied as Windows copies a file: owner-only from its creation and put in place whole; a
    // font already there (another run's) stays.
    std::string why;
    if (ec) {
        why = ec.message();
    } else if (!CopyFileW(u"Z:\\usr\\share\\fonts\\truetype\\dejavu\\DejaVuSans.ttf",
                          u"C:\\Windows\\Fonts\\DejaVuSans.ttf", TRUE) &&
               GetLastError() != ERROR_FILE_EXISTS) {
        why = windowsError(GetLastError());
    }
    report(why.empty(), "TrueType font installed on the machine", why.empty() ? (folder / source.filename()).string() : why);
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
    if (rc == ERROR_SUCCESS && type != REG_SZ) rc = ERROR_DATATYPE_MISMATCH;
    report(rc == ERROR_SUCCESS, "registry HKLM\\SOFTWARE\\Corvane\\M714e",
           rc == ERROR_SUCCESS ? plat::toUtf8(back) : windowsError(DWORD(rc)));
}

using m714e::hosts::kDriverName;
using m714e::hosts::kPrinterName;

// The driver's data libraries as a program outside the driver binds them: loaded by name, each
// export at the type its library declares it with (a call through any other type is undefined).
// The buffers they work on are the driver's own, of the sizes the driver answers:
// DocumentPropertiesW for a device mode, GetUpgradedPrinterData for the printer's data.
struct Libraries {
    HMODULE modeaccess = LoadLibraryW(u"modeaccess.dll");
    HMODULE drvui = LoadLibraryW(u"drvui.dll");
    HMODULE ddmstore = LoadLibraryW(u"ddmstore.dll");
    template <class F>
    F bind(HMODULE module, const char* name) const {
        return module ? reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(module, name))) : nullptr;
    }
    // modeaccess: a setting by function ID in a device mode or the printer's data; a text comes
    // back as its offset in the buffer that holds it (the area says which).
    WORD (*getValue)(WORD id, DrvDevmode* devmode, PrinterDataBlock* data, WORD* kind, INT32* size, void* value,
                     WORD* area) = bind<decltype(getValue)>(modeaccess, "dma_GetValue");
    WORD (*setValue)(WORD id, DrvDevmode* devmode, PrinterDataBlock* data, WORD kind, INT32 size,
                     const void* value) = bind<decltype(setValue)>(modeaccess, "dma_SetValue");
    // drvui: the printer's data block in current form.
    BOOL(WINAPI* upgradedData)(HANDLE printer, BYTE* buffer, DWORD* size) =
        bind<decltype(upgradedData)>(drvui, "GetUpgradedPrinterData");
    // ddmstore: a printer's settings by public ID, for any program; names and texts are ANSI.
    DdmContext* (*ddmOpen)(const char* printer) = bind<decltype(ddmOpen)>(ddmstore, "DdmDLL_Initialize");
    int (*ddmSet)(DdmContext*, WORD publicId, INT32 value, INT32 extra) = bind<decltype(ddmSet)>(ddmstore, "DdmDLL_SetValue");
    int (*ddmSetText)(DdmContext*, WORD publicId, const char* text, DWORD length) =
        bind<decltype(ddmSetText)>(ddmstore, "DdmDLL_SetStringData");
    int (*ddmSave)(DdmContext*) = bind<decltype(ddmSave)>(ddmstore, "DdmDLL_SaveData");
    int (*ddmClose)(DdmContext*) = bind<decltype(ddmClose)>(ddmstore, "DdmDLL_Termination");

    bool bound() const {
        return getValue && setValue && upgradedData && ddmOpen && ddmSet && ddmSetText && ddmSave && ddmClose;
    }
    // The printer's data block as drvui gives it; false with the reason in `why`.
    bool printerData(HANDLE printer, std::vector<BYTE>& block, Why& why) const {
        DWORD size = 0;
        if (!upgradedData(printer, nullptr, &size)) return why.fail("asking GetUpgradedPrinterData for the size");
        block.assign(size, 0);
        return upgradedData(printer, block.data(), &size) || why.fail("GetUpgradedPrinterData");
    }
    ~Libraries() {
        for (HMODULE m : {modeaccess, drvui, ddmstore})
            if (m) FreeLibrary(m);
    }
};

// modeaccess's text kind, its result of success, and the area of a setting held in the
// printer's data.
constexpr WORD kKindText = 6, kDmaDone = 0, kAreaPrinterData = 2;

// Why modeaccess refused a value: its result bits in words.
std::string dmaResult(WORD result) {
    static constexpr struct {
        WORD bit;
        const char* text;
    } kBits[] = {{1, "no such setting"}, {2, "another value kind"}, {4, "a text of the wrong size"},
                 {8, "a value of the wrong size"}, {16, "the access failed"}};
    std::string out = "modeaccess result " + std::to_string(result);
    const char* sep = ": ";
    for (const auto& b : kBits)
        if (result & b.bit) {
            out += sep;
            out += b.text;
            sep = ", ";
        }
    return out;
}

// A setting of the printer's data as a number; ~0 when it cannot be read.
UINT64 numberSetting(const Libraries& libs, WORD id, std::vector<BYTE>& data) {
    WORD kind = 0, area = 0;
    INT32 size = 0;
    UINT64 value = 0;
    return libs.getValue(id, nullptr, reinterpret_cast<PrinterDataBlock*>(data.data()), &kind, &size, &value, &area) ==
                   kDmaDone
               ? value
               : ~UINT64(0);
}

// A text setting of the printer's data, read where modeaccess says it lies.
std::u16string textSetting(const Libraries& libs, WORD id, std::vector<BYTE>& data) {
    WORD kind = 0, area = 0;
    INT32 size = 0;
    UINT64 offset = 0;
    if (libs.getValue(id, nullptr, reinterpret_cast<PrinterDataBlock*>(data.data()), &kind, &size, &offset, &area) !=
            kDmaDone ||
        kind != kKindText || area != kAreaPrinterData || size < 2 || offset + UINT64(size) > data.size())
        return u"(unreadable)";
    std::u16string text(size_t(size / 2), u'\0');
    std::memcpy(text.data(), data.data() + offset, text.size() * 2);
    return text.substr(0, text.find(u'\0'));
}

// Installs the M714e's driver and printer in the simulated spooler (again on a machine that has
// them from an earlier run) and opens the printer.
HANDLE printerStep() {
    bool ok = m714e::hosts::addDriver();
    const DWORD driverError = ok ? 0 : GetLastError();
    report(ok, "printer driver added to the spooler",
           plat::toUtf8(kDriverName) + (ok ? "" : ", " + windowsError(driverError)));
    if (!ok) return nullptr;
    ok = m714e::hosts::registerAddressBook();
    report(ok, "address book library registered for the driver", ok ? "" : windowsError(GetLastError()));

    HANDLE printer = m714e::hosts::addPrinter(kPrinterName, u"A4/Letter colour MFP", true);
    DWORD error = printer ? 0 : GetLastError();
    report(printer != nullptr, "printer added and opened",
           plat::toUtf8(kPrinterName) + (printer ? "" : ", " + windowsError(error)));
    return printer;
}

// The printer's driver as the spooler knows it: its name, its data file (the description the
// driver reads) and its configuration module.
void driverStep(HANDLE printer) {
    Why why;
    DWORD needed = 0;
    (void)GetPrinterDriverW(printer, nullptr, 3, nullptr, 0, &needed);
    std::vector<BYTE> buffer(needed);
    bool ok = (needed > 0 && GetPrinterDriverW(printer, nullptr, 3, buffer.data(), needed, &needed)) ||
              why.fail("GetPrinterDriverW");
    const auto* info = reinterpret_cast<const DRIVER_INFO_3W*>(buffer.data());
    ok = ok && ((info->pName && info->pDataFile && info->pConfigFile &&
                 GetFileAttributesW(info->pDataFile) != INVALID_FILE_ATTRIBUTES) ||
                why.fail("the driver's data file"));
    report(ok, "the printer's driver as the spooler knows it",
           why.detail(ok, ok ? "\"" + plat::toUtf8(info->pName) + "\", data file " + plat::toUtf8(info->pDataFile) +
                                   ", configuration module " + plat::toUtf8(info->pConfigFile)
                             : std::string()));
}

// The size of the driver's device mode (DocumentPropertiesW with no buffers) and of its
// printer data (GetUpgradedPrinterData with none); 0 when either is not answered.
std::pair<size_t, size_t> driverSizes(const Libraries& libs, HANDLE printer) {
    const LONG devmode = DocumentPropertiesW(nullptr, printer, nullptr, nullptr, nullptr, 0);
    DWORD data = 0;
    if (devmode <= LONG(sizeof(DEVMODEW)) || !libs.upgradedData(printer, nullptr, &data) || data == 0) return {0, 0};
    return {size_t(devmode), size_t(data)};
}

// One setting written and read back through modeaccess, in a blank device mode and printer
// data of the driver's sizes.
void settingsStep(const Libraries& libs, HANDLE printer) {
    const auto [devmodeSize, dataSize] = driverSizes(libs, printer);
    std::vector<BYTE> devmode(devmodeSize), data(dataSize);
    auto* dm = reinterpret_cast<DrvDevmode*>(devmode.data());
    auto* pd = reinterpret_cast<PrinterDataBlock*>(data.data());
    const WORD value = 3;
    WORD back = 0, kind = 0, area = 0;
    INT32 size = sizeof(WORD);
    const WORD rc = devmodeSize ? libs.setValue(0x101, dm, pd, 3, sizeof(value), &value) : kDmaDone;
    const WORD rc2 = devmodeSize ? libs.getValue(0x101, dm, pd, &kind, &size, &back, &area) : kDmaDone;
    const bool ok = devmodeSize && rc == kDmaDone && rc2 == kDmaDone && back == value;
    report(ok, "setting 0x101 written and read through modeaccess",
           ok ? "value " + std::to_string(back)
              : !devmodeSize    ? std::string("the driver did not answer its sizes")
              : rc != kDmaDone  ? "writing: " + dmaResult(rc)
              : rc2 != kDmaDone ? "reading: " + dmaResult(rc2)
                                : "read back " + std::to_string(back) + " for " + std::to_string(value));
}

// The printer's data as a program outside the driver changes it: through ddmstore a
// printer-wide setting (Tray 2 installed, public ID 0x301) and a user's text setting (public ID
// 0x409) are set and saved, and both come back in the block GetUpgradedPrinterData gives.
bool printerDataStep(const Libraries& libs, HANDLE printer, std::vector<BYTE>& block) {
    constexpr WORD kTray2 = 0x1001, kUserText = 0x1409, kTray2Public = 0x301, kUserTextPublic = 0x409;
    const char* userText = "Accounts";
    Why why;
    DdmContext* context = libs.ddmOpen(plat::toUtf8(kPrinterName).c_str());
    int rc = 1;
    bool ok = context != nullptr || why.fail("DdmDLL_Initialize");
    ok = ok && ((rc = libs.ddmSet(context, kTray2Public, 1, 0)) == 1 || why.fail("DdmDLL_SetValue", std::to_string(rc)));
    ok = ok && ((rc = libs.ddmSetText(context, kUserTextPublic, userText, DWORD(std::strlen(userText)))) == 1 ||
                why.fail("DdmDLL_SetStringData", std::to_string(rc)));
    ok = ok && ((rc = libs.ddmSave(context)) == 1 || why.fail("DdmDLL_SaveData", std::to_string(rc)));
    if (context) (void)libs.ddmClose(context);  // ends the context; nothing of it is kept
    ok = ok && libs.printerData(printer, block, why);
    const std::u16string text = ok ? textSetting(libs, kUserText, block) : std::u16string();
    ok = ok && ((numberSetting(libs, kTray2, block) == 1 && text == plat::fromUtf8(userText)) ||
                why.fail("reading back", "the block did not give back the values stored"));
    report(ok, "printer data stored through ddmstore and read back through GetUpgradedPrinterData",
           why.detail(ok, std::to_string(block.size()) + " bytes, Tray 2 installed, the user's setting 0x1409 \"" +
                              plat::toUtf8(text) + "\""));
    return ok;
}

// The device mode an application prints with: DocumentPropertiesW gives the printer's, the
// application asks for two copies and hands it back for the driver to merge.
bool devmodeStep(HANDLE printer, std::vector<BYTE>& devmode) {
    Why why;
    const LONG bytes = DocumentPropertiesW(nullptr, printer, nullptr, nullptr, nullptr, 0);
    devmode.assign(bytes > 0 ? size_t(bytes) : 0, 0);
    auto* dm = reinterpret_cast<PDEVMODEW>(devmode.data());
    bool done = bytes > LONG(sizeof(DEVMODEW)) || why.fail("DocumentPropertiesW asked for the size");
    done = done && (DocumentPropertiesW(nullptr, printer, nullptr, dm, nullptr, DM_OUT_BUFFER) == IDOK ||
                    why.fail("DocumentPropertiesW"));
    if (done) {
        dm->dmCopies = 2;
        dm->dmFields |= DM_COPIES;
        done = DocumentPropertiesW(nullptr, printer, nullptr, dm, dm, DM_IN_BUFFER | DM_OUT_BUFFER) == IDOK ||
               why.fail("DocumentPropertiesW with the application's changes");
        done = done && (dm->dmCopies == 2 || why.fail("the merge", "the application's 2 copies were lost"));
    }
    report(done, "device mode through DocumentPropertiesW",
           why.detail(done, std::to_string(bytes) + " bytes, " + std::to_string(done ? dm->dmCopies : 0) +
                                " copies, paper size " + std::to_string(done ? dm->dmPaperSize : 0) +
                                ", taken for the job"));
    return done;
}

// The job's device mode brought into agreement with the printer and the description's rules,
// as DocumentPropertiesW does with a device mode handed in: a mode that agrees comes back as it
// went in.
void validationStep(HANDLE printer, std::vector<BYTE>& devmode) {
    std::vector<BYTE> checked(devmode.size());
    auto* in = reinterpret_cast<PDEVMODEW>(devmode.data());
    auto* out = reinterpret_cast<PDEVMODEW>(checked.data());
    Why why;
    bool ok = DocumentPropertiesW(nullptr, printer, nullptr, out, in, DM_IN_BUFFER | DM_OUT_BUFFER) == IDOK ||
              why.fail("DocumentPropertiesW");
    ok = ok && (checked == devmode || why.fail("the check", "the driver changed the job's device mode"));
    report(ok, "job device mode validated", why.detail(ok, "nothing to change"));
}

// An application's device mode made by another printer's driver (A4, two copies, duplex on the
// long edge) handed to DocumentPropertiesW: the driver merges what it knows of it into its
// defaults for the printer, and answers a public part alone as it was given one.
void mergeStep(HANDLE printer, size_t devmodeSize) {
    Why why;
    DEVMODEW foreign{};
    const std::u16string otherDriver = u"Other Vendor Laser";
    std::memcpy(foreign.dmDeviceName, otherDriver.c_str(), otherDriver.size() * sizeof(char16_t));
    foreign.dmSpecVersion = 0x401;
    foreign.dmSize = WORD(sizeof foreign);
    foreign.dmFields = DM_PAPERSIZE | DM_COPIES | DM_DUPLEX;
    foreign.dmPaperSize = DMPAPER_A4;
    foreign.dmCopies = 2;
    foreign.dmDuplex = DMDUP_VERTICAL;  // turned on the long edge
    std::vector<BYTE> merged(devmodeSize);
    auto* m = reinterpret_cast<PDEVMODEW>(merged.data());
    bool ok = (devmodeSize > sizeof(DEVMODEW) &&
               DocumentPropertiesW(nullptr, printer, nullptr, m, &foreign, DM_IN_BUFFER | DM_OUT_BUFFER) == IDOK) ||
              why.fail("DocumentPropertiesW with the other driver's device mode");
    ok = ok && (std::u16string(m->dmDeviceName) == kPrinterName ||
                why.fail("the merged device mode", "it is not this printer's"));
    ok = ok && ((m->dmCopies == 2 && m->dmDuplex == DMDUP_VERTICAL && std::u16string(m->dmFormName) == u"A4") ||
                why.fail("the merged values", "the application's paper, copies or duplex were lost"));
    report(ok, "another driver's device mode merged through DocumentPropertiesW",
           why.detail(ok, "paper " + std::to_string(m->dmPaperSize) + " \"" + plat::toUtf8(m->dmFormName) + "\", " +
                              std::to_string(m->dmCopies) + " copies, duplex " + std::to_string(m->dmDuplex) +
                              " (long edge), the public part of " + std::to_string(m->dmSize) +
                              " bytes as the application gave"));
}

// The papers the driver offers against the spooler's forms: each paper the driver names is a
// form the spooler knows, and the job's paper is one of them.
void paperStep(HANDLE printer, const std::vector<BYTE>& devmode) {
    const auto* dm = reinterpret_cast<const DEVMODEW*>(devmode.data());
    Why why;
    const int papers = DeviceCapabilitiesW(kPrinterName, nullptr, DC_PAPERS, nullptr, dm);
    std::vector<WORD> numbers(papers > 0 ? size_t(papers) : 0);
    bool ok = (papers > 0 && DeviceCapabilitiesW(kPrinterName, nullptr, DC_PAPERS,
                                                 reinterpret_cast<LPWSTR>(numbers.data()), dm) == papers) ||
              why.fail("DC_PAPERS", "answer " + std::to_string(papers));
    DWORD needed = 0, forms = 0;
    (void)EnumFormsW(printer, 1, nullptr, 0, &needed, &forms);
    std::vector<BYTE> list(needed);
    ok = ok && (EnumFormsW(printer, 1, list.data(), needed, &needed, &forms) || why.fail("EnumFormsW"));
    const auto* form = reinterpret_cast<const FORM_INFO_1W*>(list.data());
    // A form's number is its place in the spooler's list, from 1.
    for (int i = 0; ok && i < papers; ++i)
        ok = (numbers[size_t(i)] >= 1 && numbers[size_t(i)] <= forms) ||
             why.fail("matching the papers", "paper " + std::to_string(numbers[size_t(i)]) + " is no form");
    const SHORT job = ok ? dm->dmPaperSize : 0;
    ok = ok && ((job >= 1 && DWORD(job) <= forms && std::find(numbers.begin(), numbers.end(), WORD(job)) != numbers.end()) ||
                why.fail("the job's paper", "paper " + std::to_string(job) + " is not offered"));
    report(ok, "papers of the driver against the spooler's forms",
           why.detail(ok, std::to_string(papers) + " papers offered, " + std::to_string(forms) +
                              " forms in the spooler; the job's paper is form " + std::to_string(job) + " \"" +
                              (ok ? plat::toUtf8(form[job - 1].pName) : std::string()) + "\""));
}

// What an application's DeviceCapabilitiesW learns of the printer for the job's device mode:
// the papers, the bins the rules leave usable and the resolutions.
void capabilitiesStep(const std::vector<BYTE>& devmode) {
    constexpr size_t kPaperNameUnits = 64, kBinNameUnits = 24;
    const auto* dm = reinterpret_cast<const DEVMODEW*>(devmode.data());
    auto ask = [&](WORD index, void* out) {
        return DeviceCapabilitiesW(kPrinterName, nullptr, index, static_cast<LPWSTR>(out), dm);
    };
    Why why;
    const int papers = ask(DC_PAPERNAMES, nullptr), bins = ask(DC_BINNAMES, nullptr);
    const int resolutions = ask(DC_ENUMRESOLUTIONS, nullptr);
    bool ok = (papers > 0 || why.fail("DC_PAPERNAMES", "answer " + std::to_string(papers))) &&
              (bins > 0 || why.fail("DC_BINNAMES", "answer " + std::to_string(bins)));
    std::string detail;
    if (ok) {
        std::vector<WCHAR> paperNames(size_t(papers) * kPaperNameUnits), binNames(size_t(bins) * kBinNameUnits);
        ok = (ask(DC_PAPERNAMES, paperNames.data()) == papers && ask(DC_BINNAMES, binNames.data()) == bins) ||
             why.fail("the capability arrays", "their counts changed");
        // A name that fills its slot has no terminator.
        auto name = [](const WCHAR* slot, size_t units) {
            return plat::toUtf8(std::u16string(slot, std::find(slot, slot + units, u'\0')));
        };
        detail = std::to_string(papers) + " papers (";
        for (int i = 0; i < papers; ++i)
            detail += (i ? ", " : "") + name(paperNames.data() + size_t(i) * kPaperNameUnits, kPaperNameUnits);
        detail += "), " + std::to_string(bins) + " bins (";
        for (int i = 0; i < bins; ++i)
            detail += (i ? ", " : "") + name(binNames.data() + size_t(i) * kBinNameUnits, kBinNameUnits);
        detail += "), ";
        if (resolutions > 0) {
            std::vector<LONG> pairs(size_t(resolutions) * 2);
            ok = ask(DC_ENUMRESOLUTIONS, pairs.data()) == resolutions || why.fail("DC_ENUMRESOLUTIONS");
            detail += "resolutions";
            for (int i = 0; i < resolutions; ++i)
                detail += std::string(i ? "," : "") + " " + std::to_string(pairs[2 * size_t(i)]) + " x " +
                          std::to_string(pairs[2 * size_t(i) + 1]);
        } else {
            detail += "no combined resolutions";
        }
    }
    report(ok, "printer capabilities from the driver", why.detail(ok, detail));
}

// What the spooler does for an application's CreateDCW on the printer: the engine loads the
// printer's graphics driver (drvrender) from the driver path and its configuration module
// beside it, whose document event makes the job's device mode from the application's; it
// enables the driver, a PDEV with that mode and its surface, and at DeleteDC disables both.
void graphicsDriverStep(const std::vector<BYTE>& devmode) {
    Why why;
    HDC dc = CreateDCW(nullptr, kPrinterName, nullptr, reinterpret_cast<const DEVMODEW*>(devmode.data()));
    bool ok = dc != nullptr || why.fail("CreateDCW loading drvrender through the engine");
    const int width = ok ? GetDeviceCaps(dc, HORZRES) : 0, height = ok ? GetDeviceCaps(dc, VERTRES) : 0;
    const int dpiX = ok ? GetDeviceCaps(dc, LOGPIXELSX) : 0, dpiY = ok ? GetDeviceCaps(dc, LOGPIXELSY) : 0;
    ok = ok && ((width > 0 && height > 0 && dpiX > 0) || why.fail("GetDeviceCaps", "the PDEV reported no page"));
    ok = (!dc || DeleteDC(dc) || why.fail("DeleteDC")) && ok;
    report(ok, "graphics driver drvrender enabled through the engine",
           why.detail(ok, "PDEV and surface of " + std::to_string(width) + " x " + std::to_string(height) +
                              " pixels at " + std::to_string(dpiX) + " x " + std::to_string(dpiY) +
                              " dpi, both disabled again"));
}

// Runs the command line as a process of its own, its lines after the job's so far, and waits for
// it at most boundMs, after which it is ended; true when it ended with exit code 0. What failed
// goes into why, the program and the run named as given; with a log, the process writes there.
bool runBounded(std::u16string line, const char* program, const char* run, DWORD boundMs, Why& why,
                HANDLE log = nullptr) {
    STARTUPINFOW start{};
    start.cb = sizeof start;
    if (log) {
        // The process's output goes to the step's log, not into the report.
        start.dwFlags = STARTF_USESTDHANDLES;
        start.hStdOutput = start.hStdError = log;
    }
    PROCESS_INFORMATION process{};
    std::fflush(stdout);
    bool ok = CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &start, &process) ||
              why.fail((std::string("CreateProcessW of ") + program).c_str());
    DWORD code = 0;
    if (ok && WaitForSingleObject(process.hProcess, boundMs) != WAIT_OBJECT_0) {
        TerminateProcess(process.hProcess, 1);
        WaitForSingleObject(process.hProcess, 10000);
        ok = why.fail(run, "it still ran after " + std::to_string(boundMs / 1000) + " s and was ended");
    }
    ok = ok && (GetExitCodeProcess(process.hProcess, &code) || why.fail("GetExitCodeProcess"));
    ok = ok && (code == 0 || why.fail(run, "its exit code is " + std::to_string(code)));
    if (process.hThread) CloseHandle(process.hThread);
    if (process.hProcess) CloseHandle(process.hProcess);
    return ok;
}

// The scan road as a person walks it is a command of its own, m714e-scan: it installs the scan
// side, starts the simulated scanner and presses its buttons, and scandock writes each button's
// files to the machine's scan folder (<host root>/scans/button). Its report lines go to the same
// output; its exit code tells whether each of its steps passed. It has a bounded time, after
// which it is ended.
void scanRoadStep() {
    constexpr DWORD kRoadBoundMs = 2400000;
    std::u16string folder = u"Z:" + plat::fromUtf8((std::filesystem::path(plat::hostRoot()) / "scans" / "button").string());
    std::replace(folder.begin(), folder.end(), u'/', u'\\');
    Why why;
    const bool ok = runBounded(u"m714e-scan", "m714e-scan", "the road", kRoadBoundMs, why);
    report(ok, "scan road run as a command of its own", why.detail(ok, plat::toUtf8(folder)));
}

// One page the scan road scanned, the first of its JFIF files by name, written once more as one
// linearised PDF file (for viewers that show a file page by page while it loads) by the raster
// family's own application, m714e-scan-sample, into the machine's scans\linear folder, named
// by the page and this run.
void linearPdfStep() {
    constexpr DWORD kBoundMs = 120000;
    std::u16string scans = u"Z:" + plat::fromUtf8((std::filesystem::path(plat::hostRoot()) / "scans").string());
    std::replace(scans.begin(), scans.end(), u'/', u'\\');
    Why why;
    std::u16string page;
    WIN32_FIND_DATAW found{};
    const std::u16string pattern = scans + u"\\button\\*.jpg";
    HANDLE search = FindFirstFileW(pattern.c_str(), &found);
    bool ok = search != INVALID_HANDLE_VALUE || why.fail("the scan road's JFIF files", "the road left none to take");
    if (ok) {
        do {
            const std::u16string name = found.cFileName;
            if (page.empty() || name < page) page = name;
        } while (FindNextFileW(search, &found));
        FindClose(search);
    }
    const std::u16string folder = scans + u"\\linear";
    // Named by this run's process as well: runs on one machine at once each write their own.
    const std::u16string pdf = folder + u"\\" + page.substr(0, page.rfind(u'.')) + u"-" +
                               plat::fromUtf8(std::to_string(GetCurrentProcessId())) + u"-linear.pdf";
    ok = ok && (CreateDirectoryW(folder.c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS ||
                why.fail("CreateDirectoryW of the linear folder"));
    ok = ok && runBounded(u"m714e-scan-sample --linear-pdf \"" + scans + u"\\button\\" + page + u"\" \"" + pdf + u"\"",
                          "m714e-scan-sample", "m714e-scan-sample", kBoundMs, why);
    report(ok, "a scanned page written once more as one linearised PDF file",
           why.detail(ok, plat::toUtf8(pdf) + " from " + plat::toUtf8(page)));
}

// The sample page's images: a photograph-like colour field of 160 x 120 pixels stretched into a
// box, and a 1-bit logo (a ring) drawn through a blue brush with the ROP that paints the brush
// where the logo is black.
void drawImages(HDC dc) {
    constexpr LONG w = 160, h = 120, stride = (w * 3 + 3) / 4 * 4;
    std::vector<BYTE> photo(size_t(stride) * h);
    for (LONG y = 0; y < h; ++y)
        for (LONG x = 0; x < w; ++x) {
            BYTE* p = &photo[size_t(y) * stride + size_t(x) * 3];  // blue, green, red; bottom row first
            p[0] = BYTE(255 - x * 255 / w), p[1] = BYTE(y * 255 / h), p[2] = BYTE((x + y) * 255 / (w + h));
        }
    BITMAPINFO info{};
    info.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), w, h, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
    (void)StretchDIBits(dc, 2900, 5000, 1280, 960, 0, 0, w, h, photo.data(), &info, DIB_RGB_COLORS, SRCCOPY);
    constexpr LONG side = 64;
    struct {
        BITMAPINFOHEADER header;
        RGBQUAD colours[2];
    } mono{{sizeof(BITMAPINFOHEADER), side, side, 1, 1, BI_RGB, 0, 0, 0, 2, 0}, {{0, 0, 0, 0}, {255, 255, 255, 0}}};
    std::vector<BYTE> ring(size_t(side / 8) * side, 0xFF);
    for (LONG y = 0; y < side; ++y)
        for (LONG x = 0; x < side; ++x) {
            const LONG dx = 2 * x - side + 1, dy = 2 * y - side + 1, r = dx * dx + dy * dy;
            if (r < side * side && r > side * side / 3) ring[size_t(y) * (side / 8) + x / 8] &= BYTE(~(0x80 >> (x % 8)));
        }
    HBRUSH blue = CreateSolidBrush(RGB(0, 64, 192));
    HGDIOBJ old = SelectObject(dc, blue);
    (void)StretchDIBits(dc, 700, 5000, side, side, 0, 0, side, side, ring.data(), reinterpret_cast<BITMAPINFO*>(&mono),
                        DIB_RGB_COLORS, 0x00B8074A);
    (void)SelectObject(dc, old);
    (void)DeleteObject(blue);
}

// bookport bound as any address-book program binds it: by name, each export looked up by name.
struct Bookport {
    HMODULE module = LoadLibraryW(u"bookport.dll");
    template <class F> bool bind(F& slot, const char* name) {
        slot = module ? reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(module, name))) : nullptr;
        return slot != nullptr;
    }
    DWORD(WINAPI* initialize)(WORD) = nullptr;
    void*(WINAPI* create)() = nullptr;
    void(WINAPI* destroy)(void*) = nullptr;
    DWORD(WINAPI* readDevice)(LPWSTR, void*, DWORD, LPCWSTR) = nullptr;
    DWORD(WINAPI* updateDevice)(LPWSTR, void*, void*, void*, DWORD, LPCWSTR) = nullptr;
    DWORD(WINAPI* addFax)(void*, LONG, const CAbifFaxData*) = nullptr;
    DWORD(WINAPI* addSubject)(void*, LONG, const CAbifEMailSubjectData*) = nullptr;
    DWORD(WINAPI* addBody)(void*, LONG, const CAbifEMailBodyData*) = nullptr;
    DWORD(WINAPI* subjectAt)(void*, LONG, CAbifEMailSubjectData*) = nullptr;
    LONG(WINAPI* subjects)(void*) = nullptr;
    bool bound() {
        return bind(initialize, "Abif_Initialize") && bind(create, "ABIFData_Create") && bind(destroy, "ABIFData_Delete") &&
               bind(readDevice, "AbifDevice_ReadData") && bind(updateDevice, "AbifDevice_UpdateData") &&
               bind(addFax, "ABIFData_Add_Fax") && bind(addSubject, "ABIFData_Add_EMailSubject") &&
               bind(addBody, "ABIFData_Add_EMailBody") && bind(subjectAt, "ABIFData_GetAt_EMailSubject") &&
               bind(subjects, "ABIFData_GetCount_EMailSubject");
    }
    ~Bookport() {
        if (module) FreeLibrary(module);
    }
};

// The device's book made two fax entries and a known subject, through bookport.
bool seedDeviceBook(Bookport& b, const std::u16string& subject, Why& why) {
    WCHAR device[261] = {};
    void* base = b.create();
    void* edited = b.create();
    void* result = b.create();
    bool ok = (base && edited && result) || why.fail("ABIFData_Create");
    ok = ok && (b.readDevice(device, base, 8, u"") == ABIF_OK || why.fail("AbifDevice_ReadData", "the device's book was not read"));
    CAbifFaxData fax[2] = {};
    const char16_t* names[2] = {u"Office", u"Depot"};
    const char16_t* numbers[2] = {u"0301-555-10", u"0301-555-20"};
    for (int i = 0; i < 2; ++i) {
        fax[i].Id = WORD(i + 1);
        std::char_traits<char16_t>::copy(fax[i].Name, names[i], std::char_traits<char16_t>::length(names[i]));
        std::char_traits<char16_t>::copy(fax[i].FaxNumber, numbers[i], std::char_traits<char16_t>::length(numbers[i]));
    }
    CAbifEMailSubjectData text{};
    std::char_traits<char16_t>::copy(text.Text, subject.c_str(), std::min<size_t>(subject.size(), 50));
    const CAbifEMailBodyData body{};
    ok = ok && ((b.addFax(edited, 2, fax) == ABIF_OK && b.addSubject(edited, 1, &text) == ABIF_OK &&
                 b.addBody(edited, 1, &body) == ABIF_OK) ||
                why.fail("ABIFData_Add", "the entries were not taken"));
    ok = ok && (b.updateDevice(device, base, edited, result, 40, u"") == ABIF_OK ||
                why.fail("AbifDevice_UpdateData", "the device refused the book"));
    for (void* h : {base, edited, result})
        if (h) b.destroy(h);
    return ok;
}

std::u16string deviceSubject(Bookport& b) {
    WCHAR device[261] = {};
    std::u16string subject;
    if (void* h = b.create()) {
        CAbifEMailSubjectData text{};
        if (b.readDevice(device, h, 8, u"") == ABIF_OK && b.subjects(h) > 0 && b.subjectAt(h, 0, &text) == ABIF_OK)
            subject = text.Text;
        b.destroy(h);
    }
    return subject;
}

// The address book road as a person walks it: contactbook installed, the simulated M714e holding
// two fax entries, the program started by m714e-ui from its machine path; the Fax node lists both
// entries, the e-mail subject is changed and saved to the device, the program ends, and a second
// start reads the device again and shows the new subject, which bookport here reads too.
void contactbookStep() {
    constexpr DWORD kBoundMs = 120000, kTurnMs = 1800000;
    Why why;
    // The machine's one simulated M714e and its one contactbook serve one road at a time: the turn
    // m714e-scan's road takes too, held for the whole step.
    const HANDLE turn = CreateMutexW(nullptr, FALSE, u"M714e simulated device road");
    const DWORD waited = turn ? WaitForSingleObject(turn, kTurnMs) : WAIT_FAILED;
    if (waited != WAIT_OBJECT_0 && waited != WAIT_ABANDONED) {
        if (turn) CloseHandle(turn);
        report(false, "contactbook", "another road on this machine kept the simulated M714e for 30 minutes");
        return;
    }
    const std::filesystem::path folder = std::filesystem::path(plat::hostRoot()) / "contactbook-road";
    std::error_code ec;
    plat::createOwnerDirectories(folder, ec);
    // What the step's programs write goes to <host root>/contactbook-road/road.log.
    HANDLE log = CreateFileW(plat::windowsPath(folder / "road.log").c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                             nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (log == INVALID_HANDLE_VALUE) log = nullptr;
    bool ok = runBounded(u"m714e-install contactbook", "m714e-install", "installing contactbook", kBoundMs, why, log);
    STARTUPINFOW start{};
    start.cb = sizeof start;
    if (log) {
        start.dwFlags = STARTF_USESTDHANDLES;
        start.hStdOutput = start.hStdError = log;
    }
    PROCESS_INFORMATION device{};
    std::u16string line = u"m714e-device";
    std::fflush(stdout);
    ok = ok && (CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &start, &device) ||
                why.fail("CreateProcessW of m714e-device"));
    bool ready = false;
    for (int i = 0; ok && i < 200 && !ready; ++i) {
        Why ignored;
        ready = runBounded(u"m714e-device ctl status", "m714e-device", "ctl status", 10000, ignored, log);
        if (!ready) Sleep(50);
    }
    ok = ok && (ready || why.fail("the simulated M714e", "it did not answer"));
    Bookport bookport;
    ok = ok && (bookport.bound() || why.fail("binding bookport"));
    if (ok) (void)bookport.initialize(1033);
    ok = ok && seedDeviceBook(bookport, u"M714e scans", why);
    const std::string program = "C:\\Program Files\\Corvane\\Contact Ledger\\contactbook";
    auto walk = [&](const char* name, const std::string& steps, const char* run) {
        const std::filesystem::path script = folder / name;
        // Written as every file of the machine is: owner-only, whole.
        HANDLE file = CreateFileW(plat::windowsPath(script).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
        DWORD written = 0;
        const bool whole = file != INVALID_HANDLE_VALUE &&
                           WriteFile(file, steps.data(), DWORD(steps.size()), &written, nullptr) &&
                           written == steps.size();
        if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
        if (!whole) return why.fail("writing the m714e-ui script", script.string().c_str());
        return runBounded(u"m714e-ui run \"" + plat::fromUtf8(program) + u"\" --timeout 30 --script \"" +
                              plat::fromUtf8(script.string()) + u"\"",
                          "m714e-ui", run, kBoundMs, why, log);
    };
    ok = ok && walk("change.txt",
                    "answer 1\n"
                    "window \"Contact Ledger\"\n"
                    "tree 59648 \"Address Books/Printer Address Book/Fax\"\n"
                    "row 59648 1\n"
                    "wait-idle\n"
                    "expect 1004 Depot\n"
                    "menu 32807\n"
                    "dialog\n"
                    "type 1027 M714e book road\n"
                    "click 1\n"
                    "window \"Contact Ledger\"\n"
                    "answer 1\n"
                    "menu 32779\n"
                    "menu 57665\n"
                    "wait-exit 20\n",
                    "the road's first start");
    ok = ok && walk("again.txt",
                    "answer 1\n"
                    "window \"Contact Ledger\"\n"
                    "menu 32807\n"
                    "dialog\n"
                    "expect 1027 M714e book road\n"
                    "click 2\n"
                    "window \"Contact Ledger\"\n"
                    "close\n"
                    "wait-exit 20\n",
                    "the road's second start");
    const std::u16string subject = ok ? deviceSubject(bookport) : std::u16string();
    ok = ok && (subject == u"M714e book road" || why.fail("bookport's reading", "the device's subject is \"" + plat::toUtf8(subject) + "\""));
    if (device.hProcess) {
        TerminateProcess(device.hProcess, 0);
        WaitForSingleObject(device.hProcess, 10000);
        CloseHandle(device.hProcess);
        CloseHandle(device.hThread);
    }
    if (log) CloseHandle(log);
    ReleaseMutex(turn);
    CloseHandle(turn);
    report(ok, "contactbook", why.detail(ok, "the Fax node lists the device's two entries; the e-mail subject saved to the "
                                             "device is read back by a second start and by bookport"));
}

constexpr const char kUsage[] =
    "usage: m714e [document name]\n"
    "       m714e --help\n"
    "Runs the suite's main job on the simulated machine at $M714E_HOST_ROOT (by default\n"
    "~/.m714e/host) and reports each step; the exit status is 1 when a step failed.\n";

}  // namespace

// The driver's own settings of the job's overlays, through modeaccess in the device mode the
// application hands CreateDCW: a text stamp repeated over each page and the user's name as the
// print information at the top left, both in the machine's TrueType font. The stamp only
// withStamp: a stamp the person chose in their preferences is printed as they chose it.
bool overlaySettings(const Libraries& libs, DrvDevmode* dm, bool withStamp, Why& why) {
    constexpr WORD kStampName = 297, kStampText = 299, kStampColour = 301, kStampRepeat = 1288, kStampFont = 304,
                   kInfoFont = 357, kInfoUser = 1296, kInfoUserPlace = 351;
    constexpr WORD kKindBit = 1, kKindFont = 9, kKindDword = 5;
    constexpr UINT64 kTopLeft = 0x0101;
    // A stamp a person reads as one and reads the page through: letters of 36 points (the
    // stamp's font is in points) in a light grey, 0xRRGGBB.
    constexpr DWORD kStampGrey = 0xD0D0D0;
    const char16_t* name = u"Draft";
    const char16_t* text = u"DRAFT";
    LOGFONTW stamp{};
    stamp.lfHeight = 36;
    std::memcpy(stamp.lfFaceName, u"DejaVu Sans", sizeof(u"DejaVu Sans"));
    const LOGFONTW* stampFace = &stamp;
    // The print information's line at a reading size.
    LOGFONTW font{};
    font.lfHeight = 12;
    std::memcpy(font.lfFaceName, u"DejaVu Sans", sizeof(u"DejaVu Sans"));
    const LOGFONTW* face = &font;
    const DWORD on = 1;
    auto set = [&](WORD id, WORD kind, INT32 size, const void* value) {
        const WORD rc = libs.setValue(id, dm, nullptr, kind, size, value);
        return rc == kDmaDone || why.fail(("setting " + std::to_string(id)).c_str(), dmaResult(rc));
    };
    // The place is written at the setting's own kind and size, as modeaccess reads it.
    WORD placeKind = 0, area = 0;
    INT32 placeSize = 0;
    UINT64 unused = 0;
    return (!withStamp ||
            (set(kStampName, kKindText, sizeof(u"Draft"), &name) && set(kStampText, kKindText, sizeof(u"DRAFT"), &text) &&
             set(kStampRepeat, kKindBit, sizeof on, &on) && set(kStampFont, kKindFont, sizeof stamp, &stampFace) &&
             set(kStampColour, kKindDword, sizeof kStampGrey, &kStampGrey))) &&
           set(kInfoFont, kKindFont, sizeof font, &face) && set(kInfoUser, kKindBit, sizeof on, &on) &&
           (libs.getValue(kInfoUserPlace, dm, nullptr, &placeKind, &placeSize, &unused, &area) == kDmaDone ||
            why.fail("reading setting 351")) &&
           set(kInfoUserPlace, placeKind, placeSize, &kTopLeft);
}

// Whether the device mode names a stamp: the person chose one in the printing preferences.
bool namesStamp(const Libraries& libs, std::vector<BYTE>& devmode) {
    constexpr WORD kStampName = 297, kAreaDevmode = 0;
    WORD kind = 0, area = 0;
    INT32 size = 0;
    UINT64 offset = 0;
    if (libs.getValue(kStampName, reinterpret_cast<DrvDevmode*>(devmode.data()), nullptr, &kind, &size, &offset,
                      &area) != kDmaDone ||
        kind != kKindText || area != kAreaDevmode || size < 2 || offset + 2 > devmode.size())
        return false;
    WCHAR first = 0;
    std::memcpy(&first, devmode.data() + offset, sizeof first);
    return first != 0;
}

// A two-page, two-sided document as an application prints it: the engine loads drvrender for
// the printer's DC and drvui beside it, whose document events hand the renderer the job's
// settings (its device mode, printer data and job blocks) and draw the page-end overlays; each
// page is drawn with the sample page's calls under a repeated text stamp and the print
// information, and the spooled job is reported.
// What the drawing calls put on the page grows with the renderer's drawing code.
void documentStep(const Libraries& libs, const std::vector<BYTE>& devmode, const std::u16string& document) {
    // The application asks for two-sided printing in the device mode it hands CreateDCW; two
    // sides the person chose in their preferences (on the short edge, say) stay as chosen.
    std::vector<BYTE> twoSided = devmode;
    auto* dm = reinterpret_cast<PDEVMODEW>(twoSided.data());
    if (!(dm->dmFields & DM_DUPLEX) || dm->dmDuplex == DMDUP_SIMPLEX) dm->dmDuplex = DMDUP_VERTICAL;
    dm->dmFields |= DM_DUPLEX;
    Why why;
    bool ok = overlaySettings(libs, reinterpret_cast<DrvDevmode*>(twoSided.data()), !namesStamp(libs, twoSided), why);
    HDC dc = ok ? CreateDCW(nullptr, kPrinterName, nullptr, dm) : nullptr;
    ok = ok && (dc != nullptr || why.fail("CreateDCW"));
    DOCINFOW info{sizeof(DOCINFOW), document.c_str(), nullptr, nullptr, 0};
    const int job = ok ? StartDocW(dc, &info) : 0;
    ok = ok && (job > 0 || why.fail("StartDocW"));
    for (int page = 0; ok && page < 2; ++page) {
        ok = StartPage(dc) > 0 || why.fail("StartPage");
        // The sample page: a black bar, a grey frame, a line of text, and its rules and shapes.
        (void)Rectangle(dc, 600, 600, 4060, 900);
        const POINT frame[] = {{4800, 300}, {4800, 6300}, {300, 6300}, {300, 300}};
        (void)Polyline(dc, frame, 4);
        m714e::hosts::drawSampleText(dc);
        m714e::hosts::drawSampleShapes(dc);
        drawImages(dc);
        ok = ok && (EndPage(dc) > 0 || why.fail("EndPage"));
    }
    ok = dc && (ok ? EndDoc(dc) > 0 || why.fail("EndDoc") : (AbortDoc(dc), false));
    if (dc) DeleteDC(dc);
    std::string detail;
    if (ok) {
        char file[64];
        std::snprintf(file, sizeof(file), "C:\\Windows\\System32\\spool\\PRINTERS\\%05u.SPL", unsigned(job));
        const std::filesystem::path path = plat::hostPath(plat::fromUtf8(file));
        std::error_code ec;
        const auto bytes = std::filesystem::file_size(path, ec);
        ok = (!ec && bytes > 0) || why.fail("the spool file", ec ? ec.message() : std::string("it is empty"));
        detail = "job " + std::to_string(job) + ", " + std::to_string(ec ? 0 : bytes) + " bytes, " + path.string();
    }
    report(ok, "two-page two-sided document with a repeated stamp and the print information printed through drvrender",
           why.detail(ok, detail));
}

// The PostScript road: the M714e's PostScript queue added as a person adds it
// (m714e-printers add --postscript), then the same two-page document with the same calls
// printed to it; the engine loads the core PostScript driver, whose rendering plug-in wraps the
// job in the device's job-control header. The spool file must be a job-control wrapped
// PostScript document of two pages.
void postscriptStep(const std::u16string& document) {
    constexpr const char16_t* kPsPrinter = u"Corvane M714e PS";
    constexpr DWORD kBoundMs = 120000;
    Why why;
    HANDLE existing = nullptr;
    bool ok = true;
    if (OpenPrinterW(const_cast<LPWSTR>(kPsPrinter), &existing, nullptr)) ClosePrinter(existing);
    // Another run of the main job may be adding it at the same moment: the queue that is there
    // afterwards, listed once set up, is the one printed to.
    else if (!runBounded(u"m714e-printers add --postscript", "m714e-printers", "adding the PostScript queue", kBoundMs, why))
        ok = OpenPrinterW(const_cast<LPWSTR>(kPsPrinter), &existing, nullptr) && ClosePrinter(existing);
    // Job control switched on, as an administrator ticks it on the queue's configuration page:
    // the job then names its user to the device's job accounting.
    PRINTER_DEFAULTSW administer{nullptr, nullptr, PRINTER_ALL_ACCESS};
    HANDLE queue = nullptr;
    ok = ok && (OpenPrinterW(const_cast<LPWSTR>(kPsPrinter), &queue, &administer) ||
                why.fail("OpenPrinterW to administer the PostScript queue"));
    const DWORD on = 1;
    DWORD rc = ERROR_SUCCESS;
    ok = ok && ((rc = SetPrinterDataW(queue, const_cast<LPWSTR>(u"OEMJobAccountStatus"), REG_DWORD,
                                      reinterpret_cast<LPBYTE>(const_cast<DWORD*>(&on)), sizeof on)) == ERROR_SUCCESS ||
                why.fail("SetPrinterDataW switching job control on", windowsError(rc)));
    if (queue) ClosePrinter(queue);
    HDC dc = ok ? CreateDCW(nullptr, kPsPrinter, nullptr, nullptr) : nullptr;
    ok = ok && (dc != nullptr || why.fail("CreateDCW loading the PostScript driver through the engine"));
    DOCINFOW info{sizeof(DOCINFOW), document.c_str(), nullptr, nullptr, 0};
    const int job = ok ? StartDocW(dc, &info) : 0;
    ok = ok && (job > 0 || why.fail("StartDocW"));
    for (int page = 0; ok && page < 2; ++page) {
        ok = StartPage(dc) > 0 || why.fail("StartPage");
        (void)Rectangle(dc, 600, 600, 4060, 900);
        const POINT frame[] = {{4800, 300}, {4800, 6300}, {300, 6300}, {300, 300}};
        (void)Polyline(dc, frame, 4);
        m714e::hosts::drawSampleText(dc);
        m714e::hosts::drawSampleShapes(dc);
        drawImages(dc);
        ok = ok && (EndPage(dc) > 0 || why.fail("EndPage"));
    }
    ok = dc && (ok ? EndDoc(dc) > 0 || why.fail("EndDoc") : (AbortDoc(dc), false));
    if (dc) DeleteDC(dc);
    std::string detail;
    if (ok) {
        char file[64];
        std::snprintf(file, sizeof(file), "C:\\Windows\\System32\\spool\\PRINTERS\\%05u.SPL", unsigned(job));
        const std::filesystem::path path = plat::hostPath(plat::fromUtf8(file));
        std::string bytes;
        if (FILE* f = std::fopen(path.string().c_str(), "rb")) {
            char buffer[8192];
            size_t got = 0;
            while ((got = std::fread(buffer, 1, sizeof buffer, f)) > 0) bytes.append(buffer, got);
            std::fclose(f);
        }
        ok = !bytes.empty() || why.fail("the spool file", "it is missing or empty");
        ok = ok && (bytes.rfind("\x1b%-12345X", 0) == 0 || why.fail("the spool file", "it does not begin with the job-control header"));
        ok = ok && (bytes.find("@PJL ENTER LANGUAGE=POSTSCRIPT\r\n%!PS-Adobe-3.0") != std::string::npos ||
                    why.fail("the spool file", "no PostScript document follows the header"));
        ok = ok && (bytes.find("%%Pages: 2") != std::string::npos || why.fail("the spool file", "it has not two pages"));
        ok = ok && (bytes.find("@PJL SET JOBATTR=\"@JOAU=") != std::string::npos ||
                    why.fail("the spool file", "its header names no job owner"));
        ok = ok && (bytes.find("@PJL SET JOBATTR=\"@HOAD=I") != std::string::npos ||
                    why.fail("the spool file", "its header names no host address"));
        detail = "job " + std::to_string(job) + ", " + std::to_string(bytes.size()) + " bytes, " + path.string();
    }
    report(ok, "PostScript road: the two-page document printed to the PostScript queue with job control on",
           why.detail(ok, detail));
}

// A program outside the driver changes one setting through ddmstore (the hard disk installed,
// by its public ID) and saves; the driver's own printer data gives it back.
void ddmstoreStep(const Libraries& libs, HANDLE printer) {
    constexpr WORD kHardDiskPublic = 0x303, kHardDisk = 0x1003;
    Why why;
    DdmContext* context = libs.ddmOpen(plat::toUtf8(kPrinterName).c_str());
    int rc = 1;
    bool ok = context != nullptr || why.fail("DdmDLL_Initialize");
    ok = ok && ((rc = libs.ddmSet(context, kHardDiskPublic, 1, 0)) == 1 || why.fail("DdmDLL_SetValue", std::to_string(rc)));
    ok = ok && ((rc = libs.ddmSave(context)) == 1 || why.fail("DdmDLL_SaveData", std::to_string(rc)));
    if (context) (void)libs.ddmClose(context);  // ends the context; nothing of it is kept
    std::vector<BYTE> block;
    ok = ok && libs.printerData(printer, block, why);
    ok = ok && (numberSetting(libs, kHardDisk, block) == 1 || why.fail("reading back", "setting 0x1003 is not 1"));
    report(ok, "one setting changed through ddmstore and read back",
           why.detail(ok, "public ID 0x303 = 1, setting 0x1003 (hard disk installed) in the printer's data"));
}

int main(int argc, char** argv) {
    // The document's name may be given; the sample page's otherwise. Options are only the help.
    if (argc > 2 || (argc == 2 && argv[1][0] == '-')) {
        const std::string arg = argc > 1 ? argv[1] : "";
        const bool help = argc == 2 && (arg == "--help" || arg == "-h");
        // Anything else is a mistake, and nothing is run or spooled.
        if (!help) std::fprintf(stderr, "m714e: unknown argument \"%s\"\n", argc > 2 ? argv[2] : arg.c_str());
        std::fputs(kUsage, help ? stdout : stderr);
        return help ? 0 : 2;
    }
    const std::u16string document = argc > 1 ? plat::fromUtf8(argv[1]) : std::u16string(u"M714e sample page");
    std::printf("M714e suite, main job on the simulated machine at %s\n", plat::hostRoot().c_str());
    WCHAR computer[64];
    DWORD n = 64;
    GetComputerNameW(computer, &n);
    std::printf("  computer %s, ANSI code page %u\n", plat::toUtf8(computer).c_str(), GetACP());
    registryStep();
    fontsStep();
    installDescription();
    HANDLE printer = printerStep();
    if (printer) {
        driverStep(printer);
        const Libraries libs;
        report(libs.bound(), "the driver's data libraries bound as a program outside the driver binds them",
               libs.bound() ? "modeaccess, drvui's GetUpgradedPrinterData, ddmstore"
                            : "LoadLibraryW or GetProcAddress failed: " + windowsError(GetLastError()));
        if (libs.bound()) {
            settingsStep(libs, printer);
            std::vector<BYTE> block, devmode;
            // The job is built from the stored printer data and the application's device mode.
            const bool data = printerDataStep(libs, printer, block);
            const bool mode = devmodeStep(printer, devmode);
            if (mode) validationStep(printer, devmode);
            mergeStep(printer, devmode.size());
            if (mode) paperStep(printer, devmode);
            if (mode) capabilitiesStep(devmode);
            if (mode) graphicsDriverStep(devmode);
            if (data && mode)
                documentStep(libs, devmode, document);
            if (data && mode) ddmstoreStep(libs, printer);
            if (data && mode) postscriptStep(document);
        }
        ClosePrinter(printer);
    }
    scanRoadStep();
    linearPdfStep();
    contactbookStep();
    std::printf("%s\n", failures ? "main job: some steps failed" : "main job: every step done");
    return failures ? 1 : 0;
}

