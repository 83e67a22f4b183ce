// wiascan's module entry points: the class factory of the driver class, the unload query and
// the module's attach.
#include <windows.h>

#include <atomic>
#include <new>

#include "wia_scan_driver.h"

namespace {

// Objects alive in this module: the module may go only when none is left, whatever the
// factory's lock says (it keeps nothing).
std::atomic<LONG> g_objects{0};

class Counted : public wiascan::WiaScanDriver {
public:
    explicit Counted(IUnknown* outer) : WiaScanDriver(outer) { ++g_objects; }
    ~Counted() override { --g_objects; }
};

class ClassFactory : public IClassFactory {
public:
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override {
        if (!ppv) return E_INVALIDARG;
        *ppv = riid == IID_IUnknown || riid == IID_IClassFactory ? this : nullptr;
        if (!*ppv) return E_NOINTERFACE;
        AddRef();
        return S_OK;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return ULONG(++refs_); }
    STDMETHODIMP_(ULONG) Release() override {
        const LONG left = --refs_;
        if (left == 0) delete this;
        return ULONG(left);
    }
    STDMETHODIMP CreateInstance(IUnknown* outer, REFIID riid, void** ppv) override {
        if (!ppv) return E_INVALIDARG;
        *ppv = nullptr;
        if (riid != IID_IUnknown && riid != IID_IStiUSD) return E_NOINTERFACE;
        if (outer && riid != IID_IUnknown) return CLASS_E_NOAGGREGATION;
        auto* driver = new (std::nothrow) Counted(outer);
        if (!driver) return E_OUTOFMEMORY;
        IUnknown* own = driver->nonDelegating();
        const HRESULT hr = own->QueryInterface(riid, ppv);
        own->Release();
        return hr;
    }
    STDMETHODIMP LockServer(BOOL) override { return S_OK; }

private:
    virtual ~ClassFactory() { --g_objects; }
    std::atomic<LONG> refs_{1};

public:
    ClassFactory() { ++g_objects; }
};

}  // namespace

extern "C" {

// The lazy-binding hook: the default handling for every notification.
__declspec(dllexport) FARPROC WINAPI DliHook(unsigned, void*) { return nullptr; }

// S_OK only while no object of the module is alive: a module unloaded under a live driver
// object would take the object's code with it.
__declspec(dllexport) HRESULT STDMETHODCALLTYPE DllCanUnloadNow() { return g_objects == 0 ? S_OK : S_FALSE; }

__declspec(dllexport) HRESULT STDMETHODCALLTYPE DllGetClassObject(REFCLSID clsid, REFIID riid, LPVOID* ppv) {
    if (!ppv) return E_INVALIDARG;
    *ppv = nullptr;
    if (clsid != wiascan::kWiaScanClsid) return CLASS_E_CLASSNOTAVAILABLE;
    if (riid != IID_IUnknown && riid != IID_IClassFactory) return E_NOINTERFACE;
    auto* factory = new (std::nothrow) ClassFactory;
    if (!factory) return E_OUTOFMEMORY;
    *ppv = factory;
    return S_OK;
}

__declspec(dllexport) BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) {
        wiascan::SetModuleInstance(instance);
        DisableThreadLibraryCalls(instance);
    }
    return TRUE;
}

}  // extern "C"
