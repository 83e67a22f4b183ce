// The decoder kernels compiled for AVX2, chosen at run time only when the processor has it:
// the 16-bit vector transform over the 32-bit one, and the colour library's YCbCr to RGB row
// kernel, whose equations are the portable kernel's; the samples equal the portable build's.
#include "jpeg_decode_kernels.h"

#if defined(__GNUC__) && defined(__x86_64__)

#include "RstColorKernels.h"

#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2")
#endif
#define JPEG_KERNEL_NAMESPACE jpeg_decode_avx2
#include "jpeg_decode_kernels_impl.inc"
#include "jpeg_decode_kernels_vector.inc"
#undef JPEG_KERNEL_NAMESPACE
#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif

namespace {

void ycc_rows(const uint8_t* y, const uint8_t* cb, const uint8_t* cr, uint8_t* rgb, size_t width) {
    rst_ycbcr_to_rgb_planes_avx2(y, cb, cr, rgb, uint32_t(width));
}

const JpegDecodeKernels kAvx2 = {jpeg_decode_avx2::idct_fast_vector, ycc_rows, jpeg_decode_avx2::double_samples_vector,
                                 "avx2"};

}  // namespace

const JpegDecodeKernels* jpeg_avx2_decode_kernels() { return __builtin_cpu_supports("avx2") ? &kAvx2 : nullptr; }

#else

const JpegDecodeKernels* jpeg_avx2_decode_kernels() { return nullptr; }

#endif
