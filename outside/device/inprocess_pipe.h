// The device in the caller's own process: a pipe whose far end is an Engine, for unit tests
// of the command executor. A restart is a new connection: what the device had still to say
// and any unfinished command are gone.
#pragma once

#include "device_engine.h"
#include "sti_executor.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace m714e::device {

class InProcessPipe : public StiPipe {
public:
    explicit InProcessPipe(Engine& e) : engine(e) {}
    // What the executor wrote over the pipe's life is a seed of the device's fuzz target, kept
    // when M714E_DEVICE_SEEDS_OUT names a folder (scripts/fuzz-device.sh): its first byte
    // feeds the commands to the engine eight bytes at a time.
    ~InProcessPipe() override {
        const char* dir = std::getenv("M714E_DEVICE_SEEDS_OUT");
        if (!dir || written.empty()) return;
        static std::atomic<int> count{0};
        std::ofstream out(std::string(dir) + "/commands_" + std::to_string(getpid()) + "_" + std::to_string(count++),
                          std::ios::binary | std::ios::trunc);
        out.put(7);
        out.write(reinterpret_cast<const char*>(written.data()), std::streamsize(written.size()));
    }
    bool write(const BYTE* data, size_t length) override {
        if (std::getenv("M714E_DEVICE_SEEDS_OUT")) written.insert(written.end(), data, data + length);
        auto r = engine.feed(pending, data, length);
        replies.insert(replies.end(), r.begin(), r.end());
        return true;
    }
    bool read(BYTE* data, size_t length, size_t& got, DWORD) override {
        got = std::min(length, replies.size());
        std::copy_n(replies.begin(), got, data);
        replies.erase(replies.begin(), replies.begin() + ptrdiff_t(got));
        taken += got;
        return true;
    }
    void restart() override {
        replies.clear();
        pending.clear();
        ++restarts;
    }
    size_t unread() const { return replies.size(); }

    size_t taken = 0;  // bytes the executor read
    int restarts = 0;

private:
    Engine& engine;
    std::vector<BYTE> pending;
    std::vector<BYTE> written;
    std::deque<BYTE> replies;
};

}  // namespace m714e::device
