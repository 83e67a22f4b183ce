// The frames calls cross between processes in, and the values inside them.
//
// A frame, little-endian: "M7RP", the body's size (u32), the object's number on the channel
// (u64), the interface's id (16 bytes), the method's slot (u16), the frame's kind (u16), then
// the body. A call's body is its in values in the method's order; an answer's is the HRESULT,
// the out values in order, then the error information (a flag, then source and description).
// Values: u8, i16, i32, f32, f64 as they are; a BSTR as its length in UTF-16 units (u32,
// 0xFFFFFFFF for null) and its units; a VARIANT as its type (u16) and its value, for the
// automation types alone.
//
// Plain C++ over the layer's own BSTR and VARIANT: the stub's reader takes arbitrary bytes from
// a peer, so everything read is checked against what is left before it is used.
#pragma once

#include <objbase.h>
#include <oleauto.h>

#include <cstdint>
#include <string>
#include <vector>

#include "typelib_description.h"

#ifndef RPC_E_DISCONNECTED
#define RPC_E_DISCONNECTED ((HRESULT)0x80010108L)
#endif
#ifndef RPC_E_INVALID_DATA
#define RPC_E_INVALID_DATA ((HRESULT)0x8001000FL)
#endif

namespace m714e::rpc {

constexpr uint32_t kMagic = 0x5052374D;        // "M7RP"
constexpr size_t kHeaderSize = 4 + 4 + 8 + 16 + 2 + 2;
constexpr size_t kMostBody = 16u << 20;        // more is taken for damage, not a call
constexpr uint32_t kMostText = 1u << 22;       // UTF-16 units in one BSTR

enum class Kind : uint16_t { Call = 1, Answer = 2 };

struct Header {
    uint64_t object = 0;
    GUID iid{};
    uint16_t method = 0;
    Kind kind = Kind::Call;
};

// Frees a BSTR after wiping its characters: a text may be a password.
void wipeAndFree(BSTR s);
// Clears a VARIANT, its text wiped first.
void wipeAndClear(VARIANT* v);

class Writer {
public:
    Writer() = default;
    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;
    ~Writer();  // the bytes are wiped: they may hold a text that was a password

    bool u8(uint8_t v);
    bool i16(int16_t v);
    bool i32(int32_t v);
    bool u32(uint32_t v);
    bool u64(uint64_t v);
    bool f32(float v);
    bool f64(double v);
    bool bstr(BSTR s);
    // False for a type that does not cross.
    bool variant(const VARIANT& v);
    // A value of the described type from the VARIANT that holds it (by reference or not).
    bool value(const m714e::typelib::Type& t, const VARIANT& v);

    const std::vector<uint8_t>& bytes() const { return bytes_; }
    // The whole frame: the header before these bytes as its body.
    std::vector<uint8_t> frame(const Header& h) const;

private:
    void put(const void* p, size_t n);
    std::vector<uint8_t> bytes_;
};

class Reader {
public:
    Reader(const uint8_t* data, size_t size) : p_(data), left_(size) {}

    uint8_t u8();
    int16_t i16();
    int32_t i32();
    uint32_t u32();
    uint64_t u64();
    float f32();
    double f64();
    // A new BSTR the caller owns (null for a null text or a fault).
    BSTR bstr();
    // The value into a VARIANT the caller clears; false (and VT_EMPTY) for a fault.
    bool variant(VARIANT* out);
    // A value of the described type into a VARIANT of that type.
    bool value(const m714e::typelib::Type& t, VARIANT* out);

    bool failed() const { return failed_; }
    // Every byte read and nothing amiss.
    bool done() const { return !failed_ && left_ == 0; }

private:
    bool take(void* out, size_t n);
    const uint8_t* p_;
    size_t left_;
    bool failed_ = false;
};

// The header and where the body starts; RPC_E_INVALID_DATA for a frame that is short, whose
// size is not the one it declares, or too big.
HRESULT readHeader(const uint8_t* data, size_t size, Header& out, const uint8_t** body, size_t* bodySize);

// A call read by the interface's description: the method of the frame's slot and its values
// in the method's order, an out one as an empty VARIANT of its type to be filled.
struct DecodedCall {
    const m714e::typelib::Method* method = nullptr;
    std::vector<VARIANT> values;
    DecodedCall() = default;
    DecodedCall(const DecodedCall&) = delete;
    DecodedCall& operator=(const DecodedCall&) = delete;
    ~DecodedCall();  // the values are wiped and cleared
};

// RPC_E_INVALID_DATA for an interface the description does not hold, a slot no method has, or
// values that do not match the method's.
HRESULT decodeCall(const m714e::typelib::Library& lib, const Header& h, const uint8_t* body, size_t size,
                   DecodedCall& out);

}  // namespace m714e::rpc
