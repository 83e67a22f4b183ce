// The frames calls cross in: writing and reading them, and reading a call by its description.
#include "rpc_frame.h"

#include <cstring>

namespace m714e::rpc {

namespace tl = m714e::typelib;

namespace {

void wipe(void* p, size_t n) {
    volatile uint8_t* b = static_cast<volatile uint8_t*>(p);
    for (size_t i = 0; i < n; ++i) b[i] = 0;
}

bool sameIid(const tl::Guid& g, const GUID& iid) {
    return g.data1 == iid.Data1 && g.data2 == iid.Data2 && g.data3 == iid.Data3 &&
           std::memcmp(g.data4, iid.Data4, 8) == 0;
}

// The automation types a VARIANT crosses with.
bool crosses(VARTYPE vt) {
    switch (vt) {
        case VT_EMPTY: case VT_NULL: case VT_I2: case VT_I4: case VT_R4: case VT_R8: case VT_BSTR:
        case VT_ERROR: case VT_BOOL: case VT_UI1: case VT_INT:
            return true;
        default:
            return false;
    }
}

}  // namespace

void wipeAndFree(BSTR s) {
    if (!s) return;
    wipe(s, SysStringLen(s) * sizeof(OLECHAR));
    SysFreeString(s);
}

void wipeAndClear(VARIANT* v) {
    if (!v) return;
    if (v->vt == VT_BSTR) {
        wipeAndFree(v->bstrVal);
        v->bstrVal = nullptr;
        v->vt = VT_EMPTY;
        return;
    }
    VariantClear(v);
}

Writer::~Writer() { wipe(bytes_.data(), bytes_.size()); }

void Writer::put(const void* p, size_t n) {
    // Grown by hand so that no copy of a text is left behind unwiped in a freed block.
    if (bytes_.size() + n > bytes_.capacity()) {
        std::vector<uint8_t> bigger;
        bigger.reserve((bytes_.size() + n) * 2 + 64);
        bigger.assign(bytes_.begin(), bytes_.end());
        wipe(bytes_.data(), bytes_.size());
        bytes_.swap(bigger);
    }
    const auto* b = static_cast<const uint8_t*>(p);
    bytes_.insert(bytes_.end(), b, b + n);
}

bool Writer::u8(uint8_t v) {
    put(&v, 1);
    return true;
}
bool Writer::i16(int16_t v) {
    put(&v, 2);
    return true;
}
bool Writer::i32(int32_t v) {
    put(&v, 4);
    return true;
}
bool Writer::u32(uint32_t v) {
    put(&v, 4);
    return true;
}
bool Writer::u64(uint64_t v) {
    put(&v, 8);
    return true;
}
bool Writer::f32(float v) {
    put(&v, 4);
    return true;
}
bool Writer::f64(double v) {
    put(&v, 8);
    return true;
}
bool Writer::bstr(BSTR s) {
    if (!s) return u32(0xFFFFFFFFu);
    const UINT n = SysStringLen(s);
    if (n > kMostText) return false;
    u32(n);
    put(s, n * sizeof(OLECHAR));
    return true;
}

bool Writer::variant(const VARIANT& v) {
    if (!crosses(v.vt)) return false;
    i16(int16_t(v.vt));
    switch (v.vt) {
        case VT_I2: case VT_BOOL: return i16(v.iVal);
        case VT_I4: case VT_ERROR: case VT_INT: return i32(v.lVal);
        case VT_R4: return f32(v.fltVal);
        case VT_R8: return f64(v.dblVal);
        case VT_BSTR: return bstr(v.bstrVal);
        case VT_UI1: return u8(v.bVal);
        default: return true;  // empty, null: the type alone
    }
}

bool Writer::value(const tl::Type& t, const VARIANT& v) {
    const VARIANT* held = &v;
    VARIANT deref;
    if (v.vt & VT_BYREF) {
        // The value behind the reference, read by the reference's own type.
        if (!v.byref) return false;
        VariantInit(&deref);
        deref.vt = VARTYPE(v.vt & ~VT_BYREF);
        switch (deref.vt) {
            case VT_I2: case VT_BOOL: deref.iVal = *static_cast<SHORT*>(v.byref); break;
            case VT_I4: case VT_INT: deref.lVal = *static_cast<LONG*>(v.byref); break;
            case VT_R4: deref.fltVal = *static_cast<FLOAT*>(v.byref); break;
            case VT_R8: deref.dblVal = *static_cast<DOUBLE*>(v.byref); break;
            case VT_UI1: deref.bVal = *static_cast<BYTE*>(v.byref); break;
            case VT_BSTR: deref.bstrVal = *static_cast<BSTR*>(v.byref); break;
            case VT_VARIANT: deref = *static_cast<VARIANT*>(v.byref); break;
            default: return false;
        }
        held = &deref;
    }
    if (t.base == tl::Base::Variant) return variant(*held);
    if (held->vt != VARTYPE(t.base)) return false;
    switch (t.base) {
        case tl::Base::Short: case tl::Base::Bool: return i16(held->iVal);
        case tl::Base::Long: case tl::Base::Int: case tl::Base::Hresult: return i32(held->lVal);
        case tl::Base::Float: return f32(held->fltVal);
        case tl::Base::Double: return f64(held->dblVal);
        case tl::Base::Byte: return u8(held->bVal);
        case tl::Base::Bstr: return bstr(held->bstrVal);
        default: return false;
    }
}

std::vector<uint8_t> Writer::frame(const Header& h) const {
    std::vector<uint8_t> out(kHeaderSize + bytes_.size());
    uint8_t* p = out.data();
    const uint32_t magic = kMagic, size = uint32_t(bytes_.size());
    const uint16_t kind = uint16_t(h.kind);
    std::memcpy(p, &magic, 4);
    std::memcpy(p + 4, &size, 4);
    std::memcpy(p + 8, &h.object, 8);
    std::memcpy(p + 16, &h.iid, 16);
    std::memcpy(p + 32, &h.method, 2);
    std::memcpy(p + 34, &kind, 2);
    if (!bytes_.empty()) std::memcpy(p + kHeaderSize, bytes_.data(), bytes_.size());
    return out;
}

bool Reader::take(void* out, size_t n) {
    if (failed_ || left_ < n) {
        failed_ = true;
        std::memset(out, 0, n);
        return false;
    }
    std::memcpy(out, p_, n);
    p_ += n;
    left_ -= n;
    return true;
}

uint8_t Reader::u8() {
    uint8_t v;
    take(&v, 1);
    return v;
}
int16_t Reader::i16() {
    int16_t v;
    take(&v, 2);
    return v;
}
int32_t Reader::i32() {
    int32_t v;
    take(&v, 4);
    return v;
}
uint32_t Reader::u32() {
    uint32_t v;
    take(&v, 4);
    return v;
}
uint64_t Reader::u64() {
    uint64_t v;
    take(&v, 8);
    return v;
}
float Reader::f32() {
    float v;
    take(&v, 4);
    return v;
}
double Reader::f64() {
    double v;
    take(&v, 8);
    return v;
}

BSTR Reader::bstr() {
    const uint32_t n = u32();
    if (failed_ || n == 0xFFFFFFFFu) return nullptr;
    if (n > kMostText || size_t(n) * sizeof(OLECHAR) > left_) {
        failed_ = true;
        return nullptr;
    }
    BSTR s = SysAllocStringLen(nullptr, n);
    if (!s) {
        failed_ = true;
        return nullptr;
    }
    take(s, size_t(n) * sizeof(OLECHAR));
    return s;
}

bool Reader::variant(VARIANT* out) {
    VariantInit(out);
    const VARTYPE vt = VARTYPE(i16());
    if (failed_ || !crosses(vt)) {
        failed_ = true;
        return false;
    }
    VARIANT v;
    VariantInit(&v);
    v.vt = vt;
    switch (vt) {
        case VT_I2: case VT_BOOL: v.iVal = i16(); break;
        case VT_I4: case VT_ERROR: case VT_INT: v.lVal = i32(); break;
        case VT_R4: v.fltVal = f32(); break;
        case VT_R8: v.dblVal = f64(); break;
        case VT_UI1: v.bVal = u8(); break;
        case VT_BSTR: v.bstrVal = bstr(); break;
        default: break;
    }
    if (failed_) {
        wipeAndClear(&v);
        return false;
    }
    *out = v;
    return true;
}

bool Reader::value(const tl::Type& t, VARIANT* out) {
    VariantInit(out);
    if (t.base == tl::Base::Variant) return variant(out);
    VARIANT v;
    VariantInit(&v);
    v.vt = VARTYPE(t.base);
    switch (t.base) {
        case tl::Base::Short: case tl::Base::Bool: v.iVal = i16(); break;
        case tl::Base::Long: case tl::Base::Int: case tl::Base::Hresult: v.lVal = i32(); break;
        case tl::Base::Float: v.fltVal = f32(); break;
        case tl::Base::Double: v.dblVal = f64(); break;
        case tl::Base::Byte: v.bVal = u8(); break;
        case tl::Base::Bstr: v.bstrVal = bstr(); break;
        default: failed_ = true; break;
    }
    if (failed_) {
        wipeAndClear(&v);
        return false;
    }
    *out = v;
    return true;
}

HRESULT readHeader(const uint8_t* data, size_t size, Header& out, const uint8_t** body, size_t* bodySize) {
    if (!data || size < kHeaderSize) return RPC_E_INVALID_DATA;
    uint32_t magic = 0, declared = 0;
    uint16_t kind = 0;
    std::memcpy(&magic, data, 4);
    std::memcpy(&declared, data + 4, 4);
    if (magic != kMagic || declared > kMostBody || size - kHeaderSize != declared) return RPC_E_INVALID_DATA;
    std::memcpy(&out.object, data + 8, 8);
    std::memcpy(&out.iid, data + 16, 16);
    std::memcpy(&out.method, data + 32, 2);
    std::memcpy(&kind, data + 34, 2);
    if (kind != uint16_t(Kind::Call) && kind != uint16_t(Kind::Answer)) return RPC_E_INVALID_DATA;
    out.kind = Kind(kind);
    *body = data + kHeaderSize;
    *bodySize = declared;
    return S_OK;
}

DecodedCall::~DecodedCall() {
    for (VARIANT& v : values) wipeAndClear(&v);
}

HRESULT decodeCall(const tl::Library& lib, const Header& h, const uint8_t* body, size_t size, DecodedCall& out) {
    if (h.kind != Kind::Call) return RPC_E_INVALID_DATA;
    const tl::Interface* iface = nullptr;
    for (const tl::Interface& i : lib.interfaces)
        if (sameIid(i.iid, h.iid)) iface = &i;
    if (!iface) return RPC_E_INVALID_DATA;
    for (const tl::Method& m : iface->methods)
        if (m.slot == h.method) out.method = &m;
    if (!out.method) return RPC_E_INVALID_DATA;
    Reader r(body, size);
    out.values.reserve(out.method->params.size());
    for (const tl::Param& p : out.method->params) {
        VARIANT v;
        VariantInit(&v);
        if (p.flags & PARAMFLAG_FOUT) {
            v.vt = p.type.base == tl::Base::Variant ? VARTYPE(VT_EMPTY) : VARTYPE(p.type.base);
        } else if (!r.value(p.type, &v)) {
            return RPC_E_INVALID_DATA;
        }
        out.values.push_back(v);
    }
    return r.done() ? S_OK : RPC_E_INVALID_DATA;
}

}  // namespace m714e::rpc
