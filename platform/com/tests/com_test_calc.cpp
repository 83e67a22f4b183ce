// The COM tests' calculator module, written on the class library as the suite's servers are: a
// creatable, aggregatable class of a dual interface whose late-bound calls go through the
// module's type library, its object map entry, and the module's registration through the
// registrar (an AppID script, the class's script, the type library).
#include <atlbase.h>
#include <atlcom.h>
#include <oaidl.h>
#include <winreg.h>

#include <string>

#include "com_test_calc.h"

namespace {

class ATL_NO_VTABLE CCalc : public CComObjectRootEx<CComSingleThreadModel>,
                            public CComCoClass<CCalc, &CLSID_Calc>,
                            public IDispatchImpl<ICalc, &IID_ICalc, &LIBID_CalcLib, 1, 2> {
public:
    DECLARE_REGISTRY_RESOURCEID(102)
    BEGIN_COM_MAP(CCalc)
    COM_INTERFACE_ENTRY(ICalc)
    COM_INTERFACE_ENTRY(IDispatch)
    END_COM_MAP()

    LONG count = 0;

    STDMETHODIMP Join(BSTR first, BSTR second, BSTR* joined) override {
        std::u16string text(first ? first : u"");
        text += second ? second : u"";
        *joined = SysAllocStringLen(text.data(), UINT(text.size()));
        return S_OK;
    }
    STDMETHODIMP Add(LONG a, LONG b, LONG* sum) override {
        *sum = a + b;
        return S_OK;
    }
    STDMETHODIMP Fail(LONG code) override {
        // The error information a server leaves, made as servers make it.
        ICreateErrorInfo* made = nullptr;
        if (SUCCEEDED(CreateErrorInfo(&made))) {
            (void)made->SetGUID(IID_ICalc);
            (void)made->SetSource(const_cast<LPOLESTR>(u"Calc"));
            (void)made->SetDescription(const_cast<LPOLESTR>(u"the calculator refused"));
            IErrorInfo* error = nullptr;
            if (SUCCEEDED(made->QueryInterface(IID_IErrorInfo, reinterpret_cast<void**>(&error)))) {
                SetErrorInfo(0, error);
                error->Release();
            }
            made->Release();
        }
        return HRESULT(code);
    }
    STDMETHODIMP get_Count(LONG* c) override {
        *c = count;
        return S_OK;
    }
    STDMETHODIMP put_Count(LONG c) override {
        if (c < 0) return E_INVALIDARG;
        count = c;
        return S_OK;
    }
    STDMETHODIMP Echo(VARIANT value, VARIANT* echoed) override { return VariantCopy(echoed, &value); }
    STDMETHODIMP Split(BSTR text, BSTR* head, SHORT* length, VARIANT_BOOL* whole) override {
        const UINT n = SysStringLen(text);
        *head = SysAllocStringLen(text, n < 3 ? n : 3);
        *length = SHORT(n);
        *whole = n <= 3 ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
    }
    STDMETHODIMP Scale(DOUBLE factor, FLOAT offset, DOUBLE* scaled) override {
        *scaled = factor * 2.0 + offset;
        return S_OK;
    }
    STDMETHODIMP Compare(BSTR first, BSTR second, LONG* order) override {
        const std::u16string a(first ? first : u""), b(second ? second : u"");
        *order = a < b ? -1 : a == b ? 0 : 1;
        return S_OK;
    }
    STDMETHODIMP Caller(BSTR* account, LONG* process) override {
        *account = nullptr;
        *process = 0;
        IServerSecurity* context = nullptr;
        HRESULT hr = CoGetCallContext(IID_IServerSecurity, reinterpret_cast<void**>(&context));
        if (FAILED(hr)) return hr;
        void* privs = nullptr;
        hr = context->QueryBlanket(nullptr, nullptr, nullptr, nullptr, nullptr, &privs, nullptr);
        context->Release();
        if (FAILED(hr)) return hr;
        ULONG pid = 0;
        if (I_RpcBindingInqLocalClientPID(nullptr, &pid) != 0) return E_FAIL;
        *account = SysAllocString(static_cast<const OLECHAR*>(privs));
        *process = LONG(pid);
        return S_OK;
    }
    STDMETHODIMP CallerElevated(VARIANT_BOOL* administrator) override {
        *administrator = VARIANT_FALSE;
        HRESULT hr = CoImpersonateClient();
        if (FAILED(hr)) return hr;
        hr = Elevated(administrator);
        const HRESULT reverted = CoRevertToSelf();
        return FAILED(hr) ? hr : reverted;
    }
    STDMETHODIMP Elevated(VARIANT_BOOL* administrator) override {
        SID_IDENTIFIER_AUTHORITY nt = SECURITY_NT_AUTHORITY;
        PSID admins = nullptr;
        if (!AllocateAndInitializeSid(&nt, 2, SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_ADMINS, 0, 0, 0, 0, 0, 0,
                                      &admins))
            return E_FAIL;
        BOOL member = FALSE;
        CheckTokenMembership(nullptr, admins, &member);
        FreeSid(admins);
        *administrator = member ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
    }
};

OBJECT_ENTRY_AUTO(CLSID_Calc, CCalc)

class CCalcModule : public CAtlDllModuleT<CCalcModule> {
public:
    DECLARE_LIBID(LIBID_CalcLib)
    DECLARE_REGISTRY_APPID_RESOURCEID(101, "{9A2B6C11-3D4E-4F50-8A61-7B8C9DAEBFC0}")
};
CCalcModule _AtlModule;

}  // namespace

extern "C" __declspec(dllexport) HRESULT ComTestCalc_Create(ICalc** out) {
    CComObject<CCalc>* calc = nullptr;
    const HRESULT hr = CComObject<CCalc>::CreateInstance(&calc);
    if (FAILED(hr)) return hr;
    return calc->QueryInterface(IID_ICalc, reinterpret_cast<void**>(out));
}

extern "C" __declspec(dllexport) HRESULT STDMETHODCALLTYPE DllGetClassObject(REFCLSID rclsid, REFIID riid, LPVOID* ppv) {
    return _AtlModule.DllGetClassObject(rclsid, riid, ppv);
}
extern "C" __declspec(dllexport) HRESULT STDMETHODCALLTYPE DllCanUnloadNow() { return _AtlModule.DllCanUnloadNow(); }

// Runs one of the module's registry scripts with the module's replacements (%APPID% among them).
extern "C" __declspec(dllexport) HRESULT ComTestCalc_Registry(UINT resource, BOOL doRegister) {
    return _AtlModule.UpdateRegistryFromResource(resource, doRegister);
}

// The module's own registration, as regsvr32 runs it: the AppID's and the class's scripts and
// the type library.
extern "C" __declspec(dllexport) HRESULT STDMETHODCALLTYPE DllRegisterServer() { return _AtlModule.DllRegisterServer(); }
extern "C" __declspec(dllexport) HRESULT STDMETHODCALLTYPE DllUnregisterServer() {
    return _AtlModule.DllUnregisterServer();
}

// What regsvr32 /i passed, kept where the tests read it.
extern "C" __declspec(dllexport) HRESULT STDMETHODCALLTYPE DllInstall(BOOL install, LPCWSTR cmdLine) {
    const std::u16string text = std::u16string(install ? u"install:" : u"uninstall:") + (cmdLine ? cmdLine : u"");
    HKEY key = nullptr;
    LSTATUS rc = RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\Corvane\\ComTestCalc", 0, nullptr, 0, KEY_WRITE,
                                 nullptr, &key, nullptr);
    if (rc == ERROR_SUCCESS) {
        rc = RegSetValueExW(key, u"Installed", 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                            DWORD((text.size() + 1) * sizeof(WCHAR)));
        RegCloseKey(key);
    }
    return HRESULT_FROM_WIN32(rc);
}
