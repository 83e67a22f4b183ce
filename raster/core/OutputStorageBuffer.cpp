// OutputStorageBuffer: gathering, flushing and repositioning.
#include "OutputStorageBuffer.h"

#include <algorithm>
#include <climits>
#include <cstring>

OutputStorageBuffer::OutputStorageBuffer(OutputStorage* storage, int capacity)
    : StreamDecorator(storage), StreamBuffer(capacity) {
    high_water_ = storage->size();
    position_ = storage->tell();
    empty_at(position_);
    raise_high_water(position_);
}

OutputStorageBuffer::~OutputStorageBuffer() { flush(); }

bool OutputStorageBuffer::flush() {
    int n = buffered_end_ - buffer_start_;
    if (n < 1) return true;
    int written = linked_->write(memory_.get(), n);
    if (written < 0) written = 0;
    int end = buffer_start_ + written;
    if (position_ > end) position_ = end;
    raise_high_water(end);
    raise_high_water(position_);
    // Later bytes must land where the user put them.
    if (position_ < end) linked_->move(position_ - end);
    empty_at(position_);
    return written == n;
}

int OutputStorageBuffer::put(int byte) {
    unsigned char b = static_cast<unsigned char>(byte);
    return write(&b, 1) == 1 ? b : -1;
}

int OutputStorageBuffer::write(const void* buffer, int length) {
    if (length < 1) return 0;
    if (pending()) {
        if (capacity_ - (position_ - buffer_start_) < length) {
            if (!flush()) return 0;
        } else {
            std::memcpy(memory_.get() + (position_ - buffer_start_), buffer, length);
            position_ += length;
            buffered_end_ = std::max(buffered_end_, position_);
            raise_high_water(position_);
            return length;
        }
    }
    if (length >= capacity_) {
        int written = linked_->write(buffer, length);
        if (written < 0) written = 0;
        position_ += written;
        empty_at(position_);
        raise_high_water(position_);
        return written;
    }
    std::memcpy(memory_.get(), buffer, length);
    buffer_start_ = position_;
    position_ += length;
    buffered_end_ = position_;
    raise_high_water(position_);
    return length;
}

int OutputStorageBuffer::skip(int count) {
    if (count < 1) return 0;
    if (pending() && static_cast<long long>(position_) + count <= buffered_end_) {
        position_ += count;
        return count;
    }
    if (pending() && !flush()) return 0;
    int skipped = linked_->skip(count);
    if (skipped < 0) skipped = 0;
    position_ += skipped;
    empty_at(position_);
    raise_high_water(position_);
    return skipped;
}

bool OutputStorageBuffer::rewind() {
    if (!flush() || !linked_->rewind()) return false;
    position_ = 0;
    empty_at(0);
    return true;
}

bool OutputStorageBuffer::seek_end() {
    if (!flush() || !linked_->seek_end()) return false;
    position_ = linked_->tell();
    empty_at(position_);
    raise_high_water(position_);
    return true;
}

int OutputStorageBuffer::move(int delta) {
    long long target = std::min<long long>(static_cast<long long>(position_) + delta, high_water_);
    if (buffer_start_ <= target && target < buffered_end_) {
        position_ = static_cast<int>(target);
        return delta;
    }
    if (pending()) flush();
    int at = linked_->tell();
    long long want = static_cast<long long>(position_) + delta - at;
    int moved = linked_->move(static_cast<int>(std::clamp<long long>(want, INT_MIN, INT_MAX)));
    int displacement = (at - position_) + moved;
    position_ += displacement;
    empty_at(position_);
    raise_high_water(position_);
    return displacement;
}

int OutputStorageBuffer::seek(int position) {
    rewind();
    return move(position);
}

int OutputStorageBuffer::seek_from_end(int offset) {
    seek_end();
    return move(offset);
}

bool OutputStorageBuffer::unput() {
    bool was_last_pending = pending() && position_ == buffered_end_;
    if (move(-1) != -1) return false;
    if (was_last_pending && position_ == buffered_end_ - 1) --buffered_end_;
    return true;
}

int OutputStorageBuffer::set_buffer_size(int size) {
    if (size < 1) return 0;
    if (size == capacity_) return size;
    if (!flush()) return 0;
    std::unique_ptr<unsigned char[]> memory(new (std::nothrow) unsigned char[size]);
    if (!memory) return 0;
    memory_ = std::move(memory);
    capacity_ = size;
    return size;
}

int OutputStorageBuffer::flushed_size() {
    flush();
    return linked_->size();
}
