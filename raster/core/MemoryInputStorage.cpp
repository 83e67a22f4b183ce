// MemoryInputStorage: chunk-by-chunk reading of a shared block.
#include "MemoryInputStorage.h"

#include <algorithm>
#include <cstring>

#include "MemoryOutputStorage.h"

MemoryInputStorage::MemoryInputStorage(MemoryOutputStorage& output) : block_(output.block()) {}

MemoryInputStorage::MemoryInputStorage(const RstCountedPtr<RstByteBuffer>& block) : block_(block) {}

int MemoryInputStorage::get() {
    if (position_ >= block_->size()) return -1;
    int cs = block_->chunk_size();
    int byte = block_->chunk(position_ / cs)[position_ % cs];
    ++position_;
    return byte;
}

int MemoryInputStorage::read(void* buffer, int length) {
    int written = block_->size();
    if (length <= 0 || position_ >= written) return 0;
    int p = position_;
    int q = static_cast<int>(std::min<long long>(static_cast<long long>(p) + length, written));
    int cs = block_->chunk_size();
    unsigned char* to = static_cast<unsigned char*>(buffer);
    int copied = 0;
    for (int k = p / cs; k < q / cs; ++k) {
        int offset = k == p / cs ? p % cs : 0;
        std::memcpy(to + copied, block_->chunk(k) + offset, cs - offset);
        copied += cs - offset;
    }
    if (copied < q - p) {
        int offset = q / cs == p / cs ? p % cs : 0;
        std::memcpy(to + copied, block_->chunk(q / cs) + offset, q - p - copied);
    }
    position_ = q;
    return q - p;
}

int MemoryInputStorage::move(int delta) {
    if (delta == 0) return 0;
    int from = position_;
    position_ = static_cast<int>(
        std::clamp<long long>(static_cast<long long>(from) + delta, 0, block_->size()));
    return position_ - from;
}

bool MemoryInputStorage::rewind() {
    position_ = 0;
    return true;
}

bool MemoryInputStorage::seek_end() {
    position_ = block_->size();
    return true;
}
