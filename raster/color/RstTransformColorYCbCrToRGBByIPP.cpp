// RstTransformColorYCbCrToRGBByIPP: plane split and the portable JFIF kernel.
#include "RstTransformColorYCbCrToRGBByIPP.h"

#include <new>

#include "RstContext.h"
#include "RstCreateGuard.h"
#include "RstHeader.h"
#include "RstSimd.h"
#include "RstStatus.h"

namespace {
// The JFIF coefficients × 65536, rounded to the nearest integer.
constexpr int32_t kCrToR = 91881;   // 1.402
constexpr int32_t kCbToG = 22554;   // 0.34414
constexpr int32_t kCrToG = 46802;   // 0.71414
constexpr int32_t kCbToB = 116130;  // 1.772
constexpr int32_t kHalf = 1 << 15;

inline uint8_t saturate(int32_t v) { return static_cast<uint8_t>(v < 0 ? 0 : (v > 255 ? 255 : v)); }
}  // namespace

namespace {
// Pixels per block: a fixed trip count with no remainder and unaliased planes is what lets
// GCC's cheapest vectoriser (the one -O2 runs) take the loop.
constexpr uint32_t kBlock = 16;

inline void convert_block(const uint8_t* __restrict y, const uint8_t* __restrict cb, const uint8_t* __restrict cr,
                          uint8_t* __restrict r_out, uint8_t* __restrict g_out, uint8_t* __restrict b_out,
                          uint32_t n) {
    for (uint32_t i = 0; i < n; ++i) {
        const int32_t yy = static_cast<int32_t>(y[i]) << 16;
        const int32_t b = static_cast<int32_t>(cb[i]) - 128, r = static_cast<int32_t>(cr[i]) - 128;
        // An arithmetic shift right floors, so adding one half first rounds half up.
        r_out[i] = saturate((yy + kCrToR * r + kHalf) >> 16);
        g_out[i] = saturate((yy - kCbToG * b - kCrToG * r + kHalf) >> 16);
        b_out[i] = saturate((yy + kCbToB * b + kHalf) >> 16);
    }
}
}  // namespace

void rst_ycbcr_to_rgb_planes_portable(const uint8_t* y, const uint8_t* cb, const uint8_t* cr, uint8_t* rgb,
                                      uint32_t width) {
    uint8_t r[kBlock], g[kBlock], b[kBlock];
    for (uint32_t i = 0; i < width; i += kBlock) {
        const uint32_t n = width - i < kBlock ? width - i : kBlock;
        if (n == kBlock)
            convert_block(y + i, cb + i, cr + i, r, g, b, kBlock);
        else
            convert_block(y + i, cb + i, cr + i, r, g, b, n);
        uint8_t* out = rgb + 3 * static_cast<size_t>(i);
        for (uint32_t j = 0; j < n; ++j) {
            out[3 * j] = r[j];
            out[3 * j + 1] = g[j];
            out[3 * j + 2] = b[j];
        }
    }
}

RstYCbCrPlanesKernel rst_ycbcr_to_rgb_planes_kernel() {
    return rst_simd_level() >= kRstSimdAvx2 ? rst_ycbcr_to_rgb_planes_avx2 : rst_ycbcr_to_rgb_planes_portable;
}

void rst_ycbcr_to_rgb_planes(const uint8_t* y, const uint8_t* cb, const uint8_t* cr, uint8_t* rgb, uint32_t width) {
    static const RstYCbCrPlanesKernel kernel = rst_ycbcr_to_rgb_planes_kernel();
    kernel(y, cb, cr, rgb, width);
}

RstTransformColorYCbCrToRGBByIPP* RstTransformColorYCbCrToRGBByIPP::create(RstRead* source,
                                                                           const RstColorType* color_type) {
    RstCreateGuard guard(source);
    if (!source || !color_type) {
        rst_report(RST_ERROR_ARGUMENT, "RstTransformColorYCbCrToRGBByIPP::create()");
        return nullptr;
    }
    const RstHeader h(source);
    // Three 8-bit samples per pixel are what the kernel reads and writes; anything else would
    // make it run past the line.
    if (h.encode_type != RST_ENCODE_RAW || h.samples_per_pixel != 3 || h.bits_per_sample != 8) {
        rst_report(RST_ERROR_UNSUITABLE, "RstTransformColorYCbCrToRGBByIPP::create()");
        return nullptr;
    }
    return rst_create_end(new (std::nothrow) RstTransformColorYCbCrToRGBByIPP(source, color_type), guard);
}

void RstTransformColorYCbCrToRGBByIPP::header(RstHeader& out) {
    source_header(out);
    out.color_type = color_type_;
}

bool RstTransformColorYCbCrToRGBByIPP::initiate() {
    const RstHeader h(first_input());
    width_ = h.width;
    line_bytes_ = static_cast<uint32_t>(h.line_size());
    y_plane_.reset(new (std::nothrow) uint8_t[width_ ? width_ : 1]);
    cb_plane_.reset(new (std::nothrow) uint8_t[width_ ? width_ : 1]);
    cr_plane_.reset(new (std::nothrow) uint8_t[width_ ? width_ : 1]);
    if (!y_plane_ || !cb_plane_ || !cr_plane_) {
        rst_report(RST_ERROR_MEMORY, "RstTransformColorYCbCrToRGBByIPP::initiate ()");
        return false;
    }
    split_ = rst_split3_kernel();
    convert_ = rst_ycbcr_to_rgb_planes_kernel();
    return true;
}

int RstTransformColorYCbCrToRGBByIPP::read(unsigned char* line) {
    const int n = first_input()->read(line);
    if (n <= 0 || static_cast<uint32_t>(n) != line_bytes_) return 0;
    split_(line, y_plane_.get(), cb_plane_.get(), cr_plane_.get(), width_);
    convert_(y_plane_.get(), cb_plane_.get(), cr_plane_.get(), line, width_);
    return n;
}
