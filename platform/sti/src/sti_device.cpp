// The still-image service's device: the device control it hands a driver, and the device object
// that holds the driver aggregated, forwarding the still-image calls to it.
#include <windows.h>

#include <atomic>
#include <cstring>
#include <string>

#include "plat_sti.h"

namespace {

class DeviceControl : public IStiDeviceControl {
public:
    explicit DeviceControl(LPCWSTR port) : port_(port) {}
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override {
        if (!ppv) return E_POINTER;
        *ppv = riid == IID_IUnknown || riid == IID_IStiDeviceControl ? this : nullptr;
        if (!*ppv) return E_NOINTERFACE;
        AddRef();
        return S_OK;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return ++refs_; }
    STDMETHODIMP_(ULONG) Release() override {
        const ULONG left = --refs_;
        if (!left) delete this;
        return left;
    }
    STDMETHODIMP Initialize(DWORD, DWORD, LPCWSTR, DWORD) override { return S_OK; }
    STDMETHODIMP RawReadData(LPVOID, LPDWORD, LPOVERLAPPED) override { return E_NOTIMPL; }
    STDMETHODIMP RawWriteData(LPVOID, DWORD, LPOVERLAPPED) override { return E_NOTIMPL; }
    STDMETHODIMP RawReadCommand(LPVOID, LPDWORD, LPOVERLAPPED) override { return E_NOTIMPL; }
    STDMETHODIMP RawWriteCommand(LPVOID, DWORD, LPOVERLAPPED) override { return E_NOTIMPL; }
    STDMETHODIMP RawDeviceControl(DWORD, LPVOID, DWORD, LPVOID, DWORD, LPDWORD) override { return E_NOTIMPL; }
    STDMETHODIMP GetLastError(LPDWORD error) override {
        if (!error) return E_INVALIDARG;
        *error = 0;
        return S_OK;
    }
    STDMETHODIMP GetMyDevicePortName(LPWSTR path, DWORD size) override {
        if (!path) return E_INVALIDARG;
        if (port_.size() + 1 > size) return HRESULT_FROM_WIN32(ERROR_INSUFFICIENT_BUFFER);
        std::memcpy(path, port_.c_str(), (port_.size() + 1) * sizeof(WCHAR));
        return S_OK;
    }
    STDMETHODIMP GetMyDeviceHandle(LPHANDLE h) override {
        if (!h) return E_INVALIDARG;
        *h = INVALID_HANDLE_VALUE;  // the driver opens its port itself
        return S_OK;
    }
    STDMETHODIMP GetMyDeviceOpenMode(LPDWORD mode) override {
        if (!mode) return E_INVALIDARG;
        *mode = 0;
        return S_OK;
    }
    STDMETHODIMP WriteToErrorLog(DWORD, LPCWSTR, HRESULT) override { return S_OK; }

private:
    virtual ~DeviceControl() = default;
    std::atomic<ULONG> refs_{1};
    std::u16string port_;
};

// The outer object: its own IStiDevice, the driver's interfaces through the inner object.
class Device : public IStiDevice {
public:
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override {
        if (!ppv) return E_POINTER;
        *ppv = nullptr;
        if (riid == IID_IUnknown || riid == IID_IStiDevice) {
            *ppv = static_cast<IStiDevice*>(this);
            AddRef();
            return S_OK;
        }
        return inner_ ? inner_->QueryInterface(riid, ppv) : E_NOINTERFACE;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return ++refs_; }
    STDMETHODIMP_(ULONG) Release() override {
        const ULONG left = --refs_;
        if (!left) delete this;
        return left;
    }
    STDMETHODIMP Initialize(HINSTANCE, LPCWSTR, DWORD, DWORD) override { return S_OK; }
    STDMETHODIMP GetCapabilities(PSTI_DEV_CAPS caps) override {
        if (!caps) return E_INVALIDARG;
        if (!usd_) return E_UNEXPECTED;
        STI_USD_CAPS driver{};
        const HRESULT hr = usd_->GetCapabilities(&driver);
        if (SUCCEEDED(hr)) caps->dwGeneric = driver.dwGenericCaps;
        return hr;
    }
    STDMETHODIMP GetStatus(PSTI_DEVICE_STATUS s) override { return usd_ ? usd_->GetStatus(s) : E_UNEXPECTED; }
    STDMETHODIMP DeviceReset() override { return usd_ ? usd_->DeviceReset() : E_UNEXPECTED; }
    STDMETHODIMP Diagnostic(LPSTI_DIAG d) override { return usd_ ? usd_->Diagnostic(d) : E_UNEXPECTED; }
    STDMETHODIMP Escape(STI_RAW_CONTROL_CODE code, LPVOID in, DWORD inSize, LPVOID out, DWORD outSize,
                        LPDWORD actual) override {
        return usd_ ? usd_->Escape(code, in, inSize, out, outSize, actual) : E_UNEXPECTED;
    }
    STDMETHODIMP GetLastError(LPDWORD e) override { return usd_ ? usd_->GetLastError(e) : E_UNEXPECTED; }
    // The driver's lock never waits; the service asks it once whatever the time-out.
    STDMETHODIMP LockDevice(DWORD) override { return usd_ ? usd_->LockDevice() : E_UNEXPECTED; }
    STDMETHODIMP UnLockDevice() override { return usd_ ? usd_->UnLockDevice() : E_UNEXPECTED; }
    STDMETHODIMP RawReadData(LPVOID b, LPDWORD n, LPOVERLAPPED o) override {
        return usd_ ? usd_->RawReadData(b, n, o) : E_UNEXPECTED;
    }
    STDMETHODIMP RawWriteData(LPVOID b, DWORD n, LPOVERLAPPED o) override {
        return usd_ ? usd_->RawWriteData(b, n, o) : E_UNEXPECTED;
    }
    STDMETHODIMP RawReadCommand(LPVOID, LPDWORD, LPOVERLAPPED) override { return E_NOTIMPL; }
    STDMETHODIMP RawWriteCommand(LPVOID, DWORD, LPOVERLAPPED) override { return E_NOTIMPL; }
    STDMETHODIMP Subscribe(void*) override { return E_NOTIMPL; }
    STDMETHODIMP GetLastNotificationData(LPSTINOTIFY n) override {
        return usd_ ? usd_->GetNotificationData(n) : E_UNEXPECTED;
    }
    STDMETHODIMP UnSubscribe() override { return E_NOTIMPL; }
    STDMETHODIMP GetLastErrorInfo(STI_ERROR_INFO* i) override { return usd_ ? usd_->GetLastErrorInfo(i) : E_UNEXPECTED; }

    // Makes the inner object; the driver's interface pointer it keeps counts on this object, so
    // this object's own count is set back after the query, as aggregation asks.
    HRESULT load(REFCLSID clsid) {
        HRESULT hr = CoCreateInstance(clsid, static_cast<IStiDevice*>(this), CLSCTX_INPROC_SERVER, IID_IUnknown,
                                      reinterpret_cast<void**>(&inner_));
        if (FAILED(hr)) return hr;
        hr = inner_->QueryInterface(IID_IStiUSD, reinterpret_cast<void**>(&usd_));
        if (FAILED(hr)) return hr;
        Release();
        return S_OK;
    }

private:
    virtual ~Device() {
        if (usd_) {
            // The kept interface's reference was given back at load: take it again for its end.
            ++refs_;
            usd_ = nullptr;
        }
        if (inner_) inner_->Release();
    }
    std::atomic<ULONG> refs_{1};
    IUnknown* inner_ = nullptr;
    IStiUSD* usd_ = nullptr;
};

}  // namespace

namespace plat::sti {

HRESULT createDeviceControl(LPCWSTR portName, IStiDeviceControl** control) {
    if (!portName || !control) return E_INVALIDARG;
    *control = new (std::nothrow) DeviceControl(portName);
    return *control ? S_OK : E_OUTOFMEMORY;
}

HRESULT openDevice(REFCLSID clsid, LPCWSTR portName, HKEY parametersKey, IStiDevice** device) {
    if (!portName || !device) return E_INVALIDARG;
    *device = nullptr;
    auto* d = new (std::nothrow) Device;
    if (!d) return E_OUTOFMEMORY;
    HRESULT hr = d->load(clsid);
    if (FAILED(hr)) {
        d->Release();
        return hr;
    }
    IStiUSD* usd = nullptr;
    hr = d->QueryInterface(IID_IStiUSD, reinterpret_cast<void**>(&usd));
    IStiDeviceControl* control = nullptr;
    if (SUCCEEDED(hr)) hr = createDeviceControl(portName, &control);
    if (SUCCEEDED(hr)) hr = usd->Initialize(control, STI_VERSION_REAL, parametersKey);
    if (control) control->Release();
    if (usd) usd->Release();
    // A port that would not open still leaves a device whose driver answers; other failures
    // keep nothing.
    if (FAILED(hr) && hr != HRESULT_FROM_WIN32(ERROR_NOT_READY)) {
        d->Release();
        return hr;
    }
    *device = d;
    return hr;
}

}  // namespace plat::sti
