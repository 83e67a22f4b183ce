// PflOutputRing: put, fill and take over the circular buffer.
#include "PflOutputRing.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "PflDisk.h"

int PflOutputRing::init(int capacity) {
    buffer_.reset();
    capacity_ = 0;
    reset();
    total_ = 0;
    if (capacity <= 0) return -1;
    buffer_.reset(new (std::nothrow) unsigned char[static_cast<size_t>(capacity)]);
    if (!buffer_) return -1;
    capacity_ = capacity;
    return 0;
}

void PflOutputRing::reset() { waiting_ = read_ = write_ = 0; }

int PflOutputRing::put(const void* bytes, int n) {
    if (!buffer_) return -1;
    if (n <= 0) return 0;
    const auto* from = static_cast<const unsigned char*>(bytes);
    const int count = std::min(n, capacity_ - waiting_);
    int done = 0;
    while (done < count) {
        const int run = std::min(count - done, capacity_ - write_);
        std::memcpy(buffer_.get() + write_, from + done, static_cast<size_t>(run));
        write_ = (write_ + run) % capacity_;
        done += run;
    }
    waiting_ += count;
    total_ += count;
    return count;
}

int PflOutputRing::fill(PflDisk& disk) {
    if (!buffer_) return -1;
    const int room = waiting_ == 0 ? capacity_ - write_ : std::min(capacity_ - waiting_, capacity_ - write_);
    if (room <= 0) return 0;
    const int got = disk.read(buffer_.get() + write_, room, -1);
    if (got <= 0) return got;
    write_ = (write_ + got) % capacity_;
    waiting_ += got;
    total_ += got;
    return got;
}

int PflOutputRing::take(const unsigned char** out) {
    if (!buffer_ || waiting_ == 0) {
        *out = nullptr;
        return 0;
    }
    const int run = std::min(waiting_, capacity_ - read_);
    *out = buffer_.get() + read_;
    read_ = (read_ + run) % capacity_;
    waiting_ -= run;
    // The bytes handed out stay valid until the next put or fill.
    if (waiting_ == 0) read_ = write_ = 0;
    return run;
}

int PflOutputRing::put_callback(void* user, const unsigned char* bytes, int n) {
    return static_cast<PflOutputRing*>(user)->put(bytes, n);
}
