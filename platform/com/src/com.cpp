// COM apartments per thread, in-process object creation and task memory.
#include <objbase.h>

#include <winreg.h>

#include <atomic>
#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

#include "remote.h"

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
    // The shell's link object and Internet shortcut (platform/shell).
    {{0x00021401, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}}, u"shell32.dll"},
    {{0xFBF23B40, 0xE3F0, 0x101B, {0x84, 0x88, 0x00, 0xAA, 0x00, 0x3E, 0x56, 0xF8}}, u"shell32.dll"},
};

// The servers a class's registration named (HKCR\CLSID\{...}\InprocServer32), loaded for the
// objects made of them; each is asked whether it may go when an apartment ends.
std::mutex& registeredLock() {
    static std::mutex m;
    return m;
}
std::vector<HMODULE>& registeredModules() {
    static std::vector<HMODULE> modules;
    return modules;
}

// The module path the class's registration names, or empty.
std::u16string registeredServer(REFCLSID clsid) {
    WCHAR guid[39] = {};
    if (StringFromGUID2(clsid, guid, 39) != 39) return {};
    const std::u16string key = std::u16string(u"CLSID\\") + guid + u"\\InprocServer32";
    HKEY h = nullptr;
    if (RegOpenKeyExW(HKEY_CLASSES_ROOT, key.c_str(), 0, KEY_READ, &h) != ERROR_SUCCESS) return {};
    WCHAR path[MAX_PATH] = {};
    DWORD bytes = sizeof(path) - sizeof(WCHAR), type = 0;
    const LSTATUS rc = RegQueryValueExW(h, nullptr, nullptr, &type, reinterpret_cast<BYTE*>(path), &bytes);
    RegCloseKey(h);
    if (rc != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ)) return {};
    return std::u16string(path);
}

typedef HRESULT(STDMETHODCALLTYPE* LPFNCANUNLOADNOW)(void);

// Frees the registered servers that say no object of theirs is left.
void unloadUnused() {
    std::lock_guard<std::mutex> g(registeredLock());
    auto& modules = registeredModules();
    for (auto it = modules.begin(); it != modules.end();) {
        auto canUnload = reinterpret_cast<LPFNCANUNLOADNOW>(GetProcAddress(*it, "DllCanUnloadNow"));
        if (canUnload && canUnload() == S_OK) {
            FreeLibrary(*it);
            it = modules.erase(it);
        } else {
            ++it;
        }
    }
}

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
    if (t_apartment.depth > 0 && --t_apartment.depth == 0) unloadUnused();
}

namespace {

// The class objects the process registered, by cookie: a server's classes, which this
// process's callers reach before any module.
struct ClassRegistration {
    DWORD cookie;
    CLSID clsid;
    IUnknown* object;
    DWORD context;
    DWORD flags;
    bool used = false;  // a single-use registration handed out once
};
std::mutex& classesLock() {
    static std::mutex m;
    return m;
}
std::vector<ClassRegistration>& classes() {
    static std::vector<ClassRegistration> table;
    return table;
}
DWORD g_nextCookie = 0;

// The registered class object for that context, with a reference; null when none.
IUnknown* registeredClassObject(REFCLSID clsid, DWORD context) {
    std::lock_guard<std::mutex> g(classesLock());
    for (ClassRegistration& r : classes()) {
        if (r.clsid != clsid || (r.flags & REGCLS_SUSPENDED) || r.used) continue;
        // A multiple-use local server's class serves its own process's in-process callers too.
        DWORD serves = r.context;
        if ((r.flags & REGCLS_MULTIPLEUSE) && (serves & CLSCTX_LOCAL_SERVER)) serves |= CLSCTX_INPROC_SERVER;
        if (!(serves & context)) continue;
        if (r.flags == REGCLS_SINGLEUSE) r.used = true;
        r.object->AddRef();
        return r.object;
    }
    return nullptr;
}

// The in-process module of the class: the platform's own or the one its registration names.
HRESULT inprocClassObject(REFCLSID rclsid, REFIID riid, LPVOID* ppv) {
    const Server* server = nullptr;
    for (const Server& s : kServers)
        if (s.clsid == rclsid) server = &s;
    // A platform class's module stays loaded for the process; a registered server is asked at
    // the end of an apartment whether it may go.
    HMODULE module = nullptr;
    bool registered = false;
    if (server) {
        module = LoadLibraryW(server->module);
    } else {
        const std::u16string path = registeredServer(rclsid);
        if (path.empty()) return REGDB_E_CLASSNOTREG;
        module = LoadLibraryW(path.c_str());
        registered = true;
    }
    if (module == nullptr) return CO_E_DLLNOTFOUND;
    if (registered) {
        std::lock_guard<std::mutex> g(registeredLock());
        registeredModules().push_back(module);  // one reference for each object's load
    }
    auto getClassObject = reinterpret_cast<LPFNGETCLASSOBJECT>(GetProcAddress(module, "DllGetClassObject"));
    if (getClassObject == nullptr) return CO_E_ERRORINDLL;
    return getClassObject(rclsid, riid, ppv);
}

}  // namespace

namespace {

// The class object of a class served in its surrogate: each object it makes is made there.
class SurrogateFactory final : public IClassFactory {
public:
    explicit SurrogateFactory(REFCLSID clsid) : clsid_(clsid) {}
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override {
        if (!ppv) return E_POINTER;
        *ppv = riid == IID_IUnknown || riid == IID_IClassFactory ? this : nullptr;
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
    STDMETHODIMP CreateInstance(IUnknown* outer, REFIID riid, void** ppv) override {
        if (!ppv) return E_POINTER;
        *ppv = nullptr;
        if (outer) return CLASS_E_NOAGGREGATION;
        return m714e::com::createInSurrogate(clsid_, riid, ppv, false);
    }
    STDMETHODIMP LockServer(BOOL) override { return S_OK; }

private:
    std::atomic<ULONG> refs_{1};
    CLSID clsid_;
};

}  // namespace

extern "C" HRESULT WINAPI CoRegisterClassObject(REFCLSID rclsid, LPUNKNOWN pUnk, DWORD dwClsContext, DWORD flags,
                                                LPDWORD lpdwRegister) {
    if (!lpdwRegister) return E_POINTER;
    *lpdwRegister = 0;
    if (!pUnk || !(dwClsContext & (CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER)) ||
        (flags & ~DWORD(REGCLS_MULTIPLEUSE | REGCLS_MULTI_SEPARATE | REGCLS_SUSPENDED)) != 0)
        return E_INVALIDARG;
    if (t_apartment.depth == 0) return CO_E_NOTINITIALIZED;
    std::lock_guard<std::mutex> g(classesLock());
    pUnk->AddRef();
    const DWORD cookie = ++g_nextCookie;
    classes().push_back({cookie, rclsid, pUnk, dwClsContext, flags});
    *lpdwRegister = cookie;
    return S_OK;
}

extern "C" HRESULT WINAPI CoRevokeClassObject(DWORD dwRegister) {
    IUnknown* object = nullptr;
    {
        std::lock_guard<std::mutex> g(classesLock());
        auto& table = classes();
        for (auto it = table.begin(); it != table.end(); ++it)
            if (it->cookie == dwRegister) {
                object = it->object;
                table.erase(it);
                break;
            }
    }
    if (!object) return CO_E_OBJNOTREG;
    object->Release();  // outside the lock: the object may call back in as it goes
    return S_OK;
}

extern "C" HRESULT WINAPI CoResumeClassObjects(void) {
    std::lock_guard<std::mutex> g(classesLock());
    for (ClassRegistration& r : classes()) r.flags &= ~DWORD(REGCLS_SUSPENDED);
    return S_OK;
}

extern "C" HRESULT WINAPI CoGetClassObject(REFCLSID rclsid, DWORD dwClsContext, LPVOID, REFIID riid, LPVOID* ppv) {
    if (ppv == nullptr) return E_POINTER;
    *ppv = nullptr;
    if (t_apartment.depth == 0) return CO_E_NOTINITIALIZED;
    if (IUnknown* registered = registeredClassObject(rclsid, dwClsContext)) {
        const HRESULT hr = registered->QueryInterface(riid, ppv);
        registered->Release();
        return hr;
    }
    HRESULT hr = (dwClsContext & CLSCTX_INPROC) ? inprocClassObject(rclsid, riid, ppv) : REGDB_E_CLASSNOTREG;
    if ((hr == REGDB_E_CLASSNOTREG || hr == CO_E_DLLNOTFOUND) && (dwClsContext & CLSCTX_LOCAL_SERVER)) {
        GUID appid{};
        hr = m714e::com::surrogateClass(rclsid, appid);
        if (FAILED(hr)) return hr;
        auto* factory = new SurrogateFactory(rclsid);
        hr = factory->QueryInterface(riid, ppv);
        factory->Release();
    }
    return hr;
}

extern "C" HRESULT WINAPI CoCreateInstance(REFCLSID rclsid, LPUNKNOWN pUnkOuter, DWORD dwClsContext, REFIID riid,
                                           LPVOID* ppv) {
    if (ppv == nullptr) return E_POINTER;
    *ppv = nullptr;
    IClassFactory* factory = nullptr;
    HRESULT hr = CoGetClassObject(rclsid, dwClsContext, nullptr, IID_IClassFactory, reinterpret_cast<void**>(&factory));
    if (FAILED(hr)) return hr;
    // An outer object is the class's to accept: an aggregatable class makes its inner object for
    // it, any other answers CLASS_E_NOAGGREGATION.
    hr = factory->CreateInstance(pUnkOuter, riid, ppv);
    factory->Release();
    return hr;
}

extern "C" HRESULT WINAPI CoCreateInstanceEx(REFCLSID Clsid, IUnknown* punkOuter, DWORD dwClsCtx,
                                             COSERVERINFO* pServerInfo, DWORD dwCount, MULTI_QI* pResults) {
    if (!dwCount || !pResults) return E_INVALIDARG;
    for (DWORD i = 0; i < dwCount; ++i) {
        if (!pResults[i].pIID) return E_INVALIDARG;
        pResults[i].pItf = nullptr;
        pResults[i].hr = E_NOINTERFACE;
    }
    // This machine alone: a named one is no other.
    if (pServerInfo && pServerInfo->pwszName && pServerInfo->pwszName[0]) {
        WCHAR self[MAX_COMPUTERNAME_LENGTH + 1] = {};
        DWORD n = MAX_COMPUTERNAME_LENGTH + 1;
        std::u16string name = pServerInfo->pwszName;
        if (name.rfind(u"\\\\", 0) == 0) name = name.substr(2);
        if (!GetComputerNameW(self, &n) || _wcsicmp(self, name.c_str()) != 0) return HRESULT_FROM_WIN32(ERROR_BAD_NETPATH);
    }
    IUnknown* object = nullptr;
    HRESULT hr = CoCreateInstance(Clsid, punkOuter, dwClsCtx, *pResults[0].pIID, reinterpret_cast<void**>(&object));
    if (FAILED(hr)) {
        for (DWORD i = 0; i < dwCount; ++i) pResults[i].hr = hr;
        return hr;
    }
    pResults[0].pItf = object;
    pResults[0].hr = S_OK;
    DWORD got = 1;
    for (DWORD i = 1; i < dwCount; ++i) {
        pResults[i].hr = object->QueryInterface(*pResults[i].pIID, reinterpret_cast<void**>(&pResults[i].pItf));
        if (SUCCEEDED(pResults[i].hr)) ++got;
    }
    return got == dwCount ? S_OK : CO_S_NOTALLINTERFACES;
}

extern "C" LPVOID WINAPI CoTaskMemAlloc(SIZE_T cb) { return std::malloc(cb == 0 ? 1 : cb); }
extern "C" void WINAPI CoTaskMemFree(LPVOID pv) { std::free(pv); }
