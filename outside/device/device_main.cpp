// The simulated M714e as a program: serves the command engine on a Unix socket in its folder
// under the host root until it is told to stop (SIGTERM) or the process that started it ends.
#include "device_engine.h"
#include "win/plat.h"

#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <map>
#include <string>

namespace {

volatile sig_atomic_t stopRequested = 0;
void onSignal(int) { stopRequested = 1; }

}  // namespace

// Options a test starts the device with: answers to give first, passcodes to require.
bool parseOptions(int argc, char** argv, m714e::device::Engine& engine) {
    using m714e::device::Fault;
    static const std::map<std::string, Fault> names{
        {"busy", Fault::Busy}, {"busy-wait", Fault::BusyWait}, {"reserved", Fault::Reserved},
        {"wrong-echo", Fault::WrongEcho}, {"byte0", Fault::NonzeroByte0}, {"overlong", Fault::Overlong},
        {"empty", Fault::EmptyReply}, {"short-sense", Fault::ShortSense}, {"sense", Fault::Sense},
        {"book-busy", Fault::BookBusy}};
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string opt = argv[i], value = argv[i + 1];
        if (opt == "--fault") {
            const auto x = value.find('x');
            const auto it = names.find(value.substr(0, x));
            if (it == names.end()) return false;
            engine.injectFault(it->second, x == std::string::npos ? 1 : std::atoi(value.c_str() + x + 1));
        } else if (opt == "--panel-passcode") {
            engine.book().panelPasscode = WORD(std::atoi(value.c_str()));
        } else if (opt == "--scanfax-passcode") {
            engine.book().scanFaxPasscode = WORD(std::atoi(value.c_str()));
        } else {
            return false;
        }
    }
    return argc % 2 == 1;
}

int main(int argc, char** argv) {
    using namespace m714e::device;
    std::error_code ec;
    plat::createOwnerDirectories(deviceFolder(), ec);
    const pid_t parent = ::getppid();
    struct sigaction sa{};
    sa.sa_handler = onSignal;
    ::sigaction(SIGTERM, &sa, nullptr);
    ::sigaction(SIGINT, &sa, nullptr);
    ::signal(SIGPIPE, SIG_IGN);

    const auto path = socketPath();
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    if (path.string().size() >= sizeof addr.sun_path) {
        std::fprintf(stderr, "m714e-device: socket path too long: %s\n", path.c_str());
        return 2;
    }
    std::strcpy(addr.sun_path, path.c_str());
    const int listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ::unlink(path.c_str());
    if (listener < 0 || ::bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        ::listen(listener, 8) != 0) {
        std::perror("m714e-device");
        return 2;
    }
    ::chmod(path.c_str(), 0600);

    Engine engine(deviceFolder());
    if (!parseOptions(argc, argv, engine)) {
        std::fprintf(stderr, "usage: m714e-device [--fault NAME[xN]] [--panel-passcode N] [--scanfax-passcode N]\n");
        return 2;
    }
    std::map<int, std::vector<BYTE>> clients;  // fd -> its unfinished command
    // Ready once the socket accepts: the starter waits for this line.
    std::printf("ready\n");
    std::fflush(stdout);
    while (!stopRequested && ::getppid() == parent) {
        std::vector<pollfd> fds{{listener, POLLIN, 0}};
        for (auto& [fd, _] : clients) fds.push_back({fd, POLLIN, 0});
        if (::poll(fds.data(), fds.size(), 200) <= 0) continue;
        if (fds[0].revents & POLLIN) {
            const int c = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (c >= 0) clients[c];
        }
        for (size_t i = 1; i < fds.size(); ++i) {
            if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            BYTE buf[65536];
            const ssize_t n = ::read(fds[i].fd, buf, sizeof buf);
            if (n <= 0) {
                ::close(fds[i].fd);
                clients.erase(fds[i].fd);
                continue;
            }
            auto reply = engine.feed(clients[fds[i].fd], buf, size_t(n));
            for (size_t done = 0; done < reply.size();) {
                const ssize_t w = ::write(fds[i].fd, reply.data() + done, reply.size() - done);
                if (w <= 0) break;
                done += size_t(w);
            }
        }
    }
    for (auto& [fd, _] : clients) ::close(fd);
    ::close(listener);
    ::unlink(path.c_str());
    return 0;
}
