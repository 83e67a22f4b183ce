// A scanner port in the test's own process: \\.\EngineScan0 opens a device file whose bulk
// pipes feed an in-process device engine, and which keeps every command header and its data
// as the device received them, so a test can see what the driver sent.
#pragma once

#include <windows.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <memory>
#include <vector>

#include "device_engine.h"
#include "usbscan.h"
#include "win/plat_device.h"

namespace wiascan_test {

struct SentCommand {
    BYTE letter;
    std::vector<BYTE> data;  // the data out that came with it
};

class EnginePort : public plat::DeviceFile {
public:
    explicit EnginePort(m714e::device::Engine& e) : engine(e) {}
    DWORD read(void* buffer, DWORD size, DWORD& done) override {
        done = DWORD(std::min<size_t>(size, replies.size()));
        std::copy_n(replies.begin(), done, static_cast<BYTE*>(buffer));
        replies.erase(replies.begin(), replies.begin() + done);
        return ERROR_SUCCESS;
    }
    DWORD write(const void* buffer, DWORD size, DWORD& done) override {
        const BYTE* p = static_cast<const BYTE*>(buffer);
        if (expectData == 0 && size >= 8) {
            sent.push_back({p[1], {}});
            expectData = stiLength(p);
        } else if (expectData > 0 && !sent.empty()) {
            sent.back().data.insert(sent.back().data.end(), p, p + size);
            expectData -= std::min<DWORD>(expectData, size);
        }
        auto r = engine.feed(pending, p, size);
        replies.insert(replies.end(), r.begin(), r.end());
        done = size;
        return ERROR_SUCCESS;
    }
    DWORD control(DWORD code, const void*, DWORD, void* out, DWORD outSize, DWORD& done,
                  const std::shared_ptr<plat::PendingIo>&) override {
        done = 0;
        if (code == IOCTL_SET_TIMEOUT) return ERROR_SUCCESS;
        if (code != IOCTL_GET_PIPE_CONFIGURATION || outSize < sizeof(USBSCAN_PIPE_CONFIGURATION))
            return ERROR_INVALID_FUNCTION;
        USBSCAN_PIPE_CONFIGURATION c{};
        c.NumberOfPipes = withInterrupt ? 2 : 1;
        c.PipeInfo[0] = {512, 0x81, 0, USBSCAN_PIPE_BULK};
        c.PipeInfo[1] = {8, 0x83, 0, USBSCAN_PIPE_INTERRUPT};
        std::memcpy(out, &c, sizeof c);
        done = sizeof c;
        return ERROR_SUCCESS;
    }
    void cancel() override {}

    std::vector<BYTE> letters() const {
        std::vector<BYTE> v;
        for (const auto& c : sent) v.push_back(c.letter);
        return v;
    }

    m714e::device::Engine& engine;
    std::vector<SentCommand> sent;
    bool withInterrupt = true;

private:
    // Data out follows the header only for the letters that carry it.
    static DWORD stiLength(const BYTE* header) {
        const BYTE letter = header[1];
        const bool carries = letter == 'L' || letter == 'D' || letter == 'E' || letter == 'I' || letter == 'G' ||
                             letter == 0x50 || letter == 0x51;
        return carries ? (DWORD(header[4]) << 24 | DWORD(header[5]) << 16 | DWORD(header[6]) << 8 | header[7]) : 0;
    }
    std::vector<BYTE> pending;
    std::deque<BYTE> replies;
    DWORD expectData = 0;
};

// The one engine and port the next open of \\.\EngineScan0 gets.
inline std::shared_ptr<EnginePort>& nextEnginePort() {
    static std::shared_ptr<EnginePort> port;
    return port;
}

inline std::shared_ptr<plat::DeviceFile> openEnginePort(std::u16string_view, DWORD, DWORD& error) {
    if (!nextEnginePort()) {
        error = ERROR_FILE_NOT_FOUND;
        return nullptr;
    }
    return nextEnginePort();
}

}  // namespace wiascan_test
