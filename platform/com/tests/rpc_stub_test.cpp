// The server's half of a call across processes, on the calculator: call frames served through
// the interface's description and their answers read back as the member gave them, its failure
// with its error information; a frame the description does not take calls nothing and the
// object serves the next one.
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "com_test_calc.h"
#include "rpc_stub.h"
#include "typelib_description.h"

namespace {

using namespace m714e::rpc;
namespace tl = m714e::typelib;

class Stub : public ::testing::Test {
protected:
    void SetUp() override {
        std::ifstream in(COM_TEST_CALC_TLB, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        std::string why;
        ASSERT_TRUE(tl::read(text.str(), lib_, why)) << why;
        ASSERT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), S_OK);
        module_ = LoadLibraryW(u"com_test_calc.dll");
        ASSERT_NE(module_, nullptr);
        auto create = reinterpret_cast<HRESULT (*)(ICalc**)>(
            reinterpret_cast<void*>(GetProcAddress(module_, "ComTestCalc_Create")));
        ASSERT_NE(create, nullptr);
        ASSERT_EQ(create(&calc_), S_OK);
    }
    void TearDown() override {
        if (calc_) calc_->Release();
        if (module_) FreeLibrary(module_);
        CoUninitialize();
    }
    const tl::Method& method(const char* name, uint16_t invkind = 1) {
        for (const tl::Method& m : lib_.interfaces[0].methods)
            if (m.name == name && m.invkind == invkind) return m;
        ADD_FAILURE() << name;
        return lib_.interfaces[0].methods[0];
    }
    // Serves the call written by `w` to the method; its answer read into `a`.
    HRESULT serve(const tl::Method& m, const Writer& w, Answer& a) {
        const std::vector<uint8_t> frame = w.frame({1, IID_ICalc, m.slot, Kind::Call});
        Header h;
        const uint8_t* body = nullptr;
        size_t size = 0;
        HRESULT hr = readHeader(frame.data(), frame.size(), h, &body, &size);
        if (FAILED(hr)) return hr;
        Writer answer;
        hr = serveCall(lib_, static_cast<ICalc*>(calc_), h, body, size, answer);
        if (FAILED(hr)) return hr;
        return readAnswer(m, answer.bytes().data(), answer.bytes().size(), a);
    }

    tl::Library lib_;
    HMODULE module_ = nullptr;
    ICalc* calc_ = nullptr;
};

TEST_F(Stub, CallsCrossAndAnswerAsInProcess) {
    {
        Writer w;
        BSTR user = SysAllocString(u"user "), secret = SysAllocString(u"s3cret");
        w.bstr(user);
        w.bstr(secret);
        SysFreeString(user);
        SysFreeString(secret);
        Answer a;
        ASSERT_EQ(serve(method("Join"), w, a), S_OK);
        EXPECT_EQ(a.result, S_OK);
        ASSERT_EQ(a.outs.size(), 1u);
        EXPECT_EQ(std::u16string(a.outs[0].bstrVal), u"user s3cret");
        EXPECT_FALSE(a.hasError);
    }
    {
        Writer w;  // a property put, then get
        w.i32(9);
        Answer put, got;
        ASSERT_EQ(serve(method("Count", 4), w, put), S_OK);
        EXPECT_EQ(put.result, S_OK);
        ASSERT_EQ(serve(method("Count", 2), Writer(), got), S_OK);
        EXPECT_EQ(got.outs[0].lVal, 9);
    }
    {
        Writer w;  // out values by reference beside the result
        BSTR text = SysAllocString(u"abcdef");
        w.bstr(text);
        SysFreeString(text);
        Answer a;
        ASSERT_EQ(serve(method("Split"), w, a), S_OK);
        ASSERT_EQ(a.outs.size(), 3u);
        EXPECT_EQ(std::u16string(a.outs[0].bstrVal), u"abc");
        EXPECT_EQ(a.outs[1].iVal, 6);
        EXPECT_EQ(a.outs[2].boolVal, VARIANT_FALSE);
    }
    {
        Writer w;  // a VARIANT goes and comes back as it was
        VARIANT v;
        VariantInit(&v);
        v.vt = VT_R8;
        v.dblVal = 0.25;
        w.variant(v);
        Answer a;
        ASSERT_EQ(serve(method("Echo"), w, a), S_OK);
        EXPECT_EQ(a.outs[0].vt, VT_R8);
        EXPECT_EQ(a.outs[0].dblVal, 0.25);
    }
}

TEST_F(Stub, FailureComesBackWithItsErrorAndBadFramesCallNothing) {
    Writer w;
    w.i32(LONG(E_ACCESSDENIED));
    Answer a;
    ASSERT_EQ(serve(method("Fail"), w, a), S_OK);
    EXPECT_EQ(a.result, E_ACCESSDENIED);
    ASSERT_TRUE(a.hasError);
    EXPECT_EQ(std::u16string(a.description), u"the calculator refused");
    EXPECT_EQ(std::u16string(a.source), u"Calc");
    // Too few values, too many, an unknown slot: refused, and the object serves the next call.
    Writer shortCall, longCall;
    shortCall.i32(1);
    longCall.i32(1);
    longCall.i32(2);
    longCall.i32(3);
    Answer refused;
    EXPECT_EQ(serve(method("Add"), shortCall, refused), RPC_E_INVALID_DATA);
    EXPECT_EQ(serve(method("Add"), longCall, refused), RPC_E_INVALID_DATA);
    tl::Method unknown = method("Add");
    unknown.slot = 99;
    EXPECT_EQ(serve(unknown, Writer(), refused), RPC_E_INVALID_DATA);
    Writer good;
    good.i32(40);
    good.i32(2);
    Answer sum;
    ASSERT_EQ(serve(method("Add"), good, sum), S_OK);
    EXPECT_EQ(sum.outs[0].lVal, 42);
}

}  // namespace

namespace {

// Across a socket: a server thread serves the calculator, the client calls through the
// channel; a frame of nonsense closes its connection alone, and a gone server answers at once.
TEST_F(Stub, CallsCrossTheSocketAndAGoneServerAnswersAtOnce) {
    auto connection = [&](int& client) {
        int fds[2];
        EXPECT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds), 0);
        client = fds[0];
        std::vector<ServedObject> objects{{1, IID_ICalc, static_cast<ICalc*>(calc_)}};
        return std::thread(serveConnection, fds[1], std::cref(lib_), objects, 5000);
    };
    int client = -1;
    std::thread server = connection(client);
    Writer args;
    args.i32(40);
    args.i32(2);
    {
        Answer a;
        ASSERT_EQ(callRemote(client, 1, IID_ICalc, method("Add"), args, a, 5000), S_OK);
        EXPECT_EQ(a.outs[0].lVal, 42);
    }
    {
        Answer a;  // an object the server does not serve: refused, and the connection ends
        EXPECT_EQ(callRemote(client, 2, IID_ICalc, method("Add"), args, a, 5000), RPC_E_INVALID_DATA);
    }
    server.join();
    {
        Answer a;
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(callRemote(client, 1, IID_ICalc, method("Add"), args, a, 60000), RPC_E_DISCONNECTED);
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    }
    ::close(client);
    // The object stands: a new connection is served.
    server = connection(client);
    {
        Answer a;
        ASSERT_EQ(callRemote(client, 1, IID_ICalc, method("Add"), args, a, 5000), S_OK);
        EXPECT_EQ(a.outs[0].lVal, 42);
    }
    ::close(client);
    server.join();
}

}  // namespace
