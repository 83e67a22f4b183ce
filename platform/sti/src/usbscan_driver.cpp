// The USB scanner kernel driver for the simulated device: \\.\UsbscanN opens the device that
// listens at the port's folder. Reads and writes travel the bulk pipes, the wait-on-event code
// pends on the interrupt pipe until a packet comes or it is cancelled, and the pipe query
// describes bulk-in, bulk-out and interrupt endpoints.
#include <windows.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <mutex>
#include <string>
#include <thread>

#include "plat_usbscan.h"
#include "usbscan.h"
#include "win/plat_device.h"

namespace {

constexpr DWORD kDefaultTimeoutSeconds = 60;
constexpr BYTE kBulkInEndpoint = 0x81, kBulkOutEndpoint = 0x02, kInterruptEndpoint = 0x83;
constexpr USHORT kBulkPacket = 512, kInterruptPacket = 8;

int connectTo(const std::filesystem::path& path) {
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

class UsbScanFile : public plat::DeviceFile {
public:
    UsbScanFile(int port, int bulk) : port_(port), bulk_(bulk) {
        if (::pipe2(wake_, O_CLOEXEC) != 0) wake_[0] = wake_[1] = -1;
    }
    ~UsbScanFile() override { shutdown(); }
    void onLastHandleClosed() override { shutdown(); }

    DWORD read(void* buffer, DWORD size, DWORD& done) override {
        done = 0;
        if (size == 0) return ERROR_SUCCESS;
        pollfd p{bulk_, POLLIN, 0};
        const int r = ::poll(&p, 1, int(timeoutRead_ * 1000));
        // Nothing within the pipe's time-out is an empty read, which the caller repeats.
        if (r == 0) return ERROR_SUCCESS;
        if (r < 0) return ERROR_GEN_FAILURE;
        const ssize_t n = ::recv(bulk_, buffer, size, 0);
        if (n <= 0) return ERROR_DEVICE_NOT_CONNECTED;
        done = DWORD(n);
        return ERROR_SUCCESS;
    }

    DWORD write(const void* buffer, DWORD size, DWORD& done) override {
        done = 0;
        for (const auto* p = static_cast<const BYTE*>(buffer); done < size;) {
            const ssize_t n = ::send(bulk_, p + done, size - done, MSG_NOSIGNAL);
            if (n <= 0) return ERROR_DEVICE_NOT_CONNECTED;
            done += DWORD(n);
        }
        return ERROR_SUCCESS;
    }

    DWORD control(DWORD code, const void* in, DWORD inSize, void* out, DWORD outSize, DWORD& done,
                  const std::shared_ptr<plat::PendingIo>& pending) override {
        done = 0;
        switch (code) {
        case IOCTL_SET_TIMEOUT: {
            if (!in || inSize < sizeof(USBSCAN_TIMEOUT)) return ERROR_INVALID_PARAMETER;
            USBSCAN_TIMEOUT t;
            std::memcpy(&t, in, sizeof t);
            timeoutRead_ = t.TimeoutRead;
            return ERROR_SUCCESS;
        }
        case IOCTL_GET_PIPE_CONFIGURATION: {
            if (!out || outSize < sizeof(USBSCAN_PIPE_CONFIGURATION)) return ERROR_INSUFFICIENT_BUFFER;
            USBSCAN_PIPE_CONFIGURATION c{};
            c.NumberOfPipes = 3;
            c.PipeInfo[0] = {kBulkPacket, kBulkInEndpoint, 0, USBSCAN_PIPE_BULK};
            c.PipeInfo[1] = {kBulkPacket, kBulkOutEndpoint, 0, USBSCAN_PIPE_BULK};
            c.PipeInfo[2] = {kInterruptPacket, kInterruptEndpoint, 0, USBSCAN_PIPE_INTERRUPT};
            std::memcpy(out, &c, sizeof c);
            done = sizeof c;
            return ERROR_SUCCESS;
        }
        case IOCTL_WAIT_ON_DEVICE_EVENT:
            if (!out || outSize < plat::usbscan::kInterruptPacketBytes) return ERROR_INSUFFICIENT_BUFFER;
            return waitForEvent(static_cast<BYTE*>(out), done, pending);
        case IOCTL_CANCEL_IO: {
            if (!in || inSize < sizeof(DWORD)) return ERROR_INVALID_PARAMETER;
            DWORD pipe = 0;
            std::memcpy(&pipe, in, sizeof pipe);
            if (pipe == EVENT_PIPE || pipe == ALL_PIPE) endWait();
            return ERROR_SUCCESS;
        }
        default:
            return ERROR_INVALID_FUNCTION;
        }
    }

    void cancel() override { endWait(); }

private:
    // The interrupt pipe is reached on the first wait: the device sends its packets to the one
    // reader connected, so only the handle that waits for events connects.
    DWORD waitForEvent(BYTE* out, DWORD& done, const std::shared_ptr<plat::PendingIo>& pending) {
        std::lock_guard g(lock_);
        if (interrupt_ < 0) interrupt_ = connectTo(plat::usbscan::interruptSocket(port_));
        if (interrupt_ < 0) return ERROR_DEVICE_NOT_CONNECTED;
        if (!pending) {
            // A synchronous wait blocks the caller until the packet comes.
            BYTE packet[plat::usbscan::kInterruptPacketBytes];
            if (!readPacket(packet)) return ERROR_OPERATION_ABORTED;
            std::memcpy(out, packet, sizeof packet);
            done = sizeof packet;
            return ERROR_SUCCESS;
        }
        if (waiter_.joinable()) {
            // One wait at a time; one that has ended is collected first.
            if (waiting_ && !waiting_->done()) return ERROR_BUSY;
            waiter_.join();
        }
        waiting_ = pending;
        waiter_ = std::thread([this, out, pending] {
            BYTE packet[plat::usbscan::kInterruptPacketBytes];
            if (readPacket(packet)) {
                std::memcpy(out, packet, sizeof packet);
                pending->complete(ERROR_SUCCESS, sizeof packet);
            } else {
                pending->complete(ERROR_OPERATION_ABORTED, 0);
            }
        });
        return ERROR_IO_PENDING;
    }

    // Reads one whole packet, false when the wait was ended or the device went away.
    bool readPacket(BYTE* packet) {
        size_t got = 0;
        while (got < plat::usbscan::kInterruptPacketBytes) {
            pollfd p[2] = {{interrupt_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
            if (::poll(p, 2, -1) < 0) return false;
            if (p[1].revents) return false;
            const ssize_t n = ::recv(interrupt_, packet + got, plat::usbscan::kInterruptPacketBytes - got, 0);
            if (n <= 0) return false;
            got += size_t(n);
        }
        return true;
    }

    void endWait() {
        std::thread waiter;
        {
            std::lock_guard g(lock_);
            if (!waiter_.joinable()) return;
            waiter = std::move(waiter_);
        }
        const char one = 1;
        (void)!::write(wake_[1], &one, 1);
        waiter.join();
        char drain[16];
        while (::read(wake_[0], drain, sizeof drain) > 0) {
            pollfd p{wake_[0], POLLIN, 0};
            if (::poll(&p, 1, 0) <= 0) break;
        }
        if (waiting_) waiting_->complete(ERROR_OPERATION_ABORTED, 0);
        waiting_.reset();
        // A packet half read is lost with the wait: the next wait starts on a new connection.
        std::lock_guard g(lock_);
        if (interrupt_ >= 0) ::close(interrupt_);
        interrupt_ = -1;
    }

    void shutdown() {
        endWait();
        if (bulk_ >= 0) ::close(bulk_);
        bulk_ = -1;
        for (int& fd : wake_)
            if (fd >= 0) ::close(fd), fd = -1;
    }

    const int port_;
    int bulk_;
    int interrupt_ = -1;
    int wake_[2] = {-1, -1};
    DWORD timeoutRead_ = kDefaultTimeoutSeconds;
    std::mutex lock_;
    std::thread waiter_;
    std::shared_ptr<plat::PendingIo> waiting_;
};

std::shared_ptr<plat::DeviceFile> openUsbScan(std::u16string_view name, DWORD, DWORD& error) {
    // "UsbscanN": the port number after the prefix.
    const std::u16string_view digits = name.substr(7);
    if (digits.empty() || digits.size() > 2) {
        error = ERROR_FILE_NOT_FOUND;
        return nullptr;
    }
    int port = 0;
    for (char16_t c : digits) {
        if (c < u'0' || c > u'9') {
            error = ERROR_FILE_NOT_FOUND;
            return nullptr;
        }
        port = port * 10 + (c - u'0');
    }
    const int bulk = connectTo(plat::usbscan::bulkSocket(port));
    if (bulk < 0) {
        // No device plugged in at that port.
        error = ERROR_FILE_NOT_FOUND;
        return nullptr;
    }
    return std::make_shared<UsbScanFile>(port, bulk);
}

// The driver is there as soon as the still-image area is loaded, as the kernel's is.
const bool kRegistered = (plat::registerDeviceDriver(u"Usbscan", openUsbScan), true);

}  // namespace
