// Row and column clips and the rectangle clip that chooses between the raw and run-list forms.
#include "RstClip.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "RstClipRLE.h"
#include "RstContext.h"
#include "RstCreateGuard.h"
#include "RstHeader.h"
#include "RstStatus.h"

RstRead* RstClip::create(RstRead* source, uint32_t x, uint32_t y, uint32_t width, uint32_t height) {
    static const char kText[] = "RstClip::create()";
    RstCreateGuard guard(source);
    if (!source) {
        rst_report(RST_ERROR_ARGUMENT, kText);
        return nullptr;
    }
    const RstHeader h(source);
    RstRead* result = nullptr;
    if (h.encode_type == RST_ENCODE_RUN_LIST) {
        result = RstClipWidthRLE::create(RstClipHeightRLE::create(source, y, height), x, width);
    } else if (h.encode_type == RST_ENCODE_LABELED_RUN_LIST) {
        RstRead* (*columns)(RstRead*, uint32_t, uint32_t) = nullptr;
        if (h.bits_per_sample == 8) columns = &RstClipWidthRLEN<unsigned char>::create;
        else if (h.bits_per_sample == 16) columns = &RstClipWidthRLEN<unsigned short>::create;
        else if (h.bits_per_sample == 32) columns = &RstClipWidthRLEN<unsigned int>::create;
        if (h.component_kind != RST_COMPONENT_UINT || !columns) {
            rst_report(RST_ERROR_UNSUITABLE, kText);
            return nullptr;
        }
        result = columns(RstClipHeightRLEN::create(source, y, height), x, width);
    } else {
        result = RstClipWidth::create(RstClipHeight::create(source, y, height), x, width);
    }
    if (result) guard.disarm();
    return result;
}

RstClipHeight::RstClipHeight(RstRead* source, uint32_t y, uint32_t height) : RstProcess(source), y_(y) {
    height_ = std::min(height, RstHeader(source).height - y);
}

RstRead* RstClipHeight::create(RstRead* source, uint32_t y, uint32_t height) {
    static const char kText[] = "RstClipHeight::create()";
    RstCreateGuard guard(source);
    if (!source || height == 0) {
        rst_report(RST_ERROR_ARGUMENT, kText);
        return nullptr;
    }
    const RstHeader h(source);
    if (y == 0 && height >= h.height) {
        guard.disarm();
        return source;
    }
    if (y >= h.height) {
        rst_report(RST_ERROR_ARGUMENT, kText);
        return nullptr;
    }
    if (h.encode_type != RST_ENCODE_RAW && h.encode_type != RST_ENCODE_RUN_LIST &&
        h.encode_type != RST_ENCODE_LABELED_RUN_LIST) {
        rst_report(RST_ERROR_UNSUITABLE, kText);
        return nullptr;
    }
    return rst_create_end(new (std::nothrow) RstClipHeight(source, y, height), guard);
}

void RstClipHeight::header(RstHeader& out) {
    source_header(out);
    out.height = height_;
}

void RstClipHeight::start() {
    if (started_) return;
    started_ = true;
    // A source that ends above the clip has no lines left to give; its reads then say so.
    if (y_ > 0) (void)source_skip(static_cast<int>(std::min<uint32_t>(y_, INT32_MAX)));
}

int RstClipHeight::read(unsigned char* line) {
    start();
    if (delivered_ >= height_) return 0;
    ++delivered_;
    return first_input()->read(line);
}

int RstClipHeight::skip(int count) {
    start();
    if (count <= 0) return 0;
    const int n = source_skip(static_cast<int>(std::min(static_cast<uint32_t>(count), height_ - delivered_)));
    if (n > 0) delivered_ += static_cast<uint32_t>(n);
    return n;
}

void RstClipHeight::reset() {
    source_reset();
    delivered_ = 0;
    started_ = false;
}

namespace {

bool one_bit(const RstHeader& h) { return h.bits_per_sample == 1 && h.samples_per_pixel == 1; }
bool byte_depth(const RstHeader& h) {
    return h.bits_per_sample == 8 || h.bits_per_sample == 16 || h.bits_per_sample == 24 || h.bits_per_sample == 32;
}

// The checks every column clip makes. Returns the source when the band is the whole width (the
// guard let go), none after a report, and otherwise asks the caller to go on (go = true).
RstRead* column_checks(RstRead* source, uint32_t x, uint32_t width, const char* text, RstCreateGuard& guard,
                       bool& go) {
    go = false;
    if (!source || width == 0) {
        rst_report(RST_ERROR_ARGUMENT, text);
        return nullptr;
    }
    const RstHeader h(source);
    if (x == 0 && width >= h.width) {
        guard.disarm();
        return source;
    }
    go = true;
    return nullptr;
}

// A column clip form's own creation: the shared checks, a column inside the image, raw lines
// of the form's depth and column class (suits), else -3.
template <class Suits, class Make>
RstRead* create_form(RstRead* source, uint32_t x, uint32_t width, const char* text, Suits suits, Make make) {
    RstCreateGuard guard(source);
    bool go;
    RstRead* result = column_checks(source, x, width, text, guard, go);
    if (!go) return result;
    const RstHeader h(source);
    if (x >= h.width) {
        rst_report(RST_ERROR_ARGUMENT, text);
        return nullptr;
    }
    if (h.encode_type != RST_ENCODE_RAW || !suits(h, x)) {
        rst_report(RST_ERROR_UNSUITABLE, text);
        return nullptr;
    }
    return rst_create_end(make(), guard);
}

}  // namespace

RstClipWidth::RstClipWidth(RstRead* source, uint32_t x, uint32_t width)
    : RstProcess(source), source_line_size_(static_cast<uint32_t>(std::max(source->read_size(), 0))) {
    const RstHeader h(source);
    width_ = std::min(width, h.width - x);
    if (one_bit(h)) {
        byte_offset_ = x / 8;
        byte_count_ = (width_ + 7) / 8;
        if (width_ % 8) last_mask_ = static_cast<uint8_t>(0xFF << (8 - width_ % 8));
    } else {
        const uint64_t bits = static_cast<uint64_t>(h.bits_per_sample) * static_cast<uint64_t>(h.samples_per_pixel);
        byte_offset_ = static_cast<uint32_t>(bits * x / 8);
        byte_count_ = static_cast<uint32_t>(bits * width_ / 8);
    }
}

RstRead* RstClipWidth::create(RstRead* source, uint32_t x, uint32_t width) {
    static const char kText[] = "RstClipWidth::create()";
    RstCreateGuard guard(source);
    bool go;
    RstRead* result = column_checks(source, x, width, kText, guard, go);
    if (!go) return result;
    const RstHeader h(source);
    if (h.encode_type == RST_ENCODE_RUN_LIST) {
        result = RstClipWidthRLE::create(source, x, width);
        if (result) guard.disarm();
        return result;
    }
    if (x >= h.width) {
        rst_report(RST_ERROR_ARGUMENT, kText);
        return nullptr;
    }
    if (h.encode_type != RST_ENCODE_RAW) {
        rst_report(RST_ERROR_UNSUITABLE, kText);
        return nullptr;
    }
    if (one_bit(h)) result = x % 8 ? RstClipWidthIS::create(source, x, width) : RstClipWidthBS::create(source, x, width);
    else if (byte_depth(h)) result = RstClipWidthBS::create(source, x, width);
    else rst_report(RST_ERROR_COMBINATION, kText);
    if (result) guard.disarm();
    return result;
}

void RstClipWidth::header(RstHeader& out) {
    source_header(out);
    out.width = width_;
}

bool RstClipWidth::initiate() {
    // Room for the whole band and the byte after it, whatever the source calls its line size.
    const size_t size = std::max<size_t>(source_line_size_, size_t{byte_offset_} + byte_count_ + 1);
    line_.reset(new (std::nothrow) unsigned char[size]());
    if (!line_) {
        rst_report(RST_ERROR_MEMORY, "RstClipWidth::initiate()");
        return false;
    }
    return true;
}

bool RstClipWidth::read_source() {
    return first_input()->read(line_.get()) == static_cast<int>(source_line_size_);
}

RstRead* RstClipWidthBS::create(RstRead* source, uint32_t x, uint32_t width) {
    return create_form(source, x, width, "RstClipWidthBS::create()",
                       [](const RstHeader& h, uint32_t at) { return (one_bit(h) && at % 8 == 0) || byte_depth(h); },
                       [&] { return new (std::nothrow) RstClipWidthBS(source, x, width); });
}

int RstClipWidthBS::read(unsigned char* line) {
    if (!read_source()) return 0;
    std::memcpy(line, line_.get() + byte_offset_, byte_count_);
    if (byte_count_) line[byte_count_ - 1] &= last_mask_;
    return static_cast<int>(byte_count_);
}

RstRead* RstClipWidthIS::create(RstRead* source, uint32_t x, uint32_t width) {
    return create_form(source, x, width, "RstClipWidthIS::create()",
                       [](const RstHeader& h, uint32_t at) { return one_bit(h) && at % 8 != 0; },
                       [&] { return new (std::nothrow) RstClipWidthIS(source, x, width); });
}

int RstClipWidthIS::read(unsigned char* line) {
    if (!read_source()) return 0;
    const unsigned char* p = line_.get() + byte_offset_;
    const uint32_t last = byte_count_ - 1;
    for (uint32_t k = 0; k < last; ++k) line[k] = static_cast<unsigned char>((p[k] << shift_) | (p[k + 1] >> back_shift_));
    // The last band byte may end inside the source's last byte, which has no byte after it.
    unsigned value = static_cast<unsigned>(p[last] << shift_);
    if (byte_offset_ + byte_count_ < source_line_size_) value |= p[last + 1] >> back_shift_;
    line[last] = static_cast<unsigned char>(value & last_mask_);
    return static_cast<int>(byte_count_);
}
