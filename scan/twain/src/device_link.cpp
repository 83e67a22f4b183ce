// Device link: load, open and close of the device command library, the feeder checks and the
// messages of device refusals.
#include "device_link.h"

#include <winuser.h>

#include <cstdlib>
#include <cstring>

#include "image_filter_binding.h"
#include "localisation.h"
#include "module_paths.h"
#include "source_session.h"
#include "twainsource_ids.h"

namespace twainsource {

namespace {

constexpr DWORD kAlreadyOpen = 0x800704DF;
constexpr DWORD kNoOriginalInFeeder = 0x023A00;
constexpr DWORD kCancelledAtPanel = 0x060000;
constexpr DWORD kFeederCoverOpenFirst = 0x018000;
constexpr DWORD kFeederCoverOpenLast = 0x018002;
constexpr DWORD kDocumentJam = 0x025300;
constexpr BYTE kOriginalsLoadedFlag = 0x40;
constexpr BYTE kStatusBusyBits = 0x08 | 0x10;
constexpr DWORD kDefaultReadSize = 0xFFFE;

bool failed(DWORD result) { return LONG(result) < 0; }

int box(UINT textId, UINT buttons) {
    HMODULE module = Session().instance;
    char text[512] = {}, caption[128] = {};
    LoadLocalizedString(module, textId, text, sizeof text);
    LoadLocalizedString(module, IDS_DRIVER_CAPTION, caption, sizeof caption);
    return MessageBoxA(nullptr, text, caption, buttons | MB_ICONWARNING | MB_TASKMODAL | MB_TOPMOST);
}

// The library's path as the platform's wide text.
WString widePath(const char* path) {
    WCHAR wide[MAX_PATH] = {};
    const int n = MultiByteToWideChar(CP_ACP, 0, path, -1, wide, MAX_PATH);
    return n > 0 ? WString(wide) : WString();
}

}  // namespace

DWORD ConfiguredReadBufferSize() {
    char text[64] = {};
    LoadLocalizedString(Session().instance, IDS_READ_SIZE, text, sizeof text);
    const DWORD size = DWORD(std::strtoul(text, nullptr, 10));
    return size == 0 ? kDefaultReadSize : size;
}

DeviceLink& Device() {
    static DeviceLink d;
    return d;
}

bool OpenDevice() {
    DeviceLink& d = Device();
    if (d.loaded()) return true;
    if (!ImageFilter().zoomAndDelBack) return false;
    HMODULE module = Session().instance;
    d.readBufferSize = ConfiguredReadBufferSize();
    d.flags = 0;
    char name[64] = {}, path[MAX_PATH] = {};
    if (LoadLocalizedString(module, IDS_DEVICE_LIBRARY, name, sizeof name) <= 0 ||
        !ModuleSiblingPath(module, name, path, sizeof path))
        return false;
    auto library = std::make_unique<abif::CStiLib>(widePath(path));
    if (!library->EnsureLoaded()) return false;
    d.sti = std::move(library);
    char device[64] = {};
    LoadLocalizedString(module, IDS_DEVICE_NAME, device, sizeof device);
    const DWORD r = d.call(StiOpOpen, device);
    if (failed(r) && r != kAlreadyOpen) {
        ReportDeviceError(nullptr, kReportPowerOff);
        d.sti.reset();
        return false;
    }
    d.flags |= kDeviceOpened;
    return true;
}

void CloseDevice() {
    DeviceLink& d = Device();
    if (!d.loaded()) return;
    if (d.flags & kScanLockHeld) {
        (void)d.call(StiOpScanUnlock, nullptr);  // closing ends the lock either way
        d.flags &= BYTE(~kScanLockHeld);
    }
    (void)d.call(StiOpClose, nullptr);  // nothing to do about a close that fails
    d.flags = 0;
    d.sti.reset();
}

bool CheckOriginalsLoaded(bool prompt) {
    if (!OpenDevice()) return false;
    DeviceLink& d = Device();
    StiCommandBlock block = abif::MakeCommandBlock(kStiCmdReady, StiDirNone);
    for (;;) {
        // Any non-negative result is success, as for every call of the library.
        if (failed(d.execute(block))) {
            if (!prompt) return false;
            const int answer = ReportDeviceError(nullptr, LONG(d.call(StiOpLastError, nullptr)));
            if (answer == 0) return true;
            if (answer < 0) return false;
            continue;
        }
        if ((block.Status & kStatusBusyBits) == kStatusBusyBits) {
            if (prompt) ReportDeviceError(&block.Status, 0);
            return false;
        }
        if (d.call(StiOpLastError, nullptr) != kNoOriginalInFeeder && (block.Flags & kOriginalsLoadedFlag))
            return true;
        if (!prompt || box(IDS_NO_ORIGINAL, MB_OKCANCEL) != IDOK) return false;
    }
}

bool QueryFeederLoaded() {
    if (!OpenDevice()) return false;
    DeviceLink& d = Device();
    const bool locked = !(d.flags & kScanLockHeld) && !failed(d.call(StiOpLock, nullptr));
    const bool loaded = CheckOriginalsLoaded(false);
    if (locked) (void)d.call(StiOpUnlock, nullptr);  // the poll's answer stands
    CloseDevice();
    return loaded;
}

int ReportDeviceError(const BYTE* status, LONG code) {
    if (code == kReportPowerOff) return box(IDS_POWER_OFF, MB_OK), -1;
    if (code == kReportInUse) return box(IDS_SCANNER_IN_USE, MB_RETRYCANCEL) == IDRETRY ? 1 : -1;
    if (DWORD(code) == kCancelledAtPanel) {
        Device().cancelledAtDevice = true;
        return -1;
    }
    if (status && status[0] == 0) return 0;
    if (status && (status[0] & 0x08)) return box(IDS_SCANNER_IN_USE, MB_OK), -1;
    if (DWORD(code) >= kFeederCoverOpenFirst && DWORD(code) <= kFeederCoverOpenLast)
        return box(IDS_FEEDER_COVER_OPEN, MB_OKCANCEL) == IDOK ? 1 : -1;
    if (DWORD(code) == kNoOriginalInFeeder) return box(IDS_NO_ORIGINAL, MB_OKCANCEL) == IDOK ? 1 : -1;
    if (DWORD(code) == kDocumentJam) return box(IDS_DOCUMENT_JAM, MB_OK), -1;
    return box(IDS_POWER_OFF, MB_OK), -1;
}

}  // namespace twainsource
