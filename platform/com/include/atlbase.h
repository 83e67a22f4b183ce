// The class library's base as the suite's server modules use it: threading models, the module
// (its lock count, its object map, its registration) and the registrar, which runs a module's
// registry script (a REGISTRY resource) with the module's replacements put in.
//
// Everything here is inline and hidden by the build, so each module that includes it has its
// own module object, object map and lock count, as each Windows module has its own.
#pragma once

#include <objbase.h>
#include <oaidl.h>
#include <oleauto.h>

#include <vector>

#ifndef OLESTR
#define OLESTR(s) u##s
#endif

// One replacement of a script: %szKey% becomes szData. A map ends with an entry of nulls.
struct _ATL_REGMAP_ENTRY {
    LPCOLESTR szKey;
    LPCOLESTR szData;
};
struct IRegistrar;

extern "C" {
// Runs the module's REGISTRY resource lpszRes forwards (bRegister) or backwards. The script is
// read whole first: a fault in it writes nothing, names its line in the debugger output and
// gives DISP_E_EXCEPTION. %MODULE% is the module's own path unless the map gives it.
WINBASEAPI HRESULT WINAPI AtlUpdateRegistryFromResourceD(HINSTANCE hInst, LPCOLESTR lpszRes, BOOL bRegister,
                                                         _ATL_REGMAP_ENTRY* pMapEntries, IRegistrar* pReg);
}

#define ATL_NO_VTABLE

namespace ATL {

// Reference counts: one apartment's thread alone, or any thread.
class CComSingleThreadModel {
public:
    static ULONG WINAPI Increment(LONG* p) { return ULONG(++*p); }
    static ULONG WINAPI Decrement(LONG* p) { return ULONG(--*p); }
};
class CComMultiThreadModel {
public:
    static ULONG WINAPI Increment(LONG* p) { return ULONG(__atomic_add_fetch(p, 1, __ATOMIC_SEQ_CST)); }
    static ULONG WINAPI Decrement(LONG* p) { return ULONG(__atomic_sub_fetch(p, 1, __ATOMIC_SEQ_CST)); }
};

typedef HRESULT(WINAPI _ATL_CREATORFUNC)(void* pv, REFIID riid, LPVOID* ppv);
typedef HRESULT(WINAPI _ATL_UPDATEREGISTRYFUNC)(BOOL bRegister);

// One class of the module: its id, how its class factory and its objects are made, and its
// registration.
struct _ATL_OBJMAP_ENTRY {
    const CLSID* pclsid;
    _ATL_UPDATEREGISTRYFUNC* pfnUpdateRegistry;
    _ATL_CREATORFUNC* pfnGetClassObject;
    _ATL_CREATORFUNC* pfnCreateInstance;
};

// The module's classes, in the order their entries were made.
inline std::vector<_ATL_OBJMAP_ENTRY>& _AtlObjectMap() {
    static std::vector<_ATL_OBJMAP_ENTRY> entries;
    return entries;
}

// The address of something of this module, to find the module's handle by.
inline HINSTANCE _AtlModuleInstance() {
    HMODULE m = nullptr;
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCWSTR>(&_AtlObjectMap), &m);
    return m;
}

class CAtlModule;
inline CAtlModule* _pAtlModule = nullptr;

class CAtlModule {
public:
    CAtlModule() { _pAtlModule = this; }
    virtual ~CAtlModule() {
        if (_pAtlModule == this) _pAtlModule = nullptr;
    }
    CAtlModule(const CAtlModule&) = delete;
    CAtlModule& operator=(const CAtlModule&) = delete;

    virtual LONG Lock() { return LONG(CComMultiThreadModel::Increment(&m_nLockCnt)); }
    virtual LONG Unlock() { return LONG(CComMultiThreadModel::Decrement(&m_nLockCnt)); }
    virtual LONG GetLockCount() { return __atomic_load_n(&m_nLockCnt, __ATOMIC_SEQ_CST); }

    // The module's own replacements every script of it gets, %APPID% among them.
    virtual HRESULT AddCommonRGSReplacements(std::vector<_ATL_REGMAP_ENTRY>& map) = 0;

    // Runs the script with the module's replacements and the caller's (which come first).
    HRESULT UpdateRegistryFromResource(UINT nResID, BOOL bRegister, _ATL_REGMAP_ENTRY* pMapEntries = nullptr) {
        std::vector<_ATL_REGMAP_ENTRY> map;
        for (const _ATL_REGMAP_ENTRY* e = pMapEntries; e && e->szKey; ++e) map.push_back(*e);
        const HRESULT hr = AddCommonRGSReplacements(map);
        if (FAILED(hr)) return hr;
        map.push_back({nullptr, nullptr});
        return AtlUpdateRegistryFromResourceD(_AtlModuleInstance(), MAKEINTRESOURCEW(nResID), bRegister,
                                              map.data(), nullptr);
    }

    static inline GUID m_libid = {};

protected:
    LONG m_nLockCnt = 0;
};

template <class T>
class CAtlModuleT : public CAtlModule {
public:
    CAtlModuleT() { T::InitLibId(); }
    static void InitLibId() {}
    // A module without an AppID of its own: its scripts name none, it registers none.
    static LPCOLESTR GetAppId() { return nullptr; }
    static HRESULT WINAPI UpdateRegistryAppId(BOOL) { return S_OK; }

    HRESULT AddCommonRGSReplacements(std::vector<_ATL_REGMAP_ENTRY>& map) override {
        if (T::GetAppId()) map.push_back({OLESTR("APPID"), T::GetAppId()});
        return S_OK;
    }

    // The classes' scripts after the AppID's, then the type library of resource 1.
    HRESULT RegisterServer(BOOL bRegTypeLib = FALSE) {
        HRESULT hr = T::UpdateRegistryAppId(TRUE);
        for (const _ATL_OBJMAP_ENTRY& e : _AtlObjectMap())
            if (SUCCEEDED(hr)) hr = e.pfnUpdateRegistry(TRUE);
        if (SUCCEEDED(hr) && bRegTypeLib) hr = RegisterTypeLibrary(TRUE);
        return hr;
    }
    // The reverse: the type library, the classes, the AppID; each step goes, whatever the one before did.
    HRESULT UnregisterServer(BOOL bUnRegTypeLib = FALSE) {
        HRESULT result = S_OK;
        if (bUnRegTypeLib) result = RegisterTypeLibrary(FALSE);
        const auto& entries = _AtlObjectMap();
        for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
            const HRESULT hr = it->pfnUpdateRegistry(FALSE);
            if (SUCCEEDED(result)) result = hr;
        }
        const HRESULT hr = T::UpdateRegistryAppId(FALSE);
        return SUCCEEDED(result) ? hr : result;
    }

private:
    static HRESULT RegisterTypeLibrary(BOOL doRegister) {
        WCHAR path[MAX_PATH] = {};
        if (!GetModuleFileNameW(_AtlModuleInstance(), path, MAX_PATH)) return HRESULT_FROM_WIN32(GetLastError());
        ITypeLib* lib = nullptr;
        HRESULT hr = LoadTypeLibEx(path, REGKIND_NONE, &lib);
        if (FAILED(hr)) return hr;
        if (doRegister) {
            hr = RegisterTypeLib(lib, path, nullptr);
        } else {
            TLIBATTR* attr = nullptr;
            hr = lib->GetLibAttr(&attr);
            if (SUCCEEDED(hr)) {
                hr = UnRegisterTypeLib(attr->guid, attr->wMajorVerNum, attr->wMinorVerNum, attr->lcid, attr->syskind);
                lib->ReleaseTLibAttr(attr);
                if (hr == TYPE_E_REGISTRYACCESS) hr = S_OK;  // not registered: nothing to remove
            }
        }
        lib->Release();
        return hr;
    }
};

// The module of a server DLL: what its exported entry points hand to.
template <class T>
class CAtlDllModuleT : public CAtlModuleT<T> {
public:
    BOOL WINAPI DllMain(DWORD, LPVOID) { return TRUE; }
    HRESULT DllCanUnloadNow() { return this->GetLockCount() == 0 ? S_OK : S_FALSE; }
    HRESULT DllGetClassObject(REFCLSID rclsid, REFIID riid, LPVOID* ppv) {
        if (!ppv) return E_POINTER;
        *ppv = nullptr;
        for (const _ATL_OBJMAP_ENTRY& e : _AtlObjectMap())
            if (*e.pclsid == rclsid && e.pfnGetClassObject)
                return e.pfnGetClassObject(reinterpret_cast<void*>(e.pfnCreateInstance), riid, ppv);
        return CLASS_E_CLASSNOTAVAILABLE;
    }
    HRESULT DllRegisterServer(BOOL bRegTypeLib = TRUE) { return this->RegisterServer(bRegTypeLib); }
    HRESULT DllUnregisterServer(BOOL bUnRegTypeLib = TRUE) { return this->UnregisterServer(bUnRegTypeLib); }
};

}  // namespace ATL

using namespace ATL;

// The module's type library and AppID, declared in its module class.
#define DECLARE_LIBID(libid) \
    static void InitLibId() { ATL::CAtlModule::m_libid = libid; }
#define DECLARE_REGISTRY_APPID_RESOURCEID(resid, appid)                                          \
    static LPCOLESTR GetAppId() { return OLESTR(appid); }                                        \
    static HRESULT WINAPI UpdateRegistryAppId(BOOL bRegister) {                                  \
        _ATL_REGMAP_ENTRY aMapEntries[] = {{OLESTR("APPID"), GetAppId()}, {nullptr, nullptr}}; \
        return ATL::_pAtlModule->UpdateRegistryFromResource(resid, bRegister, aMapEntries);      \
    }
