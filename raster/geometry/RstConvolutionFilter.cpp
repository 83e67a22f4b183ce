// Convolution and average filters: the creates' checks, the correlation sums with their
// clamping, and the running column sums of the average.
#include "RstConvolutionFilter.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <new>

#include "RstContext.h"
#include "RstConvolutionKernels.h"
#include "RstCreateGuard.h"
#include "RstHeader.h"
#include "RstStatus.h"

namespace {

bool raw8_of(const RstHeader& h, int samples) {
    return !h.colormap && h.encode_type == RST_ENCODE_RAW && h.bits_per_sample == 8 && h.samples_per_pixel == samples;
}

// 255 × 4096: sums from here on are white.
constexpr int64_t kWhiteSum = 1044480;

template <class Sum>
inline unsigned char normal_value(Sum sum) {
    if (sum >= kWhiteSum) return 255;
    const Sum v = (sum + 2048) >> 12;
    return v <= 0 ? 0 : static_cast<unsigned char>(v);
}

// Negative sums round away from zero like positive ones.
template <class Sum>
inline unsigned char absolute_value(Sum sum) {
    if (sum == 0) return 0;
    const Sum m = sum > 0 ? (sum + 2048) >> 12 : (2048 - sum) >> 12;
    return m >= 255 ? 255 : static_cast<unsigned char>(m);
}

}  // namespace

namespace {

// The front ends' one dispatch: 8-bit samples without a colour map, 1, 3 or 4 of them, each
// count to its leaf; a leaf that hands back its source leaves the chain as it was.
template <template <int> class Leaf, class... Args>
RstRead* createForSamples(RstRead* source, RstCreateGuard& guard, const char* text, const Args&... args) {
    const RstHeader h(source);
    if (h.colormap || h.bits_per_sample != 8) {
        rst_report(RST_ERROR_UNSUITABLE, text);
        return nullptr;
    }
    RstRead* result;
    switch (h.samples_per_pixel) {
    case 1: result = Leaf<1>::create(source, args...); break;
    case 3: result = Leaf<3>::create(source, args...); break;
    case 4: result = Leaf<4>::create(source, args...); break;
    default: rst_report(RST_ERROR_COMBINATION, text); return nullptr;
    }
    if (result == source) {
        guard.disarm();
        return source;
    }
    return result ? rst_create_end(result, guard) : nullptr;
}

}  // namespace

RstRead* RstConvolutionFilter::create(RstRead* source, const RstKernel& kernel) {
    static const char kText[] = "RstConvolutionFilter::create()";
    RstCreateGuard guard(source);
    if (!source || !kernel.weights()) {
        rst_report(RST_ERROR_ARGUMENT, kText);
        return nullptr;
    }
    return createForSamples<RstConvolutionFilterN>(source, guard, kText, kernel, false);
}

template <int N>
RstConvolutionFilterN<N>::RstConvolutionFilterN(RstRead* source, const RstKernel& kernel, bool absolute)
    : RstFilter<N>(source, kernel, nullptr), absolute_(absolute), kernel_(kernel) {
    int64_t bound = 0;
    for (uint32_t i = 0; i < kernel_.width * kernel_.height; ++i) bound += std::llabs(kernel_.weights()[i]) * 255;
    wide_ = bound > int64_t(INT32_MAX) - 2048;
    bool short_weights = !wide_;
    for (uint32_t i = 0; i < kernel_.width * kernel_.height; ++i)
        short_weights = short_weights && kernel_.weights()[i] >= INT16_MIN && kernel_.weights()[i] <= INT16_MAX;
    vector_ = short_weights ? rst_convolution_vector_kernel() : nullptr;
    try {
        const size_t n = size_t(uint64_t(this->width_) * N);
        if (vector_) {
            for (uint32_t r = 0; r < kernel_.height; ++r)
                for (uint32_t j = 0; j < kernel_.width; ++j)
                    if (kernel_.weight(r, j) != 0) {
                        tap_rows_.push_back(r);
                        tap_offsets_.push_back(size_t(j) * N);
                        tap_weights_.push_back(kernel_.weight(r, j));
                    }
            tap_lines_.resize(tap_rows_.size());
        } else if (wide_) {
            sums64_.resize(n ? n : 1);
        } else {
            sums32_.resize(n ? n : 1);
        }
    } catch (const std::bad_alloc&) {
        rst_report(RST_ERROR_MEMORY, "RstConvolutionFilterN::RstConvolutionFilterN()");
    }
}

template <int N>
RstRead* RstConvolutionFilterN<N>::create(RstRead* source, const RstKernel& kernel, bool absolute) {
    static const char kText[] = "RstConvolutionFilterN::create()";
    RstCreateGuard guard(source);
    if (!source || !kernel.weights()) {
        rst_report(RST_ERROR_ARGUMENT, kText);
        return nullptr;
    }
    if (kernel.width == 1 && kernel.height == 1 && kernel.weights()[0] == 4096) {
        guard.disarm();
        return source;
    }
    if (!raw8_of(RstHeader(source), N)) {
        rst_report(RST_ERROR_UNSUITABLE, kText);
        return nullptr;
    }
    return rst_create_end(new (std::nothrow) RstConvolutionFilterN(source, kernel, absolute), guard);
}

template <int N>
template <class Sum>
void RstConvolutionFilterN<N>::correlate(Sum* sums) const {
    // Weight by weight over the whole line, so the inner loop runs over contiguous bytes.
    const size_t n = size_t(uint64_t(this->width_) * N);
    std::fill(sums, sums + n, Sum(0));
    for (uint32_t r = 0; r < kernel_.height; ++r) {
        const unsigned char* row = this->ring_->line(r);
        for (uint32_t j = 0; j < kernel_.width; ++j) {
            const Sum w = kernel_.weight(r, j);
            if (w == 0) continue;
            const unsigned char* p = row + size_t(j) * N;
            for (size_t i = 0; i < n; ++i) sums[i] += w * Sum(p[i]);
        }
    }
}

template <int N>
int RstConvolutionFilterN<N>::read(unsigned char* line) {
    if (this->delivered_ >= this->height_ || !this->ring_->advance()) return 0;
    const size_t n = size_t(uint64_t(this->width_) * N);
    auto finish = [&](const auto* sums) {
        if (absolute_)
            for (size_t i = 0; i < n; ++i) line[i] = absolute_value(sums[i]);
        else
            for (size_t i = 0; i < n; ++i) line[i] = normal_value(sums[i]);
    };
    if (vector_) {
        for (size_t t = 0; t < tap_rows_.size(); ++t) tap_lines_[t] = this->ring_->line(tap_rows_[t]) + tap_offsets_[t];
        vector_(tap_lines_.data(), tap_weights_.data(), tap_rows_.size(), n, absolute_, line);
    } else if (wide_) {
        correlate(sums64_.data());
        finish(sums64_.data());
    } else {
        correlate(sums32_.data());
        finish(sums32_.data());
    }
    ++this->delivered_;
    return int(n);
}

template class RstConvolutionFilterN<1>;
template class RstConvolutionFilterN<3>;
template class RstConvolutionFilterN<4>;

RstRead* RstAverageFilter::create(RstRead* source, const RstFilterWindow& window, const unsigned char* fill) {
    static const char kText[] = "RstAverageFilter::create()";
    RstCreateGuard guard(source);
    if (!source) {
        rst_report(RST_ERROR_ARGUMENT, kText);
        return nullptr;
    }
    return createForSamples<RstAverageFilterN>(source, guard, kText, window, fill);
}

template <int N>
RstAverageFilterN<N>::RstAverageFilterN(RstRead* source, const RstFilterWindow& window, const unsigned char* fill)
    : RstFilter<N>(source, window, fill), window_(window) {
    sums_length_ = uint32_t((uint64_t(this->width_) + window.width - 1) * N);
    const uint64_t cells = uint64_t(window.width) * window.height;
    if (cells < 65536) reciprocal_ = ((uint64_t(1) << 40) + cells - 1) / cells;
    // The largest total, rounding half included; r = ⌈2^s / cells⌉ is exact below it when the
    // error r × cells - 2^s it carries, times the total, stays below 2^s.
    const uint64_t most = 255 * cells + cells / 2;
    for (int s = 31; s > 0 && cells < 65536; --s) {
        const uint64_t r = ((uint64_t(1) << s) + cells - 1) / cells;
        if (most * r >= (uint64_t(1) << 32)) continue;
        if (most * (r * cells - (uint64_t(1) << s)) < (uint64_t(1) << s)) {
            reciprocal32_ = uint32_t(r);
            shift32_ = s;
        }
        break;
    }
}

template <int N>
RstRead* RstAverageFilterN<N>::create(RstRead* source, const RstFilterWindow& window, const unsigned char* fill) {
    static const char kText[] = "RstAverageFilterN::create()";
    RstCreateGuard guard(source);
    // A window with a zero size or its origin outside would divide by 0 or place the line
    // beyond its ring row.
    if (!source || !rst_window_valid(window)) {
        rst_report(RST_ERROR_ARGUMENT, kText);
        return nullptr;
    }
    if (window.width == 1 && window.height == 1) {
        guard.disarm();
        return source;
    }
    if (!raw8_of(RstHeader(source), N)) {
        rst_report(RST_ERROR_UNSUITABLE, kText);
        return nullptr;
    }
    return rst_create_end(new (std::nothrow) RstAverageFilterN(source, window, fill), guard);
}

template <int N>
bool RstAverageFilterN<N>::initiate() {
    try {
        column_sums_.assign(sums_length_ ? sums_length_ : 1, 0);
    } catch (const std::bad_alloc&) {
        rst_report(RST_ERROR_MEMORY, "RstAverageFilterN::initiate()");
        return false;
    }
    return true;
}

template <int N>
int RstAverageFilterN<N>::read(unsigned char* line) {
    if (this->delivered_ >= this->height_) return 0;
    RstRingBuffer& ring = *this->ring_;
    uint32_t* sums = column_sums_.data();
    const size_t length = sums_length_;
    if (this->delivered_ == 0) {
        if (!ring.advance()) return 0;
        const unsigned char* top = ring.line(0);
        for (size_t k = 0; k < length; ++k) sums[k] = top[k];
        for (uint32_t r = 1; r < window_.height; ++r) {
            const unsigned char* row = ring.line(r);
            for (size_t k = 0; k < length; ++k) sums[k] += row[k];
        }
    } else {
        const unsigned char* top = ring.line(0);
        for (size_t k = 0; k < length; ++k) sums[k] -= top[k];
        if (!ring.advance()) return 0;
        const unsigned char* bottom = ring.line(window_.height - 1);
        for (size_t k = 0; k < length; ++k) sums[k] += bottom[k];
    }
    const size_t n = size_t(uint64_t(this->width_) * N);
    const uint64_t cells = uint64_t(window_.width) * window_.height, half = cells / 2;
    if (window_.width == 3 && shift32_) {
        // The segmentation's 3 × 3 window, without the inner loop, in 32 bits (four samples a
        // vector step where the 64-bit quotient took one).
        const uint32_t r = reciprocal32_, h = uint32_t(half);
        const int s = shift32_;
        for (size_t i = 0; i < n; ++i) {
            const uint32_t total = sums[i] + sums[i + N] + sums[i + 2 * N] + h;
            line[i] = static_cast<unsigned char>((total * r) >> s);
        }
    } else if (window_.width == 3) {
        for (size_t i = 0; i < n; ++i) {
            const uint64_t total = uint64_t(sums[i]) + sums[i + N] + sums[i + 2 * N] + half;
            line[i] = static_cast<unsigned char>(reciprocal_ ? (total * reciprocal_) >> 40 : total / cells);
        }
    } else {
        // A running sum along the line: one column sum in and one out a pixel, whatever the
        // window's width.
        const size_t span = size_t(window_.width) * N;
        for (size_t c = 0; c < size_t(N) && c < n; ++c) {
            uint64_t run = 0;
            for (size_t j = c; j < c + span; j += N) run += sums[j];
            for (size_t i = c;; i += N) {
                const uint64_t total = run + half;
                line[i] = static_cast<unsigned char>(reciprocal_ ? (total * reciprocal_) >> 40 : total / cells);
                if (i + N >= n) break;
                run += sums[i + span];
                run -= sums[i];
            }
        }
    }
    ++this->delivered_;
    return int(n);
}

template <int N>
int RstAverageFilterN<N>::skip(int count) {
    if (count <= 0) return 0;
    std::unique_ptr<unsigned char[]> scratch(new (std::nothrow) unsigned char[size_t(uint64_t(this->width_) * N) + 1]);
    if (!scratch) {
        rst_report(RST_ERROR_MEMORY, "RstAverageFilterN::skip()");
        return 0;
    }
    int i = 0;
    while (i < count && read(scratch.get()) > 0) ++i;
    return i;
}

template class RstAverageFilterN<1>;
template class RstAverageFilterN<3>;
template class RstAverageFilterN<4>;
