// IStillImageW for applications: the registered launch applications are values of one key of
// the registry store, which every process of the host root shares, so the event host that
// starts them reads what a setup or the application registered.
#include <sti.h>
#include <windows.h>

#include <atomic>
#include <cwchar>
#include <new>

namespace {

constexpr WCHAR kRegisteredApplications[] =
    u"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\StillImage\\Registered Applications";

size_t textLength(LPCWSTR s) {
    size_t n = 0;
    while (s[n]) ++n;
    return n;
}

class StillImage final : public IStillImageW {
public:
    STDMETHOD(QueryInterface)(REFIID riid, void** ppv) override {
        if (!ppv) return E_POINTER;
        *ppv = nullptr;
        if (!IsEqualGUID(riid, IID_IUnknown) && !IsEqualGUID(riid, IID_IStillImageW)) return E_NOINTERFACE;
        *ppv = static_cast<IStillImageW*>(this);
        AddRef();
        return S_OK;
    }
    STDMETHOD_(ULONG, AddRef)() override { return ++refs_; }
    STDMETHOD_(ULONG, Release)() override {
        const ULONG left = --refs_;
        if (left == 0) delete this;
        return left;
    }
    STDMETHOD(Initialize)(HINSTANCE, DWORD) override { return S_OK; }
    STDMETHOD(GetDeviceList)(DWORD, DWORD, DWORD*, LPVOID*) override { return E_NOTIMPL; }
    STDMETHOD(GetDeviceInfo)(LPWSTR, LPVOID*) override { return E_NOTIMPL; }
    STDMETHOD(CreateDevice)(LPWSTR, DWORD, IStiDevice**, LPUNKNOWN) override { return E_NOTIMPL; }
    STDMETHOD(GetDeviceValue)(LPWSTR, LPWSTR, LPDWORD, LPBYTE, LPDWORD) override { return E_NOTIMPL; }
    STDMETHOD(SetDeviceValue)(LPWSTR, LPWSTR, DWORD, LPBYTE, DWORD) override { return E_NOTIMPL; }
    STDMETHOD(GetSTILaunchInformation)(LPWSTR, DWORD*, LPWSTR) override { return E_NOTIMPL; }
    STDMETHOD(RegisterLaunchApplication)(LPWSTR appName, LPWSTR commandLine) override {
        if (!appName || !*appName || !commandLine || !*commandLine) return E_INVALIDARG;
        HKEY key = nullptr;
        LSTATUS rc = RegCreateKeyExW(HKEY_LOCAL_MACHINE, kRegisteredApplications, 0, nullptr, 0, KEY_WRITE, nullptr,
                                     &key, nullptr);
        if (rc == ERROR_SUCCESS) {
            rc = RegSetValueExW(key, appName, 0, REG_SZ, reinterpret_cast<const BYTE*>(commandLine),
                                DWORD((textLength(commandLine) + 1) * sizeof(WCHAR)));
            RegCloseKey(key);
        }
        return HRESULT_FROM_WIN32(rc);
    }
    STDMETHOD(UnregisterLaunchApplication)(LPWSTR appName) override {
        if (!appName || !*appName) return E_INVALIDARG;
        HKEY key = nullptr;
        LSTATUS rc = RegOpenKeyExW(HKEY_LOCAL_MACHINE, kRegisteredApplications, 0, KEY_SET_VALUE, &key);
        if (rc == ERROR_SUCCESS) {
            rc = RegDeleteValueW(key, appName);
            RegCloseKey(key);
        }
        return HRESULT_FROM_WIN32(rc);
    }
    STDMETHOD(EnableHwNotifications)(LPCWSTR, BOOL) override { return E_NOTIMPL; }
    STDMETHOD(GetHwNotificationState)(LPCWSTR, BOOL*) override { return E_NOTIMPL; }
    STDMETHOD(RefreshDeviceBus)(LPCWSTR) override { return E_NOTIMPL; }
    STDMETHOD(LaunchApplicationForDevice)(LPWSTR, LPWSTR, _STINOTIFY*) override { return E_NOTIMPL; }
    STDMETHOD(SetupDeviceParameters)(_STI_DEVICE_INFORMATIONW*) override { return E_NOTIMPL; }
    STDMETHOD(WriteToErrorLog)(DWORD, LPCWSTR) override { return E_NOTIMPL; }

private:
    std::atomic<ULONG> refs_{1};
};

}  // namespace

extern "C" HRESULT WINAPI StiCreateInstanceW(HINSTANCE, DWORD dwVer, PSTIW* ppSti, LPUNKNOWN punkOuter) {
    if (!ppSti) return E_POINTER;
    *ppSti = nullptr;
    if (punkOuter) return CLASS_E_NOAGGREGATION;
    if ((dwVer & ~DWORD(STI_VERSION_FLAG_UNICODE)) != STI_VERSION_REAL) return E_INVALIDARG;
    *ppSti = new (std::nothrow) StillImage;
    return *ppSti ? S_OK : E_OUTOFMEMORY;
}
