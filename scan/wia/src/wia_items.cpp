// The WIA operations over the item tree and its properties, and the acquisition.
#include "wia_scan_driver.h"

#include "scan_button_event.h"
#include "wiascan_strings.h"
#include "wtext.h"

namespace wiascan {

namespace {

constexpr WCHAR kEventIcon[] = WTEXT("sti.dll,-1001");
constexpr WCHAR kCommandIcon[] = WTEXT("sti.dll,-2000");

// Built once per process: the service copies nothing, it reads the driver's array.
WIA_FORMAT_INFO g_formats[] = {{WiaImgFmt_BMP, TYMED_FILE}, {WiaImgFmt_MEMORYBMP, TYMED_CALLBACK}};

}  // namespace

STDMETHODIMP WiaScanDriver::drvInitializeWia(BYTE* context, LONG, BSTR, BSTR, IUnknown* stiDevice, IUnknown*,
                                             IWiaDrvItem** root, IUnknown** inner, LONG* error) {
    if (!context || !root || !inner || !error) return E_INVALIDARG;
    *root = nullptr;
    *inner = nullptr;
    *error = 0;
    if (!stiDevice_ && stiDevice &&
        FAILED(stiDevice->QueryInterface(IID_IStiDevice, reinterpret_cast<void**>(&stiDevice_))))
        stiDevice_ = nullptr;
    if (!transport_) return E_UNEXPECTED;
    const HRESULT hr = transport_->QueryConfiguration();
    if (FAILED(hr)) return hr;
    // The item tree comes with the service's item interface, which this platform does not offer
    // yet.
    return E_NOTIMPL;
}

STDMETHODIMP WiaScanDriver::drvInitItemProperties(BYTE* context, LONG, LONG* error) {
    if (!context || !error) return E_INVALIDARG;
    *error = 0;
    return E_NOTIMPL;
}

STDMETHODIMP WiaScanDriver::drvValidateItemProperties(BYTE* context, LONG, ULONG, const PROPSPEC* specs, LONG* error) {
    if (!context || !specs || !error) return E_INVALIDARG;
    *error = 0;
    return E_NOTIMPL;
}

STDMETHODIMP WiaScanDriver::drvWriteItemProperties(BYTE* context, LONG, PMINIDRV_TRANSFER_CONTEXT transfer,
                                                   LONG* error) {
    if (!context || !transfer || !error) return E_INVALIDARG;
    *error = 0;
    return E_NOTIMPL;
}

STDMETHODIMP WiaScanDriver::drvAcquireItemData(BYTE* context, LONG, PMINIDRV_TRANSFER_CONTEXT transfer, LONG* error) {
    if (!context || !transfer || !error) return E_INVALIDARG;
    *error = 0;
    return E_NOTIMPL;
}

HRESULT WiaScanDriver::buildCapabilities() {
    if (capabilitiesBuilt_) return S_OK;
    const struct {
        GUID guid;
        ULONG flags;
        UINT name;
    } table[kCapabilityCount] = {
        {WIA_EVENT_DEVICE_CONNECTED, WIA_NOTIFICATION_EVENT, IDS_EVENT_CONNECTED},
        {WIA_EVENT_DEVICE_DISCONNECTED, WIA_NOTIFICATION_EVENT, IDS_EVENT_DISCONNECTED},
        {ScanButtonEventGuid(1), WIA_NOTIFICATION_EVENT | WIA_ACTION_EVENT, IDS_EVENT_BUTTON_BASE + 1},
        {ScanButtonEventGuid(2), WIA_NOTIFICATION_EVENT | WIA_ACTION_EVENT, IDS_EVENT_BUTTON_BASE + 2},
        {ScanButtonEventGuid(3), WIA_NOTIFICATION_EVENT | WIA_ACTION_EVENT, IDS_EVENT_BUTTON_BASE + 3},
        {ScanButtonEventGuid(4), WIA_NOTIFICATION_EVENT | WIA_ACTION_EVENT, IDS_EVENT_BUTTON_BASE + 4},
        {WIA_CMD_SYNCHRONIZE, 0, IDS_CMD_SYNCHRONIZE},
    };
    for (int i = 0; i < kCapabilityCount; ++i) {
        capabilityGuids_[i] = table[i].guid;
        WIA_DEV_CAP_DRV& c = capabilities_[i];
        c.guid = &capabilityGuids_[i];
        c.ulFlags = table[i].flags;
        c.wszIcon = const_cast<LPOLESTR>(i + 1 == kCapabilityCount ? kCommandIcon : kEventIcon);
        if (FAILED(loadText(table[i].name, &c.wszName)) ||
            FAILED(loadText(table[i].name + IDS_DESCRIPTION_OFFSET, &c.wszDescription)))
            return E_OUTOFMEMORY;
    }
    capabilitiesBuilt_ = true;
    return S_OK;
}

STDMETHODIMP WiaScanDriver::drvGetCapabilities(BYTE*, LONG flags, LONG* count, WIA_DEV_CAP_DRV** caps, LONG* error) {
    if (!count || !caps || !error) return E_INVALIDARG;
    *count = 0;
    *caps = nullptr;
    *error = 0;
    const HRESULT hr = buildCapabilities();
    if (FAILED(hr)) return hr;
    switch (flags) {
    case WIA_DEVICE_COMMANDS: *count = 1, *caps = &capabilities_[kCapabilityCount - 1]; break;
    case WIA_DEVICE_EVENTS: *count = kCapabilityCount - 1, *caps = capabilities_; break;
    case WIA_DEVICE_COMMANDS | WIA_DEVICE_EVENTS: *count = kCapabilityCount, *caps = capabilities_; break;
    default: return E_INVALIDARG;
    }
    return S_OK;
}

STDMETHODIMP WiaScanDriver::drvGetWiaFormatInfo(BYTE*, LONG, LONG* count, WIA_FORMAT_INFO** info, LONG* error) {
    if (!count || !info || !error) return E_INVALIDARG;
    *error = 0;
    *count = LONG(sizeof g_formats / sizeof g_formats[0]);
    *info = g_formats;
    return S_OK;
}

}  // namespace wiascan
