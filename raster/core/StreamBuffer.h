// StreamBuffer: the buffer part shared by InputStorageBuffer and OutputStorageBuffer, with
// positions in the decorated storage's coordinates. Buffer byte k holds the byte at position
// buffer_start + k; the buffered range buffer_start..buffered_end is empty when
// buffered_end <= buffer_start.
#pragma once

#include <memory>
#include <new>

class StreamBuffer {
protected:
    // Memory that cannot be had leaves a capacity of 0: every request then bypasses the
    // buffer, which is slower but gives the same bytes.
    explicit StreamBuffer(int capacity) {
        if (capacity > 0) memory_.reset(new (std::nothrow) unsigned char[capacity]);
        capacity_ = memory_ ? capacity : 0;
    }

    bool pending() const { return buffer_start_ < buffered_end_; }
    void empty_at(int position) { buffer_start_ = buffered_end_ = position; }

    std::unique_ptr<unsigned char[]> memory_;
    int position_ = 0;      // where the user stands
    int buffered_end_ = 0;  // just after the last buffered byte
    int buffer_start_ = 0;  // position of memory_[0]
    int capacity_ = 0;
};
