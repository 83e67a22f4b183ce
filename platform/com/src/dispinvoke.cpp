// Late-bound calls through a type description: the arguments of IDispatch::Invoke converted to
// the member's parameter types and the member called through the object's table of functions
// with libffi, which builds the call the member's own signature expects.
#include <objbase.h>

#include <ffi.h>

#include <cstring>
#include <vector>

#include "typelib_internal.h"

namespace tl = m714e::typelib;

namespace {

// One argument's storage, whatever its type.
union Slot {
    BSTR bstr;
    LONG l;
    SHORT s;
    BYTE b;
    FLOAT f;
    DOUBLE d;
    INT i;
    void* p;
};

ffi_type* variantType() {
    static ffi_type* elements[] = {&ffi_type_uint16, &ffi_type_uint16, &ffi_type_uint16, &ffi_type_uint16,
                                   &ffi_type_pointer, &ffi_type_pointer, nullptr};
    static ffi_type t = {0, 0, FFI_TYPE_STRUCT, elements};
    return &t;
}

ffi_type* ffiTypeOf(tl::Base b) {
    switch (b) {
        case tl::Base::Bstr: case tl::Base::Dispatch: case tl::Base::Unknown: return &ffi_type_pointer;
        case tl::Base::Long: case tl::Base::Int: case tl::Base::Hresult: return &ffi_type_sint32;
        case tl::Base::Short: case tl::Base::Bool: return &ffi_type_sint16;
        case tl::Base::Byte: return &ffi_type_uint8;
        case tl::Base::Float: return &ffi_type_float;
        case tl::Base::Double: return &ffi_type_double;
        case tl::Base::Variant: return variantType();
        default: return nullptr;
    }
}

// A value of the type from a variant (by reference too); false when it does not convert.
bool fromVariant(const VARIANT& in, tl::Base b, Slot& out, VARIANT& holder) {
    VARIANT value = in;
    if (in.vt & VT_BYREF) {
        if (!in.byref) return false;
        switch (in.vt & ~VT_BYREF) {
            case VT_I4: value.lVal = *static_cast<LONG*>(in.byref); break;
            case VT_I2: value.iVal = *static_cast<SHORT*>(in.byref); break;
            case VT_BOOL: value.boolVal = *static_cast<VARIANT_BOOL*>(in.byref); break;
            case VT_BSTR: value.bstrVal = *static_cast<BSTR*>(in.byref); break;
            case VT_R8: value.dblVal = *static_cast<DOUBLE*>(in.byref); break;
            case VT_VARIANT: value = *static_cast<VARIANT*>(in.byref); break;
            default: return false;
        }
        if ((in.vt & ~VT_BYREF) != VT_VARIANT) value.vt = VARTYPE(in.vt & ~VT_BYREF);
    }
    if (b == tl::Base::Variant) {
        holder = value;  // passed as it is, the caller's to keep
        return true;
    }
    if (VariantChangeType(&holder, &value, 0, VARTYPE(b)) != S_OK) return false;
    switch (b) {
        case tl::Base::Bstr: out.bstr = holder.bstrVal; break;
        case tl::Base::Long: out.l = holder.lVal; break;
        case tl::Base::Int: out.i = holder.intVal; break;
        case tl::Base::Short: out.s = holder.iVal; break;
        case tl::Base::Bool: out.s = holder.boolVal; break;
        case tl::Base::Byte: out.b = holder.bVal; break;
        case tl::Base::Float: out.f = holder.fltVal; break;
        case tl::Base::Double: out.d = holder.dblVal; break;
        default: return false;
    }
    return true;
}

// The out value as a variant the caller owns.
void toVariant(tl::Base b, const Slot& s, const VARIANT& variantOut, VARIANT* result) {
    VariantInit(result);
    result->vt = VARTYPE(b);
    switch (b) {
        case tl::Base::Bstr: result->bstrVal = s.bstr; break;
        case tl::Base::Long: result->lVal = s.l; break;
        case tl::Base::Int: result->intVal = s.i; break;
        case tl::Base::Short: result->iVal = s.s; break;
        case tl::Base::Bool: result->boolVal = VARIANT_BOOL(s.s); break;
        case tl::Base::Byte: result->bVal = s.b; break;
        case tl::Base::Float: result->fltVal = s.f; break;
        case tl::Base::Double: result->dblVal = s.d; break;
        case tl::Base::Variant: *result = variantOut; break;
        default: result->vt = VT_EMPTY;
    }
}

// Where a by-reference argument takes the member's out value of that type; false for a
// reference of another type.
bool storeByRef(const VARIANT& arg, tl::Base b, const Slot& s, const VARIANT& variantOut) {
    const VARTYPE want = VARTYPE(b == tl::Base::Variant ? VT_VARIANT : VARTYPE(b));
    if (!(arg.vt & VT_BYREF) || (arg.vt & ~VT_BYREF) != want || !arg.byref) return false;
    switch (b) {
        case tl::Base::Bstr: {
            BSTR* target = static_cast<BSTR*>(arg.byref);
            SysFreeString(*target);
            *target = s.bstr;
            break;
        }
        case tl::Base::Long: *static_cast<LONG*>(arg.byref) = s.l; break;
        case tl::Base::Int: *static_cast<INT*>(arg.byref) = s.i; break;
        case tl::Base::Short: case tl::Base::Bool: *static_cast<SHORT*>(arg.byref) = s.s; break;
        case tl::Base::Byte: *static_cast<BYTE*>(arg.byref) = s.b; break;
        case tl::Base::Float: *static_cast<FLOAT*>(arg.byref) = s.f; break;
        case tl::Base::Double: *static_cast<DOUBLE*>(arg.byref) = s.d; break;
        case tl::Base::Variant: {
            VARIANT* target = static_cast<VARIANT*>(arg.byref);
            VariantClear(target);
            *target = variantOut;
            break;
        }
        default: return false;
    }
    return true;
}

void fillException(HRESULT hr, EXCEPINFO* info) {
    if (!info) return;
    std::memset(info, 0, sizeof *info);
    info->scode = hr;
    IErrorInfo* error = nullptr;
    if (GetErrorInfo(0, &error) == S_OK && error) {
        error->GetSource(&info->bstrSource);
        error->GetDescription(&info->bstrDescription);
        error->GetHelpFile(&info->bstrHelpFile);
        error->GetHelpContext(&info->dwHelpContext);
        SetErrorInfo(0, error);  // still the thread's for a caller that asks
        error->Release();
    }
}

}  // namespace

namespace m714e::com {

HRESULT invokeMember(void* instance, const tl::Method& m, WORD flags, DISPPARAMS* params, VARIANT* result,
                     EXCEPINFO* info, UINT* argErr) {
    DISPPARAMS none{nullptr, nullptr, 0, 0};
    if (!params) params = &none;
    const bool put = flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF);
    if (params->cNamedArgs > 1 || (params->cNamedArgs == 1 && (!put || !params->rgdispidNamedArgs ||
                                                               params->rgdispidNamedArgs[0] != DISPID_PROPERTYPUT)))
        return DISP_E_NONAMEDARGS;
    const size_t n = m.params.size();
    const bool hasRetval = n > 0 && (m.params.back().flags & PARAMFLAG_FRETVAL);
    const size_t given = n - (hasRetval ? 1 : 0);
    if (params->cArgs != given) return DISP_E_BADPARAMCOUNT;
    if (given && !params->rgvarg) return E_INVALIDARG;

    std::vector<Slot> slots(n);
    std::vector<VARIANT> holders(n), variantOuts(n);
    std::vector<ffi_type*> types(n + 1);
    std::vector<void*> values(n + 1);
    std::vector<void*> pointers(n);
    for (auto& h : holders) VariantInit(&h);
    for (auto& v : variantOuts) VariantInit(&v);
    auto cleanup = [&] {
        for (size_t i = 0; i < n; ++i)
            if (!(m.params[i].flags & PARAMFLAG_FOUT) && m.params[i].type.base != tl::Base::Variant)
                VariantClear(&holders[i]);  // the converted copies of in values
    };
    types[0] = &ffi_type_pointer;
    values[0] = &instance;
    for (size_t i = 0; i < n; ++i) {
        const tl::Param& p = m.params[i];
        ffi_type* t = ffiTypeOf(p.type.base);
        if (!t) {
            cleanup();
            return DISP_E_BADVARTYPE;
        }
        if (p.flags & PARAMFLAG_FOUT) {
            slots[i].p = nullptr;
            std::memset(&slots[i], 0, sizeof(Slot));
            pointers[i] = p.type.base == tl::Base::Variant ? static_cast<void*>(&variantOuts[i]) : static_cast<void*>(&slots[i]);
            types[i + 1] = &ffi_type_pointer;
            values[i + 1] = &pointers[i];
            if (!(p.flags & PARAMFLAG_FRETVAL)) {
                const VARIANT& arg = params->rgvarg[params->cArgs - 1 - i];
                if (!(arg.vt & VT_BYREF)) {
                    if (argErr) *argErr = UINT(params->cArgs - 1 - i);
                    cleanup();
                    return DISP_E_TYPEMISMATCH;
                }
            }
            continue;
        }
        const VARIANT& arg = params->rgvarg[params->cArgs - 1 - i];
        if (!fromVariant(arg, p.type.base, slots[i], holders[i])) {
            if (argErr) *argErr = UINT(params->cArgs - 1 - i);
            cleanup();
            return DISP_E_TYPEMISMATCH;
        }
        types[i + 1] = t;
        values[i + 1] = p.type.base == tl::Base::Variant ? static_cast<void*>(&holders[i]) : static_cast<void*>(&slots[i]);
    }
    ffi_cif cif;
    if (ffi_prep_cif(&cif, FFI_DEFAULT_ABI, unsigned(n + 1), &ffi_type_sint32, types.data()) != FFI_OK) {
        cleanup();
        return E_UNEXPECTED;
    }
    void** table = *static_cast<void***>(instance);
    ffi_arg returned = 0;
    ffi_call(&cif, FFI_FN(table[m.slot]), &returned, values.data());
    const HRESULT hr = HRESULT(int32_t(returned));
    cleanup();
    // The member's out values go where the caller asked them, also when it failed.
    for (size_t i = 0; i < n; ++i) {
        const tl::Param& p = m.params[i];
        if (!(p.flags & PARAMFLAG_FOUT)) continue;
        if (p.flags & PARAMFLAG_FRETVAL) {
            if (result) {
                toVariant(p.type.base, slots[i], variantOuts[i], result);
            } else {
                VARIANT drop;
                toVariant(p.type.base, slots[i], variantOuts[i], &drop);
                VariantClear(&drop);
            }
        } else {
            (void)storeByRef(params->rgvarg[params->cArgs - 1 - i], p.type.base, slots[i], variantOuts[i]);
        }
    }
    if (FAILED(hr)) {
        fillException(hr, info);
        return DISP_E_EXCEPTION;
    }
    return hr;
}

}  // namespace m714e::com

extern "C" HRESULT WINAPI DispInvoke(void* _this, ITypeInfo* ptinfo, DISPID dispidMember, WORD wFlags,
                                     DISPPARAMS* pparams, VARIANT* pvarResult, EXCEPINFO* pexcepinfo, UINT* puArgErr) {
    if (!ptinfo) return E_INVALIDARG;
    return ptinfo->Invoke(_this, dispidMember, wFlags, pparams, pvarResult, pexcepinfo, puArgErr);
}

extern "C" HRESULT WINAPI DispGetIDsOfNames(ITypeInfo* ptinfo, LPOLESTR* rgszNames, UINT cNames, DISPID* rgdispid) {
    if (!ptinfo) return E_INVALIDARG;
    return ptinfo->GetIDsOfNames(rgszNames, cNames, rgdispid);
}
