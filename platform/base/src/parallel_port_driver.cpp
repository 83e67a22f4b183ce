// The parallel port driver over the simulated ports: \Device\ParallelN answers the port's status,
// its device's IEEE 1284 identifier and an initialise, as the driver answers them.
#include <windows.h>
#include <ntddpar.h>

#include <array>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>

#include "win/plat_device.h"
#include "win/plat_parallel.h"

namespace {

constexpr int kPorts = 8;

struct Port {
    std::optional<plat::parallel::Device> device;
    plat::parallel::Counts counts;
};
struct Ports {
    std::mutex lock;
    std::array<Port, kPorts> ports;
};
Ports& ports() {
    static Ports p;
    return p;
}

class ParallelFile : public plat::DeviceFile {
public:
    explicit ParallelFile(int index) : index_(index) {}
    DWORD read(void*, DWORD, DWORD& done) override {
        done = 0;
        return ERROR_INVALID_FUNCTION;
    }
    DWORD write(const void*, DWORD size, DWORD& done) override {
        std::lock_guard<std::mutex> guard(ports().lock);
        done = 0;
        if (!ports().ports[size_t(index_)].device) return ERROR_NOT_READY;
        done = size;  // the printer takes what it is sent
        return ERROR_SUCCESS;
    }
    void cancel() override {}
    DWORD control(DWORD code, const void* in, DWORD inSize, void* out, DWORD outSize, DWORD& done,
                  const std::shared_ptr<plat::PendingIo>&) override {
        done = 0;
        std::lock_guard<std::mutex> guard(ports().lock);
        Port& port = ports().ports[size_t(index_)];
        switch (code) {
        case IOCTL_PAR_QUERY_INFORMATION: {
            if (!out || outSize < sizeof(PAR_QUERY_INFORMATION)) return ERROR_INSUFFICIENT_BUFFER;
            PAR_QUERY_INFORMATION info{UCHAR(port.device ? port.device->status : PARALLEL_NOT_CONNECTED)};
            std::memcpy(out, &info, sizeof info);
            done = sizeof info;
            return ERROR_SUCCESS;
        }
        case IOCTL_PAR_SET_INFORMATION: {
            if (!in || inSize < sizeof(PAR_SET_INFORMATION)) return ERROR_INVALID_PARAMETER;
            if (static_cast<const PAR_SET_INFORMATION*>(in)->Init & PARALLEL_INIT) ++port.counts.inits;
            return ERROR_SUCCESS;
        }
        case IOCTL_PAR_QUERY_DEVICE_ID:
        case IOCTL_PAR_QUERY_DEVICE_ID_SIZE: {
            if (!port.device) return ERROR_DEVICE_NOT_CONNECTED;
            const std::string& id = port.device->deviceId;
            if (code == IOCTL_PAR_QUERY_DEVICE_ID_SIZE) {
                if (!out || outSize < sizeof(PAR_DEVICE_ID_SIZE_INFORMATION)) return ERROR_INSUFFICIENT_BUFFER;
                PAR_DEVICE_ID_SIZE_INFORMATION size{ULONG(id.size() + 1)};
                std::memcpy(out, &size, sizeof size);
                done = sizeof size;
                return ERROR_SUCCESS;
            }
            ++port.counts.idQueries;
            if (port.device->ioErrors > 0) {
                --port.device->ioErrors;
                return ERROR_IO_DEVICE;
            }
            // The identifier and its null, whole or not at all.
            if (!out || outSize < id.size() + 1) return ERROR_INSUFFICIENT_BUFFER;
            std::memcpy(out, id.c_str(), id.size() + 1);
            done = DWORD(id.size() + 1);
            return ERROR_SUCCESS;
        }
        default:
            return ERROR_INVALID_FUNCTION;
        }
    }

private:
    int index_;
};

// "\Device\Parallel<n>", n 0..7.
std::shared_ptr<plat::DeviceFile> openPort(std::u16string_view name, DWORD, DWORD& error) {
    constexpr std::u16string_view prefix = u"\\Device\\Parallel";
    if (name.size() == prefix.size() + 1 && name[prefix.size()] >= u'0' && name[prefix.size()] < u'0' + kPorts) {
        const int index = name[prefix.size()] - u'0';
        std::lock_guard<std::mutex> guard(ports().lock);
        ++ports().ports[size_t(index)].counts.opens;
        return std::make_shared<ParallelFile>(index);
    }
    error = ERROR_FILE_NOT_FOUND;
    return nullptr;
}

const bool kRegistered = (plat::registerDeviceDriver(u"\\Device\\Parallel", openPort), true);

}  // namespace

namespace plat::parallel {

WINBASEAPI bool connect(int n, const Device& device) {
    (void)kRegistered;
    if (n < 1 || n > kPorts) return false;
    std::lock_guard<std::mutex> guard(ports().lock);
    ports().ports[size_t(n - 1)] = Port{device, {}};
    return true;
}

WINBASEAPI Counts counts(int n) {
    if (n < 1 || n > kPorts) return {};
    std::lock_guard<std::mutex> guard(ports().lock);
    return ports().ports[size_t(n - 1)].counts;
}

WINBASEAPI void reset() {
    std::lock_guard<std::mutex> guard(ports().lock);
    for (Port& port : ports().ports) port = Port{};
}

}  // namespace plat::parallel
