// libFuzzer entry of the stub's frame reader: the input is what a peer sent on the channel,
// read as a frame and, when it is a call, as a call of the COM tests' calculator interface by
// its description; an answer's body is read as the values an answer holds. Whatever the bytes,
// the reader refuses or takes them without reading past them, and frees what it made
// (scripts/fuzz-com-frames.sh).
#include <cstddef>
#include <cstdint>
#include <string>

#include "rpc_frame.h"
#include "typelib_description.h"

namespace {

// The calculator's interface as its type library describes it.
const m714e::typelib::Library& library() {
    static const m714e::typelib::Library lib = [] {
        const std::string text =
            "m714e-typelib 1\n"
            "library \"CalcLib\" {BF6B509B-A932-492F-A372-8ADAFE87B873} 1 2 0 \"\"\n"
            "interface \"ICalc\" {B21DA3C7-26D9-4B63-88B9-13E8FFA43C16} 4544 \"IDispatch\" "
            "{00020400-0000-0000-C000-000000000046} \"\"\n"
            "method \"Join\" 1 1 7 \"HRESULT\" \"\"\nparam \"first\" \"BSTR\" 1\nparam \"second\" \"BSTR\" 1\n"
            "param \"joined\" \"BSTR*\" 10\n"
            "method \"Add\" 2 1 8 \"HRESULT\" \"\"\nparam \"a\" \"long\" 1\nparam \"b\" \"long\" 1\n"
            "param \"sum\" \"long*\" 10\n"
            "method \"Echo\" 5 1 9 \"HRESULT\" \"\"\nparam \"value\" \"VARIANT\" 1\nparam \"echoed\" \"VARIANT*\" 10\n"
            "method \"Scale\" 7 1 10 \"HRESULT\" \"\"\nparam \"factor\" \"double\" 1\nparam \"offset\" \"float\" 1\n"
            "param \"flag\" \"VARIANT_BOOL\" 1\nparam \"small\" \"short\" 1\nparam \"b\" \"unsigned char\" 1\n"
            "end\n";
        m714e::typelib::Library l;
        std::string why;
        m714e::typelib::read(text, l, why);
        return l;
    }();
    return lib;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace m714e::rpc;
    Header h;
    const uint8_t* body = nullptr;
    size_t bodySize = 0;
    if (FAILED(readHeader(data, size, h, &body, &bodySize))) return 0;
    if (h.kind == Kind::Call) {
        DecodedCall call;
        (void)decodeCall(library(), h, body, bodySize, call);
        return 0;
    }
    // An answer: its result, then values until the body ends or one is amiss.
    Reader r(body, bodySize);
    (void)r.i32();
    while (!r.failed() && !r.done()) {
        VARIANT v;
        if (!r.variant(&v)) break;
        wipeAndClear(&v);
    }
    return 0;
}
