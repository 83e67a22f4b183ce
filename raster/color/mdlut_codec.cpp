// mdlut_codec: creation, the eight kernels and the exact integer interpolation.
#include "mdlut_codec.h"

#include "RstSimd.h"

#if RST_SIMD_X86
#include <immintrin.h>
#endif

#include <cstring>
#include <type_traits>
#include <utility>
#include <vector>
#include <new>

namespace {

// 8-bit data needs at most 40 bits of numerator; 16-bit data with four inputs up to 80.
template <class T>
using Wide = std::conditional_t<sizeof(T) == 1, uint64_t, unsigned __int128>;

struct Codec {
    CodecStream base;
    CodecStream* upstream;
    uint16_t colour_code;
    uint32_t width;
    unsigned char* line;
    uint32_t grid_points, output_channels, input_channels, bits;
    unsigned char* table;
    uint32_t mask, shift;
    // 1 / d for the cell volumes d of 8-bit data through three inputs, one per choice of the
    // axes whose cell is the last (one step narrower): kernel_8bit_3.
    double reciprocal[8];
    void (*kernel)(Codec* self, const unsigned char* in, unsigned char* out);
};

template <class T, int N, int M>
void kernel(Codec* c, const unsigned char* in, unsigned char* out) {
    const T* src = reinterpret_cast<const T*>(in);
    T* dst = reinterpret_cast<T*>(out);
    const T* table = reinterpret_cast<const T*>(c->table);
    for (uint32_t x = 0; x < c->width; ++x, src += N, dst += M)
        mdlut_interpolate<T, N, M>(src, dst, table, c->grid_points, c->shift);
}

// 8-bit data through three inputs: the interpolation of mdlut_interpolate in 32-bit integers.
// With 8 bits a cell is at most 255 wide, so the cell volume d (below 2^24) and every numerator
// n = k d + r (at most 255 d) fit in 32 bits. The quotient k is taken as (n + 1/2) / d, which
// lies at least 1/2d (2^-25) from every integer, in double precision, whose error here is
// below 2^-44: it truncates to k exactly. Nothing branches on the pixel: the order of the
// three fractions, which varies at random over a photo, is a sorting network of selects.
// A pixel equal to the one before it takes that one's result: runs of one colour (flat paper,
// a layer's block colours) cost a compare a pixel.
template <int M>
void line_8bit_3(const Codec* c, const unsigned char* in, unsigned char* out, uint32_t from, uint32_t to) {
    const unsigned char* table = c->table;
    const uint32_t q = c->shift, mask = c->mask, full = 1u << q, last_cell = c->grid_points - 2;
    const uint64_t stride[3] = {uint64_t{M} * c->grid_points * c->grid_points, uint64_t{M} * c->grid_points, M};
    in += size_t(3) * from;
    out += size_t(M) * from;
    for (uint32_t x = from; x < to; ++x, in += 3, out += M) {
        if (x > 0 && in[0] == in[-3] && in[1] == in[-2] && in[2] == in[-1]) {
            std::memcpy(out, out - M, M);
            continue;
        }
        // Each axis packed as key | 3 - axis | f | s | stride, sorted as whole words: f / s is
        // compared as f (2 full - 1 - s), the fraction over the common denominator
        // full (full - 1); the lower axis first on ties.
        uint64_t packed[3];
        uint64_t base = 0;
        uint32_t narrow = 0;
        for (int a = 0; a < 3; ++a) {
            const uint32_t v = in[a], i = v >> q, last = i == last_cell, f = v & mask, s = full - last;
            narrow |= last << a;
            base += i * stride[a];
            const uint64_t key = uint64_t{f} * (2 * full - 1 - s);
            packed[a] = key << 37 | uint64_t(3 - a) << 35 | uint64_t{f} << 26 | uint64_t{s} << 17 | stride[a];
        }
        const auto exchange = [](uint64_t& hi, uint64_t& lo) {
            const uint64_t h = hi > lo ? hi : lo, l = hi > lo ? lo : hi;
            hi = h;
            lo = l;
        };
        exchange(packed[0], packed[1]);
        exchange(packed[1], packed[2]);
        exchange(packed[0], packed[1]);
        const auto f = [&](int j) { return static_cast<uint32_t>(packed[j] >> 26) & 0x1FF; };
        const auto s = [&](int j) { return static_cast<uint32_t>(packed[j] >> 17) & 0x1FF; };
        const auto step = [&](int j) { return packed[j] & 0x1FFFF; };
        const uint32_t f0 = f(0), f1 = f(1), f2 = f(2), s0 = s(0), s1 = s(1), s2 = s(2);
        const uint32_t w0 = (s0 - f0) * s1 * s2;
        const uint32_t w1 = (f0 * s1 - f1 * s0) * s2;
        const uint32_t w2 = (f1 * s2 - f2 * s1) * s0;
        const uint32_t w3 = f2 * s0 * s1;
        const unsigned char* e0 = table + base;
        const unsigned char* e1 = e0 + step(0);
        const unsigned char* e2 = e1 + step(1);
        const unsigned char* e3 = e2 + step(2);
        const double r = c->reciprocal[narrow];
        for (int k = 0; k < M; ++k) {
            const uint32_t n = w0 * e0[k] + w1 * e1[k] + w2 * e2[k] + w3 * e3[k];
            out[k] = static_cast<unsigned char>((static_cast<double>(n) + 0.5) * r);
        }
    }
}

template <int M>
void kernel_8bit_3(Codec* c, const unsigned char* in, unsigned char* out) {
    line_8bit_3<M>(c, in, out, 0, c->width);
}

void set_reciprocals(Codec* c) {
    for (uint32_t narrow = 0; narrow < 8; ++narrow) {
        double d = 1;
        for (uint32_t a = 0; a < 3; ++a) d *= static_cast<double>((1u << c->shift) - ((narrow >> a) & 1));
        c->reciprocal[narrow] = 1 / d;
    }
}

#if RST_SIMD_X86
// Lanes h and l of the four fields exchanged where l's key is the larger.
RST_TARGET_AVX2 inline void exchange_lanes(__m256i* key, __m256i* f, __m256i* s, __m256i* st, int h, int l) {
    const __m256i swap = _mm256_cmpgt_epi32(key[l], key[h]);
    for (__m256i* v : {key, f, s, st}) {
        const __m256i a = _mm256_blendv_epi8(v[h], v[l], swap), b = _mm256_blendv_epi8(v[l], v[h], swap);
        v[h] = a;
        v[l] = b;
    }
}

// (n + 1/2) r truncated, for four sums n taken as unsigned 32-bit values (exact in double).
RST_TARGET_AVX2 inline __m128i quotient(__m128i words, __m256d r) {
    __m256d d = _mm256_cvtepi32_pd(words);
    d = _mm256_add_pd(d, _mm256_and_pd(_mm256_cmp_pd(d, _mm256_setzero_pd(), _CMP_LT_OQ), _mm256_set1_pd(4294967296.0)));
    return _mm256_cvttpd_epi32(_mm256_mul_pd(_mm256_add_pd(d, _mm256_set1_pd(0.5)), r));
}

// kernel_8bit_3 for three outputs, eight pixels a step in 32-bit lanes: the same fractions,
// order (the packed words' leading fields, key and axis, compared as one 32-bit value), weights
// and table entries (gathered as words from a table that ends in spare bytes), and the same
// double-precision quotient, so the same bytes; the pixels left over take the portable loop.
RST_TARGET_AVX2 void kernel_8bit_3x3_avx2(Codec* c, const unsigned char* in, unsigned char* out) {
    const uint32_t q = c->shift, g = c->grid_points, full = 1u << q;
    const __m128i shift = _mm_cvtsi32_si128(int(q));
    const __m256i mask = _mm256_set1_epi32(int(c->mask)), last_cell = _mm256_set1_epi32(int(g - 2));
    const __m256i vfull = _mm256_set1_epi32(int(full)), key_base = _mm256_set1_epi32(int(2 * full - 1));
    const __m256i bytes = _mm256_set1_epi32(0xFF);
    const int stride[3] = {int(3 * g * g), int(3 * g), 3};
    // Each channel's bytes of eight pixels out of bytes 0-15 and 16-23.
    const __m128i low[3] = {_mm_setr_epi8(0, 3, 6, 9, 12, 15, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1),
                            _mm_setr_epi8(1, 4, 7, 10, 13, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1),
                            _mm_setr_epi8(2, 5, 8, 11, 14, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1)};
    const __m128i high[3] = {_mm_setr_epi8(-1, -1, -1, -1, -1, -1, 2, 5, -1, -1, -1, -1, -1, -1, -1, -1),
                             _mm_setr_epi8(-1, -1, -1, -1, -1, 0, 3, 6, -1, -1, -1, -1, -1, -1, -1, -1),
                             _mm_setr_epi8(-1, -1, -1, -1, -1, 1, 4, 7, -1, -1, -1, -1, -1, -1, -1, -1)};
    const __m128i pack = _mm_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1);
    const int* table = reinterpret_cast<const int*>(c->table);
    uint32_t x = 0;
    for (; x + 8 <= c->width; x += 8, in += 24, out += 24) {
        const __m128i lo = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
        const __m128i hi = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(in + 16));
        // Eight pixels that continue the colour before them (flat paper, a layer's block
        // colours) take its result, as the portable loop's pixels do one by one.
        if (x > 0) {
            const __m128i lo_before = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in - 3));
            const __m128i hi_before = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(in + 13));
            const int same = _mm_movemask_epi8(_mm_cmpeq_epi8(lo, lo_before)) &
                             (_mm_movemask_epi8(_mm_cmpeq_epi8(hi, hi_before)) | 0xFF00);
            if (same == 0xFFFF) {
                for (int i = 0; i < 8; ++i) std::memcpy(out + 3 * i, out - 3, 3);
                continue;
            }
        }
        __m256i key[3], f[3], s[3], st[3];
        __m256i base = _mm256_setzero_si256(), narrow = _mm256_setzero_si256();
        for (int a = 0; a < 3; ++a) {
            const __m256i v = _mm256_cvtepu8_epi32(_mm_or_si128(_mm_shuffle_epi8(lo, low[a]), _mm_shuffle_epi8(hi, high[a])));
            const __m256i i = _mm256_srl_epi32(v, shift);
            const __m256i last = _mm256_cmpeq_epi32(i, last_cell);
            narrow = _mm256_or_si256(narrow, _mm256_and_si256(last, _mm256_set1_epi32(1 << a)));
            base = _mm256_add_epi32(base, _mm256_mullo_epi32(i, _mm256_set1_epi32(stride[a])));
            f[a] = _mm256_and_si256(v, mask);
            s[a] = _mm256_add_epi32(vfull, last);
            const __m256i k = _mm256_mullo_epi32(f[a], _mm256_sub_epi32(key_base, s[a]));
            key[a] = _mm256_or_si256(_mm256_slli_epi32(k, 2), _mm256_set1_epi32(3 - a));
            st[a] = _mm256_set1_epi32(stride[a]);
        }
        // The larger key first, as the packed words' exchanges leave them.
        exchange_lanes(key, f, s, st, 0, 1);
        exchange_lanes(key, f, s, st, 1, 2);
        exchange_lanes(key, f, s, st, 0, 1);
        const __m256i w0 = _mm256_mullo_epi32(_mm256_mullo_epi32(_mm256_sub_epi32(s[0], f[0]), s[1]), s[2]);
        const __m256i w1 = _mm256_mullo_epi32(
            _mm256_sub_epi32(_mm256_mullo_epi32(f[0], s[1]), _mm256_mullo_epi32(f[1], s[0])), s[2]);
        const __m256i w2 = _mm256_mullo_epi32(
            _mm256_sub_epi32(_mm256_mullo_epi32(f[1], s[2]), _mm256_mullo_epi32(f[2], s[1])), s[0]);
        const __m256i w3 = _mm256_mullo_epi32(_mm256_mullo_epi32(f[2], s[0]), s[1]);
        const __m256i e1 = _mm256_add_epi32(base, st[0]), e2 = _mm256_add_epi32(e1, st[1]),
                      e3 = _mm256_add_epi32(e2, st[2]);
        const __m256i none = _mm256_setzero_si256(), all = _mm256_set1_epi32(-1);
        const __m256i g0 = _mm256_mask_i32gather_epi32(none, table, base, all, 1),
                      g1 = _mm256_mask_i32gather_epi32(none, table, e1, all, 1),
                      g2 = _mm256_mask_i32gather_epi32(none, table, e2, all, 1),
                      g3 = _mm256_mask_i32gather_epi32(none, table, e3, all, 1);
        const __m128i narrow_lo = _mm256_castsi256_si128(narrow), narrow_hi = _mm256_extracti128_si256(narrow, 1);
        // The masked gathers: the plain ones leave GCC 12 warning of their undefined start.
        const __m256d every = _mm256_castsi256_pd(_mm256_set1_epi32(-1));
        const __m256d r_lo = _mm256_mask_i32gather_pd(_mm256_setzero_pd(), c->reciprocal, narrow_lo, every, 8);
        const __m256d r_hi = _mm256_mask_i32gather_pd(_mm256_setzero_pd(), c->reciprocal, narrow_hi, every, 8);
        __m128i result_lo = _mm_setzero_si128(), result_hi = _mm_setzero_si128();
        for (int k = 0; k < 3; ++k) {
            const __m128i by = _mm_cvtsi32_si128(8 * k);
            const __m256i n = _mm256_add_epi32(
                _mm256_add_epi32(_mm256_mullo_epi32(w0, _mm256_and_si256(_mm256_srl_epi32(g0, by), bytes)),
                                 _mm256_mullo_epi32(w1, _mm256_and_si256(_mm256_srl_epi32(g1, by), bytes))),
                _mm256_add_epi32(_mm256_mullo_epi32(w2, _mm256_and_si256(_mm256_srl_epi32(g2, by), bytes)),
                                 _mm256_mullo_epi32(w3, _mm256_and_si256(_mm256_srl_epi32(g3, by), bytes))));
            result_lo = _mm_or_si128(result_lo, _mm_sll_epi32(quotient(_mm256_castsi256_si128(n), r_lo), by));
            result_hi = _mm_or_si128(result_hi, _mm_sll_epi32(quotient(_mm256_extracti128_si256(n, 1), r_hi), by));
        }
        const __m128i first = _mm_shuffle_epi8(result_lo, pack), second = _mm_shuffle_epi8(result_hi, pack);
        unsigned char block[32];
        _mm_storeu_si128(reinterpret_cast<__m128i*>(block), first);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(block + 12), second);
        std::memcpy(out, block, 24);
    }
    // The pixels left: `in` and `out` stand at pixel x, which the portable loop counts from.
    line_8bit_3<3>(c, in - size_t(3) * x, out - size_t(3) * x, x, c->width);
}
#endif

int codec_header(CodecStream* self, void* description) {
    auto* header = static_cast<KestrinParams*>(description);
    Codec* c = reinterpret_cast<Codec*>(self);
    int status = c->upstream->describe(c->upstream, header);
    if (status > 0) header->format = (c->bits * c->output_channels) << 16 | c->colour_code;
    return self->status = status;
}

int codec_read(CodecStream* self, unsigned char* line) {
    Codec* c = reinterpret_cast<Codec*>(self);
    const int status = c->upstream->row(c->upstream, c->line);
    if (status > 0) c->kernel(c, c->line, line);
    return self->status = status;
}

void free_codec(Codec* c) {
    delete[] c->table;
    delete[] c->line;
    delete c;
}

int codec_release(CodecStream* self) {
    Codec* c = reinterpret_cast<Codec*>(self);
    CodecStream* upstream = c->upstream;
    free_codec(c);
    return upstream ? upstream->close(upstream) : 1;
}

template <class T>
auto pick(uint32_t n, uint32_t m) -> void (*)(Codec*, const unsigned char*, unsigned char*) {
    if (n == 3 && m == 3) return kernel<T, 3, 3>;
    if (n == 3 && m == 4) return kernel<T, 3, 4>;
    if (n == 4 && m == 3) return kernel<T, 4, 3>;
    if (n == 4 && m == 4) return kernel<T, 4, 4>;
    return nullptr;
}

CodecStream* fail(Codec* c, CodecStream* upstream, int status) {
    if (c) free_codec(c);
    if (upstream) upstream->close(upstream);
    return JpegCodec_ErrorStream(status);
}

}  // namespace

bool mdlut_kernel_8bit_3x3(const uint8_t* table, uint32_t grid_points, const unsigned char* in, unsigned char* out,
                           uint32_t width, bool vector) {
    if (grid_points < 2 || grid_points > 129 || ((grid_points - 1) & (grid_points - 2)) != 0) return false;
#if RST_SIMD_X86
    if (vector && rst_cpu_simd_level() < kRstSimdAvx2) return false;
#else
    if (vector) return false;
#endif
    uint32_t k = 0;
    while ((1u << k) < grid_points - 1) ++k;
    const size_t table_bytes = size_t(grid_points) * grid_points * grid_points * 3;
    std::vector<unsigned char> padded(table_bytes + 4, 0);
    std::memcpy(padded.data(), table, table_bytes);
    Codec c{};
    c.grid_points = grid_points;
    c.width = width;
    c.table = padded.data();
    c.shift = 8 - k;
    c.mask = (1u << c.shift) - 1;
    set_reciprocals(&c);
#if RST_SIMD_X86
    if (vector) {
        kernel_8bit_3x3_avx2(&c, in, out);
        return true;
    }
#endif
    kernel_8bit_3<3>(&c, in, out);
    return true;
}

template <class T, int N, int M>
void mdlut_interpolate(const T* in, T* out, const T* table, uint32_t g, uint32_t q) {
    using W = Wide<T>;
    const uint32_t mask = (1u << q) - 1;
    uint64_t f[N], s[N], stride[N];
    uint64_t base = 0, st = M;
    for (int a = N - 1; a >= 0; --a, st *= g) stride[a] = st;
    for (int a = 0; a < N; ++a) {
        const uint32_t v = in[a];
        const uint32_t i = v >> q;
        f[a] = v & mask;
        s[a] = i < g - 2 ? (uint64_t{1} << q) : (uint64_t{1} << q) - 1;
        // The last cell ends at Vmax: its top value is the cell's far grid point.
        if (i >= g - 1) {
            f[a] = s[a];
            base += (g - 2) * stride[a];
        } else {
            base += i * stride[a];
        }
    }
    // Order by fraction f/s, largest first, compared by cross products.
    int order[N];
    for (int a = 0; a < N; ++a) order[a] = a;
    for (int a = 1; a < N; ++a)
        for (int b = a; b > 0 && f[order[b]] * s[order[b - 1]] > f[order[b - 1]] * s[order[b]]; --b)
            std::swap(order[b], order[b - 1]);
    // D / (s_x × s_y) for the weights, each an exact integer since D is the product of all s.
    const auto product_except = [&](int x, int y) {
        W p = 1;
        for (int a = 0; a < N; ++a)
            if (a != x && a != y) p *= s[a];
        return p;
    };
    W d = 1;
    for (int a = 0; a < N; ++a) d *= s[a];
    W weight[N + 1];
    const int first = order[0], last = order[N - 1];
    weight[0] = static_cast<W>(s[first] - f[first]) * product_except(first, -1);
    for (int j = 1; j < N; ++j) {
        const int x = order[j - 1], y = order[j];
        weight[j] = static_cast<W>(f[x] * s[y] - f[y] * s[x]) * product_except(x, y);
    }
    weight[N] = static_cast<W>(f[last]) * product_except(last, -1);
    uint64_t at[N + 1];
    at[0] = base;
    for (int j = 1; j <= N; ++j) at[j] = at[j - 1] + stride[order[j - 1]];
    for (int k = 0; k < M; ++k) {
        W sum = 0;
        for (int j = 0; j <= N; ++j) sum += weight[j] * table[at[j] + k];
        out[k] = static_cast<T>(sum / d);
    }
}

template void mdlut_interpolate<uint8_t, 3, 3>(const uint8_t*, uint8_t*, const uint8_t*, uint32_t, uint32_t);
template void mdlut_interpolate<uint8_t, 3, 4>(const uint8_t*, uint8_t*, const uint8_t*, uint32_t, uint32_t);
template void mdlut_interpolate<uint8_t, 4, 3>(const uint8_t*, uint8_t*, const uint8_t*, uint32_t, uint32_t);
template void mdlut_interpolate<uint8_t, 4, 4>(const uint8_t*, uint8_t*, const uint8_t*, uint32_t, uint32_t);
template void mdlut_interpolate<uint16_t, 3, 3>(const uint16_t*, uint16_t*, const uint16_t*, uint32_t, uint32_t);
template void mdlut_interpolate<uint16_t, 3, 4>(const uint16_t*, uint16_t*, const uint16_t*, uint32_t, uint32_t);
template void mdlut_interpolate<uint16_t, 4, 3>(const uint16_t*, uint16_t*, const uint16_t*, uint32_t, uint32_t);
template void mdlut_interpolate<uint16_t, 4, 4>(const uint16_t*, uint16_t*, const uint16_t*, uint32_t, uint32_t);

CodecStream* mdlut_codec_create(CodecStream* upstream, const MDLUTParameters* p, uint16_t colour_code) {
    Codec* c = new (std::nothrow) Codec{};
    if (!c) return fail(nullptr, upstream, -1);
    if (!upstream) return fail(c, nullptr, -2);
    if (upstream->status <= 0) return fail(c, upstream, upstream->status);
    if (!p || p->output_channels == 0 || p->input_channels == 0 || p->grid_points == 0 || !p->table)
        return fail(c, upstream, -2);
    const uint32_t g = p->grid_points, n = p->input_channels, m = p->output_channels, b = p->bits;
    // The cells are powers of two wide only when G - 1 is one; any other grid would be read
    // with the wrong cell sizes.
    uint32_t k = 0;
    if (g < 2 || ((g - 1) & (g - 2)) != 0) return fail(c, upstream, -2);
    while ((1u << k) < g - 1) ++k;
    if ((b != 8 && b != 16) || k > b) return fail(c, upstream, -2);
    c->upstream = upstream;
    c->colour_code = 0xFFFF;
    KestrinParams h{};
    const int status = upstream->describe(upstream, &h);
    if (status <= 0) return fail(c, upstream, status);
    const uint32_t bpp = h.format >> 16;
    if (bpp != b * n || bpp == 1 || (bpp == 8 && h.table)) return fail(c, upstream, -13);
    const uint64_t line_bytes = static_cast<uint64_t>(n) * b * h.width / 8;
    if (line_bytes > 0x7FFFFFFF) return fail(c, upstream, -1);
    c->line = new (std::nothrow) unsigned char[line_bytes ? line_bytes : 1];
    if (!c->line) return fail(c, upstream, -1);
    c->grid_points = g;
    c->output_channels = m;
    c->input_channels = n;
    c->bits = b;
    c->colour_code = colour_code;
    c->width = h.width;
    c->base.describe = codec_header;
    c->base.close = codec_release;
    uint64_t entries = 1;
    for (uint32_t a = 0; a < n; ++a) entries *= g;
    const uint64_t table_bytes = entries * b * m / 8;
    // Four spare bytes: the vector kernel reads each entry as a word.
    c->table = new (std::nothrow) unsigned char[table_bytes + 4]();
    if (!c->table) return fail(c, upstream, -1);
    std::memcpy(c->table, p->table, table_bytes);
    c->shift = b - k;
    c->mask = (1u << c->shift) - 1;
    c->kernel = b == 8 ? pick<uint8_t>(n, m) : pick<uint16_t>(n, m);
    if (b == 8 && n == 3 && (m == 3 || m == 4)) {
        set_reciprocals(c);
        c->kernel = m == 3 ? kernel_8bit_3<3> : kernel_8bit_3<4>;
#if RST_SIMD_X86
        // The gathers' offsets are 32-bit: a table of 129^3 entries of three is far below that.
        if (m == 3 && rst_simd_level() >= kRstSimdAvx2) c->kernel = kernel_8bit_3x3_avx2;
#endif
    }
    if (!c->kernel) return fail(c, upstream, -2);
    c->base.row = codec_read;
    c->base.status = 1;
    return &c->base;
}
