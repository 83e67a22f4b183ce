// BSTR and VARIANT: the automation strings and values, and the thread's error information.
#include <objbase.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "rpc_frame.h"

namespace {

thread_local IErrorInfo* t_errorInfo = nullptr;

}  // namespace

extern "C" BSTR WINAPI SysAllocStringLen(const OLECHAR* strIn, UINT ui) {
    // The byte count sits just before the characters, which are always terminated.
    auto* block = static_cast<uint32_t*>(std::malloc(sizeof(uint32_t) + (size_t(ui) + 1) * sizeof(OLECHAR)));
    if (block == nullptr) return nullptr;
    block[0] = ui * sizeof(OLECHAR);
    auto* text = reinterpret_cast<OLECHAR*>(block + 1);
    if (strIn != nullptr)
        std::memcpy(text, strIn, size_t(ui) * sizeof(OLECHAR));
    else
        std::memset(text, 0, size_t(ui) * sizeof(OLECHAR));
    text[ui] = 0;
    return text;
}

extern "C" BSTR WINAPI SysAllocString(const OLECHAR* psz) {
    if (psz == nullptr) return nullptr;
    UINT n = 0;
    while (psz[n] != 0) ++n;
    return SysAllocStringLen(psz, n);
}

extern "C" void WINAPI SysFreeString(BSTR bstrString) {
    if (bstrString != nullptr) std::free(reinterpret_cast<uint32_t*>(bstrString) - 1);
}

extern "C" UINT WINAPI SysStringLen(BSTR pbstr) {
    return pbstr == nullptr ? 0 : reinterpret_cast<uint32_t*>(pbstr)[-1] / sizeof(OLECHAR);
}

extern "C" void WINAPI VariantInit(VARIANTARG* pvarg) {
    std::memset(pvarg, 0, sizeof *pvarg);
    pvarg->vt = VT_EMPTY;
}

extern "C" HRESULT WINAPI VariantClear(VARIANTARG* pvarg) {
    if (pvarg == nullptr) return E_INVALIDARG;
    if (pvarg->vt == VT_BSTR) SysFreeString(pvarg->bstrVal);
    if ((pvarg->vt == VT_UNKNOWN || pvarg->vt == VT_DISPATCH) && pvarg->punkVal != nullptr)
        pvarg->punkVal->Release();
    VariantInit(pvarg);
    return S_OK;
}

extern "C" HRESULT WINAPI VariantCopy(VARIANTARG* pvargDest, const VARIANTARG* pvargSrc) {
    if (pvargDest == nullptr || pvargSrc == nullptr) return E_INVALIDARG;
    VARIANT copy = *pvargSrc;
    if (copy.vt == VT_BSTR) {
        copy.bstrVal = SysAllocStringLen(pvargSrc->bstrVal, SysStringLen(pvargSrc->bstrVal));
        if (copy.bstrVal == nullptr && pvargSrc->bstrVal != nullptr) return E_OUTOFMEMORY;
    }
    if ((copy.vt == VT_UNKNOWN || copy.vt == VT_DISPATCH) && copy.punkVal != nullptr) copy.punkVal->AddRef();
    (void)VariantClear(pvargDest);
    *pvargDest = copy;
    return S_OK;
}

namespace {

bool asInteger(const VARIANT& v, long long& out) {
    switch (v.vt) {
        case VT_I2: out = v.iVal; return true;
        case VT_I4: out = v.lVal; return true;
        case VT_INT: out = v.intVal; return true;
        case VT_UI1: out = v.bVal; return true;
        case VT_UI4: out = v.ulVal; return true;
        case VT_UINT: out = v.uintVal; return true;
        case VT_BOOL: out = v.boolVal ? -1 : 0; return true;
        default: return false;
    }
}

// A text that is a whole decimal number, blanks around it allowed, as a late-bound caller
// gives a number typed by a person.
bool textInteger(const VARIANT& v, long long& out) {
    if (v.vt != VT_BSTR || !v.bstrVal) return false;
    std::string t;
    for (const OLECHAR* c = v.bstrVal; *c; ++c) {
        if (*c > 0x7F) return false;
        t += char(*c);
    }
    const size_t a = t.find_first_not_of(" \t"), b = t.find_last_not_of(" \t");
    if (a == std::string::npos) return false;
    t = t.substr(a, b - a + 1);
    char* end = nullptr;
    errno = 0;
    out = std::strtoll(t.c_str(), &end, 10);
    return errno == 0 && end && *end == 0;
}

}  // namespace

extern "C" HRESULT WINAPI VariantChangeType(VARIANTARG* pvargDest, const VARIANTARG* pvarSrc, USHORT, VARTYPE vt) {
    if (pvargDest == nullptr || pvarSrc == nullptr) return E_INVALIDARG;
    if (pvarSrc->vt == vt) return VariantCopy(pvargDest, pvarSrc);
    VARIANT result;
    VariantInit(&result);
    long long n = 0;
    if (vt == VT_BSTR) {
        std::u16string text;
        if (pvarSrc->vt == VT_BOOL) {
            text = pvarSrc->boolVal ? u"True" : u"False";
        } else if (asInteger(*pvarSrc, n)) {
            for (char c : std::to_string(n)) text.push_back(char16_t(c));
        } else if (pvarSrc->vt == VT_EMPTY) {
        } else {
            return DISP_E_TYPEMISMATCH;
        }
        result.vt = VT_BSTR;
        result.bstrVal = SysAllocStringLen(text.data(), UINT(text.size()));
    } else if (asInteger(*pvarSrc, n) || textInteger(*pvarSrc, n) || pvarSrc->vt == VT_EMPTY) {
        result.vt = vt;
        // A value the type cannot hold is refused, not cut.
        const bool fits = vt == VT_I4 || vt == VT_INT ? n >= INT32_MIN && n <= INT32_MAX
                        : vt == VT_I2 ? n >= INT16_MIN && n <= INT16_MAX
                        : vt == VT_UI4 ? n >= 0 && n <= UINT32_MAX
                        : vt == VT_UI1 ? n >= 0 && n <= 0xFF : true;
        if (!fits) return DISP_E_OVERFLOW;
        switch (vt) {
            case VT_I4: result.lVal = LONG(n); break;
            case VT_I2: result.iVal = SHORT(n); break;
            case VT_UI1: result.bVal = BYTE(n); break;
            case VT_R8: result.dblVal = double(n); break;
            case VT_R4: result.fltVal = float(n); break;
            case VT_BOOL: result.boolVal = n ? VARIANT_TRUE : VARIANT_FALSE; break;
            case VT_UI4: result.ulVal = ULONG(n); break;
            case VT_INT: result.intVal = INT(n); break;
            default: return DISP_E_TYPEMISMATCH;
        }
    } else {
        return DISP_E_TYPEMISMATCH;
    }
    (void)VariantClear(pvargDest);
    *pvargDest = result;
    return S_OK;
}

extern "C" HRESULT WINAPI GetErrorInfo(ULONG, IErrorInfo** pperrinfo) {
    if (pperrinfo == nullptr) return E_INVALIDARG;
    *pperrinfo = t_errorInfo;
    t_errorInfo = nullptr;
    return *pperrinfo != nullptr ? S_OK : S_FALSE;
}

extern "C" HRESULT WINAPI SetErrorInfo(ULONG, IErrorInfo* perrinfo) {
    if (perrinfo != nullptr) perrinfo->AddRef();
    if (t_errorInfo != nullptr) t_errorInfo->Release();
    t_errorInfo = perrinfo;
    return S_OK;
}

namespace {

// The error information a server fills and a caller reads. Its texts may quote what the caller
// sent, so they are wiped when it goes.
struct ErrorInfo final : IErrorInfo, ICreateErrorInfo {
    ~ErrorInfo() {
        for (BSTR s : {source_, description_, helpFile_}) m714e::rpc::wipeAndFree(s);
    }
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override {
        if (!ppv) return E_POINTER;
        if (riid == IID_IUnknown || riid == IID_IErrorInfo) *ppv = static_cast<IErrorInfo*>(this);
        else if (riid == IID_ICreateErrorInfo) *ppv = static_cast<ICreateErrorInfo*>(this);
        else *ppv = nullptr;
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
    STDMETHODIMP GetGUID(GUID* g) override { return g ? (*g = guid_, S_OK) : E_POINTER; }
    STDMETHODIMP GetSource(BSTR* s) override { return copy(source_, s); }
    STDMETHODIMP GetDescription(BSTR* s) override { return copy(description_, s); }
    STDMETHODIMP GetHelpFile(BSTR* s) override { return copy(helpFile_, s); }
    STDMETHODIMP GetHelpContext(DWORD* c) override { return c ? (*c = context_, S_OK) : E_POINTER; }
    STDMETHODIMP SetGUID(REFGUID g) override {
        guid_ = g;
        return S_OK;
    }
    STDMETHODIMP SetSource(LPOLESTR s) override { return take(source_, s); }
    STDMETHODIMP SetDescription(LPOLESTR s) override { return take(description_, s); }
    STDMETHODIMP SetHelpFile(LPOLESTR s) override { return take(helpFile_, s); }
    STDMETHODIMP SetHelpContext(DWORD c) override {
        context_ = c;
        return S_OK;
    }

private:
    static HRESULT copy(BSTR from, BSTR* to) {
        if (!to) return E_POINTER;
        *to = from ? SysAllocStringLen(from, SysStringLen(from)) : nullptr;
        return from && !*to ? E_OUTOFMEMORY : S_OK;
    }
    static HRESULT take(BSTR& field, LPOLESTR text) {
        BSTR made = text ? SysAllocString(text) : nullptr;
        if (text && !made) return E_OUTOFMEMORY;
        m714e::rpc::wipeAndFree(field);
        field = made;
        return S_OK;
    }
    std::atomic<ULONG> refs_{1};
    GUID guid_{};
    BSTR source_ = nullptr, description_ = nullptr, helpFile_ = nullptr;
    DWORD context_ = 0;
};

}  // namespace

extern "C" HRESULT WINAPI CreateErrorInfo(ICreateErrorInfo** pperrinfo) {
    if (!pperrinfo) return E_INVALIDARG;
    auto* made = new (std::nothrow) ErrorInfo;
    *pperrinfo = made ? static_cast<ICreateErrorInfo*>(made) : nullptr;
    return made ? S_OK : E_OUTOFMEMORY;
}
