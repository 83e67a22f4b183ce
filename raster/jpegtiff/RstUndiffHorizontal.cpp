// Undoing the horizontal predictor.
#include "RstUndiffHorizontal.h"

#include <cstring>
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

bool RstUndiffHorizontal::takes(int bits, int samples) {
    if (bits == 1) return samples == 1;
    return (bits == 8 || bits == 16) && (samples == 1 || samples == 3 || samples == 4);
}

std::string RstUndiffHorizontal::refusal(int bits, int samples) {
    return "RstUndiffHorizontal::create() - predictor 2 (horizontal differencing) on " + std::to_string(samples) +
           " sample(s) of " + std::to_string(bits) + " bits is not supported.";
}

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
    if (h.encode_type == RST_ENCODE_RAW && h.bits_per_sample == 16) {
        if (h.samples_per_pixel == 1) return RstUndiffHorizontal16xN<1>::create(source);
        if (h.samples_per_pixel == 3) return RstUndiffHorizontal16xN<3>::create(source);
        if (h.samples_per_pixel == 4) return RstUndiffHorizontal16xN<4>::create(source);
    }
    RstCreateGuard guard(source);
    rst_report(RST_ERROR_UNSUITABLE, h.encode_type == RST_ENCODE_RAW
                                         ? refusal(h.bits_per_sample, h.samples_per_pixel).c_str()
                                         : "RstUndiffHorizontal::create()");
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

template <int N>
RstUndiffHorizontal16xN<N>* RstUndiffHorizontal16xN<N>::create(RstRead* source) {
    RstCreateGuard guard(source);
    if (const int status = layout_check(source, 16, N)) {
        rst_report(status, "RstUndiffHorizontal16xN::create()");
        return nullptr;
    }
    return rst_create_end(new (std::nothrow) RstUndiffHorizontal16xN<N>(source), guard);
}

template <int N>
int RstUndiffHorizontal16xN<N>::read(unsigned char* buffer) {
    const int size = read_row(buffer);
    if (size == 0) return 0;
    const uint64_t n = uint64_t{RstHeader(this).width} * N;
    // The line need not be aligned for 16-bit access: each sum goes through memcpy.
    uint16_t previous[N], value;
    for (uint64_t i = 0; i < n; ++i) {
        std::memcpy(&value, buffer + 2 * i, 2);
        if (i >= N) value = static_cast<uint16_t>(value + previous[i % N]);
        previous[i % N] = value;
        std::memcpy(buffer + 2 * i, &value, 2);
    }
    return size;
}

template class RstUndiffHorizontal16xN<1>;
template class RstUndiffHorizontal16xN<3>;
template class RstUndiffHorizontal16xN<4>;
