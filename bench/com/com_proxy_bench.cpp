// One proxied call with two BSTR arguments and a long result (the calculator's Compare, made as
// a local server: the proxy writes its frame, the surrogate serves it to the object through the
// interface's description and answers, the proxy reads the answer), and a bare socketpair
// request and answer of the same bytes; the two take turns in each iteration, and the counters
// give each side's time and the ratio proxy/bare.
#include <benchmark/benchmark.h>

#include <sys/socket.h>
#include <unistd.h>

#include <windows.h>
#include <objbase.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>

#include "com_test_calc.h"
#include "rpc_channel.h"

namespace {

using namespace m714e::rpc;
using Clock = std::chrono::steady_clock;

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

// The bench's own machine: a host root of its own, the surrogate staged and the calculator
// registered, as an installer leaves them.
bool prepareMachine(std::string& why) {
    char folder[] = "/tmp/com-proxy-bench-XXXXXX";
    if (!::mkdtemp(folder)) return why = "no host root", false;
    ::setenv("M714E_HOST_ROOT", folder, 1);
    if (std::system((std::string("'") + M714E_INSTALL_EXE + "' dllhost >/dev/null").c_str()) != 0)
        return why = "the surrogate could not be staged", false;
    HMODULE module = LoadLibraryW(u"com_test_calc.dll");
    auto reg = module ? reinterpret_cast<HRESULT(STDMETHODCALLTYPE*)()>(
                            reinterpret_cast<void*>(GetProcAddress(module, "DllRegisterServer")))
                      : nullptr;
    if (!reg || FAILED(reg())) return why = "the calculator could not be registered", false;
    return true;
}

void BM_CallWithTwoTextsAndALong(benchmark::State& state) {
    std::string why;
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    if (!prepareMachine(why)) {
        state.SkipWithError(why.c_str());
        return;
    }
    ICalc* calc = nullptr;
    if (FAILED(CoCreateInstance(CLSID_Calc, nullptr, CLSCTX_LOCAL_SERVER, IID_ICalc, reinterpret_cast<void**>(&calc)))) {
        state.SkipWithError("the calculator cannot be made in its surrogate");
        return;
    }
    int bare[2];
    ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, bare);

    BSTR first = SysAllocString(u"Corvane M714e address book");
    BSTR second = SysAllocString(u"Corvane M714e address list");
    // The bytes the proxy sends and the surrogate answers: the two texts, then the result, the
    // long and no error information.
    Writer args;
    args.bstr(first);
    args.bstr(second);
    const std::vector<uint8_t> request = args.frame({1, IID_ICalc, 15, Kind::Call});
    const size_t answerSize = kHeaderSize + 4 + 4 + 1;
    std::thread echo(echoServer, bare[1], answerSize);

    double proxyNs = 0, bareNs = 0;
    for (auto _ : state) {
        const auto a = Clock::now();
        LONG order = 0;
        const HRESULT hr = calc->Compare(first, second, &order);
        const auto b = Clock::now();
        Bytes back;
        sendFrame(bare[0], request);
        receiveFrame(bare[0], back, 10000);
        const auto c = Clock::now();
        if (FAILED(hr) || order != -1) {
            state.SkipWithError("the call did not answer");
            break;
        }
        proxyNs += std::chrono::duration<double, std::nano>(b - a).count();
        bareNs += std::chrono::duration<double, std::nano>(c - b).count();
    }
    const double n = double(state.iterations() ? state.iterations() : 1);
    state.counters["proxy_ns"] = proxyNs / n;
    state.counters["bare_ns"] = bareNs / n;
    state.counters["ratio"] = bareNs > 0 ? proxyNs / bareNs : 0;
    ::close(bare[0]);
    echo.join();
    SysFreeString(first);
    SysFreeString(second);
    calc->Release();
    CoUninitialize();
    std::error_code ec;
    std::filesystem::remove_all(std::getenv("M714E_HOST_ROOT"), ec);
}
BENCHMARK(BM_CallWithTwoTextsAndALong);

}  // namespace

BENCHMARK_MAIN();
