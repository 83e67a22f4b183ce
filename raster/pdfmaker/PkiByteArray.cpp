// pki::ByteArray.
#include "PkiByteArray.h"

#include <cstring>

namespace pki {

ByteArray::ByteArray() : data_(new uint8_t[kHeadRoom]), capacity_(kHeadRoom), length_(0) {}

ByteArray::ByteArray(const ByteArray& other)
    : data_(new uint8_t[other.length_ + kHeadRoom]), capacity_(other.length_ + kHeadRoom), length_(other.length_) {
    if (length_ > 0) std::memcpy(data_, other.data_, size_t(length_));
}

ByteArray& ByteArray::operator=(const ByteArray& other) {
    if (this == &other) return *this;
    if (capacity_ < other.length_) {
        uint8_t* fresh = new uint8_t[other.length_ + kHeadRoom];
        delete[] data_;
        data_ = fresh;
        capacity_ = other.length_ + kHeadRoom;
    }
    if (other.length_ > 0) std::memcpy(data_, other.data_, size_t(other.length_));
    length_ = other.length_;
    return *this;
}

ByteArray::~ByteArray() { delete[] data_; }

void ByteArray::assign(const uint8_t* bytes, int32_t count) {
    length_ = 0;
    append(bytes, count);
}

void ByteArray::append(const uint8_t* bytes, int32_t count) {
    if (bytes == nullptr || count <= 0) return;
    if (capacity_ < length_ + count) {
        uint8_t* fresh = new uint8_t[length_ + count + kHeadRoom];
        if (length_ > 0) std::memcpy(fresh, data_, size_t(length_));
        delete[] data_;
        data_ = fresh;
        capacity_ = length_ + count + kHeadRoom;
    }
    std::memmove(data_ + length_, bytes, size_t(count));
    length_ += count;
}

void ByteArray::resize(int32_t count) {
    if (capacity_ < count) {
        uint8_t* fresh = new uint8_t[count];
        if (length_ > 0) std::memcpy(fresh, data_, size_t(length_));
        delete[] data_;
        data_ = fresh;
        capacity_ = count;
    }
    length_ = count < 0 ? 0 : count;
}

}  // namespace pki
