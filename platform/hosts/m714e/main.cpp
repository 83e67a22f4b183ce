// The suite's main job on the simulated machine, as far as the suite is built: it sets up the
// machine (registry, driver directory with the M714e's description, the M714e printer in the
// spooler), then walks the printing road — the printer's description is opened and read, a
// device-mode setting goes through modeaccess, the printer's data and the user's settings are
// stored and read back, an application's device mode comes through DocumentPropertiesW, the
// papers are matched to the spooler's forms, and a one-page job (job-control header, PCL XL
// stream, trailer) is spooled through the renderer's spool writer — then the scan road on a
// built-in sample page to BMP files, which the image format probe reads back. Each step is
// reported; any failure makes the exit status 1.
#include <windows.h>
#include <wingdi.h>
#include <winspool.h>

#include <algorithm>
#include <cerrno>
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
#include "jobtext.h"
#include "host_errors.h"
#include "m714e_install.h"
#include "paper_list.h"
#include "printer_store.h"
#include "raster_codec.h"
#include "setting_names.h"
#include "spool_writer.h"
#include "user_prompt.h"
#include "win/plat.h"
#include "win/version.h"
#include "xl_encode.h"
#include "xl_ops.h"
#include "xl_points.h"

#include "BufferedFileInputStorage.h"
#include "BufferedFileOutputStorage.h"
#include "RstColorType.h"
#include "RstContext.h"
#include "RstHeader.h"
#include "RstImageInfo.h"
#include "RstOwnerPtr.h"
#include "RstRead.h"
#include "RstReadJPEG.h"
#include "RstReadRaw.h"
#include "RstReadTIFF.h"
#include "RstStatus.h"
#include "RstTransformColorTo.h"
#include "RstWrite.h"
#include "RstWriteBMP.h"
#include "RstWriteJPEG.h"
#include "RstWriteTIFF.h"
#include "RstWritePDF.h"
#include "RstWritePFLSRC.h"

namespace {

int failures = 0;

void report(bool ok, const char* step, const std::string& detail) {
    std::printf("  [%s] %s%s%s\n", ok ? " ok " : "FAIL", step, detail.empty() ? "" : ": ", detail.c_str());
    if (!ok) ++failures;
}

using m714e::hosts::windowsError;

// Why the raster library refused: its status by name and number with what it means.
std::string rasterStatus(int status) {
    static constexpr struct {
        int status;
        const char* text;
    } kStatuses[] = {
        {RST_WARNING_SHORT_DATA, "RST_WARNING_SHORT_DATA (3): the data ended before the header's height"},
        {RST_ERROR_MEMORY, "RST_ERROR_MEMORY (-1): memory exhausted"},
        {RST_ERROR_ARGUMENT, "RST_ERROR_ARGUMENT (-2): a missing stage or storage, or sizes that do not fit"},
        {RST_ERROR_UNSUITABLE, "RST_ERROR_UNSUITABLE (-3): the source does not suit the stage"},
        {RST_ERROR_NOT_POSSIBLE, "RST_ERROR_NOT_POSSIBLE (-5): not possible for this kind of stage"},
        {RST_ERROR_IO, "RST_ERROR_IO (-11): input or output failed"},
        {RST_ERROR_NOT_FORMAT, "RST_ERROR_NOT_FORMAT (-12): the data does not start with the format's signature"},
        {RST_ERROR_INCONSISTENT, "RST_ERROR_INCONSISTENT (-13): the header contradicts itself"},
        {RST_ERROR_UNSUPPORTED_VARIANT, "RST_ERROR_UNSUPPORTED_VARIANT (-14): a variant of the format not supported"},
        {RST_ERROR_REPOSITION, "RST_ERROR_REPOSITION (-16): repositioning the output failed"},
        {RST_ERROR_COMBINATION, "RST_ERROR_COMBINATION (-50): a parameter combination not supported"},
        {RST_ERROR_WIDTH, "RST_ERROR_WIDTH (-201): a width of 0 or less"},
        {RST_ERROR_HEIGHT, "RST_ERROR_HEIGHT (-202): a height of 0 or less"},
        {RST_ERROR_BIT_DEPTH, "RST_ERROR_BIT_DEPTH (-303): a bit depth not supported"},
        {RST_ERROR_NO_CONVERSION, "RST_ERROR_NO_CONVERSION (-304): no conversion between the colour types"},
    };
    for (const auto& k : kStatuses)
        if (k.status == status) return k.text;
    return "raster status " + std::to_string(status);
}

// A raster failure as the step tells it: the status in words, then the library's own message,
// which names the stage and method that failed and why. Call it where the failure is caught,
// before anything else reports.
std::string rasterFailure(const RstStatus& status) {
    std::string why = rasterStatus(status.status());
    const RstContext* context = rst_context();
    const std::string text = context ? context->last_text() : std::string();
    if (!text.empty()) why += ": " + text;
    return why;
}

// A write that failed leaves its writer holding the page's pipeline. The failure that stopped
// the write is the one the step tells, so a second one from the release is dropped.
void releaseAbandoned(RstWrite* writer) {
    if (!writer) return;
    try {
        writer->release();
    } catch (const RstStatus&) {
    }
}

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

// The stream header line that opens every PCL XL stream of the driver: the binding, the
// protocol class, the stream version and the system and driver versions.
std::string streamHeaderLine() {
    OSVERSIONINFOW version{};
    version.dwOSVersionInfoSize = sizeof(version);
    if (!GetVersionExW(&version)) version.dwMajorVersion = 5, version.dwMinorVersion = 0;
    char line[96];
    std::snprintf(line, sizeof(line), ") HP-PCL XL;2;1;TZQPL2-1.0.0,WINNT-%x.%x,QPL2DRV-1.0.2.0\n",
                  unsigned(version.dwMajorVersion), unsigned(version.dwMinorVersion));
    return line;
}

// The stream's media size for the device mode's paper size (the model's papers; Letter else).
BYTE mediaSize(SHORT paperSize) {
    static constexpr struct {
        SHORT paper;
        BYTE media;
    } kMedia[] = {{1, 0}, {5, 1}, {9, 2}, {7, 3}, {20, 6}, {27, 9}, {13, 11}, {11, 16}};
    for (const auto& m : kMedia)
        if (m.paper == paperSize) return m.media;
    return 0;
}

// One page of the job's paper at its resolution: a black bar, a grey frame drawn as a polyline
// and a small grey-ramp image of 64 levels in run-length rows.
int writePage(DrvPdev* pdev, DrvDevmode* devmode) {
    constexpr WORD kWidth = 64, kRows = 16;
    std::vector<BYTE> encoded;
    for (WORD y = 0; y < kRows; ++y) {
        BYTE row[kWidth];
        for (WORD x = 0; x < kWidth; ++x) row[x] = BYTE(x < 8 * (y / 2 + 1) ? x * 4 : 255);
        BYTE out[2 * kWidth];
        const DWORD n = Raster_RleEncode(out, row, kWidth);
        encoded.insert(encoded.end(), out, out + n);
    }
    const WORD unitsX = WORD(DrvDmaGetNumber(devmode, nullptr, kResolutionX, kDmaKindShort));
    const WORD unitsY = WORD(DrvDmaGetNumber(devmode, nullptr, kResolutionY, kDmaKindShort));
    const XlPoint frame[] = {{4800, 300}, {4800, 6300}, {300, 6300}, {300, 300}};
    XlPoint current{300, 300};
    const std::string header = streamHeaderLine();
    // Each writer gives 0 or -1: the page stops at the first write that fails.
    const bool failed =
        Xl_PutBytes(pdev, DWORD(header.size()), header.data()) || Xl_BeginSession(pdev, unitsX, unitsY, 0, 0) ||
        Xl_OpenDataSource(pdev, 0, 1) ||
        Xl_BeginPage(pdev, 0, 1, mediaSize(devmode->pub.dmPaperSize), 0, 0, 0, "Plain", 0xFFFF, 0, 0xFFFF, 0xFFFF) ||
        Xl_SetPageDefaultCTM(pdev) || Xl_SetColorSpace(pdev, 1) || Xl_SetBrushGray(pdev, 0) || Xl_SetPenNull(pdev) ||
        Xl_Rectangle(pdev, 600, 600, 4060, 900) || Xl_SetBrushNull(pdev) || Xl_SetPenGray(pdev, 128) ||
        Xl_SetPenWidth(pdev, 8) || Xl_NewPath(pdev) || Xl_SetCursor(pdev, current.x, current.y) ||
        Xl_LinePolyline(pdev, DWORD(std::size(frame)), frame, &current) || Xl_CloseSubPath(pdev) ||
        Xl_PaintPath(pdev) || Xl_SetCursor(pdev, 600, 1200) ||
        // The image paints through the brush under the default ROP: the frame left it null.
        Xl_SetBrushGray(pdev, 0) ||
        Xl_BeginImage(pdev, 0, 2, kWidth, kRows, kWidth * 10, kRows * 10) ||
        Xl_ReadImage(pdev, 0, kRows, kXlCompressRle, 4, DWORD(encoded.size())) ||
        Xl_ImageData(pdev, DWORD(encoded.size()), encoded.data()) || Xl_EndImage(pdev) ||
        // The copies are the job header's: a page that asked for them again would print them squared.
        Xl_EndPage(pdev, 0) || Xl_CloseDataSource(pdev) || Xl_EndSession(pdev);
    return failed ? -1 : 0;
}

// The job-control header the description's records give for the job's device mode and printer
// data (with the owner and host items of ownerstamp, loaded by the name the description gives),
// or the trailer.
bool writeJobText(DrvPdev* pdev, DddHandle* description, JobHeaderInput* input, bool header) {
    const int bound = header ? Pjl_HeaderSize(description, description->secondary)
                             : Pjl_TrailerSize(description, description->secondary);
    if (bound <= 0) return false;
    std::vector<char> text(size_t(bound) + 1);
    const int n = header ? Zjcl_BuildJobAttributes(description, description->secondary, input, text.data())
                         : Pjl_WriteTrailer(description, description->secondary, text.data());
    return n > 0 && Pdev_Write(pdev, DWORD(n), text.data()) == 0;
}

// A one-page job down the printing road's last stretch, as the spooler runs a driver: the job
// is started on a handle of its own (its id is the job's), the renderer's spool writer writes
// header, PCL XL stream and trailer to it, and the job ends. A job whose header, page or
// trailer cannot be written is aborted: nothing of it stays spooled, and the step fails.
void jobStep(HANDLE printer, DddHandle* description, DrvDevmode* devmode, PrinterDataBlock* block,
             const std::u16string& document) {
    HANDLE job = nullptr;
    DOC_INFO_1W doc{const_cast<LPWSTR>(document.c_str()), nullptr, const_cast<LPWSTR>(u"RAW")};
    const DWORD id = OpenPrinterW(const_cast<LPWSTR>(kPrinterName), &job, nullptr)
                         ? StartDocPrinterW(job, 1, reinterpret_cast<LPBYTE>(&doc))
                         : 0;
    DrvPdev pdev{};
    pdev.signature = pdev.signatureEnd = kPdevSignature;
    pdev.printer = job;
    pdev.jobFlags = kJobBegun;
    JobHeaderInput input{};
    input.devmode = devmode;
    input.printerData = block;
    input.documentName = document.c_str();
    input.ownerBlock = 1;
    input.printer = printer;
    Why why;
    int rc = 0;
    bool ok = (id != 0 && StartPagePrinter(job)) ||
              why.fail("starting the job", windowsError(GetLastError()));
    ok = ok && ((rc = Pdev_CreateSpoolWriter(&pdev)) == 0 ||
                why.fail("creating the spool writer", "the renderer's code " + std::to_string(rc)));
    ok = ok && ((rc = Pdev_OpenOutput(&pdev, job)) == 0 ||
                why.fail("opening the job's output", "the renderer's code " + std::to_string(rc) + ", " +
                                                        windowsError(GetLastError())));
    if (ok) {
        Xl_ResetStateCache(&pdev);
        ok = writeJobText(&pdev, description, &input, true) ||
             why.fail("writing the job-control header", "no job-control header for this job");
        ok = ok && (writePage(&pdev, devmode) == 0 || why.fail("writing the PCL XL page"));
        ok = ok && (writeJobText(&pdev, description, &input, false) || why.fail("writing the job-control trailer"));
        ok = (Pdev_CloseJobOutput(&pdev) == 0 || why.fail("closing the job")) && ok;
    }
    Pdev_DestroySpoolWriter(&pdev);
    if (id) {
        if (ok) ok = (EndPagePrinter(job) && EndDocPrinter(job)) || why.fail("ending the job");
        else AbortPrinter(job);
    }
    if (job) ClosePrinter(job);

    std::string detail;
    if (ok) {
        // Another process may spool between the size query and the listing: ask again then.
        DWORD needed = 0, count = 0;
        std::vector<BYTE> jobs;
        bool listedAll = false;
        for (int attempt = 0; attempt < 8 && !listedAll; ++attempt) {
            EnumJobsW(printer, 0, 0xFFFFFFFF, 1, nullptr, 0, &needed, &count);
            jobs.assign(needed, 0);
            listedAll = EnumJobsW(printer, 0, 0xFFFFFFFF, 1, jobs.data(), needed, &needed, &count) != 0;
            if (!listedAll && GetLastError() != ERROR_INSUFFICIENT_BUFFER) break;
        }
        ok = listedAll || why.fail("EnumJobsW");
        bool listed = false;
        for (DWORD i = 0; ok && i < count; ++i) {
            const JOB_INFO_1W& info = reinterpret_cast<const JOB_INFO_1W*>(jobs.data())[i];
            if (info.JobId != id) continue;
            listed = true;
            char name[64];
            std::snprintf(name, sizeof(name), "C:\\Windows\\System32\\spool\\PRINTERS\\%05u.SPL", unsigned(id));
            const std::filesystem::path file = plat::hostPath(plat::fromUtf8(name));
            std::error_code ec;
            const auto bytes = std::filesystem::file_size(file, ec);
            ok = (!ec && bytes > 0) || why.fail("the spool file", ec ? ec.message() : std::string("it is empty"));
            ok = ok && ((std::u16string(info.pDocument) == document && (info.Status & JOB_STATUS_COMPLETE)) ||
                        why.fail("the job", "not the complete job of the document"));
            detail = "job " + std::to_string(id) + ", " + std::to_string(ec ? 0 : bytes) + " bytes, " + file.string();
        }
        ok = ok && (listed || why.fail("finding the job", "job " + std::to_string(id) + " is not listed"));
    }
    report(ok, "one-page PCL XL job spooled to the printer", ok ? detail : why.text);
}

struct SamplePage {
    const char* name;
    int bits, samples;
    const RstColorType *scanned, *target;
};
const SamplePage kSamplePages[] = {
    {"sample_bw", 1, 1, RstColorType::gray_reverse(), RstColorType::gray()},
    {"sample_gray", 8, 3, RstColorType::rgb(), RstColorType::gray()},
    {"sample_rgb", 8, 3, RstColorType::rgb(), RstColorType::rgb()},
};

// The sample page's rows (in page, which must outlive the reader) read raw and converted to
// the output colour type.
RstRead* samplePage(std::vector<unsigned char>& page, int bits, int samples, const RstColorType* scanned,
                    const RstColorType* target) {
    constexpr uint32_t width = 240, height = 120;
    const int line = ((static_cast<int>(width) * bits * samples + 7) / 8 + 3) & ~3;
    page.assign(static_cast<size_t>(line) * height, 0);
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
    RstRead* reader = RstReadRawFromByteArray::create(page.data(), header, line, false, false);
    return RstTransformColorTo::create(reader, target);
}

// The scan road on a built-in sample page: the page's rows in memory (lines
// padded to 4 bytes as the scanner delivers them) are read raw, converted to the output colour
// type and written as a 300 dpi BMP file, or as a JFIF file at the scan program's quality 75 and
// 4:4:4, through a buffered file storage.
bool scanPage(const char* name, int bits, int samples, const RstColorType* scanned, const RstColorType* target,
              const std::filesystem::path& folder, bool jfif) {
    std::vector<unsigned char> page;
    const std::filesystem::path file = folder / name;
    FILE* stream = plat::createOwnerFile(file);
    bool ok = stream != nullptr;
    std::string why = ok ? std::string() : std::string("the file could not be made: ") + std::strerror(errno);
    if (ok) {
        BufferedFileOutputStorage out(stream);
        RstWrite* writer = nullptr;
        try {
            RstRead* converted = samplePage(page, bits, samples, scanned, target);
            const RstWriteJPEGOption option(300, 300, 75, RstJPEGTypes::kSampling444);
            writer = jfif ? RstWriteJFIF::create(converted, &out, &option, 0)
                          : RstWriteBMP::create(converted, &out, 300, 300, false);
            while (writer->write() > 0) {
            }
            std::exchange(writer, nullptr)->release();
        } catch (const RstStatus& status) {
            ok = false;
            why = rasterFailure(status);
        }
        releaseAbandoned(writer);
        out.close();
        if (!ok) std::filesystem::remove(file);
    }
    report(ok, jfif ? "sample page scanned to JFIF" : "sample page scanned to BMP", file.string() + (ok ? "" : ", " + why));
    return ok;
}

// Every line a stage delivers, back to back.
std::vector<unsigned char> allLines(RstRead* stage) {
    std::vector<unsigned char> out, line(static_cast<size_t>(stage->read_size()));
    int n;
    while ((n = stage->read(line.data())) > 0) out.insert(out.end(), line.begin(), line.begin() + n);
    return out;
}

// The TIFF file's pages found by the image format probe, as a reader of the file would, and
// read back to the lines the sample pages were written from.
void tiffReadBackStep(const std::filesystem::path& file) {
    BufferedFileInputStorage in;
    bool ok = in.open(file.string());
    std::string detail = file.filename().string();
    if (!ok) detail += ": the file could not be opened";
    uint32_t page = 0;
    for (const auto& p : kSamplePages) {
        if (!ok) break;
        ++page;
        RstRead* source = nullptr;
        RstRead* reader = nullptr;
        try {
            std::vector<unsigned char> pixels;
            source = samplePage(pixels, p.bits, p.samples, p.scanned, p.target);
            const std::vector<unsigned char> want = allLines(source);
            std::exchange(source, nullptr)->release();
            std::unique_ptr<RstImageInfo> info(RstImageInfo::create(&in, page));
            auto* tiff = info ? dynamic_cast<RstReadTIFFHeader*>(info->private_header.get()) : nullptr;
            ok = tiff && info->format.code == RstImageFormat::kTiff;
            if (!ok) {
                detail += ": page " + std::to_string(page) + " not found as TIFF";
                break;
            }
            reader = RstReadTIFF::create(&in, tiff);
            ok = reader && allLines(reader) == want;
            if (reader) std::exchange(reader, nullptr)->release();
            detail += (page == 1 ? ": " : ", ") + std::string("page ") + std::to_string(page) + " " +
                      std::to_string(info->width) + "x" + std::to_string(info->height) +
                      (ok ? " as written" : " differs from what was written");
        } catch (const RstStatus& status) {
            ok = false;
            detail += ": " + rasterFailure(status);
        }
        for (RstRead* stage : {source, reader})
            if (stage) stage->release();
    }
    in.close();
    report(ok, "TIFF sample pages read back through the probe", detail);
}

// One multi-page scan file, written whole or not at all: `write` puts the pages into the file's
// storage through a manager of the format and answers why the file could not be finished (empty
// when it was). What a failure leaves (the writer under way, then the manager) is released here,
// and the file is removed. The step's report; true when the file was written.
template <class Manager, class Write>
bool scanFile(const std::filesystem::path& file, const char* step, Write write) {
    FILE* stream = plat::createOwnerFile(file);
    bool ok = stream != nullptr;
    std::string why = ok ? std::string() : std::string("the file could not be made: ") + std::strerror(errno);
    if (ok) {
        BufferedFileOutputStorage out(stream);
        Manager* manager = nullptr;
        RstWrite* writer = nullptr;
        try {
            why = write(out, manager, writer);
            ok = why.empty();
        } catch (const RstStatus& status) {
            ok = false;
            why = rasterFailure(status);
        }
        releaseAbandoned(writer);
        delete manager;
        out.close();
        if (!ok) std::filesystem::remove(file);
    }
    report(ok, step, file.string() + (ok ? "" : ", " + why));
    return ok;
}

// Each sample page written to its end through the writer `create` makes for it.
template <class Create>
void writeSamplePages(RstWrite*& writer, Create create) {
    for (const auto& p : kSamplePages) {
        std::vector<unsigned char> page;
        writer = create(samplePage(page, p.bits, p.samples, p.scanned, p.target), p);
        while (writer->write() > 0) {
        }
        std::exchange(writer, nullptr)->release();
    }
}

// The three sample pages as one multi-page TIFF file, as the scan program writes its pages:
// uncompressed, strips of as many rows as the resolution.
void scanTiff(const std::filesystem::path& folder, const std::string& run) {
    const std::filesystem::path file = folder / ("sample" + run + ".tif");
    const auto write = [](BufferedFileOutputStorage& out, RstWriteTIFFMultiPageManager*& manager, RstWrite*& writer) {
        manager = RstWriteTIFFMultiPageManager::create(&out, 0, 0x4949);
        const RstWriteTIFFOption option(300, 300, RST_ENCODE_RAW, 300, nullptr);
        writeSamplePages(writer, [&](RstRead* page, const auto&) { return RstWriteTIFF::create(page, manager, &option); });
        std::exchange(manager, nullptr)->dispose();
        return std::string();
    };
    if (scanFile<RstWriteTIFFMultiPageManager>(file, "sample pages scanned to one TIFF file", write))
        tiffReadBackStep(file);
}

// The three sample pages as one PDF file, as the scan program writes its pages: the bilevel
// page uncoded, the gray and colour pages JPEG-coded at quality 75, each with its thumbnail.
void scanPdf(const std::filesystem::path& folder, const std::string& run) {
    const auto write = [](BufferedFileOutputStorage& out, RstWritePDFManager*& manager, RstWrite*& writer) {
        RstPDFInfo info;
        info.application = "Corvane M714e Scanner";
        manager = static_cast<RstWritePDFManager*>(RstWritePDFManager::create(&out, &info));
        writeSamplePages(writer, [&](RstRead* page, const auto& p) {
            const RstWritePDFOption option(p.bits == 1 ? RST_ENCODE_RAW : RST_ENCODE_JPEG, 300, true, 75, 3, 0);
            return RstWritePDF::create(page, manager, &option);
        });
        RstWritePDFManager* done = std::exchange(manager, nullptr);
        const int finished = done->finish();
        done->dispose();
        return finished <= 0 ? std::string("a page could not be written") : std::string();
    };
    (void)scanFile<RstWritePDFManager>(folder / ("sample" + run + ".pdf"), "sample pages scanned to one PDF file",
                                       write);
}

// The three sample pages as one Pagefolio document, as the scan program writes its pages: the
// bilevel page MMR-coded, the gray and colour pages JPEG-coded at quality 75 and 4:2:2, each
// with its thumbnail; the manager finishes the document when it goes.
void scanPfl(const std::filesystem::path& folder, const std::string& run) {
    const auto write = [](BufferedFileOutputStorage& out, RstWritePFLManager*& manager, RstWrite*& writer) {
        PflPageInfo info;
        info.title = "Corvane M714e";
        info.work_directory = ".";
        manager = RstWritePFLManager::create(&out, info);
        PflPageSize size;
        size.resolution_x = size.resolution_y = 300;
        writeSamplePages(writer,
                         [&](RstRead* page, const auto&) { return rst_create_pfl_src(page, manager, size); });
        (void)rst_context()->exchange_status(1);
        delete std::exchange(manager, nullptr);
        // Finishing the document reports nothing; what failed is left as the last status.
        const int finished = rst_context()->last_status();
        return finished <= 0 ? "the document could not be finished: " + rasterStatus(finished) : std::string();
    };
    (void)scanFile<RstWritePFLManager>(folder / ("sample" + run + ".pfl"),
                                       "sample pages scanned to one Pagefolio document", write);
}

std::vector<std::filesystem::path> scanStep() {
    const std::filesystem::path folder = std::filesystem::path(plat::hostRoot()) / "scans";
    std::error_code ec;
    plat::createOwnerDirectories(folder, ec);
    std::vector<std::filesystem::path> written;
    const auto& pages = kSamplePages;
    // Each run names its files by its process, so that runs at the same time on one machine
    // never write over each other's.
    const std::string run = "-" + std::to_string(GetCurrentProcessId());
    for (const auto& p : pages) {
        const std::string name = p.name + run + ".bmp";
        if (scanPage(name.c_str(), p.bits, p.samples, p.scanned, p.target, folder, false)) written.push_back(folder / name);
    }
    // The gray and colour pages also as the scan program's JFIF files.
    for (const auto& p : pages) {
        const std::string name = p.name + run + ".jpg";
        if (p.bits == 8 && scanPage(name.c_str(), p.bits, p.samples, p.scanned, p.target, folder, true))
            written.push_back(folder / name);
    }
    scanTiff(folder, run);
    scanPdf(folder, run);
    scanPfl(folder, run);
    return written;
}

// Every line of a JFIF file through the JPEG reader: the count its header announced.
bool jpegLinesRead(InputStorage& in, const RstImageInfo& info) {
    RstOwnerPtr<RstRead> reader(RstReadJPEG::create(&in, nullptr, nullptr));
    std::vector<unsigned char> line(static_cast<size_t>(reader->read_size()));
    uint32_t lines = 0;
    while (reader->read(line.data()) > 0) ++lines;
    in.seek(0);
    return lines == info.height;
}

// The image format probe over each file the scan road wrote, as a reader of the files would
// find what they hold; the JFIF files are also read back line by line.
void probeStep(const std::vector<std::filesystem::path>& files) {
    for (const std::filesystem::path& file : files) {
        BufferedFileInputStorage in;
        std::string detail = file.filename().string();
        const bool jfif = file.extension() == ".jpg";
        bool ok = in.open(file.string());
        if (!ok) detail += ": the file could not be opened";
        try {
            std::unique_ptr<RstImageInfo> info(ok ? RstImageInfo::create(&in, 1) : nullptr);
            ok = info && info->format.code == (jfif ? RstImageFormat::kJpeg : RstImageFormat::kBmp) &&
                 info->x_resolution == 300;
            if (ok && jfif && !jpegLinesRead(in, *info)) {
                ok = false;
                detail += ": fewer lines than the header announced";
            }
            if (!info && !in.is_closed()) detail += ": no image format recognised";
            if (info)
                detail += ": format " + std::to_string(info->format.code) + (ok ? (jfif ? " (JFIF), " : " (BMP), ") : ", ") +
                          std::to_string(info->width) + "x" + std::to_string(info->height) + ", " +
                          std::to_string(info->bits_per_sample * info->samples_per_pixel) + " bits, " +
                          std::to_string(info->x_resolution) + " dpi";
        } catch (const RstStatus& status) {
            ok = false;
            detail += ": " + rasterFailure(status);
        }
        in.close();
        report(ok, "image format probe", detail);
    }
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
// the printer's DC and drvui beside it, whose document events hand the renderer the job's
// settings (its device mode, printer data and job blocks) and draw the page-end overlays; each
// page is drawn with the sample page's calls, and the spooled job is reported.
// What the drawing calls put on the page grows with the renderer's drawing code.
void documentStep(const DrvDevmode* devmode, const PrinterDataBlock*, const std::u16string& document) {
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
        if (data && mode) jobStep(printer, description, devmode.get(), block.get(), document);
        if (data && mode) documentStep(devmode.get(), block.get(), document);
        if (data && mode) ddmstoreStep(printer);
        Ddd_Close(description);
    }
    if (printer) ClosePrinter(printer);
    Module_Detach();
    probeStep(scanStep());
    std::printf("%s\n", failures ? "main job: some steps failed" : "main job: every step done");
    return failures ? 1 : 0;
}
