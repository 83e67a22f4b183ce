// The decoder kernels compiled for SSE2: the 16-bit vector transform over the 32-bit one, the
// rest as the portable code vectorised for SSE2; the samples equal the portable build's.
#include "jpeg_decode_kernels.h"

#if defined(__GNUC__) && defined(__x86_64__)

#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("sse2"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("sse2")
#endif
#define JPEG_KERNEL_NAMESPACE jpeg_decode_sse2
#include "jpeg_decode_kernels_impl.inc"
#include "jpeg_decode_kernels_vector.inc"
#undef JPEG_KERNEL_NAMESPACE
#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif

namespace {

const JpegDecodeKernels kSse2 = {jpeg_decode_sse2::idct_fast_vector, jpeg_decode_sse2::idct_fast_pair_vector,
                                 jpeg_decode_sse2::ycc_to_rgb,
                                 jpeg_decode_sse2::ycc_to_rgb_half,
                                 jpeg_decode_sse2::double_samples_vector,
                                 jpeg_decode_sse2::clear_block_vector, "sse2"};

}  // namespace

const JpegDecodeKernels* jpeg_sse2_decode_kernels() { return __builtin_cpu_supports("sse2") ? &kSse2 : nullptr; }

#else

const JpegDecodeKernels* jpeg_sse2_decode_kernels() { return nullptr; }

#endif
