// Printer and memory device contexts: a printer DC loads the printer's driver module and enables
// it as the spooler's graphics engine does (driver, PDEV, completion, surface), carries the
// documents and pages to it around a RAW job of the printer, and passes escapes through. The
// graphics objects that DCs select live here too.
#include "gdi_dc.h"

#include <eng_testing.h>
#include <plat_gdi_windows.h>

#include <winddiui.h>
#include <winspool.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string_view>

namespace eng {
namespace {

std::atomic<DWORD> g_liveObjects{0};

// The window layer's GetDC and ReleaseDC of windows, once it registered them.
struct WindowDcs {
    std::atomic<plat::gdi::WindowDcGet> get{nullptr};
    std::atomic<plat::gdi::WindowDcRelease> release{nullptr};
};
WindowDcs& windowDcs() {
    static WindowDcs d;
    return d;
}

std::mutex& devicesLock() {
    static std::mutex m;
    return m;
}
std::set<Device*>& liveDevices() {
    static std::set<Device*> s;
    return s;
}

// A driver module is enabled once while any DC uses it, and disabled when the last one goes.
struct LoadedDriver {
    int users = 0;
    DRVENABLEDATA enable{};
};
std::map<HMODULE, LoadedDriver>& loadedDrivers() {
    static std::map<HMODULE, LoadedDriver> m;
    return m;
}

void releaseDriver(HMODULE module) {
    bool last = false;
    {
        std::lock_guard<std::mutex> g(devicesLock());
        auto it = loadedDrivers().find(module);
        if (it != loadedDrivers().end() && --it->second.users == 0) {
            loadedDrivers().erase(it);
            last = true;
        }
    }
    if (last)
        if (auto disable = reinterpret_cast<PFN_DrvDisableDriver>(
                reinterpret_cast<void*>(GetProcAddress(module, "DrvDisableDriver"))))
            disable();
    FreeLibrary(module);
}

void forget(Device* d) {
    std::lock_guard<std::mutex> g(devicesLock());
    liveDevices().erase(d);
}

std::vector<BYTE> printerDevmode(HANDLE printer) {
    DWORD needed = 0;
    GetPrinterW(printer, 2, nullptr, 0, &needed);
    std::vector<BYTE> info(needed ? needed : 1);
    if (!needed || !GetPrinterW(printer, 2, info.data(), needed, &needed)) return {};
    const auto* p2 = reinterpret_cast<const PRINTER_INFO_2W*>(info.data());
    if (!p2->pDevMode) return {};
    const BYTE* dm = reinterpret_cast<const BYTE*>(p2->pDevMode);
    return std::vector<BYTE>(dm, dm + p2->pDevMode->dmSize + p2->pDevMode->dmDriverExtra);
}

HGDIOBJ stock(int i);

// The 1 x 1 monochrome bitmap every memory DC starts with, as on Windows: what SelectObject
// gives back for the first bitmap selected, and what a compatible bitmap of a fresh DC is like.
constexpr int kDefaultBitmap = 0x7F01;

}  // namespace

Device* deviceFromHdev(HDEV h) {
    std::lock_guard<std::mutex> g(devicesLock());
    auto* d = reinterpret_cast<Device*>(h);
    return liveDevices().count(d) ? d : nullptr;
}

std::shared_ptr<DeviceContext> dcOf(HDC hdc) { return plat::lookupHandleAs<DeviceContext>(hdc); }

DeviceContext::~DeviceContext() = default;

void switchFont(DeviceContext& dc, std::shared_ptr<FontObject> next) {
    if (dc.font == next) return;
    constexpr size_t kKept = 8;
    if (!dc.device && dc.realized && dc.font) {
        dc.fontCache.emplace_back(dc.font, std::move(dc.realized));
        if (dc.fontCache.size() > kKept) dc.fontCache.erase(dc.fontCache.begin());
    }
    dc.realized.reset();
    for (auto it = dc.fontCache.begin(); it != dc.fontCache.end(); ++it)
        if (it->first == next) {
            dc.realized = std::move(it->second);
            dc.fontCache.erase(it);
            break;
        }
    dc.font = std::move(next);
}

void selectDefaults(DeviceContext& dc) {
    dc.penHandle = stock(BLACK_PEN);
    dc.pen = objectOf<PenObject>(dc.penHandle);
    dc.brushHandle = stock(WHITE_BRUSH);
    dc.brush = objectOf<BrushObject>(dc.brushHandle);
    dc.fontHandle = stock(SYSTEM_FONT);
    dc.font = objectOf<FontObject>(dc.fontHandle);
    dc.paletteHandle = stock(DEFAULT_PALETTE);
}

namespace {

HGDIOBJ stock(int i) {
    static std::mutex m;
    static std::map<int, HGDIOBJ> made;
    std::lock_guard<std::mutex> g(m);
    auto it = made.find(i);
    if (it != made.end()) return it->second;
    std::shared_ptr<GdiObject> o;
    switch (i) {
        case WHITE_BRUSH: {
            auto b = std::make_shared<BrushObject>();
            b->color = 0xFFFFFF;
            o = b;
            break;
        }
        case NULL_BRUSH: {
            auto b = std::make_shared<BrushObject>();
            b->style = BS_NULL;
            o = b;
            break;
        }
        case BLACK_PEN: o = std::make_shared<PenObject>(); break;
        case NULL_PEN: {
            auto p = std::make_shared<PenObject>();
            p->style = PS_NULL;
            o = p;
            break;
        }
        case DEFAULT_PALETTE: {
            // The twenty colours a screen always has: black and white will do here.
            auto p = std::make_shared<PaletteObject>();
            p->entries = {PALETTEENTRY{0, 0, 0, 0}, PALETTEENTRY{255, 255, 255, 0}};
            o = p;
            break;
        }
        case kDefaultBitmap: {
            auto b = std::make_shared<BitmapObject>();
            b->surface = std::shared_ptr<Surface>(makeBitmap(1, 1, BMF_1BPP).release());
            b->palette = defaultPalette(BMF_1BPP);
            o = b;
            break;
        }
        case SYSTEM_FONT: {
            auto f = std::make_shared<FontObject>();
            const char16_t face[] = u"DejaVu Sans";
            std::copy(face, face + sizeof(face) / sizeof(face[0]), f->lf.lfFaceName);
            f->lf.lfWeight = FW_NORMAL;
            o = f;
            break;
        }
        default: return nullptr;
    }
    HGDIOBJ h = plat::registerHandle(o);
    made[i] = h;
    return h;
}

// Calls the configuration module's document event for the DC, as Windows' engine does at each
// step of a document; a printer whose module has none is told nothing (0). What the module
// itself does on the DC inside an event (the extra page of its page-end drawing) is not
// reported to it again, so that its handlers never run inside one another.
bool wants(const DeviceContext& dc, int event) {
    return !dc.filtered || std::find(dc.wanted.begin(), dc.wanted.end(), event) != dc.wanted.end();
}

int documentEvent(HDC hdc, DeviceContext& dc, int event, ULONG inSize, PVOID in, ULONG outSize, PVOID out) {
    if (!dc.documentEvent || dc.inEvent || !wants(dc, event)) return DOCUMENTEVENT_UNSUPPORTED;
    dc.inEvent = true;
    const int result = dc.documentEvent(dc.printer, hdc, event, inSize, in, outSize, out);
    dc.inEvent = false;
    return result;
}

// Disables the device's surface and PDEV; with `releaseModule` the device's reference on its
// driver module goes too.
void releaseDevice(const std::shared_ptr<Device>& device, bool releaseModule) {
    Device* d = device.get();
    if (!d) return;
    if (auto disable = driverFn<PFN_DrvDisableSurface>(d, INDEX_DrvDisableSurface)) disable(d->dhpdev);
    if (auto disable = driverFn<PFN_DrvDisablePDEV>(d, INDEX_DrvDisablePDEV)) disable(d->dhpdev);
    forget(d);
    if (releaseModule) releaseDriver(d->module);
}

// A device of the enabled driver module for the DC's device mode: PDEV, its completion and
// surface. Null with the last error set when the driver refuses; the module reference stays the
// caller's.
std::shared_ptr<Device> enableDevice(HMODULE module, const DRVENABLEDATA& enable, DeviceContext& dc) {
    auto device = std::make_shared<Device>();
    device->module = module;
    for (ULONG i = 0; i < enable.c; ++i)
        if (enable.pdrvfn[i].iFunc <= INDEX_LAST) device->fn[enable.pdrvfn[i].iFunc] = enable.pdrvfn[i].pfn;
    {
        std::lock_guard<std::mutex> g(devicesLock());
        liveDevices().insert(device.get());
    }
    auto enablePdev = driverFn<PFN_DrvEnablePDEV>(device.get(), INDEX_DrvEnablePDEV);
    HSURF patterns[HS_DDI_MAX] = {};
    std::u16string name = dc.deviceName;
    device->dhpdev = enablePdev ? enablePdev(dc.devmode.empty() ? nullptr : reinterpret_cast<DEVMODEW*>(dc.devmode.data()),
                                             nullptr, HS_DDI_MAX, patterns, sizeof(GDIINFO),
                                             reinterpret_cast<ULONG*>(&device->gdi), sizeof(DEVINFO), &device->dev,
                                             reinterpret_cast<HDEV>(device.get()), name.data(), dc.printer)
                                : nullptr;
    if (!device->dhpdev) {
        const DWORD e = GetLastError();
        forget(device.get());
        return SetLastError(e ? e : ERROR_BAD_DRIVER), nullptr;
    }
    // Hatches the driver did not give are the engine's own.
    for (ULONG i = 0; i < HS_DDI_MAX; ++i) {
        Surface* given = patterns[i] ? surfaceFromHandle(patterns[i]) : nullptr;
        device->hatches[i] = given ? std::shared_ptr<Surface>(std::shared_ptr<Surface>{}, given) : hatchSurface(i);
    }
    if (Palette* p = paletteFromHandle(device->dev.hpalDefault)) device->palette = *p;
    else device->palette.mode = PAL_BGR;
    if (auto complete = driverFn<PFN_DrvCompletePDEV>(device.get(), INDEX_DrvCompletePDEV))
        complete(device->dhpdev, reinterpret_cast<HDEV>(device.get()));
    auto enableSurface = driverFn<PFN_DrvEnableSurface>(device.get(), INDEX_DrvEnableSurface);
    device->surface = enableSurface ? enableSurface(device->dhpdev) : nullptr;
    Surface* surface = surfaceFromHandle(device->surface);
    if (!surface) {
        const DWORD e = GetLastError();
        if (auto disable = driverFn<PFN_DrvDisablePDEV>(device.get(), INDEX_DrvDisablePDEV)) disable(device->dhpdev);
        forget(device.get());
        return SetLastError(e ? e : ERROR_BAD_DRIVER), nullptr;
    }
    // The device surface carries the PDEV even when the driver did not associate it.
    if (!surface->hdev) surface->hdev = reinterpret_cast<HDEV>(device.get());
    surface->dhpdev = device->dhpdev;
    return device;
}

// The driver reads the device mode it is given and nothing past it: its public and private
// sizes say how much that is.
std::vector<BYTE> devmodeBytes(const DEVMODEW* pdm) {
    const BYTE* p = reinterpret_cast<const BYTE*>(pdm);
    return std::vector<BYTE>(p, p + pdm->dmSize + pdm->dmDriverExtra);
}

// The printer DC on its driver module: the module enabled once while any DC uses it, then the
// device. Null with the last error set; the printer handle stays the caller's.
HDC enablePrinterDc(const std::shared_ptr<DeviceContext>& dc, const DRIVER_INFO_2W* di, const DEVMODEW* pdm) {
    HMODULE module = di->pDriverPath ? LoadLibraryW(di->pDriverPath) : nullptr;
    auto enableDriver = module ? reinterpret_cast<PFN_DrvEnableDriver>(
                                     reinterpret_cast<void*>(GetProcAddress(module, "DrvEnableDriver")))
                               : nullptr;
    if (!enableDriver) {
        if (module) FreeLibrary(module);
        return SetLastError(ERROR_BAD_DRIVER), nullptr;
    }
    DRVENABLEDATA enable{};
    bool enabled = false;
    {
        std::lock_guard<std::mutex> g(devicesLock());
        auto& loaded = loadedDrivers()[module];
        if (loaded.users == 0) {
            enabled = enableDriver(DDI_DRIVER_VERSION_NT5_01, sizeof(DRVENABLEDATA), &loaded.enable) != FALSE;
            if (!enabled) loadedDrivers().erase(module);
        } else {
            enabled = true;
        }
        if (enabled) {
            ++loaded.users;
            enable = loaded.enable;
        }
    }
    if (!enabled) {
        const DWORD e = GetLastError();
        FreeLibrary(module);
        return SetLastError(e ? e : ERROR_BAD_DRIVER), nullptr;
    }
    dc->devmode = pdm ? devmodeBytes(pdm) : printerDevmode(dc->printer);
    dc->device = enableDevice(module, enable, *dc);
    if (!dc->device) {
        const DWORD e = GetLastError();
        releaseDriver(module);
        return SetLastError(e), nullptr;
    }
    dc->surface = reinterpret_cast<SURFOBJ*>(surfaceFromHandle(dc->device->surface));
    selectDefaults(*dc);
    return reinterpret_cast<HDC>(plat::registerHandle(dc));
}

// Ends what the DC has open with the driver, tells the configuration module the DC goes, and
// releases the device.
void closePrinterDc(HDC hdc, DeviceContext& dc) {
    Device* d = dc.device.get();
    if (!d) return;
    if (dc.docOpen) {
        (void)documentEvent(hdc, dc, DOCUMENTEVENT_ABORTDOC, 0, nullptr, 0, nullptr);
        if (auto end = driverFn<PFN_DrvEndDoc>(d, INDEX_DrvEndDoc)) end(dc.surface, ED_ABORTDOC);
        AbortPrinter(dc.printer);
        dc.docOpen = dc.pageOpen = false;
    }
    (void)documentEvent(hdc, dc, DOCUMENTEVENT_DELETEDC, 0, nullptr, 0, nullptr);
    releaseDevice(dc.device, true);
    ClosePrinter(dc.printer);
    if (dc.uiModule) FreeLibrary(dc.uiModule);
    dc.uiModule = nullptr;
    dc.documentEvent = nullptr;
    dc.device.reset();
    dc.printer = nullptr;
    dc.surface = nullptr;
}

int fail(DWORD error, int result) {
    SetLastError(error);
    return result;
}

}  // namespace
}  // namespace eng

namespace eng {
GdiCounted::GdiCounted() { ++g_liveObjects; }
GdiCounted::GdiCounted(const GdiCounted&) { ++g_liveObjects; }
GdiCounted::~GdiCounted() { --g_liveObjects; }
}  // namespace eng

namespace plat::gdi {
WINBASEAPI void setWindowDcs(WindowDcGet get, WindowDcRelease release) {
    eng::windowDcs().release = release;
    eng::windowDcs().get = get;
}
WINBASEAPI bool setScreenDc(HDC hdc, bool screen) {
    auto dc = eng::dcOf(hdc);
    if (!dc || dc->device) return false;
    const bool was = dc->display;
    dc->display = screen;
    return was;
}
}  // namespace plat::gdi

using namespace eng;

extern "C" {

WINBASEAPI HDC WINAPI CreateDCW(LPCWSTR pwszDriver, LPCWSTR pwszDevice, LPCWSTR, const DEVMODEW* pdm) {
    if (pwszDriver && std::u16string_view(pwszDriver) == u"DISPLAY") return createDisplayDc();
    if (!pwszDevice || !*pwszDevice) return SetLastError(ERROR_INVALID_PARAMETER), nullptr;
    // One printer handle per DC, as Windows opens: the configuration module keys what it keeps
    // for a DC by it.
    HANDLE printer = nullptr;
    if (!OpenPrinterW(const_cast<LPWSTR>(pwszDevice), &printer, nullptr)) return nullptr;
    auto dc = std::make_shared<DeviceContext>();
    dc->printer = printer;
    dc->deviceName = pwszDevice;
    DWORD needed = 0;
    GetPrinterDriverW(printer, nullptr, 2, nullptr, 0, &needed);
    std::vector<BYTE> driverInfo(needed ? needed : 1);
    if (!needed || !GetPrinterDriverW(printer, nullptr, 2, driverInfo.data(), needed, &needed)) {
        const DWORD e = GetLastError();
        ClosePrinter(printer);
        return SetLastError(e), nullptr;
    }
    const auto* di = reinterpret_cast<const DRIVER_INFO_2W*>(driverInfo.data());
    // The configuration module beside the graphics module, for its document events; a printer
    // without one (or whose module has no such entry) prints without them.
    if (di->pConfigFile && (dc->uiModule = LoadLibraryW(di->pConfigFile)) != nullptr) {
        dc->documentEvent = reinterpret_cast<PFN_DrvDocumentEvent>(
            reinterpret_cast<void*>(GetProcAddress(dc->uiModule, "DrvDocumentEvent")));
        if (!dc->documentEvent) {
            FreeLibrary(dc->uiModule);
            dc->uiModule = nullptr;
        }
    }
    // The module names the events it wants once, before the first; one that answers anything but
    // success gets them all. Room for more events than there are: a module's list is never cut.
    if (dc->documentEvent) {
        constexpr UINT kRoom = 32;
        std::vector<BYTE> room(offsetof(DOCEVENT_FILTER, aDocEventCall) + kRoom * sizeof(DWORD), 0);
        auto* filter = reinterpret_cast<DOCEVENT_FILTER*>(room.data());
        filter->cbSize = UINT(room.size());
        filter->cElementsAllocated = kRoom;
        if (dc->documentEvent(printer, nullptr, DOCUMENTEVENT_QUERYFILTER, 0, nullptr, ULONG(room.size()), filter) ==
            DOCUMENTEVENT_SUCCESS) {
            dc->filtered = true;
            for (UINT i = 0; i < filter->cElementsReturned && i < kRoom; ++i) dc->wanted.push_back(int(filter->aDocEventCall[i]));
        }
    }
    // The module may give the device mode the driver is enabled with in place of the caller's,
    // and frees it at CREATEDCPOST.
    DEVMODEW* given = nullptr;
    if (dc->documentEvent && wants(*dc, DOCUMENTEVENT_CREATEDCPRE)) {
        DOCEVENT_CREATEDCPRE pre{const_cast<LPWSTR>(pwszDriver), const_cast<LPWSTR>(pwszDevice),
                                 const_cast<DEVMODEW*>(pdm), FALSE};
        if (dc->documentEvent(printer, nullptr, DOCUMENTEVENT_CREATEDCPRE, sizeof pre, &pre, sizeof given, &given) ==
            DOCUMENTEVENT_FAILURE) {
            FreeLibrary(dc->uiModule);
            ClosePrinter(printer);
            return SetLastError(ERROR_BAD_DRIVER), nullptr;
        }
    }
    HDC hdc = enablePrinterDc(dc, di, given ? given : pdm);
    const DWORD error = GetLastError();
    if (dc->documentEvent) {
        DEVMODEW* post = given;
        if (wants(*dc, DOCUMENTEVENT_CREATEDCPOST))
            (void)dc->documentEvent(printer, hdc, DOCUMENTEVENT_CREATEDCPOST, sizeof post, &post, 0, nullptr);
        // A DC that never came to be is gone for the module as well.
        if (!hdc && wants(*dc, DOCUMENTEVENT_DELETEDC))
            (void)dc->documentEvent(printer, nullptr, DOCUMENTEVENT_DELETEDC, 0, nullptr, 0, nullptr);
    }
    if (!hdc) {
        if (dc->uiModule) FreeLibrary(dc->uiModule);
        dc->uiModule = nullptr;
        ClosePrinter(printer);
        dc->printer = nullptr;
    }
    SetLastError(error);
    return hdc;
}

WINBASEAPI HDC WINAPI ResetDCW(HDC hdc, const DEVMODEW* lpdm) {
    auto dc = dcOf(hdc);
    if (!dc || !dc->device || !lpdm) return SetLastError(ERROR_INVALID_PARAMETER), nullptr;
    // Between pages only: a page's drawing belongs to the PDEV it began on.
    if (dc->pageOpen) return SetLastError(ERROR_INVALID_PARAMETER), nullptr;
    DEVMODEW* given = nullptr;
    const DEVMODEW* asked = lpdm;
    if (documentEvent(hdc, *dc, DOCUMENTEVENT_RESETDCPRE, sizeof asked, &asked, sizeof given, &given) ==
        DOCUMENTEVENT_FAILURE)
        return SetLastError(ERROR_BAD_DRIVER), nullptr;
    std::vector<BYTE> previous = std::move(dc->devmode);
    dc->devmode = devmodeBytes(given ? given : lpdm);
    DRVENABLEDATA enable{};
    {
        std::lock_guard<std::mutex> g(devicesLock());
        enable = loadedDrivers()[dc->device->module].enable;
    }
    std::shared_ptr<Device> fresh = enableDevice(dc->device->module, enable, *dc);
    bool ok = fresh != nullptr;
    if (ok) {
        // The driver carries what it keeps of the document over to the new PDEV.
        if (auto reset = driverFn<PFN_DrvResetPDEV>(fresh.get(), INDEX_DrvResetPDEV))
            ok = reset(dc->device->dhpdev, fresh->dhpdev) != FALSE;
        if (!ok) releaseDevice(fresh, false);
    }
    const DWORD error = GetLastError();
    if (ok) {
        // The new device takes over the old one's reference on the module.
        releaseDevice(dc->device, false);
        dc->device = fresh;
        dc->surface = reinterpret_cast<SURFOBJ*>(surfaceFromHandle(fresh->surface));
    } else {
        dc->devmode = std::move(previous);
    }
    DEVMODEW* post = given;
    (void)documentEvent(hdc, *dc, DOCUMENTEVENT_RESETDCPOST, sizeof post, &post, 0, nullptr);
    SetLastError(error);
    return ok ? hdc : nullptr;
}

WINBASEAPI HDC WINAPI CreateCompatibleDC(HDC hdc) {
    // A memory DC is the screen's: compatible with the screen DC and any memory DC (an owner
    // drawing into a bitmap of its own first, say). A printer's drawing is its driver's, and a
    // bitmap at the printer's resolution is nothing asked of here.
    if (hdc) {
        auto given = dcOf(hdc);
        if (!given || given->device) return SetLastError(ERROR_INVALID_HANDLE), nullptr;
    }
    auto dc = std::make_shared<DeviceContext>();
    selectDefaults(*dc);
    dc->bitmapHandle = stock(kDefaultBitmap);
    dc->bitmap = objectOf<BitmapObject>(dc->bitmapHandle);
    return reinterpret_cast<HDC>(plat::registerHandle(dc));
}

WINBASEAPI DWORD WINAPI GetGuiResources(HANDLE hProcess, DWORD uiFlags) {
    // Only this process is known; its window objects are not counted here.
    if (hProcess != GetCurrentProcess() && GetProcessId(hProcess) != GetCurrentProcessId())
        return SetLastError(ERROR_INVALID_PARAMETER), 0;
    constexpr DWORD kGdiObjects = 0;  // GR_GDIOBJECTS of winuser.h, the window layer's header
    return uiFlags == kGdiObjects ? g_liveObjects.load() : 0;
}

WINBASEAPI HDC WINAPI GetDC(HWND hWnd) {
    // Only the window layer knows windows; without it there is only the screen as a whole.
    if (hWnd) {
        const auto get = windowDcs().get.load();
        HDC dc = get ? get(hWnd) : nullptr;
        if (!dc) SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return dc;
    }
    return CreateCompatibleDC(nullptr);
}

WINBASEAPI int WINAPI ReleaseDC(HWND hWnd, HDC hDC) {
    if (hWnd) {
        const auto release = windowDcs().release.load();
        return release && release(hWnd, hDC) ? 1 : 0;
    }
    return DeleteDC(hDC) ? 1 : 0;
}

WINBASEAPI BOOL WINAPI DeleteDC(HDC hdc) {
    auto dc = dcOf(hdc);
    if (!dc) return fail(ERROR_INVALID_HANDLE, FALSE);
    closePrinterDc(hdc, *dc);
    plat::unregisterHandle(hdc);
    return TRUE;
}

WINBASEAPI int WINAPI StartDocW(HDC hdc, const DOCINFOW* lpdi) {
    auto dc = dcOf(hdc);
    if (!dc || !dc->device) return fail(ERROR_INVALID_HANDLE, SP_ERROR);
    if (dc->docOpen) return fail(ERROR_INVALID_PARAMETER, SP_ERROR);
    const DOCINFOW* given = lpdi;
    if (documentEvent(hdc, *dc, DOCUMENTEVENT_STARTDOC, sizeof given, &given, 0, nullptr) == DOCUMENTEVENT_FAILURE)
        return fail(ERROR_PRINT_CANCELLED, SP_ERROR);
    DOC_INFO_1W info{};
    std::u16string name = lpdi && lpdi->lpszDocName ? lpdi->lpszDocName : u"";
    std::u16string output = lpdi && lpdi->lpszOutput ? lpdi->lpszOutput : u"";
    std::u16string type = u"RAW";
    info.pDocName = name.data();
    info.pOutputFile = output.empty() ? nullptr : output.data();
    info.pDatatype = type.data();
    DWORD job = StartDocPrinterW(dc->printer, 1, reinterpret_cast<LPBYTE>(&info));
    if (!job) return SP_ERROR;
    auto start = driverFn<PFN_DrvStartDoc>(dc->device.get(), INDEX_DrvStartDoc);
    if (start && !start(dc->surface, name.data(), job)) {
        const DWORD e = GetLastError();
        AbortPrinter(dc->printer);
        return fail(e ? e : ERROR_PRINT_CANCELLED, SP_ERROR);
    }
    dc->docOpen = true;
    // A module that refuses the started document abandons it.
    if (documentEvent(hdc, *dc, DOCUMENTEVENT_STARTDOCPOST, sizeof job, &job, 0, nullptr) == DOCUMENTEVENT_FAILURE) {
        dc->docOpen = false;
        if (auto end = driverFn<PFN_DrvEndDoc>(dc->device.get(), INDEX_DrvEndDoc)) end(dc->surface, ED_ABORTDOC);
        AbortPrinter(dc->printer);
        return fail(ERROR_PRINT_CANCELLED, SP_ERROR);
    }
    return int(job);
}

WINBASEAPI int WINAPI StartPage(HDC hdc) {
    auto dc = dcOf(hdc);
    if (!dc || !dc->docOpen || dc->pageOpen) return fail(ERROR_INVALID_PARAMETER, SP_ERROR);
    if (documentEvent(hdc, *dc, DOCUMENTEVENT_STARTPAGE, 0, nullptr, 0, nullptr) == DOCUMENTEVENT_FAILURE)
        return SP_ERROR;
    // The spooler counts the job's pages as the engine starts and ends them.
    (void)StartPagePrinter(dc->printer);
    auto start = driverFn<PFN_DrvStartPage>(dc->device.get(), INDEX_DrvStartPage);
    if (start && !start(dc->surface)) return SP_ERROR;
    dc->pageOpen = true;
    return 1;
}

WINBASEAPI int WINAPI EndPage(HDC hdc) {
    auto dc = dcOf(hdc);
    if (!dc || !dc->pageOpen) return fail(ERROR_INVALID_PARAMETER, SP_ERROR);
    // The module draws what ends the page while it is still open.
    const bool drawn = documentEvent(hdc, *dc, DOCUMENTEVENT_ENDPAGE, 0, nullptr, 0, nullptr) != DOCUMENTEVENT_FAILURE;
    dc->pageOpen = false;
    auto send = driverFn<PFN_DrvSendPage>(dc->device.get(), INDEX_DrvSendPage);
    const bool sent = !send || send(dc->surface);
    (void)EndPagePrinter(dc->printer);
    return drawn && sent ? 1 : SP_ERROR;
}

WINBASEAPI int WINAPI EndDoc(HDC hdc) {
    auto dc = dcOf(hdc);
    if (!dc || !dc->docOpen) return fail(ERROR_INVALID_PARAMETER, SP_ERROR);
    if (dc->pageOpen) EndPage(hdc);
    // The module may add a page of its own before the document ends.
    const bool drawn = documentEvent(hdc, *dc, DOCUMENTEVENT_ENDDOC, 0, nullptr, 0, nullptr) != DOCUMENTEVENT_FAILURE;
    if (dc->pageOpen) EndPage(hdc);
    dc->docOpen = false;
    auto end = driverFn<PFN_DrvEndDoc>(dc->device.get(), INDEX_DrvEndDoc);
    const BOOL ok = end ? end(dc->surface, 0) : TRUE;
    if (!ok) {
        AbortPrinter(dc->printer);
        return SP_ERROR;
    }
    return EndDocPrinter(dc->printer) && drawn ? 1 : SP_ERROR;
}

WINBASEAPI int WINAPI AbortDoc(HDC hdc) {
    auto dc = dcOf(hdc);
    if (!dc || !dc->docOpen) return fail(ERROR_INVALID_PARAMETER, SP_ERROR);
    (void)documentEvent(hdc, *dc, DOCUMENTEVENT_ABORTDOC, 0, nullptr, 0, nullptr);
    dc->docOpen = dc->pageOpen = false;
    if (auto end = driverFn<PFN_DrvEndDoc>(dc->device.get(), INDEX_DrvEndDoc)) end(dc->surface, ED_ABORTDOC);
    return AbortPrinter(dc->printer) ? 1 : SP_ERROR;
}

}  // extern "C"

namespace {

std::mutex& tapLock() {
    static std::mutex m;
    return m;
}
engtest::EscapeTap*& tap() {
    static engtest::EscapeTap* t = nullptr;
    return t;
}

}  // namespace

void engtest::tapEscapes(EscapeTap* t) {
    std::lock_guard<std::mutex> g(tapLock());
    tap() = t;
}

extern "C" {

WINBASEAPI int WINAPI ExtEscape(HDC hdc, int iEscape, int cjInput, LPCSTR lpInData, int cjOutput, LPSTR lpOutData) {
    auto dc = dcOf(hdc);
    if (!dc || !dc->device || cjInput < 0 || cjOutput < 0) return fail(ERROR_INVALID_PARAMETER, -1);
    if (iEscape == PASSTHROUGH) {
        // The bytes after the 16-bit count go into the open document's job as they are; a count
        // beyond the input is refused.
        WORD count = 0;
        if (!lpInData || cjInput < 2) return fail(ERROR_INVALID_PARAMETER, -1);
        std::memcpy(&count, lpInData, 2);
        if (count > cjInput - 2) return fail(ERROR_INVALID_PARAMETER, -1);
        if (!dc->docOpen) return fail(ERROR_INVALID_PARAMETER, -1);
        DWORD written = 0;
        const bool wrote = WritePrinter(dc->printer, const_cast<char*>(lpInData + 2), count, &written) && written == count;
        std::lock_guard<std::mutex> g(tapLock());
        const BYTE* in = reinterpret_cast<const BYTE*>(lpInData);
        if (tap()) tap()->calls.push_back({iEscape, std::vector<BYTE>(in, in + cjInput), wrote ? int(count) : -1});
        return wrote ? int(count) : -1;
    }
    bool failing = false;
    std::optional<engtest::CannedEscape> canned;
    {
        std::lock_guard<std::mutex> g(tapLock());
        if (tap()) {
            failing = std::count(tap()->failing.begin(), tap()->failing.end(), iEscape) != 0;
            for (const auto& c : tap()->canned)
                if (c.code == iEscape) canned = c;
        }
    }
    auto escape = driverFn<PFN_DrvEscape>(dc->device.get(), INDEX_DrvEscape);
    int answer = 0;
    if (failing) {
        answer = -1;
    } else if (canned) {
        if (lpOutData) std::memcpy(lpOutData, canned->out.data(), std::min(canned->out.size(), size_t(cjOutput)));
        answer = canned->answer;
    } else if (escape) {
        answer = int(escape(dc->surface, ULONG(iEscape), ULONG(cjInput), const_cast<char*>(lpInData), ULONG(cjOutput),
                            lpOutData));
    }
    std::lock_guard<std::mutex> g(tapLock());
    if (tap()) {
        const BYTE* in = reinterpret_cast<const BYTE*>(lpInData);
        tap()->calls.push_back({iEscape, in ? std::vector<BYTE>(in, in + cjInput) : std::vector<BYTE>(), answer});
    }
    return answer;
}

WINBASEAPI int WINAPI Escape(HDC hdc, int iEscape, int cjIn, LPCSTR pvIn, LPVOID pvOut) {
    // PASSTHROUGH's input is as long as its count says, whatever size is given.
    if (iEscape == PASSTHROUGH && pvIn) {
        WORD count = 0;
        std::memcpy(&count, pvIn, 2);
        return ExtEscape(hdc, iEscape, int(count) + 2, pvIn, 0, nullptr);
    }
    return ExtEscape(hdc, iEscape, cjIn, pvIn, 0, static_cast<LPSTR>(pvOut));
}

namespace {

// The host setting M714E_SCREEN_DPI, read at each call so a test may change it; a value that is
// not a number from 48 to 960 gives the default.
int screenDpi() {
    const char* setting = std::getenv("M714E_SCREEN_DPI");
    if (!setting) return 96;
    char* end = nullptr;
    const long value = std::strtol(setting, &end, 10);
    return end != setting && !*end && value >= 48 && value <= 960 ? int(value) : 96;
}

// The host setting M714E_SCREEN_BITS, read at each call like the dpi; a depth other than 8,
// 16, 24 or 32 gives 32.
int screenBits() {
    const char* setting = std::getenv("M714E_SCREEN_BITS");
    if (!setting) return 32;
    char* end = nullptr;
    const long value = std::strtol(setting, &end, 10);
    const bool known = value == 8 || value == 16 || value == 24 || value == 32;
    return end != setting && !*end && known ? int(value) : 32;
}

// What the screen answers: its dpi and depth; at 8 bits a palette of 256 entries, the twenty
// static colours reserved.
int screenCaps(int index) {
    const int bits = screenBits();
    switch (index) {
        case LOGPIXELSX:
        case LOGPIXELSY: return screenDpi();
        case BITSPIXEL: return bits;
        case PLANES: return 1;
        case NUMCOLORS: return bits == 8 ? 20 : -1;
        case RASTERCAPS: return bits == 8 ? RC_PALETTE : 0;
        case SIZEPALETTE: return bits == 8 ? 256 : 0;
        case NUMRESERVED: return bits == 8 ? 20 : 0;
    }
    return 0;
}

}  // namespace

WINBASEAPI int WINAPI GetDeviceCaps(HDC hdc, int index) {
    auto dc = dcOf(hdc);
    if (!dc) return 0;
    // The screen (and a memory DC, which is compatible with it) is 96 dpi unless the host says
    // otherwise: dialog fonts are sized and measured for that.
    if (!dc->device) return screenCaps(index);
    const GDIINFO& g = dc->device->gdi;
    switch (index) {
        case DRIVERVERSION: return int(g.ulVersion);
        case TECHNOLOGY: return int(g.ulTechnology);
        case HORZSIZE: return int(g.ulHorzSize);
        case VERTSIZE: return int(g.ulVertSize);
        case HORZRES: return int(g.ulHorzRes);
        case VERTRES: return int(g.ulVertRes);
        case BITSPIXEL: return int(g.cBitsPixel);
        case PLANES: return int(g.cPlanes);
        case NUMCOLORS: return int(g.ulNumColors);
        case TEXTCAPS: return int(g.flTextCaps);
        case ASPECTX: return int(g.ulAspectX);
        case ASPECTY: return int(g.ulAspectY);
        case ASPECTXY: return int(g.ulAspectXY);
        case LOGPIXELSX: return int(g.ulLogPixelsX);
        case LOGPIXELSY: return int(g.ulLogPixelsY);
        case PHYSICALWIDTH: return int(g.szlPhysSize.cx);
        case PHYSICALHEIGHT: return int(g.szlPhysSize.cy);
        case PHYSICALOFFSETX: return int(g.ptlPhysOffset.x);
        case PHYSICALOFFSETY: return int(g.ptlPhysOffset.y);
    }
    return 0;
}

WINBASEAPI HGDIOBJ WINAPI GetStockObject(int i) { return stock(i); }

WINBASEAPI HGDIOBJ WINAPI SelectObject(HDC hdc, HGDIOBJ h) {
    auto dc = dcOf(hdc);
    if (!dc || !h) return nullptr;
    auto swap = [&](HGDIOBJ& slot, auto& object, auto found) -> HGDIOBJ {
        HGDIOBJ previous = slot;
        slot = h;
        object = found;
        return previous;
    };
    if (auto p = objectOf<PenObject>(h)) return swap(dc->penHandle, dc->pen, p);
    if (auto b = objectOf<BrushObject>(h)) return swap(dc->brushHandle, dc->brush, b);
    if (auto f = objectOf<FontObject>(h)) {
        HGDIOBJ previous = dc->fontHandle;
        dc->fontHandle = h;
        switchFont(*dc, f);
        return previous;
    }
    if (auto bm = objectOf<BitmapObject>(h)) {
        if (dc->device) return nullptr;  // a printer DC draws on its device surface only
        return swap(dc->bitmapHandle, dc->bitmap, bm);
    }
    if (auto r = objectOf<RegionObject>(h)) {
        SelectClipRgn(hdc, static_cast<HRGN>(h));
        return reinterpret_cast<HGDIOBJ>(SIMPLEREGION);
    }
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
}

WINBASEAPI BOOL WINAPI DeleteObject(HGDIOBJ ho) {
    if (!objectOf<GdiObject>(ho)) return fail(ERROR_INVALID_HANDLE, FALSE);
    for (int i : {WHITE_BRUSH, NULL_BRUSH, BLACK_PEN, NULL_PEN, SYSTEM_FONT, DEFAULT_PALETTE, kDefaultBitmap})
        if (stock(i) == ho) return TRUE;  // stock objects stay
    return plat::unregisterHandle(ho) ? TRUE : FALSE;
}

WINBASEAPI HPEN WINAPI CreatePen(int iStyle, int cWidth, COLORREF color) {
    auto p = std::make_shared<PenObject>();
    p->style = DWORD(iStyle);
    p->width = DWORD(cWidth < 0 ? 0 : cWidth);
    p->color = color;
    if (p->width > 1) p->style |= PS_GEOMETRIC;
    return reinterpret_cast<HPEN>(plat::registerHandle(p));
}

WINBASEAPI HPEN WINAPI CreatePenIndirect(const LOGPEN* plpen) {
    if (!plpen) return SetLastError(ERROR_INVALID_PARAMETER), nullptr;
    return CreatePen(int(plpen->lopnStyle), int(plpen->lopnWidth.x), plpen->lopnColor);
}

WINBASEAPI HPEN WINAPI ExtCreatePen(DWORD iPenStyle, DWORD cWidth, const LOGBRUSH* plbrush, DWORD cStyle,
                                    const DWORD* pstyle) {
    if (!plbrush) return SetLastError(ERROR_INVALID_PARAMETER), nullptr;
    auto p = std::make_shared<PenObject>();
    p->style = iPenStyle;
    p->width = cWidth;
    p->color = plbrush->lbColor;
    if (pstyle && cStyle) p->dashes.assign(pstyle, pstyle + cStyle);
    return reinterpret_cast<HPEN>(plat::registerHandle(p));
}

WINBASEAPI HBRUSH WINAPI CreateSolidBrush(COLORREF color) {
    auto b = std::make_shared<BrushObject>();
    b->color = color;
    return reinterpret_cast<HBRUSH>(plat::registerHandle(b));
}

// Solid, hollow and hatched brushes; a pattern brush needs its bitmap through CreatePatternBrush.
WINBASEAPI HBRUSH WINAPI CreateBrushIndirect(const LOGBRUSH* plbrush) {
    if (!plbrush) return SetLastError(ERROR_INVALID_PARAMETER), nullptr;
    switch (plbrush->lbStyle) {
        case BS_SOLID: return CreateSolidBrush(plbrush->lbColor);
        case BS_HATCHED: return CreateHatchBrush(int(plbrush->lbHatch), plbrush->lbColor);
        case BS_NULL: {
            auto b = std::make_shared<BrushObject>();
            b->style = BS_NULL;
            return reinterpret_cast<HBRUSH>(plat::registerHandle(b));
        }
        default: return SetLastError(ERROR_INVALID_PARAMETER), nullptr;
    }
}

WINBASEAPI HBRUSH WINAPI CreateHatchBrush(int iHatch, COLORREF color) {
    if (iHatch < 0 || iHatch >= HS_DDI_MAX) return SetLastError(ERROR_INVALID_PARAMETER), nullptr;
    auto b = std::make_shared<BrushObject>();
    b->style = BS_HATCHED;
    b->hatch = ULONG(iHatch);
    b->color = color;
    return reinterpret_cast<HBRUSH>(plat::registerHandle(b));
}

WINBASEAPI HBRUSH WINAPI CreatePatternBrush(HBITMAP hbm) {
    auto bm = objectOf<BitmapObject>(hbm);
    if (!bm) return SetLastError(ERROR_INVALID_HANDLE), nullptr;
    auto b = std::make_shared<BrushObject>();
    b->style = BS_PATTERN;
    b->pattern = bm->surface;
    return reinterpret_cast<HBRUSH>(plat::registerHandle(b));
}

WINBASEAPI HFONT WINAPI CreateFontIndirectW(const LOGFONTW* lplf) {
    if (!lplf) return SetLastError(ERROR_INVALID_PARAMETER), nullptr;
    auto f = std::make_shared<FontObject>();
    f->lf = *lplf;
    return reinterpret_cast<HFONT>(plat::registerHandle(f));
}

WINBASEAPI HFONT WINAPI CreateFontW(int cHeight, int cWidth, int cEscapement, int cOrientation, int cWeight,
                                    DWORD bItalic, DWORD bUnderline, DWORD bStrikeOut, DWORD iCharSet,
                                    DWORD iOutPrecision, DWORD iClipPrecision, DWORD iQuality, DWORD iPitchAndFamily,
                                    LPCWSTR pszFaceName) {
    LOGFONTW lf{};
    lf.lfHeight = cHeight;
    lf.lfWidth = cWidth;
    lf.lfEscapement = cEscapement;
    lf.lfOrientation = cOrientation;
    lf.lfWeight = cWeight;
    lf.lfItalic = BYTE(bItalic);
    lf.lfUnderline = BYTE(bUnderline);
    lf.lfStrikeOut = BYTE(bStrikeOut);
    lf.lfCharSet = BYTE(iCharSet);
    lf.lfOutPrecision = BYTE(iOutPrecision);
    lf.lfClipPrecision = BYTE(iClipPrecision);
    lf.lfQuality = BYTE(iQuality);
    lf.lfPitchAndFamily = BYTE(iPitchAndFamily);
    for (size_t i = 0; pszFaceName && pszFaceName[i] && i + 1 < LF_FACESIZE; ++i) lf.lfFaceName[i] = pszFaceName[i];
    return CreateFontIndirectW(&lf);
}

WINBASEAPI HBITMAP WINAPI CreateBitmap(int nWidth, int nHeight, UINT nPlanes, UINT nBitCount, const void* lpBits) {
    static constexpr struct {
        UINT bits;
        ULONG format;
    } kFormats[] = {{1, BMF_1BPP}, {4, BMF_4BPP}, {8, BMF_8BPP}, {16, BMF_16BPP}, {24, BMF_24BPP}, {32, BMF_32BPP}};
    ULONG format = 0;
    for (auto& k : kFormats)
        if (k.bits == nBitCount) format = k.format;
    if (nWidth <= 0 || nHeight <= 0 || nPlanes != 1 || !format) return SetLastError(ERROR_INVALID_PARAMETER), nullptr;
    auto bm = std::make_shared<BitmapObject>();
    bm->surface = std::shared_ptr<Surface>(makeBitmap(nWidth, nHeight, format).release());
    bm->palette = defaultPalette(format);
    if (lpBits) {
        // The caller's rows are padded to 16 bits.
        const size_t rowIn = ((size_t(nWidth) * nBitCount + 15) / 16) * 2;
        const size_t rowOut = size_t(bm->surface->lDelta);
        for (int y = 0; y < nHeight; ++y)
            std::memcpy(bm->surface->owned.data() + y * rowOut, static_cast<const BYTE*>(lpBits) + y * rowIn,
                        std::min(rowIn, rowOut));
    }
    return reinterpret_cast<HBITMAP>(plat::registerHandle(bm));
}

WINBASEAPI HRGN WINAPI CreateRectRgn(int x1, int y1, int x2, int y2) {
    auto r = std::make_shared<RegionObject>();
    r->region = rectRegion(RECTL{std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)});
    return reinterpret_cast<HRGN>(plat::registerHandle(r));
}

WINBASEAPI int WINAPI CombineRgn(HRGN hrgnDst, HRGN hrgnSrc1, HRGN hrgnSrc2, int iMode) {
    auto dst = objectOf<RegionObject>(hrgnDst);
    auto a = objectOf<RegionObject>(hrgnSrc1);
    auto b = iMode == RGN_COPY ? a : objectOf<RegionObject>(hrgnSrc2);
    if (!dst || !a || !b || iMode < RGN_AND || iMode > RGN_COPY) return fail(ERROR_INVALID_PARAMETER, ERROR);
    dst->region = iMode == RGN_COPY ? a->region : combine(a->region, b->region, iMode);
    return dst->region.rects.empty() ? NULLREGION : dst->region.rects.size() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

WINBASEAPI int WINAPI SelectClipRgn(HDC hdc, HRGN hrgn) {
    auto dc = dcOf(hdc);
    if (!dc) return fail(ERROR_INVALID_HANDLE, ERROR);
    if (!hrgn) {
        dc->clip.reset();
        return SIMPLEREGION;
    }
    auto r = objectOf<RegionObject>(hrgn);
    if (!r) return fail(ERROR_INVALID_HANDLE, ERROR);
    dc->clip = r->region;
    return r->region.rects.empty() ? NULLREGION : r->region.rects.size() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

WINBASEAPI int WINAPI IntersectClipRect(HDC hdc, int left, int top, int right, int bottom) {
    auto dc = dcOf(hdc);
    if (!dc) return fail(ERROR_INVALID_HANDLE, ERROR);
    // Logical coordinates; the clip is kept on the surface.
    const RECTL r = toDeviceRect(*dc, left, top, right, bottom);
    dc->clip = dc->clip ? intersect(*dc->clip, r) : rectRegion(r);
    return dc->clip->rects.empty() ? NULLREGION : dc->clip->rects.size() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

namespace {

int regionKind(const eng::Region& r) {
    return r.rects.empty() ? NULLREGION : r.rects.size() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

// The bounds of what the DC draws on, on the surface: its bitmap's or its device's.
RECTL surfaceBounds(const DeviceContext& dc) {
    if (drawsOnBitmap(dc)) return RECTL{0, 0, dc.bitmap->surface->sizlBitmap.cx, dc.bitmap->surface->sizlBitmap.cy};
    if (dc.surface) return RECTL{0, 0, dc.surface->sizlBitmap.cx, dc.surface->sizlBitmap.cy};
    return RECTL{0, 0, 0, 0};
}

}  // namespace

WINBASEAPI HRGN WINAPI CreateRectRgnIndirect(const RECT* lprect) {
    if (!lprect) return SetLastError(ERROR_INVALID_PARAMETER), nullptr;
    return CreateRectRgn(lprect->left, lprect->top, lprect->right, lprect->bottom);
}

WINBASEAPI BOOL WINAPI SetRectRgn(HRGN hrgn, int left, int top, int right, int bottom) {
    auto r = objectOf<RegionObject>(hrgn);
    if (!r) return fail(ERROR_INVALID_HANDLE, FALSE);
    r->region = rectRegion(RECTL{std::min(left, right), std::min(top, bottom), std::max(left, right),
                                 std::max(top, bottom)});
    return TRUE;
}

WINBASEAPI int WINAPI OffsetRgn(HRGN hrgn, int x, int y) {
    auto r = objectOf<RegionObject>(hrgn);
    if (!r) return fail(ERROR_INVALID_HANDLE, ERROR);
    for (RECTL& rc : r->region.rects) {
        rc.left += x;
        rc.right += x;
        rc.top += y;
        rc.bottom += y;
    }
    return regionKind(r->region);
}

WINBASEAPI int WINAPI GetRgnBox(HRGN hrgn, LPRECT lprc) {
    auto r = objectOf<RegionObject>(hrgn);
    if (!r || !lprc) return fail(ERROR_INVALID_PARAMETER, ERROR);
    *lprc = r->region.bounds();
    return regionKind(r->region);
}

WINBASEAPI BOOL WINAPI PtInRegion(HRGN hrgn, int x, int y) {
    auto r = objectOf<RegionObject>(hrgn);
    if (!r) return fail(ERROR_INVALID_HANDLE, FALSE);
    for (const RECTL& rc : r->region.rects)
        if (x >= rc.left && x < rc.right && y >= rc.top && y < rc.bottom) return TRUE;
    return FALSE;
}

WINBASEAPI BOOL WINAPI EqualRgn(HRGN hrgn1, HRGN hrgn2) {
    auto a = objectOf<RegionObject>(hrgn1);
    auto b = objectOf<RegionObject>(hrgn2);
    if (!a || !b) return fail(ERROR_INVALID_HANDLE, ERROR);
    // Both are kept in bands, so the same area has the same rectangles.
    return combine(a->region, b->region, RGN_XOR).rects.empty() ? TRUE : FALSE;
}

WINBASEAPI int WINAPI ExtSelectClipRgn(HDC hdc, HRGN hrgn, int mode) {
    auto dc = dcOf(hdc);
    if (!dc) return fail(ERROR_INVALID_HANDLE, ERROR);
    if (mode == RGN_COPY) return SelectClipRgn(hdc, hrgn);
    auto r = objectOf<RegionObject>(hrgn);
    if (!r || mode < RGN_AND || mode > RGN_DIFF) return fail(ERROR_INVALID_PARAMETER, ERROR);
    // Without a clip the DC draws on all its surface, which the mode combines with.
    const Region current = dc->clip ? *dc->clip : rectRegion(surfaceBounds(*dc));
    dc->clip = combine(current, r->region, mode);
    return regionKind(*dc->clip);
}

WINBASEAPI int WINAPI GetClipBox(HDC hdc, LPRECT lprect) {
    auto dc = dcOf(hdc);
    if (!dc || !lprect) return fail(ERROR_INVALID_PARAMETER, ERROR);
    const Region visible = dc->clip ? intersect(*dc->clip, surfaceBounds(*dc)) : rectRegion(surfaceBounds(*dc));
    RECTL b = visible.bounds();
    // In logical coordinates.
    const POINT lt = toLogical(*dc, b.left, b.top), rb = toLogical(*dc, b.right, b.bottom);
    *lprect = RECT{std::min(lt.x, rb.x), std::min(lt.y, rb.y), std::max(lt.x, rb.x), std::max(lt.y, rb.y)};
    return regionKind(visible);
}

WINBASEAPI COLORREF WINAPI SetTextColor(HDC hdc, COLORREF color) {
    auto dc = dcOf(hdc);
    if (!dc) return CLR_INVALID;
    std::swap(dc->textColor, color);
    return color;
}

WINBASEAPI COLORREF WINAPI SetBkColor(HDC hdc, COLORREF color) {
    auto dc = dcOf(hdc);
    if (!dc) return CLR_INVALID;
    std::swap(dc->bkColor, color);
    return color;
}

WINBASEAPI int WINAPI GetTextCharset(HDC hdc) {
    auto dc = dcOf(hdc);
    if (!dc) return SetLastError(ERROR_INVALID_HANDLE), DEFAULT_CHARSET_ERROR;
    // A context starts with the stock font, whose character set is the ANSI one.
    auto font = objectOf<FontObject>(dc->fontHandle);
    return font ? font->lf.lfCharSet : ANSI_CHARSET;
}

WINBASEAPI COLORREF WINAPI GetTextColor(HDC hdc) {
    auto dc = dcOf(hdc);
    return dc ? dc->textColor : CLR_INVALID;
}

WINBASEAPI COLORREF WINAPI GetBkColor(HDC hdc) {
    auto dc = dcOf(hdc);
    return dc ? dc->bkColor : CLR_INVALID;
}

WINBASEAPI int WINAPI SetBkMode(HDC hdc, int mode) {
    auto dc = dcOf(hdc);
    if (!dc || (mode != OPAQUE && mode != TRANSPARENT)) return 0;
    std::swap(dc->bkMode, mode);
    return mode;
}

WINBASEAPI int WINAPI SetPolyFillMode(HDC hdc, int mode) {
    auto dc = dcOf(hdc);
    if (!dc || (mode != ALTERNATE && mode != WINDING)) return 0;
    std::swap(dc->fillMode, mode);
    return mode;
}

WINBASEAPI HBITMAP WINAPI CreateCompatibleBitmap(HDC hdc, int cx, int cy) {
    auto dc = dcOf(hdc);
    if (!dc) return SetLastError(ERROR_INVALID_HANDLE), nullptr;
    if (cx <= 0 || cy <= 0) return SetLastError(ERROR_INVALID_PARAMETER), nullptr;
    // The format of the bitmap a memory DC holds (a fresh one holds a monochrome bitmap, as on
    // Windows); the screen's and a printer's bitmaps are 24-bit.
    ULONG format = BMF_24BPP;
    Palette palette = defaultPalette(BMF_24BPP);
    if (!dc->device && !dc->display) {
        format = dc->bitmap && dc->bitmap->surface ? dc->bitmap->surface->iBitmapFormat : BMF_1BPP;
        palette = dc->bitmap ? dc->bitmap->palette : defaultPalette(BMF_1BPP);
    }
    auto bm = std::make_shared<BitmapObject>();
    bm->surface = std::shared_ptr<Surface>(makeBitmap(cx, cy, format).release());
    bm->palette = palette;
    return reinterpret_cast<HBITMAP>(plat::registerHandle(bm));
}

WINBASEAPI int WINAPI SaveDC(HDC hdc) {
    auto dc = dcOf(hdc);
    if (!dc) return fail(ERROR_INVALID_HANDLE, 0);
    dc->saved.push_back(DeviceContext::Saved{dc->penHandle, dc->brushHandle, dc->fontHandle, dc->pen, dc->brush,
                                             dc->font, dc->clip, dc->current, dc->origin, dc->brushOrg, dc->mapping, dc->textColor,
                                             dc->bkColor, dc->bkMode, dc->fillMode, dc->rop2, dc->textAlign,
                                             dc->stretchMode});
    return int(dc->saved.size());
}

WINBASEAPI BOOL WINAPI RestoreDC(HDC hdc, int nSavedDC) {
    auto dc = dcOf(hdc);
    if (!dc) return fail(ERROR_INVALID_HANDLE, FALSE);
    const int depth = int(dc->saved.size());
    // A negative number counts back from the latest save; a positive one names a save.
    const int level = nSavedDC < 0 ? depth + nSavedDC + 1 : nSavedDC;
    if (level < 1 || level > depth) return fail(ERROR_INVALID_PARAMETER, FALSE);
    DeviceContext::Saved s = std::move(dc->saved[size_t(level - 1)]);
    dc->saved.resize(size_t(level - 1));
    if (std::memcmp(&s.mapping, &dc->mapping, sizeof(s.mapping)) != 0) {
        // Fonts realised at the other scale are of no use at this one.
        dc->realized.reset();
        dc->fontCache.clear();
    }
    dc->mapping = s.mapping;
    switchFont(*dc, std::move(s.font));
    dc->penHandle = s.penHandle, dc->brushHandle = s.brushHandle, dc->fontHandle = s.fontHandle;
    dc->pen = std::move(s.pen), dc->brush = std::move(s.brush);
    dc->clip = std::move(s.clip);
    dc->current = s.current, dc->origin = s.origin, dc->brushOrg = s.brushOrg;
    dc->textColor = s.textColor, dc->bkColor = s.bkColor, dc->bkMode = s.bkMode, dc->fillMode = s.fillMode;
    dc->rop2 = s.rop2, dc->textAlign = s.textAlign, dc->stretchMode = s.stretchMode;
    return TRUE;
}

WINBASEAPI BOOL WINAPI SetViewportOrgEx(HDC hdc, int x, int y, LPPOINT lppt) {
    auto dc = dcOf(hdc);
    if (!dc) return fail(ERROR_INVALID_HANDLE, FALSE);
    if (lppt) *lppt = dc->origin;
    dc->origin = POINT{x, y};
    return TRUE;
}

WINBASEAPI BOOL WINAPI OffsetViewportOrgEx(HDC hdc, int x, int y, LPPOINT lppt) {
    auto dc = dcOf(hdc);
    if (!dc) return fail(ERROR_INVALID_HANDLE, FALSE);
    if (lppt) *lppt = dc->origin;
    dc->origin = POINT{dc->origin.x + x, dc->origin.y + y};
    return TRUE;
}

WINBASEAPI BOOL WINAPI SetBrushOrgEx(HDC hdc, int x, int y, LPPOINT lppt) {
    auto dc = dcOf(hdc);
    if (!dc) return fail(ERROR_INVALID_HANDLE, FALSE);
    if (lppt) *lppt = dc->brushOrg;
    dc->brushOrg = POINT{x, y};
    return TRUE;
}

WINBASEAPI BOOL WINAPI GetBrushOrgEx(HDC hdc, LPPOINT lppt) {
    auto dc = dcOf(hdc);
    if (!dc || !lppt) return fail(ERROR_INVALID_PARAMETER, FALSE);
    *lppt = dc->brushOrg;
    return TRUE;
}

WINBASEAPI BOOL WINAPI GetViewportOrgEx(HDC hdc, LPPOINT lppt) {
    auto dc = dcOf(hdc);
    if (!dc || !lppt) return fail(ERROR_INVALID_PARAMETER, FALSE);
    *lppt = dc->origin;
    return TRUE;
}

}  // extern "C"
