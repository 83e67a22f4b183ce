// Stand-in of the device maker's command library: StiCommand and StiGetStatus over the
// simulated device's socket, with the short-access and scan locks as one named mutex that
// every process on the machine sees.
#include "device_engine.h"
#include "sti_executor.h"
#include "wtext.h"

#include <windows.h>

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <mutex>
#include <string>

namespace {

constexpr char kDeviceName[] = "Corvane M714e Scanner";
constexpr DWORD kNotFound = 0x80070002;
constexpr DWORD kNotOpen = 0x80070006;  // invalid handle

// Connects to the device program's socket; -1 when it is not there.
int connectDevice() {
    const auto path = m714e::device::socketPath();
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    if (path.string().size() >= sizeof addr.sun_path) return -1;
    std::strcpy(addr.sun_path, path.c_str());
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// The connection of an open device. A restart hangs up and dials again: the device drops what
// it still had to send on the old connection, and the next block starts clean. When the device
// is gone the session is closed.
class SocketPipe : public StiPipe {
public:
    explicit SocketPipe(int& f) : fd(f) {}
    bool write(const BYTE* data, size_t length) override {
        for (size_t done = 0; done < length;) {
            const ssize_t n = ::send(fd, data + done, length - done, MSG_NOSIGNAL);
            if (n <= 0) return false;
            done += size_t(n);
        }
        return true;
    }
    bool read(BYTE* data, size_t length, size_t& got, DWORD waitMs) override {
        got = 0;
        pollfd p{fd, POLLIN, 0};
        const int r = ::poll(&p, 1, int(waitMs));
        if (r == 0) return true;
        if (r < 0) return false;
        const ssize_t n = ::recv(fd, data, length, 0);
        if (n <= 0) return false;
        got = size_t(n);
        return true;
    }
    void restart() override {
        ::close(fd);
        fd = connectDevice();
    }
    int& fd;
};

struct Session {
    std::mutex guard;
    int fd = -1;
    HANDLE lock = nullptr;
    int lockDepth = 0;       // op 4 and op 8 each count once
    BYTE lastSense[32] = {};
};

Session& session() {
    static Session s;
    return s;
}

DWORD openDevice(Session& s, const char* name) {
    if (!name || std::strcmp(name, kDeviceName) != 0) return kNotFound;
    if (s.fd >= 0) return kStiAlreadyOpen;
    const int fd = connectDevice();
    if (fd < 0) return kNotFound;
    s.fd = fd;
    return 0;
}

DWORD takeLock(Session& s) {
    if (!s.lock) s.lock = CreateMutexW(nullptr, FALSE, kStiDeviceMutexName);
    if (!s.lock) return kStiFailure;
    const DWORD w = WaitForSingleObject(s.lock, 0);
    if (w != WAIT_OBJECT_0 && w != WAIT_ABANDONED) return kStiSharingViolation;
    ++s.lockDepth;
    return 0;
}

DWORD dropLock(Session& s) {
    if (s.lockDepth > 0 && s.lock) {
        ReleaseMutex(s.lock);
        --s.lockDepth;
    }
    return 0;
}

DWORD execute(Session& s, StiCommandBlock* block) {
    if (!block) return kStiInvalidArg;
    if (s.fd < 0) return kNotOpen;
    SocketPipe pipe(s.fd);
    const DWORD r = StiExecuteBlock(*block, pipe);
    std::memcpy(s.lastSense, block->Sense, sizeof s.lastSense);
    return r;
}

}  // namespace

extern "C" __declspec(dllexport) DWORD WINAPI StiCommand(DWORD op, void* arg) {
    Session& s = session();
    std::lock_guard g(s.guard);
    switch (op) {
    case StiOpOpen: return openDevice(s, static_cast<const char*>(arg));
    case StiOpClose:
        // The locks go with the session even when its connection was lost before, and so does
        // the mutex's handle: the next session opens it again on the machine it then runs on.
        while (s.lockDepth > 0) dropLock(s);
        if (s.lock) CloseHandle(s.lock);
        s.lock = nullptr;
        if (s.fd < 0) return kNotOpen;
        ::close(s.fd);
        s.fd = -1;
        return 0;
    case StiOpBeginScan: return s.fd >= 0 ? 0 : kNotOpen;
    case StiOpScanLock:
    case StiOpLock: return takeLock(s);
    case StiOpScanUnlock:
    case StiOpUnlock: return dropLock(s);
    case StiOpExecute: return execute(s, static_cast<StiCommandBlock*>(arg));
    case StiOpLastError: return (DWORD(s.lastSense[4]) << 16) | (DWORD(s.lastSense[5]) << 8) | s.lastSense[6];
    default: return kStiInvalidArg;
    }
}

extern "C" __declspec(dllexport) DWORD WINAPI StiGetStatus(AbifDeviceStatusBlock* status) {
    if (!status || status->Size != sizeof(AbifDeviceStatusBlock)) return kStiInvalidArg;
    Session& s = session();
    std::lock_guard g(s.guard);
    if (s.fd < 0) return kNotOpen;
    StiCommandBlock b{};
    b.Command = kStiCmdReady;
    stiPutLE32(b.Direction, StiDirNone);
    SocketPipe pipe(s.fd);
    if (DWORD r = StiExecuteBlock(b, pipe)) return r;
    status->Status = (b.Flags & 0x40) ? 1 : 0;
    return 0;
}
