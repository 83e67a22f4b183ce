// The server's half of a call: a call frame read by the interface's description, the object's
// member called with its values, and the answer written: the member's HRESULT, its out values
// in order, and the error information it left.
#pragma once

#include "rpc_frame.h"

namespace m714e::rpc {

// `object` is the object's face of the frame's interface. RPC_E_INVALID_DATA for a frame the
// description does not take (nothing is called); otherwise S_OK, with the answer's body in
// `answer` whatever the member answered.
HRESULT serveCall(const m714e::typelib::Library& lib, void* object, const Header& h, const uint8_t* body,
                  size_t size, Writer& answer);

// An answer's body read by the method's description: the member's HRESULT, its out values (as
// VARIANTs of their types, the caller's to clear) and its error information.
struct Answer {
    HRESULT result = E_UNEXPECTED;
    std::vector<VARIANT> outs;
    BSTR source = nullptr;
    BSTR description = nullptr;
    bool hasError = false;
    Answer() = default;
    Answer(const Answer&) = delete;
    Answer& operator=(const Answer&) = delete;
    ~Answer();
};
HRESULT readAnswer(const m714e::typelib::Method& m, const uint8_t* body, size_t size, Answer& out);

}  // namespace m714e::rpc
