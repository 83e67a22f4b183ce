// Area reduction: the creates' order of checks, the block sums and the rounded means.
#include "RstScaleIAR.h"

#include <algorithm>
#include <new>
#include <string>
#include <type_traits>

#include "RstAreaKernels.h"
#include "RstContext.h"
#include "RstCreateGuard.h"
#include "RstGeometrySize.h"
#include "RstStatus.h"

namespace {

// The opening of every area-reduction create (rst_scale_open): a factor of 1 is the source
// itself, a factor above the extent -2, a source other than raw 8-bit samples as
// rst_scale_raw8(samples, refuse_map) takes them -3.
bool open_factor(RstRead* source, int32_t factor, bool width, int32_t samples, bool refuse_map, const char* text,
                 RstCreateGuard& guard, RstRead*& done) {
    auto refuse = [&](const RstHeader& h) {
        if (uint32_t(factor) > (width ? h.width : h.height)) return int(RST_ERROR_ARGUMENT);
        return rst_scale_raw8_status(h, samples, refuse_map);
    };
    return rst_scale_open(source, factor, RstScaleSame::kUnit, refuse, text, guard, done);
}

}  // namespace

RstRead* RstScaleIAR::create(RstRead* source, int32_t x_factor, int32_t y_factor) {
    RstCreateGuard guard(source);
    if (!source || x_factor == 0 || y_factor == 0) {
        rst_report(RST_ERROR_ARGUMENT, "RstScaleIAR::create()");
        return nullptr;
    }
    if (x_factor == 1 || y_factor == 1) {
        RstRead* rows = RstScaleHeightIAR::create(source, y_factor);
        RstRead* last = rows ? RstScaleWidthIAR::create(rows, x_factor) : nullptr;
        if (last == source) {
            guard.disarm();
            return source;
        }
        return rst_scale_finish(last, guard);
    }
    static const char kText[] = "RstScaleIAR::create()";
    const RstHeader h(source);
    if (uint32_t(x_factor) > h.width || uint32_t(y_factor) > h.height) {
        rst_report(RST_ERROR_ARGUMENT, kText);
        return nullptr;
    }
    const int samples = h.samples_per_pixel;
    if (!rst_scale_raw8(h, 0, true) || (samples != 1 && samples != 3 && samples != 4)) {
        rst_report(RST_ERROR_UNSUITABLE, kText);
        return nullptr;
    }
    return rst_create_end(new (std::nothrow) RstScaleBlockIAR(source, uint32_t(x_factor), uint32_t(y_factor)), guard);
}

RstScaleBlockIAR::RstScaleBlockIAR(RstRead* source, uint32_t x_factor, uint32_t y_factor)
    : RstScaleHeight(source, 1u, y_factor), x_factor_(x_factor), y_factor_(y_factor) {
    const RstHeader h(source);
    output_width_ = h.width / x_factor;
    samples_ = h.samples_per_pixel;
    output_line_bytes_ = rst_line_size(output_width_, samples_, 8);
    line_ = rst_geometry_alloc(uint64_t(std::max(line_bytes_, h.line_size())), true);
    if (x_factor == 2 && y_factor == 2) second_ = rst_geometry_alloc(uint64_t(std::max(line_bytes_, h.line_size())), true);
    const uint64_t n = uint64_t(x_factor) * y_factor;
    if (n < 65536) reciprocal_ = ((uint64_t(1) << 40) + n - 1) / n;
    try {
        if (n <= UINT32_MAX / 255)
            sums32_.assign(size_t(std::max(line_bytes_, 1)), 0);
        else
            sums64_.assign(size_t(std::max(line_bytes_, 1)), 0);
    } catch (const std::bad_alloc&) {
        sums32_.clear();
        sums64_.clear();
    }
    if (!line_ || (sums32_.empty() && sums64_.empty()) || (x_factor == 2 && y_factor == 2 && !second_)) rst_report(RST_ERROR_MEMORY, "RstScaleBlockIAR::RstScaleBlockIAR()");
    init_step();
}

void RstScaleBlockIAR::header(RstHeader& out) {
    RstScaleHeight::header(out);
    out.width = output_width_;
}

int RstScaleBlockIAR::read(unsigned char* line) {
    if (++produced_ > output_height_) return 0;
    return sums32_.empty() ? read_blocks(sums64_, line) : read_blocks(sums32_, line);
}

template <class Sum>
int RstScaleBlockIAR::read_blocks(std::vector<Sum>& sums, unsigned char* line) {
    RstRead* src = first_input();
    if (x_factor_ == 2 && y_factor_ == 2) {
        // Halving, the layers' and thumbnails' common case: the block's two lines held as they
        // are and each output byte the rounded mean of its four, in one pass.
        const unsigned char* a = line_.get();
        const unsigned char* b = second_.get();
        if (src->read(line_.get()) != line_bytes_) return 0;
        ++consumed_;
        if (src->read(second_.get()) != line_bytes_) return 0;
        ++consumed_;
        const uint32_t width = output_width_;
        auto halve = [&](auto pixel_bytes) {
            constexpr size_t pb = decltype(pixel_bytes)::value;
            for (uint32_t i = 0; i < width; ++i)
                for (size_t c = 0; c < pb; ++c) {
                    const size_t at = 2 * pb * i + c;
                    line[pb * i + c] = static_cast<unsigned char>(
                        (uint32_t(a[at]) + uint32_t(a[at + pb]) + uint32_t(b[at]) + uint32_t(b[at + pb]) + 2) >> 2);
                }
        };
        if (samples_ == 1)
            rst_area_kernels().quarter1(a, b, width, line);
        else if (samples_ == 3)
            rst_area_kernels().quarter3(a, b, width, line);
        else
            halve(std::integral_constant<size_t, 4>());
        return output_line_bytes_;
    }
    // Only the pixels of whole blocks are summed.
    const size_t bytes = size_t(output_width_) * x_factor_ * size_t(samples_);
    Sum* acc = sums.data();
    const unsigned char* buf = line_.get();
    for (uint32_t k = 0; k < y_factor_; ++k) {
        if (src->read(line_.get()) != line_bytes_) return 0;
        ++consumed_;
        if (k == 0)
            for (size_t i = 0; i < bytes; ++i) acc[i] = buf[i];
        else
            for (size_t i = 0; i < bytes; ++i) acc[i] += buf[i];
    }
    const uint64_t n = uint64_t(x_factor_) * y_factor_, half = n / 2;
    const size_t b = size_t(samples_), run = size_t(x_factor_) * b;
    for (uint32_t i = 0; i < output_width_; ++i, line += b) {
        const Sum* block = acc + size_t(i) * run;
        for (size_t c = 0; c < b; ++c) {
            uint64_t sum = half;
            for (size_t j = c; j < run; j += b) sum += block[j];
            line[c] = static_cast<unsigned char>(reciprocal_ ? (sum * reciprocal_) >> 40 : sum / n);
        }
    }
    return output_line_bytes_;
}

RstScaleWidthIAR::RstScaleWidthIAR(RstRead* source, uint32_t factor)
    : RstScaleWidth(source, 1u, factor), factor_(factor) {
    const RstHeader h(source);
    line_ = rst_geometry_alloc(uint64_t(std::max(source_line_bytes_, h.line_size())), true);
    if (!line_) rst_report(RST_ERROR_MEMORY, "RstScaleWidthIAR::RstScaleWidthIAR()");
}

RstRead* RstScaleWidthIAR::create(RstRead* source, int32_t factor) {
    static const char kText[] = "RstScaleWidthIAR::create()";
    RstCreateGuard guard(source);
    RstRead* done;
    if (!open_factor(source, factor, true, 0, true, kText, guard, done)) return done;
    const RstHeader h(source);
    RstRead* leaf = nullptr;
    switch (h.samples_per_pixel) {
    case 1: leaf = RstScaleWidthIAR8::create(source, factor); break;
    case 3: leaf = RstScaleWidthIAR24::create(source, factor); break;
    case 4: leaf = RstScaleWidthIAR32::create(source, factor); break;
    default: rst_report(RST_ERROR_UNSUITABLE, kText); return nullptr;
    }
    return rst_scale_finish(leaf, guard);
}

template <int Bytes>
RstRead* RstScaleWidthIARLeaf<Bytes>::create(RstRead* source, int32_t factor) {
    static const std::string text = "RstScaleWidthIAR" + std::to_string(Bytes * 8) + "::create()";
    RstCreateGuard guard(source);
    RstRead* done;
    if (!open_factor(source, factor, true, Bytes, Bytes == 1, text.c_str(), guard, done)) return done;
    return rst_create_end(new (std::nothrow) RstScaleWidthIARLeaf(source, uint32_t(factor)), guard);
}

template <int Bytes>
int RstScaleWidthIARLeaf<Bytes>::read(unsigned char* line) {
    if (!fetch()) return 0;
    const unsigned char* src = line_.get();
    const uint32_t n = factor_, half = n / 2, out = output_width_;
    if (n == 2) {
        // The thumbnail and layer reductions' most common factor, without the inner loop.
        for (uint32_t i = 0; i < out; ++i, src += 2 * Bytes, line += Bytes)
            for (int c = 0; c < Bytes; ++c) line[c] = static_cast<unsigned char>((src[c] + src[c + Bytes] + 1u) >> 1);
        return output_line_bytes_;
    }
    for (uint32_t i = 0; i < out; ++i, line += Bytes) {
        uint64_t sum[Bytes] = {};
        for (uint32_t k = 0; k < n; ++k, src += Bytes)
            for (int c = 0; c < Bytes; ++c) sum[c] += src[c];
        for (int c = 0; c < Bytes; ++c) line[c] = static_cast<unsigned char>((half + sum[c]) / n);
    }
    return output_line_bytes_;
}

template class RstScaleWidthIARLeaf<1>;
template class RstScaleWidthIARLeaf<3>;
template class RstScaleWidthIARLeaf<4>;

RstScaleHeightIAR::RstScaleHeightIAR(RstRead* source, uint32_t factor)
    : RstScaleHeight(source, 1u, factor), factor_(factor) {
    try {
        accumulator_.assign(size_t(std::max(line_bytes_, 0)), 0);
    } catch (const std::bad_alloc&) {
        rst_report(RST_ERROR_MEMORY, "RstScaleHeightIAR::RstScaleHeightIAR()");
    }
    init_step();
}

RstRead* RstScaleHeightIAR::create(RstRead* source, int32_t factor) {
    static const char kText[] = "RstScaleHeightIAR::create()";
    RstCreateGuard guard(source);
    RstRead* done;
    if (!open_factor(source, factor, false, 0, true, kText, guard, done)) return done;
    return rst_create_end(new (std::nothrow) RstScaleHeightIAR(source, uint32_t(factor)), guard);
}

int RstScaleHeightIAR::read(unsigned char* line) {
    if (++produced_ > output_height_) return 0;
    RstRead* src = first_input();
    const size_t bytes = accumulator_.size();
    uint64_t* acc = accumulator_.data();
    for (uint32_t k = 0; k < factor_; ++k) {
        if (src->read(line) != line_bytes_) return 0;
        ++consumed_;
        if (k == 0)
            for (size_t i = 0; i < bytes; ++i) acc[i] = line[i];
        else
            for (size_t i = 0; i < bytes; ++i) acc[i] += line[i];
    }
    const uint64_t n = factor_, half = n / 2;
    if (n <= UINT32_MAX / 256) {
        // The sums fit 32 bits, whose division is the cheaper one.
        const uint32_t n32 = uint32_t(n), half32 = uint32_t(half);
        for (size_t i = 0; i < bytes; ++i) line[i] = static_cast<unsigned char>((half32 + uint32_t(acc[i])) / n32);
    } else {
        for (size_t i = 0; i < bytes; ++i) line[i] = static_cast<unsigned char>((half + acc[i]) / n);
    }
    return line_bytes_;
}
