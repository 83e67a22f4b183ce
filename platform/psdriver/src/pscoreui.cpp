// pscoreui: the user-interface half of the system PostScript driver as this machine has it. It
// reads the driver's PPD (DRIVER_INFO_2.pDataFile) and the plug-in list beside it (the PPD's name
// with ".plugins": one module file name a line), loads each plug-in through DllGetClassObject,
// asks its signature and private device mode size, hands it the core's interface, keeps each
// plug-in's private part at the end of the device mode's driver extra and forwards the spooler's
// and the engine's events to them. It has no sheets of its own. The core's current options
// travel in its own part of the device mode, in front of the plug-ins' parts.
#include <windows.h>
#include <objbase.h>
#include <wingdi.h>
#include <winddiui.h>
#include <winspool.h>

#include <prcomoem.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <iterator>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "psdriver/core_devmode.h"
#include "psdriver/core_ui.h"
#include "psdriver/ppd_reader.h"

namespace {

// The device-mode and capability numbers the stand-in uses that the headers here do not name.
constexpr short kPaperLegal = 5, kPaperA3 = 8, kPaperB4 = 12, kPaperTabloid = 3, kPaperUser = 256;
constexpr WORD kSpecVersion = 0x0401;
constexpr short kColorColor = 2, kColorMono = 1, kPortrait = 1;
constexpr WORD kCapColorDevice = 32;

typedef HRESULT(STDAPICALLTYPE* GetClassObjectFn)(REFCLSID, REFIID, void**);

struct Plugin {
    HMODULE module = nullptr;
    IPrintOemUI* ui = nullptr;  // IPrintOemUI2 when the plug-in has it
    bool ui2 = false;
    DWORD privateSize = 0;
};

// A driver's files and plug-ins for one call; the plug-ins go when it does.
class Driver {
public:
    explicit Driver(HANDLE printer) { load(driverFiles(printer)); }
    explicit Driver(const std::u16string& dataFile) { load(dataFile); }
    ~Driver() {
        for (Plugin& p : plugins) {
            if (p.ui) p.ui->Release();
            if (p.module) FreeLibrary(p.module);
        }
        if (core) core->Release();
    }
    Driver(const Driver&) = delete;
    Driver& operator=(const Driver&) = delete;

    DWORD extraBytes() const {
        DWORD n = plat::ppd::kCorePartSize;
        for (const Plugin& p : plugins) n += p.privateSize;
        return n;
    }

    std::u16string dataFile;
    std::vector<Plugin> plugins;
    std::optional<plat::ppd::PpdFile> ppd;
    // One core for all the plug-ins, so what one sets the others and the device mode see.
    IPrintCoreUI2* core = nullptr;

private:
    static std::u16string driverFiles(HANDLE printer) {
        DWORD needed = 0;
        (void)GetPrinterDriverW(printer, nullptr, 2, nullptr, 0, &needed);
        if (!needed) return {};
        std::vector<BYTE> buffer(needed);
        if (!GetPrinterDriverW(printer, nullptr, 2, buffer.data(), needed, &needed)) return {};
        const auto* info = reinterpret_cast<const DRIVER_INFO_2W*>(buffer.data());
        return info->pDataFile ? std::u16string(info->pDataFile) : std::u16string();
    }

    static std::string readWhole(const std::u16string& path) {
        std::string bytes;
        HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
        if (file == INVALID_HANDLE_VALUE) return bytes;
        char chunk[8192];
        DWORD got = 0;
        // A description larger than the grammar's largest value many times over is no PPD.
        while (ReadFile(file, chunk, sizeof chunk, &got, nullptr) && got && bytes.size() < (64u << 20)) bytes.append(chunk, got);
        CloseHandle(file);
        return bytes;
    }

    void load(const std::u16string& file) {
        dataFile = file;
        if (file.empty()) return;
        ppd = plat::ppd::readPpd(readWhole(file));
        // Without a readable description the core has nothing to tell: the plug-ins get an
        // interface over an empty one.
        core = plat::ppd::createCoreUi(ppd ? *ppd : plat::ppd::PpdFile{});
        const size_t slash = file.find_last_of(u'\\');
        const size_t dot = file.find_last_of(u'.');
        const std::u16string folder = slash == std::u16string::npos ? std::u16string() : file.substr(0, slash + 1);
        const std::u16string list = (dot != std::u16string::npos && (slash == std::u16string::npos || dot > slash)
                                         ? file.substr(0, dot)
                                         : file) +
                                    u".plugins";
        const std::string names = readWhole(list);
        size_t at = 0;
        while (at < names.size()) {
            size_t end = names.find('\n', at);
            if (end == std::string::npos) end = names.size();
            std::string name = names.substr(at, end - at);
            at = end + 1;
            while (!name.empty() && (name.back() == '\r' || name.back() == ' ')) name.pop_back();
            // A plug-in is a file of the driver's folder, never a path of the list's choosing.
            if (name.empty() || name[0] == '#' || name.find_first_of("\\/:") != std::string::npos) continue;
            std::u16string wide;
            for (unsigned char c : name) wide += char16_t(c);
            loadPlugin(folder + wide);
        }
    }

    void loadPlugin(const std::u16string& path) {
        Plugin p;
        p.module = LoadLibraryW(path.c_str());
        if (!p.module) return;
        auto getClass = reinterpret_cast<GetClassObjectFn>(reinterpret_cast<void*>(GetProcAddress(p.module, "DllGetClassObject")));
        IClassFactory* factory = nullptr;
        if (!getClass || FAILED(getClass(CLSID_OEMUI, IID_IClassFactory, reinterpret_cast<void**>(&factory))) || !factory) {
            FreeLibrary(p.module);
            return;
        }
        void* object = nullptr;
        if (SUCCEEDED(factory->CreateInstance(nullptr, IID_IPrintOemUI2, &object)) && object) {
            p.ui2 = true;
        } else if (FAILED(factory->CreateInstance(nullptr, IID_IPrintOemUI, &object))) {
            object = nullptr;
        }
        factory->Release();
        p.ui = static_cast<IPrintOemUI*>(object);
        DWORD signature = 0, needed = 0;
        OEMDMPARAM size{};
        size.cbSize = sizeof size;
        if (!p.ui || FAILED(p.ui->GetInfo(OEMGI_GETSIGNATURE, &signature, sizeof signature, &needed)) ||
            FAILED(p.ui->DevMode(OEMDM_SIZE, &size))) {
            if (p.ui) p.ui->Release();
            FreeLibrary(p.module);
            return;
        }
        // A private part is at least its header and never larger than a device mode's extra.
        p.privateSize = size.cbBufSize >= sizeof(OEM_DMEXTRAHEADER) && size.cbBufSize < 0x8000 ? size.cbBufSize : 0;
        (void)p.ui->PublishDriverInterface(core);
        plugins.push_back(p);
    }
};

short paperNumber(const std::string& size) {
    if (size == "Letter") return DMPAPER_LETTER;
    if (size == "Legal") return kPaperLegal;
    if (size == "A3") return kPaperA3;
    if (size == "A4") return DMPAPER_A4;
    if (size == "B4") return kPaperB4;
    if (size == "Tabloid") return kPaperTabloid;
    return kPaperUser;
}

short paperOf(const plat::ppd::PpdFile* ppd) {
    const plat::ppd::Feature* page = ppd ? ppd->feature("PageSize") : nullptr;
    const short n = paperNumber(page ? page->defaultOption : "A4");
    return n == kPaperUser ? short(DMPAPER_A4) : n;
}

// The core's public defaults; the plug-ins' parts follow, each at its place.
void publicDefaults(const Driver& driver, const WCHAR* printerName, DEVMODEW* dm) {
    std::memset(dm, 0, sizeof *dm);
    for (int i = 0; printerName && printerName[i] && i < CCHDEVICENAME - 1; ++i) dm->dmDeviceName[i] = printerName[i];
    dm->dmSpecVersion = kSpecVersion;
    dm->dmDriverVersion = 0x0600;
    dm->dmSize = sizeof(DEVMODEW);
    dm->dmDriverExtra = WORD(driver.extraBytes());
    dm->dmFields = DM_ORIENTATION | DM_PAPERSIZE | DM_COPIES | DM_COLOR | DM_SCALE;
    dm->dmScale = 100;
    dm->dmOrientation = kPortrait;
    dm->dmPaperSize = paperOf(driver.ppd ? &*driver.ppd : nullptr);
    dm->dmCopies = 1;
    const plat::ppd::Attribute* color = driver.ppd ? driver.ppd->attribute("ColorDevice") : nullptr;
    dm->dmColor = color && color->value == "True" ? kColorColor : kColorMono;
}

// Where the plug-in's part starts: the core's part first, then the plug-ins' in list order, the
// last one at the end.
BYTE* partOf(DEVMODEW* dm, const Driver& driver, size_t index) {
    BYTE* at = reinterpret_cast<BYTE*>(dm) + dm->dmSize + plat::ppd::kCorePartSize;
    for (size_t i = 0; i < index; ++i) at += driver.plugins[i].privateSize;
    return at;
}

void applyCoreOptions(IPrintCoreUI2* core, const plat::ppd::OptionPairs& pairs) {
    if (!core) return;
    for (const auto& [feature, option] : pairs) {
        std::string list = feature;
        list += '\0';
        list += option;
        list += '\0';
        list += '\0';
        DWORD result = 0;
        (void)core->SetOptions(nullptr, 0, list.data(), DWORD(list.size()), &result);
    }
}

// The printer's own device mode as the spooler answers it (the user's where they keep one):
// what a sheet opened without an input shows, as the printing preferences are the current
// settings. Empty when the printer keeps none.
std::vector<BYTE> printersDevmode(HANDLE printer) {
    DWORD needed = 0;
    (void)GetPrinterW(printer, 2, nullptr, 0, &needed);
    if (!needed) return {};
    std::vector<BYTE> info(needed);
    const auto* p2 = reinterpret_cast<const PRINTER_INFO_2W*>(info.data());
    if (!GetPrinterW(printer, 2, info.data(), needed, &needed) || !p2->pDevMode) return {};
    const BYTE* dm = reinterpret_cast<const BYTE*>(p2->pDevMode);
    return std::vector<BYTE>(dm, dm + p2->pDevMode->dmSize + p2->pDevMode->dmDriverExtra);
}

// A sheet's input: the caller's device mode, or the printer's own when the caller gave none or
// one claiming more than a device mode holds (which is not read at all).
const DEVMODEW* inputOf(const DOCUMENTPROPERTYHEADER& header, std::vector<BYTE>& printers) {
    const DEVMODEW* in = header.pdmIn;
    if (in && (in->dmSize > sizeof(DEVMODEW) || DWORD(in->dmSize) + in->dmDriverExtra > 0x10000)) in = nullptr;
    if (in) return in;
    printers = printersDevmode(header.hPrinter);
    return printers.empty() ? nullptr : reinterpret_cast<const DEVMODEW*>(printers.data());
}

// The device mode for the printer: defaults, then the input's public fields and each plug-in's
// part converted and merged when the input is this driver's.
BOOL buildDevmode(HANDLE printer, const WCHAR* name, const DEVMODEW* in, DEVMODEW* out) {
    Driver driver(printer);
    if (driver.dataFile.empty()) return FALSE;
    publicDefaults(driver, name, out);
    const bool sameLayout = in && in->dmSize == sizeof(DEVMODEW) && in->dmDriverExtra == out->dmDriverExtra;
    // The input's options the core knows, each on its own: one it does not know loses no other.
    const size_t inBytes = in ? size_t(in->dmSize) + in->dmDriverExtra : 0;
    applyCoreOptions(driver.core, plat::ppd::readCorePart(plat::ppd::corePartOf(in, inBytes)));
    plat::ppd::writeCorePart(reinterpret_cast<BYTE*>(out) + out->dmSize, plat::ppd::currentOptions(driver.core));
    if (in && in->dmSize >= offsetof(DEVMODEW, dmColor) + sizeof(short)) {
        if (in->dmFields & DM_ORIENTATION) out->dmOrientation = in->dmOrientation;
        if (in->dmFields & DM_PAPERSIZE) out->dmPaperSize = in->dmPaperSize;
        if (in->dmFields & DM_COPIES) out->dmCopies = in->dmCopies > 0 ? in->dmCopies : 1;
        if (in->dmFields & DM_COLOR) out->dmColor = in->dmColor;
        if ((in->dmFields & DM_SCALE) && in->dmScale >= 1) out->dmScale = in->dmScale;
    }
    for (size_t i = 0; i < driver.plugins.size(); ++i) {
        Plugin& p = driver.plugins[i];
        if (!p.privateSize) continue;
        OEMDMPARAM param{};
        param.cbSize = sizeof param;
        param.hPrinter = printer;
        param.hModule = p.module;
        param.pPublicDMOut = out;
        param.pOEMDMOut = partOf(out, driver, i);
        param.cbBufSize = p.privateSize;
        (void)p.ui->DevMode(OEMDM_DEFAULT, &param);
        if (sameLayout) {
            // The input's part, read only inside its driver extra; converted into a part of this
            // build's form, then merged over the defaults.
            std::vector<BYTE> converted(p.privateSize);
            std::memcpy(converted.data(), param.pOEMDMOut, p.privateSize);
            OEMDMPARAM convert = param;
            convert.pPublicDMIn = const_cast<DEVMODEW*>(in);
            convert.pOEMDMIn = partOf(const_cast<DEVMODEW*>(in), driver, i);
            convert.pOEMDMOut = converted.data();
            if (SUCCEEDED(p.ui->DevMode(OEMDM_CONVERT, &convert))) {
                OEMDMPARAM merge = param;
                merge.pOEMDMIn = converted.data();
                (void)p.ui->DevMode(OEMDM_MERGE, &merge);
            }
        }
    }
    return TRUE;
}


HANDLE openPrinter(const WCHAR* name, DWORD access) {
    PRINTER_DEFAULTSW defaults{nullptr, nullptr, access};
    HANDLE h = nullptr;
    return name && OpenPrinterW(const_cast<LPWSTR>(name), &h, &defaults) ? h : nullptr;
}

// The installed options as the core keeps them: each installable feature's keyword and default
// option, a NUL after each, a line feed after the pair, a NUL after the last.
void storeInstalledOptions(HANDLE printer, const Driver& driver) {
    if (!driver.ppd) return;
    std::string data;
    for (const plat::ppd::Feature& f : driver.ppd->features)
        if (f.group == "InstallableOptions" && !f.defaultOption.empty()) {
            data += f.keyword;
            data += '\0';
            data += f.defaultOption;
            data += '\0';
            data += '\n';
        }
    data += '\0';
    const DWORD size = DWORD(data.size());
    (void)SetPrinterDataW(printer, const_cast<LPWSTR>(u"FeatureKeywordSize"), REG_DWORD,
                          reinterpret_cast<BYTE*>(const_cast<DWORD*>(&size)), sizeof size);
    (void)SetPrinterDataW(printer, const_cast<LPWSTR>(u"FeatureKeyword"), REG_BINARY,
                          reinterpret_cast<BYTE*>(data.data()), size);
}

}  // namespace

namespace {

// One document sheet: the driver and its plug-ins, the device mode the sheet edits, and each
// plug-in's block of the sheet calls.
struct DocumentSheet {
    DOCUMENTPROPERTYHEADER* header = nullptr;
    Driver* driver = nullptr;
    std::vector<BYTE> devmode;
    OEMUIOBJ object{sizeof(OEMUIOBJ), nullptr};
    std::vector<OEMUIPSPARAM> sheets;
    std::vector<OEMCUIPPARAM> commons;
    std::u16string title;
};

PROPSHEETUI_INFO forPlugin(const PROPSHEETUI_INFO* info, OEMUIPSPARAM* param) {
    PROPSHEETUI_INFO copy = *info;
    copy.lParamInit = LPARAM(param);
    copy.Result = 0;
    return copy;
}

LONG documentSheet(PPROPSHEETUI_INFO info, LPARAM lParam) {
    switch (info->Reason) {
    case PROPSHEETUI_REASON_INIT: {
        auto* header = reinterpret_cast<DOCUMENTPROPERTYHEADER*>(info->lParamInit);
        if (!header || header->cbSize < sizeof(DOCUMENTPROPERTYHEADER)) return -1;
        auto* sheet = new DocumentSheet;
        sheet->header = header;
        sheet->driver = new Driver(header->hPrinter);
        const DWORD size = DWORD(sizeof(DEVMODEW) + sheet->driver->extraBytes());
        sheet->devmode.assign(size, 0);
        std::vector<BYTE> printers;
        const DEVMODEW* in = inputOf(*header, printers);
        auto* dm = reinterpret_cast<DEVMODEW*>(sheet->devmode.data());
        if (sheet->driver->dataFile.empty() || !buildDevmode(header->hPrinter, header->pszPrinterName, in, dm)) {
            delete sheet->driver;
            delete sheet;
            return -1;
        }
        if (header->pszPrinterName) sheet->title = header->pszPrinterName;
        const size_t n = sheet->driver->plugins.size();
        sheet->sheets.assign(n, OEMUIPSPARAM{});
        sheet->commons.assign(n, OEMCUIPPARAM{});
        info->UserData = ULONG_PTR(sheet);
        // The sheet's core starts from the options the device mode carries.
        applyCoreOptions(sheet->driver->core,
                         plat::ppd::readCorePart(plat::ppd::corePartOf(dm, sheet->devmode.size())));
        for (size_t i = 0; i < n; ++i) {
            Plugin& p = sheet->driver->plugins[i];
            if (!p.ui2) continue;
            OEMCUIPPARAM& common = sheet->commons[i];
            common.cbSize = sizeof common;
            common.poemuiobj = &sheet->object;
            common.hPrinter = header->hPrinter;
            common.pPrinterName = header->pszPrinterName;
            common.hModule = p.module;
            common.hOEMHeap = GetProcessHeap();
            common.pPublicDM = dm;
            common.pOEMDM = partOf(dm, *sheet->driver, i);
            // The core has no items of its own on this sheet: the plug-in's tree is the sheet.
            if (FAILED(p.ui->CommonUIProp(OEMCUIP_DOCPROP, &common))) continue;
            static OPTITEM noItems[1];
            common.pDrvOptItems = noItems;
            common.cDrvOptItems = 0;
            common.pOEMOptItems = noItems;
            (void)p.ui->CommonUIProp(OEMCUIP_DOCPROP, &common);
            (void)static_cast<IPrintOemUI2*>(p.ui)->HideStandardUI(OEMCUIP_DOCPROP);
            OEMUIPSPARAM& param = sheet->sheets[i];
            param.cbSize = sizeof param;
            param.poemuiobj = &sheet->object;
            param.hPrinter = header->hPrinter;
            param.pPrinterName = header->pszPrinterName;
            param.hModule = p.module;
            param.hOEMHeap = GetProcessHeap();
            param.pPublicDM = dm;
            param.pOEMDM = common.pOEMDM;
            param.dwFlags = header->fMode;
            PROPSHEETUI_INFO copy = forPlugin(info, &param);
            (void)p.ui->DocumentPropertySheets(&copy, 0);
        }
        info->Result = 1;
        return 1;
    }
    case PROPSHEETUI_REASON_GET_INFO_HEADER: {
        auto* sheet = reinterpret_cast<DocumentSheet*>(info->UserData);
        auto* header = reinterpret_cast<PROPSHEETUI_INFO_HEADER*>(lParam);
        if (!sheet || !header) return -1;
        header->pTitle = sheet->title.data();
        header->Flags |= PSUIHDRF_PROPTITLE | PSUIHDRF_NOAPPLYNOW;
        return 1;
    }
    case PROPSHEETUI_REASON_SET_RESULT: {
        auto* sheet = reinterpret_cast<DocumentSheet*>(info->UserData);
        const auto* result = reinterpret_cast<const SETRESULT_INFO*>(lParam);
        if (!sheet || !result) return -1;
        for (size_t i = 0; i < sheet->driver->plugins.size(); ++i) {
            Plugin& p = sheet->driver->plugins[i];
            if (!p.ui2 || !sheet->sheets[i].cbSize) continue;
            PROPSHEETUI_INFO copy = forPlugin(info, &sheet->sheets[i]);
            (void)p.ui->DocumentPropertySheets(&copy, lParam);
        }
        // OK gives the caller the device mode the sheet edited, with the core's options as the
        // plug-ins left them.
        plat::ppd::writeCorePart(sheet->devmode.data() + sizeof(DEVMODEW), plat::ppd::currentOptions(sheet->driver->core));
        if (result->Result == IDOK && sheet->header->pdmOut && sheet->header->cbOut >= sheet->devmode.size())
            std::memcpy(sheet->header->pdmOut, sheet->devmode.data(), sheet->devmode.size());
        info->Result = ULONG_PTR(result->Result);
        return 1;
    }
    case PROPSHEETUI_REASON_DESTROY: {
        auto* sheet = reinterpret_cast<DocumentSheet*>(info->UserData);
        if (!sheet) return 1;
        for (size_t i = 0; i < sheet->driver->plugins.size(); ++i) {
            Plugin& p = sheet->driver->plugins[i];
            if (!p.ui2 || !sheet->sheets[i].cbSize) continue;
            PROPSHEETUI_INFO copy = forPlugin(info, &sheet->sheets[i]);
            (void)p.ui->DocumentPropertySheets(&copy, lParam);
        }
        delete sheet->driver;
        delete sheet;
        info->UserData = 0;
        return 1;
    }
    default:
        return -1;
    }
}

// One printer sheet: the driver and its plug-ins, each plug-in's block of the sheet calls.
struct DeviceSheet {
    DEVICEPROPERTYHEADER* header = nullptr;
    Driver* driver = nullptr;
    OEMUIOBJ object{sizeof(OEMUIOBJ), nullptr};
    std::vector<OEMUIPSPARAM> sheets;
    std::u16string title;
};

// The plug-ins' pages of the printer sheet: each plug-in that takes IPrintOemUI2 adds its own.
LONG deviceSheet(PPROPSHEETUI_INFO info, LPARAM lParam) {
    auto forward = [&](DeviceSheet* sheet) {
        for (size_t i = 0; i < sheet->driver->plugins.size(); ++i) {
            Plugin& p = sheet->driver->plugins[i];
            if (!p.ui2 || !sheet->sheets[i].cbSize) continue;
            PROPSHEETUI_INFO copy = forPlugin(info, &sheet->sheets[i]);
            (void)p.ui->DevicePropertySheets(&copy, lParam);
        }
    };
    switch (info->Reason) {
    case PROPSHEETUI_REASON_INIT: {
        auto* header = reinterpret_cast<DEVICEPROPERTYHEADER*>(info->lParamInit);
        if (!header || header->cbSize < sizeof(DEVICEPROPERTYHEADER)) return -1;
        auto* sheet = new DeviceSheet;
        sheet->header = header;
        sheet->driver = new Driver(header->hPrinter);
        if (sheet->driver->dataFile.empty()) {
            delete sheet->driver;
            delete sheet;
            return -1;
        }
        if (header->pszPrinterName) sheet->title = header->pszPrinterName;
        const size_t n = sheet->driver->plugins.size();
        sheet->sheets.assign(n, OEMUIPSPARAM{});
        info->UserData = ULONG_PTR(sheet);
        for (size_t i = 0; i < n; ++i) {
            Plugin& p = sheet->driver->plugins[i];
            if (!p.ui2) continue;
            OEMUIPSPARAM& param = sheet->sheets[i];
            param.cbSize = sizeof param;
            param.poemuiobj = &sheet->object;
            param.hPrinter = header->hPrinter;
            param.pPrinterName = header->pszPrinterName;
            param.hModule = p.module;
            param.hOEMHeap = GetProcessHeap();
            // DPS_NOPERMISSION as the spooler gives it.
            param.dwFlags = header->Flags;
            PROPSHEETUI_INFO copy = forPlugin(info, &param);
            (void)p.ui->DevicePropertySheets(&copy, 0);
        }
        info->Result = 1;
        return 1;
    }
    case PROPSHEETUI_REASON_GET_INFO_HEADER: {
        auto* sheet = reinterpret_cast<DeviceSheet*>(info->UserData);
        auto* header = reinterpret_cast<PROPSHEETUI_INFO_HEADER*>(lParam);
        if (!sheet || !header) return -1;
        header->pTitle = sheet->title.data();
        header->Flags |= PSUIHDRF_PROPTITLE;
        return 1;
    }
    case PROPSHEETUI_REASON_SET_RESULT: {
        auto* sheet = reinterpret_cast<DeviceSheet*>(info->UserData);
        const auto* result = reinterpret_cast<const SETRESULT_INFO*>(lParam);
        if (!sheet || !result) return -1;
        forward(sheet);
        info->Result = ULONG_PTR(result->Result);
        return 1;
    }
    case PROPSHEETUI_REASON_DESTROY: {
        auto* sheet = reinterpret_cast<DeviceSheet*>(info->UserData);
        if (!sheet) return 1;
        forward(sheet);
        delete sheet->driver;
        delete sheet;
        info->UserData = 0;
        return 1;
    }
    default:
        return -1;
    }
}

// The drivers of the printer DCs alive, newest last for each printer handle: a DC's plug-ins
// stay loaded from its creation to its deletion, so what they keep for it lives as long.
std::mutex& dcDriversLock() {
    static std::mutex m;
    return m;
}
std::vector<std::pair<HANDLE, Driver*>>& dcDrivers() {
    static std::vector<std::pair<HANDLE, Driver*>> v;
    return v;
}
Driver* newestDriver(HANDLE printer) {
    std::lock_guard<std::mutex> g(dcDriversLock());
    for (auto it = dcDrivers().rbegin(); it != dcDrivers().rend(); ++it)
        if (it->first == printer) return it->second;
    return nullptr;
}

// One event to each plug-in that takes them: a failure of any fails it, else any success makes
// it a success.
int forwardEvent(Driver& driver, HANDLE printer, HDC hdc, int event, ULONG inSize, PVOID in, ULONG outSize, PVOID out) {
    int answer = DOCUMENTEVENT_UNSUPPORTED;
    for (Plugin& p : driver.plugins) {
        if (!p.ui2) continue;
        INT result = DOCUMENTEVENT_UNSUPPORTED;
        if (static_cast<IPrintOemUI2*>(p.ui)->DocumentEvent(printer, hdc, event, inSize, in, outSize, out, &result) != S_OK)
            continue;
        if (result == DOCUMENTEVENT_FAILURE) return DOCUMENTEVENT_FAILURE;
        if (result == DOCUMENTEVENT_SUCCESS) answer = DOCUMENTEVENT_SUCCESS;
    }
    return answer;
}

// The events the plug-ins ask for, each once: a plug-in that names none gets them all, and so
// does the engine then.
int queryFilter(HANDLE printer, ULONG outSize, PVOID out) {
    auto* asked = static_cast<DOCEVENT_FILTER*>(out);
    constexpr size_t kHead = offsetof(DOCEVENT_FILTER, aDocEventCall);
    if (!asked || outSize < kHead) return DOCUMENTEVENT_UNSUPPORTED;
    Driver driver(printer);
    std::vector<DWORD> wanted;
    bool any = false;
    for (Plugin& p : driver.plugins) {
        if (!p.ui2) continue;
        constexpr UINT kRoom = 32;
        std::vector<BYTE> room(kHead + kRoom * sizeof(DWORD), 0);
        auto* filter = reinterpret_cast<DOCEVENT_FILTER*>(room.data());
        filter->cbSize = UINT(room.size());
        filter->cElementsAllocated = kRoom;
        INT result = DOCUMENTEVENT_UNSUPPORTED;
        if (static_cast<IPrintOemUI2*>(p.ui)->DocumentEvent(printer, nullptr, DOCUMENTEVENT_QUERYFILTER, 0, nullptr,
                                                            ULONG(room.size()), filter, &result) != S_OK ||
            result != DOCUMENTEVENT_SUCCESS)
            return DOCUMENTEVENT_UNSUPPORTED;
        any = true;
        for (UINT i = 0; i < filter->cElementsReturned && i < kRoom; ++i)
            if (std::find(wanted.begin(), wanted.end(), filter->aDocEventCall[i]) == wanted.end())
                wanted.push_back(filter->aDocEventCall[i]);
    }
    if (!any) return DOCUMENTEVENT_UNSUPPORTED;
    const size_t fits = std::min<size_t>(asked->cElementsAllocated, (outSize - kHead) / sizeof(DWORD));
    asked->cElementsReturned = 0;
    for (DWORD e : wanted)
        if (asked->cElementsReturned < fits) asked->aDocEventCall[asked->cElementsReturned++] = e;
    asked->cElementsNeeded = UINT(wanted.size());
    return DOCUMENTEVENT_SUCCESS;
}

}  // namespace

extern "C" {

__declspec(dllexport) int WINAPI DrvDocumentEvent(HANDLE printer, HDC hdc, int event, ULONG inSize, PVOID in, ULONG outSize,
                                                  PVOID out) {
    if (!printer) return DOCUMENTEVENT_FAILURE;
    if (event == DOCUMENTEVENT_QUERYFILTER) return queryFilter(printer, outSize, out);
    if (event == DOCUMENTEVENT_CREATEDCPRE) {
        auto* driver = new Driver(printer);
        if (driver->dataFile.empty()) {
            delete driver;
            return DOCUMENTEVENT_FAILURE;
        }
        // The plug-ins see the device mode the DC is made with: the application's, else the
        // printer's own as the engine takes it.
        DOCEVENT_CREATEDCPRE pre{};
        if (in && inSize >= sizeof pre) std::memcpy(&pre, in, sizeof pre);
        std::vector<BYTE> defaults;
        if (!pre.pdm) {
            defaults = printersDevmode(printer);
            if (defaults.empty()) {
                defaults.assign(sizeof(DEVMODEW) + driver->extraBytes(), 0);
                if (!buildDevmode(printer, pre.pszDevice, nullptr, reinterpret_cast<DEVMODEW*>(defaults.data())))
                    defaults.clear();
            }
            if (!defaults.empty()) pre.pdm = reinterpret_cast<DEVMODEW*>(defaults.data());
        }
        const int answer = forwardEvent(*driver, printer, hdc, event, sizeof pre, &pre, outSize, out);
        if (answer == DOCUMENTEVENT_FAILURE) {
            // The DC is not made: a plug-in that took it on lets it go again.
            (void)forwardEvent(*driver, printer, nullptr, DOCUMENTEVENT_DELETEDC, 0, nullptr, 0, nullptr);
            delete driver;
            return answer;
        }
        std::lock_guard<std::mutex> g(dcDriversLock());
        dcDrivers().emplace_back(printer, driver);
        return answer;
    }
    Driver* driver = newestDriver(printer);
    if (!driver) return DOCUMENTEVENT_UNSUPPORTED;
    const int answer = forwardEvent(*driver, printer, hdc, event, inSize, in, outSize, out);
    if (event == DOCUMENTEVENT_DELETEDC) {
        {
            std::lock_guard<std::mutex> g(dcDriversLock());
            auto& all = dcDrivers();
            for (auto it = all.rbegin(); it != all.rend(); ++it)
                if (it->second == driver) {
                    all.erase(std::next(it).base());
                    break;
                }
        }
        delete driver;
    }
    return answer;
}

__declspec(dllexport) LONG WINAPI DrvDocumentPropertySheets(PPROPSHEETUI_INFO info, LPARAM lParam) {
    // With a sheet: the printing preferences; without: the spooler's size question or its fill
    // of a device mode.
    if (info) return documentSheet(info, lParam);
    auto* header = reinterpret_cast<DOCUMENTPROPERTYHEADER*>(lParam);
    if (!header || header->cbSize < sizeof(DOCUMENTPROPERTYHEADER)) return -1;
    Driver sizing(header->hPrinter);
    if (sizing.dataFile.empty()) return -1;
    const LONG size = LONG(sizeof(DEVMODEW) + sizing.extraBytes());
    if (!header->pdmOut) return size;
    if (header->cbOut < DWORD(size)) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return -1;
    }
    std::vector<BYTE> printers;
    const DEVMODEW* in = inputOf(*header, printers);
    return buildDevmode(header->hPrinter, header->pszPrinterName, in, header->pdmOut) ? 1 : -1;
}

__declspec(dllexport) LONG WINAPI DrvDevicePropertySheets(PPROPSHEETUI_INFO info, LPARAM lParam) {
    return info ? deviceSheet(info, lParam) : -1;
}

__declspec(dllexport) BOOL WINAPI DrvConvertDevMode(LPWSTR printerName, PDEVMODEW in, PDEVMODEW out, LONG* size, DWORD mode) {
    if (!size || mode != CDM_DRIVER_DEFAULT) {
        SetLastError(ERROR_NOT_SUPPORTED);
        return FALSE;
    }
    (void)in;
    HANDLE printer = openPrinter(printerName, PRINTER_ACCESS_USE);
    if (!printer) return FALSE;
    BOOL ok = FALSE;
    {
        Driver sizing(printer);
        const LONG needed = LONG(sizeof(DEVMODEW) + sizing.extraBytes());
        if (!out || *size < needed) {
            *size = needed;
            SetLastError(ERROR_INSUFFICIENT_BUFFER);
        } else {
            ok = buildDevmode(printer, printerName, nullptr, out);
            *size = needed;
        }
    }
    ClosePrinter(printer);
    return ok;
}

__declspec(dllexport) BOOL WINAPI DrvPrinterEvent(LPWSTR printerName, INT event, DWORD flags, LPARAM lParam) {
    HANDLE printer = openPrinter(printerName, PRINTER_ALL_ACCESS);
    if (!printer) printer = openPrinter(printerName, PRINTER_ACCESS_USE);
    if (!printer) return FALSE;
    BOOL ok = TRUE;
    {
        Driver driver(printer);
        if (event == PRINTER_EVENT_INITIALIZE) storeInstalledOptions(printer, driver);
        for (Plugin& p : driver.plugins)
            if (FAILED(p.ui->PrinterEvent(printerName, event, flags, lParam))) ok = FALSE;
    }
    ClosePrinter(printer);
    return ok;
}

__declspec(dllexport) BOOL WINAPI DrvDriverEvent(DWORD event, DWORD level, LPBYTE driverInfo, LPARAM lParam) {
    const auto* info = reinterpret_cast<const DRIVER_INFO_3W*>(driverInfo);
    if (level < 2 || !info || !info->pDataFile) return TRUE;
    // The driver's files are in the driver's folder by now, under their file names.
    std::u16string file = info->pDataFile;
    if (file.find(u'\\') == std::u16string::npos) {
        WCHAR folder[MAX_PATH] = {};
        DWORD needed = 0;
        if (GetPrinterDriverDirectoryW(nullptr, info->pEnvironment, 1, reinterpret_cast<LPBYTE>(folder), sizeof folder, &needed))
            file = std::u16string(folder) + u"\\" + file;
    }
    Driver driver(file);
    for (Plugin& p : driver.plugins) (void)p.ui->DriverEvent(event, level, driverInfo, lParam);
    return TRUE;
}

__declspec(dllexport) BOOL WINAPI DrvUpgradePrinter(DWORD level, LPBYTE info) {
    const auto* upgrade = reinterpret_cast<const DRIVER_UPGRADE_INFO_1*>(info);
    if (level != 1 || !upgrade || !upgrade->pPrinterName) return FALSE;
    HANDLE printer = openPrinter(upgrade->pPrinterName, PRINTER_ACCESS_USE);
    if (!printer) return FALSE;
    BOOL ok = TRUE;
    {
        Driver driver(printer);
        for (Plugin& p : driver.plugins)
            if (FAILED(p.ui->UpgradePrinter(level, info))) ok = FALSE;
    }
    ClosePrinter(printer);
    return ok;
}

__declspec(dllexport) DWORD WINAPI DrvDeviceCapabilities(HANDLE printer, LPWSTR device, WORD capability, void* output,
                                                         DEVMODEW* devmode) {
    Driver driver(printer);
    if (!driver.ppd) return DWORD(-1);
    DWORD result = DWORD(-1);
    const plat::ppd::Feature* page = driver.ppd->feature("PageSize");
    switch (capability) {
    case DC_PAPERS:
    case DC_PAPERNAMES:
        result = page ? DWORD(page->options.size()) : 0;
        if (output && page && capability == DC_PAPERS)
            for (size_t i = 0; i < page->options.size(); ++i) {
                const short n = paperNumber(page->options[i].keyword);
                static_cast<WORD*>(output)[i] = WORD(n == kPaperUser ? kPaperUser + short(i) : n);
            }
        if (output && page && capability == DC_PAPERNAMES)
            for (size_t i = 0; i < page->options.size(); ++i) {
                WCHAR* name = static_cast<WCHAR*>(output) + i * 64;
                std::memset(name, 0, 64 * sizeof(WCHAR));
                const std::string& text = page->options[i].translation.empty() ? page->options[i].keyword
                                                                                : page->options[i].translation;
                for (size_t c = 0; c < text.size() && c < 63; ++c) name[c] = WCHAR(static_cast<unsigned char>(text[c]));
            }
        break;
    case kCapColorDevice: {
        const plat::ppd::Attribute* color = driver.ppd->attribute("ColorDevice");
        result = color && color->value == "True" ? 1 : 0;
        break;
    }
    case DC_COPIES:
        result = 999;
        break;
    default:
        break;
    }
    for (Plugin& p : driver.plugins) {
        if (!p.ui2) continue;
        DWORD answer = result;
        if (p.ui->DeviceCapabilities(nullptr, printer, device, capability, output, devmode, nullptr, result, &answer) == S_OK)
            result = answer;
    }
    return result;
}

}  // extern "C"
