// The download road over arbitrary server replies: a loopback server, started once and
// registered under a device's address for port 80, answers each connection with the input's
// bytes whole and closes it. Whatever they are, the download ends (the library's silence limit
// is short here), succeeds only for a 2xx status line, and writes its file only when it does.
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>

#include "XHttp.h"
#include "fuzz_host_root.h"
#include "net/simulated_agents.h"
#include "win/plat.h"

namespace {

std::mutex g_lock;
std::string g_reply;

uint16_t startServer() {
    const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof at;
    if (listener < 0 || ::bind(listener, reinterpret_cast<sockaddr*>(&at), sizeof at) != 0 || ::listen(listener, 8) != 0 ||
        ::getsockname(listener, reinterpret_cast<sockaddr*>(&at), &size) != 0)
        __builtin_trap();
    std::thread([listener] {
        for (;;) {
            const int c = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (c < 0) continue;
            // The request up to its blank line (or what comes within the first read).
            char request[4096];
            (void)!::recv(c, request, sizeof request, 0);
            std::string reply;
            {
                std::lock_guard hold(g_lock);
                reply = g_reply;
            }
            for (size_t done = 0; done < reply.size();) {
                const ssize_t n = ::send(c, reply.data() + done, reply.size() - done, MSG_NOSIGNAL);
                if (n <= 0) break;
                done += size_t(n);
            }
            ::close(c);
        }
    }).detach();
    return ntohs(at.sin_port);
}

bool isSuccessLine(const std::string& reply) {
    // "HTTP/1.0 2xx" or "HTTP/1.1 2xx" (curl reads no HTTP/0.9 answer).
    return reply.size() >= 12 && reply.compare(0, 5, "HTTP/") == 0 && reply[8] == ' ' && reply[9] == '2';
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const uint16_t port = startServer();
    // The host's settings and its registered servers belong to the root, which the replay test
    // makes anew for each pass.
    ::setenv("M714E_INTERNET_TIMEOUT_MS", "1000", 1);
    const bool registered =
        m714e::test::perHostRoot([] { return plat::net::registerSimulatedService("192.0.2.90", 80, port); });
    if (!registered) __builtin_trap();
    const std::string reply(reinterpret_cast<const char*>(data), size);
    {
        std::lock_guard hold(g_lock);
        g_reply = reply;
    }
    const std::filesystem::path file = std::filesystem::path(plat::hostRoot()) / "fuzz-download.bin";
    std::error_code ec;
    std::filesystem::remove(file, ec);
    std::u16string name = u"Z:" + plat::fromUtf8(file.string());
    for (char16_t& c : name)
        if (c == u'/') c = u'\\';
    const bool ok = XHttp().DownloadHttpContentToFile(CXString(WTEXT("192.0.2.90")), CXString(WTEXT("f.bin")),
                                                      CXString(name.c_str()), true, nullptr, nullptr,
                                                      XHttp::HTTP_PROTOCOL_HTTP);
    if (ok != std::filesystem::exists(file)) __builtin_trap();
    if (ok && !isSuccessLine(reply)) __builtin_trap();
    return 0;
}
