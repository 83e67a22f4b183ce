// Integer replication: the creates' checks, the bit-pattern table and the backward expansions.
#include "RstScaleIRE.h"

#include <cstring>
#include <new>
#include <string>

#include "RstContext.h"
#include "RstCreateGuard.h"
#include "RstGeometrySize.h"
#include "RstStatus.h"

namespace {

// The checks every width create shares: true when the create may go on; the source itself
// (stage set, guard disarmed) for factor 1.
bool width_arguments(RstRead* source, int32_t factor, const char* text, RstCreateGuard& guard, RstRead*& stage) {
    if (!source || factor <= 0) {
        rst_report(RST_ERROR_ARGUMENT, text);
        return false;
    }
    if (factor == 1) {
        guard.disarm();
        stage = source;
        return false;
    }
    return true;
}

bool width_fits(const RstHeader& h, int32_t factor, const char* text) {
    return rst_scale_extents_fit(h.width, uint64_t(h.width) * uint64_t(factor), text);
}

}  // namespace

RstRead* RstScaleWidthIRE::create(RstRead* source, int32_t factor) {
    static const char kText[] = "RstScaleWidthIRE::create()";
    RstCreateGuard guard(source);
    RstRead* stage = nullptr;
    if (!width_arguments(source, factor, kText, guard, stage)) return stage;
    const RstHeader h(source);
    if (h.encode_type == RST_ENCODE_RAW && h.bits_per_sample == 1 && h.samples_per_pixel == 1)
        stage = RstScaleWidthIRE1::create(source, factor);
    else if (h.encode_type == RST_ENCODE_RAW && h.bits_per_sample == 8 && h.samples_per_pixel == 1)
        stage = RstScaleWidthIRE8::create(source, factor);
    else if (h.encode_type == RST_ENCODE_RAW && h.bits_per_sample == 8 && h.samples_per_pixel == 3)
        stage = RstScaleWidthIRE24::create(source, factor);
    else if (h.encode_type == RST_ENCODE_RAW && h.bits_per_sample == 8 && h.samples_per_pixel == 4)
        stage = RstScaleWidthIRE32::create(source, factor);
    else {
        rst_report(RST_ERROR_UNSUITABLE, kText);
        return nullptr;
    }
    return rst_scale_finish(stage, guard);
}

RstRead* RstScaleWidthIRE1::create(RstRead* source, int32_t factor) {
    static const char kText[] = "RstScaleWidthIRE1::create()";
    RstCreateGuard guard(source);
    RstRead* stage = nullptr;
    if (!width_arguments(source, factor, kText, guard, stage)) return stage;
    const RstHeader h(source);
    if (h.encode_type != RST_ENCODE_RAW || h.bits_per_sample != 1 || h.samples_per_pixel != 1) {
        rst_report(RST_ERROR_UNSUITABLE, kText);
        return nullptr;
    }
    if (!width_fits(h, factor, kText)) return nullptr;
    return rst_create_end(new (std::nothrow) RstScaleWidthIRE1(source, factor), guard);
}

RstScaleWidthIRE1::RstScaleWidthIRE1(RstRead* source, int32_t factor) : RstScaleWidthIRE(source, factor) {
    const size_t entry = size_t(factor);
    table_ = rst_geometry_alloc(uint64_t(entry) * 256, true);
    if (!table_) {
        rst_report(RST_ERROR_MEMORY, "RstScaleWidthIRE1::RstScaleWidthIRE1()");
        return;
    }
    // One bit cursor through the whole table: entry i fills exactly factor bytes.
    size_t bit = 0;
    for (int i = 0; i < 256; ++i)
        for (int b = 7; b >= 0; --b)
            for (size_t r = 0; r < entry; ++r, ++bit)
                if (i >> b & 1) table_[bit / 8] |= static_cast<unsigned char>(0x80 >> (bit % 8));
}

int RstScaleWidthIRE1::read(unsigned char* line) {
    if (!fetch(line)) return 0;
    const size_t f = size_t(factor_), n = size_t(source_line_bytes_);
    const unsigned char* table = table_.get();
    size_t whole = n;
    if (const uint32_t b = source_width_ & 7) {
        // Only the line's own pixels of the partial byte are expanded: stray bits past the
        // width never reach the output, and its fill bits come out 0.
        const unsigned char last = line[n - 1] & static_cast<unsigned char>(0xFF00 >> b);
        std::memcpy(line + f * (n - 1), table + f * last, (f * b + 7) / 8);
        --whole;
    }
    for (size_t k = whole; k-- > 0;) std::memcpy(line + f * k, table + f * line[k], f);
    return output_line_bytes_;
}

template <int Bytes>
RstRead* RstScaleWidthIREBytes<Bytes>::create(RstRead* source, int32_t factor) {
    static const std::string text = "RstScaleWidthIRE" + std::to_string(Bytes * 8) + "::create()";
    RstCreateGuard guard(source);
    RstRead* stage = nullptr;
    if (!width_arguments(source, factor, text.c_str(), guard, stage)) return stage;
    const RstHeader h(source);
    if (h.encode_type != RST_ENCODE_RAW || h.bits_per_sample != 8 || h.samples_per_pixel != Bytes) {
        rst_report(RST_ERROR_UNSUITABLE, text.c_str());
        return nullptr;
    }
    if (!width_fits(h, factor, text.c_str())) return nullptr;
    return rst_create_end(new (std::nothrow) RstScaleWidthIREBytes(source, factor), guard);
}

template <int Bytes>
int RstScaleWidthIREBytes<Bytes>::read(unsigned char* line) {
    if (!fetch(line)) return 0;
    const size_t f = size_t(factor_);
    // From the last pixel down: pixel k goes to pixels f × k on, never before its own place.
    for (size_t k = source_width_; k-- > 0;) {
        unsigned char pixel[Bytes];
        std::memcpy(pixel, line + k * Bytes, Bytes);
        for (unsigned char *out = line + f * k * Bytes, *end = out + f * Bytes; out < end; out += Bytes)
            std::memcpy(out, pixel, Bytes);
    }
    return output_line_bytes_;
}

template class RstScaleWidthIREBytes<1>;
template class RstScaleWidthIREBytes<3>;
template class RstScaleWidthIREBytes<4>;

RstRead* RstScaleHeightIRE::create(RstRead* source, int32_t factor) {
    static const char kText[] = "RstScaleHeightIRE::create()";
    RstCreateGuard guard(source);
    if (!source || factor <= 0) {
        rst_report(RST_ERROR_ARGUMENT, kText);
        return nullptr;
    }
    const RstHeader h(source);
    if (h.encode_type != RST_ENCODE_RAW && h.encode_type != RST_ENCODE_RUN_LIST && h.encode_type != RST_ENCODE_LABELED_RUN_LIST) {
        rst_report(RST_ERROR_UNSUITABLE, kText);
        return nullptr;
    }
    if (factor == 1) {
        guard.disarm();
        return source;
    }
    if (!rst_scale_extents_fit(h.height, uint64_t(h.height) * uint64_t(factor), kText)) return nullptr;
    return rst_create_end(new (std::nothrow) RstScaleHeightIRE(source, factor), guard);
}

RstScaleHeightIRE::RstScaleHeightIRE(RstRead* source, int32_t factor)
    : RstScaleHeight(source, uint32_t(factor), 1u), factor_(factor) {
    held_ = rst_geometry_alloc(uint64_t(line_bytes_ > 0 ? line_bytes_ : 0), true);
    if (!held_) {
        rst_report(RST_ERROR_MEMORY, "RstScaleHeightIRE::RstScaleHeightIRE()");
        return;
    }
    init_step();
}

void RstScaleHeightIRE::init_step() {
    repeats_ = 0;
    held_size_ = 0;
}

int RstScaleHeightIRE::read(unsigned char* line) {
    if (++produced_ > output_height_) return 0;
    if (repeats_ == 0) {
        held_size_ = first_input()->read(held_.get());
        if (held_size_ <= 0) return 0;
        ++consumed_;
    }
    std::memcpy(line, held_.get(), size_t(held_size_));
    if (++repeats_ == factor_) repeats_ = 0;
    return held_size_;
}
