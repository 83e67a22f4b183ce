// Quarter-turn gathers: block transposes in SSE2 registers (one and four-byte pixels) and with
// SSSE3 shuffles (three-byte pixels packed to four-byte slots and back); what the blocks leave
// at the edges goes through the portable copy.
#include "RstQuarterKernels.h"

#include <cstring>

#include "RstSimd.h"

#if RST_SIMD_X86
#include <immintrin.h>
#endif

template <int Bytes>
void rst_quarter_portable(const unsigned char* const* rows, uint32_t count, uint32_t columns, size_t,
                          unsigned char* out, size_t stride) {
    // Column by column, so the writes run along each output line and the reads along the rows.
    for (uint32_t j = 0; j < columns; ++j) {
        unsigned char* dst = out + j * stride;
        for (uint32_t m = 0; m < count; ++m) std::memcpy(dst + size_t(m) * Bytes, rows[m] + size_t(j) * Bytes, Bytes);
    }
}

namespace {

// The columns [first, columns) of rows [0, count), and the rows [done, count) of the columns
// before first: the edges a block kernel leaves.
template <int Bytes>
void edges(const unsigned char* const* rows, uint32_t count, uint32_t done, uint32_t first, uint32_t columns,
           unsigned char* out, size_t stride) {
    if (done < count)
        rst_quarter_portable<Bytes>(rows + done, count - done, first, 0, out + size_t(done) * Bytes, stride);
    if (first < columns) {
        const unsigned char* shifted[16];
        for (uint32_t base = 0; base < count; base += 16) {
            const uint32_t n = count - base < 16 ? count - base : 16;
            for (uint32_t m = 0; m < n; ++m) shifted[m] = rows[base + m] + size_t(first) * Bytes;
            rst_quarter_portable<Bytes>(shifted, n, columns - first, 0, out + size_t(first) * stride + size_t(base) * Bytes,
                                        stride);
        }
    }
}

#if RST_SIMD_X86
// 16 × 16 bytes: four rounds of interleaving, each doubling the run of one row's bytes.
RST_TARGET_SSE2 void transpose_16x16(const unsigned char* const* rows, size_t column, unsigned char* out, size_t stride,
                                     size_t at) {
    __m128i a[16], b[16];
    for (int m = 0; m < 16; ++m) a[m] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rows[m] + column));
    for (int m = 0; m < 8; ++m) {
        b[m] = _mm_unpacklo_epi8(a[2 * m], a[2 * m + 1]);
        b[m + 8] = _mm_unpackhi_epi8(a[2 * m], a[2 * m + 1]);
    }
    for (int m = 0; m < 8; ++m) {
        a[m] = _mm_unpacklo_epi16(b[2 * m], b[2 * m + 1]);
        a[m + 8] = _mm_unpackhi_epi16(b[2 * m], b[2 * m + 1]);
    }
    for (int m = 0; m < 8; ++m) {
        b[m] = _mm_unpacklo_epi32(a[2 * m], a[2 * m + 1]);
        b[m + 8] = _mm_unpackhi_epi32(a[2 * m], a[2 * m + 1]);
    }
    for (int m = 0; m < 8; ++m) {
        a[m] = _mm_unpacklo_epi64(b[2 * m], b[2 * m + 1]);
        a[m + 8] = _mm_unpackhi_epi64(b[2 * m], b[2 * m + 1]);
    }
    // After the four rounds register r holds the column whose index has r's bits reversed.
    static constexpr int kColumn[16] = {0, 8, 4, 12, 2, 10, 6, 14, 1, 9, 5, 13, 3, 11, 7, 15};
    for (int r = 0; r < 16; ++r)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + size_t(kColumn[r]) * stride + at), a[r]);
}

RST_TARGET_SSE2 void quarter_1(const unsigned char* const* rows, uint32_t count, uint32_t columns, unsigned char* out,
                               size_t stride) {
    const uint32_t full_rows = count - count % 16, full_columns = columns - columns % 16;
    // Column blocks outermost, as in the portable copy: the stores run along the output lines.
    for (uint32_t j = 0; j < full_columns; j += 16)
        for (uint32_t m = 0; m < full_rows; m += 16) transpose_16x16(rows + m, j, out + size_t(j) * stride, stride, m);
    edges<1>(rows, count, full_rows, full_columns, columns, out, stride);
}

// 4 × 4 dwords: the registers hold rows, and come out holding columns.
RST_TARGET_SSE2 inline void transpose_4x4(__m128i& r0, __m128i& r1, __m128i& r2, __m128i& r3) {
    const __m128i t0 = _mm_unpacklo_epi32(r0, r1), t1 = _mm_unpackhi_epi32(r0, r1);
    const __m128i t2 = _mm_unpacklo_epi32(r2, r3), t3 = _mm_unpackhi_epi32(r2, r3);
    r0 = _mm_unpacklo_epi64(t0, t2);
    r1 = _mm_unpackhi_epi64(t0, t2);
    r2 = _mm_unpacklo_epi64(t1, t3);
    r3 = _mm_unpackhi_epi64(t1, t3);
}

RST_TARGET_SSE2 void quarter_4(const unsigned char* const* rows, uint32_t count, uint32_t columns, unsigned char* out,
                               size_t stride) {
    const uint32_t full_rows = count - count % 4, full_columns = columns - columns % 4;
    for (uint32_t j = 0; j < full_columns; j += 4)
        for (uint32_t m = 0; m < full_rows; m += 4) {
            __m128i r[4];
            for (int k = 0; k < 4; ++k) r[k] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rows[m + k] + size_t(j) * 4));
            transpose_4x4(r[0], r[1], r[2], r[3]);
            for (int k = 0; k < 4; ++k)
                _mm_storeu_si128(reinterpret_cast<__m128i*>(out + size_t(j + k) * stride + size_t(m) * 4), r[k]);
        }
    edges<4>(rows, count, full_rows, full_columns, columns, out, stride);
}

// Three-byte pixels: each row's four pixels spread to four-byte slots, the dword transpose,
// and each column's four pixels packed back to twelve bytes. A row is read 16 bytes at a time,
// four past its four pixels, so the last block of columns must leave those four readable.
RST_TARGET_AVX2 void quarter_3(const unsigned char* const* rows, uint32_t count, uint32_t columns, size_t readable,
                               unsigned char* out, size_t stride) {
    const __m128i spread = _mm_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1);
    const __m128i pack = _mm_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1);
    const uint32_t full_rows = count - count % 4;
    uint32_t full_columns = columns - columns % 4;
    while (full_columns > 0 && size_t(full_columns) * 3 + 4 > readable) full_columns -= 4;
    for (uint32_t j = 0; j < full_columns; j += 4)
        for (uint32_t m = 0; m < full_rows; m += 4) {
            __m128i r[4];
            for (int k = 0; k < 4; ++k)
                r[k] = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(rows[m + k] + size_t(j) * 3)), spread);
            transpose_4x4(r[0], r[1], r[2], r[3]);
            for (int k = 0; k < 4; ++k) {
                const __m128i c = _mm_shuffle_epi8(r[k], pack);
                unsigned char* dst = out + size_t(j + k) * stride + size_t(m) * 3;
                if (m + 4 < full_rows) {
                    // Four bytes too many, which the next block of rows, stored next, overwrites.
                    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst), c);
                } else {
                    _mm_storel_epi64(reinterpret_cast<__m128i*>(dst), c);
                    const int32_t tail = _mm_cvtsi128_si32(_mm_srli_si128(c, 8));
                    std::memcpy(dst + 8, &tail, 4);
                }
            }
        }
    edges<3>(rows, count, full_rows, full_columns, columns, out, stride);
}
#endif

}  // namespace

template <int Bytes>
void rst_quarter_vector(const unsigned char* const* rows, uint32_t count, uint32_t columns, size_t readable,
                        unsigned char* out, size_t stride) {
#if RST_SIMD_X86
    if constexpr (Bytes == 1) quarter_1(rows, count, columns, out, stride);
    else if constexpr (Bytes == 4) quarter_4(rows, count, columns, out, stride);
    else quarter_3(rows, count, columns, readable, out, stride);
#else
    rst_quarter_portable<Bytes>(rows, count, columns, readable, out, stride);
#endif
}

template <int Bytes>
RstQuarterKernel rst_quarter_kernel() {
    const RstSimdLevel needed = Bytes == 3 ? kRstSimdAvx2 : kRstSimdSse2;
    return rst_simd_level() >= needed ? rst_quarter_vector<Bytes> : rst_quarter_portable<Bytes>;
}

template void rst_quarter_portable<1>(const unsigned char* const*, uint32_t, uint32_t, size_t, unsigned char*, size_t);
template void rst_quarter_portable<3>(const unsigned char* const*, uint32_t, uint32_t, size_t, unsigned char*, size_t);
template void rst_quarter_portable<4>(const unsigned char* const*, uint32_t, uint32_t, size_t, unsigned char*, size_t);
template void rst_quarter_vector<1>(const unsigned char* const*, uint32_t, uint32_t, size_t, unsigned char*, size_t);
template void rst_quarter_vector<3>(const unsigned char* const*, uint32_t, uint32_t, size_t, unsigned char*, size_t);
template void rst_quarter_vector<4>(const unsigned char* const*, uint32_t, uint32_t, size_t, unsigned char*, size_t);
template RstQuarterKernel rst_quarter_kernel<1>();
template RstQuarterKernel rst_quarter_kernel<3>();
template RstQuarterKernel rst_quarter_kernel<4>();
