// The scanner's command set over the USB scanner driver's port.
#include "usb_scan_transport.h"

#include <cmath>
#include <cstring>

#include "usbscan.h"

namespace wiascan {

namespace {

constexpr HRESULT kNotReady = HRESULT(0x80070015);
constexpr DWORD kPipeTimeoutSeconds = 60;
constexpr DWORD kAccess = GENERIC_READ | GENERIC_WRITE;
constexpr DWORD kShare = FILE_SHARE_READ | FILE_SHARE_WRITE;

// The device window is in 1/600 inch and at most this wide.
constexpr LONG kWindowUnits = 600;
constexpr LONG kMaxWindowWidth = 5100;
constexpr LONG kWindowAlign = 32;

constexpr BYTE kStartNormal = 0x00, kStartAbort = 0x80;
constexpr BYTE kFeederDocumentFlag = 0x40;
// The set-up pages, sent as the device expects them; byte 2 of the second is the feeder flag.
constexpr BYTE kSetupPage[8] = {0x03, 0x06, 0x00, 0x00, 0x02, 0x58, 0x00, 0x00};
constexpr BYTE kSetupPage2Head[2] = {0x20, 0x2E};
constexpr BYTE kSetupFeederFlag = 0x40;
constexpr size_t kSetupPage2Bytes = 48;
constexpr BYTE kCompositionLineArt = 0, kCompositionGray = 2, kCompositionColour = 5;
constexpr BYTE kSourceFlatbed = 0x32, kSourceFeeder = 0x36;
// The device thresholds line art itself from the brightness -5..5.
constexpr BYTE kThresholdByBrightness[11] = {230, 220, 210, 205, 200, 195, 180, 170, 160, 150, 140};

void putBE16(BYTE* p, LONG v) { p[0] = BYTE(v >> 8), p[1] = BYTE(v); }

bool senseIs(const StiCommandBlock& b, BYTE key, BYTE code, BYTE qualifier) {
    const BYTE* raw = reinterpret_cast<const BYTE*>(&b);
    return raw[kStiSenseClassByte] == key && raw[kStiSenseCodeByte] == code && raw[kStiSenseQualifierByte] == qualifier;
}

WString ansiText(const BYTE* p, size_t n) {
    WString s;
    for (size_t i = 0; i < n && p[i]; ++i) s.push_back(WCHAR(p[i]));
    return s;
}

}  // namespace

HRESULT UsbScanTransport::OpenPort(LPCWSTR path) {
    ClosePort();
    if (!path) return E_INVALIDARG;
    handle_ = CreateFileW(path, kAccess, kShare, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_SYSTEM, nullptr);
    if (handle_ == INVALID_HANDLE_VALUE) return HRESULT_FROM_WIN32(GetLastError());
    path_ = path;
    USBSCAN_TIMEOUT timeouts = {kPipeTimeoutSeconds, kPipeTimeoutSeconds, 0};
    DWORD n = 0;
    (void)DeviceIoControl(handle_, IOCTL_SET_TIMEOUT, &timeouts, sizeof timeouts, nullptr, 0, &n, nullptr);
    USBSCAN_PIPE_CONFIGURATION pipes{};
    // A port that cannot describe its pipes is used as it is.
    if (!DeviceIoControl(handle_, IOCTL_GET_PIPE_CONFIGURATION, nullptr, 0, &pipes, sizeof pipes, &n, nullptr))
        return S_OK;
    interruptEndpoint_ = -1;
    for (ULONG i = 0; i < pipes.NumberOfPipes && i < MAX_NUM_PIPES; ++i)
        if (pipes.PipeInfo[i].PipeType == USBSCAN_PIPE_INTERRUPT)
            interruptEndpoint_ = LONG(pipes.PipeInfo[i].EndpointAddress & 0x0F) - 1;
    if (interruptEndpoint_ < 0) {
        ClosePort();
        return kNotReady;
    }
    return S_OK;
}

void UsbScanTransport::ClosePort() {
    if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
    handle_ = INVALID_HANDLE_VALUE;
}

bool UsbScanTransport::write(const BYTE* data, size_t length) {
    DWORD n = 0;
    return handle_ != INVALID_HANDLE_VALUE && WriteFile(handle_, data, DWORD(length), &n, nullptr) && n == length;
}

// The port's read waits up to the pipe's time-out; nothing in that time is an empty read.
bool UsbScanTransport::read(BYTE* data, size_t length, size_t& got, DWORD) {
    got = 0;
    DWORD n = 0;
    if (handle_ == INVALID_HANDLE_VALUE || !ReadFile(handle_, data, DWORD(length), &n, nullptr)) return false;
    got = n;
    return true;
}

// What the device still sends belongs to no block: a new open of the port starts clean. The
// device frees the unit of a connection that ended, so the reservation goes with it.
void UsbScanTransport::restart() {
    const WString path = path_;
    ClosePort();
    reserved_ = false;
    if (!path.empty())
        handle_ = CreateFileW(path.c_str(), kAccess, kShare, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_SYSTEM, nullptr);
}

HRESULT UsbScanTransport::ReadData(void* buffer, DWORD* count, LPOVERLAPPED overlapped) {
    if (!count) return E_INVALIDARG;
    const DWORD want = *count;
    for (int attempt = 0; attempt < kStiReadAttempts; ++attempt) {
        DWORD n = 0;
        if (!ReadFile(handle_, buffer, want, &n, overlapped)) {
            *count = 0;
            return E_FAIL;
        }
        *count = n;
        if (n) break;
    }
    return S_OK;
}

HRESULT UsbScanTransport::WriteData(const void* buffer, DWORD count, LPOVERLAPPED overlapped) {
    DWORD n = 0;
    return WriteFile(handle_, buffer, count, &n, overlapped) ? S_OK : E_FAIL;
}

HRESULT UsbScanTransport::ExecuteCommandBlock(StiCommandBlock& block) {
    return HRESULT(StiExecuteBlock(block, *this));
}

HRESULT UsbScanTransport::command(BYTE letter, DWORD direction, const void* out, DWORD outLength, void* in,
                                  DWORD inCapacity, StiCommandBlock* reply) {
    StiCommandBlock b{};
    b.Command = letter;
    stiPutBE32(b.DataLength, outLength);
    stiPutLE32(b.Direction, direction);
    stiPutAddress(b.DataOut, out);
    stiPutAddress(b.DataIn, in);
    stiPutLE32(b.DataInCapacity, inCapacity);
    const HRESULT hr = ExecuteCommandBlock(b);
    if (reply) *reply = b;
    return hr;
}

HRESULT UsbScanTransport::SimpleCommand(BYTE letter, StiCommandBlock* reply) {
    return command(letter, StiDirNone, nullptr, 0, nullptr, 0, reply);
}

HRESULT UsbScanTransport::ReserveUnit() {
    if (reserved_) return S_OK;
    const HRESULT hr = SimpleCommand(kStiCmdReserve, nullptr);
    if (SUCCEEDED(hr)) reserved_ = true;
    return hr;
}

HRESULT UsbScanTransport::ReleaseUnit() {
    HRESULT hr = S_OK;
    if (reserved_) hr = SimpleCommand(kStiCmdRelease, nullptr);
    reserved_ = false;
    return hr;
}

HRESULT UsbScanTransport::QueryConfiguration() {
    BYTE config[kStiConfigurationBytes] = {};
    const HRESULT hr = command(kStiCmdConfiguration, StiDirIn, nullptr, 0, config, sizeof config, nullptr);
    if (SUCCEEDED(hr)) feederInstalled_ = config[kStiConfigurationFeederByte] & kStiConfigurationFeederBit;
    return hr;
}

HRESULT UsbScanTransport::QueryDeviceInfo(DeviceInfo& info) {
    info = DeviceInfo{};
    HRESULT hr = S_OK;
    if (!inquiryRead_) {
        hr = command(kStiCmdInquiry, StiDirIn, nullptr, 0, inquiry_, sizeof inquiry_, nullptr);
        inquiryRead_ = SUCCEEDED(hr);
    }
    if (inquiryRead_) {
        info.firmware = ansiText(inquiry_ + kStiInquiryFirmwareAt, kStiInquiryFirmwareBytes);
        info.manufacturer = ansiText(inquiry_ + kStiInquiryMakerAt, kStiInquiryMakerBytes);
    }
    return hr;
}

HRESULT UsbScanTransport::QueryStatus(StiCommandBlock* reply) { return SimpleCommand(kStiCmdReady, reply); }

HRESULT UsbScanTransport::DiagnoseDevice() {
    StiCommandBlock b{};
    const HRESULT hr = QueryStatus(&b);
    if (SUCCEEDED(hr)) return S_OK;
    // Only a device that is not ready or reports a hardware fault fails the diagnosis.
    if (senseIs(b, 0x01, 0x04, 0x00) || senseIs(b, 0x03, 0x00, 0x00) || senseIs(b, 0x03, 0x60, 0x00) ||
        senseIs(b, 0x03, 0x62, 0x00))
        return hr;
    return S_OK;
}

LONG UsbScanTransport::GetDocumentHandlingStatus() {
    StiCommandBlock b{};
    if (SUCCEEDED(QueryStatus(&b))) return kHandlingFlatbedReady;
    if (b.Status == kStiStatusCheck && senseIs(b, 0x02, 0x80, 0x02)) return kHandlingCoverUp;
    return kHandlingPaperJam;
}

int UsbScanTransport::CheckFeederEmpty() {
    StiCommandBlock b{};
    return SUCCEEDED(QueryStatus(&b)) && (b.Flags & kFeederDocumentFlag) ? 0 : 1;
}

HRESULT UsbScanTransport::ResetScanner() {
    const BYTE data[4] = {kStartNormal, 0, 0, 0};
    return command(kStiCmdStartAbort, StiDirOut, data, sizeof data, nullptr, 0, nullptr);
}

HRESULT UsbScanTransport::CancelScan() {
    if (!reserved_) return S_OK;
    const BYTE data[4] = {kStartAbort, 0, 0, 0};
    return command(kStiCmdStartAbort, StiDirOut, data, sizeof data, nullptr, 0, nullptr);
}

HRESULT UsbScanTransport::SetBitsPerPixel(LONG dataType) {
    switch (dataType) {
    case 0: bitsPerPixel_ = 1; return S_OK;
    case 2: bitsPerPixel_ = 8; return S_OK;
    case 3: bitsPerPixel_ = 24; return S_OK;
    default: return E_INVALIDARG;
    }
}

void UsbScanTransport::BuildScanWindow(BYTE w[48], bool grayFlag) const {
    std::memset(w, 0, 48);
    const LONG xRes = xRes_ > 0 ? xRes_ : 1, yRes = yRes_ > 0 ? yRes_ : 1;
    putBE16(w + 2, xRes);
    putBE16(w + 4, yRes);
    const LONG left = LONG(int64_t(xPos_) * kWindowUnits / xRes);
    const LONG top = LONG(int64_t(yPos_) * kWindowUnits / yRes);
    LONG width = LONG((int64_t(xExtent_) * kWindowUnits / xRes + kWindowAlign - 1) / kWindowAlign * kWindowAlign);
    if (left + width > kMaxWindowWidth) width = kMaxWindowWidth - left;
    const LONG height = LONG(std::floor(double(yExtent_) * kWindowUnits / yRes + 0.5));
    stiPutBE32(w + 8, DWORD(left));
    stiPutBE32(w + 12, DWORD(top));
    stiPutBE32(w + 16, DWORD(width));
    stiPutBE32(w + 20, DWORD(height));
    if (bitsPerPixel_ == 1) {
        const LONG b = brightness_ < -5 ? -5 : brightness_ > 5 ? 5 : brightness_;
        w[25] = kThresholdByBrightness[b + 5];
        w[26] = kCompositionLineArt;
        w[27] = 1;
    } else {
        w[26] = bitsPerPixel_ == 8 && grayFlag ? kCompositionGray : kCompositionColour;
        w[27] = 8;
    }
    w[29] = feederSelected_ ? kSourceFeeder : kSourceFlatbed;
    std::memcpy(w + 32, w + 8, 16);
}

HRESULT UsbScanTransport::ScanTransfer(int mode, BYTE* buffer, DWORD count, DWORD* bytesRead, bool grayFlag) {
    if (bytesRead) *bytesRead = 0;
    if (mode == kScanEndPage) {
        // A feeder that still holds paper keeps the unit for the next page.
        if (count == 0 && !grayFlag && feederSelected_ && CheckFeederEmpty() == 0) return S_OK;
        if (!reserved_) return S_OK;
        const BYTE data[4] = {count ? kStartAbort : kStartNormal, 0, 0, 0};
        const HRESULT hr = command(kStiCmdStartAbort, StiDirOut, data, sizeof data, nullptr, 0, nullptr);
        (void)SimpleCommand(kStiCmdRelease, nullptr);
        reserved_ = false;
        return hr;
    }
    HRESULT hr = S_OK;
    if (mode == kScanFirstBand) {
        if (FAILED(hr = ReserveUnit())) return hr;
        if (FAILED(hr = QueryStatus(nullptr))) return hr;
        const BYTE start[4] = {kStartNormal, 0, 0, 0};
        if (FAILED(hr = command(kStiCmdStartAbort, StiDirOut, start, sizeof start, nullptr, 0, nullptr))) return hr;
        if (FAILED(hr = command(kStiCmdParameters, StiDirOut, kSetupPage, sizeof kSetupPage, nullptr, 0, nullptr)))
            return hr;
        BYTE page2[kSetupPage2Bytes] = {kSetupPage2Head[0], kSetupPage2Head[1],
                                        BYTE(feederSelected_ ? kSetupFeederFlag : 0)};
        if (FAILED(hr = command(kStiCmdParameters, StiDirOut, page2, sizeof page2, nullptr, 0, nullptr))) return hr;
        BYTE window[48];
        BuildScanWindow(window, grayFlag);
        if (FAILED(hr = command(kStiCmdWindow, StiDirOut, window, sizeof window, nullptr, 0, nullptr))) return hr;
        if (FAILED(hr = SimpleCommand(kStiCmdStartScan, nullptr))) return hr;
    }
    if (!buffer) return hr;
    BYTE want[4];
    stiPutBE32(want, count);
    StiCommandBlock reply{};
    hr = command(kStiCmdReadImage, StiDirBoth, want, sizeof want, buffer, count, &reply);
    // Only a done reply brings image data: any other answer the exchange lets pass leaves the
    // buffer as it was, and none of it counts as read.
    if (SUCCEEDED(hr) && reply.Status == kStiStatusGood && bytesRead) {
        const DWORD got = stiGetBE32(reply.DataLength);
        *bytesRead = got < count ? got : count;
    }
    return hr;
}

}  // namespace wiascan
