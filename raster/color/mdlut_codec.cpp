// mdlut_codec: creation, the eight kernels and the exact integer interpolation.
#include "mdlut_codec.h"

#include <cstring>
#include <type_traits>
#include <utility>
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
void kernel_8bit_3(Codec* c, const unsigned char* in, unsigned char* out) {
    const unsigned char* table = c->table;
    const uint32_t q = c->shift, mask = c->mask, full = 1u << q, last_cell = c->grid_points - 2;
    const uint64_t stride[3] = {uint64_t{M} * c->grid_points * c->grid_points, uint64_t{M} * c->grid_points, M};
    for (uint32_t x = 0; x < c->width; ++x, in += 3, out += M) {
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
    c->table = new (std::nothrow) unsigned char[table_bytes];
    if (!c->table) return fail(c, upstream, -1);
    std::memcpy(c->table, p->table, table_bytes);
    c->shift = b - k;
    c->mask = (1u << c->shift) - 1;
    c->kernel = b == 8 ? pick<uint8_t>(n, m) : pick<uint16_t>(n, m);
    if (b == 8 && n == 3 && (m == 3 || m == 4)) {
        for (uint32_t narrow = 0; narrow < 8; ++narrow) {
            double d = 1;
            for (uint32_t a = 0; a < 3; ++a) d *= static_cast<double>((1u << c->shift) - ((narrow >> a) & 1));
            c->reciprocal[narrow] = 1 / d;
        }
        c->kernel = m == 3 ? kernel_8bit_3<3> : kernel_8bit_3<4>;
    }
    if (!c->kernel) return fail(c, upstream, -2);
    c->base.row = codec_read;
    c->base.status = 1;
    return &c->base;
}
