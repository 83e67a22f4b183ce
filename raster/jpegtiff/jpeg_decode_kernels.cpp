// The portable decoder kernels and the choice between instruction sets.
#include "jpeg_decode_kernels.h"

#include "RstSimd.h"

#define JPEG_KERNEL_NAMESPACE jpeg_decode_portable
#include "jpeg_decode_kernels_impl.inc"
#undef JPEG_KERNEL_NAMESPACE

namespace {

const JpegDecodeKernels kPortable = {jpeg_decode_portable::idct_fast, jpeg_decode_portable::ycc_to_rgb, "portable"};

}  // namespace

const JpegDecodeKernels& jpeg_portable_decode_kernels() { return kPortable; }

const JpegDecodeKernels& jpeg_decode_kernels() {
    static const JpegDecodeKernels* chosen = [] {
        if (rst_simd_level() < kRstSimdAvx2) return &kPortable;
        const JpegDecodeKernels* avx2 = jpeg_avx2_decode_kernels();
        return avx2 ? avx2 : &kPortable;
    }();
    return *chosen;
}
