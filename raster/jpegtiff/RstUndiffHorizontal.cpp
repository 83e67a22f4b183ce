// Undoing the horizontal predictor.
#include "RstUndiffHorizontal.h"

#include <new>

#include "RstContext.h"
#include "RstCreateGuard.h"
#include "RstHeader.h"
#include "RstStatus.h"

namespace {

// -2 without a source, -3 for a coded source or another layout, else 0.
int layout_check(RstRead* source, int bits, int samples) {
    if (!source) return RST_ERROR_ARGUMENT;
    const RstHeader h(source);
    if (h.encode_type != RST_ENCODE_RAW || h.bits_per_sample != bits || h.samples_per_pixel != samples)
        return RST_ERROR_UNSUITABLE;
    return 0;
}

}  // namespace

RstRead* RstUndiffHorizontal::create(RstRead* source) {
    if (!source) {
        RstCreateGuard guard(source);
        rst_report(RST_ERROR_ARGUMENT, "RstUndiffHorizontal::create()");
        return nullptr;
    }
    const RstHeader h(source);
    if (h.encode_type == RST_ENCODE_RAW && h.bits_per_sample == 1 && h.samples_per_pixel == 1)
        return RstUndiffHorizontal1x1::create(source);
    if (h.encode_type == RST_ENCODE_RAW && h.bits_per_sample == 8) {
        if (h.samples_per_pixel == 1) return RstUndiffHorizontal8xN<1>::create(source);
        if (h.samples_per_pixel == 3) return RstUndiffHorizontal8xN<3>::create(source);
        if (h.samples_per_pixel == 4) return RstUndiffHorizontal8xN<4>::create(source);
    }
    RstCreateGuard guard(source);
    rst_report(RST_ERROR_UNSUITABLE, "RstUndiffHorizontal::create()");
    return nullptr;
}

int RstUndiffHorizontal::read_row(unsigned char* buffer) {
    const int size = read_size();
    return first_input()->read(buffer) == size ? size : 0;
}

RstUndiffHorizontal1x1* RstUndiffHorizontal1x1::create(RstRead* source) {
    RstCreateGuard guard(source);
    if (const int status = layout_check(source, 1, 1)) {
        rst_report(status, "RstUndiffHorizontal1x1::create()");
        return nullptr;
    }
    return rst_create_end(new (std::nothrow) RstUndiffHorizontal1x1(source), guard);
}

int RstUndiffHorizontal1x1::read(unsigned char* buffer) {
    const int size = read_row(buffer);
    if (size == 0) return 0;
    const uint32_t width = RstHeader(this).width;
    unsigned previous = 0;
    for (uint32_t x = 0; x < width; ++x) {
        unsigned char& b = buffer[x >> 3];
        const unsigned mask = 0x80u >> (x & 7);
        previous ^= (b & mask) ? 1u : 0u;
        b = static_cast<unsigned char>(previous ? (b | mask) : (b & ~mask));
    }
    return size;
}

template <int N>
RstUndiffHorizontal8xN<N>* RstUndiffHorizontal8xN<N>::create(RstRead* source) {
    RstCreateGuard guard(source);
    if (const int status = layout_check(source, 8, N)) {
        rst_report(status, "RstUndiffHorizontal8xN::create()");
        return nullptr;
    }
    return rst_create_end(new (std::nothrow) RstUndiffHorizontal8xN<N>(source), guard);
}

template <int N>
int RstUndiffHorizontal8xN<N>::read(unsigned char* buffer) {
    const int size = read_row(buffer);
    if (size == 0) return 0;
    const uint64_t n = uint64_t{RstHeader(this).width} * N;
    for (uint64_t i = N; i < n; ++i) buffer[i] = static_cast<unsigned char>(buffer[i] + buffer[i - N]);
    return size;
}

template class RstUndiffHorizontal8xN<1>;
template class RstUndiffHorizontal8xN<3>;
template class RstUndiffHorizontal8xN<4>;
