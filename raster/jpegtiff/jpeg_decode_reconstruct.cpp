// Reconstruction in the JPEG decoder: the reduced transforms of scaled output, the multipliers
// of the full-size transform, and the rows of a whole frame's coefficient grid into the planes.
#include "jpeg_decode_reconstruct.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace jpeg_decode {

namespace {

// Reduced transforms for scaled output, from the low-frequency coefficients with plain
// quantisers in 13-bit fixed point, in 64-bit sums (see descale).
void idct_4x4(const int16_t* in, const uint16_t* q, uint8_t* out, size_t stride) {
    int64_t ws[32];
    for (int col = 0; col < 8; ++col) {
        if (col == 4) continue;
        auto x = [&](int r) { return int64_t(in[r * 8 + col]) * q[r * 8 + col]; };
        int64_t* w = ws + (col < 4 ? col : col - 1);
        if (!in[8 + col] && !in[16 + col] && !in[24 + col] && !in[40 + col] && !in[48 + col] && !in[56 + col]) {
            const int64_t dc = x(0) * 4;
            for (int r = 0; r < 4; ++r) w[r * 7] = dc;
            continue;
        }
        const int64_t t0 = x(0) << 14;
        const int64_t t2 = x(2) * 15137 - x(6) * 6270;
        const int64_t t10 = t0 + t2, t12 = t0 - t2;
        const int64_t z1 = x(7), z2 = x(5), z3 = x(3), z4 = x(1);
        const int64_t o0 = -z1 * 1730 + z2 * 11893 - z3 * 17799 + z4 * 8697;
        const int64_t o2 = -z1 * 4176 - z2 * 4926 + z3 * 7373 + z4 * 20995;
        w[0] = descale(t10 + o2, 12);
        w[3 * 7] = descale(t10 - o2, 12);
        w[1 * 7] = descale(t12 + o0, 12);
        w[2 * 7] = descale(t12 - o0, 12);
    }
    for (int r = 0; r < 4; ++r) {
        const int64_t* w = ws + r * 7;  // columns 0, 1, 2, 3, 5, 6, 7
        uint8_t* o = out + size_t(r) * stride;
        if (!w[1] && !w[2] && !w[3] && !w[4] && !w[5] && !w[6]) {
            const uint8_t v = shifted_sample(descale(w[0], 5));
            for (int i = 0; i < 4; ++i) o[i] = v;
            continue;
        }
        const int64_t t0 = w[0] << 14;
        const int64_t t2 = w[2] * 15137 - w[5] * 6270;
        const int64_t t10 = t0 + t2, t12 = t0 - t2;
        const int64_t z1 = w[6], z2 = w[4], z3 = w[3], z4 = w[1];
        const int64_t o0 = -z1 * 1730 + z2 * 11893 - z3 * 17799 + z4 * 8697;
        const int64_t o2 = -z1 * 4176 - z2 * 4926 + z3 * 7373 + z4 * 20995;
        auto put = [](int64_t v) { return shifted_sample(descale(v, 19)); };
        o[0] = put(t10 + o2);
        o[3] = put(t10 - o2);
        o[1] = put(t12 + o0);
        o[2] = put(t12 - o0);
    }
}

void idct_2x2(const int16_t* in, const uint16_t* q, uint8_t* out, size_t stride) {
    // The odd rows, the only ones the columns' pass reads besides the first, ORed together
    // lane by lane: a column whose lane is zero is its first coefficient alone. Most of a
    // scaled chroma block's columns are.
    uint64_t any[2] = {0, 0};
    for (int r = 1; r < 8; r += 2)
        for (int h = 0; h < 2; ++h) {
            uint64_t word;
            std::memcpy(&word, in + r * 8 + h * 4, sizeof word);
            any[h] |= word;
        }
    int16_t odd[8];
    std::memcpy(odd, any, sizeof odd);
    int64_t ws[10];
    // Column col into ws[i] and ws[5 + i], each column written out (the loop's index and table
    // of columns cost more than a zero column's work).
    const auto column = [&](int i, int col) __attribute__((always_inline)) {
        auto x = [&](int r) { return int64_t(in[r * 8 + col]) * q[r * 8 + col]; };
        if (!odd[col]) {
            ws[i] = ws[5 + i] = x(0) * 4;
            return;
        }
        const int64_t t10 = x(0) << 15;
        const int64_t t0 = -x(7) * 5906 + x(5) * 6967 - x(3) * 10426 + x(1) * 29692;
        ws[i] = descale(t10 + t0, 13);
        ws[5 + i] = descale(t10 - t0, 13);
    };
    column(0, 0);
    column(1, 1);
    column(2, 3);
    column(3, 5);
    column(4, 7);
    // A row of the columns' results into two samples. Without the branch on its odd terms:
    // when they are zero the sums give what the first term alone would, descale(w[0], 5).
    const auto row = [](const int64_t* w, uint8_t* o) {
        auto put = [](int64_t v) { return shifted_sample(descale(v, 20)); };
        const int64_t t10 = w[0] << 15;
        const int64_t t0 = -w[4] * 5906 + w[3] * 6967 - w[2] * 10426 + w[1] * 29692;
        o[0] = put(t10 + t0);
        o[1] = put(t10 - t0);
    };
    row(ws, out);
    if ((any[0] | any[1]) == 0) {
        // No odd row at all: both rows of the columns are the same.
        out[stride] = out[0];
        out[stride + 1] = out[1];
        return;
    }
    row(ws + 5, out + stride);
}

// 2^14 · s(u) · s(v), s(0) = 1, s(k) = √2 cos(kπ/16).
constexpr int32_t kAan[64] = {
    16384, 22725, 21407, 19266, 16384, 12873, 8867,  4520,  22725, 31521, 29692, 26722, 22725, 17855, 12299, 6270,
    21407, 29692, 27969, 25172, 21407, 16819, 11585, 5906,  19266, 26722, 25172, 22654, 19266, 15137, 10426, 5315,
    16384, 22725, 21407, 19266, 16384, 12873, 8867,  4520,  12873, 17855, 16819, 15137, 12873, 10114, 6967,  3552,
    8867,  12299, 11585, 10426, 8867,  6967,  4799,  2446,  4520,  6270,  5906,  5315,  4520,  3552,  2446,  1247};

}  // namespace

void idct_reduced(const int16_t* in, const uint16_t* quant, int factor, uint8_t* out, size_t stride) {
    if (factor == 2) return idct_4x4(in, quant, out, stride);
    if (factor == 4) return idct_2x2(in, quant, out, stride);
    out[0] = idct_dc(in, quant);
}

void reconstruct_row(D& d, uint32_t grid_row) {
    for (int ci = 0; ci < d.nf; ++ci) {
        const Component& k = d.comp[ci];
        // A row's full-size blocks follow each other in the grid and in the plane: two at a time.
        const bool pairs = k.factor == 1 && !(d.luma_only && ci > 0);
        for (uint32_t v = 0; v < uint32_t(k.v); ++v)
            for (uint32_t bx = 0; bx < k.bw; ++bx) {
                const int16_t* block = d.coefs[ci] + ((size_t(grid_row) * k.v + v) * k.bw + bx) * 64;
                if (pairs && bx + 1 < k.bw) {
                    d.kernels->idct_fast_pair(block, k.idct, k.plane + size_t(v) * 8 * k.stride + size_t(bx) * 8, k.stride);
                    ++bx;
                    continue;
                }
                reconstruct_block(d, ci, block, bx, v);
            }
    }
}

void prepare_multipliers(D& d) {
    for (int i = 0; i < d.nf; ++i) {
        Component& k = d.comp[i];
        for (int j = 0; j < 64; ++j) k.idct.mult[j] = (int32_t(d.quant[k.tq][j]) * kAan[j] + 2048) >> 12;
        jpeg_idct_table_narrow(k.idct);
    }
}

}  // namespace jpeg_decode
