// One call across the COM channel with two BSTR arguments and a long result (the calculator's
// Compare: its frame written, sent over a Unix socket to a server thread, served to the object
// through the interface's description, answered and read), and a bare socketpair request and
// answer of the same bytes; the two take turns in each iteration, and the counters give each
// side's time and the ratio channel/bare.
#include <benchmark/benchmark.h>

#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "rpc_channel.h"
#include "rpc_stub.h"
#include "typelib_description.h"

namespace {

using namespace m714e::rpc;
namespace tl = m714e::typelib;
using Clock = std::chrono::steady_clock;

GUID asGuid(const tl::Guid& g) {
    GUID out;
    out.Data1 = g.data1;
    out.Data2 = g.data2;
    out.Data3 = g.data3;
    std::memcpy(out.Data4, g.data4, 8);
    return out;
}

// Answers every frame with `answerSize` bytes until the peer goes.
void echoServer(int fd, size_t answerSize) {
    std::vector<uint8_t> answer(answerSize, 0x5A);
    for (;;) {
        Bytes frame;
        if (FAILED(receiveFrame(fd, frame, 10000))) break;
        std::memcpy(answer.data(), frame.data.data(), kHeaderSize < answerSize ? kHeaderSize : answerSize);
        const uint32_t body = uint32_t(answerSize - kHeaderSize);
        std::memcpy(answer.data() + 4, &body, 4);
        if (FAILED(sendFrame(fd, answer))) break;
    }
    ::close(fd);
}

void BM_CallWithTwoTextsAndALong(benchmark::State& state) {
    std::ifstream in(COM_TEST_CALC_TLB, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    tl::Library lib;
    std::string why;
    if (!tl::read(text.str(), lib, why)) {
        state.SkipWithError(("no description: " + why).c_str());
        return;
    }
    const tl::Method* compare = nullptr;
    for (const tl::Method& m : lib.interfaces[0].methods)
        if (m.name == "Compare") compare = &m;
    const GUID iid = asGuid(lib.interfaces[0].iid);
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    HMODULE module = LoadLibraryW(u"com_test_calc.dll");
    auto create = module ? reinterpret_cast<HRESULT (*)(void**)>(
                               reinterpret_cast<void*>(GetProcAddress(module, "ComTestCalc_Create")))
                         : nullptr;
    void* calc = nullptr;
    if (!compare || !create || FAILED(create(&calc))) {
        state.SkipWithError("the calculator cannot be made");
        return;
    }
    int channel[2], bare[2];
    ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, channel);
    ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, bare);
    std::thread server(serveConnection, channel[1], std::cref(lib), std::vector<ServedObject>{{1, iid, calc}}, 60000);

    BSTR first = SysAllocString(u"Corvane M714e address book");
    BSTR second = SysAllocString(u"Corvane M714e address list");
    Writer args;
    args.bstr(first);
    args.bstr(second);
    const std::vector<uint8_t> request = args.frame({1, iid, compare->slot, Kind::Call});
    // The real answer's size: result, the long, no error information.
    const size_t answerSize = kHeaderSize + 4 + 4 + 1;
    std::thread echo(echoServer, bare[1], answerSize);

    double channelNs = 0, bareNs = 0;
    for (auto _ : state) {
        const auto a = Clock::now();
        Answer answer;
        const HRESULT hr = callRemote(channel[0], 1, iid, *compare, args, answer, 10000);
        const auto b = Clock::now();
        Bytes back;
        sendFrame(bare[0], request);
        receiveFrame(bare[0], back, 10000);
        const auto c = Clock::now();
        if (FAILED(hr) || answer.outs.empty() || answer.outs[0].lVal != -1) {
            state.SkipWithError("the call did not answer");
            break;
        }
        channelNs += std::chrono::duration<double, std::nano>(b - a).count();
        bareNs += std::chrono::duration<double, std::nano>(c - b).count();
    }
    const double n = double(state.iterations() ? state.iterations() : 1);
    state.counters["channel_ns"] = channelNs / n;
    state.counters["bare_ns"] = bareNs / n;
    state.counters["ratio"] = bareNs > 0 ? channelNs / bareNs : 0;
    ::close(channel[0]);
    ::close(bare[0]);
    server.join();
    echo.join();
    SysFreeString(first);
    SysFreeString(second);
    static_cast<IUnknown*>(calc)->Release();
    FreeLibrary(module);
    CoUninitialize();
}
BENCHMARK(BM_CallWithTwoTextsAndALong);

}  // namespace

BENCHMARK_MAIN();
