// psrender's entry: the common core from attach to detach, and the COM in-process server of the
// one class the PostScript driver asks its rendering plug-ins for, CLSID_OEMRENDER.
#include <windows.h>
#include <objbase.h>

#include <atomic>
#include <new>

#include <prcomoem.h>

#include "ps_core.h"
#include "ps_rendering.h"

namespace {

constexpr char kPsSource[] = "psrender_module.cpp";

class PluginClassFactory final : public IClassFactory {
public:
    PluginClassFactory() { RenderServerLock(TRUE); }
    ~PluginClassFactory() { RenderServerLock(FALSE); }
    STDMETHODIMP QueryInterface(REFIID iid, void** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IClassFactory)) {
            *out = static_cast<IClassFactory*>(this);
            AddRef();
            return S_OK;
        }
        PS_LOG(kPsLogError, "unsupported interface id.\n");
        return E_NOINTERFACE;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return ULONG(++refs_); }
    STDMETHODIMP_(ULONG) Release() override {
        const LONG n = --refs_;
        if (n == 0) {
            this->~PluginClassFactory();
            HeapFree(GetProcessHeap(), 0, this);
        }
        return ULONG(n);
    }
    STDMETHODIMP CreateInstance(IUnknown* outer, REFIID iid, void** out) override {
        if (out) *out = nullptr;
        if (outer) {
            PS_LOG(kPsLogError, "non-Null pUnknownOuter.\n");
            return CLASS_E_NOAGGREGATION;
        }
        return CreatePluginRenderingSystem(iid, out);
    }
    STDMETHODIMP LockServer(BOOL lock) override {
        RenderServerLock(lock);
        return S_OK;
    }

private:
    std::atomic<LONG> refs_{1};
};

}  // namespace

extern "C" __declspec(dllexport) BOOL WINAPI DllInitialize(HINSTANCE instance, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) return CoreInitialize(instance);
    if (reason == DLL_PROCESS_DETACH) CoreTerminate();
    return TRUE;
}

extern "C" __declspec(dllexport) HRESULT STDAPICALLTYPE DllGetClassObject(REFCLSID clsid, REFIID iid, void** out) {
    if (out) *out = nullptr;
    if (!IsEqualGUID(clsid, CLSID_OEMRENDER)) {
        PS_LOG(kPsLogError, "unsupported class id.\n");
        return CLASS_E_CLASSNOTAVAILABLE;
    }
    void* place = HeapAlloc(GetProcessHeap(), 0, sizeof(PluginClassFactory));
    if (!place) {
        PS_LOG(kPsLogError, "cannot create the PluginClassFactory.\n");
        return E_OUTOFMEMORY;
    }
    auto* factory = new (place) PluginClassFactory();
    const HRESULT r = factory->QueryInterface(iid, out);
    factory->Release();
    return r;
}

extern "C" __declspec(dllexport) HRESULT STDAPICALLTYPE DllCanUnloadNow() {
    return RenderServerLocks() == 0 ? S_OK : S_FALSE;
}
