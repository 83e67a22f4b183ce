// The debugger-output sink: a test's capture hook and, on request, stderr.
#include "win/debug.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>

#include "win/plat.h"
#include "win/plat_debug.h"
#include "win/text.h"

namespace {

struct Sink {
    std::mutex lock;  // also keeps lines from several threads whole on stderr
    plat::DebugSink sink;
};

Sink& sink() {
    static auto* s = new Sink;  // never destroyed: components report during exit too
    return *s;
}

void emit(std::u16string_view text) {
    Sink& s = sink();
    std::lock_guard g(s.lock);
    if (s.sink) s.sink(text);
    const char* env = std::getenv("M714E_DEBUG_STDERR");
    if (env && env[0] == '1' && env[1] == 0) {
        std::string utf8 = plat::toUtf8(text);
        std::fwrite(utf8.data(), 1, utf8.size(), stderr);
        std::fflush(stderr);
    }
}

}  // namespace

namespace plat {

DebugSink setDebugSink(DebugSink next) {
    Sink& s = sink();
    std::lock_guard g(s.lock);
    DebugSink previous = std::move(s.sink);
    s.sink = std::move(next);
    return previous;
}

}  // namespace plat

extern "C" void WINAPI OutputDebugStringW(LPCWSTR s) {
    if (s) emit(std::u16string_view(s));
}

extern "C" void WINAPI OutputDebugStringA(LPCSTR s) {
    if (!s) return;
    int n = MultiByteToWideChar(CP_ACP, 0, s, -1, nullptr, 0);
    if (n <= 0) return;
    std::u16string wide(static_cast<size_t>(n), u'\0');
    if (MultiByteToWideChar(CP_ACP, 0, s, -1, wide.data(), n) <= 0) return;
    wide.resize(static_cast<size_t>(n - 1));  // drop the terminator
    emit(wide);
}

extern "C" BOOL WINAPI IsDebuggerPresent(void) { return FALSE; }
