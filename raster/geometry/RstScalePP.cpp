// Area-weighted scaling: the form chosen by the sizes, the window tables and the weighted sums.
#include "RstScalePP.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>

#include "RstAreaKernels.h"
#include "RstAreaMean.h"
#include "RstContext.h"
#include "RstCreateGuard.h"
#include "RstGeometrySize.h"
#include "RstScaleIAR.h"
#include "RstStatus.h"

namespace {

// The leaf creates' order: the source for its own width, then the size, then the layout.
// enlarge: the magnitude must not be below the source width (PPE) or above it (PPR).
bool width_request_suits(RstRead* source, int32_t width, bool enlarge, int bytes, const char* text, bool& same) {
    same = false;
    if (!source || width == 0) {
        rst_report(RST_ERROR_ARGUMENT, text);
        return false;
    }
    const RstHeader h(source);
    if (int64_t(width) == int64_t(h.width)) {
        same = true;
        return true;
    }
    const uint64_t n = rst_scale_magnitude(width);
    if (enlarge ? n < h.width : n > h.width) {
        rst_report(RST_ERROR_ARGUMENT, text);
        return false;
    }
    if (!rst_scale_raw8(h, bytes, bytes == 1)) {
        rst_report(RST_ERROR_UNSUITABLE, text);
        return false;
    }
    return rst_scale_extents_fit(h.width, n, text);
}

// The middle creates: size first, then the layout, then the leaf.
template <template <int> class Leaf>
RstRead* pick_width_leaf(RstRead* source, int32_t width, bool enlarge, const char* text) {
    RstCreateGuard guard(source);
    if (!source || width == 0) {
        rst_report(RST_ERROR_ARGUMENT, text);
        return nullptr;
    }
    const RstHeader h(source);
    const uint64_t n = rst_scale_magnitude(width);
    if (enlarge ? n < h.width : n > h.width) {
        rst_report(RST_ERROR_ARGUMENT, text);
        return nullptr;
    }
    if (!rst_scale_raw8(h, 0, true)) {
        rst_report(RST_ERROR_UNSUITABLE, text);
        return nullptr;
    }
    RstRead* leaf = nullptr;
    switch (h.samples_per_pixel) {
    case 1: leaf = Leaf<1>::create(source, width); break;
    case 3: leaf = Leaf<3>::create(source, width); break;
    case 4: leaf = Leaf<4>::create(source, width); break;
    default: rst_report(RST_ERROR_UNSUITABLE, text); return nullptr;
    }
    if (leaf == source) {
        guard.disarm();
        return source;
    }
    return rst_scale_finish(leaf, guard);
}

}  // namespace

RstRead* RstScalePP::create(RstRead* source, int32_t width, uint32_t height) {
    RstCreateGuard guard(source);
    if (!source || width == 0 || height == 0) {
        rst_report(RST_ERROR_ARGUMENT, "RstScalePP::create()");
        return nullptr;
    }
    const RstHeader h(source);
    // Whole factors both ways: one area-reduction stage, which rounds each block once.
    if (width > 0 && uint32_t(width) <= h.width && h.width % uint32_t(width) == 0 && height <= h.height &&
        h.height % height == 0) {
        RstRead* blocks = RstScaleIAR::create(source, int32_t(h.width / uint32_t(width)), int32_t(h.height / height));
        if (blocks == source) guard.disarm();
        return blocks == source ? source : rst_scale_finish(blocks, guard);
    }
    return rst_scale_chain<RstScaleWidthPP, RstScaleHeightPP>(source, h.height, width, height, guard);
}

RstScaleWidthPP::RstScaleWidthPP(RstRead* source, int32_t width) : RstScaleWidth(source, width) {
    step_ = int32_t(int64_t(source_width_) * 4096 / width);
    const RstHeader h(source);
    // The reducing tap tables read every window's pixels up to its last tap, which at the
    // right edge lies up to kLineSlack bytes past the line; those bytes stay 0 and weigh 0.
    line_ = rst_geometry_alloc(uint64_t(std::max(source_line_bytes_, h.line_size())) + kLineSlack, true);
    if (!line_) rst_report(RST_ERROR_MEMORY, "RstScaleWidthPP::RstScaleWidthPP()");
}

RstRead* RstScaleWidthPP::create(RstRead* source, int32_t width) {
    RstCreateGuard guard(source);
    if (!source || width == 0) {
        rst_report(RST_ERROR_ARGUMENT, "RstScaleWidthPP::create()");
        return nullptr;
    }
    const uint32_t s = RstHeader(source).width;
    const uint64_t n = rst_scale_magnitude(width);
    RstRead* result;
    if (s < n)
        result = RstScaleWidthPPE::create(source, width);
    else if (width < 0 || s % uint32_t(width) != 0)
        result = RstScaleWidthPPR::create(source, width);
    else
        result = RstScaleWidthIAR::create(source, int32_t(s / uint32_t(width)));
    if (result == source) {
        guard.disarm();
        return source;
    }
    return rst_scale_finish(result, guard);
}

RstScaleWidthPPE::RstScaleWidthPPE(RstRead* source, int32_t width, int bytes) : RstScaleWidthPP(source, width) {
    try {
        offset_.resize(output_width_);
        weight_.resize(output_width_);
    } catch (const std::bad_alloc&) {
        offset_.clear();
        rst_report(RST_ERROR_MEMORY, "RstScaleWidthPPE::RstScaleWidthPPE()");
        return;
    }
    const int64_t length = step_ < 0 ? -int64_t(step_) : step_;
    const int64_t right = int64_t(source_width_) * 4096;
    for (uint32_t i = 0; i < output_width_; ++i) {
        const int64_t d = width > 0 ? int64_t(i) * step_ : right + int64_t(i + 1) * step_;
        const int64_t boundary = ((d >> 12) + 1) * 4096;
        offset_[i] = int32_t((d >> 12) * bytes);
        weight_[i] = d + length <= boundary ? 4096 : int32_t((boundary - d) * 4096 / length);
    }
}

RstRead* RstScaleWidthPPE::create(RstRead* source, int32_t width) {
    return pick_width_leaf<RstScaleWidthPPELeaf>(source, width, true, "RstScaleWidthPPE::create()");
}

template <int Bytes>
RstRead* RstScaleWidthPPELeaf<Bytes>::create(RstRead* source, int32_t width) {
    static const std::string text = "RstScaleWidthPPE" + std::to_string(Bytes * 8) + "::create()";
    RstCreateGuard guard(source);
    bool same;
    if (!width_request_suits(source, width, true, Bytes, text.c_str(), same)) return nullptr;
    if (same) {
        guard.disarm();
        return source;
    }
    return rst_create_end(new (std::nothrow) RstScaleWidthPPELeaf(source, width), guard);
}

template <int Bytes>
int RstScaleWidthPPELeaf<Bytes>::read(unsigned char* line) {
    if (!fetch()) return 0;
    const unsigned char* src = line_.get();
    for (uint32_t i = 0; i < output_width_; ++i, line += Bytes) {
        const unsigned char* p = src + offset_[i];
        const uint32_t w = uint32_t(weight_[i]);
        if (w == 4096) {
            for (int c = 0; c < Bytes; ++c) line[c] = p[c];
        } else {
            for (int c = 0; c < Bytes; ++c)
                line[c] = static_cast<unsigned char>((p[c] * w + p[c + Bytes] * (4096 - w) + 2048) >> 12);
        }
    }
    return output_line_bytes_;
}

RstScaleWidthPPR::RstScaleWidthPPR(RstRead* source, int32_t width) : RstScaleWidthPP(source, width), requested_(width) {
    const int32_t right = int32_t(source_width_) * 4096;
    first_start_ = width > 0 ? 0 : right + step_;
    first_end_ = width > 0 ? step_ : right;
}

RstRead* RstScaleWidthPPR::create(RstRead* source, int32_t width) {
    return pick_width_leaf<RstScaleWidthPPRLeaf>(source, width, false, "RstScaleWidthPPR::create()");
}

bool RstScaleWidthPPR::make_table(uint32_t source_width, int32_t width, std::vector<int32_t>& table) {
    const uint64_t n = rst_scale_magnitude(width);
    try {
        table.resize(size_t(2 * n));
    } catch (const std::bad_alloc&) {
        rst_report(RST_ERROR_MEMORY, "RstScaleWidthPPR::make_table()");
        return false;
    }
    const int64_t right = int64_t(source_width) * 4096;
    const int64_t step = right / width;
    int64_t start = width > 0 ? 0 : right + step, end = width > 0 ? step : right;
    for (uint64_t i = 0; i < n; ++i, start += step, end += step) {
        table[2 * i] = int32_t(((start >> 12) + 1) * 4096 - start);
        table[2 * i + 1] = int32_t(end & 4095);
    }
    return true;
}

bool RstScaleWidthPPR::initiate() {
    if (!line_ || !make_table(source_width_, requested_, table_)) return false;
    taps_ = 0;
    const uint64_t length = uint64_t(step_ < 0 ? -int64_t(step_) : step_);
    if (!RstAreaMean(length).multiplier()) return true;
    // A window of length L 4096ths touches at most ⌈L / 4096⌉ + 1 pixels.
    const uint64_t taps = (length + 4095) / 4096 + 1;
    if (taps > kMostTaps) return true;
    try {
        first_.resize(output_width_);
        weights_.assign(size_t(output_width_) * taps, 0);
        sums_.resize(size_t(output_line_bytes_));
    } catch (const std::bad_alloc&) {
        rst_report(RST_ERROR_MEMORY, "RstScaleWidthPPR::make_table()");
        return false;
    }
    int32_t start = first_start_, end = first_end_;
    for (uint32_t i = 0; i < output_width_; ++i, start += step_, end += step_) {
        const int32_t first = start >> 12, last = end >> 12;
        uint32_t* w = weights_.data() + size_t(i) * taps;
        first_[i] = first;
        w[0] = uint32_t(table_[2 * i]);
        for (int32_t j = first + 1; j < last; ++j) w[j - first] = 4096;
        w[last - first] = uint32_t(table_[2 * i + 1]);
    }
    // A window of three taps is at most 8192 4096ths long, so a sample's weighted sum stays
    // below 255 × 8192 < 2^21: the packed samples never carry into each other.
    static_assert(255 * 8192 < (1 << kPackedShift), "three-tap sums fit their packed field");
    if (taps == 3 && RstHeader(first_input()).samples_per_pixel == 3) {
        try {
            packed_.assign(size_t(source_width_) + taps, 0);
        } catch (const std::bad_alloc&) {
            rst_report(RST_ERROR_MEMORY, "RstScaleWidthPPR::make_table()");
            return false;
        }
    }
    taps_ = int(taps);
    return true;
}

template <int Bytes>
RstRead* RstScaleWidthPPRLeaf<Bytes>::create(RstRead* source, int32_t width) {
    static const std::string text = "RstScaleWidthPPR" + std::to_string(Bytes * 8) + "::create()";
    RstCreateGuard guard(source);
    bool same;
    if (!width_request_suits(source, width, false, Bytes, text.c_str(), same)) return nullptr;
    if (same) {
        guard.disarm();
        return source;
    }
    return rst_create_end(new (std::nothrow) RstScaleWidthPPRLeaf(source, width), guard);
}

template <int Bytes>
bool RstScaleWidthPPRLeaf<Bytes>::sum_packed(const unsigned char* src) {
    if (packed_.empty()) return false;
    const uint32_t* w = weights_.data();
    uint32_t* sum = sums_.data();
    uint64_t* packed = packed_.data();
    for (uint32_t j = 0; j < source_width_; ++j, src += 3)
        packed[j] = src[0] | uint64_t(src[1]) << kPackedShift | uint64_t(src[2]) << (2 * kPackedShift);
    constexpr uint64_t kField = (uint64_t(1) << kPackedShift) - 1;
    for (uint32_t i = 0; i < output_width_; ++i, sum += 3, w += 3) {
        const uint64_t* p = packed + first_[i];
        const uint64_t x = p[0] * w[0] + p[1] * w[1] + p[2] * w[2];
        sum[0] = uint32_t(x & kField);
        sum[1] = uint32_t(x >> kPackedShift & kField);
        sum[2] = uint32_t(x >> (2 * kPackedShift));
    }
    return true;
}

template <int Bytes>
template <int Taps>
void RstScaleWidthPPRLeaf<Bytes>::read_taps(unsigned char* line) {
    const unsigned char* src = line_.get();
    const uint32_t* w = weights_.data();
    uint32_t* sum = sums_.data();
    // The sums first, then the means of the whole line at once (a vector kernel's work).
    bool summed = false;
    if constexpr (Bytes == 3 && Taps == 3) summed = sum_packed(line_.get());
    if (!summed) {
        for (uint32_t i = 0; i < output_width_; ++i, sum += Bytes, w += Taps) {
            const unsigned char* p = src + size_t(first_[i]) * Bytes;
            for (int c = 0; c < Bytes; ++c) {
                uint32_t s = 0;
                for (int t = 0; t < Taps; ++t) s += p[t * Bytes + c] * w[t];
                sum[c] = s;
            }
        }
    }
    const RstAreaMean mean(uint64_t(step_ < 0 ? -int64_t(step_) : step_));
    kernels_->means(sums_.data(), line, size_t(output_line_bytes_), mean);
}

template <int Bytes>
int RstScaleWidthPPRLeaf<Bytes>::read(unsigned char* line) {
    if (!fetch()) return 0;
    switch (taps_) {
    case 2: read_taps<2>(line); return output_line_bytes_;
    case 3: read_taps<3>(line); return output_line_bytes_;
    case 4: read_taps<4>(line); return output_line_bytes_;
    default: break;
    }
    const unsigned char* src = line_.get();
    const RstAreaMean mean(uint64_t(step_ < 0 ? -int64_t(step_) : step_));
    int32_t start = first_start_, end = first_end_;
    const int32_t* weights = table_.data();
    for (uint32_t i = 0; i < output_width_; ++i, line += Bytes, start += step_, end += step_, weights += 2) {
        const int32_t first = start >> 12, last = end >> 12;
        for (int c = 0; c < Bytes; ++c) {
            uint32_t middle = 0;
            for (int32_t j = first + 1; j < last; ++j) middle += src[j * Bytes + c];
            uint64_t sum = uint64_t(src[first * Bytes + c]) * uint32_t(weights[0]) + uint64_t(middle) * 4096;
            // A window ending on a boundary gives the pixel after it nothing and never reads it.
            if (weights[1]) sum += uint64_t(src[last * Bytes + c]) * uint32_t(weights[1]);
            line[c] = mean(sum);
        }
    }
    return output_line_bytes_;
}

template class RstScaleWidthPPELeaf<1>;
template class RstScaleWidthPPELeaf<3>;
template class RstScaleWidthPPELeaf<4>;
template class RstScaleWidthPPRLeaf<1>;
template class RstScaleWidthPPRLeaf<3>;
template class RstScaleWidthPPRLeaf<4>;

RstScaleHeightPP::RstScaleHeightPP(RstRead* source, uint32_t height) : RstScaleHeight(source, height) {
    line_ = rst_geometry_alloc(uint64_t(std::max(line_bytes_, 0)), true);
    if (!line_) rst_report(RST_ERROR_MEMORY, "RstScaleHeightPP::RstScaleHeightPP()");
    init_step();
}

void RstScaleHeightPP::init_step() {
    // The creates keep both heights below 2^19, so the step and every position fit in int32.
    step_ = int32_t(uint64_t(source_height_) * 4096 / output_height_);
    position_ = 0;
}

bool RstScaleHeightPP::fetch(uint32_t s) {
    RstRead* src = first_input();
    if (s > consumed_) consumed_ += uint32_t(std::max(src->skip(int(s - consumed_)), 0));
    if (src->read(line_.get()) != line_bytes_) return false;
    ++consumed_;
    return true;
}

RstRead* RstScaleHeightPP::create(RstRead* source, uint32_t height) {
    RstCreateGuard guard(source);
    if (!source || height == 0) {
        rst_report(RST_ERROR_ARGUMENT, "RstScaleHeightPP::create()");
        return nullptr;
    }
    const uint32_t h = RstHeader(source).height;
    if (height == h) {
        guard.disarm();
        return source;
    }
    RstRead* result = h < height         ? RstScaleHeightPPE::create(source, height)
                      : h % height != 0 ? RstScaleHeightPPR::create(source, height)
                                         : RstScaleHeightIAR::create(source, int32_t(h / height));
    return rst_scale_finish(result, guard);
}

namespace {

RstRead* height_pp_checks(RstRead* source, uint32_t height, bool enlarge, const char* text, bool& same) {
    same = false;
    if (!source || height == 0) {
        rst_report(RST_ERROR_ARGUMENT, text);
        return nullptr;
    }
    const RstHeader h(source);
    if (height == h.height) {
        same = true;
        return source;
    }
    if (enlarge ? height <= h.height : height >= h.height) {
        rst_report(RST_ERROR_ARGUMENT, text);
        return nullptr;
    }
    if (!rst_scale_raw8(h, 0, true)) {
        rst_report(RST_ERROR_UNSUITABLE, text);
        return nullptr;
    }
    return rst_scale_extents_fit(h.height, height, text) ? source : nullptr;
}

}  // namespace

RstRead* RstScaleHeightPPE::create(RstRead* source, uint32_t height) {
    RstCreateGuard guard(source);
    bool same;
    if (!height_pp_checks(source, height, true, "RstScaleHeightPPE::create()", same)) return nullptr;
    if (same) {
        guard.disarm();
        return source;
    }
    return rst_create_end(new (std::nothrow) RstScaleHeightPPE(source, height), guard);
}

int RstScaleHeightPPE::read(unsigned char* line) {
    if (++produced_ > output_height_) return 0;
    const uint32_t s = uint32_t(position_ >> 12);
    if (s >= consumed_ && !fetch(s)) return 0;
    const size_t bytes = size_t(line_bytes_);
    std::memcpy(line, line_.get(), bytes);
    const int32_t next = position_ + step_;
    // The window reaches into the next line and does not end on its boundary.
    if ((position_ >> 12) < (next >> 12) && (next & 4095) != 0) {
        if (!fetch(consumed_)) return 0;
        const uint32_t w = uint32_t((int64_t(s + 1) * 4096 - position_) * 4096 / step_);
        const unsigned char* below = line_.get();
        for (size_t i = 0; i < bytes; ++i)
            line[i] = static_cast<unsigned char>((w * line[i] + (4096 - w) * below[i] + 2048) >> 12);
    }
    position_ = next;
    return line_bytes_;
}

RstRead* RstScaleHeightPPR::create(RstRead* source, uint32_t height) {
    RstCreateGuard guard(source);
    bool same;
    if (!height_pp_checks(source, height, false, "RstScaleHeightPPR::create()", same)) return nullptr;
    if (same) {
        guard.disarm();
        return source;
    }
    return rst_create_end(new (std::nothrow) RstScaleHeightPPR(source, height), guard);
}

int RstScaleHeightPPR::read(unsigned char* line) {
    if (++produced_ > output_height_) return 0;
    const size_t bytes = size_t(line_bytes_);
    const RstAreaMean mean{uint64_t(step_)};
    // 32-bit sums while the window multiplies (255 × its length stays below 2^32).
    const bool narrow = mean.multiplier() != 0;
    if (narrow ? narrow_.size() != bytes : accumulator_.size() != bytes) {
        try {
            if (narrow) narrow_.resize(bytes);
            else accumulator_.resize(bytes);
        } catch (const std::bad_alloc&) {
            rst_report(RST_ERROR_MEMORY, "RstScaleHeightPPR::read()");
            return 0;
        }
    }
    const uint32_t s = uint32_t(position_ >> 12);
    const int32_t end = position_ + step_;
    const uint32_t f = uint32_t(end >> 12);
    // Otherwise the buffer holds line s: the last line of the window before.
    if (s >= consumed_ && !fetch(s)) return 0;
    const unsigned char* buf = line_.get();
    const uint64_t first = (position_ & 4095) ? uint64_t(int64_t(s + 1) * 4096 - position_) : 4096;
    const uint64_t last = uint64_t(end & 4095);
    if (narrow) {
        const RstAreaKernels& k = *kernels_;
        uint32_t* acc = narrow_.data();
        k.start(acc, buf, bytes, uint32_t(first));
        for (uint32_t j = s + 1; j < f; ++j) {
            if (!fetch(j)) return 0;
            k.add(acc, buf, bytes, 4096);
        }
        if (last) {
            if (!fetch(f)) return 0;
            k.add(acc, buf, bytes, uint32_t(last));
        }
        k.means(acc, line, bytes, mean);
    } else {
        uint64_t* acc = accumulator_.data();
        for (size_t i = 0; i < bytes; ++i) acc[i] = buf[i] * first;
        for (uint32_t j = s + 1; j < f; ++j) {
            if (!fetch(j)) return 0;
            for (size_t i = 0; i < bytes; ++i) acc[i] += uint64_t(buf[i]) << 12;
        }
        if (last) {
            if (!fetch(f)) return 0;
            for (size_t i = 0; i < bytes; ++i) acc[i] += buf[i] * last;
        }
        for (size_t i = 0; i < bytes; ++i) line[i] = mean(acc[i]);
    }
    position_ = end;
    return line_bytes_;
}
