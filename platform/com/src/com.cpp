// COM apartments per thread, in-process object creation and task memory.
#include <objbase.h>

#include <cstdlib>

namespace {

// The thread's apartment: how many initialisations are open and in which model.
struct Apartment {
    int depth = 0;
    DWORD model = 0;
};
thread_local Apartment t_apartment;

struct Server {
    CLSID clsid;
    const WCHAR* module;
};

// The classes this platform serves, and the module that holds each.
const Server kServers[] = {
    // The XML DOM document (platform/xml).
    {{0xF6D90F11, 0x9C73, 0x11D3, {0xB3, 0x2E, 0x00, 0xC0, 0x4F, 0x99, 0x0B, 0xB4}}, u"xmldom.dll"},
};

}  // namespace

extern "C" HRESULT WINAPI CoInitializeEx(LPVOID, DWORD dwCoInit) {
    const DWORD model = dwCoInit & COINIT_APARTMENTTHREADED;
    Apartment& a = t_apartment;
    if (a.depth > 0 && a.model != model) return RPC_E_CHANGED_MODE;
    a.model = model;
    return a.depth++ == 0 ? S_OK : S_FALSE;
}

extern "C" HRESULT WINAPI CoInitialize(LPVOID reserved) { return CoInitializeEx(reserved, COINIT_APARTMENTTHREADED); }

extern "C" void WINAPI CoUninitialize(void) {
    if (t_apartment.depth > 0) --t_apartment.depth;
}

extern "C" HRESULT WINAPI CoCreateInstance(REFCLSID rclsid, LPUNKNOWN pUnkOuter, DWORD dwClsContext, REFIID riid,
                                           LPVOID* ppv) {
    if (ppv == nullptr) return E_POINTER;
    *ppv = nullptr;
    if (t_apartment.depth == 0) return CO_E_NOTINITIALIZED;
    if (pUnkOuter != nullptr) return CLASS_E_NOAGGREGATION;
    if (!(dwClsContext & CLSCTX_INPROC)) return REGDB_E_CLASSNOTREG;
    const Server* server = nullptr;
    for (const Server& s : kServers)
        if (s.clsid == rclsid) server = &s;
    if (server == nullptr) return REGDB_E_CLASSNOTREG;
    // The module stays loaded for the process, as COM keeps a server until it says it may go.
    HMODULE module = LoadLibraryW(server->module);
    if (module == nullptr) return CO_E_DLLNOTFOUND;
    auto getClassObject = reinterpret_cast<LPFNGETCLASSOBJECT>(GetProcAddress(module, "DllGetClassObject"));
    if (getClassObject == nullptr) return CO_E_ERRORINDLL;
    IClassFactory* factory = nullptr;
    HRESULT hr = getClassObject(rclsid, IID_IClassFactory, reinterpret_cast<void**>(&factory));
    if (FAILED(hr)) return hr;
    hr = factory->CreateInstance(nullptr, riid, ppv);
    factory->Release();
    return hr;
}

extern "C" LPVOID WINAPI CoTaskMemAlloc(SIZE_T cb) { return std::malloc(cb == 0 ? 1 : cb); }
extern "C" void WINAPI CoTaskMemFree(LPVOID pv) { std::free(pv); }
