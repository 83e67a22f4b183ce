// RstConvertBits8To1Threshold: checks, the padded line buffer and the packing.
#include "RstConvertBits8To1Threshold.h"

#include <cstring>
#include <new>

#include "RstContext.h"
#include "RstCreateGuard.h"
#include "RstHeader.h"
#include "RstSimd.h"
#include "RstStatus.h"

#if RST_SIMD_X86
#include <immintrin.h>
#endif

RstRead* RstConvertBits8To1Threshold::create(RstRead* source, uint32_t threshold) {
    static const char kText[] = "RstConvertBits8To1Threshold::create()";
    RstCreateGuard guard(source);
    if (!source || threshold > 254) {
        rst_report(RST_ERROR_ARGUMENT, kText);
        return nullptr;
    }
    const RstHeader h(source);
    if ((h.bits_per_sample != 8 && h.bits_per_sample != 1) || h.samples_per_pixel != 1 ||
        h.component_kind != RST_COMPONENT_UINT || h.encode_type != RST_ENCODE_RAW || h.colormap) {
        rst_report(RST_ERROR_UNSUITABLE, kText);
        return nullptr;
    }
    if (h.bits_per_sample == 1) {
        guard.disarm();
        return source;
    }
    return rst_create_end(new (std::nothrow) RstConvertBits8To1Threshold(source, static_cast<uint8_t>(threshold)),
                          guard);
}

void RstConvertBits8To1Threshold::header(RstHeader& out) {
    source_header(out);
    out.bits_per_sample = 1;
}

bool RstConvertBits8To1Threshold::initiate() {
    const RstHeader h(first_input());
    const uint64_t samples = static_cast<uint64_t>(h.width) * static_cast<uint32_t>(h.samples_per_pixel);
    line_bytes_ = static_cast<uint32_t>((samples + 7) / 8);
    source_bytes_ = static_cast<uint32_t>(first_input()->read_size());
    // Whole groups of 8 samples, the extra ones 0, so the last output byte needs no special case;
    // never smaller than what the source writes into it.
    uint64_t size = (samples + 7) & ~uint64_t{7};
    if (size < source_bytes_) size = source_bytes_;
    if (size > 0x7FFFFFFF) {
        rst_report(RST_ERROR_MEMORY, "RstConvertBits8To1Threshold::initiate()");
        return false;
    }
    buffer_.reset(new (std::nothrow) unsigned char[size ? size : 1]);
    if (!buffer_) {
        rst_report(RST_ERROR_MEMORY, "RstConvertBits8To1Threshold::initiate()");
        return false;
    }
    std::memset(buffer_.get(), 0, size ? size : 1);
    pack_ = rst_simd_level() >= kRstSimdAvx2 ? rst_pack_above_avx2 : rst_pack_above_portable;
    return true;
}

void rst_pack_above_portable(const unsigned char* s, uint32_t n, unsigned t, unsigned char* out) {
    for (uint32_t i = 0; i < n; ++i, s += 8) {
        out[i] = static_cast<unsigned char>((s[0] > t) << 7 | (s[1] > t) << 6 | (s[2] > t) << 5 | (s[3] > t) << 4 |
                                            (s[4] > t) << 3 | (s[5] > t) << 2 | (s[6] > t) << 1 | (s[7] > t));
    }
}

#if RST_SIMD_X86
// Thirty-two samples a step: compared as signed bytes after a flip of the top bit, each group
// of eight reversed so that the byte mask puts the first sample in the top bit.
RST_TARGET_AVX2 void rst_pack_above_avx2(const unsigned char* s, uint32_t n, unsigned t, unsigned char* out) {
    const __m256i flip = _mm256_set1_epi8(char(0x80));
    const __m256i limit = _mm256_set1_epi8(char((t & 0xFF) ^ 0x80));
    const __m256i reverse = _mm256_setr_epi8(7, 6, 5, 4, 3, 2, 1, 0, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1,
                                             0, 15, 14, 13, 12, 11, 10, 9, 8);
    uint32_t i = 0;
    for (; i + 4 <= n; i += 4, s += 32) {
        const __m256i v = _mm256_xor_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(s)), flip);
        const __m256i above = _mm256_shuffle_epi8(_mm256_cmpgt_epi8(v, limit), reverse);
        const uint32_t bits = uint32_t(_mm256_movemask_epi8(above));
        std::memcpy(out + i, &bits, 4);
    }
    rst_pack_above_portable(s, n - i, t, out + i);
}
#else
void rst_pack_above_avx2(const unsigned char* s, uint32_t n, unsigned t, unsigned char* out) {
    rst_pack_above_portable(s, n, t, out);
}
#endif

int RstConvertBits8To1Threshold::read(unsigned char* line) {
    if (first_input()->read(buffer_.get()) != static_cast<int>(source_bytes_)) return 0;
    pack_(buffer_.get(), line_bytes_, threshold_, line);
    return static_cast<int>(line_bytes_);
}
