// ByteArrayOutputStorage: positions are offsets from begin; the high-water mark is the size.
#include "ByteArrayOutputStorage.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "ByteArrayInputStorage.h"

ByteArrayOutputStorage::ByteArrayOutputStorage(void* data, int capacity)
    : current_(static_cast<unsigned char*>(data)),
      begin_(current_),
      end_(current_ ? current_ + std::max(capacity, 0) : current_),
      high_(current_) {}

void ByteArrayOutputStorage::close() { current_ = begin_ = end_ = high_ = nullptr; }

void ByteArrayOutputStorage::advance(int n) {
    current_ += n;
    if (current_ > high_) high_ = current_;
}

int ByteArrayOutputStorage::put(int byte) {
    if (current_ >= end_) return -1;
    *current_ = static_cast<unsigned char>(byte);
    advance(1);
    return byte & 0xFF;
}

int ByteArrayOutputStorage::write(const void* buffer, int length) {
    int n = static_cast<int>(std::min<long long>(length, end_ - current_));
    if (n <= 0) return 0;
    std::memcpy(current_, buffer, n);
    advance(n);
    return n;
}

int ByteArrayOutputStorage::skip(int count) {
    int n = static_cast<int>(std::min<long long>(count, end_ - current_));
    if (n <= 0) return 0;
    advance(n);
    return n;
}

bool ByteArrayOutputStorage::rewind() {
    current_ = begin_;
    return true;
}

bool ByteArrayOutputStorage::seek_end() {
    current_ = high_;
    return true;
}

int ByteArrayOutputStorage::move(int delta) {
    int from = tell();
    int to = static_cast<int>(std::clamp<long long>(static_cast<long long>(from) + delta, 0, size()));
    current_ = begin_ + to;
    return to - from;
}

// Clamped on both sides, so the current pointer never leaves begin..high-water.
int ByteArrayOutputStorage::seek(int position) {
    int to = std::clamp(position, 0, size());
    current_ = begin_ + to;
    return to;
}

int ByteArrayOutputStorage::seek_from_end(int offset) {
    int s = size();
    int to = static_cast<int>(std::clamp<long long>(static_cast<long long>(s) + offset, 0, s));
    current_ = begin_ + to;
    return to - s;
}

InputStorage* ByteArrayOutputStorage::input_storage() {
    return new (std::nothrow) ByteArrayInputStorage(begin_, size());
}
