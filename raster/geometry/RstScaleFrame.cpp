// The scaling frame's shared header, size and reset rules.
#include "RstScaleFrame.h"

#include "RstContext.h"
#include "RstCreateGuard.h"
#include "RstGeometrySize.h"
#include "RstHeader.h"
#include "RstStatus.h"

RstScaleWidth::RstScaleWidth(RstRead* source, int32_t width) : RstProcess(source) {
    const RstHeader h(source);
    source_width_ = h.width;
    output_width_ = width < 0 ? uint32_t(-int64_t(width)) : uint32_t(width);
    source_line_bytes_ = source->read_size();
    set_output_bytes();
}

RstScaleWidth::RstScaleWidth(RstRead* source, uint32_t numerator, uint32_t denominator) : RstProcess(source) {
    const RstHeader h(source);
    source_width_ = h.width;
    output_width_ = denominator ? uint32_t(uint64_t(h.width) * numerator / denominator) : 0;
    source_line_bytes_ = source->read_size();
    set_output_bytes();
}

void RstScaleWidth::set_output_bytes() {
    const RstHeader h(first_input());
    output_line_bytes_ = rst_line_size(output_width_, h.samples_per_pixel, h.bits_per_sample);
}

void RstScaleWidth::header(RstHeader& out) {
    source_header(out);
    out.width = output_width_;
}

RstScaleHeight::RstScaleHeight(RstRead* source, uint32_t height) : RstProcess(source) {
    source_height_ = RstHeader(source).height;
    output_height_ = height;
    line_bytes_ = source->read_size();
}

RstScaleHeight::RstScaleHeight(RstRead* source, uint32_t numerator, uint32_t denominator) : RstProcess(source) {
    source_height_ = RstHeader(source).height;
    output_height_ = denominator ? uint32_t(uint64_t(source_height_) * numerator / denominator) : 0;
    line_bytes_ = source->read_size();
}

void RstScaleHeight::header(RstHeader& out) {
    source_header(out);
    out.height = output_height_;
}

void RstScaleHeight::reset() {
    source_reset();
    consumed_ = 0;
    produced_ = 0;
    init_step();
}

bool rst_scale_extents_fit(uint64_t source_extent, uint64_t output_extent, const char* text) {
    if (rst_scale_extent_fits(source_extent) && rst_scale_extent_fits(output_extent)) return true;
    rst_report(RST_ERROR_ARGUMENT, text);
    return false;
}

RstRead* rst_scale_finish(RstRead* stage, RstCreateGuard& guard) { return stage ? rst_create_end(stage, guard) : nullptr; }
