// InputStorageBuffer: refill, bypass and repositioning.
#include "InputStorageBuffer.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace {
int clamp_int(long long v) { return static_cast<int>(std::clamp<long long>(v, INT_MIN, INT_MAX)); }
}  // namespace

InputStorageBuffer::InputStorageBuffer(InputStorage* storage, int capacity)
    : StreamDecorator(storage), StreamBuffer(capacity) {
    position_ = storage->tell();
    empty_at(position_);
}

void InputStorageBuffer::close() {
    if (!linked_) return;
    linked_->move(position_ - linked_->tell());
    linked_ = nullptr;
}

int InputStorageBuffer::get() {
    if (!linked_) return -1;
    if (position_ >= buffer_start_ && position_ < buffered_end_)
        return memory_[position_++ - buffer_start_];
    unsigned char byte;
    return refill(&byte, 1) > 0 ? byte : -1;
}

int InputStorageBuffer::read(void* buffer, int length) {
    return read_or_skip(static_cast<unsigned char*>(buffer), length);
}

// The buffer holds no byte at the position, which is then the buffered end.
int InputStorageBuffer::refill(unsigned char* destination, int n) {
    empty_at(position_);
    if (n < capacity_) {
        int got = linked_->read(memory_.get(), capacity_);
        if (got <= 0) return 0;
        buffered_end_ = position_ + got;
        int k = std::min(got, n);
        if (destination) std::memcpy(destination, memory_.get(), k);
        position_ += k;
        return k;
    }
    int got = destination ? linked_->read(destination, n) : linked_->skip(n);
    if (got < 0) got = 0;
    position_ += got;
    empty_at(position_);
    return got;
}

int InputStorageBuffer::read_or_skip(unsigned char* destination, int n) {
    if (!linked_ || n < 1) return 0;
    int available = buffered_end_ - position_;
    if (available < 1) return refill(destination, n);
    const unsigned char* from = memory_.get() + (position_ - buffer_start_);
    if (available >= n) {
        if (destination) std::memcpy(destination, from, n);
        position_ += n;
        return n;
    }
    if (destination) std::memcpy(destination, from, available);
    position_ += available;
    return available + refill(destination ? destination + available : nullptr, n - available);
}

int InputStorageBuffer::move_outside(long long target) {
    int moved = linked_->move(clamp_int(target - buffered_end_));
    int landed = buffered_end_ + moved;
    if (landed < buffer_start_ || landed > buffered_end_)
        empty_at(landed);
    else
        linked_->move(-moved);  // the buffer still holds the target: keep it
    position_ = landed;
    return landed;
}

int InputStorageBuffer::move(int delta) {
    if (!linked_ || delta == 0) return 0;
    if (delta > 0) return skip(delta);
    long long target = static_cast<long long>(position_) + delta;
    if (target >= buffer_start_) {
        position_ = static_cast<int>(target);
        return delta;
    }
    int from = position_;
    return move_outside(target) - from;
}

bool InputStorageBuffer::rewind() {
    if (!linked_) return false;
    if (buffer_start_ > 0 || buffered_end_ < 0) {
        if (!linked_->rewind()) return false;
        position_ = 0;
        empty_at(0);
    } else {
        position_ = 0;
    }
    return true;
}

bool InputStorageBuffer::seek_end() {
    if (!linked_ || !linked_->seek_end()) return false;
    position_ = linked_->tell();
    // Only a buffer that ends exactly there agrees with where the storage now stands.
    if (position_ != buffered_end_) empty_at(position_);
    return true;
}

int InputStorageBuffer::seek(int target) {
    if (!linked_) return 0;
    if (target == position_) return position_;
    if (target > position_) {
        int from = position_;
        return from + skip(target - from);
    }
    if (target >= buffer_start_) {
        position_ = target;
        return position_;
    }
    return move_outside(target);
}

int InputStorageBuffer::seek_from_end(int offset) {
    if (!linked_) return 0;
    int s = linked_->size();
    return seek(clamp_int(static_cast<long long>(s) + offset)) - s;
}

int InputStorageBuffer::set_buffer_size(int size) {
    if (size < 1) return 0;
    if (size == capacity_) return size;
    std::unique_ptr<unsigned char[]> memory(new (std::nothrow) unsigned char[size]);
    if (!memory) return 0;
    int extent = std::max(buffered_end_ - buffer_start_, 0);
    int unread = std::max(buffered_end_ - position_, 0);
    if (extent <= size) {
        if (extent > 0) std::memcpy(memory.get(), memory_.get(), extent);
    } else if (unread <= size) {
        std::memcpy(memory.get(), memory_.get() + (position_ - buffer_start_), unread);
        buffer_start_ = position_;
    } else {
        int back = position_ - buffered_end_;
        if (linked_ && linked_->move(back) != back) {
            linked_->move(-linked_->tell() + buffered_end_);
            return 0;
        }
        empty_at(position_);
    }
    memory_ = std::move(memory);
    capacity_ = size;
    return size;
}

bool InputStorageBuffer::flush() {
    if (!linked_) return false;
    int unread = std::max(buffered_end_ - position_, 0);
    if (unread > 0 && position_ != buffer_start_)
        std::memmove(memory_.get(), memory_.get() + (position_ - buffer_start_), unread);
    buffer_start_ = position_;
    buffered_end_ = position_ + unread;
    if (unread >= capacity_) return true;
    int got = linked_->read(memory_.get() + unread, capacity_ - unread);
    if (got <= 0) return false;
    buffered_end_ += got;
    return true;
}
