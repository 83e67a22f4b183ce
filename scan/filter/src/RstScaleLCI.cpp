// The LCI refinement base (line loop, rows, accumulation, normalisation) and the builders of
// one doubling and of the front-end.
#include "RstScaleLCI.h"

#include <algorithm>
#include <new>

#include "RstContext.h"
#include "RstCreateGuard.h"
#include "RstDivide.h"
#include "RstHeader.h"
#include "RstRieFrontEnd.h"
#include "RstScaleLC.h"
#include "RstScaleLCTypex2n.h"
#include "RstScaleRIELCI.h"
#include "RstStatus.h"

namespace {

// Lines the divider keeps for its four consumers, which stay within 8 lines of each other.
constexpr uint32_t kDividerLines = 11;
// The LC estimate's own options: the caller's do not reach it.
constexpr LcOptions kEstimate = {5000, true};

}  // namespace

RstScaleLCI::RstScaleLCI(const std::vector<RstRead*>& inputs, const LciOptions& options, int samples, bool mean,
                         uint32_t estimate_rows, const char* initiate_text)
    : RstCompose(inputs), samples_(samples), mean_(mean), strength_(options.contrast_strength),
      estimate_rows_(estimate_rows), initiate_text_(initiate_text) {
    const RstHeader h(inputs[0]);
    width_ = h.width;
    height_ = h.height;
    src_len_ = width_ * uint32_t(samples);
    out_len_ = 2 * src_len_;
}

void RstScaleLCI::header(RstHeader& out) {
    input(0)->header(out);
    out.width = 2 * width_;
    out.height = 2 * height_;
}

bool RstScaleLCI::initiate() {
    const size_t row = std::max<size_t>(src_len_, size_t(std::max(input(0)->read_size(), 0)));
    const size_t est = std::max<size_t>(out_len_, size_t(std::max(input(1)->read_size(), 0)));
    try {
        row_store_.assign(3 * row, 0);
        acc_store_.assign(6 * size_t(out_len_), 0.0f);
    } catch (const std::bad_alloc&) {
        rst_report(RST_ERROR_MEMORY, "RstScaleLCI::initiate()");
        return false;
    }
    try {
        est_store_.assign(estimate_rows_ * est, 0);
        est_.assign(estimate_rows_, nullptr);
    } catch (const std::bad_alloc&) {
        rst_report(RST_ERROR_MEMORY, initiate_text_);
        return false;
    }
    lay_rings();
    return true;
}

void RstScaleLCI::lay_rings() {
    const size_t row = row_store_.size() / 3, est = est_store_.size() / estimate_rows_;
    for (int i = 0; i < 3; ++i) rows_[i] = row_store_.data() + i * row;
    for (int i = 0; i < 6; ++i) acc_[i] = acc_store_.data() + i * size_t(out_len_);
    for (uint32_t i = 0; i < estimate_rows_; ++i) est_[i] = est_store_.data() + i * est;
}

void RstScaleLCI::reset() {
    input(0)->reset();
    input(1)->reset();
    lay_rings();
    line_ = 0;
    failed_ = false;
}

bool RstScaleLCI::fetch(int i, unsigned char* row) { return input(i)->read(row) == input(i)->read_size(); }

int RstScaleLCI::read(unsigned char* line) {
    const uint32_t n = line_;
    if (failed_ || n >= 2 * height_) return 0;
    if (n % 2 == 0 && !advance(n / 2)) return failed_ = true, 0;
    emit(line);
    std::rotate(acc_, acc_ + 1, acc_ + 6);
    std::fill(acc_[5], acc_[5] + (limited_clearing_ ? 4 * size_t(samples_) : out_len_), 0.0f);
    ++line_;
    return int(out_len_);
}

void RstScaleLCI::clear_accumulation() {
    for (int u = 0; u < 5; ++u) std::fill(acc_[u], acc_[u] + out_len_, 0.0f);
    std::fill(acc_[5], acc_[5] + (limited_clearing_ ? 4 * size_t(samples_) : out_len_), 0.0f);
}

void RstScaleLCI::rotate_estimate(int count) { std::rotate(est_.begin(), est_.begin() + count, est_.end()); }

void RstScaleLCI::take_template(uint32_t i, int c, int32_t t[9], int32_t& st, int32_t& vt) const {
    int32_t sq = 0;
    st = 0;
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x) {
            const int32_t v = rows_[y][(i + x) * size_t(samples_) + c];
            t[y * 3 + x] = v;
            st += v, sq += v * v;
        }
    vt = 9 * sq - st * st;
}

int RstScaleLCI::coverage(uint32_t p, uint32_t n) {
    const uint32_t last = 2 * n;
    if (p < 2 || p + 2 >= last) return 1;
    if (p < 4 || p + 4 >= last) return 2;
    return 3;
}

void RstScaleLCI::normalise(unsigned char* line, float bias) const {
    // Single-precision reciprocals of the coverages 1, 2, 3, 4, 6 and 9.
    static constexpr float kShare[10] = {0, 1.0f, 0.5f, 0.33333334f, 0.25f, 0, 0.16666667f, 0, 0, 0.11111111f};
    const int rows = coverage(line_, height_);
    const float* acc = acc_[0];
    for (uint32_t x = 0; x < 2 * width_; ++x) {
        const int d = rows * coverage(x, width_);
        const float top = 255.0f * float(d);
        for (int c = 0; c < samples_; ++c) {
            const size_t j = size_t(x) * samples_ + c;
            const float a = acc[j];
            line[j] = a <= 0 ? 0 : a >= top ? 255 : static_cast<unsigned char>((d == 1 ? a : a * kShare[d]) + bias);
        }
    }
}

void RstScaleLCI::add_window_contrast(const float window[36], float strength, float* const into[6], size_t offset, size_t step,
                                      bool write_corner) {
    float mx = window[0], mn = window[0];
    for (int i = 1; i < 36; ++i) {
        if (window[i] > mx)
            mx = window[i];
        else if (window[i] < mn)
            mn = window[i];
    }
    const float range = mx - mn;
    // A written corner is a zero added to, which is exact.
    if (write_corner)
        for (int u = 4; u < 6; ++u) into[u][offset + 4 * step] = into[u][offset + 5 * step] = 0.0f;
    if (range == 0) {
        for (int u = 0; u < 6; ++u)
            for (int v = 0; v < 6; ++v) into[u][offset + v * step] += window[u * 6 + v];
        return;
    }
    const float mid = (mn + mx) * 0.5f, half = range * range * 0.25f, g = strength / half;
    for (int u = 0; u < 6; ++u)
        for (int v = 0; v < 6; ++v) {
            const float p = window[u * 6 + v], d = p - mid;
            into[u][offset + v * step] += p + (half - d * d) * d * g;
        }
}

void RstScaleLCI::add_window(const float window[36], uint32_t i, int c, bool contrast) {
    const size_t s = size_t(samples_), offset = 2 * size_t(i) * s + c;
    if (contrast) return add_window_contrast(window, strength_, acc_, offset, s, limited_clearing_);
    if (limited_clearing_)
        for (int u = 4; u < 6; ++u) acc_[u][offset + 4 * s] = acc_[u][offset + 5 * s] = 0.0f;
#pragma GCC unroll 6
    for (int u = 0; u < 6; ++u)
#pragma GCC unroll 6
        for (int v = 0; v < 6; ++v) acc_[u][offset + v * s] += window[u * 6 + v];
}

namespace {

// The four stages of one doubling over the divider's readers, the last returned; none (what
// was made released) when one gives none.
RstRead* doubling(RstRead* source, bool other, const LciOptions* options, bool rgb) {
    auto* divider = static_cast<RstDivide*>(RstDivide::create(source, RstDivide::kNBuffer, kDividerLines));
    if (!divider) return nullptr;
    RstRead* readers[4];
    for (RstRead*& r : readers) r = RstDivideReader::create(divider);
    divider->release();  // the readers hold it
    RstRead* estimate = nullptr;
    if (readers[1])
        estimate = rgb ? (other ? RstScaleLC8x3_other::create(readers[1], true, &kEstimate) : RstScaleLC8x3::create(readers[1], false, &kEstimate))
                       : (other ? RstScaleLC8_other::create(readers[1], true, &kEstimate) : RstScaleLC8::create(readers[1], false, &kEstimate));
    using Make = RstRead* (*)(const std::vector<RstRead*>&, bool, const LciOptions*);
    const Make stages[2][2][3] = {
        {{RstScaleLCI8_5To6::create, RstScaleLCI8_6To6_1::create, RstScaleLCI8_6To6_2::create},
         {RstScaleLCI8_5To6_other::create, RstScaleLCI8_6To6_1_other::create, RstScaleLCI8_6To6_2_other::create}},
        {{RstScaleLCI8x3_5To6::create, RstScaleLCI8x3_6To6_1::create, RstScaleLCI8x3_6To6_2::create},
         {RstScaleLCI8x3_5To6_other::create, RstScaleLCI8x3_6To6_1_other::create, RstScaleLCI8x3_6To6_2_other::create}},
    };
    const Make* family = stages[rgb][other];
    RstRead* s = nullptr;
    if (readers[0] && estimate) s = family[0]({readers[0], estimate}, other, options);
    RstRead* s2 = s && readers[2] ? family[1]({readers[2], s}, other, options) : nullptr;
    RstRead* s3 = s2 && readers[3] ? family[2]({readers[3], s2}, other, options) : nullptr;
    if (s3) return s3;
    // Release from the tops of what was built: the last stage made holds the rest of its branch.
    RstRead* tops[4] = {s2 ? s2 : s ? s : estimate ? estimate : readers[1], s ? nullptr : readers[0], s2 ? nullptr : readers[2],
                        readers[3]};
    for (RstRead* t : tops)
        if (t) t->release();
    return nullptr;
}

RstRead* make_doubling(RstRead* source, bool other, const LciOptions* options, bool rgb, const char* text) {
    RstCreateGuard guard(source);
    if (!source || !options) {
        rst_report(RST_ERROR_ARGUMENT, text);
        return nullptr;
    }
    const RstHeader h(source);
    const bool layout = rgb ? h.samples_per_pixel == 3 && h.color_type && h.color_type->is_rgb() : h.samples_per_pixel == 1;
    if (h.bits_per_sample != 8 || !layout || h.component_kind != RST_COMPONENT_UINT || h.encode_type != RST_ENCODE_RAW ||
        h.colormap || h.width < kRstLcSmallest || h.height < kRstLcSmallest) {
        rst_report(RST_ERROR_UNSUITABLE, text);
        return nullptr;
    }
    if (uint64_t(h.width) * 2 * uint64_t(h.samples_per_pixel) > uint64_t(INT32_MAX) || uint64_t(h.height) * 2 > uint64_t(INT32_MAX)) {
        rst_report(RST_ERROR_ARGUMENT, text);
        return nullptr;
    }
    RstRead* last = doubling(source, other, options, rgb);
    return last ? rst_create_end(last, guard) : nullptr;
}

}  // namespace

RstRead* RstScaleLCI8::create(RstRead* source, bool other, const LciOptions* options) {
    return make_doubling(source, other, options, false, "RstScaleLCI8::create()");
}

RstRead* RstScaleLCI8x3::create(RstRead* source, bool other, const LciOptions* options) {
    return make_doubling(source, other, options, true, "RstScaleLCI8x3::create()");
}

RstRead* RstScaleLCI::create(RstRead* source, bool other, const LciOptions* options) {
    if (!source || !options) {
        RstCreateGuard guard(source);
        rst_report(RST_ERROR_ARGUMENT, "RstScaleLCI::create()");
        return nullptr;
    }
    return RstHeader(source).samples_per_pixel == 1 ? RstScaleLCI8::create(source, other, options)
                                                    : RstScaleLCI8x3::create(source, other, options);
}

RstRead* RstScaleRIELCI::create(RstRead* source, int32_t width, uint32_t height, const LciOptions* options) {
    static const char kText[] = "RstScaleRIELCI::create()";
    if (!options) {
        RstCreateGuard guard(source);
        rst_report(RST_ERROR_ARGUMENT, kText);
        return nullptr;
    }
    struct Doubler final : RstRieDoubler {
        const LciOptions* options;
        RstRead* double_n(RstRead* s, int32_t n) override { return RstScaleLCTypex2n_8<RstScaleLCI>::create(s, n, options); }
    } doubler;
    doubler.options = options;
    return rst_rie_scale(source, width, height, options->use_lcca, kText, doubler);
}
