// The run-list OR and AND scalers.
#include "RstScaleRLEOR.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "RstContext.h"
#include "RstCreateGuard.h"
#include "RstGeometrySize.h"
#include "RstHeader.h"
#include "RstMirrorXRLE.h"
#include "RstRLELine.h"
#include "RstRunCursor.h"
#include "RstStatus.h"

namespace {

bool one_bit_runs(const RstHeader& h) {
    return h.bits_per_sample == 1 && h.samples_per_pixel == 1 && h.encode_type == RST_ENCODE_RUN_LIST;
}

int64_t rounded(int64_t v) { return (v + 2048) >> 12; }

// A list shorter than its terminator is no line.
constexpr int kEmptyLine = 8;

}  // namespace

void RstLogicOr::candidate(int64_t s, int64_t t, int64_t ratio, int64_t& a, int64_t& b) {
    // Up to the output pixel holding the run's last pixel: an end at t x ratio would clear it
    // whenever that product falls on a pixel edge (every run longer than a pixel, at 1.0).
    a = (s * ratio) >> 12;
    b = ((t + 1) * ratio + 4095) >> 12;
    if (b <= a) b = a + 1;
}

void RstLogicAnd::candidate(int64_t s, int64_t t, int64_t ratio, int64_t& a, int64_t& b) {
    a = (s * ratio) >> 12;
    b = ((t + 1) * ratio) >> 12;
    if (((t + 2) * ratio) >> 12 == b && b > 0) --b;
}

void RstLogicOr::merge(RstRunCursor& upper, RstRunCursor& lower, RstRunOut& out) {
    while (!upper.at_end() || !lower.at_end()) {
        // The lower (newer) line's run first when both start together.
        RstRunCursor& first = upper.at_end() || (!lower.at_end() && lower.start_ <= upper.start_) ? lower : upper;
        const int32_t start = first.start_;
        int64_t end = first.end_;
        first.advance();
        for (;;) {
            if (!upper.at_end() && upper.start_ <= end + 1) {
                end = std::max<int64_t>(end, upper.end_);
                upper.advance();
            } else if (!lower.at_end() && lower.start_ <= end + 1) {
                end = std::max<int64_t>(end, lower.end_);
                lower.advance();
            } else {
                break;
            }
        }
        out.put(start, int32_t(end));
    }
}

void RstLogicAnd::merge(RstRunCursor& upper, RstRunCursor& lower, RstRunOut& out) {
    int64_t last_end = -2;
    while (!upper.at_end() && !lower.at_end()) {
        const int32_t start = std::max(upper.start_, lower.start_);
        const int32_t end = std::min(upper.end_, lower.end_);
        if (start <= end) {
            // Runs that touch (from touching runs of one list) are written as one, so that the
            // line never needs more room than a line of its width.
            if (start == last_end + 1)
                out.extend_last(end);
            else
                out.put(start, end);
            last_end = end;
        }
        const int32_t u = upper.end_, l = lower.end_;
        if (u <= l) upper.advance();
        if (l <= u) lower.advance();
    }
}

template <class Rule>
RstRead* RstScaleRLELogic<Rule>::create(RstRead* source, int32_t width, uint32_t height) {
    RstCreateGuard guard(source);
    if (!source || width == 0 || height == 0) {
        rst_report(RST_ERROR_ARGUMENT, Rule::kRunFront);
        return nullptr;
    }
    return rst_scale_chain<RstScaleWidthRLELogic<Rule>, RstScaleHeightRLELogic<Rule>>(source, RstHeader(source).height,
                                                                                      width, height, guard);
}

template <class Rule>
RstRead* RstScaleWidthRLELogic<Rule>::create(RstRead* source, int32_t width) {
    RstCreateGuard guard(source);
    if (!source || width == 0) {
        rst_report(RST_ERROR_ARGUMENT, Rule::kRunWidth);
        return nullptr;
    }
    const RstHeader h(source);
    if (int64_t(width) == int64_t(h.width)) {
        guard.disarm();
        return source;
    }
    if (!one_bit_runs(h)) {
        rst_report(RST_ERROR_UNSUITABLE, Rule::kRunWidth);
        return nullptr;
    }
    const uint64_t n = rst_scale_magnitude(width);
    if (!rst_scale_extents_fit(h.width, n, Rule::kRunWidth)) return nullptr;
    RstRead* from = source;
    if (width < 0) {
        from = RstMirrorXRLE::create(source);
        if (!from) return nullptr;
    }
    return rst_create_end(new (std::nothrow) RstScaleWidthRLELogic(from, uint32_t(n)), guard);
}

template <class Rule>
int RstScaleWidthRLELogic<Rule>::read(unsigned char* line) {
    const int got = first_input()->read(line_.get());
    if (got <= 0) return 0;
    RstRunCursor in(line_.get(), std::min(got, std::max(source_read_size_, 8)));
    RstRunOut out(line, read_size_);
    const int64_t ratio = factor_;
    if (ratio > 4096) {
        for (; !in.at_end(); in.advance())
            out.put(int32_t(rounded(in.start_ * ratio)), int32_t(rounded((int64_t(in.end_) + 1) * ratio) - 1));
        return out.finish();
    }
    bool open = false;
    int64_t A = 0, B = 0;
    for (; !in.at_end(); in.advance()) {
        int64_t a, b;
        Rule::candidate(in.start_, in.end_, ratio, a, b);
        if (uint64_t(a) >= uint64_t(b)) continue;
        if (open && B >= a) {
            B = std::max(B, b);
            continue;
        }
        if (open) out.put(int32_t(A), int32_t(B - 1));
        A = a, B = b, open = true;
    }
    if (open) out.put(int32_t(A), int32_t(B - 1));
    return out.finish();
}

template <class Rule>
RstRead* RstScaleHeightRLELogic<Rule>::create(RstRead* source, uint32_t height) {
    RstCreateGuard guard(source);
    if (!source || height == 0) {
        rst_report(RST_ERROR_ARGUMENT, Rule::kRunHeight);
        return nullptr;
    }
    const RstHeader h(source);
    if (height == h.height) {
        guard.disarm();
        return source;
    }
    if (!one_bit_runs(h)) {
        rst_report(RST_ERROR_UNSUITABLE, Rule::kRunHeight);
        return nullptr;
    }
    if (!rst_scale_extents_fit(h.height, height, Rule::kRunHeight)) return nullptr;
    return rst_create_end(new (std::nothrow) RstScaleHeightRLELogic(source, height), guard);
}

template <class Rule>
RstScaleHeightRLELogic<Rule>::RstScaleHeightRLELogic(RstRead* source, uint32_t height) : RstScaleHeight(source, height) {
    init_step();
    const uint64_t bytes = uint64_t(std::max(line_bytes_, kEmptyLine));
    held_ = rst_geometry_alloc(bytes, true);
    if (step_ > 4096) second_ = rst_geometry_alloc(bytes, true);
    if (!held_ || (step_ > 4096 && !second_)) rst_report(RST_ERROR_MEMORY, Rule::kRunHeightNew);
}

template <class Rule>
void RstScaleHeightRLELogic<Rule>::init_step() {
    step_ = int32_t((uint64_t(source_height_) * 4096) / output_height_);
    // An enlargement samples the middle of each output line's source interval.
    position_ = step_ <= 4096 ? step_ / 2 : 0;
}

template <class Rule>
int RstScaleHeightRLELogic<Rule>::read(unsigned char* line) {
    if (++produced_ > output_height_) return 0;
    RstRead* source = first_input();
    const int64_t position = position_;
    const int64_t step = step_;
    int length;
    if (step <= 4096) {
        const uint32_t i = uint32_t(position >> 12);
        if (i < consumed_) {
            length = held_length_;
            std::memcpy(line, held_.get(), size_t(length));
        } else {
            if (i > consumed_) consumed_ += uint32_t(std::max(source->skip(int(i - consumed_)), 0));
            length = source->read(line);
            if (length <= 0) return length < 0 ? 0 : length;
            ++consumed_;
            if (((position + step) >> 12) < int64_t(consumed_)) {
                held_length_ = std::min(length, line_bytes_);
                std::memcpy(held_.get(), line, size_t(held_length_));
            }
        }
    } else {
        length = 0;
        while (rounded(position) >= int64_t(consumed_)) {
            length = source->read(line);
            if (length < kEmptyLine) return end_image();
            ++consumed_;
        }
        const int64_t end = rounded(position + step);
        while (int64_t(consumed_) < end) {
            const int got = source->read(held_.get());
            if (got < kEmptyLine) return end_image();
            ++consumed_;
            std::memcpy(second_.get(), line, size_t(length));
            RstRunCursor upper(second_.get(), length);
            RstRunCursor lower(held_.get(), std::min(got, line_bytes_));
            RstRunOut out(line, line_bytes_);
            Rule::merge(upper, lower, out);
            length = out.finish();
        }
    }
    position_ += step_;
    return length;
}

template struct RstScaleRLELogic<RstLogicOr>;
template struct RstScaleRLELogic<RstLogicAnd>;
template class RstScaleWidthRLELogic<RstLogicOr>;
template class RstScaleWidthRLELogic<RstLogicAnd>;
template class RstScaleHeightRLELogic<RstLogicOr>;
template class RstScaleHeightRLELogic<RstLogicAnd>;
