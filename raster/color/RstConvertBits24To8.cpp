// RstConvertBits24To8: checks and the per-pixel classification.
#include "RstConvertBits24To8.h"

#include <new>

#include "RstColorType.h"
#include "RstContext.h"
#include "RstCreateGuard.h"
#include "RstHeader.h"
#include "RstStatus.h"

namespace {
// The offsets of a* and b* in the default ITU L*a*b* encoding.
constexpr int kNeutralA = 128;
constexpr int kNeutralB = 96;
}  // namespace

RstConvertBits24To8::RstConvertBits24To8(RstRead* source, uint8_t lightness_limit, uint32_t radius, uint8_t outside,
                                         uint8_t inside)
    : RstProcess(source),
      lightness_limit_(lightness_limit),
      // Wraps as 32 bits do for a radius of 65536 or more, as callers storing it rely on.
      squared_radius_(radius * radius),
      outside_(outside),
      inside_(inside),
      source_bytes_(source->read_size()),
      output_bytes_(static_cast<int32_t>(RstHeader(source).width)) {}

RstConvertBits24To8* RstConvertBits24To8::create(RstRead* source, uint8_t lightness_limit, uint32_t radius,
                                                 uint8_t outside, uint8_t inside) {
    static const char kText[] = "RstConvertBits24To8::create()";
    RstCreateGuard guard(source);
    if (!source) {
        rst_report(RST_ERROR_ARGUMENT, kText);
        return nullptr;
    }
    const RstHeader h(source);
    if (h.bits_per_sample != 8 || h.samples_per_pixel != 3 || h.component_kind != RST_COMPONENT_UINT ||
        h.encode_type != RST_ENCODE_RAW || !h.color_type || !h.color_type->is_lab() || h.colormap) {
        rst_report(RST_ERROR_UNSUITABLE, kText);
        return nullptr;
    }
    return rst_create_end(new (std::nothrow) RstConvertBits24To8(source, lightness_limit, radius, outside, inside),
                          guard);
}

void RstConvertBits24To8::header(RstHeader& out) {
    source_header(out);
    out.samples_per_pixel = 1;
    out.color_type = RstLstarColorType::instance();
}

bool RstConvertBits24To8::initiate() {
    // The classification walks three bytes per output pixel, so a source line shorter than that
    // would be read past its end.
    if (output_bytes_ < 0 || static_cast<int64_t>(source_bytes_) < 3 * static_cast<int64_t>(output_bytes_)) {
        rst_report(RST_ERROR_UNSUITABLE, "RstConvertBits24To8::initiate()");
        return false;
    }
    buffer_.reset(new (std::nothrow) unsigned char[source_bytes_ ? source_bytes_ : 1]);
    if (!buffer_) {
        rst_report(RST_ERROR_MEMORY, "RstConvertBits24To8::initiate()");
        return false;
    }
    return true;
}

int RstConvertBits24To8::read(unsigned char* line) {
    if (first_input()->read(buffer_.get()) != source_bytes_) return 0;
    const unsigned char* p = buffer_.get();
    for (int32_t x = 0; x < output_bytes_; ++x, p += 3) {
        const int da = p[1] - kNeutralA;
        const int db = p[2] - kNeutralB;
        const uint32_t d2 = static_cast<uint32_t>(db * db + da * da);
        line[x] = (p[0] < lightness_limit_ && d2 < squared_radius_) ? inside_ : outside_;
    }
    return output_bytes_;
}
