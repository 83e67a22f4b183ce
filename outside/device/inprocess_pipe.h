// The device in the caller's own process: a pipe whose far end is an Engine, for unit tests
// of the command executor. A restart is a new connection: what the device had still to say
// and any unfinished command are gone.
#pragma once

#include "device_engine.h"
#include "sti_executor.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <vector>

namespace m714e::device {

class InProcessPipe : public StiPipe {
public:
    explicit InProcessPipe(Engine& e) : engine(e) {}
    bool write(const BYTE* data, size_t length) override {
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
    std::deque<BYTE> replies;
};

}  // namespace m714e::device
