// The kernel scalers' shared stages: the creates' checks, the position table, the edge-extended
// width read and the line window, instantiated for the three kernels.
#include "RstScaleTaps.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "RstContext.h"
#include "RstCreateGuard.h"
#include "RstGeometrySize.h"
#include "RstScale2D.h"
#include "RstScaleBS.h"
#include "RstScaleCC.h"
#include "RstStatus.h"

template <class K>
RstRead* RstScaleWidthTaps<K>::create(RstRead* source, int32_t width) {
    const char* text = K::kTexts.width;
    RstCreateGuard guard(source);
    if (!source || width == 0) {
        rst_report(RST_ERROR_ARGUMENT, text);
        return nullptr;
    }
    const RstHeader h(source);
    if (!rst_scale_raw8(h, 0, true)) {
        rst_report(RST_ERROR_UNSUITABLE, text);
        return nullptr;
    }
    RstRead* form = nullptr;
    switch (h.samples_per_pixel) {
    case 1: form = RstScaleWidthTapsForm<K, 1>::create(source, width); break;
    case 3: form = RstScaleWidthTapsForm<K, 3>::create(source, width); break;
    case 4: form = RstScaleWidthTapsForm<K, 4>::create(source, width); break;
    default: rst_report(RST_ERROR_UNSUITABLE, text); return nullptr;
    }
    if (form == source) {
        guard.disarm();
        return source;
    }
    return rst_scale_finish(form, guard);
}

template <class K>
bool RstScaleWidthTaps<K>::make_table(uint32_t source_width, int32_t width, int bytes, std::vector<int32_t>& table) {
    const uint64_t entries = rst_scale_magnitude(width) * kStride;
    try {
        table.resize(size_t(entries));
    } catch (const std::bad_alloc&) {
        rst_report(RST_ERROR_MEMORY, K::kTexts.table);
        return false;
    }
    // 64 bits: the sizes are below 2^19, so every position fits 32 bits, but the steps toward
    // them are not checked here.
    const int64_t right = int64_t(source_width) * 4096;
    const int64_t step = right / width;
    int64_t position = step / 2 + K::kOrigin + (width < 0 ? right : 0);
    for (size_t e = 0; e < table.size(); e += kStride, position += step) {
        table[e] = int32_t(((position >> 12) - 1) * bytes);
        K::across(int32_t(position & 4095), &table[e + 1]);
    }
    return true;
}

template <class K>
bool RstScaleWidthTaps<K>::initiate() {
    const RstHeader h(first_input());
    // The source writes up to its read size; the margins hold kTaps / 2 pixels on each side,
    // and the vector kernel reads a little past the last tap.
    const uint64_t bytes = uint64_t(std::max(source_line_bytes_, h.line_size())) + uint64_t(K::kTaps) * uint64_t(bytes_) +
                           kRstTapsColumnsSlack;
    line_ = rst_geometry_alloc(bytes, true);
    if (!line_) {
        rst_report(RST_ERROR_MEMORY, K::kTexts.line_buffer);
        return false;
    }
    return make_table(source_width_, requested_, bytes_, table_);
}

template <class K>
bool RstScaleWidthTaps<K>::fetch() {
    constexpr int kMargin = K::kTaps / 2;
    unsigned char* buf = line_.get();
    const size_t b = size_t(bytes_), start = kMargin * b;
    if (first_input()->read(buf + start) != source_line_bytes_) return false;
    const size_t end = start + size_t(source_width_) * b;
    for (int m = 0; m < kMargin; ++m) {
        std::memcpy(buf + m * b, buf + start, b);
        std::memcpy(buf + end + m * b, buf + end - b, b);
    }
    return true;
}

template <class K, int Bytes>
RstRead* RstScaleWidthTapsForm<K, Bytes>::create(RstRead* source, int32_t width) {
    const char* text = K::kTexts.forms[Bytes == 1 ? 0 : Bytes - 2];
    RstCreateGuard guard(source);
    if (!source || width == 0) {
        rst_report(RST_ERROR_ARGUMENT, text);
        return nullptr;
    }
    const RstHeader h(source);
    if (int64_t(width) == int64_t(h.width)) {
        guard.disarm();
        return source;
    }
    if (!rst_scale_raw8(h, Bytes, Bytes == 1)) {
        rst_report(RST_ERROR_UNSUITABLE, text);
        return nullptr;
    }
    if (!rst_scale_extents_fit(h.width, rst_scale_magnitude(width), text)) return nullptr;
    return rst_create_end(new (std::nothrow) RstScaleWidthTapsForm(source, width), guard);
}

template <class K, int Bytes>
int RstScaleWidthTapsForm<K, Bytes>::read(unsigned char* line) {
    if (!this->fetch()) return 0;
    columns_(this->line_.get(), this->table_.data(), line, this->output_width_);
    return this->output_line_bytes_;
}

template <class K>
RstRead* RstScaleHeightTaps<K>::create(RstRead* source, uint32_t height) {
    const char* text = K::kTexts.height;
    RstCreateGuard guard(source);
    if (!source || height == 0) {
        rst_report(RST_ERROR_ARGUMENT, text);
        return nullptr;
    }
    const RstHeader h(source);
    if (height == h.height) {
        guard.disarm();
        return source;
    }
    if (!rst_scale_raw8(h, 0, true)) {
        rst_report(RST_ERROR_UNSUITABLE, text);
        return nullptr;
    }
    if (!rst_scale_extents_fit(h.height, height, text)) return nullptr;
    return rst_create_end(new (std::nothrow) RstScaleHeightTaps(source, height), guard);
}

template <class K>
RstScaleHeightTaps<K>::RstScaleHeightTaps(RstRead* source, uint32_t height) : RstScaleHeight(source, height) {
    const uint64_t bytes = uint64_t(std::max(line_bytes_, 1));
    storage_ = rst_geometry_alloc(bytes * K::kTaps, true);
    if (!storage_) {
        rst_report(RST_ERROR_MEMORY, K::kTexts.height_buffers);
        return;
    }
    for (int k = 0; k < K::kTaps; ++k) window_[size_t(k)] = storage_.get() + bytes * uint64_t(k);
    init_step();
}

template <class K>
bool RstScaleHeightTaps<K>::fill(unsigned char* buffer) {
    const uint32_t line = consumed_++;
    if (line - kLead >= source_height_) {
        // Past the last source line: its copy. The buffer holding it is never the one being
        // refilled before it has been copied from, since windows only move down.
        if (buffer != last_) std::memcpy(buffer, last_, size_t(line_bytes_));
        return true;
    }
    if (first_input()->read(buffer) != line_bytes_) return false;
    last_ = buffer;
    return true;
}

template <class K>
void RstScaleHeightTaps<K>::init_step() {
    failed_ = false;
    consumed_ = kLead;
    step_ = int32_t(uint64_t(source_height_) * 4096 / output_height_);
    position_ = step_ / 2 + K::kOrigin;
    if (!fill(window_[kLead])) {
        failed_ = true;
        return;
    }
    for (int k = 0; k < kLead; ++k) std::memcpy(window_[size_t(k)], window_[kLead], size_t(line_bytes_));
    for (int k = kLead + 1; k < K::kTaps; ++k)
        if (!fill(window_[size_t(k)])) {
            failed_ = true;
            return;
        }
}

template <class K>
int RstScaleHeightTaps<K>::read(unsigned char* line) {
    if (failed_ || ++produced_ > output_height_) return 0;
    constexpr int64_t kTaps = K::kTaps;
    // The window must start at the line above the one the position falls on (its left
    // neighbour for the cubic kernels, its own line for the quadratic one).
    const int64_t top = int64_t(position_ >> 12) - 1;
    const int64_t shift = top - (int64_t(consumed_) - kTaps);
    if (shift > 0) {
        int64_t keep = kTaps - shift;
        if (keep <= 0) {
            keep = 0;
            const int64_t pass = shift - kTaps;
            if (pass > 0) {
                const int skipped = first_input()->skip(int(pass));
                if (skipped > 0) consumed_ += uint32_t(skipped);
            }
        } else {
            std::rotate(window_.begin(), window_.begin() + shift, window_.end());
        }
        for (int64_t k = keep; k < kTaps; ++k)
            if (!fill(window_[size_t(k)])) {
                failed_ = true;
                return 0;
            }
    }
    int32_t w[4] = {0, 0, 0, 0};
    K::down(int32_t(position_ & 4095), w);
    // Three taps: the last line again, weighed 0.
    const unsigned char* const rows[4] = {window_[0], window_[1], window_[2], window_[size_t(K::kTaps - 1)]};
    rows_(rows, w, line, size_t(line_bytes_));
    position_ += step_;
    return line_bytes_;
}

#define RST_SCALE_TAPS_INSTANTIATE(K)           \
    template class RstScaleWidthTaps<K>;        \
    template class RstScaleWidthTapsForm<K, 1>; \
    template class RstScaleWidthTapsForm<K, 3>; \
    template class RstScaleWidthTapsForm<K, 4>; \
    template class RstScaleHeightTaps<K>;

RST_SCALE_TAPS_INSTANTIATE(RstCubicConvolutionKernel)
RST_SCALE_TAPS_INSTANTIATE(RstBSplineKernel)
RST_SCALE_TAPS_INSTANTIATE(RstQuadraticKernel)
