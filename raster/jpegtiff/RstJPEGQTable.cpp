// Quantisation blocks: owned or viewed storage, and the de-zigzagging constructors.
#include "RstJPEGQTable.h"

#include <algorithm>
#include <new>

#include "JpegAnnexK.h"
#include "RstContext.h"
#include "RstStatus.h"

template <class T, int N>
void RstBlock<T, N>::allocate() {
    data_ = new (std::nothrow) T[kSize]();
    owns_ = data_ != nullptr;
    if (!data_) rst_report(RST_ERROR_MEMORY, "RstBlock::RstBlock()");
}

template <class T, int N>
RstBlock<T, N>::RstBlock() {
    allocate();
}

template <class T, int N>
RstBlock<T, N>::RstBlock(const RstBlock& other) : data_(other.data_), owns_(other.owns_) {
    if (!other.owns_) return;
    data_ = nullptr;
    allocate();
    if (data_ && other.data_) std::copy(other.data_, other.data_ + kSize, data_);
}

template <class T, int N>
RstBlock<T, N>& RstBlock<T, N>::operator=(const RstBlock& other) {
    if (this == &other) return *this;
    if (owns_ && other.owns_ && data_ && other.data_) {
        std::copy(other.data_, other.data_ + kSize, data_);
        return *this;
    }
    RstBlock copy(other);
    std::swap(data_, copy.data_);
    std::swap(owns_, copy.owns_);
    return *this;
}

template <class T, int N>
RstBlock<T, N>::~RstBlock() {
    if (owns_) delete[] data_;
}

template class RstBlock<unsigned int, 8>;

namespace {

template <class V>
void fill_table(RstJPEGQTable& table, const std::vector<V>& values, bool dezigzag) {
    if (!table.data()) return;
    const size_t n = std::min<size_t>(values.size(), 64);
    for (size_t i = 0; i < n; ++i) table[dezigzag ? kJpegZigzag[i] : static_cast<int>(i)] = values[i];
}

}  // namespace

RstJPEGQTable::RstJPEGQTable(const std::vector<uint8_t>& values, bool dezigzag) {
    fill_table(*this, values, dezigzag);
}

RstJPEGQTable::RstJPEGQTable(const std::vector<uint16_t>& values, bool dezigzag) {
    fill_table(*this, values, dezigzag);
}
