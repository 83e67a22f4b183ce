// MemoryOutputStorage: chunked writing with a written size that only grows.
#include "MemoryOutputStorage.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "MemoryInputStorage.h"

MemoryOutputStorage::MemoryOutputStorage(int chunk_size)
    : block_(new RstByteBuffer(chunk_size)) {}

unsigned char* MemoryOutputStorage::chunk_at(int position) {
    int index = position / block_->chunk_size();
    if (index < block_->chunk_count()) return block_->chunk(index);
    return block_->allocate();
}

void MemoryOutputStorage::advance(int n) {
    position_ += n;
    if (position_ > block_->size()) block_->set_size(position_);
}

int MemoryOutputStorage::put(int byte) {
    unsigned char* c = chunk_at(position_);
    if (!c) return -1;
    c[position_ % block_->chunk_size()] = static_cast<unsigned char>(byte);
    advance(1);
    return byte & 0xFF;
}

int MemoryOutputStorage::write(const void* buffer, int length) {
    return fill(static_cast<const unsigned char*>(buffer), length);
}

int MemoryOutputStorage::fill(const unsigned char* from, int length) {
    int cs = block_->chunk_size();
    int written = 0;
    while (written < length) {
        unsigned char* c = chunk_at(position_);
        if (!c) break;
        int offset = position_ % cs;
        int n = std::min(cs - offset, length - written);
        if (from)
            std::memcpy(c + offset, from + written, n);
        else
            std::memset(c + offset, 0, n);
        written += n;
        advance(n);
    }
    return written;
}

int MemoryOutputStorage::skip(int count) {
    if (count <= 0) return 0;
    int within = std::min(count, block_->size() - position_);
    position_ += within;
    // A chunk at a time: a bottom-up page extends its storage by nearly the whole page.
    return within + fill(nullptr, count - within);
}

bool MemoryOutputStorage::rewind() {
    position_ = 0;
    return true;
}

bool MemoryOutputStorage::seek_end() {
    position_ = block_->size();
    return true;
}

int MemoryOutputStorage::move(int delta) {
    int from = position_;
    position_ = static_cast<int>(
        std::clamp<long long>(static_cast<long long>(from) + delta, 0, block_->size()));
    return position_ - from;
}

InputStorage* MemoryOutputStorage::input_storage() {
    return new (std::nothrow) MemoryInputStorage(block_);
}
