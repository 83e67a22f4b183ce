// pki::ByteArray, the PKI layer's byte buffer: owned storage with 32 bytes of head-room on
// every allocation but resize's, so that appends of small pieces seldom reallocate.
#pragma once

#include <cstdint>

namespace pki {

class ByteArray {
public:
    ByteArray();
    ByteArray(const ByteArray& other);
    ByteArray& operator=(const ByteArray& other);
    ~ByteArray();

    // length = 0, then append.
    void assign(const uint8_t* bytes, int32_t count);
    // Nothing for null bytes or a count of 0 or less.
    void append(const uint8_t* bytes, int32_t count);
    // Exactly count bytes of storage when it must grow; a negative count gives length 0.
    void resize(int32_t count);

    uint8_t* data() { return data_; }
    const uint8_t* data() const { return data_; }
    int32_t length() const { return length_; }
    int32_t capacity() const { return capacity_; }

private:
    static constexpr int32_t kHeadRoom = 32;
    uint8_t* data_;
    int32_t capacity_;
    int32_t length_;
};

}  // namespace pki
