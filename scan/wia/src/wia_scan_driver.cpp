// The driver object: construction, reference counting, the still-image operations and the
// WIA operations that need no item tree.
#include "wia_scan_driver.h"

#include <sddl.h>

#include <cstring>
#include <new>
#include <utility>

#include "scan_button_event.h"
#include "sti_command.h"
#include "usbscan.h"
#include "wtext.h"

namespace wiascan {

namespace {

constexpr HRESULT kNotReady = HRESULT(0x80070015);
constexpr HRESULT kSharingViolation = HRESULT(0x80070020);
constexpr HRESULT kNotLocked = HRESULT(0x8007009E);
constexpr HRESULT kNoMoreItems = HRESULT(0x80070103);
constexpr HRESULT kAccessRefused = HRESULT(0x80030005);
constexpr DWORD kCancelWaitMs = 30000;
constexpr DWORD kPortNameChars = 260;
constexpr DWORD kTextValueBytes = 128;
constexpr BYTE kSenseKeyNotReady = 1, kSenseKeyMedium = 2;

// The local service, the administrators and interactive users may all take the device lock:
// the WIA service and a TWAIN scan in a user's process share it.
constexpr WCHAR kDeviceMutexSddl[] = WTEXT("D:(A;;GA;;;LS)(A;;GA;;;BA)(A;;GA;;;IU)");

bool equalsNoCase(const WCHAR* a, const WCHAR* b) {
    for (;; ++a, ++b) {
        WCHAR x = *a, y = *b;
        if (x >= 'A' && x <= 'Z') x = WCHAR(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = WCHAR(y - 'A' + 'a');
        if (x != y) return false;
        if (!x) return true;
    }
}

// A REG_SZ value as text (at most 63 characters), empty when absent or of another type.
bool readText(HKEY key, const WCHAR* name, WCHAR* text) {
    BYTE buffer[kTextValueBytes + sizeof(WCHAR)] = {};
    DWORD type = 0, size = kTextValueBytes;
    if (RegQueryValueExW(key, name, nullptr, &type, buffer, &size) != ERROR_SUCCESS || type != REG_SZ) return false;
    std::memcpy(text, buffer, kTextValueBytes + sizeof(WCHAR));
    text[kTextValueBytes / sizeof(WCHAR)] = 0;
    return true;
}

// A number given as REG_DWORD or as decimal REG_SZ text (its leading digits).
LONG readNumber(HKEY key, const WCHAR* name, LONG fallback) {
    DWORD type = 0, value = 0, size = sizeof value;
    if (RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) == ERROR_SUCCESS &&
        type == REG_DWORD)
        return LONG(value);
    WCHAR text[kTextValueBytes / sizeof(WCHAR) + 1];
    if (!readText(key, name, text)) return fallback;
    const WCHAR* p = text;
    while (*p == ' ') ++p;
    const bool negative = *p == '-';
    if (*p == '-' || *p == '+') ++p;
    int64_t v = 0;
    for (; *p >= '0' && *p <= '9' && v < 0x7FFFFFFF; ++p) v = v * 10 + (*p - '0');
    return LONG(negative ? -v : v);
}

}  // namespace

HINSTANCE g_module = nullptr;

void SetModuleInstance(HINSTANCE instance) { g_module = instance; }

WiaScanDriver::WiaScanDriver(IUnknown* outer) : outer_(outer ? outer : &inner_) {
    findLocaleFile();
    SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, FALSE};
    PSECURITY_DESCRIPTOR sd = nullptr;
    if (ConvertStringSecurityDescriptorToSecurityDescriptorW(kDeviceMutexSddl, SDDL_REVISION_1, &sd, nullptr))
        sa.lpSecurityDescriptor = sd;
    deviceMutex_ = CreateMutexW(sd ? &sa : nullptr, FALSE, kStiDeviceMutexName);
    if (sd) LocalFree(sd);
}

WiaScanDriver::~WiaScanDriver() {
    cancelInterruptWait();
    if (rootItem_) {
        rootItem_->UnlinkItemTree(0);
        rootItem_->Release();
    }
    if (interrupt_) CancelIo(interrupt_);
    if (transport_ && transport_->commandHandle() != INVALID_HANDLE_VALUE) CancelIo(transport_->commandHandle());
    if (interrupt_) CloseHandle(interrupt_);
    transport_.reset();
    if (deviceData_) RegCloseKey(deviceData_);
    if (rst_.library) FreeLibrary(rst_.library);
    if (lockMutex_) {
        ReleaseMutex(lockMutex_);
        CloseHandle(lockMutex_);
    }
    if (deviceMutex_) CloseHandle(deviceMutex_);
    for (WIA_DEV_CAP_DRV& c : capabilities_) {
        CoTaskMemFree(c.wszName);
        CoTaskMemFree(c.wszDescription);
    }
}

void WiaScanDriver::findLocaleFile() {
    localeFile_[0] = 0;
    WCHAR path[520] = {};
    const DWORD n = GetModuleFileNameW(g_module, path, 520);
    if (n == 0 || n >= 520) return;
    WCHAR* dot = nullptr;
    for (WCHAR* p = path; *p; ++p)
        if (*p == '.') dot = p;
    if (!dot) return;
    WCHAR language[16] = {};
    if (!GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SABBREVLANGNAME, language, 16)) return;
    size_t at = size_t(dot - path) + 1;
    for (size_t i = 0; language[i] && at + 1 < 520; ++i) path[at++] = language[i];
    path[at] = 0;
    HANDLE f = CreateFileW(path, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (f == INVALID_HANDLE_VALUE) return;
    CloseHandle(f);
    std::memcpy(localeFile_, path, sizeof localeFile_);
}

HRESULT WiaScanDriver::loadText(UINT id, LPOLESTR* text) const {
    constexpr int kChars = 255;
    *text = static_cast<LPOLESTR>(CoTaskMemAlloc((kChars + 1) * sizeof(WCHAR)));
    if (!*text) return E_OUTOFMEMORY;
    WCHAR builtIn[kChars + 1] = {};
    LoadStringW(g_module, id, builtIn, kChars + 1);
    if (localeFile_[0]) {
        WCHAR key[16] = {};
        int n = 0;
        for (UINT v = id; v || !n; v /= 10) key[n++] = WCHAR('0' + v % 10);
        for (int i = 0; i < n / 2; ++i) std::swap(key[i], key[n - 1 - i]);
        GetPrivateProfileStringW(WTEXT("Resource"), key, builtIn, *text, kChars + 1, localeFile_);
    } else {
        std::memcpy(*text, builtIn, sizeof builtIn);
    }
    return S_OK;
}

STDMETHODIMP WiaScanDriver::Inner::QueryInterface(REFIID riid, void** ppv) {
    if (!ppv) return E_INVALIDARG;
    *ppv = nullptr;
    if (riid == IID_IUnknown)
        *ppv = this;
    else if (riid == IID_IStiUSD)
        *ppv = static_cast<IStiUSD*>(&driver);
    else if (riid == IID_IWiaMiniDrv)
        *ppv = static_cast<IWiaMiniDrv*>(&driver);
    else
        return E_NOINTERFACE;
    static_cast<IUnknown*>(*ppv)->AddRef();
    return S_OK;
}

STDMETHODIMP_(ULONG) WiaScanDriver::Inner::AddRef() { return ULONG(++driver.refs_); }

STDMETHODIMP_(ULONG) WiaScanDriver::Inner::Release() {
    const LONG left = --driver.refs_;
    if (left == 0) delete &driver;
    return ULONG(left);
}

void WiaScanDriver::readSettings(HKEY key) {
    DWORD type = 0, size = sizeof settings_.privateProfile - sizeof(WCHAR);
    if (RegQueryValueExW(key, WTEXT("PrivateICM"), nullptr, &type, reinterpret_cast<BYTE*>(settings_.privateProfile),
                         &size) != ERROR_SUCCESS)
        settings_.privateProfile[0] = 0;
    settings_.maxRequestBytes = readNumber(key, WTEXT("MaxRequestBytes"), 65534);
    settings_.monoScanMode = readNumber(key, WTEXT("MonocromeScanMode"), 1);
    if (settings_.monoScanMode > 1) settings_.monoScanMode = 1;
    WCHAR text[kTextValueBytes / sizeof(WCHAR) + 1];
    settings_.hardwareGrayscale = readText(key, WTEXT("HardwareGrayscale"), text) && equalsNoCase(text, WTEXT("true"));
    settings_.monoBitReverse = !readText(key, WTEXT("MonoBitReverse"), text) || equalsNoCase(text, WTEXT("true"));
    settings_.convertToSrgb = !readText(key, WTEXT("Convert to sRGB"), text) || !equalsNoCase(text, WTEXT("false"));
}

STDMETHODIMP WiaScanDriver::Initialize(PSTIDEVICECONTROL control, DWORD, HKEY parametersKey) {
    if (!control) return E_INVALIDARG;
    HRESULT result = S_OK;
    transport_.reset(new (std::nothrow) UsbScanTransport);
    if (!transport_) result = E_OUTOFMEMORY;
    WCHAR port[kPortNameChars] = {};
    if (transport_) {
        const HRESULT named = control->GetMyDevicePortName(port, kPortNameChars);
        if (FAILED(named)) return named;
        if (FAILED(transport_->OpenPort(port))) {
            result = kNotReady;
        } else {
            interrupt_ = CreateFileW(port, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                     OPEN_EXISTING, FILE_FLAG_OVERLAPPED | FILE_ATTRIBUTE_SYSTEM, nullptr);
            lastPortError_ = ::GetLastError();
            if (interrupt_ == INVALID_HANDLE_VALUE) {
                interrupt_ = nullptr;
                result = kNotReady;
            }
        }
    }
    if (deviceData_) RegCloseKey(deviceData_);
    deviceData_ = nullptr;
    if (RegOpenKeyExW(parametersKey, WTEXT("DeviceData"), 0, KEY_READ, &deviceData_) != ERROR_SUCCESS) {
        deviceData_ = nullptr;
        return E_FAIL;
    }
    readSettings(deviceData_);
    return result;
}

STDMETHODIMP WiaScanDriver::GetCapabilities(PSTI_USD_CAPS caps) {
    if (!caps) return E_INVALIDARG;
    caps->dwVersion = STI_VERSION_REAL;
    caps->dwGenericCaps = STI_GENCAP_NOTIFICATIONS | STI_GENCAP_WIA;
    return S_OK;
}

STDMETHODIMP WiaScanDriver::GetStatus(PSTI_DEVICE_STATUS status) {
    if (!status) return E_INVALIDARG;
    if (status->StatusMask & STI_DEVSTATUS_ONLINE_STATE) {
        status->dwOnlineState = 0;
        StiCommandBlock b{};
        const HRESULT hr = transport_ ? transport_->QueryStatus(&b) : E_UNEXPECTED;
        const BYTE* raw = reinterpret_cast<const BYTE*>(&b);
        const BYTE key = raw[kStiSenseClassByte], code = raw[kStiSenseCodeByte];
        if (SUCCEEDED(hr)) {
            status->dwOnlineState = b.Status == kStiStatusGood ? STI_ONLINESTATE_OPERATIONAL : STI_ONLINESTATE_OFFLINE;
        } else if (transport_ && b.Status == kStiStatusCheck) {
            if (key == kSenseKeyNotReady && code == 0x80)
                status->dwOnlineState = STI_ONLINESTATE_OPERATIONAL | STI_ONLINESTATE_PAPER_JAM;
            else if (key == kSenseKeyMedium && code == ':')
                status->dwOnlineState = STI_ONLINESTATE_OPERATIONAL | STI_ONLINESTATE_PAPER_PROBLEM;
            else if (key == kSenseKeyMedium && code == 'S')
                status->dwOnlineState = STI_ONLINESTATE_OPERATIONAL | STI_ONLINESTATE_PAPER_JAM;
            else if (key != kSenseKeyNotReady && key != kSenseKeyMedium)
                status->dwOnlineState = STI_ONLINESTATE_OFFLINE;
        }
    }
    status->dwEventHandlingState &= ~DWORD(STI_EVENTHANDLING_PENDING);
    if ((status->StatusMask & STI_DEVSTATUS_EVENTS_STATE) && packet_[0] == kButtonEventPacket)
        status->dwEventHandlingState |= STI_EVENTHANDLING_PENDING;
    return S_OK;
}

STDMETHODIMP WiaScanDriver::DeviceReset() { return transport_ ? transport_->ResetScanner() : E_UNEXPECTED; }

STDMETHODIMP WiaScanDriver::Diagnostic(LPDIAG diag) {
    if (!diag) return E_INVALIDARG;
    if (!transport_) return E_UNEXPECTED;
    std::memset(&diag->sErrorInfo, 0, sizeof diag->sErrorInfo);
    diag->sErrorInfo.dwGenericError = 0;
    diag->sErrorInfo.dwVendorError = 0;
    return transport_->DiagnoseDevice();
}

// The caller's block comes first in `in`, with the data it sends after it; the reply block and
// the data the device returns go to `out` in the same layout. The block's own address slots are
// not trusted: they are rewritten to point inside the caller's two buffers, so a still-image
// client can reach nothing else of the service's memory.
STDMETHODIMP WiaScanDriver::Escape(STI_RAW_CONTROL_CODE code, LPVOID in, DWORD inSize, LPVOID out, DWORD outSize,
                                   LPDWORD actual) {
    if (code != kEscapeCommandBlock) return E_NOTIMPL;
    if (!in || !out || !actual || inSize < sizeof(StiCommandBlock) || outSize < sizeof(StiCommandBlock))
        return E_UNEXPECTED;
    if (!transport_) return E_UNEXPECTED;
    StiCommandBlock block;
    std::memcpy(&block, in, sizeof block);
    const DWORD direction = stiGetLE32(block.Direction);
    const bool sends = direction == StiDirOut || direction == StiDirBoth;
    const bool receives = direction == StiDirIn || direction == StiDirBoth;
    const DWORD outLength = sends ? stiGetBE32(block.DataLength) : 0;
    if (outLength > inSize - sizeof block) return E_UNEXPECTED;
    BYTE* reply = static_cast<BYTE*>(out);
    stiPutAddress(block.DataOut, sends ? static_cast<BYTE*>(in) + sizeof block : nullptr);
    stiPutAddress(block.DataIn, receives ? reply + sizeof block : nullptr);
    stiPutLE32(block.DataInCapacity, receives ? outSize - DWORD(sizeof block) : 0);
    const HRESULT hr = transport_->ExecuteCommandBlock(block);
    std::memcpy(reply, &block, sizeof block);
    *actual = outSize;
    return hr;
}

STDMETHODIMP WiaScanDriver::GetLastError(LPDWORD error) {
    if (!error) return E_INVALIDARG;
    *error = lastPortError_;
    return S_OK;
}

STDMETHODIMP WiaScanDriver::LockDevice() {
    if (!transport_) return E_UNEXPECTED;
    if (locked_) return kSharingViolation;
    HANDLE m = OpenMutexW(MUTEX_ALL_ACCESS, FALSE, kStiDeviceMutexName);
    if (!m) return kSharingViolation;
    const DWORD w = WaitForSingleObject(m, 0);
    if (w == WAIT_OBJECT_0 || w == WAIT_ABANDONED) {
        lockMutex_ = m;
        locked_ = true;
        return S_OK;
    }
    CloseHandle(m);
    locked_ = false;
    return kSharingViolation;
}

STDMETHODIMP WiaScanDriver::UnLockDevice() {
    if (!transport_) return E_UNEXPECTED;
    HRESULT hr = kNotLocked;
    if (locked_ && lockMutex_) {
        ReleaseMutex(lockMutex_);
        CloseHandle(lockMutex_);
        lockMutex_ = nullptr;
        hr = S_OK;
    }
    locked_ = false;
    return hr;
}

STDMETHODIMP WiaScanDriver::RawReadData(LPVOID buffer, LPDWORD count, LPOVERLAPPED overlapped) {
    if (!transport_) return E_UNEXPECTED;
    if (!count || !buffer) return E_INVALIDARG;
    return transport_->ReadData(buffer, count, overlapped);
}

STDMETHODIMP WiaScanDriver::RawWriteData(LPVOID buffer, DWORD count, LPOVERLAPPED overlapped) {
    if (!transport_) return E_UNEXPECTED;
    if (!buffer) return E_INVALIDARG;
    return transport_->WriteData(buffer, count, overlapped);
}

void WiaScanDriver::cancelInterruptWait() {
    if (!interrupt_ || !interruptWait_.hEvent) return;
    HANDLE event = interruptWait_.hEvent;
    interruptWait_.hEvent = nullptr;
    OVERLAPPED cancel{};
    cancel.hEvent = event;
    DWORD pipe = EVENT_PIPE, n = 0;
    if (DeviceIoControl(interrupt_, IOCTL_CANCEL_IO, &pipe, sizeof pipe, nullptr, 0, &n, &cancel) ||
        ::GetLastError() == ERROR_IO_PENDING)
        WaitForSingleObject(event, kCancelWaitMs);
    CancelIo(interrupt_);
    if (transport_ && transport_->commandHandle() != INVALID_HANDLE_VALUE) CancelIo(transport_->commandHandle());
}

STDMETHODIMP WiaScanDriver::SetNotificationHandle(HANDLE event) {
    if (event && event != INVALID_HANDLE_VALUE) {
        lastEvent_ = GUID{};
        std::memset(&interruptWait_, 0, sizeof interruptWait_);
        interruptWait_.hEvent = event;
        ResetEvent(event);
        std::memset(packet_, 0, sizeof packet_);
        DWORD n = 0;
        if (DeviceIoControl(interrupt_, IOCTL_WAIT_ON_DEVICE_EVENT, nullptr, 0, packet_, sizeof packet_, &n,
                            &interruptWait_))
            return S_OK;
        const DWORD error = ::GetLastError();
        return error == ERROR_IO_PENDING ? S_OK : HRESULT_FROM_WIN32(error);
    }
    cancelInterruptWait();
    return S_OK;
}

STDMETHODIMP WiaScanDriver::GetNotificationData(LPSTINOTIFY notify) {
    if (!notify) return E_INVALIDARG;
    notify->guidNotificationCode = GUID{};
    std::memset(notify->abNotificationData, 0, sizeof notify->abNotificationData);
    lastEvent_ = GUID{};
    DWORD count = 0;
    GUID event{};
    const bool arrived = interrupt_ && GetOverlappedResult(interrupt_, &interruptWait_, &count, FALSE) &&
                         EventFromPacket(packet_, count, event);
    if (arrived) notify->guidNotificationCode = event;
    std::memset(packet_, 0, sizeof packet_);
    // The platform is a later Windows than 2000 and Vista: the wait is armed again each time.
    if (HANDLE armed = interruptWait_.hEvent) {
        ResetEvent(armed);
        (void)SetNotificationHandle(armed);
    }
    return arrived ? S_OK : kNoMoreItems;
}

STDMETHODIMP WiaScanDriver::GetLastErrorInfo(STI_ERROR_INFO* info) {
    if (!info) return E_INVALIDARG;
    info->dwGenericError = lastPortError_;
    info->szExtendedErrorText[0] = 0;
    return S_OK;
}

// --- WIA operations that need no item tree ---

STDMETHODIMP WiaScanDriver::drvLockWiaDevice(BYTE* context, LONG, LONG* error) {
    if (!context || !error) return E_INVALIDARG;
    *error = 0;
    return stiDevice_ ? stiDevice_->LockDevice(lockTimeout_) : E_UNEXPECTED;
}

STDMETHODIMP WiaScanDriver::drvUnLockWiaDevice(BYTE* context, LONG, LONG* error) {
    if (!context || !error) return E_INVALIDARG;
    *error = 0;
    return stiDevice_ ? stiDevice_->UnLockDevice() : E_UNEXPECTED;
}

STDMETHODIMP WiaScanDriver::drvReadItemProperties(BYTE* context, LONG, ULONG, const PROPSPEC*, LONG* error) {
    if (!context || !error) return E_INVALIDARG;
    *error = 0;
    return S_OK;
}

STDMETHODIMP WiaScanDriver::drvAnalyzeItem(BYTE*, LONG, LONG* error) {
    if (error) *error = 0;
    return E_NOTIMPL;
}

STDMETHODIMP WiaScanDriver::drvGetDeviceErrorStr(LONG, LONG, LPOLESTR* text, LONG* error) {
    if (!text || !error) return E_INVALIDARG;
    *text = nullptr;
    *error = 0;
    return S_OK;
}

STDMETHODIMP WiaScanDriver::drvDeviceCommand(BYTE* context, LONG, const GUID* command, IWiaDrvItem** item,
                                             LONG* error) {
    if (!context || !command || !error) return E_INVALIDARG;
    *error = 0;
    if (item) *item = nullptr;
    return *command == WIA_CMD_SYNCHRONIZE ? S_OK : E_NOTIMPL;
}

STDMETHODIMP WiaScanDriver::drvDeleteItem(BYTE*, LONG, LONG* error) {
    if (error) *error = 0;
    return kAccessRefused;
}

STDMETHODIMP WiaScanDriver::drvFreeDrvItemContext(LONG, BYTE*, LONG* error) {
    if (error) *error = 0;
    return S_OK;
}

STDMETHODIMP WiaScanDriver::drvNotifyPnpEvent(const GUID* event, BSTR, ULONG) {
    if (!event) return E_INVALIDARG;
    if (*event == WIA_EVENT_POWER_RESUME && interruptWait_.hEvent) (void)SetNotificationHandle(interruptWait_.hEvent);
    return S_OK;
}

STDMETHODIMP WiaScanDriver::drvUnInitializeWia(BYTE* context) {
    if (!context) return E_INVALIDARG;
    if (transport_ && transport_->reserved()) (void)transport_->ScanTransfer(kScanEndPage, nullptr, 0, nullptr, true);
    LONG n = initCount_.load();
    while (n > 0 && !initCount_.compare_exchange_weak(n, n - 1)) {
    }
    return S_OK;
}

}  // namespace wiascan
