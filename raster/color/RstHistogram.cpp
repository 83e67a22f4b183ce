// RstHistogram: the counting pass at initiate and the pass-through afterwards.
#include "RstHistogram.h"

#include <new>

#include "RstContext.h"
#include "RstCreateGuard.h"
#include "RstHeader.h"
#include "RstStatus.h"

RstHistogramData::RstHistogramData(uint32_t bits) {
    if (bits == 0 || bits > 16) {
        rst_report(RST_ERROR_ARGUMENT, "RstHistogramData");
        return;
    }
    bin_count_ = 1u << bits;
    try {
        bins_.assign(bin_count_, 0);
    } catch (const std::bad_alloc&) {
        rst_report(RST_ERROR_MEMORY, "RstHistogramData");
    }
}

long double RstHistogramData::mean() const {
    if (total_ == 0) return 0;
    uint64_t sum = 0;
    for (uint32_t v = 0; v < bin_count_; ++v) sum += uint64_t(v) * bins_[v];
    return static_cast<long double>(sum) / total_;
}

long double RstHistogramData::sum() const {
    long double s = 0;
    for (uint32_t v = 0; v < bin_count_; ++v) s += static_cast<long double>(uint64_t(v) * bins_[v]);
    return s;
}

long double RstHistogramData::square_sum() const {
    long double s = 0;
    // v² × count may need all 64 bits; the extended mantissa holds them exactly.
    for (uint32_t v = 0; v < bin_count_; ++v) s += static_cast<long double>(uint64_t(v) * v) * bins_[v];
    return s;
}

long double RstHistogramData::variance() const {
    if (total_ == 0) return 0;
    const double m = static_cast<double>(mean());
    return square_sum() / total_ - static_cast<long double>(m) * m;
}

RstHistogramCore::RstHistogramCore(RstRead* source, std::vector<RstHistogramData>* histograms)
    : RstProcess(source), histograms_(histograms) {
    const RstHeader h(source);
    channels_ = static_cast<uint32_t>(h.samples_per_pixel);
    width_ = h.width;
    line_size_ = static_cast<uint32_t>(source->read_size());
}

bool RstHistogramCore::initiate() {
    static const char kText[] = "RstHistogram::initiate()";
    // count_line indexes the buffer by channels × width, so a source whose read_size is smaller
    // than its header's line must not be counted out of bounds.
    const RstHeader h(first_input());
    const uint64_t needed = static_cast<uint64_t>(channels_) * width_;
    if (line_size_ < needed) {
        rst_report(RST_ERROR_UNSUITABLE, kText);
        return false;
    }
    line_.reset(new (std::nothrow) unsigned char[line_size_ ? line_size_ : 1]);
    if (!line_) {
        rst_report(RST_ERROR_MEMORY, kText);
        return false;
    }
    try {
        histograms_->clear();
        histograms_->assign(channels_, RstHistogramData(bits_));
    } catch (const std::bad_alloc&) {
        histograms_->clear();
        rst_report(RST_ERROR_MEMORY, kText);
        return false;
    }
    for (uint32_t y = 0; y < h.height; ++y) {
        if (first_input()->read(line_.get()) != static_cast<int>(line_size_)) {
            histograms_->clear();
            rst_report(RST_ERROR_UNSUITABLE, kText);
            return false;
        }
        count_line();
    }
    return true;
}

int RstHistogramCore::read(unsigned char* line) {
    if (reset_pending_) {
        source_reset();
        reset_pending_ = false;
    }
    const int n = first_input()->read(line);
    return n == static_cast<int>(line_size_) ? n : 0;
}

int RstHistogramCore::skip(int count) {
    if (reset_pending_) {
        source_reset();
        reset_pending_ = false;
    }
    return source_skip(count);
}

RstHistogram* RstHistogram::create(RstRead* source, std::vector<RstHistogramData>* histograms) {
    static const char kText[] = "RstHistogram::create()";
    RstCreateGuard guard(source);
    if (!source || !histograms) {
        rst_report(RST_ERROR_ARGUMENT, kText);
        return nullptr;
    }
    const RstHeader h(source);
    if (h.bits_per_sample != 8 || h.encode_type != RST_ENCODE_RAW || h.component_kind != RST_COMPONENT_UINT ||
        h.samples_per_pixel < 1) {
        rst_report(RST_ERROR_UNSUITABLE, kText);
        return nullptr;
    }
    return rst_create_end(new (std::nothrow) RstHistogram(source, histograms), guard);
}

void RstHistogram::count_line() {
    RstHistogramData* hist = histograms_->data();
    const unsigned char* p = line_.get();
    if (channels_ == 1 && hist[0].bin_count() >= 256) {
        // One channel: the line counted in two local tables, alternate pixels in each, so that
        // a run of one value (paper) is not one chain of increments through memory; then each
        // value's count added once, the same bins and total as pixel by pixel.
        uint32_t counts[2][256] = {};
        const uint32_t n = width_;
        uint32_t x = 0;
        for (; x + 2 <= n; x += 2) {
            ++counts[0][p[x]];
            ++counts[1][p[x + 1]];
        }
        if (x < n) ++counts[0][p[x]];
        for (uint32_t v = 0; v < 256; ++v)
            if (const uint32_t c = counts[0][v] + counts[1][v]) hist[0].add(v, c);
        return;
    }
    for (uint32_t x = 0; x < width_; ++x)
        for (uint32_t c = 0; c < channels_; ++c) hist[c].add(*p++);
}
