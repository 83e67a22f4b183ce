// MemoryOutputStorage: the growable in-memory output storage, in chunks of a fixed size; what
// it holds can be read back without copying by the MemoryInputStorages it hands out, which
// share the block and stay valid after the output storage is gone.
#pragma once

#include "OutputStorage.h"
#include "RstByteBuffer.h"
#include "RstCountedPtr.h"

class MemoryOutputStorage : public OutputStorage {
public:
    // The PDF and document writers use chunks of 8192 bytes. bad_alloc when not even the
    // empty block can be had.
    explicit MemoryOutputStorage(int chunk_size);

    // Only is_closed consults the flag: writing still works after close.
    bool is_closed() override { return closed_; }
    void close() override { closed_ = true; }
    // -1 when the chunk the byte belongs in cannot be allocated.
    int put(int byte) override;
    // Stops short when a chunk cannot be allocated; returns the count written.
    int write(const void* buffer, int length) override;
    // Moves within the written data, then puts zero bytes for the rest.
    int skip(int count) override;
    int tell() override { return position_; }
    int size() override { return block_->size(); }
    bool rewind() override;
    bool seek_end() override;
    int move(int delta) override;
    // A new MemoryInputStorage sharing the block; none when it cannot be allocated.
    InputStorage* input_storage() override;

    const RstCountedPtr<RstByteBuffer>& block() const { return block_; }

private:
    // The chunk that holds position, appended when the position is just past the last one.
    unsigned char* chunk_at(int position);
    void advance(int n);
    // Writes length bytes from from, or zeros when from is none; the count written.
    int fill(const unsigned char* from, int length);

    int position_ = 0;
    bool closed_ = false;
    RstCountedPtr<RstByteBuffer> block_;
};
