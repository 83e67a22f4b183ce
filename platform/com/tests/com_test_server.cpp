// An in-process server registered by the COM tests under their host root's HKEY_CLASSES_ROOT: one
// class whose objects count themselves, and the count of DllCanUnloadNow's calls.
#include <objbase.h>

#include <atomic>

namespace {

std::atomic<long> g_objects{0};
std::atomic<long> g_unloadAsked{0};

struct Object : IUnknown {
    std::atomic<ULONG> refs{1};
    Object() { ++g_objects; }
    virtual ~Object() { --g_objects; }
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override {
        if (!ppv) return E_POINTER;
        *ppv = riid == IID_IUnknown ? this : nullptr;
        if (!*ppv) return E_NOINTERFACE;
        AddRef();
        return S_OK;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return ++refs; }
    STDMETHODIMP_(ULONG) Release() override {
        const ULONG left = --refs;
        if (!left) delete this;
        return left;
    }
};

struct Factory : IClassFactory {
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override {
        *ppv = riid == IID_IUnknown || riid == IID_IClassFactory ? this : nullptr;
        return *ppv ? S_OK : E_NOINTERFACE;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return 2; }
    STDMETHODIMP_(ULONG) Release() override { return 1; }
    STDMETHODIMP CreateInstance(IUnknown* outer, REFIID riid, void** ppv) override {
        if (outer) return CLASS_E_NOAGGREGATION;
        auto* o = new Object;
        const HRESULT hr = o->QueryInterface(riid, ppv);
        o->Release();
        return hr;
    }
    STDMETHODIMP LockServer(BOOL) override { return S_OK; }
};
Factory g_factory;

}  // namespace

extern "C" __declspec(dllexport) HRESULT STDMETHODCALLTYPE DllGetClassObject(REFCLSID, REFIID riid, LPVOID* ppv) {
    return g_factory.QueryInterface(riid, ppv);
}

extern "C" __declspec(dllexport) HRESULT STDMETHODCALLTYPE DllCanUnloadNow() {
    ++g_unloadAsked;
    return g_objects == 0 ? S_OK : S_FALSE;
}

extern "C" __declspec(dllexport) long ComTestServer_UnloadAsked() { return g_unloadAsked; }
