// The channel's frames: values written and read back as they were, and what a peer may send
// wrong refused by the stub's reader without reading past the frame.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "rpc_frame.h"
#include "typelib_description.h"

namespace {

using namespace m714e::rpc;
namespace tl = m714e::typelib;

const GUID kCalc = {0xB21DA3C7, 0x26D9, 0x4B63, {0x88, 0xB9, 0x13, 0xE8, 0xFF, 0xA4, 0x3C, 0x16}};

const tl::Library& calcLibrary() {
    static const tl::Library lib = [] {
        tl::Library l;
        std::string why;
        const bool ok = tl::read(
            "m714e-typelib 1\n"
            "library \"CalcLib\" {BF6B509B-A932-492F-A372-8ADAFE87B873} 1 2 0 \"\"\n"
            "interface \"ICalc\" {B21DA3C7-26D9-4B63-88B9-13E8FFA43C16} 4544 \"IDispatch\" "
            "{00020400-0000-0000-C000-000000000046} \"\"\n"
            "method \"Join\" 1 1 7 \"HRESULT\" \"\"\nparam \"first\" \"BSTR\" 1\nparam \"second\" \"BSTR\" 1\n"
            "param \"joined\" \"BSTR*\" 10\n"
            "method \"Echo\" 5 1 8 \"HRESULT\" \"\"\nparam \"value\" \"VARIANT\" 1\nparam \"echoed\" \"VARIANT*\" 10\n"
            "end\n",
            l, why);
        EXPECT_TRUE(ok) << why;
        return l;
    }();
    return lib;
}

BSTR text(const char16_t* s) { return SysAllocString(s); }

std::vector<uint8_t> joinCall(BSTR a, BSTR b) {
    Writer w;
    EXPECT_TRUE(w.bstr(a));
    EXPECT_TRUE(w.bstr(b));
    return w.frame({7, kCalc, 7, Kind::Call});
}

TEST(RpcFrames, ValuesCrossAsTheyWere) {
    Writer w;
    BSTR hello = text(u"Grüße, M714e");
    BSTR empty = text(u"");
    w.bstr(hello);
    w.bstr(empty);
    w.bstr(nullptr);
    w.i32(-5);
    w.i16(-2);
    w.f64(2.5);
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_BOOL;
    v.boolVal = VARIANT_TRUE;
    EXPECT_TRUE(w.variant(v));
    v.vt = VT_UNKNOWN;
    EXPECT_FALSE(w.variant(v));  // an interface does not cross as a value
    const std::vector<uint8_t> bytes = w.bytes();
    Reader r(bytes.data(), bytes.size() - 0);
    BSTR a = r.bstr(), b = r.bstr(), c = r.bstr();
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(std::u16string(a, SysStringLen(a)), u"Grüße, M714e");
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(SysStringLen(b), 0u);
    EXPECT_EQ(c, nullptr);
    EXPECT_EQ(r.i32(), -5);
    EXPECT_EQ(r.i16(), -2);
    EXPECT_EQ(r.f64(), 2.5);
    VARIANT back;
    ASSERT_TRUE(r.variant(&back));
    EXPECT_EQ(back.vt, VT_BOOL);
    EXPECT_EQ(back.boolVal, VARIANT_TRUE);
    // The unknown type was never written: the reader stands at the end.
    EXPECT_TRUE(r.done());
    wipeAndFree(a);
    wipeAndFree(b);
    wipeAndFree(hello);
    wipeAndFree(empty);
}

TEST(RpcFrames, CallIsReadByItsDescription) {
    BSTR a = text(u"user"), b = text(u"password");
    const std::vector<uint8_t> f = joinCall(a, b);
    Header h;
    const uint8_t* body = nullptr;
    size_t size = 0;
    ASSERT_EQ(readHeader(f.data(), f.size(), h, &body, &size), S_OK);
    EXPECT_EQ(h.object, 7u);
    EXPECT_EQ(h.method, 7);
    DecodedCall call;
    ASSERT_EQ(decodeCall(calcLibrary(), h, body, size, call), S_OK);
    ASSERT_EQ(call.method->name, "Join");
    ASSERT_EQ(call.values.size(), 3u);
    EXPECT_EQ(std::u16string(call.values[1].bstrVal), u"password");
    EXPECT_EQ(call.values[2].vt, VT_BSTR);  // the out value, to be filled
    EXPECT_EQ(call.values[2].bstrVal, nullptr);
    SysFreeString(a);
    SysFreeString(b);
}

// What a peer may send wrong: each refused, nothing read past the frame.
TEST(RpcFrames, DamagedFramesAreRefused) {
    BSTR a = text(u"a"), b = text(u"b");
    const std::vector<uint8_t> good = joinCall(a, b);
    SysFreeString(a);
    SysFreeString(b);
    auto with = [&](size_t at, std::vector<uint8_t> bytes) {
        std::vector<uint8_t> f = good;
        std::memcpy(f.data() + at, bytes.data(), bytes.size());
        return f;
    };
    auto body = [&](std::vector<uint8_t> b, uint16_t method) {
        Writer w;
        for (uint8_t c : b) w.u8(c);
        return w.frame({1, kCalc, method, Kind::Call});
    };
    GUID other = kCalc;
    other.Data1 ^= 1;
    Writer w;
    const std::vector<uint8_t> unknownInterface = w.frame({1, other, 7, Kind::Call});
    struct Case {
        const char* what;
        std::vector<uint8_t> frame;
    };
    const Case cases[] = {
        {"empty", {}},
        {"cut in its header", std::vector<uint8_t>(good.begin(), good.begin() + 20)},
        {"cut in its body", std::vector<uint8_t>(good.begin(), good.end() - 1)},
        {"longer than it says", [&] { auto f = good; f.push_back(0); return f; }()},
        {"a size past everything", with(4, {0xFF, 0xFF, 0xFF, 0x7F})},
        {"no magic", with(0, {'X'})},
        {"an unknown kind", with(34, {9, 0})},
        {"an unknown interface", unknownInterface},
        {"an unknown method", with(32, {42, 0})},
        {"IUnknown's slot as a described method", with(32, {1, 0})},
        {"a text longer than the body", body({0x10, 0, 0, 0, 'a', 0}, 7)},
        {"a text of an odd byte", body({1, 0, 0, 0, 'a'}, 7)},
        {"a value left over", body({0, 0, 0, 0, 0, 0, 0, 0, 1}, 7)},
        {"a variant of a type that does not cross", body({13, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 8)},
        {"a variant with its value cut", body({3, 0, 1, 0}, 8)},
    };
    for (const Case& c : cases) {
        Header h;
        const uint8_t* b = nullptr;
        size_t size = 0;
        HRESULT hr = readHeader(c.frame.data(), c.frame.size(), h, &b, &size);
        if (SUCCEEDED(hr)) {
            DecodedCall call;
            hr = decodeCall(calcLibrary(), h, b, size, call);
        }
        EXPECT_EQ(hr, RPC_E_INVALID_DATA) << c.what;
    }
}

}  // namespace
