// Reversing the bytes of each sample of a line.
#include "RstSwapSampleBytes.h"

#include <algorithm>
#include <bit>
#include <new>

#include "RstContext.h"
#include "RstCreateGuard.h"
#include "RstHeader.h"
#include "RstStatus.h"
#include "RstTIFFTypes.h"

bool RstSwapSampleBytes::needed(uint32_t order, int bits) {
    if (bits != 16 && bits != 32 && bits != 64) return false;
    const uint32_t host = std::endian::native == std::endian::little ? RstTIFFTypes::kLittleEndian
                                                                      : RstTIFFTypes::kBigEndian;
    return order != host;
}

RstSwapSampleBytes* RstSwapSampleBytes::create(RstRead* source) {
    static const char kText[] = "RstSwapSampleBytes::create()";
    RstCreateGuard guard(source);
    if (!source) {
        rst_report(RST_ERROR_ARGUMENT, kText);
        return nullptr;
    }
    const RstHeader h(source);
    if (h.encode_type != RST_ENCODE_RAW ||
        (h.bits_per_sample != 16 && h.bits_per_sample != 32 && h.bits_per_sample != 64)) {
        rst_report(RST_ERROR_UNSUITABLE, kText);
        return nullptr;
    }
    const int bytes = h.bits_per_sample / 8;
    const uint64_t line = uint64_t{h.width} * static_cast<uint64_t>(std::max(h.samples_per_pixel, 0)) * bytes;
    return rst_create_end(new (std::nothrow) RstSwapSampleBytes(source, bytes, line), guard);
}

int RstSwapSampleBytes::read(unsigned char* buffer) {
    const int n = first_input()->read(buffer);
    if (n <= 0) return n;
    // Whole samples of the line only, and never more than were read.
    const uint64_t bytes = std::min<uint64_t>(line_bytes_, static_cast<uint64_t>(n));
    for (uint64_t at = 0; at + static_cast<uint64_t>(bytes_) <= bytes; at += static_cast<uint64_t>(bytes_))
        std::reverse(buffer + at, buffer + at + bytes_);
    return n;
}
