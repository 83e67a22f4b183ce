// RstCodeBuffer: refilling.
#include "RstCodeBuffer.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "RstContext.h"
#include "RstStatus.h"

RstCodeBuffer::RstCodeBuffer(RstRead* source) : source_(source) {
    // A source that names no chunk size still gets a chunk the size of a typical one, never a
    // buffer smaller than what its read may write.
    int size = source ? source->read_size() : 0;
    if (size <= 0) size = 1024;
    data_.reset(new (std::nothrow) unsigned char[size]);
    if (!data_) {
        rst_report(RST_ERROR_MEMORY, "RstCodeBuffer::RstCodeBuffer()");
        return;
    }
    size_ = size;
}

int RstCodeBuffer::refill() {
    if (!data_ || !source_) return -1;
    int n = source_->read(data_.get());
    if (n <= 0) {
        valid_ = position_ = 0;
        return -1;
    }
    valid_ = std::min(n, size_);
    position_ = 1;
    return data_[0];
}

int RstCodeBuffer::read(unsigned char* buffer, int length) {
    int done = 0;
    while (done < length) {
        if (position_ >= valid_) {
            int first = refill();
            if (first < 0) break;
            position_ = 0;
        }
        int n = std::min(length - done, valid_ - position_);
        std::memcpy(buffer + done, data_.get() + position_, static_cast<size_t>(n));
        position_ += n;
        done += n;
    }
    return done;
}
