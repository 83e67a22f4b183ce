// Encoder kernels. Loops are kept flat over fixed trip counts so the compiler can vectorise
// them; no kernel allocates or calls through a pointer.
#include "jpeg_block_kernels.h"

#include <algorithm>
#include <cstring>

#include "JpegAnnexK.h"

namespace {

// The scaled transform leaves output (u, v) multiplied by 8·a[u]·a[v].
constexpr float kAanScale[8] = {1.0f,         1.387039845f, 1.306562965f, 1.175875602f,
                                1.0f,         0.785694958f, 0.541196100f, 0.275899379f};

// One pass of the factored 8-point DCT over eight lanes at once: d[k][lane].
inline void fdct_pass(float d[8][8]) {
    for (int i = 0; i < 8; ++i) {
        const float tmp0 = d[0][i] + d[7][i];
        const float tmp7 = d[0][i] - d[7][i];
        const float tmp1 = d[1][i] + d[6][i];
        const float tmp6 = d[1][i] - d[6][i];
        const float tmp2 = d[2][i] + d[5][i];
        const float tmp5 = d[2][i] - d[5][i];
        const float tmp3 = d[3][i] + d[4][i];
        const float tmp4 = d[3][i] - d[4][i];

        float tmp10 = tmp0 + tmp3;
        const float tmp13 = tmp0 - tmp3;
        float tmp11 = tmp1 + tmp2;
        float tmp12 = tmp1 - tmp2;
        d[0][i] = tmp10 + tmp11;
        d[4][i] = tmp10 - tmp11;
        const float z1 = (tmp12 + tmp13) * 0.707106781f;
        d[2][i] = tmp13 + z1;
        d[6][i] = tmp13 - z1;

        tmp10 = tmp4 + tmp5;
        tmp11 = tmp5 + tmp6;
        tmp12 = tmp6 + tmp7;
        const float z5 = (tmp10 - tmp12) * 0.382683433f;
        const float z2 = 0.541196100f * tmp10 + z5;
        const float z4 = 1.306562965f * tmp12 + z5;
        const float z3 = tmp11 * 0.707106781f;
        const float z11 = tmp7 + z3;
        const float z13 = tmp7 - z3;
        d[5][i] = z13 + z2;
        d[3][i] = z13 - z2;
        d[1][i] = z11 + z4;
        d[7][i] = z11 - z4;
    }
}

inline void transpose(const float in[8][8], float out[8][8]) {
    for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 8; ++c) out[c][r] = in[r][c];
}

inline int bit_count(uint32_t v) { return v ? 32 - __builtin_clz(v) : 0; }

inline void emit_byte(JpegBitWriter& w, uint8_t b) {
    *w.out++ = b;
    if (b == 0xFF) *w.out++ = 0;
}

inline void emit_word(JpegBitWriter& w, uint32_t word) {
    // A word without an 0xFF byte (the common case) goes out in one store.
    const uint32_t inverted = ~word;
    if (((inverted - 0x01010101u) & ~inverted & 0x80808080u) == 0) {
        w.out[0] = static_cast<uint8_t>(word >> 24);
        w.out[1] = static_cast<uint8_t>(word >> 16);
        w.out[2] = static_cast<uint8_t>(word >> 8);
        w.out[3] = static_cast<uint8_t>(word);
        w.out += 4;
        return;
    }
    emit_byte(w, static_cast<uint8_t>(word >> 24));
    emit_byte(w, static_cast<uint8_t>(word >> 16));
    emit_byte(w, static_cast<uint8_t>(word >> 8));
    emit_byte(w, static_cast<uint8_t>(word));
}

// At most 32 bits at a time; the buffer holds under 32 between calls.
inline void put_bits(JpegBitWriter& w, uint32_t code, int length) {
    w.bits = (w.bits << length) | code;
    w.count += length;
    if (w.count >= 32) {
        w.count -= 32;
        emit_word(w, static_cast<uint32_t>(w.bits >> w.count));
    }
}

inline void put_value(JpegBitWriter& w, const int32_t (*table)[2], int symbol, int32_t value, int size) {
    // Negative values are coded as value - 1 in size bits (T.81 F.1.2.1).
    const uint32_t extra = static_cast<uint32_t>(value < 0 ? value - 1 : value) & ((1u << size) - 1);
    put_bits(w, (static_cast<uint32_t>(table[symbol][1]) << size) | extra, table[symbol][0] + size);
}

inline int16_t level_shift(int v) { return static_cast<int16_t>(v - 128); }

// JFIF YCbCr in 16-bit fixed point; the chroma offset stops just short of a half so that
// 255 cannot round up to 256.
constexpr int32_t kFix = 16;
constexpr int32_t kYR = 19595, kYG = 38470, kYB = 7471;
constexpr int32_t kCbR = -11059, kCbG = -21709, kCbB = 32768;
constexpr int32_t kCrR = 32768, kCrG = -27439, kCrB = -5329;
constexpr int32_t kHalf = 1 << (kFix - 1);
constexpr int32_t kChromaOffset = (128 << kFix) + kHalf - 1;

// Loads an MCU of 8h × 8v pixels; Convert selects RGB → YCbCr, else the bytes are the three
// components as they are.
template <bool Convert, int H, int V>
void load_mcu(const uint8_t* src, size_t stride, int16_t* y, int16_t* cb, int16_t* cr) {
    constexpr int W = 8 * H;
    int32_t cbsum[8][8] = {};
    int32_t crsum[8][8] = {};
    for (int r = 0; r < 8 * V; ++r) {
        const uint8_t* p = src + r * stride;
        int16_t* yrow = y + ((r / 8) * H) * 64 + (r % 8) * 8;
        for (int c = 0; c < W; ++c) {
            const int32_t R = p[3 * c], G = p[3 * c + 1], B = p[3 * c + 2];
            int32_t Y, Cb, Cr;
            if constexpr (Convert) {
                Y = (kYR * R + kYG * G + kYB * B + kHalf) >> kFix;
                Cb = (kCbR * R + kCbG * G + kCbB * B + kChromaOffset) >> kFix;
                Cr = (kCrR * R + kCrG * G + kCrB * B + kChromaOffset) >> kFix;
            } else {
                Y = R;
                Cb = G;
                Cr = B;
            }
            yrow[(c / 8) * 64 + (c % 8)] = level_shift(Y);
            cbsum[r / V][c / H] += Cb;
            crsum[r / V][c / H] += Cr;
        }
    }
    constexpr int kShift = (H == 2) + (V == 2);
    constexpr int kRound = kShift ? 1 << (kShift - 1) : 0;
    for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 8; ++c) {
            cb[r * 8 + c] = level_shift((cbsum[r][c] + kRound) >> kShift);
            cr[r * 8 + c] = level_shift((crsum[r][c] + kRound) >> kShift);
        }
}

template <bool Convert>
void load_mcu_dispatch(const uint8_t* src, size_t stride, int h, int v, int16_t* y, int16_t* cb, int16_t* cr) {
    if (h == 1) return load_mcu<Convert, 1, 1>(src, stride, y, cb, cr);
    if (v == 1) return load_mcu<Convert, 2, 1>(src, stride, y, cb, cr);
    load_mcu<Convert, 2, 2>(src, stride, y, cb, cr);
}

}  // namespace

void jpeg_forward_quant_init(JpegForwardQuant* quant, const uint32_t* table) {
    for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 8; ++c)
            quant->divisors[r * 8 + c] =
                static_cast<float>(1.0 / (static_cast<double>(table[r * 8 + c]) * kAanScale[r] * kAanScale[c] * 8.0));
}

void jpeg_fdct_quantize(const int16_t* samples, const JpegForwardQuant& quant, int16_t* coefficients) {
    float a[8][8];
    float b[8][8];
    for (int i = 0; i < 64; ++i) a[i / 8][i % 8] = samples[i];
    fdct_pass(a);  // columns: a[k] holds row k across the eight columns
    transpose(a, b);
    fdct_pass(b);  // rows
    // b[u][v]: horizontal frequency u, vertical v; the natural order is [v][u].
    transpose(b, a);
    for (int i = 0; i < 64; ++i) {
        // The bias makes the truncation a round to nearest for either sign.
        const float x = a[i / 8][i % 8] * quant.divisors[i];
        coefficients[i] = static_cast<int16_t>(static_cast<int32_t>(x + 16384.5f) - 16384);
    }
}

void jpeg_load_gray_mcu(const uint8_t* src, size_t stride, int16_t* block) {
    for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 8; ++c) block[r * 8 + c] = level_shift(src[r * stride + c]);
}

void jpeg_load_plane_block(const uint8_t* plane, size_t stride, int16_t* block) { jpeg_load_gray_mcu(plane, stride, block); }

void jpeg_load_mcu_rgb_to_ycbcr(const uint8_t* src, size_t stride, int h, int v, int16_t* y, int16_t* cb, int16_t* cr) {
    load_mcu_dispatch<true>(src, stride, h, v, y, cb, cr);
}

void jpeg_load_mcu_sample_down(const uint8_t* src, size_t stride, int h, int v, int16_t* y, int16_t* cb, int16_t* cr) {
    load_mcu_dispatch<false>(src, stride, h, v, y, cb, cr);
}

void jpeg_split_planes(const uint8_t* row, uint32_t width, bool convert, uint8_t* p0, uint8_t* p1, uint8_t* p2) {
    for (uint32_t x = 0; x < width; ++x) {
        const int32_t R = row[3 * x], G = row[3 * x + 1], B = row[3 * x + 2];
        if (!convert) {
            p0[x] = static_cast<uint8_t>(R);
            p1[x] = static_cast<uint8_t>(G);
            p2[x] = static_cast<uint8_t>(B);
            continue;
        }
        p0[x] = static_cast<uint8_t>((1225 * R + 2404 * G + 467 * B + 2048) >> 12);
        p1[x] = static_cast<uint8_t>(std::clamp((-691 * R - 1357 * G + 2048 * B + 526336) >> 12, 0, 255));
        p2[x] = static_cast<uint8_t>(std::clamp((2048 * R - 1715 * G - 333 * B + 526336) >> 12, 0, 255));
    }
}

void jpeg_average_horizontal4(const uint8_t* in, uint8_t* out, size_t out_width) {
    for (size_t x = 0; x < out_width; ++x)
        out[x] = static_cast<uint8_t>((in[4 * x] + in[4 * x + 1] + in[4 * x + 2] + in[4 * x + 3]) >> 2);
}

void jpeg_encode_block(JpegBitWriter& w, const int16_t* coef, int32_t* last_dc, const int32_t (*dc)[2],
                       const int32_t (*ac)[2]) {
    const int32_t diff = coef[0] - *last_dc;
    *last_dc = coef[0];
    const int dc_size = bit_count(static_cast<uint32_t>(diff < 0 ? -diff : diff));
    put_value(w, dc, dc_size, diff, dc_size);

    int run = 0;
    for (int k = 1; k < 64; ++k) {
        const int32_t v = coef[kJpegZigzag[k]];
        if (v == 0) {
            ++run;
            continue;
        }
        while (run > 15) {
            put_bits(w, static_cast<uint32_t>(ac[0xF0][1]), ac[0xF0][0]);
            run -= 16;
        }
        int size = bit_count(static_cast<uint32_t>(v < 0 ? -v : v));
        int32_t coded = v;
        if (size > 10) {
            // Rounding at quality 100 can reach 1024, which baseline AC codes cannot carry.
            size = 10;
            coded = v < 0 ? -1023 : 1023;
        }
        put_value(w, ac, (run << 4) | size, coded, size);
        run = 0;
    }
    if (run > 0) put_bits(w, static_cast<uint32_t>(ac[0x00][1]), ac[0x00][0]);
}

void jpeg_flush_bits(JpegBitWriter& w) {
    const int pad = (8 - w.count % 8) % 8;
    if (pad) {
        w.bits = (w.bits << pad) | ((1u << pad) - 1);
        w.count += pad;
    }
    while (w.count >= 8) {
        w.count -= 8;
        emit_byte(w, static_cast<uint8_t>(w.bits >> w.count));
    }
    w.bits = 0;
}
