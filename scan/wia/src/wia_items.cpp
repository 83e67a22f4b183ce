// The WIA operations over the item tree and its properties, and the acquisition.
#include "wia_scan_driver.h"

namespace wiascan {

namespace {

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

STDMETHODIMP WiaScanDriver::drvGetCapabilities(BYTE*, LONG, LONG* count, WIA_DEV_CAP_DRV** caps, LONG* error) {
    if (!count || !caps || !error) return E_INVALIDARG;
    *count = 0;
    *caps = nullptr;
    *error = 0;
    return E_NOTIMPL;
}

STDMETHODIMP WiaScanDriver::drvGetWiaFormatInfo(BYTE*, LONG, LONG* count, WIA_FORMAT_INFO** info, LONG* error) {
    if (!count || !info || !error) return E_INVALIDARG;
    *error = 0;
    *count = LONG(sizeof g_formats / sizeof g_formats[0]);
    *info = g_formats;
    return S_OK;
}

}  // namespace wiascan
