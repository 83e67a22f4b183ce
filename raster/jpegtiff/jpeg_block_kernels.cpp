// The encoder kernels outside the per-block dispatch (quantisation set-up, the 4:1:1 road, the
// bit flush), the portable per-block kernels and the choice between instruction sets.
#include "jpeg_block_kernels.h"

#include <atomic>
#include <cstring>

#include "JpegAnnexK.h"
#include "RstSimd.h"

#define JPEG_KERNEL_NAMESPACE jpeg_portable
#include "jpeg_block_kernels_impl.inc"
#undef JPEG_KERNEL_NAMESPACE

namespace {

// The scaled transform leaves output (u, v) multiplied by 8·a[u]·a[v].
constexpr double kAanScale[8] = {1.0, 1.387039845, 1.306562965, 1.175875602, 1.0, 0.785694958, 0.541196100, 0.275899379};

const JpegKernels kPortable = {jpeg_portable::fdct_quantize, jpeg_portable::load_gray, jpeg_portable::fdct_quantize_gray,
                               jpeg_portable::load_sample_down,  jpeg_portable::split_ycc,
                               jpeg_portable::load_chroma,       jpeg_portable::encode_block,
                               jpeg_portable::encode_blocks,
                               "portable"};

}  // namespace

namespace {

std::atomic<bool> g_force_portable{false};

}  // namespace

const JpegKernels& jpeg_portable_kernels() { return kPortable; }

void jpeg_force_portable_kernels(bool force) { g_force_portable = force; }

const JpegKernels& jpeg_kernels() {
    if (g_force_portable || rst_simd_level() < kRstSimdAvx2) return kPortable;
    const JpegKernels* avx2 = jpeg_avx2_kernels();
    return avx2 ? *avx2 : kPortable;
}

void jpeg_forward_quant_init(JpegForwardQuant* quant, const uint32_t* table) {
    for (int u = 0; u < 8; ++u)
        for (int v = 0; v < 8; ++v)
            quant->divisors[u * 8 + v] =
                static_cast<float>(1.0 / (static_cast<double>(table[v * 8 + u]) * kAanScale[u] * kAanScale[v] * 8.0));
}

void jpeg_size_codes(const int32_t (*codes)[2], int symbols, int32_t (*sized)[2]) {
    for (int s = 0; s < symbols; ++s) {
        const int size = s & 15;
        sized[s][0] = codes[s][0] + size;
        sized[s][1] = static_cast<int32_t>(static_cast<uint32_t>(codes[s][1]) << size);
    }
}

void jpeg_load_plane_block(const uint8_t* plane, size_t stride, int16_t* block) {
    jpeg_portable::load_gray(plane, stride, block);
}

void jpeg_split_planes(const uint8_t* row, uint32_t width, bool convert, uint8_t* p0, uint8_t* p1, uint8_t* p2) {
    auto clamp = [](int32_t v) { return static_cast<uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v); };
    for (uint32_t x = 0; x < width; ++x) {
        const int32_t R = row[3 * x], G = row[3 * x + 1], B = row[3 * x + 2];
        if (!convert) {
            p0[x] = static_cast<uint8_t>(R);
            p1[x] = static_cast<uint8_t>(G);
            p2[x] = static_cast<uint8_t>(B);
            continue;
        }
        p0[x] = static_cast<uint8_t>((1225 * R + 2404 * G + 467 * B + 2048) >> 12);
        p1[x] = clamp((-691 * R - 1357 * G + 2048 * B + 526336) >> 12);
        p2[x] = clamp((2048 * R - 1715 * G - 333 * B + 526336) >> 12);
    }
}

void jpeg_average_horizontal4(const uint8_t* in, uint8_t* out, size_t out_width) {
    for (size_t x = 0; x < out_width; ++x)
        out[x] = static_cast<uint8_t>((in[4 * x] + in[4 * x + 1] + in[4 * x + 2] + in[4 * x + 3]) >> 2);
}

void jpeg_flush_bits(JpegBitWriter& w) {
    if (w.count > 0) {
        const int pad = 8 - w.count;
        *w.out++ = static_cast<uint8_t>((w.bits >> 56) | ((1u << pad) - 1));
    }
    w.bits = 0;
    w.count = 0;
}

uint8_t* jpeg_stuff_bytes(const uint8_t* in, size_t n, uint8_t* out) {
    // A byte of ones is rare in coded data: words without one are copied whole.
    const uint8_t* end = in + n;
    while (end - in >= 8) {
        uint64_t word;
        std::memcpy(&word, in, sizeof word);
        const uint64_t inverted = ~word;
        if (((inverted - 0x0101010101010101u) & ~inverted & 0x8080808080808080u) == 0) {
            std::memcpy(out, in, sizeof word);
            out += 8;
            in += 8;
            continue;
        }
        for (int i = 0; i < 8; ++i) {
            *out++ = *in;
            if (*in++ == 0xFF) *out++ = 0;
        }
    }
    while (in < end) {
        *out++ = *in;
        if (*in++ == 0xFF) *out++ = 0;
    }
    return out;
}
