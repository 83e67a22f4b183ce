// RstMutex: the raster library's one lock, over the error context and the lazily built statics.
#pragma once

#include <mutex>

class RstMutex {
public:
    RstMutex() = default;
    RstMutex(const RstMutex&) = delete;
    RstMutex& operator=(const RstMutex&) = delete;

    // Recursive for the holding thread: building the context may report, which fetches the
    // context again on the same thread.
    void lock() { mutex_.lock(); }
    void unlock() { mutex_.unlock(); }

    // The library's instance; lives until program exit.
    static RstMutex& library();

private:
    std::recursive_mutex mutex_;
};

using RstLock = std::lock_guard<RstMutex>;
