// RstCodeBuffer: lets a decoding stage take a coded source's bytes one at a time, refilling
// from the source a whole chunk (its read_size) at a time.
#pragma once

#include <memory>

#include "RstRead.h"

class RstCodeBuffer {
public:
    // Allocates one chunk of the source's read_size; -1 "RstCodeBuffer::RstCodeBuffer()" when
    // it cannot.
    explicit RstCodeBuffer(RstRead* source);
    virtual ~RstCodeBuffer() = default;
    RstCodeBuffer(const RstCodeBuffer&) = delete;
    RstCodeBuffer& operator=(const RstCodeBuffer&) = delete;

    // The next byte (0..255), or -1 once the coded data has ended.
    int next() {
        if (position_ < valid_) return data_[position_++];
        return refill();
    }
    // The bytes held and not yet taken, for a reader that takes several at once; take(n)
    // passes over n of them (at most held()).
    int held() const { return valid_ - position_; }
    const unsigned char* held_data() const { return data_.get() + position_; }
    void take(int n) { position_ += n; }
    // Copies up to length bytes, fewer when the coded data ends; returns the count.
    int read(unsigned char* buffer, int length);
    // Forgets the bytes held; the next byte comes from the source.
    void clear() { valid_ = position_ = 0; }
    // Reads on from another stage (a decoder whose source was replaced); the bytes held stay.
    void set_source(RstRead* source) { source_ = source; }

private:
    int refill();

    RstRead* source_;
    std::unique_ptr<unsigned char[]> data_;
    int size_ = 0;
    int valid_ = 0;
    int position_ = 0;
};
