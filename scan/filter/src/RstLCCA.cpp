// The 3 x 3 block conditioners: line schedule, block tests, fits and the shared contrast curve.
#include "RstLCCA.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "RstContext.h"
#include "RstCreateGuard.h"
#include "RstHeader.h"
#include "RstStatus.h"

namespace {

constexpr float kNinth = 0.11111111f;

// A 5 x 5 neighbourhood of one channel (lines y-1 .. y+3, columns x-1 .. x+3) and its block.
struct Hood {
    int32_t p[5][5];
    int32_t y[9];
};

void gather(int32_t* const window[5], uint32_t x, int stride, int sample, Hood& h) {
#pragma GCC unroll 5
    for (int r = 0; r < 5; ++r) {
        const int32_t* from = window[r] + (size_t(x) - 1) * stride + sample;
#pragma GCC unroll 5
        for (int c = 0; c < 5; ++c) h.p[r][c] = from[c * stride];
    }
    for (int j = 0; j < 3; ++j)
        for (int k = 0; k < 3; ++k) h.y[j * 3 + k] = h.p[j + 1][k + 1];
}

int64_t spread(const int32_t* v, int n) {
    int64_t s = 0, q = 0;
    for (int i = 0; i < n; ++i) s += v[i], q += int64_t(v[i]) * v[i];
    return n * q - s * s;
}

int distinct(const int32_t* v, int n) {
    int count = 0;
    for (int i = 0; i < n; ++i) {
        bool seen = false;
        for (int j = 0; j < i && !seen; ++j) seen = v[j] == v[i];
        count += !seen;
    }
    return count;
}

// Outward-spread weights of block position j over neighbourhood positions 0..4, each summing
// to 5 (3 2 0 0 0, 0 1 3 1 0, 0 0 0 2 3): the corners of the view lean toward the outer ring.
// The 2-D weights are that kernel along the rows times the same down the columns, so the sums
// run along the rows first, written out since this is the conditioners' innermost work.
inline void spread_outward(const int32_t* v, size_t step, int32_t* out, size_t out_step) {
    out[0] = 3 * v[0] + 2 * v[step];
    out[out_step] = v[step] + 3 * v[2 * step] + v[3 * step];
    out[2 * out_step] = 2 * v[3 * step] + 3 * v[4 * step];
}

void outward(const Hood& h, int32_t x[9]) {
    int32_t across[5][3];
    for (int r = 0; r < 5; ++r) spread_outward(h.p[r], 1, across[r], 1);
    for (int k = 0; k < 3; ++k) spread_outward(&across[0][k], 3, x + k, 3);
}

// The block fitted against its outward-spread samples.
void fitted(const Hood& h, bool wide, float f[9]) {
    int32_t x[9];
    outward(h, x);
    const RstLccaFit fit = rst_lcca_fit(x, h.y, 9, wide);
    for (int i = 0; i < 9; ++i)
        f[i] = wide ? float(double(fit.intercept) + fit.slope * x[i]) : fit.intercept + float(fit.slope) * float(x[i]);
}

// Texture: isolated strong diagonal peaks on a quiet ring, many turning points, or a few turning
// points over a block of few values. turning receives the turning-point count once counted.
bool texture(const Hood& h, int& turning) {
    static constexpr int kDiagonals[8][3][2] = {
        {{0, 1}, {1, 2}, {2, 3}}, {{1, 2}, {2, 3}, {3, 4}}, {{0, 3}, {1, 2}, {2, 1}}, {{1, 2}, {2, 1}, {3, 0}},
        {{1, 0}, {2, 1}, {3, 2}}, {{2, 1}, {3, 2}, {4, 3}}, {{1, 4}, {2, 3}, {3, 2}}, {{2, 3}, {3, 2}, {4, 1}},
    };
    auto bend = [](int32_t a, int32_t m, int32_t b) { return int64_t(a - m) * int64_t(m - b); };
    int peaks = 0;
    for (const auto& d : kDiagonals)
        peaks += bend(h.p[d[0][0]][d[0][1]], h.p[d[1][0]][d[1][1]], h.p[d[2][0]][d[2][1]]) < -3000;
    if (peaks == 1) {
        static constexpr int kRing[17][2] = {{0, 0}, {0, 1}, {0, 2}, {0, 3}, {0, 4}, {1, 4}, {2, 4}, {3, 4}, {4, 4},
                                             {4, 3}, {4, 2}, {4, 1}, {4, 0}, {3, 0}, {2, 0}, {1, 0}, {0, 0}};
        int32_t ring = 0;
        for (int i = 0; i < 16; ++i)
            ring += std::abs(h.p[kRing[i][0]][kRing[i][1]] - h.p[kRing[i + 1][0]][kRing[i + 1][1]]);
        if (ring < 1000) return true;
    }
    turning = 0;
    for (int a = 0; a < 5; ++a)
        for (int i = 0; i < 3; ++i) {
            turning += bend(h.p[a][i], h.p[a][i + 1], h.p[a][i + 2]) < 0;
            turning += bend(h.p[i][a], h.p[i + 1][a], h.p[i + 2][a]) < 0;
        }
    if (turning > 13) return true;
    return turning >= 2 && distinct(h.y, 9) <= 7;
}

bool plain_8bit(const RstHeader& h, int samples) {
    return h.bits_per_sample == 8 && h.samples_per_pixel == samples && h.component_kind == RST_COMPONENT_UINT &&
           h.encode_type == RST_ENCODE_RAW && !h.colormap;
}

// The create checks shared by both leaves: the source itself below 5 x 5, else the new stage.
template <class Stage, class Make>
RstRead* make_leaf(RstRead* source, const LccaParams* params, int samples, bool rgb, const char* text, Make make) {
    RstCreateGuard guard(source);
    if (!source || !params) {
        rst_report(RST_ERROR_ARGUMENT, text);
        return nullptr;
    }
    const RstHeader h(source);
    if (!plain_8bit(h, samples) || (rgb && !(h.color_type && h.color_type->is_rgb()))) {
        rst_report(RST_ERROR_UNSUITABLE, text);
        return nullptr;
    }
    if (h.width < 5 || h.height < 5) {
        guard.disarm();
        return source;
    }
    return rst_create_end(make(), guard);
}

}  // namespace

void rst_lcca_contrast(float* f, int count, float strength) {
    float lo = f[0], hi = f[0];
    for (int i = 1; i < count; ++i) lo = std::min(lo, f[i]), hi = std::max(hi, f[i]);
    const float range = hi - lo;
    if (range == 0) return;
    const float middle = (lo + hi) / 2;
    const float quarter = range * range * 0.25f;
    const float gain = strength / quarter;
    for (int i = 0; i < count; ++i) {
        const float d = f[i] - middle;
        f[i] = f[i] + gain * d * (quarter - d * d);
    }
}

RstLccaFit rst_lcca_fit(const int32_t* x, const int32_t* y, int count, bool wide) {
    int64_t sx = 0, sy = 0, sxx = 0, sxy = 0;
    for (int i = 0; i < count; ++i) {
        sx += x[i], sy += y[i];
        sxx += int64_t(x[i]) * x[i];
        sxy += int64_t(x[i]) * y[i];
    }
    const int64_t vx = count * sxx - sx * sx;
    const int64_t cross = count * sxy - sx * sy;
    const float share = count == 9 ? kNinth : 0.25f;
    RstLccaFit fit{0.0, 0.0f};
    if (wide) {
        fit.slope = vx > 0 ? double(cross) / double(vx) : 0.0;
        fit.intercept = float((double(sy) - fit.slope * double(sx)) * double(share));
    } else {
        const float b = vx > 0 ? float(double(cross) / double(vx)) : 0.0f;
        fit.slope = b;
        fit.intercept = (float(sy) - b * float(sx)) * share;
    }
    return fit;
}

RstLCCA::RstLCCA(RstRead* source, const LccaParams& params, int samples) : RstProcess(source), samples_(samples) {
    const RstHeader h(source);
    width_ = h.width;
    height_ = h.height;
    samples_per_line_ = width_ * uint32_t(samples);
    enhance_min_ = params.enhance_min;
    smooth_min_ = params.smooth_min;
    smooth_max_ = int64_t(params.smooth_max_units) * 1080;
    strength_ = params.strength;
}

RstRead* RstLCCA::create(RstRead* source, const LccaParams* params) {
    static const char kText[] = "RstLCCA::create()";
    RstCreateGuard guard(source);
    if (!source || !params) {
        rst_report(RST_ERROR_ARGUMENT, kText);
        return nullptr;
    }
    const RstHeader h(source);
    RstRead* stage = h.samples_per_pixel == 1 ? RstLCCA_8::create(source, params) : RstLCCA_24::create(source, params);
    if (stage == source) {
        guard.disarm();
        return source;
    }
    return stage ? rst_create_end(stage, guard) : nullptr;
}

RstRead* RstLCCA_8::create(RstRead* source, const LccaParams* params) {
    return make_leaf<RstLCCA_8>(source, params, 1, false, "RstLCCA_8::create()",
                                [&] { return new (std::nothrow) RstLCCA_8(source, *params); });
}

RstRead* RstLCCA_24::create(RstRead* source, const LccaParams* params) {
    return make_leaf<RstLCCA_24>(source, params, 3, true, "RstLCCA_24::create()",
                                 [&] { return new (std::nothrow) RstLCCA_24(source, *params); });
}

bool RstLCCA::initiate() {
    const size_t n = samples_per_line_;
    try {
        bytes_.reset(new unsigned char[std::max<size_t>(n, size_t(std::max(first_input()->read_size(), 0)))]);
        window_store_.assign(5 * n, 0);
        acc_store_.assign(3 * n, 0.0f);
    } catch (const std::bad_alloc&) {
        rst_report(RST_ERROR_MEMORY, "RstLCCA::initiate()");
        return false;
    }
    lay_rings();
    return true;
}

void RstLCCA::lay_rings() {
    const size_t n = samples_per_line_;
    for (int i = 0; i < 5; ++i) window_[i] = window_store_.data() + i * n;
    for (int i = 0; i < 3; ++i) acc_[i] = acc_store_.data() + i * n;
}

void RstLCCA::reset() {
    source_reset();
    lay_rings();
    line_ = 0;
    failed_ = false;
}

bool RstLCCA::fetch(int32_t* into) {
    if (first_input()->read(bytes_.get()) != int(samples_per_line_)) return false;
    for (uint32_t i = 0; i < samples_per_line_; ++i) into[i] = bytes_[i];
    return true;
}

int RstLCCA::horizontal_count(uint32_t column) const {
    if (column == 0 || column == width_ - 1) return 1;
    if (column == 1 || column == width_ - 2) return 2;
    return 3;
}

void RstLCCA::add_block(int first, uint32_t x) {
    const size_t from = size_t(x) * samples_, to = from + 3 * size_t(samples_);
    for (int j = 0; j < 3; ++j)
        for (size_t i = from; i < to; ++i) acc_[j][i] += float(window_[first + j][i]);
}

void RstLCCA::copy_band(int first) {
    for (uint32_t x = 0; x + 3 <= width_; ++x) add_block(first, x);
}

void RstLCCA::put_line(int vertical, unsigned char* line) const {
    // Single-precision reciprocals of the coverages 1, 2, 3, 4, 6 and 9.
    static constexpr float kShare[10] = {0, 1.0f, 0.5f, 0.33333334f, 0.25f, 0, 0.16666667f, 0, 0, 0.11111111f};
    for (uint32_t i = 0; i < samples_per_line_; ++i) {
        const int cover = horizontal_count(i / uint32_t(samples_)) * vertical;
        const float v = acc_[0][i];
        line[i] = v <= 0 ? 0 : v >= 255.0f * float(cover) ? 255 : static_cast<unsigned char>(v * kShare[cover]);
    }
}

int RstLCCA::read(unsigned char* line) {
    if (failed_ || line_ >= height_) return 0;
    const uint32_t c = line_;
    if (c == 0) {
        for (int k = 0; k < 5; ++k)
            if (!fetch(window_[k])) return failed_ = true, 0;
        std::fill(acc_store_.begin(), acc_store_.end(), 0.0f);
        copy_band(0);
    } else if (c == 1) {
        process_band();
    } else if (c + 3 < height_) {
        std::rotate(window_, window_ + 1, window_ + 5);
        if (!fetch(window_[4])) return failed_ = true, 0;
        process_band();
    } else if (c + 3 == height_) {
        copy_band(2);
    }
    put_line(c >= 2 && c + 2 < height_ ? 3 : c >= 1 && c + 1 < height_ ? 2 : 1, line);
    std::rotate(acc_, acc_ + 1, acc_ + 3);
    std::fill(acc_[2], acc_[2] + samples_per_line_, 0.0f);
    ++line_;
    return int(samples_per_line_);
}

void RstLCCA_8::process_band() {
    add_block(1, 0);
    for (uint32_t x = 1; x + 4 <= width_; ++x) {
        Hood h;
        gather(window_, x, 1, 0, h);
        const int64_t v = spread(h.y, 9);
        float f[9];
        int turning = 0;
        if (smooth_min_ <= v && v <= smooth_max_) {
            fitted(h, true, f);
        } else if (v < enhance_min_ || texture(h, turning)) {
            add_block(1, x);
            continue;
        } else {
            fitted(h, false, f);
            rst_lcca_contrast(f, 9, strength_);
        }
        for (int j = 0; j < 3; ++j)
            for (int k = 0; k < 3; ++k) acc_[j][x + k] += f[j * 3 + k];
    }
    add_block(1, width_ - 3);
}

void RstLCCA_24::process_band() {
    add_block(1, 0);
    for (uint32_t x = 1; x + 4 <= width_; ++x) {
        Hood h[3];
        int64_t v[3];
        int decide = 0;
        for (int s = 0; s < 3; ++s) {
            gather(window_, x, 3, s, h[s]);
            v[s] = spread(h[s].y, 9);
            if (v[s] >= v[decide]) decide = s;
        }
        float f[3][9];
        bool pass[3] = {false, false, false};
        int turning = 0;
        if (smooth_min_ <= v[decide] && v[decide] <= smooth_max_) {
            for (int s = 0; s < 3; ++s) {
                pass[s] = v[s] < smooth_min_;
                if (!pass[s]) fitted(h[s], true, f[s]);
            }
        } else if (v[decide] < enhance_min_ || texture(h[decide], turning)) {
            add_block(1, x);
            continue;
        } else {
            for (int s = 0; s < 3; ++s) {
                pass[s] = v[s] < enhance_min_;
                if (pass[s]) continue;
                fitted(h[s], false, f[s]);
                float strength = strength_;
                const int n = distinct(h[s].y, 9);
                if (n <= 4 && turning >= 3) {
                    // Few values over a busy neighbourhood: keep some of the block itself and
                    // steepen less.
                    const float g = n == 4 ? 0.8f : n == 3 ? 0.4f : 0.2f;
                    strength = n == 4 ? 1.6f : n == 3 ? 0.8f : 0.0f;
                    for (int i = 0; i < 9; ++i) f[s][i] = g * f[s][i] + (1 - g) * float(h[s].y[i]);
                }
                rst_lcca_contrast(f[s], 9, strength);
            }
        }
        for (int s = 0; s < 3; ++s)
            for (int j = 0; j < 3; ++j)
                for (int k = 0; k < 3; ++k)
                    acc_[j][(x + k) * 3 + s] += pass[s] ? float(h[s].y[j * 3 + k]) : f[s][j * 3 + k];
    }
    add_block(1, width_ - 3);
}
