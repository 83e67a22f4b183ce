// The row codecs of PCL XL image blocks (PackBits run-length and delta row) and the
// pixel-layout helpers.
#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "raster_codec.h"

#if RASTER_SIMD_X86
#include <immintrin.h>
#endif

namespace {

constexpr DWORD kRunMax = 127;
constexpr DWORD kDeltaStretchMax = 8;

// Rows are scanned eight bytes a word: a word's bytes in row order from its lowest bits up.
constexpr uint64_t kOnes = 0x0101010101010101u;
constexpr bool kLittle = std::endian::native == std::endian::little;

uint64_t load8(const BYTE* p) {
    uint64_t w;
    std::memcpy(&w, p, 8);
    return w;
}

// The lowest zero byte of x flagged by its top bit; bytes above the first zero may be flagged
// falsely, so only the lowest flag counts.
uint64_t zeroBytes(uint64_t x) { return (x - kOnes) & ~x & (kOnes << 7); }

// The first j in [i, count - 1) with row[j] == row[j + 1], else count.
DWORD nextPair(const BYTE* row, DWORD i, DWORD count) {
    if constexpr (kLittle) {
        for (; i + 9 <= count; i += 8) {
            const uint64_t z = zeroBytes(load8(row + i) ^ load8(row + i + 1));
            if (z) return i + static_cast<DWORD>(std::countr_zero(z)) / 8;
        }
    }
    for (; i + 1 < count; ++i)
        if (row[i] == row[i + 1]) return i;
    return count;
}

// How many bytes from i, at most limit, equal row[i].
DWORD runAt(const BYTE* row, DWORD i, DWORD limit) {
    const BYTE b = row[i];
    DWORD k = 1;
    if constexpr (kLittle) {
        const uint64_t all = b * kOnes;
        for (; k + 8 <= limit; k += 8) {
            const uint64_t x = load8(row + i + k) ^ all;
            if (x) return k + static_cast<DWORD>(std::countr_zero(x)) / 8;
        }
    }
    while (k < limit && row[i + k] == b) ++k;
    return k;
}

// Exactly n bytes, n <= 16, without a call: two overlapping words of the widest size that fits.
[[gnu::always_inline]] inline void copySmall(BYTE* to, const BYTE* from, DWORD n) {
    if (n >= 8) {
        uint64_t a, b;
        std::memcpy(&a, from, 8);
        std::memcpy(&b, from + n - 8, 8);
        std::memcpy(to, &a, 8);
        std::memcpy(to + n - 8, &b, 8);
    } else if (n >= 4) {
        uint32_t a, b;
        std::memcpy(&a, from, 4);
        std::memcpy(&b, from + n - 4, 4);
        std::memcpy(to, &a, 4);
        std::memcpy(to + n - 4, &b, 4);
    } else if (n >= 2) {
        uint16_t a, b;
        std::memcpy(&a, from, 2);
        std::memcpy(&b, from + n - 2, 2);
        std::memcpy(to, &a, 2);
        std::memcpy(to + n - 2, &b, 2);
    } else if (n == 1) {
        *to = *from;
    }
}

// Exactly n bytes, 1 <= n <= 7, with one branch: two overlapping words from 4 on, else the
// first, middle and last byte (which cover 1 to 3).
[[gnu::always_inline]] inline void copyShort(BYTE* to, const BYTE* from, DWORD n) {
    if (n >= 4) {
        uint32_t a, b;
        std::memcpy(&a, from, 4);
        std::memcpy(&b, from + n - 4, 4);
        std::memcpy(to, &a, 4);
        std::memcpy(to + n - 4, &b, 4);
    } else {
        to[0] = from[0];
        to[n / 2] = from[n / 2];
        to[n - 1] = from[n - 1];
    }
}

// Exactly n bytes, n <= 128 (a literal): 16-byte blocks and a last one that overlaps the one
// before, so that no byte past the literal is written (the caller's output has no room to
// spare) and no call is made for the short literals that noisy rows are full of.
[[gnu::always_inline]] inline void copyLiteral(BYTE* to, const BYTE* from, DWORD n) {
    if (n <= 16) return copySmall(to, from, n);
    for (DWORD k = 0; k + 16 < n; k += 16) std::memcpy(to + k, from + k, 16);
    std::memcpy(to + n - 16, from + n - 16, 16);
}

}  // namespace

// A literal runs up to the next byte that equals its successor, which starts a replicate run.
// Runs take at most 127 bytes; a literal may take 128 only when that reaches the end of the
// row, else 127.
DWORD Raster_RleEncode(BYTE* out, const BYTE* row, DWORD count) {
    DWORD size = 0;
    DWORD pos = 0;
    while (pos < count) {
        // One pair of words says both what starts here and, mostly, where it ends: byte j of
        // `pairs` is zero where row[pos + j] equals its successor.
        const bool wide = kLittle && pos + 9 <= count;
        const uint64_t pairs = wide ? load8(row + pos) ^ load8(row + pos + 1) : 0;
        const bool repeat = wide ? (pairs & 0xFF) == 0 : count - pos >= 2 && row[pos] == row[pos + 1];
        if (repeat) {
            const DWORD n = wide && pairs ? static_cast<DWORD>(std::countr_zero(pairs)) / 8 + 1
                                          : runAt(row, pos, std::min(count - pos, kRunMax));
            if (out) {
                out[size] = static_cast<BYTE>(1 - static_cast<int>(n));
                out[size + 1] = row[pos];
            }
            size += 2;
            pos += n;
            continue;
        }
        DWORD pair;
        if (wide) {
            const uint64_t z = zeroBytes(pairs);
            if (z) {
                // The literal ends within the word (noisy rows are full of these): one code of
                // 1 to 7 bytes.
                const DWORD n = static_cast<DWORD>(std::countr_zero(z)) / 8;
                if (out) {
                    out[size] = static_cast<BYTE>(n - 1);
                    copyShort(out + size + 1, row + pos, n);
                }
                size += 1 + n;
                pos += n;
                continue;
            }
            pair = nextPair(row, pos + 8, count);
        } else {
            pair = nextPair(row, pos, count);
        }
        while (pos < pair) {
            DWORD n = std::min(pair - pos, kRunMax + 1);
            if (n == kRunMax + 1 && pos + n != count) n = kRunMax;
            if (out) {
                out[size] = static_cast<BYTE>(n - 1);
                copyLiteral(out + size + 1, row + pos, n);
            }
            size += 1 + n;
            pos += n;
        }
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

int Raster_SimdCap() {
    // Read from the process's own environment, as the raster library reads it: the platform's
    // variables are those of the machine it stands in for, which a test run does not set.
    static const int cap = [] {
        const char* value = std::getenv("M714E_SIMD");
        if (value && std::strcmp(value, "none") == 0) return 0;
        if (value && std::strcmp(value, "sse2") == 0) return 1;
        return 2;
    }();
    return cap;
}

BOOL Raster_SwapCopyVectorUsed() {
    static const BOOL used = [] {
#if RASTER_SIMD_X86
        __builtin_cpu_init();
        return Raster_SimdCap() >= 2 && __builtin_cpu_supports("ssse3") ? TRUE : FALSE;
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

namespace {

// Bit k set where row[k] != seed[k], for the 64 bytes from p.
uint64_t differMaskPortable(const BYTE* row, const BYTE* seed) {
    uint64_t mask = 0;
    if constexpr (kLittle) {
        constexpr uint64_t kLow7 = 0x7F7F7F7F7F7F7F7Fu, kGather = 0x0102040810204080u;
        for (int w = 0; w < 8; ++w) {
            const uint64_t x = load8(row + 8 * w) ^ load8(seed + 8 * w);
            // Each byte's top bit: the byte is not zero (exact for every byte, carries stay within it).
            const uint64_t top = (((x & kLow7) + kLow7) | x) & (kOnes << 7);
            mask |= ((top >> 7) * kGather >> 56) << (8 * w);
        }
    } else {
        for (int k = 0; k < 64; ++k) mask |= uint64_t{row[k] != seed[k]} << k;
    }
    return mask;
}

#if RASTER_SIMD_X86
uint64_t differMaskSse2(const BYTE* row, const BYTE* seed) {
    uint64_t equal = 0;
    for (int q = 0; q < 4; ++q) {
        const __m128i r = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + 16 * q));
        const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(seed + 16 * q));
        equal |= uint64_t(uint32_t(_mm_movemask_epi8(_mm_cmpeq_epi8(r, s)))) << (16 * q);
    }
    return ~equal;
}
#else
uint64_t differMaskSse2(const BYTE* row, const BYTE* seed) { return differMaskPortable(row, seed); }
#endif

// The differing stretches come from a mask of the bytes that differ, 64 at a time: their starts
// and ends are the mask's rising and falling edges, taken lowest first, so that finding the
// next stretch waits on no load and no branch on the row. A stretch's commands depend on its
// length alone: the first carries the offset, whole eight-byte ones follow while more than 16
// bytes are left, and the last 1-16 go out as two commands written whatever their length, the
// second counted only when it has bytes. Each command is its byte and a whole word into a
// block on the stack, so that no branch hangs on the length; the caller's output has no room
// past the commands for that word, so the block goes out in copies.
template <uint64_t (*Mask)(const BYTE*, const BYTE*)>
DWORD deltaRow(BYTE* out, const BYTE* row, const BYTE* seed, DWORD count) {
    constexpr DWORD kBlock = 2048;
    BYTE block[kBlock + 24];
    DWORD held = 0;     // bytes in the block
    DWORD written = 0;  // command bytes in the output
    BYTE* commands = out + 2;
    const auto flush = [&] {
        std::memcpy(commands + written, block, held);
        written += held;
        held = 0;
    };
    // One command of n bytes from start; eight bytes of row must be readable there when wide.
    const auto command = [&](DWORD start, DWORD offset, DWORD n, bool wide) {
        if (wide && offset < 31) {
            block[held] = static_cast<BYTE>((n - 1) * 32 + offset);
            std::memcpy(block + held + 1, row + start, 8);
            held += 1 + n;
            if (held >= kBlock) flush();
        } else {
            flush();
            written += Raster_DeltaCommand(commands + written, row + start, offset, n);
        }
    };
    DWORD last = 0;
    // The stretches near the row's end or far from the last.
    const auto general = [&](DWORD start, DWORD end, DWORD offset, DWORD length) {
        DWORD n = std::min(length, kDeltaStretchMax);
        command(start, offset, n, start + 8 <= count);
        start += n;
        // Whole eight-byte commands at offset 0, as many as the block has room for at a time.
        while (end - start >= 8) {
            const DWORD k = std::min((kBlock + 8 - held) / 9, (end - start) / 8);
            BYTE* at = block + held;
            const BYTE* from = row + start;
            for (DWORD c = 0; c < k; ++c, at += 9, from += 8) {
                at[0] = 0xE0;
                std::memcpy(at + 1, from, 8);
            }
            start += 8 * k;
            held += 9 * k;
            if (held >= kBlock) flush();
        }
        if (start < end) command(start, 0, end - start, start + 8 <= count);
    };
    const auto stretch = [&](DWORD start, DWORD end) __attribute__((always_inline)) {
        const DWORD offset = start - last, length = end - start;
        last = end;
        if (offset < 31 && start + 16 <= count && (length <= 16 || end + 8 <= count)) [[likely]] {
            // A longer stretch's whole commands before its last 9-16 bytes.
            DWORD lead = offset;
            for (; end - start > 16; start += 8, lead = 0) {
                if (held >= kBlock) flush();
                block[held] = static_cast<BYTE>(0xE0 + lead);
                std::memcpy(block + held + 1, row + start, 8);
                held += 9;
            }
            const DWORD rest = end - start, first = std::min(rest, kDeltaStretchMax), second = rest - first;
            BYTE* at = block + held;
            at[0] = static_cast<BYTE>((first - 1) * 32 + lead);
            std::memcpy(at + 1, row + start, 8);
            at[1 + first] = static_cast<BYTE>((second - 1) * 32);
            std::memcpy(at + 2 + first, row + start + 8, 8);
            held += 1 + first + second + (second != 0);
            if (held >= kBlock) flush();
        } else {
            general(start, end, offset, length);
        }
    };
    bool open = false;  // a stretch runs into the next window
    DWORD openStart = 0;
    for (DWORD w = 0; w < count; w += 64) {
        uint64_t d;
        if (count - w >= 64) {
            d = Mask(row + w, seed + w);
        } else {
            // The row's last bytes, with equal bytes after them, which end any stretch there.
            BYTE r[64] = {}, s[64] = {};
            std::memcpy(r, row + w, count - w);
            std::memcpy(s, seed + w, count - w);
            d = Mask(r, s);
        }
        if (d == (open ? ~uint64_t{0} : 0)) continue;
        const uint64_t before = (d << 1) | uint64_t{open};
        uint64_t starts = d & ~before, ends = ~d & before;
        if (open) {
            stretch(openStart, w + static_cast<DWORD>(std::countr_zero(ends)));
            ends &= ends - 1;
            open = false;
        }
        while (starts) {
            const DWORD start = w + static_cast<DWORD>(std::countr_zero(starts));
            starts &= starts - 1;
            if (!ends) {
                open = true;
                openStart = start;
                break;
            }
            stretch(start, w + static_cast<DWORD>(std::countr_zero(ends)));
            ends &= ends - 1;
        }
    }
    if (open) stretch(openStart, count);
    flush();
    // The row's byte count is 16 bits: a longer row would announce the wrong length.
    if (written > 0xFFFF) return 0;
    out[0] = static_cast<BYTE>(written);
    out[1] = static_cast<BYTE>(written >> 8);
    return written + 2;
}

}  // namespace

DWORD Raster_DeltaRowPortable(BYTE* out, const BYTE* row, const BYTE* seed, DWORD count) {
    return deltaRow<differMaskPortable>(out, row, seed, count);
}

DWORD Raster_DeltaRow(BYTE* out, const BYTE* row, const BYTE* seed, DWORD count) {
    // SSE2 is the x86-64 baseline: only M714E_SIMD=none keeps this one portable.
    static const bool vector = RASTER_SIMD_X86 && Raster_SimdCap() >= 1;
    return vector ? deltaRow<differMaskSse2>(out, row, seed, count) : Raster_DeltaRowPortable(out, row, seed, count);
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
