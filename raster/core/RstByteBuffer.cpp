// RstByteBuffer: chunk allocation.
#include "RstByteBuffer.h"

#include <cassert>
#include <cstring>
#include <new>

RstByteBuffer::RstByteBuffer(int chunk_size, const void* data) : chunk_size_(chunk_size) {
    assert(chunk_size > 0 && "a memory block needs chunks of at least one byte");
    if (chunk_size_ < 1) chunk_size_ = 1;
    if (!data) return;
    if (unsigned char* first = allocate()) {
        std::memcpy(first, data, chunk_size_);
        size_ = chunk_size_;
    }
}

RstByteBuffer::~RstByteBuffer() {
    for (unsigned char* c : chunks_) delete[] c;
}

unsigned char* RstByteBuffer::allocate() {
    unsigned char* c = new (std::nothrow) unsigned char[chunk_size_];
    if (!c) return nullptr;
    try {
        chunks_.push_back(c);
    } catch (const std::bad_alloc&) {
        delete[] c;
        return nullptr;
    }
    return c;
}
