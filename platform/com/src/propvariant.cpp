// Property values: clearing and copying what a PROPVARIANT owns, by its kind.
#include <objbase.h>
#include <propidl.h>

#include <cstring>

namespace {

bool known(VARTYPE vt) {
    switch (vt) {
    case VT_EMPTY: case VT_NULL: case VT_I2: case VT_I4: case VT_UI2: case VT_UI4: case VT_BSTR:
    case VT_LPWSTR: case VT_CLSID: case VT_VECTOR | VT_I4: case VT_VECTOR | VT_UI4:
    case VT_VECTOR | VT_CLSID: case VT_VECTOR | VT_BSTR:
        return true;
    default:
        return false;
    }
}

template <class T>
bool copyArray(T*& to, const T* from, ULONG count) {
    to = nullptr;
    if (!count) return true;
    to = static_cast<T*>(CoTaskMemAlloc(sizeof(T) * count));
    if (!to) return false;
    std::memcpy(to, from, sizeof(T) * count);
    return true;
}

}  // namespace

extern "C" HRESULT WINAPI PropVariantClear(PROPVARIANT* p) {
    if (!p) return S_OK;
    if (!known(p->vt)) return DISP_E_BADVARTYPE;
    switch (p->vt) {
    case VT_BSTR: SysFreeString(p->bstrVal); break;
    case VT_LPWSTR: CoTaskMemFree(p->pwszVal); break;
    case VT_CLSID: CoTaskMemFree(p->puuid); break;
    case VT_VECTOR | VT_I4: CoTaskMemFree(p->cal.pElems); break;
    case VT_VECTOR | VT_UI4: CoTaskMemFree(p->caul.pElems); break;
    case VT_VECTOR | VT_CLSID: CoTaskMemFree(p->cauuid.pElems); break;
    case VT_VECTOR | VT_BSTR:
        for (ULONG i = 0; i < p->cabstr.cElems; ++i) SysFreeString(p->cabstr.pElems[i]);
        CoTaskMemFree(p->cabstr.pElems);
        break;
    default: break;
    }
    std::memset(p, 0, sizeof *p);
    return S_OK;
}

extern "C" HRESULT WINAPI PropVariantCopy(PROPVARIANT* to, const PROPVARIANT* from) {
    if (!to || !from) return E_INVALIDARG;
    if (!known(from->vt)) return DISP_E_BADVARTYPE;
    PROPVARIANT v = *from;
    bool ok = true;
    switch (from->vt) {
    case VT_BSTR:
        v.bstrVal = from->bstrVal ? SysAllocStringLen(from->bstrVal, SysStringLen(from->bstrVal)) : nullptr;
        ok = !from->bstrVal || v.bstrVal;
        break;
    case VT_LPWSTR: {
        size_t n = 0;
        while (from->pwszVal && from->pwszVal[n]) ++n;
        ok = !from->pwszVal || copyArray(v.pwszVal, from->pwszVal, ULONG(n + 1));
        break;
    }
    case VT_CLSID: ok = !from->puuid || copyArray(v.puuid, from->puuid, 1); break;
    case VT_VECTOR | VT_I4: ok = copyArray(v.cal.pElems, from->cal.pElems, from->cal.cElems); break;
    case VT_VECTOR | VT_UI4: ok = copyArray(v.caul.pElems, from->caul.pElems, from->caul.cElems); break;
    case VT_VECTOR | VT_CLSID: ok = copyArray(v.cauuid.pElems, from->cauuid.pElems, from->cauuid.cElems); break;
    case VT_VECTOR | VT_BSTR: {
        ok = copyArray(v.cabstr.pElems, from->cabstr.pElems, from->cabstr.cElems);
        for (ULONG i = 0; ok && i < from->cabstr.cElems; ++i) {
            const BSTR s = from->cabstr.pElems[i];
            v.cabstr.pElems[i] = s ? SysAllocStringLen(s, SysStringLen(s)) : nullptr;
            if (s && !v.cabstr.pElems[i]) {
                for (ULONG j = 0; j < i; ++j) SysFreeString(v.cabstr.pElems[j]);
                CoTaskMemFree(v.cabstr.pElems);
                ok = false;
            }
        }
        break;
    }
    default: break;
    }
    if (!ok) return E_OUTOFMEMORY;
    *to = v;
    return S_OK;
}
