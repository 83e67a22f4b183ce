// RstByteBuffer: the chunked byte block that a MemoryOutputStorage writes and the
// MemoryInputStorages over it read, shared through RstCountedPtr. Byte i lives in chunk
// i / chunk size at offset i mod chunk size. Chunks of 4 KiB and more go back to a small
// process-wide pool when the block is dropped, for the next block of the same chunk size.
#pragma once

#include <vector>

class RstByteBuffer {
public:
    // Without data: no chunks, written size 0. With data: one chunk holding the first
    // chunk-size bytes of data, written size = chunk size (none if the chunk cannot be had).
    explicit RstByteBuffer(int chunk_size, const void* data = nullptr);
    ~RstByteBuffer();
    RstByteBuffer(const RstByteBuffer&) = delete;
    RstByteBuffer& operator=(const RstByteBuffer&) = delete;

    // Appends one chunk and returns it; none, with nothing changed, when memory runs out.
    unsigned char* allocate();

    int chunk_size() const { return chunk_size_; }
    int chunk_count() const { return static_cast<int>(chunks_.size()); }
    unsigned char* chunk(int index) const { return chunks_[index]; }
    // Never below 0.
    int size() const { return size_ < 0 ? 0 : size_; }
    void set_size(int size) { size_ = size; }

private:
    std::vector<unsigned char*> chunks_;
    int chunk_size_;
    int size_ = 0;
};
