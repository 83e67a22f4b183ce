// The COM tests' calculator module: an object of a dual interface whose late-bound calls go
// through the type library of the module's own TYPELIB resource, and the module's registry
// scripts run through the registrar.
#include <atlbase.h>
#include <oaidl.h>
#include <winreg.h>

#include <atomic>
#include <string>

#include "com_test_calc.h"

namespace {

#ifndef COM_TEST_CALC_SCRIPT
#define COM_TEST_CALC_SCRIPT 101  // the broken build of the module registers with 102
#endif

HMODULE self() {
    HMODULE m = nullptr;
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCWSTR>(&self), &m);
    return m;
}

std::u16string selfPath() {
    WCHAR path[MAX_PATH] = {};
    GetModuleFileNameW(self(), path, MAX_PATH);
    return path;
}

// The description of ICalc, loaded once from the module itself.
ITypeInfo* calcType() {
    static ITypeInfo* type = [] {
        ITypeLib* lib = nullptr;
        ITypeInfo* info = nullptr;
        if (SUCCEEDED(LoadTypeLibEx(selfPath().c_str(), REGKIND_NONE, &lib))) {
            lib->GetTypeInfoOfGuid(IID_ICalc, &info);
            lib->Release();
        }
        return info;
    }();
    return type;
}

// An error information object whose description is the text it was made with.
struct Error final : IErrorInfo {
    explicit Error(const char16_t* text) : text_(text) {}
    std::atomic<ULONG> refs{1};
    std::u16string text_;
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override {
        *ppv = riid == IID_IUnknown || riid == IID_IErrorInfo ? this : nullptr;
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
    STDMETHODIMP GetGUID(GUID* g) override {
        *g = IID_ICalc;
        return S_OK;
    }
    STDMETHODIMP GetSource(BSTR* s) override {
        *s = SysAllocString(u"Calc");
        return S_OK;
    }
    STDMETHODIMP GetDescription(BSTR* s) override {
        *s = SysAllocString(text_.c_str());
        return S_OK;
    }
    STDMETHODIMP GetHelpFile(BSTR* s) override {
        *s = nullptr;
        return S_OK;
    }
    STDMETHODIMP GetHelpContext(DWORD* c) override {
        *c = 0;
        return S_OK;
    }
};

struct Calc final : ICalc {
    std::atomic<ULONG> refs{1};
    LONG count = 0;

    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override {
        if (!ppv) return E_POINTER;
        *ppv = riid == IID_IUnknown || riid == IID_IDispatch || riid == IID_ICalc ? this : nullptr;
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
    STDMETHODIMP GetTypeInfoCount(UINT* n) override {
        *n = 1;
        return S_OK;
    }
    STDMETHODIMP GetTypeInfo(UINT i, LCID, ITypeInfo** pp) override {
        if (i != 0) return DISP_E_BADINDEX;
        *pp = calcType();
        if (!*pp) return TYPE_E_CANTLOADLIBRARY;
        (*pp)->AddRef();
        return S_OK;
    }
    STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR* names, UINT n, LCID, DISPID* ids) override {
        return calcType() ? DispGetIDsOfNames(calcType(), names, n, ids) : TYPE_E_CANTLOADLIBRARY;
    }
    STDMETHODIMP Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result, EXCEPINFO* info,
                        UINT* argErr) override {
        if (!calcType()) return TYPE_E_CANTLOADLIBRARY;
        return DispInvoke(static_cast<ICalc*>(this), calcType(), id, flags, params, result, info, argErr);
    }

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
        Error* e = new Error(u"the calculator refused");
        SetErrorInfo(0, e);
        e->Release();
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
};

}  // namespace

extern "C" __declspec(dllexport) HRESULT ComTestCalc_Create(ICalc** out) {
    *out = new Calc;
    return S_OK;
}

// Runs one of the module's registry scripts with the module's replacements.
extern "C" __declspec(dllexport) HRESULT ComTestCalc_Registry(UINT resource, BOOL doRegister) {
    _ATL_REGMAP_ENTRY map[] = {{u"APPID", u"{9A2B6C11-3D4E-4F50-8A61-7B8C9DAEBFC0}"}, {nullptr, nullptr}};
    return AtlUpdateRegistryFromResourceD(self(), MAKEINTRESOURCEW(resource), doRegister, map, nullptr);
}

// The module's own registration, as regsvr32 runs it: the script and the type library.
extern "C" __declspec(dllexport) HRESULT STDMETHODCALLTYPE DllRegisterServer() {
    HRESULT hr = ComTestCalc_Registry(COM_TEST_CALC_SCRIPT, TRUE);
    ITypeLib* lib = nullptr;
    if (SUCCEEDED(hr)) hr = LoadTypeLibEx(selfPath().c_str(), REGKIND_REGISTER, &lib);
    if (lib) lib->Release();
    return hr;
}

extern "C" __declspec(dllexport) HRESULT STDMETHODCALLTYPE DllUnregisterServer() {
    const GUID libid = {0xBF6B509B, 0xA932, 0x492F, {0xA3, 0x72, 0x8A, 0xDA, 0xFE, 0x87, 0xB8, 0x73}};
    UnRegisterTypeLib(libid, 1, 2, 0, SYS_WIN64);
    return ComTestCalc_Registry(COM_TEST_CALC_SCRIPT, FALSE);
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
