// The per-block kernels compiled for AVX2 (without FMA, so the results equal the portable
// build's bit for bit), where the compiler targets x86-64; chosen at run time only when the
// processor has AVX2.
#include "jpeg_block_kernels.h"

#if defined(__GNUC__) && defined(__x86_64__)

#include "JpegAnnexK.h"

#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2")
#endif
#define JPEG_KERNEL_NAMESPACE jpeg_avx2
#include "jpeg_block_kernels_impl.inc"
#undef JPEG_KERNEL_NAMESPACE
#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif

namespace {

const JpegKernels kAvx2 = {jpeg_avx2::fdct_quantize, jpeg_avx2::load_gray, jpeg_avx2::load_rgb_to_ycbcr,
                           jpeg_avx2::load_sample_down, jpeg_avx2::encode_block, "avx2"};

}  // namespace

const JpegKernels* jpeg_avx2_kernels() { return __builtin_cpu_supports("avx2") ? &kAvx2 : nullptr; }

#else

const JpegKernels* jpeg_avx2_kernels() { return nullptr; }

#endif
