// A whole colour acquisition of an A4 300 dpi page (2480 x 3507) through wiascan, as the WIA
// service runs it on the simulated M714e's USB port (memory bitmaps by callback, matched to sRGB,
// rasterlib's steps), beside the TWAIN source's native transfer of the same page from the same
// device program, matched, the two alternating within each iteration. The counters give each
// side's MPixel/s and the ratio peer/ours of their times.
#include <twain.h>
#include <windows.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <vector>

#include "device_source_host.h"
#include "native_transfer.h"
#include "plat_sti.h"
#include "plat_wia.h"
#include "source_session.h"
#include "source_switches.h"
#include "transfer_settings.h"
#include "wia_scan_driver.h"
#include "wiamindr.h"
#include "wtext.h"

namespace {

using namespace twainsource;
using Clock = std::chrono::steady_clock;

constexpr LONG kDpi = 300, kWidth = 2480, kLines = 3507;
constexpr WCHAR kDeviceKey[] = WTEXT("Software\\M714eWiaBench\\0000");

// The application's side of the callback transfer: the page collected as it comes.
class Page : public plat::wia::TransferClient {
public:
    HRESULT data(LONG offset, const BYTE* bytes, LONG length, LONG) override {
        if (size_t(offset) + size_t(length) > bytes_.size()) bytes_.resize(size_t(offset) + size_t(length));
        std::memcpy(bytes_.data() + offset, bytes, size_t(length));
        return S_OK;
    }
    std::vector<BYTE> bytes_;
};

// The driver made from its module, initialised on the device's port with its device settings,
// its items built and the flatbed set to the page.
struct WiaSide {
    HMODULE module = nullptr;
    IStiUSD* usd = nullptr;
    IWiaMiniDrv* wia = nullptr;
    IWiaDrvItem* root = nullptr;
    IWiaDrvItem* flatbed = nullptr;
    HKEY key = nullptr;
    bool ok = false;

    WiaSide() {
        module = LoadLibraryW(WTEXT("wiascan.dll"));
        auto getClassObject =
            module ? reinterpret_cast<LPFNGETCLASSOBJECT>(GetProcAddress(module, "DllGetClassObject")) : nullptr;
        IClassFactory* factory = nullptr;
        if (!getClassObject ||
            FAILED(getClassObject(wiascan::kWiaScanClsid, IID_IClassFactory, reinterpret_cast<void**>(&factory))))
            return;
        const HRESULT made = factory->CreateInstance(nullptr, IID_IStiUSD, reinterpret_cast<void**>(&usd));
        factory->Release();
        HKEY data = nullptr;
        if (FAILED(made) ||
            RegCreateKeyExW(HKEY_CURRENT_USER, kDeviceKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr) ||
            RegCreateKeyExW(key, WTEXT("DeviceData"), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &data, nullptr))
            return;
        constexpr WCHAR kProfile[] = WTEXT("Corvane M714e.icm");
        RegSetValueExW(data, WTEXT("PrivateICM"), 0, REG_SZ, reinterpret_cast<const BYTE*>(kProfile), sizeof kProfile);
        RegCloseKey(data);
        IStiDeviceControl* control = nullptr;
        if (FAILED(plat::sti::createDeviceControl(WTEXT("\\\\.\\Usbscan0"), &control))) return;
        const HRESULT initialised = usd->Initialize(control, STI_VERSION_REAL, key);
        control->Release();
        if (FAILED(initialised) || FAILED(usd->QueryInterface(IID_IWiaMiniDrv, reinterpret_cast<void**>(&wia)))) return;
        BYTE* flat = nullptr;
        if (FAILED(plat::wia::buildTree(wia, nullptr, WTEXT("0000\\Root"), &root, &flatbed))) return;
        flat = plat::wia::contextOf(flatbed);
        LONG error = 0;
        ok = SUCCEEDED(plat::wia::writeLongs(flat, wia, {{WIA_IPS_XRES, kDpi}, {WIA_IPS_YRES, kDpi}})) &&
             SUCCEEDED(plat::wia::writeLongs(flat, wia, {{WIA_IPS_XEXTENT, kWidth}, {WIA_IPS_YEXTENT, kLines}}));
        MINIDRV_TRANSFER_CONTEXT unused{};
        ok = ok && SUCCEEDED(wia->drvWriteItemProperties(flat, 0, &unused, &error));
    }
    ~WiaSide() {
        if (flatbed) flatbed->Release();
        if (root) {
            (void)wia->drvUnInitializeWia(plat::wia::contextOf(root));
            root->Release();
        }
        if (wia) wia->Release();
        if (usd) usd->Release();
        if (key) RegCloseKey(key);
        RegDeleteTreeW(HKEY_CURRENT_USER, WTEXT("Software\\M714eWiaBench"));
    }
    bool acquire() {
        Page page;
        LONG error = 0;
        return plat::wia::acquire(plat::wia::contextOf(flatbed), wia, nullptr, page, &error) == S_OK &&
               page.bytes_.size() == 40 + size_t((3 * kWidth + 3) & ~3) * kLines;
    }
};

bool twainNative() {
    TransferSettings& t = Session().settings;
    ResetTransferSettings(t, Session().instance);
    t.pixelType = TWPT_RGB;
    t.xResolution = t.yResolution = SHORT(kDpi);
    t.frame = Frame{0, 0, 9924, 14030};
    RecomputeGeometry(t);
    t.pendingXfers = 1;
    Session().state = kStateReady;
    Session().showProgress = false;
    Switches().convertToSrgb = true;
    TW_HANDLE dib = nullptr;
    const TW_UINT16 rc = NativeTransfer(Session(), &dib);
    if (dib) GlobalFree(dib);
    return rc == TWRC_XFERDONE;
}

void BM_WiaAcquisitionA4Colour300(benchmark::State& state) {
    bench::DeviceSourceHost& s = bench::deviceSourceHost();
    if (!s.ok) return state.SkipWithError("no source, filter library or simulated device");
    WiaSide wia;
    if (!wia.ok) return state.SkipWithError("the WIA driver did not start on the device's port");
    double oursSeconds = 0, theirSeconds = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        const bool acquired = wia.acquire();
        const auto t1 = Clock::now();
        const bool transferred = twainNative();
        const auto t2 = Clock::now();
        if (!acquired || !transferred) {
            state.SkipWithError("the acquisition or the native transfer failed");
            break;
        }
        oursSeconds += std::chrono::duration<double>(t1 - t0).count();
        theirSeconds += std::chrono::duration<double>(t2 - t1).count();
    }
    const double pixels = double(state.iterations()) * kWidth * kLines;
    state.counters["ours_MPix/s"] = pixels / oursSeconds / 1e6;
    state.counters["twain_MPix/s"] = pixels / theirSeconds / 1e6;
    state.counters["peer/ours"] = theirSeconds / oursSeconds;
}
BENCHMARK(BM_WiaAcquisitionA4Colour300)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
