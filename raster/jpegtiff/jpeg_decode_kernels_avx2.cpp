// The decoder kernels compiled for AVX2, chosen at run time only when the processor has it;
// integer code, so the samples equal the portable build's.
#include "jpeg_decode_kernels.h"

#if defined(__GNUC__) && defined(__x86_64__)

#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2")
#endif
#define JPEG_KERNEL_NAMESPACE jpeg_decode_avx2
#include "jpeg_decode_kernels_impl.inc"
#undef JPEG_KERNEL_NAMESPACE
#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif

namespace {

const JpegDecodeKernels kAvx2 = {jpeg_decode_avx2::idct_fast, jpeg_decode_avx2::ycc_to_rgb, "avx2"};

}  // namespace

const JpegDecodeKernels* jpeg_avx2_decode_kernels() { return __builtin_cpu_supports("avx2") ? &kAvx2 : nullptr; }

#else

const JpegDecodeKernels* jpeg_avx2_decode_kernels() { return nullptr; }

#endif
