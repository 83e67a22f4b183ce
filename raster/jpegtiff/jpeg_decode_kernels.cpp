// The portable decoder kernels, the narrowed dequantisation of the vector transform and the
// choice between instruction sets.
#include "jpeg_decode_kernels.h"

#include <atomic>

#include "RstSimd.h"

#define JPEG_KERNEL_NAMESPACE jpeg_decode_portable
#include "jpeg_decode_kernels_impl.inc"
#undef JPEG_KERNEL_NAMESPACE

namespace {

const JpegDecodeKernels kPortable = {jpeg_decode_portable::idct_fast, jpeg_decode_portable::idct_fast_pair,
                                     jpeg_decode_portable::ycc_to_rgb,
                                     jpeg_decode_portable::ycc_to_rgb_half,
                                     jpeg_decode_portable::double_samples, jpeg_decode_portable::clear_block,
                                     "portable"};

std::atomic<bool> g_force_portable{false};

}  // namespace

void jpeg_idct_table_narrow(JpegIdctTable& t) {
    // Quantisers past 8 bits (a table set's) wrap as libjpeg's 16-bit multipliers do.
    for (int i = 0; i < 64; ++i) t.mult16[i] = int16_t(uint16_t(uint32_t(t.mult[i])));
}

const JpegDecodeKernels& jpeg_portable_decode_kernels() { return kPortable; }

void jpeg_force_portable_decode_kernels(bool force) { g_force_portable = force; }

const JpegDecodeKernels& jpeg_decode_kernels() {
    const RstSimdLevel level = rst_simd_level();
    if (g_force_portable || level == kRstSimdNone) return kPortable;
    if (level >= kRstSimdAvx2)
        if (const JpegDecodeKernels* avx2 = jpeg_avx2_decode_kernels()) return *avx2;
    const JpegDecodeKernels* sse2 = jpeg_sse2_decode_kernels();
    return sse2 ? *sse2 : kPortable;
}
