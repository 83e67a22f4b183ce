// RstConvertBits8To1Threshold: checks, the padded line buffer and the packing.
#include "RstConvertBits8To1Threshold.h"

#include <cstring>
#include <new>

#include "RstContext.h"
#include "RstCreateGuard.h"
#include "RstHeader.h"
#include "RstStatus.h"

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
    return true;
}

int RstConvertBits8To1Threshold::read(unsigned char* line) {
    if (first_input()->read(buffer_.get()) != static_cast<int>(source_bytes_)) return 0;
    const unsigned char* s = buffer_.get();
    const unsigned t = threshold_;
    const uint32_t n = line_bytes_;  // a local: the byte stores could alias the member
    for (uint32_t i = 0; i < n; ++i, s += 8) {
        line[i] = static_cast<unsigned char>((s[0] > t) << 7 | (s[1] > t) << 6 | (s[2] > t) << 5 | (s[3] > t) << 4 |
                                             (s[4] > t) << 3 | (s[5] > t) << 2 | (s[6] > t) << 1 | (s[7] > t));
    }
    return static_cast<int>(line_bytes_);
}
