// libFuzzer entry over what reaches the driver from outside: a still-image client's escape
// buffers and their sizes, the device's interrupt packets, the device's replies to the
// exchange and to a whole acquisition of a small frame. The first byte picks the surface; the device answers from the rest of the input
// through a port in this process. Busy answers wait on the manual clock.
#include <windows.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "plat_sti.h"
#include "plat_wia.h"
#include "scan_button_event.h"
#include "usbscan.h"
#include "wia_scan_driver.h"
#include "win/plat_clock.h"
#include "win/plat_device.h"
#include "wtext.h"

namespace {

// A device whose every read brings the next piece of the input (its size taken from the input
// too); writes are taken and dropped.
class ReplayPort : public plat::DeviceFile {
public:
    DWORD read(void* buffer, DWORD size, DWORD& done) override {
        done = 0;
        if (at >= input.size()) return ERROR_SUCCESS;
        const size_t piece = std::min<size_t>({size, input.size() - at, size_t(input[at]) + 1});
        ++at;
        done = DWORD(std::min(piece, input.size() - at));
        std::memcpy(buffer, input.data() + at, done);
        at += done;
        return ERROR_SUCCESS;
    }
    DWORD write(const void*, DWORD size, DWORD& done) override {
        done = size;
        return ERROR_SUCCESS;
    }
    DWORD control(DWORD code, const void*, DWORD, void* out, DWORD outSize, DWORD& done,
                  const std::shared_ptr<plat::PendingIo>&) override {
        done = 0;
        if (code == IOCTL_GET_PIPE_CONFIGURATION && outSize >= sizeof(USBSCAN_PIPE_CONFIGURATION)) {
            USBSCAN_PIPE_CONFIGURATION c{};
            c.NumberOfPipes = 1;
            c.PipeInfo[0] = {8, 0x83, 0, USBSCAN_PIPE_INTERRUPT};
            std::memcpy(out, &c, sizeof c);
            done = sizeof c;
        }
        return ERROR_SUCCESS;
    }
    void cancel() override {}
    std::vector<BYTE> input;
    size_t at = 0;
};

std::shared_ptr<ReplayPort> g_port;

std::shared_ptr<plat::DeviceFile> openReplay(std::u16string_view, DWORD, DWORD&) { return g_port; }

// The device key's settings: no matching, so that no profile is needed.
HKEY deviceKey() {
    static HKEY key = [] {
        HKEY k = nullptr, d = nullptr;
        RegCreateKeyExW(HKEY_CURRENT_USER, WTEXT("Software\\M714eWiaFuzz"), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k,
                        nullptr);
        RegCreateKeyExW(k, WTEXT("DeviceData"), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &d, nullptr);
        constexpr WCHAR kOff[] = WTEXT("false");
        RegSetValueExW(d, WTEXT("Convert to sRGB"), 0, REG_SZ, reinterpret_cast<const BYTE*>(kOff), sizeof kOff);
        RegCloseKey(d);
        return k;
    }();
    return key;
}

// A driver initialised on the replay port.
wiascan::WiaScanDriver* replayDriver() {
    auto* driver = new wiascan::WiaScanDriver(nullptr);
    IStiDeviceControl* control = nullptr;
    if (SUCCEEDED(plat::sti::createDeviceControl(WTEXT("\\\\.\\ReplayScan0"), &control))) {
        (void)driver->Initialize(control, STI_VERSION_REAL, deviceKey());
        control->Release();
    }
    return driver;
}

void escapes(const BYTE* data, size_t size) {
    if (size < 4) return;
    const DWORD inSize = DWORD(data[0] | (data[1] & 0x0F) << 8), outSize = DWORD(data[2] | (data[3] & 0x0F) << 8);
    data += 4, size -= 4;
    std::vector<BYTE> in(data, data + std::min<size_t>(inSize, size));
    g_port->input.assign(data + in.size(), data + size);
    auto* driver = replayDriver();
    std::vector<BYTE> out(outSize);
    DWORD actual = 0;
    // The sizes may claim more than the buffers hold: a caller's word, which the driver checks
    // against nothing it cannot see, so the claim is kept within what was allocated here.
    (void)driver->Escape(wiascan::kEscapeCommandBlock, in.empty() ? nullptr : in.data(), DWORD(in.size()),
                         out.empty() ? nullptr : out.data(), DWORD(out.size()), &actual);
    driver->nonDelegating()->Release();
}

void packets(const BYTE* data, size_t size) {
    for (size_t i = 0; i + 1 <= size;) {
        const DWORD count = data[i] & 7;
        ++i;
        GUID g{};
        BYTE packet[8] = {};
        std::memcpy(packet, data + i, std::min<size_t>(count, size - i));
        (void)wiascan::EventFromPacket(packet, count, g);
        i += std::min<size_t>(count, size - i);
    }
}

void replies(const BYTE* data, size_t size) {
    g_port->input.assign(data, data + size);
    wiascan::UsbScanTransport t;
    if (FAILED(t.OpenPort(WTEXT("\\\\.\\ReplayScan0")))) return;
    (void)t.SetBitsPerPixel(3);
    t.SetResolution(75, 75);
    t.SetScanWindow(0, 0, 64, 8);
    wiascan::DeviceInfo info;
    (void)t.QueryConfiguration();
    (void)t.QueryDeviceInfo(info);
    (void)t.DiagnoseDevice();
    (void)t.GetDocumentHandlingStatus();
    (void)t.CheckFeederEmpty();
    std::vector<BYTE> band(512);
    DWORD got = 0;
    (void)t.ScanTransfer(wiascan::kScanFirstBand, band.data(), DWORD(band.size()), &got, false);
    (void)t.ScanTransfer(wiascan::kScanNextBand, band.data(), DWORD(band.size()), &got, false);
    (void)t.ScanTransfer(wiascan::kScanEndPage, nullptr, 100, nullptr, false);
}

// What the application would get: nothing is kept.
class Discard : public plat::wia::TransferClient {
public:
    HRESULT data(LONG, const BYTE*, LONG, LONG) override { return S_OK; }
};

// A whole acquisition of a frame the input chooses (data type, pixels, lines, brightness and
// contrast, the feeder), the device answering from the rest of the input.
void acquisition(const BYTE* data, size_t size) {
    if (size < 4) return;
    constexpr LONG kTypes[] = {WIA_DATA_THRESHOLD, WIA_DATA_GRAYSCALE, WIA_DATA_COLOR};
    const LONG type = kTypes[data[0] % 3], width = 1 + data[1] % 64, lines = 1 + data[2] % 16;
    const LONG brightness = LONG(data[3] % 11) - 5, contrast = LONG((data[3] >> 4) % 11) - 5;
    g_port->input.assign(data + 4, data + size);
    auto* driver = replayDriver();
    IWiaMiniDrv* wia = driver;
    IWiaDrvItem *root = nullptr, *flatbed = nullptr;
    if (SUCCEEDED(plat::wia::buildTree(wia, nullptr, WTEXT("0000\\Root"), &root, &flatbed))) {
        BYTE* flat = plat::wia::contextOf(flatbed);
        MINIDRV_TRANSFER_CONTEXT unused{};
        LONG error = 0;
        Discard client;
        if (SUCCEEDED(plat::wia::writeLongs(flat, wia,
                                            {{WIA_IPS_XEXTENT, width},
                                             {WIA_IPS_YEXTENT, lines},
                                             {WIA_IPA_DATATYPE, type},
                                             {WIA_IPS_BRIGHTNESS, brightness},
                                             {WIA_IPS_CONTRAST, contrast}})) &&
            SUCCEEDED(wia->drvWriteItemProperties(flat, 0, &unused, &error)))
            (void)plat::wia::acquire(flat, wia, nullptr, client, &error);
    }
    if (flatbed) flatbed->Release();
    if (root) {
        (void)wia->drvUnInitializeWia(plat::wia::contextOf(root));
        root->Release();
    }
    driver->nonDelegating()->Release();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = [] {
        plat::setClock(std::make_shared<plat::ManualClock>());
        plat::registerDeviceDriver(u"ReplayScan", openReplay);
        // Held for the process: a module the fuzzer counts in must not go between inputs, as
        // each acquisition's driver frees its own hold at its end.
        (void)LoadLibraryW(WTEXT("rasterlib.dll"));
        return true;
    }();
    (void)ready;
    if (size == 0) return 0;
    g_port = std::make_shared<ReplayPort>();
    switch (data[0] % 4) {
    case 0: escapes(data + 1, size - 1); break;
    case 1: packets(data + 1, size - 1); break;
    case 2: replies(data + 1, size - 1); break;
    default: acquisition(data + 1, size - 1); break;
    }
    g_port.reset();
    return 0;
}
