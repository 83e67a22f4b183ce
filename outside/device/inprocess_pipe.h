// The device in the caller's own process: a pipe whose far end is an Engine, for unit tests
// of the command executor.
#pragma once

#include "device_engine.h"
#include "sti_executor.h"

#include <cstring>
#include <algorithm>
#include <deque>

namespace m714e::device {

class InProcessPipe : public StiPipe {
public:
    explicit InProcessPipe(Engine& e) : engine(e) {}
    bool write(const BYTE* data, size_t length) override {
        auto r = engine.feed(data, length);
        replies.insert(replies.end(), r.begin(), r.end());
        return true;
    }
    bool read(BYTE* data, size_t length, size_t& got) override {
        got = std::min(length, replies.size());
        std::copy_n(replies.begin(), got, data);
        replies.erase(replies.begin(), replies.begin() + ptrdiff_t(got));
        return true;
    }
    size_t unread() const { return replies.size(); }

private:
    Engine& engine;
    std::deque<BYTE> replies;
};

}  // namespace m714e::device
