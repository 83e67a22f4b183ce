// Serving a call frame through the member's description, and reading its answer.
#include "rpc_stub.h"

#include <cstring>

#include <unistd.h>

#include "rpc_channel.h"
#include "typelib_internal.h"

namespace m714e::rpc {

namespace tl = m714e::typelib;

namespace {

// Where a by-reference argument keeps the member's out value of that type.
void* storageOf(VARIANT& v, tl::Base b) {
    switch (b) {
        case tl::Base::Bstr: return &v.bstrVal;
        case tl::Base::Short: case tl::Base::Bool: return &v.iVal;
        case tl::Base::Long: case tl::Base::Int: return &v.lVal;
        case tl::Base::Float: return &v.fltVal;
        case tl::Base::Double: return &v.dblVal;
        case tl::Base::Byte: return &v.bVal;
        case tl::Base::Variant: return &v;
        default: return nullptr;
    }
}

}  // namespace

Answer::~Answer() {
    for (VARIANT& v : outs) wipeAndClear(&v);
    wipeAndFree(source);
    wipeAndFree(description);
}

HRESULT serveCall(const tl::Library& lib, void* object, const Header& h, const uint8_t* body, size_t size,
                  Writer& answer) {
    DecodedCall call;
    HRESULT hr = decodeCall(lib, h, body, size, call);
    if (FAILED(hr)) return hr;
    const tl::Method& m = *call.method;
    const size_t n = m.params.size();
    const bool hasRetval = n > 0 && (m.params.back().flags & PARAMFLAG_FRETVAL);
    const size_t given = n - (hasRetval ? 1 : 0);
    // The late-bound call's arguments, last first; an out one by reference into its value.
    std::vector<VARIANT> args(given);
    for (size_t i = 0; i < given; ++i) {
        VARIANT& a = args[given - 1 - i];
        VariantInit(&a);
        if (m.params[i].flags & PARAMFLAG_FOUT) {
            const tl::Base b = m.params[i].type.base;
            a.vt = VARTYPE(VT_BYREF | (b == tl::Base::Variant ? VT_VARIANT : VARTYPE(b)));
            a.byref = storageOf(call.values[i], b);
            if (b == tl::Base::Variant) VariantInit(&call.values[i]);
        } else {
            a = call.values[i];  // shallow: the decoded value stays the owner
        }
    }
    DISPID put = DISPID_PROPERTYPUT;
    const bool isPut = m.invkind & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF);
    DISPPARAMS params{args.data(), isPut ? &put : nullptr, UINT(given), isPut ? 1u : 0u};
    VARIANT result;
    VariantInit(&result);
    EXCEPINFO info;
    std::memset(&info, 0, sizeof info);
    UINT argErr = 0;
    hr = m714e::com::invokeMember(object, m, WORD(m.invkind), &params, hasRetval ? &result : nullptr, &info, &argErr);
    const bool excepted = hr == DISP_E_EXCEPTION;
    const HRESULT memberResult = excepted ? info.scode : hr;
    bool whole = answer.i32(memberResult);
    for (size_t i = 0; i < n; ++i) {
        if (!(m.params[i].flags & PARAMFLAG_FOUT)) continue;
        const bool isRetval = m.params[i].flags & PARAMFLAG_FRETVAL;
        VARIANT& v = isRetval ? result : call.values[i];
        // A failing member's out values are its own affair: what it left is sent as it is, of its type.
        if (m.params[i].type.base != tl::Base::Variant && v.vt != VARTYPE(m.params[i].type.base)) {
            wipeAndClear(&v);
            v.vt = VARTYPE(m.params[i].type.base);
        }
        whole = whole && answer.value(m.params[i].type, v);
    }
    whole = whole && answer.u8(excepted ? 1 : 0);
    if (excepted) {
        whole = whole && answer.bstr(info.bstrSource) && answer.bstr(info.bstrDescription);
        wipeAndFree(info.bstrSource);
        wipeAndFree(info.bstrDescription);
        SysFreeString(info.bstrHelpFile);
    }
    wipeAndClear(&result);
    return whole ? S_OK : RPC_E_INVALID_DATA;
}

HRESULT readAnswer(const tl::Method& m, const uint8_t* body, size_t size, Answer& out) {
    Reader r(body, size);
    out.result = HRESULT(r.i32());
    // The server refused the call itself (a frame it does not take, a caller it does not admit):
    // its result alone.
    if (size == 4 && FAILED(out.result)) return out.result;
    for (const tl::Param& p : m.params) {
        if (!(p.flags & PARAMFLAG_FOUT)) continue;
        VARIANT v;
        if (!r.value(p.type, &v)) return RPC_E_INVALID_DATA;
        out.outs.push_back(v);
    }
    out.hasError = r.u8() != 0;
    if (out.hasError) {
        out.source = r.bstr();
        out.description = r.bstr();
    }
    return r.done() ? S_OK : RPC_E_INVALID_DATA;
}

void serveConnection(int fd, const tl::Library& lib, const std::vector<ServedObject>& objects, int idleMs) {
    for (;;) {
        Bytes frame;
        if (FAILED(receiveFrame(fd, frame, idleMs))) break;
        Header h;
        const uint8_t* body = nullptr;
        size_t size = 0;
        HRESULT hr = readHeader(frame.data.data(), frame.data.size(), h, &body, &size);
        const ServedObject* target = nullptr;
        if (SUCCEEDED(hr))
            for (const ServedObject& o : objects)
                if (o.id == h.object && o.iid == h.iid) target = &o;
        Writer answer;
        hr = target ? serveCall(lib, target->face, h, body, size, answer) : RPC_E_INVALID_DATA;
        if (FAILED(hr)) {
            Writer refusal;
            refusal.i32(RPC_E_INVALID_DATA);
            Header back = h;
            back.kind = Kind::Answer;
            (void)sendFrame(fd, refusal.frame(back));
            break;
        }
        Header back = h;
        back.kind = Kind::Answer;
        if (FAILED(sendFrame(fd, answer.frame(back)))) break;
    }
    ::close(fd);
}

HRESULT callRemote(int fd, uint64_t object, REFIID iid, const tl::Method& m, const Writer& args, Answer& out,
                   int timeoutMs) {
    const Header call{object, iid, m.slot, Kind::Call};
    HRESULT hr = sendFrame(fd, args.frame(call));
    if (FAILED(hr)) return hr;
    Bytes frame;
    hr = receiveFrame(fd, frame, timeoutMs);
    if (FAILED(hr)) return hr;
    Header h;
    const uint8_t* body = nullptr;
    size_t size = 0;
    hr = readHeader(frame.data.data(), frame.data.size(), h, &body, &size);
    if (FAILED(hr)) return hr;
    if (h.kind != Kind::Answer || h.object != object || h.iid != iid || h.method != m.slot) return RPC_E_INVALID_DATA;
    return readAnswer(m, body, size, out);
}

}  // namespace m714e::rpc
