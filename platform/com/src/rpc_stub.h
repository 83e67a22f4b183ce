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

// An object the server's end of a connection serves: its number there, the interface and the
// object's face of it.
struct ServedObject {
    uint64_t id;
    GUID iid;
    void* face;
};

// Answers the connection's calls one after another until the peer goes, says nothing for
// idleMs, or sends a frame that is no call of a served object; that one is answered
// RPC_E_INVALID_DATA and the connection closed. The objects are not touched by a refused
// frame. The socket is closed on return.
void serveConnection(int fd, const m714e::typelib::Library& lib, const std::vector<ServedObject>& objects, int idleMs);

// The client's half: the call sent, its answer awaited at most timeoutMs and read.
// RPC_E_DISCONNECTED when the server has gone (at once), RPC_E_TIMEOUT when it said nothing,
// RPC_E_INVALID_DATA when its answer is no answer of the call (or it refused the call).
HRESULT callRemote(int fd, uint64_t object, REFIID iid, const m714e::typelib::Method& m, const Writer& args,
                   Answer& out, int timeoutMs);

}  // namespace m714e::rpc
