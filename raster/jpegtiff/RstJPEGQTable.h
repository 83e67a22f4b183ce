// RstBlock and RstJPEGQTable: an N × N block of values in natural row order, and the JPEG
// quantisation table built on it from a DQT segment's values.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// An N × N block that either owns its values or views someone else's. A block whose storage
// could not be had owns nothing and reads as empty (data() null).
template <class T, int N>
class RstBlock {
public:
    static constexpr int kSize = N * N;

    // Zeroed, owned values; -1 "RstBlock::RstBlock()" without memory.
    RstBlock();
    // A view of values that stay the caller's.
    explicit RstBlock(T* values) : data_(values), owns_(false) {}
    RstBlock(const RstBlock& other);
    RstBlock& operator=(const RstBlock& other);
    virtual ~RstBlock();

    T* data() { return data_; }
    const T* data() const { return data_; }
    bool owns() const { return owns_; }
    T& operator[](int i) { return data_[i]; }
    const T& operator[](int i) const { return data_[i]; }

private:
    void allocate();

    T* data_ = nullptr;
    bool owns_ = true;
};

extern template class RstBlock<unsigned int, 8>;

class RstJPEGQTable : public RstBlock<unsigned int, 8> {
public:
    RstJPEGQTable() = default;
    // 64 values in the order given, or, with dezigzag, entry i (zigzag order) stored at its
    // natural position. A list shorter than 64 leaves the missing entries 0 rather than read
    // past its end: the lists come from files.
    RstJPEGQTable(const std::vector<uint8_t>& values, bool dezigzag);
    RstJPEGQTable(const std::vector<uint16_t>& values, bool dezigzag);
};
