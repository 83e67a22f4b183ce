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
    constexpr int32_t kMost = 16383;  // the largest product the 32-bit clamp leaves as it is
    for (int i = 0; i < 64; ++i) {
        const int32_t m = t.mult[i];
        t.mult16[i] = int16_t(m < 32767 ? m : 32767);
        t.limit[i] = int16_t(m == 0 ? 32767 : kMost / m);
    }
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
