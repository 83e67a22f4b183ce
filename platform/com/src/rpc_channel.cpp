// The channel's socket: frames sent and received whole, peers checked.
#include "rpc_channel.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "win/plat.h"

namespace m714e::rpc {

namespace {

bool validName(const std::string& name) {
    if (name.empty() || name.size() > 64) return false;
    for (char c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '_' && c != '.') return false;
    return true;
}

// Reads exactly n bytes; the result of the first part that fails.
HRESULT readExactly(int fd, uint8_t* out, size_t n, int timeoutMs) {
    for (size_t done = 0; done < n;) {
        pollfd p{fd, POLLIN, 0};
        const int ready = ::poll(&p, 1, timeoutMs);
        if (ready < 0 && errno == EINTR) continue;
        if (ready == 0) return RPC_E_TIMEOUT;
        if (ready < 0) return RPC_E_DISCONNECTED;
        const ssize_t got = ::recv(fd, out + done, n - done, 0);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return RPC_E_DISCONNECTED;
        done += size_t(got);
    }
    return S_OK;
}

}  // namespace

Bytes::~Bytes() {
    volatile uint8_t* b = data.data();
    for (size_t i = 0; i < data.size(); ++i) b[i] = 0;
}

bool peerOf(int fd, Peer& out) {
    ucred cred{};
    socklen_t length = sizeof cred;
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &length) != 0) return false;
    out.uid = cred.uid;
    out.pid = cred.pid;
    return true;
}

HRESULT sendFrame(int fd, const std::vector<uint8_t>& frame) {
    for (size_t done = 0; done < frame.size();) {
        const ssize_t n = ::send(fd, frame.data() + done, frame.size() - done, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return RPC_E_DISCONNECTED;
        done += size_t(n);
    }
    return S_OK;
}

HRESULT receiveFrame(int fd, Bytes& frame, int timeoutMs) {
    frame.data.assign(kHeaderSize, 0);
    HRESULT hr = readExactly(fd, frame.data.data(), kHeaderSize, timeoutMs);
    if (FAILED(hr)) return hr;
    uint32_t magic = 0, size = 0;
    std::memcpy(&magic, frame.data.data(), 4);
    std::memcpy(&size, frame.data.data() + 4, 4);
    if (magic != kMagic || size > kMostBody) return RPC_E_INVALID_DATA;
    frame.data.resize(kHeaderSize + size);
    return readExactly(fd, frame.data.data() + kHeaderSize, size, timeoutMs);
}

int listenOwnerOnly(const std::string& name, std::string& path) {
    if (!validName(name)) return -1;
    const std::filesystem::path folder = plat::hostRoot() / "com";
    std::error_code ec;
    plat::createOwnerDirectories(folder, ec);
    if (ec) return -1;
    path = (folder / name).string();
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path) return -1;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    (void)::unlink(path.c_str());
    // Made owner-only before anyone can connect: the folder is the owner's alone already.
    const mode_t old = ::umask(077);
    const int bound = ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    ::umask(old);
    if (bound != 0 || ::chmod(path.c_str(), 0600) != 0 || ::listen(fd, 16) != 0) {
        ::close(fd);
        (void)::unlink(path.c_str());
        return -1;
    }
    return fd;
}

int connectOwnerOnly(const std::string& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path) return -1;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    Peer peer;
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 || !peerOf(fd, peer) ||
        peer.uid != ::getuid()) {
        ::close(fd);
        return -1;
    }
    return fd;
}

}  // namespace m714e::rpc
