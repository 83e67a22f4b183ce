// The class library's objects as the suite's server modules write them: the object root with
// its interface map, the creatable class with its class factory, objects made whole or inside an
// outer object (aggregated), the late-bound face of a dual interface through the module's type
// library, and the object map's entries.
#pragma once

#include "atlbase.h"

#include <cstdint>
#include <cstddef>

namespace ATL {

// One interface of an object's map: its id and where its face sits in the object.
struct _ATL_INTMAP_ENTRY {
    const IID* piid;
    DWORD_PTR dw;
};

// Where base's face sits inside an object of derived.
#define offsetofclass(base, derived) \
    (reinterpret_cast<DWORD_PTR>(static_cast<base*>(reinterpret_cast<derived*>(8))) - 8)

class CComObjectRootBase {
public:
    CComObjectRootBase() : m_dwRef(0) {}
    HRESULT FinalConstruct() { return S_OK; }
    void FinalRelease() {}
    HRESULT _AtlInitialConstruct() { return S_OK; }
    void SetVoid(void*) {}
    void InternalFinalConstructAddRef() {}
    void InternalFinalConstructRelease() {}
    static void WINAPI ObjectMain(bool) {}

    // The first entry is the object's identity, its IUnknown.
    static HRESULT WINAPI InternalQueryInterface(void* pThis, const _ATL_INTMAP_ENTRY* pEntries, REFIID iid,
                                                 void** ppvObject) {
        if (!ppvObject) return E_POINTER;
        *ppvObject = nullptr;
        if (!pEntries || !pEntries->piid) return E_NOINTERFACE;
        if (iid == IID_IUnknown) {
            auto* unknown = reinterpret_cast<IUnknown*>(reinterpret_cast<DWORD_PTR>(pThis) + pEntries->dw);
            unknown->AddRef();
            *ppvObject = unknown;
            return S_OK;
        }
        for (const _ATL_INTMAP_ENTRY* e = pEntries; e->piid; ++e)
            if (*e->piid == iid) {
                auto* face = reinterpret_cast<IUnknown*>(reinterpret_cast<DWORD_PTR>(pThis) + e->dw);
                face->AddRef();
                *ppvObject = face;
                return S_OK;
            }
        return E_NOINTERFACE;
    }

    // An aggregated object's identity and count are its outer object's.
    ULONG OuterAddRef() { return m_pOuterUnknown->AddRef(); }
    ULONG OuterRelease() { return m_pOuterUnknown->Release(); }
    HRESULT OuterQueryInterface(REFIID iid, void** ppvObject) { return m_pOuterUnknown->QueryInterface(iid, ppvObject); }

    union {
        LONG m_dwRef;
        IUnknown* m_pOuterUnknown;
    };
};

template <class ThreadModel>
class CComObjectRootEx : public CComObjectRootBase {
public:
    typedef ThreadModel _ThreadModel;
    ULONG InternalAddRef() { return ThreadModel::Increment(&m_dwRef); }
    ULONG InternalRelease() { return ThreadModel::Decrement(&m_dwRef); }
    void Lock() {}
    void Unlock() {}
};

// An object made whole: it counts its own references and holds the module while it lives.
template <class Base>
class CComObject : public Base {
public:
    explicit CComObject(void* = nullptr) { _pAtlModule->Lock(); }
    virtual ~CComObject() {
        this->m_dwRef = -(INT32_MAX / 2);  // a reference taken while it goes does not free it twice
        this->FinalRelease();
        _pAtlModule->Unlock();
    }
    STDMETHOD_(ULONG, AddRef)() override { return this->InternalAddRef(); }
    STDMETHOD_(ULONG, Release)() override {
        const ULONG left = this->InternalRelease();
        if (left == 0) delete this;
        return left;
    }
    STDMETHOD(QueryInterface)(REFIID iid, void** ppvObject) override { return this->_InternalQueryInterface(iid, ppvObject); }
    // A new object with no reference taken yet, FinalConstruct run.
    static HRESULT WINAPI CreateInstance(CComObject<Base>** pp) {
        if (!pp) return E_POINTER;
        *pp = nullptr;
        auto* p = new CComObject<Base>();
        p->SetVoid(nullptr);
        p->InternalFinalConstructAddRef();
        HRESULT hr = p->_AtlInitialConstruct();
        if (SUCCEEDED(hr)) hr = p->FinalConstruct();
        p->InternalFinalConstructRelease();
        if (FAILED(hr)) {
            delete p;
            return hr;
        }
        *pp = p;
        return S_OK;
    }
};

// An object that does not hold the module: the class factories.
template <class Base>
class CComObjectNoLock : public Base {
public:
    explicit CComObjectNoLock(void* = nullptr) {}
    virtual ~CComObjectNoLock() {
        this->m_dwRef = -(INT32_MAX / 2);
        this->FinalRelease();
    }
    STDMETHOD_(ULONG, AddRef)() override { return this->InternalAddRef(); }
    STDMETHOD_(ULONG, Release)() override {
        const ULONG left = this->InternalRelease();
        if (left == 0) delete this;
        return left;
    }
    STDMETHOD(QueryInterface)(REFIID iid, void** ppvObject) override { return this->_InternalQueryInterface(iid, ppvObject); }
};

// The object inside an aggregate: every IUnknown call goes to the outer object.
template <class Base>
class CComContainedObject : public Base {
public:
    explicit CComContainedObject(void* pv) { this->m_pOuterUnknown = static_cast<IUnknown*>(pv); }
    STDMETHOD_(ULONG, AddRef)() override { return this->OuterAddRef(); }
    STDMETHOD_(ULONG, Release)() override { return this->OuterRelease(); }
    STDMETHOD(QueryInterface)(REFIID iid, void** ppvObject) override { return this->OuterQueryInterface(iid, ppvObject); }
    IUnknown* GetControllingUnknown() { return this->m_pOuterUnknown; }
};

// An aggregated object: its own IUnknown (the outer object holds it) counts the inner object's
// life and answers its interfaces.
template <class contained>
class CComAggObject : public IUnknown, public CComObjectRootEx<typename contained::_ThreadModel> {
public:
    explicit CComAggObject(void* pv) : m_contained(pv) { _pAtlModule->Lock(); }
    virtual ~CComAggObject() {
        this->m_dwRef = -(INT32_MAX / 2);
        m_contained.FinalRelease();
        _pAtlModule->Unlock();
    }
    HRESULT _AtlInitialConstruct() { return m_contained._AtlInitialConstruct(); }
    HRESULT FinalConstruct() { return m_contained.FinalConstruct(); }
    void FinalRelease() {}
    STDMETHOD_(ULONG, AddRef)() override { return this->InternalAddRef(); }
    STDMETHOD_(ULONG, Release)() override {
        const ULONG left = this->InternalRelease();
        if (left == 0) delete this;
        return left;
    }
    STDMETHOD(QueryInterface)(REFIID iid, void** ppvObject) override {
        if (!ppvObject) return E_POINTER;
        *ppvObject = nullptr;
        if (iid == IID_IUnknown) {
            *ppvObject = static_cast<IUnknown*>(this);
            AddRef();
            return S_OK;
        }
        return m_contained._InternalQueryInterface(iid, ppvObject);
    }

    CComContainedObject<contained> m_contained;
};

// How the objects of a class are made: whole, aggregated, by which of the two the caller asks, or refused.
template <class T1>
class CComCreator {
public:
    static HRESULT WINAPI CreateInstance(void* pv, REFIID riid, LPVOID* ppv) {
        if (!ppv) return E_POINTER;
        *ppv = nullptr;
        auto* p = new T1(pv);
        p->SetVoid(pv);
        p->InternalFinalConstructAddRef();
        HRESULT hr = p->_AtlInitialConstruct();
        if (SUCCEEDED(hr)) hr = p->FinalConstruct();
        p->InternalFinalConstructRelease();
        if (SUCCEEDED(hr)) hr = p->QueryInterface(riid, ppv);
        if (FAILED(hr)) delete p;
        return hr;
    }
};
template <class T1, class T2>
class CComCreator2 {
public:
    static HRESULT WINAPI CreateInstance(void* pv, REFIID riid, LPVOID* ppv) {
        return pv == nullptr ? T1::CreateInstance(nullptr, riid, ppv) : T2::CreateInstance(pv, riid, ppv);
    }
};
template <HRESULT hr>
class CComFailCreator {
public:
    static HRESULT WINAPI CreateInstance(void*, REFIID, LPVOID* ppv) {
        if (ppv) *ppv = nullptr;
        return hr;
    }
};

#define BEGIN_COM_MAP(x)                                                              \
public:                                                                               \
    typedef x _ComMapClass;                                                           \
    IUnknown* GetUnknown() {                                                          \
        return reinterpret_cast<IUnknown*>(reinterpret_cast<DWORD_PTR>(this) + _GetEntries()->dw); \
    }                                                                                 \
    HRESULT _InternalQueryInterface(REFIID iid, void** ppvObject) {                   \
        return this->InternalQueryInterface(this, _GetEntries(), iid, ppvObject);      \
    }                                                                                 \
    static const ATL::_ATL_INTMAP_ENTRY* WINAPI _GetEntries() {                       \
        static const ATL::_ATL_INTMAP_ENTRY _entries[] = {
#define COM_INTERFACE_ENTRY(x) {&IID_##x, offsetofclass(x, _ComMapClass)},
#define COM_INTERFACE_ENTRY_IID(iid, x) {&iid, offsetofclass(x, _ComMapClass)},
// The interface x reached through x2's face (IDispatch of a dual interface).
#define COM_INTERFACE_ENTRY2(x, x2)                                                                           \
    {&IID_##x, reinterpret_cast<DWORD_PTR>(static_cast<x*>(static_cast<x2*>(reinterpret_cast<_ComMapClass*>(8)))) - 8},
#define END_COM_MAP()    \
    {nullptr, 0}};       \
    return _entries;     \
    }

#define DECLARE_PROTECT_FINAL_CONSTRUCT()
#define DECLARE_NO_REGISTRY() \
    static HRESULT WINAPI UpdateRegistry(BOOL) { return S_OK; }
#define DECLARE_REGISTRY_RESOURCEID(x) \
    static HRESULT WINAPI UpdateRegistry(BOOL bRegister) { return ATL::_pAtlModule->UpdateRegistryFromResource(x, bRegister); }
#define DECLARE_NOT_AGGREGATABLE(x) \
    typedef ATL::CComCreator2<ATL::CComCreator<ATL::CComObject<x>>, ATL::CComFailCreator<CLASS_E_NOAGGREGATION>> _CreatorClass;
#define DECLARE_AGGREGATABLE(x) \
    typedef ATL::CComCreator2<ATL::CComCreator<ATL::CComObject<x>>, ATL::CComCreator<ATL::CComAggObject<x>>> _CreatorClass;
#define DECLARE_CLASSFACTORY() \
    typedef ATL::CComCreator<ATL::CComObjectNoLock<ATL::CComClassFactory>> _ClassFactoryCreatorClass;

// The class factory: makes the class's objects by its creator, and holds the module while locked.
class CComClassFactory : public IClassFactory, public CComObjectRootEx<CComMultiThreadModel> {
public:
    BEGIN_COM_MAP(CComClassFactory)
    COM_INTERFACE_ENTRY(IClassFactory)
    END_COM_MAP()

    void SetVoid(void* pv) { m_pfnCreateInstance = reinterpret_cast<_ATL_CREATORFUNC*>(pv); }
    STDMETHOD(CreateInstance)(LPUNKNOWN pUnkOuter, REFIID riid, void** ppvObj) override {
        if (!ppvObj) return E_POINTER;
        *ppvObj = nullptr;
        // An outer object asks for the inner one's IUnknown, nothing else.
        if (pUnkOuter && riid != IID_IUnknown) return CLASS_E_NOAGGREGATION;
        if (!m_pfnCreateInstance) return E_UNEXPECTED;
        return m_pfnCreateInstance(pUnkOuter, riid, ppvObj);
    }
    STDMETHOD(LockServer)(BOOL fLock) override {
        if (fLock) _pAtlModule->Lock();
        else _pAtlModule->Unlock();
        return S_OK;
    }

private:
    _ATL_CREATORFUNC* m_pfnCreateInstance = nullptr;
};

// A class others make by its id: its factory, aggregatable unless it says otherwise.
template <class T, const CLSID* pclsid = &GUID_NULL>
class CComCoClass {
public:
    DECLARE_CLASSFACTORY()
    DECLARE_AGGREGATABLE(T)
    static const CLSID& WINAPI GetObjectCLSID() { return *pclsid; }
};

// The description of one interface, loaded once from the registered type library or, when it is
// not registered, from the module's own TYPELIB resource.
class CComTypeInfoHolder {
public:
    const GUID* m_pguid;
    const GUID* m_plibid;
    WORD m_wMajor;
    WORD m_wMinor;
    ITypeInfo* m_pInfo = nullptr;

    // The holder goes with its module, and the description it held with it.
    ~CComTypeInfoHolder() {
        if (m_pInfo) m_pInfo->Release();
    }

    HRESULT GetTI(LCID lcid, ITypeInfo** ppInfo) {
        if (!ppInfo) return E_POINTER;
        *ppInfo = nullptr;
        if (!m_pInfo) {
            ITypeLib* lib = nullptr;
            HRESULT hr = LoadRegTypeLib(*m_plibid, m_wMajor, m_wMinor, lcid, &lib);
            if (FAILED(hr)) {
                WCHAR path[MAX_PATH] = {};
                GetModuleFileNameW(_AtlModuleInstance(), path, MAX_PATH);
                hr = LoadTypeLibEx(path, REGKIND_NONE, &lib);
            }
            if (FAILED(hr)) return hr;
            ITypeInfo* info = nullptr;
            hr = lib->GetTypeInfoOfGuid(*m_pguid, &info);
            lib->Release();
            if (FAILED(hr)) return hr;
            ITypeInfo* expected = nullptr;
            if (!__atomic_compare_exchange_n(&m_pInfo, &expected, info, false, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST))
                info->Release();  // another thread's came first
        }
        m_pInfo->AddRef();
        *ppInfo = m_pInfo;
        return S_OK;
    }
    HRESULT GetTypeInfo(UINT itinfo, LCID lcid, ITypeInfo** pptinfo) {
        if (itinfo != 0) return DISP_E_BADINDEX;
        return GetTI(lcid, pptinfo);
    }
    HRESULT GetIDsOfNames(REFIID, LPOLESTR* rgszNames, UINT cNames, LCID lcid, DISPID* rgdispid) {
        ITypeInfo* info = nullptr;
        HRESULT hr = GetTI(lcid, &info);
        if (FAILED(hr)) return hr;
        hr = info->GetIDsOfNames(rgszNames, cNames, rgdispid);
        info->Release();
        return hr;
    }
    HRESULT Invoke(IDispatch* p, DISPID dispidMember, REFIID, LCID lcid, WORD wFlags, DISPPARAMS* pdispparams,
                   VARIANT* pvarResult, EXCEPINFO* pexcepinfo, UINT* puArgErr) {
        ITypeInfo* info = nullptr;
        HRESULT hr = GetTI(lcid, &info);
        if (FAILED(hr)) return hr;
        hr = info->Invoke(p, dispidMember, wFlags, pdispparams, pvarResult, pexcepinfo, puArgErr);
        info->Release();
        return hr;
    }
};

// IDispatch of a dual interface T, its members reached by name through its description.
template <class T, const IID* piid, const GUID* plibid = &CAtlModule::m_libid, WORD wMajor = 1, WORD wMinor = 0,
          class tihclass = CComTypeInfoHolder>
class IDispatchImpl : public T {
public:
    STDMETHOD(GetTypeInfoCount)(UINT* pctinfo) override {
        if (!pctinfo) return E_POINTER;
        *pctinfo = 1;
        return S_OK;
    }
    STDMETHOD(GetTypeInfo)(UINT itinfo, LCID lcid, ITypeInfo** pptinfo) override {
        return _tih.GetTypeInfo(itinfo, lcid, pptinfo);
    }
    STDMETHOD(GetIDsOfNames)(REFIID riid, LPOLESTR* rgszNames, UINT cNames, LCID lcid, DISPID* rgdispid) override {
        return _tih.GetIDsOfNames(riid, rgszNames, cNames, lcid, rgdispid);
    }
    STDMETHOD(Invoke)(DISPID dispidMember, REFIID riid, LCID lcid, WORD wFlags, DISPPARAMS* pdispparams,
                      VARIANT* pvarResult, EXCEPINFO* pexcepinfo, UINT* puArgErr) override {
        return _tih.Invoke(static_cast<IDispatch*>(static_cast<T*>(this)), dispidMember, riid, lcid, wFlags,
                           pdispparams, pvarResult, pexcepinfo, puArgErr);
    }

protected:
    static inline tihclass _tih = {piid, plibid, wMajor, wMinor};
};

// Adds the class to the module's object map when the module loads.
template <class T>
struct _AtlAutoObjectEntry {
    explicit _AtlAutoObjectEntry(const CLSID* clsid) {
        _AtlObjectMap().push_back({clsid, &T::UpdateRegistry, &T::_ClassFactoryCreatorClass::CreateInstance,
                                   &T::_CreatorClass::CreateInstance});
    }
};

}  // namespace ATL

#define M714E_ATL_PASTE2(a, b) a##b
#define M714E_ATL_PASTE(a, b) M714E_ATL_PASTE2(a, b)
#define OBJECT_ENTRY_AUTO(clsid, class) \
    static const ATL::_AtlAutoObjectEntry<class> M714E_ATL_PASTE(_atlAutoEntry_, __LINE__)(&clsid);
