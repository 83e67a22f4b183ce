// OutputStorageBuffer: gathers small writes to an output storage into writes of up to one
// capacity; requests of at least one capacity go straight through. Pending bytes are not
// visible through the decorated storage (its size, its input_storage) until a flush, which
// close, rewind, seek_end, a move out of the buffer, a write that does not fit and destruction
// all imply. While bytes are pending the decorated storage stands at the buffer start, and at
// the position otherwise.
#pragma once

#include "Bufferable.h"
#include "StreamBuffer.h"
#include "StreamDecorator.h"

class OutputStorageBuffer : public StreamDecorator<OutputStorage>, public Bufferable, public StreamBuffer {
public:
    // An empty buffer at the decorated storage's position.
    OutputStorageBuffer(OutputStorage* storage, int capacity);
    // Flushes.
    ~OutputStorageBuffer() override;

    // Flushes; the decorated storage stays open.
    void close() override { flush(); }
    int put(int byte) override;
    int write(const void* buffer, int length) override;
    // Within the pending bytes a skip only moves; past them it flushes and skips on the
    // decorated storage, so skipped bytes come out as that storage makes them (zeros at the
    // end of files and memory) and existing bytes are never overwritten.
    int skip(int count) override;
    int tell() override { return position_; }
    // The decorated storage's size, without the pending bytes.
    int size() override { return linked_->size(); }
    bool rewind() override;
    bool seek_end() override;
    int move(int delta) override;
    int seek(int position) override;
    int seek_from_end(int offset) override;
    // Steps back one byte; when that byte is the last pending one it is dropped, so it is
    // not written unless it is written again.
    bool unput() override;

    int buffer_size() override { return capacity_; }
    // Flushes, then replaces the memory. 0 (nothing changed but the flush) for a size below
    // 1, a failed flush or no memory.
    int set_buffer_size(int size) override;
    // Writes the pending bytes. A short write keeps what was written, drops the rest and
    // returns false.
    bool flush() override;
    // flush, then the decorated storage's size.
    virtual int flushed_size();

private:
    void raise_high_water(int position) {
        if (position > high_water_) high_water_ = position;
    }

    int high_water_ = 0;  // highest position written or known to exist
};
