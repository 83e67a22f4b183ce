// The row codecs of PCL XL image blocks (PackBits run-length and delta row) and the
// pixel-layout helpers.
#include <algorithm>
#include <cstring>

#include "raster_codec.h"
#include "wtext.h"

#if defined(__x86_64__) || defined(__i386__)
#define RASTER_SIMD_X86 1
#include <immintrin.h>
#else
#define RASTER_SIMD_X86 0
#endif

namespace {

constexpr DWORD kRunMax = 127;
constexpr DWORD kDeltaStretchMax = 8;

void put(BYTE*& out, BYTE v, DWORD& size) {
    if (out) *out++ = v;
    ++size;
}

}  // namespace

DWORD Raster_RleEncode(BYTE* out, const BYTE* row, DWORD count) {
    DWORD size = 0;
    DWORD pos = 0;
    while (pos < count) {
        if (count - pos == 1) {  // one byte left: a literal of one
            put(out, 0, size);
            put(out, row[pos], size);
            break;
        }
        if (row[pos] == row[pos + 1]) {
            DWORD n = 2;
            while (pos + n < count && n < kRunMax && row[pos + n] == row[pos]) ++n;
            put(out, static_cast<BYTE>(1 - static_cast<int>(n)), size);
            put(out, row[pos], size);
            pos += n;
            continue;
        }
        // A literal ends before a byte that equals its successor; it may take 128 bytes only
        // when that reaches the end of the row.
        DWORD n = 0;
        while (pos + n < count && n < kRunMax + 1) {
            if (pos + n + 1 < count && row[pos + n] == row[pos + n + 1]) break;
            ++n;
        }
        if (n == kRunMax + 1 && pos + n != count) n = kRunMax;
        put(out, static_cast<BYTE>(n - 1), size);
        for (DWORD i = 0; i < n; ++i) put(out, row[pos + i], size);
        pos += n;
    }
    return size;
}

BYTE* Raster_RleRowPad(BYTE* out, const BYTE* row, DWORD count, const BYTE* encodedPad, DWORD padLength,
                       DWORD* runningTotal) {
    DWORD n = Raster_RleEncode(out, row, count);
    if (runningTotal) *runningTotal += n;
    out += n;
    if (padLength) std::memcpy(out, encodedPad, padLength);
    return out + padLength;
}

BYTE* Raster_CopyRowPad(BYTE* out, const BYTE* row, DWORD count, const BYTE* pad, DWORD padLength) {
    std::memcpy(out, row, count);
    out += count;
    if (padLength) std::memcpy(out, pad, padLength);
    return out + padLength;
}

void Raster_SwapCopyPortable(BYTE* out, const BYTE* pixels, DWORD count) {
    for (DWORD i = 0; i < count; ++i) {
        const BYTE r = pixels[3 * i + 2], g = pixels[3 * i + 1], b = pixels[3 * i];
        out[3 * i] = r, out[3 * i + 1] = g, out[3 * i + 2] = b;
    }
}

#if RASTER_SIMD_X86
namespace {

// Sixteen pixels are 48 bytes, three registers; output byte k comes from input byte k + 2, k or
// k - 2. Mask [r][q] picks, for output register r, the bytes input register q holds (0x80
// elsewhere, which gives 0 to OR with).
struct SwapMasks {
    alignas(16) BYTE m[3][3][16];
    constexpr SwapMasks() : m{} {
        for (int r = 0; r < 3; ++r)
            for (int q = 0; q < 3; ++q)
                for (int j = 0; j < 16; ++j) {
                    const int k = 16 * r + j;
                    const int from = k % 3 == 0 ? k + 2 : (k % 3 == 2 ? k - 2 : k);
                    m[r][q][j] = static_cast<BYTE>(from / 16 == q ? from % 16 : 0x80);
                }
    }
};
constexpr SwapMasks kSwapMasks;

}  // namespace

__attribute__((target("ssse3"))) void Raster_SwapCopySsse3(BYTE* out, const BYTE* pixels, DWORD count) {
    const auto mask = [](int r, int q) { return _mm_load_si128(reinterpret_cast<const __m128i*>(kSwapMasks.m[r][q])); };
    const __m128i m00 = mask(0, 0), m01 = mask(0, 1), m10 = mask(1, 0), m11 = mask(1, 1), m12 = mask(1, 2),
                  m21 = mask(2, 1), m22 = mask(2, 2);
    DWORD i = 0;
    for (; i + 16 <= count; i += 16) {
        const __m128i* in = reinterpret_cast<const __m128i*>(pixels + 3 * i);
        __m128i* o = reinterpret_cast<__m128i*>(out + 3 * i);
        const __m128i a = _mm_loadu_si128(in), b = _mm_loadu_si128(in + 1), c = _mm_loadu_si128(in + 2);
        _mm_storeu_si128(o, _mm_or_si128(_mm_shuffle_epi8(a, m00), _mm_shuffle_epi8(b, m01)));
        _mm_storeu_si128(o + 1, _mm_or_si128(_mm_or_si128(_mm_shuffle_epi8(a, m10), _mm_shuffle_epi8(b, m11)),
                                             _mm_shuffle_epi8(c, m12)));
        _mm_storeu_si128(o + 2, _mm_or_si128(_mm_shuffle_epi8(b, m21), _mm_shuffle_epi8(c, m22)));
    }
    Raster_SwapCopyPortable(out + 3 * i, pixels + 3 * i, count - i);
}
#else
void Raster_SwapCopySsse3(BYTE* out, const BYTE* pixels, DWORD count) { Raster_SwapCopyPortable(out, pixels, count); }
#endif

BOOL Raster_SwapCopyVectorUsed() {
    // Decided once a process: M714E_SIMD=none keeps the portable kernel, as for every raster
    // kernel of the suite.
    static const BOOL used = [] {
#if RASTER_SIMD_X86
        WCHAR cap[8];
        const DWORD n = GetEnvironmentVariableW(WTEXT("M714E_SIMD"), cap, 8);
        if (n == 4 && cap[0] == 'n' && cap[1] == 'o' && cap[2] == 'n' && cap[3] == 'e') return FALSE;
        __builtin_cpu_init();
        return __builtin_cpu_supports("ssse3") ? TRUE : FALSE;
#else
        return FALSE;
#endif
    }();
    return used;
}

BYTE* Raster_CopyRowSwapPad(BYTE* out, const BYTE* row, DWORD count, const BYTE* pad, DWORD padLength) {
    static const auto kernel = Raster_SwapCopyVectorUsed() ? Raster_SwapCopySsse3 : Raster_SwapCopyPortable;
    const DWORD pixels = count / 3;
    kernel(out, row, pixels);
    for (DWORD i = 3 * pixels; i < count; ++i) out[i] = row[i];
    out += count;
    if (padLength) std::memcpy(out, pad, padLength);
    return out + padLength;
}

DWORD Raster_DeltaCommand(BYTE* out, const BYTE* data, DWORD offset, DWORD n) {
    BYTE* start = out;
    const BYTE count = static_cast<BYTE>((n - 1) * 32);
    if (offset < 31) {
        *out++ = static_cast<BYTE>(count + offset);
    } else {
        *out++ = static_cast<BYTE>(count + 31);
        for (DWORD k = (offset - 31) / 255; k > 0; --k) *out++ = 255;
        *out++ = static_cast<BYTE>((offset - 31) % 255);
    }
    std::memcpy(out, data, n);
    return static_cast<DWORD>(out + n - start);
}

DWORD Raster_DeltaRow(BYTE* out, const BYTE* row, const BYTE* seed, DWORD count) {
    DWORD written = 0;  // command bytes
    DWORD last = 0, i = 0;
    BYTE* commands = out + 2;
    while (i < count) {
        // Bytes the seed already has pass eight at a time where they can.
        while (i + 8 <= count && std::memcmp(row + i, seed + i, 8) == 0) i += 8;
        while (i < count && row[i] == seed[i]) ++i;
        if (i == count) break;
        const DWORD start = i, end = std::min(count, start + kDeltaStretchMax);
        while (i < end && row[i] != seed[i]) ++i;
        const DWORD offset = start - last, n = i - start;
        if (offset < 31) {
            // The common command, one byte and the stretch, written here.
            BYTE* o = commands + written;
            *o++ = static_cast<BYTE>((n - 1) * 32 + offset);
            for (DWORD k = 0; k < n; ++k) o[k] = row[start + k];
            written += 1 + n;
        } else {
            written += Raster_DeltaCommand(commands + written, row + start, offset, n);
        }
        last = i;
    }
    // The row's byte count is 16 bits: a longer row would announce the wrong length.
    if (written > 0xFFFF) return 0;
    out[0] = static_cast<BYTE>(written);
    out[1] = static_cast<BYTE>(written >> 8);
    return written + 2;
}

BYTE* Raster_DeltaRowUpdate(BYTE* out, const BYTE* row, BYTE* seed, DWORD count, DWORD* runningTotal) {
    DWORD n = Raster_DeltaRow(out, row, seed, count);
    if (n == 0) return nullptr;
    if (runningTotal) *runningTotal += n;
    std::memcpy(seed, row, count);
    return out + n;
}

void Raster_TakeFirstChannel(BYTE* out, const BYTE* pixels, DWORD width, DWORD rows) {
    const size_t n = static_cast<size_t>(width) * rows;
    for (size_t i = 0; i < n; ++i) out[i] = pixels[3 * i];
}

void Raster_SwapRedBlue(BYTE* pixels, DWORD width, DWORD rows) {
    const size_t n = static_cast<size_t>(width) * rows;
    for (size_t i = 0; i < n; ++i) std::swap(pixels[3 * i], pixels[3 * i + 2]);
}
