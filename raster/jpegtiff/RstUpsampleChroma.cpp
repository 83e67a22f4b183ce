// Chroma upsampling of YCbCr data units.
#include "RstUpsampleChroma.h"

#include <cstring>
#include <new>
#include <string>

#include "RstContext.h"
#include "RstCreateGuard.h"
#include "RstHeader.h"
#include "RstStatus.h"

namespace {

bool suitable(RstRead* source) {
    RstHeader h(source);
    return h.bits_per_sample == 8 && h.samples_per_pixel == 3 && h.encode_type == RST_ENCODE_RAW && !h.colormap;
}

}  // namespace

RstUpsampleChroma::RstUpsampleChroma(RstRead* source, int unit_width, int unit_height, const char* name)
    : RstProcess(source), unit_width_(unit_width), unit_height_(unit_height), name_(name) {}

template <class Stage>
Stage* RstUpsampleChroma::create_variant(RstRead* source, const char* text) {
    RstCreateGuard guard(source);
    if (!source) {
        rst_report(RST_ERROR_ARGUMENT, text);
        return nullptr;
    }
    if (!suitable(source)) {
        rst_report(RST_ERROR_UNSUITABLE, text);
        return nullptr;
    }
    return rst_create_end(new (std::nothrow) Stage(source), guard);
}

RstRead* RstUpsampleChroma::create(RstRead* source, uint32_t sampling) {
    constexpr const char* kText = "RstUpsampleChroma::create()";
    if (!source) {
        rst_report(RST_ERROR_ARGUMENT, kText);
        return nullptr;
    }
    if (!suitable(source)) {
        RstCreateGuard guard(source);
        rst_report(RST_ERROR_UNSUITABLE, kText);
        return nullptr;
    }
    switch (sampling) {
    case 0x11101110: return source;
    case 0x12201110: return RstUpsampleChroma422::create(source);
    case 0x12201220: return RstUpsampleChroma420::create(source);
    case 0x14401110: return RstUpsampleChroma411::create(source);
    default: {
        RstCreateGuard guard(source);
        rst_report(RST_ERROR_ARGUMENT, kText);
        return nullptr;
    }
    }
}

RstUpsampleChroma422* RstUpsampleChroma422::create(RstRead* source) {
    return create_variant<RstUpsampleChroma422>(source, "RstUpsampleChroma422::create()");
}
RstUpsampleChroma420* RstUpsampleChroma420::create(RstRead* source) {
    return create_variant<RstUpsampleChroma420>(source, "RstUpsampleChroma420::create()");
}
RstUpsampleChroma411* RstUpsampleChroma411::create(RstRead* source) {
    return create_variant<RstUpsampleChroma411>(source, "RstUpsampleChroma411::create()");
}

void RstUpsampleChroma::header(RstHeader& out) { source_header(out); }

bool RstUpsampleChroma::initiate() {
    RstHeader h(first_input());
    width_ = h.width;
    line_size_ = rst_line_size(h.width, h.samples_per_pixel, h.bits_per_sample);
    const std::string text = std::string(name_) + "::initiate()";
    bytes_.reset(new (std::nothrow) RstCodeBuffer(first_input()));
    rows_.reset(new (std::nothrow) unsigned char[size_t(line_size_ > 0 ? line_size_ : 0) * unit_height_ + 1]);
    if (!bytes_ || !rows_) {
        rst_report(RST_ERROR_MEMORY, text.c_str());
        return false;
    }
    line_index_ = unit_height_;
    return true;
}

int RstUpsampleChroma::fetch() {
    const int b = bytes_->next();
    if (b >= 0) return b;
    short_source_ = true;
    return 0xFF;
}

void RstUpsampleChroma::decode_unit_row() {
    const uint32_t units = (width_ + unit_width_ - 1) / unit_width_;
    const size_t line = size_t(line_size_);
    int y[8];
    for (uint32_t k = 0; k < units; ++k) {
        for (int j = 0; j < unit_width_ * unit_height_; ++j) y[j] = fetch();
        const int cb = fetch(), cr = fetch();
        for (int r = 0; r < unit_height_; ++r)
            for (int i = 0; i < unit_width_; ++i) {
                const uint32_t x = k * unit_width_ + i;
                if (x >= width_) continue;
                unsigned char* p = rows_.get() + r * line + size_t(x) * 3;
                p[0] = uint8_t(y[r * unit_width_ + i]);
                p[1] = uint8_t(cb);
                p[2] = uint8_t(cr);
            }
    }
}

int RstUpsampleChroma::read(unsigned char* buffer) {
    if (!bytes_) return 0;
    if (line_index_ >= unit_height_) {
        short_source_ = false;
        decode_unit_row();
        line_index_ = 0;
        // A source that ended inside the units: the line is filled with 0xFF and said so.
        if (short_source_) rst_report(3, (std::string(name_) + "::read()").c_str());
    }
    std::memcpy(buffer, rows_.get() + size_t(line_index_) * line_size_, size_t(line_size_));
    ++line_index_;
    return line_size_;
}

void RstUpsampleChroma::reset() {
    if (bytes_) bytes_->clear();
    line_index_ = unit_height_;
    source_reset();
}
