// ByteArrayInputStorage: positions are offsets from begin, always kept within begin..end.
#include "ByteArrayInputStorage.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace {
int clamp_position(long long target, int size) {
    return static_cast<int>(std::clamp<long long>(target, 0, size));
}
}  // namespace

ByteArrayInputStorage::ByteArrayInputStorage(const void* data, int size) {
    set_range(static_cast<const unsigned char*>(data), size);
    owned_.data = current_;
    owned_.size = size;
}

ByteArrayInputStorage::ByteArrayInputStorage(const void* begin, const void* end)
    : ByteArrayInputStorage(begin, static_cast<int>(static_cast<const unsigned char*>(end) -
                                                    static_cast<const unsigned char*>(begin))) {}

ByteArrayInputStorage::ByteArrayInputStorage(const OwnedBytes& source) {
    int size = source.data ? std::max(source.size, 0) : 0;
    unsigned char* copy = new (std::nothrow) unsigned char[size > 0 ? size : 1];
    if (!copy) return;
    if (size > 0) std::memcpy(copy, source.data, size);
    owned_.data = copy;
    owned_.size = size;
    owned_.owns = true;
    set_range(copy, size);
}

ByteArrayInputStorage::~ByteArrayInputStorage() {
    close();
    if (owned_.owns) delete[] owned_.data;
}

void ByteArrayInputStorage::set_range(const unsigned char* begin, int size) {
    begin_ = current_ = begin;
    end_ = begin ? begin + std::max(size, 0) : begin;
}

void ByteArrayInputStorage::close() { current_ = begin_ = end_ = nullptr; }

int ByteArrayInputStorage::get() {
    if (current_ >= end_) return -1;
    return *current_++;
}

int ByteArrayInputStorage::read(void* buffer, int length) {
    int n = static_cast<int>(std::min<long long>(std::max(length, 0), end_ - current_));
    if (n > 0) {
        std::memcpy(buffer, current_, n);
        current_ += n;
    }
    return n;
}

int ByteArrayInputStorage::skip(int count) {
    int n = static_cast<int>(std::min<long long>(std::max(count, 0), end_ - current_));
    current_ += n;
    return n;
}

int ByteArrayInputStorage::move(int delta) {
    int from = tell();
    int to = clamp_position(static_cast<long long>(from) + delta, size());
    current_ = begin_ + to;
    return to - from;
}

bool ByteArrayInputStorage::rewind() {
    current_ = begin_;
    return true;
}

bool ByteArrayInputStorage::seek_end() {
    current_ = end_;
    return true;
}

// Both seeks also clamp the side the stored behaviour left open (a negative position, a
// positive offset), which would otherwise put the current pointer outside the range.
int ByteArrayInputStorage::seek(int position) {
    int to = clamp_position(position, size());
    current_ = begin_ + to;
    return to;
}

int ByteArrayInputStorage::seek_from_end(int offset) {
    int s = size();
    int to = clamp_position(static_cast<long long>(s) + offset, s);
    current_ = begin_ + to;
    return to - s;
}

InputStorage* ByteArrayInputCreator::create() const {
    if (copy_source_) return new (std::nothrow) ByteArrayInputStorage(*copy_source_);
    return new (std::nothrow) ByteArrayInputStorage(data_, size_);
}
