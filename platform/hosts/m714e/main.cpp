// The suite's main job on the simulated machine, as far as the suite is built: it sets up the
// machine (registry, driver directory with the M714e's description, the M714e printer in the
// spooler), then walks the printing road — the printer's description is opened and read, a
// device-mode setting goes through modeaccess, the printer's data and the user's settings are
// stored and read back, an application's device mode comes through DocumentPropertiesW, the
// papers are matched to the spooler's forms, and a two-page document is printed through the
// engine into drvrender — then starts the scan sample, which writes a built-in sample page to
// scan files and probes them. Each step is reported; any failure makes the exit status 1.
#include <windows.h>
#include <wingdi.h>
#include <winspool.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ddd_access.h"
#include "ddmstore.h"
#include "sample_page.h"
#include "device_caps.h"
#include "devmode_convert.h"
#include "devmode_merge.h"
#include "devmode_validation.h"
#include "feature_defaults.h"
#include "devmode_upgrade.h"
#include "dmatable.h"
#include "drvdma.h"
#include "module_attach.h"
#include "module_paths.h"
#include "drvmem.h"
#include "drvpdev.h"
#include "drvservices.h"
#include "drvhelpers.h"
#include "escapes.h"
#include "priv_blocks.h"
#include "host_errors.h"
#include "m714e_install.h"
#include "paper_list.h"
#include "printer_store.h"
#include "setting_names.h"
#include "user_prompt.h"
#include "win/plat.h"
#include "win/version.h"


namespace {

int failures = 0;

void report(bool ok, const char* step, const std::string& detail) {
    std::printf("  [%s] %s%s%s\n", ok ? " ok " : "FAIL", step, detail.empty() ? "" : ": ", detail.c_str());
    if (!ok) ++failures;
}

using m714e::hosts::windowsError;

// Why modeaccess refused a value: its result bits in words.
std::string dmaResult(WORD result) {
    static constexpr struct {
        WORD bit;
        const char* text;
    } kBits[] = {{kDmaNoRange, "no such setting"}, {kDmaBadKind, "another value kind"},
                 {kDmaBadTextSize, "a text of the wrong size"}, {kDmaBadSize, "a value of the wrong size"},
                 {kDmaFailed, "the access failed"}};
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
    if (!ec) std::filesystem::copy_file(source, folder / source.filename(), std::filesystem::copy_options::skip_existing, ec);
    // The copy took the system font's mode; under the host root everything is the owner's.
    if (!ec) std::filesystem::permissions(folder / source.filename(), std::filesystem::perms::owner_read |
                                                                          std::filesystem::perms::owner_write, ec);
    report(!ec, "TrueType font installed on the machine", ec ? ec.message() : (folder / source.filename()).string());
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

// The driver's model name as its description gives it: the spooler knows the driver by it.
using m714e::hosts::kDriverName;
using m714e::hosts::kPrinterName;
// The device mode's resolution settings, which the job's session and header follow.
constexpr WORD kResolutionX = 20, kResolutionY = 21;
constexpr WORD kPaperRecords = 10;  // the description's record kind of papers

// Installs the M714e's driver and printer in the simulated spooler (again on a machine that has
// them from an earlier run) and opens the printer.
HANDLE printerStep() {
    bool ok = m714e::hosts::addDriver();
    const DWORD driverError = ok ? 0 : GetLastError();
    report(ok, "printer driver added to the spooler",
           plat::toUtf8(kDriverName) + (ok ? "" : ", " + windowsError(driverError)));
    if (!ok) return nullptr;

    HANDLE printer = m714e::hosts::addPrinter(kPrinterName, u"A4/Letter colour MFP", true);
    DWORD error = printer ? 0 : GetLastError();
    report(printer != nullptr, "printer added and opened",
           plat::toUtf8(kPrinterName) + (printer ? "" : ", " + windowsError(error)));
    return printer;
}

DddHandle* descriptionStep(HANDLE printer) {
    if (!printer) {
        report(false, "driver description opened through the printer", "no printer to open it through");
        return nullptr;
    }
    SetLastError(ERROR_SUCCESS);
    DddHandle* handle = Ddd_Open(printer);
    if (!handle) {
        const DWORD error = GetLastError();
        report(false, "driver description opened through the printer",
               "the data file of the printer's driver could not be read as a description, " + windowsError(error));
        return nullptr;
    }
    int err = 0;
    WCHAR* model = Ddd_GetHeaderName(handle, &err);
    std::string name = model ? plat::toUtf8(model) : std::string("(none)");
    if (model) GlobalFree(model);
    report(model != nullptr, "driver description opened through the printer",
           "model \"" + name + "\", format version " + std::to_string(Ddd_CurrentFormatVersion()));
    return handle;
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
    const bool ok = rc == kDmaOk && rc2 == kDmaOk && back == value;
    report(ok, "setting 0x101 written and read through modeaccess",
           ok ? "value " + std::to_string(back)
              : rc != kDmaOk    ? "writing: " + dmaResult(rc)
              : rc2 != kDmaOk   ? "reading: " + dmaResult(rc2)
                                : "read back " + std::to_string(back) + " for " + std::to_string(value));
}

// A printer-wide setting of the block as a number; ~0 when it cannot be read.
UINT64 numberSetting(WORD id, PrinterDataBlock* block) {
    WORD kind = 0;
    INT32 size = 0;
    UINT64 value = 0;
    return DrvDmaGetValue(id, nullptr, block, &kind, &size, &value) == kDmaOk ? value : ~UINT64(0);
}

std::u16string textSetting(WORD id, PrinterDataBlock* block) {
    WORD kind = 0;
    INT32 size = 0;
    const WCHAR* text = nullptr;
    if (DrvDmaGetValue(id, nullptr, block, &kind, &size, &text) != kDmaOk || !text) return u"(unreadable)";
    return text;
}

// The printer's data as the driver keeps it: the block of the printer comes from
// GetUpgradedPrinterData, a printer-wide setting (Tray 2 installed) is stored in the printer's
// data and a user's text setting in the user's own store, and both come back in the next block.
bool printerDataStep(HANDLE printer, DddHandle* description, PrinterDataBlock* block) {
    constexpr WORD kTray2 = 0x1001, kUserText = 0x1409;
    const char16_t* userText = u"Accounts";
    DWORD size = 0;
    Why why;
    bool ok = (GetUpgradedPrinterData(printer, nullptr, &size) && size == kPrinterDataSize) ||
              why.fail("asking GetUpgradedPrinterData for the block's size");
    ok = ok && (GetUpgradedPrinterData(printer, reinterpret_cast<BYTE*>(block), &size) ||
                why.fail("GetUpgradedPrinterData"));
    const DWORD installed = 1;
    WORD rc = kDmaOk;
    ok = ok && ((rc = DrvDmaSetValue(kTray2, nullptr, block, kDmaKindBit, 4, &installed)) == kDmaOk ||
                why.fail("setting 0x1001", dmaResult(rc)));
    ok = ok && ((rc = DrvDmaSetValue(kUserText, nullptr, block, kDmaKindText,
                                     INT32((std::char_traits<char16_t>::length(userText) + 1) * 2), &userText)) ==
                    kDmaOk ||
                why.fail("setting 0x1409", dmaResult(rc)));
    BYTE record[kUserSettingBytes];
    // The printer-wide part goes to the printer's data with the user fields at their defaults;
    // the user's part goes to the per-printer key of the user's hive.
    ok = ok && (Printer_UpdateSettings(printer, block, description, 1) || why.fail("storing the printer's data"));
    ok = ok && (UserSetting_FromPrinterData(description, block, record) ||
                why.fail("taking the user's settings from the block"));
    ok = ok && (UserSetting_Save(printer, description, record, 0) || why.fail("storing the user's settings"));
    auto stored = std::make_unique<PrinterDataBlock>();
    DWORD storedSize = kPrinterDataSize;
    ok = ok && (PrinterData_GetSized(printer, kSizedPrinterData, stored.get(), &storedSize) ||
                why.fail("reading the stored printer data"));
    ok = ok && (textSetting(kUserText, stored.get()).empty() ||
                why.fail("checking the stored data", "the user's setting was stored with the printer's"));
    auto back = std::make_unique<PrinterDataBlock>();
    size = kPrinterDataSize;
    ok = ok && (GetUpgradedPrinterData(printer, reinterpret_cast<BYTE*>(back.get()), &size) ||
                why.fail("GetUpgradedPrinterData after storing"));
    ok = ok && ((numberSetting(kTray2, back.get()) == installed && textSetting(kUserText, back.get()) == userText) ||
                why.fail("reading back", "the block did not give back the values stored"));
    report(ok, "printer data stored and read back through GetUpgradedPrinterData",
           why.detail(ok, std::to_string(size) + " bytes, Tray 2 installed, the user's setting 0x1409 \"" +
                              plat::toUtf8(textSetting(kUserText, back.get())) + "\" from the user's store"));
    if (ok) *block = *back;
    return ok;
}

// The device mode an application prints with: the printer's own in current form becomes the
// printer's default, the application asks DocumentPropertiesW for it and changes the copies, and
// the driver takes the result for a job.
bool devmodeStep(HANDLE printer, DddHandle* description, DrvDevmode* devmode) {
    int ok = 0;
    WORD sizeWord = 0;
    Why why;
    PRINTER_INFO_2W* info = Devmode_ForPrinter(printer, description, devmode, &sizeWord, &ok);
    bool done = (info && ok) || why.fail("the printer's device mode in current form");
    done = done && (SetPrinterW(printer, 2, reinterpret_cast<LPBYTE>(info), 0) || why.fail("SetPrinterW"));
    Mem_Free(info);
    const LONG bytes = done ? DocumentPropertiesW(nullptr, printer, nullptr, nullptr, nullptr, 0) : -1;
    std::vector<BYTE> app(bytes > 0 ? size_t(bytes) : 0);
    auto* dm = reinterpret_cast<PDEVMODEW>(app.data());
    done = done && (bytes >= LONG(kDrvShortSize) || why.fail("DocumentPropertiesW asked for the size"));
    done = done && (DocumentPropertiesW(nullptr, printer, nullptr, dm, nullptr, DM_OUT_BUFFER) == IDOK ||
                    why.fail("DocumentPropertiesW"));
    if (done) {
        constexpr DWORD kFieldCopies = 0x100;
        auto* pub = reinterpret_cast<DrvPublicMode*>(app.data());
        pub->dmCopies = 2;
        pub->dmFields |= kFieldCopies;
        done = DocumentPropertiesW(nullptr, printer, nullptr, dm, dm, DM_IN_BUFFER | DM_OUT_BUFFER) == IDOK ||
               why.fail("DocumentPropertiesW with the application's changes");
        int upgraded = kUpgradeCopied;
        done = done && ((upgraded = Devmode_Upgrade(app.data(), DWORD(app.size()), devmode, kPrinterName,
                                                    description)) == kUpgradeCopied ||
                        why.fail("taking the application's device mode",
                                 "the driver's upgrade answered " + std::to_string(upgraded) + ", not 1 (copied)"));
        done = done && (DevQuery_CheckJob(devmode) == 1 || why.fail("the job check", "the device mode was refused"));
        done = done && (devmode->pub.dmCopies == 2 || why.fail("the copies", "the application's 2 copies were lost"));
    }
    // What the user picks on the driver's own page: 600 dpi, through modeaccess.
    const SHORT dpi = 600;
    WORD rc = kDmaOk;
    done = done && ((rc = DrvDmaSetValue(kResolutionX, devmode, nullptr, kDmaKindShort, 2, &dpi)) == kDmaOk ||
                    why.fail("setting the resolution", dmaResult(rc)));
    done = done && ((rc = DrvDmaSetValue(kResolutionY, devmode, nullptr, kDmaKindShort, 2, &dpi)) == kDmaOk ||
                    why.fail("setting the resolution", dmaResult(rc)));
    report(done, "device mode through DocumentPropertiesW",
           why.detail(done, std::to_string(bytes) + " bytes, " + std::to_string(devmode->pub.dmCopies) +
                                " copies, paper size " + std::to_string(devmode->pub.dmPaperSize) + ", " +
                                std::to_string(dpi) + " dpi, taken for the job"));
    return done;
}

// The job's device mode brought into agreement with the printer and the description's rules, as
// the property sheets do when they collect its notices; the notice of what changed is reported.
void validationStep(HANDLE printer, DddHandle* description, DrvDevmode* devmode, PrinterDataBlock* block) {
    const DWORD units[2] = {0, 0};  // millimetres
    WCHAR* notice = nullptr;
    const WORD r = Constraint_Run(1, nullptr, printer, description, devmode, nullptr, block, 712, units, &notice);
    std::string text = notice ? plat::toUtf8(notice) : std::string();
    Mem_Free(notice);
    std::replace(text.begin(), text.end(), '\n', ' ');
    report(r == 3 || r == 4, "job device mode validated",
           r == 4 ? text : r == 3 ? std::string("nothing to change") : "Constraint_Run answered " + std::to_string(r));
}

// An application's device mode made by another printer's driver (A4, two copies, duplex on the
// long edge) merged into this driver's defaults for the printer, as the conversion entry and
// the document events do, and then converted for the spooler.
void mergeStep(HANDLE printer, DddHandle* description, PrinterDataBlock* block) {
    Why why;
    DrvPublicMode foreign{};
    const std::u16string otherDriver = u"Other Vendor Laser";
    std::memcpy(foreign.dmDeviceName, otherDriver.c_str(), otherDriver.size() * sizeof(char16_t));
    foreign.dmSpecVersion = 0x401;
    foreign.dmSize = WORD(sizeof foreign);
    foreign.dmFields = kDmPaperSize | kDmCopies | kDmDuplex;
    foreign.dmPaperSize = 9;  // the system's A4
    foreign.dmCopies = 2;
    foreign.dmDuplex = 2;  // turned on the long edge
    auto merged = std::make_unique<DrvDevmode>();
    bool ok = Devmode_FillDefaults(description, merged.get(), nullptr, kPrinterName) == 1 ||
              why.fail("the printer's defaults", "the description gave none");
    ok = ok && (Devmode_MergeWithRules(description, merged.get(), &foreign, sizeof foreign, block, printer,
                                       kReqValid) == 1 ||
                why.fail("merging the application's device mode", "the merge refused it"));
    ok = ok && (Devmode_IsOwn(description, merged.get(), block) == 1 ||
                why.fail("the merged device mode", "it is not this driver's"));
    auto spooler = std::make_unique<DrvDevmode>();
    DWORD size = DWORD(kDrvShortSize);
    int converted = kConvertFailed;
    ok = ok && ((converted = Devmode_Convert(kPrinterName, description, merged.get(), DWORD(kDrvShortSize),
                                             spooler.get(), &size, kConvertDevmode)) == kConvertUnchanged ||
                why.fail("converting it for the spooler", "the conversion answered " + std::to_string(converted)));
    const DrvPublicMode& m = spooler->pub;
    ok = ok && ((m.dmCopies == 2 && m.dmDuplex == 2 && std::u16string(m.dmFormName) == u"A4") ||
                why.fail("the merged values", "the application's paper, copies or duplex were lost"));
    report(ok, "another driver's device mode merged and converted",
           why.detail(ok, "paper " + std::to_string(m.dmPaperSize) + " \"" + plat::toUtf8(m.dmFormName) + "\", " +
                              std::to_string(m.dmCopies) + " copies, duplex " + std::to_string(m.dmDuplex) +
                              " (long edge), " + std::to_string(size) + " bytes for the spooler"));
}

// The papers the driver offers: the list built from the description's papers and the
// spooler's forms when the merge profile turns the form database on, else the description's
// own papers, each the spooler's built-in form of its number (as the job's paper is).
void paperStep(HANDLE printer, DddHandle* description, PrinterDataBlock* block, SHORT jobPaper) {
    FORM_INFO_1W* forms = nullptr;
    DWORD needed = 0, formCount = 0;
    Why why;
    int rc = 0;
    bool ok = (rc = PaperList_Load(printer, description, block)) == 1 ||
              why.fail("building the paper list", "the driver's paper list code " + std::to_string(rc));
    ok = ok && (Forms_Enum(printer, &forms, &needed, &formCount) == 1 || why.fail("enumerating the spooler's forms"));
    Mem_Free(forms);
    WORD papers = Ddd_GetCount(description->main, kPaperRecords), userForms = 0;
    const bool listed = ok && PaperList_Has(description);
    if (listed)
        ok = PaperList_Count(description, &papers, 1) == 1 && PaperList_Count(description, &userForms, 2) == 1;
    WCHAR* form = nullptr;
    ok = ok && (papers > 0 || why.fail("counting papers", "the description has none"));
    ok = ok && (Forms_GetName(printer, WORD(jobPaper), &form) == 1 || why.fail("finding the job's form"));
    const std::string formName = form ? plat::toUtf8(form) : std::string();
    Mem_Free(form);
    report(ok, "paper list from the description and the spooler's forms",
           !ok ? why.text : std::to_string(papers) + " papers of the description, " +
               (listed ? std::to_string(userForms) + " user forms" : std::string("no user forms (merge profile)")) +
               ", " + std::to_string(formCount) + " forms in the spooler; the job's paper is form " +
               std::to_string(jobPaper) + " \"" + formName + "\"");
}

// What an application's DeviceCapabilities learns of the printer: the papers, the bins the
// rules leave usable and the resolutions, as drvui's capabilities entry answers them for the
// job's device mode.
void capabilitiesStep(HANDLE printer, DddHandle* description, DrvDevmode* devmode, PrinterDataBlock* block) {
    constexpr DWORD kAll = kCapsHaveDescription | kCapsHaveDevmode | kCapsHavePrinterData;
    auto ask = [&](WORD index, void* out) {
        return DeviceCaps_Dispatch(printer, index, out, kAll, devmode, block, description);
    };
    Why why;
    const LONG papers = ask(kCapPaperNames, nullptr), bins = ask(kCapBinNames, nullptr);
    const LONG resolutions = ask(kCapEnumResolutions, nullptr);
    bool ok = (papers > 0 || why.fail("DC_PAPERNAMES", "answer " + std::to_string(papers))) &&
              (bins > 0 || why.fail("DC_BINNAMES", "answer " + std::to_string(bins)));
    std::string detail;
    if (ok) {
        std::vector<WCHAR> paperNames(size_t(papers) * kCapsPaperNameUnits), binNames(size_t(bins) * kCapsBinNameUnits);
        ok = (ask(kCapPaperNames, paperNames.data()) == papers && ask(kCapBinNames, binNames.data()) == bins) ||
             why.fail("the capability arrays", "their counts changed");
        detail = std::to_string(papers) + " papers (";
        for (LONG i = 0; i < papers; ++i)
            detail += (i ? ", " : "") + plat::toUtf8(paperNames.data() + i * kCapsPaperNameUnits);
        detail += "), " + std::to_string(bins) + " bins (";
        for (LONG i = 0; i < bins; ++i) detail += (i ? ", " : "") + plat::toUtf8(binNames.data() + i * kCapsBinNameUnits);
        detail += "), ";
        if (resolutions > 0) {
            std::vector<LONG> pairs(size_t(resolutions) * 2);
            ok = ask(kCapEnumResolutions, pairs.data()) == resolutions || why.fail("DC_ENUMRESOLUTIONS");
            detail += "resolutions";
            for (LONG i = 0; i < resolutions; ++i)
                detail += std::string(i ? "," : "") + " " + std::to_string(pairs[2 * i]) + " x " +
                          std::to_string(pairs[2 * i + 1]);
        } else {
            detail += "no combined resolutions";
        }
    }
    report(ok, "printer capabilities from the driver", why.detail(ok, detail));
}

// What the spooler does for an application's CreateDCW on the printer: the engine loads the
// printer's graphics driver (drvrender) from the driver path, enables the driver, a PDEV with
// the job's device mode and its surface, and at DeleteDC disables both. The job device mode is
// the spooled form of the job's settings (the working device mode and its tail), as the user
// interface's document event hands it to the spooler.
void graphicsDriverStep(const DrvDevmode* devmode) {
    auto spooled = std::make_unique<DrvSpooledDevmode>();
    spooled->dm = *devmode;
    spooled->dm.pub.dmDriverExtra = WORD(kDrvSpooledSize - kDrvPublicSize);
    spooled->tailLength = 24;
    Why why;
    HDC dc = CreateDCW(nullptr, kPrinterName, nullptr, reinterpret_cast<const DEVMODEW*>(spooled.get()));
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

// The scan road is an application of the raster family's own, as the scan program will be: it
// is started as a process with the machine's scan folder (under the host root, which the
// machine sees as its Z: drive), writes its own report lines to the same output, and its exit
// code tells whether each of its steps passed.
void scanSampleStep() {
    std::u16string folder = u"Z:" + plat::fromUtf8((std::filesystem::path(plat::hostRoot()) / "scans").string());
    std::replace(folder.begin(), folder.end(), u'/', u'\\');
    std::u16string line = u"m714e-scan-sample \"" + folder + u"\"";
    STARTUPINFOW start{};
    start.cb = sizeof start;
    PROCESS_INFORMATION process{};
    std::fflush(stdout);  // the sample's lines come after the job's so far
    Why why;
    bool ok = CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &start, &process) ||
              why.fail("CreateProcessW of m714e-scan-sample");
    DWORD code = 0;
    ok = ok && (WaitForSingleObject(process.hProcess, INFINITE) == WAIT_OBJECT_0 || why.fail("waiting for it"));
    ok = ok && (GetExitCodeProcess(process.hProcess, &code) || why.fail("GetExitCodeProcess"));
    ok = ok && (code == 0 || why.fail("the sample", "its exit code is " + std::to_string(code)));
    if (process.hThread) CloseHandle(process.hThread);
    if (process.hProcess) CloseHandle(process.hProcess);
    report(ok, "scan sample run as an application of its own", why.detail(ok, plat::toUtf8(folder)));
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

constexpr const char kUsage[] =
    "usage: m714e [document name]\n"
    "       m714e --help\n"
    "Runs the suite's main job on the simulated machine at $M714E_HOST_ROOT (by default\n"
    "~/.m714e/host) and reports each step; the exit status is 1 when a step failed.\n";

}  // namespace

// A two-page, two-sided document as an application prints it: the engine loads drvrender for
// the printer's DC, the print host hands the renderer what the user interface's document
// events will (the job device mode; before the start the mark, the renderer's device mode, job
// record, block size and fax flag; after it the job-active query and the job blocks between
// the block brackets, in the order the user interface sends them), each page is drawn with the
// sample page's calls, and the spooled job is reported.
// What the drawing calls put on the page grows with the renderer's drawing code.
void documentStep(const DrvDevmode* devmode, const PrinterDataBlock* printerData, const std::u16string& document) {
    auto spooled = std::make_unique<DrvSpooledDevmode>();
    spooled->dm = *devmode;
    spooled->dm.pub.dmDriverExtra = WORD(kDrvSpooledSize - kDrvPublicSize);
    spooled->tailLength = 24;
    const SHORT twoSided = 2;
    Why why;
    bool ok = DrvDmaSetValue(kFidDuplex, &spooled->dm, nullptr, kDmaKindShort, 2, &twoSided) == 0 ||
              why.fail("asking for two-sided printing", "the device mode refused it");
    HDC dc = ok ? CreateDCW(nullptr, kPrinterName, nullptr, reinterpret_cast<const DEVMODEW*>(spooled.get())) : nullptr;
    ok = ok && (dc != nullptr || why.fail("CreateDCW"));
    auto escape = [&](int code, int inSize, const void* in, int outSize, void* out) {
        return ExtEscape(dc, code, inSize, static_cast<LPCSTR>(in), outSize, static_cast<LPSTR>(out)) > 0;
    };
    std::vector<BYTE> working(sizeof(DrvDevmode));
    const DWORD one = 1;
    BYTE jobRecord[12] = {};
    DWORD blockSize = 0, fax = 0;
    const WORD selectSize = 0, selectBlock = 1;
    std::vector<BYTE> block;
    // Before the document starts: the mark, the renderer's device mode, its job record, any
    // block it holds and whether the job is a fax; the device mode goes back to it adjusted.
    ok = ok && ((escape(kEscUiStarted, 4, &one, 0, nullptr) &&
                 escape(kEscReadDevmode, 0, nullptr, int(working.size()), working.data()) &&
                 escape(kEscReadExtState, 0, nullptr, sizeof jobRecord, jobRecord) &&
                 escape(kEscReadBlock, 2, &selectSize, 4, &blockSize) &&
                 (blockSize == 0 || (block.resize(blockSize),
                                     escape(kEscReadBlock, 2, &selectBlock, int(blockSize), block.data()))) &&
                 escape(kEscFaxFlag, 0, nullptr, 4, &fax) &&
                 escape(kEscWriteDevmode, int(working.size()), working.data(), 0, nullptr)) ||
                why.fail("the start-of-document escapes", "the renderer refused one"));
    DOCINFOW info{sizeof(DOCINFOW), document.c_str(), nullptr, nullptr, 0};
    const int job = ok ? StartDocW(dc, &info) : 0;
    ok = ok && (job > 0 || why.fail("StartDocW"));
    // After the start the user interface asks whether the job is active (what it makes of the
    // answer is its job-time dialogs'), then sends the job's blocks.
    DWORD active = 0;
    ok = ok && (escape(kEscJobActive, 0, nullptr, 4, &active) || why.fail("the job-active query"));
    if (ok) {
        std::vector<WCHAR> name(261, 0);
        std::copy_n(document.begin(), std::min<size_t>(document.size(), 260), name.begin());
        const WORD open = 0, close = 1;
        const WORD region = WORD(Locale_GetPaperRegion(1));
        // The print information: the user and the user on this computer.
        BYTE printInfo[kPrintInfoSize] = {};
        WCHAR user[64] = {}, computer[32] = {};
        DWORD userLength = 64, computerLength = 32;
        if (GetUserNameW(user, &userLength) && GetComputerNameW(computer, &computerLength)) {
            const std::u16string who(user), where = who + u"\\" + computer;
            const DWORD filled = 1;
            std::memcpy(printInfo, &filled, 4);
            std::memcpy(printInfo + 16, who.c_str(), std::min<size_t>(who.size(), 63) * sizeof(WCHAR));
            std::memcpy(printInfo + 144, where.c_str(), std::min<size_t>(where.size(), 31) * sizeof(WCHAR));
        }
        BYTE docRecord[kDocRecordSize] = {};
        std::memcpy(docRecord + 522, name.data(), 520);
        // Every block is sent even when one is refused, so that the closing bracket always goes.
        bool blocks = escape(kEscReadDevmode, 0, nullptr, int(working.size()), working.data());
        blocks = escape(kEscBlockBracket, 2, &open, 0, nullptr) && blocks;
        blocks = escape(kEscPaperRegion, 2, &region, 0, nullptr) && blocks;
        blocks = escape(kEscDocumentName, int(name.size() * sizeof(WCHAR)), name.data(), 0, nullptr) && blocks;
        blocks = escape(kEscWriteDevmode, int(working.size()), working.data(), 0, nullptr) && blocks;
        blocks = escape(kEscWritePrinterData, sizeof(PrinterDataBlock), printerData, 0, nullptr) && blocks;
        blocks = escape(kEscWriteJobData, sizeof printInfo, printInfo, 0, nullptr) && blocks;
        blocks = escape(kEscWriteExtState, sizeof jobRecord, jobRecord, 0, nullptr) && blocks;
        if (fax) {
            // The fax destinations: a list of one, as the user interface sends for a fax job
            // whose data file it has not read.
            std::vector<BYTE> list(kDfaxHeadBytes + kDfaxEntryBytes, 0);
            const std::u16string tag = u"DFAX001";
            std::memcpy(list.data(), tag.c_str(), (tag.size() + 1) * sizeof(WCHAR));
            list[16] = 1;
            blocks = escape(kEscFaxData, int(list.size()), list.data(), 0, nullptr) && blocks;
        }
        blocks = escape(kEscDocRecord, sizeof docRecord, docRecord, 0, nullptr) && blocks;
        blocks = escape(kEscBlockBracket, 2, &close, 0, nullptr) && blocks;
        ok = blocks || why.fail("the job blocks", "the renderer refused one");
    }
    for (int page = 0; ok && page < 2; ++page) {
        ok = StartPage(dc) > 0 || why.fail("StartPage");
        // The sample page: a black bar, a grey frame, a line of text, and its rules and shapes.
        (void)Rectangle(dc, 600, 600, 4060, 900);
        const POINT frame[] = {{4800, 300}, {4800, 6300}, {300, 6300}, {300, 300}};
        (void)Polyline(dc, frame, 4);
        m714e::hosts::drawSampleText(dc);
        m714e::hosts::drawSampleShapes(dc);
        drawImages(dc);
        DWORD endOfPage = 0;
        BYTE overlay[kOverlayQuerySize] = {};
        ok = ok && (escape(kEscOverlayQuery, 4, &endOfPage, sizeof overlay, overlay) || why.fail("the page-end query"));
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
    report(ok, "two-page two-sided document printed through drvrender", why.detail(ok, detail));
}

// A program outside the driver changes one setting through ddmstore (the hard disk installed,
// by its public ID) and saves; the driver's own printer data gives it back.
void ddmstoreStep(HANDLE printer) {
    constexpr WORD kHardDiskPublic = 0x303, kHardDisk = 0x1003;
    HMODULE ddm = LoadLibraryW(u"ddmstore.dll");
    // Each export is bound at the type ddmstore declares it with, as a call through any other
    // type is undefined.
#define DDM_BIND(name) \
    (ddm ? reinterpret_cast<decltype(&name)>(reinterpret_cast<void*>(GetProcAddress(ddm, #name))) : nullptr)
    auto initialize = DDM_BIND(DdmDLL_Initialize);
    auto set = DDM_BIND(DdmDLL_SetValue);
    auto save = DDM_BIND(DdmDLL_SaveData);
    auto terminate = DDM_BIND(DdmDLL_Termination);
#undef DDM_BIND
    Why why;
    DdmContext* context = nullptr;
    int rc = 1;
    bool ok = (initialize && set && save && terminate) || why.fail("binding ddmstore");
    ok = ok && ((context = initialize(plat::toUtf8(kPrinterName).c_str())) != nullptr || why.fail("DdmDLL_Initialize"));
    ok = ok && ((rc = set(context, kHardDiskPublic, 1, 0)) == 1 || why.fail("DdmDLL_SetValue", std::to_string(rc)));
    ok = ok && ((rc = save(context)) == 1 || why.fail("DdmDLL_SaveData", std::to_string(rc)));
    if (context) (void)terminate(context);  // ends the context; nothing of it is kept
    auto block = std::make_unique<PrinterDataBlock>();
    DWORD size = kPrinterDataSize;
    ok = ok && (GetUpgradedPrinterData(printer, reinterpret_cast<BYTE*>(block.get()), &size) ||
                why.fail("GetUpgradedPrinterData"));
    ok = ok && (numberSetting(kHardDisk, block.get()) == 1 || why.fail("reading back", "setting 0x1003 is not 1"));
    if (ddm) FreeLibrary(ddm);
    report(ok, "one setting changed through ddmstore and read back",
           why.detail(ok, "public ID 0x303 = 1, setting 0x1003 (hard disk installed) in the printer's data"));
}

int main(int argc, char** argv) {
    // As the renderer does: a failed write asks the user.
    Prompt_SetAnswerer(Prompt_AskWithMessageBox);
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
    // What the spooler's load of a driver module does: the module attaches and binds modeaccess.
    Module_Attach(GetModuleHandleW(nullptr));
    registryStep();
    fontsStep();
    installDescription();
    HANDLE printer = printerStep();
    DddHandle* description = descriptionStep(printer);
    settingsStep();
    if (description) {
        auto block = std::make_unique<PrinterDataBlock>();
        auto devmode = std::make_unique<DrvDevmode>();
        // The job is built from the stored printer data and the application's device mode.
        const bool data = printerDataStep(printer, description, block.get());
        const bool mode = devmodeStep(printer, description, devmode.get());
        if (data && mode) validationStep(printer, description, devmode.get(), block.get());
        if (data) mergeStep(printer, description, block.get());
        paperStep(printer, description, block.get(), devmode->pub.dmPaperSize);
        if (data && mode) capabilitiesStep(printer, description, devmode.get(), block.get());
        if (mode) graphicsDriverStep(devmode.get());
        if (data && mode) documentStep(devmode.get(), block.get(), document);
        if (data && mode) ddmstoreStep(printer);
        Ddd_Close(description);
    }
    if (printer) ClosePrinter(printer);
    Module_Detach();
    scanSampleStep();
    std::printf("%s\n", failures ? "main job: some steps failed" : "main job: every step done");
    return failures ? 1 : 0;
}
