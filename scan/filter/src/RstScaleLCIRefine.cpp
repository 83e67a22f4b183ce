// The LCI refinement stages: the 5:6 scale matching and the two 6:6 passes, gray and RGB,
// detail and mean forms, on the base's line loop.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <type_traits>

#include "RstContext.h"
#include "RstCreateGuard.h"
#include "RstHeader.h"
#include "RstScaleLCI.h"
#include "RstStatus.h"

namespace {

constexpr float kNinth = 0.11111111f;
// Templates above this activity are textured: matched through the contrast curve.
constexpr int32_t kTextured = 20000;
// The 5:6 stage's classes and slope range.
constexpr int32_t kWideActivity = 80000;
constexpr int32_t kDiagonalsAlike = 60, kStrongLine = 220;
constexpr float kSlopeLimit = 0.4f;
// The second 6:6 stage rounds its averages up from 0.4.
constexpr float kRounding = 0.6f;
constexpr uint8_t kAllFromEstimate = 9;

// Area weights: 5 or 7 patch samples onto 3 cells (the blocks) and onto 6 (the fine values).
constexpr int32_t kNarrowBlock[3][5] = {{3, 2, 0, 0, 0}, {0, 1, 3, 1, 0}, {0, 0, 0, 2, 3}};
constexpr int32_t kWideBlock[3][7] = {{3, 3, 1, 0, 0, 0, 0}, {0, 0, 2, 3, 2, 0, 0}, {0, 0, 0, 0, 1, 3, 3}};
constexpr int32_t kNarrowFine[6][5] = {{5, 0, 0, 0, 0}, {1, 4, 0, 0, 0}, {0, 2, 3, 0, 0}, {0, 0, 3, 2, 0}, {0, 0, 0, 4, 1}, {0, 0, 0, 0, 5}};
constexpr int32_t kWideFine[6][7] = {{6, 1, 0, 0, 0, 0, 0}, {0, 5, 2, 0, 0, 0, 0}, {0, 0, 4, 3, 0, 0, 0},
                                     {0, 0, 0, 3, 4, 0, 0}, {0, 0, 0, 0, 2, 5, 0}, {0, 0, 0, 0, 0, 1, 6}};

struct Fit {
    int32_t d[9];
    int32_t sd;
    int64_t vd;
    int32_t y;
};

void finish_fit(Fit& f, const int32_t t[9], int32_t st) {
    int64_t sq = 0;
    int32_t cross = 0;
    f.sd = 0;
    for (int k = 0; k < 9; ++k) f.sd += f.d[k], sq += int64_t(f.d[k]) * f.d[k], cross += f.d[k] * t[k];
    f.vd = 9 * sq - int64_t(f.sd) * f.sd;
    f.y = 9 * cross - st * f.sd;
}

// The slope of a fit: Y / VD in single precision, 0 for a flat block.
float slope_of(const Fit& f) { return f.vd > 0 ? float(double(float(f.y)) / double(f.vd)) : 0.0f; }

// The window of one template from its fine values: detail or mean form.
void predict(bool mean, const int32_t t[9], int32_t st, const Fit& f, float m, const int32_t fine[36], float scale, float window[36]) {
    const float base = (float(st) - m * float(f.sd)) * kNinth, gain = scale * m;
    float anchors[9];
    for (int k = 0; k < 9; ++k) anchors[k] = mean ? base : float(t[k]) - m * float(f.d[k]);
#pragma GCC unroll 6
    for (int u = 0; u < 6; ++u)
#pragma GCC unroll 6
        for (int v = 0; v < 6; ++v) window[u * 6 + v] = anchors[(u / 2) * 3 + v / 2] + gain * float(fine[u * 6 + v]);
}

// Checks both inputs of a refinement stage.
bool suitable(const std::vector<RstRead*>& inputs, int samples) {
    const RstHeader a(inputs[0]), b(inputs[1]);
    auto layout = [&](const RstHeader& h) {
        return h.bits_per_sample == 8 && h.samples_per_pixel == samples && (samples == 1 || (h.color_type && h.color_type->is_rgb())) &&
               h.component_kind == RST_COMPONENT_UINT && h.encode_type == RST_ENCODE_RAW && !h.colormap;
    };
    return layout(a) && layout(b) && a.width >= 5 && a.height >= 5 && uint64_t(b.width) == 2 * uint64_t(a.width) &&
           uint64_t(b.height) == 2 * uint64_t(a.height) && uint64_t(b.width) * samples <= uint64_t(INT32_MAX);
}

template <class Stage>
RstRead* make_stage(const std::vector<RstRead*>& inputs, const LciOptions* options, int samples, bool mean, const char* text) {
    RstCreateGuard guard(inputs);
    if (inputs.size() != 2 || !inputs[0] || !inputs[1] || !options) {
        rst_report(RST_ERROR_ARGUMENT, text);
        return nullptr;
    }
    if (!suitable(inputs, samples)) {
        rst_report(RST_ERROR_UNSUITABLE, text);
        return nullptr;
    }
    return rst_create_end(new (std::nothrow) Stage(inputs, *options, samples, mean), guard);
}

// Matching at scales 5:6 and 7:6: narrow (5 x 5) patches for flat or line-like templates, wide
// (7 x 7) ones for the other textured templates.
class ScaleMatch : public RstScaleLCI {
public:
    ScaleMatch(const std::vector<RstRead*>& inputs, const LciOptions& o, int samples, bool mean)
        : RstScaleLCI(inputs, o, samples, mean, 8, samples == 1 ? "RstScaleLCI8_5To6::initiate ()" : "RstScaleLCI8x3_5To6::initiate ()") {
        limited_clearing_ = true;
    }

private:
    bool advance(uint32_t k) override {
        const uint32_t n = 2 * k, last = 2 * height_;
        if (n == 0) {
            for (int r = 0; r < 3; ++r)
                if (!fetch(0, rows_[r])) return false;
            for (int r = 0; r < 8; ++r)
                if (!fetch(1, est_[size_t(r)])) return false;
            clear_accumulation();
            pass(0);
            return true;
        }
        if (n + 6 > last) return true;
        std::rotate(rows_, rows_ + 1, rows_ + 3);
        if (!fetch(0, rows_[2])) return false;
        const int step = n == 2 || n + 8 > last ? 1 : 2;
        rotate_estimate(step);
        for (int r = 8 - step; r < 8; ++r)
            if (!fetch(1, est_[size_t(r)])) return false;
        pass(n + 8 > last ? 2 : 1);
        return true;
    }

    void emit(unsigned char* line) const override { normalise(line, 0.0f); }

    // The block of the patch at ring row row0, sample column col0 (pixel units) of channel c.
    // The area sums of a patch under weights (cells x samples), rows first. The tables are
    // template arguments and the loops unrolled so that their many zero weights cost nothing:
    // this is the stage's innermost work.
    template <const auto& weights>
    void area_sums(int c, uint32_t row0, uint32_t col0, int32_t* out) const {
        constexpr int cells = int(std::extent_v<std::remove_reference_t<decltype(weights)>, 0>);
        constexpr int n = int(std::extent_v<std::remove_reference_t<decltype(weights)>, 1>);
        const size_t s = size_t(samples_);
        int32_t across[n][cells];
#pragma GCC unroll 8
        for (int r = 0; r < n; ++r) {
            const unsigned char* row = est_[row0 + r] + size_t(col0) * s + c;
            int32_t samples[n];
#pragma GCC unroll 8
            for (int q = 0; q < n; ++q) samples[q] = row[q * s];
#pragma GCC unroll 8
            for (int x = 0; x < cells; ++x) {
                int32_t v = 0;
#pragma GCC unroll 8
                for (int q = 0; q < n; ++q) v += weights[x][q] * samples[q];
                across[r][x] = v;
            }
        }
#pragma GCC unroll 8
        for (int y = 0; y < cells; ++y)
#pragma GCC unroll 8
            for (int x = 0; x < cells; ++x) {
                int32_t v = 0;
#pragma GCC unroll 8
                for (int r = 0; r < n; ++r) v += weights[y][r] * across[r][x];
                out[y * cells + x] = v;
            }
    }

    // The patch origin (ring row, pixel column) of candidate k.
    void patch(bool is_narrow, int o, uint32_t i, int k, uint32_t& row0, uint32_t& col0) const {
        const uint32_t dy = uint32_t(k / 2), dx = uint32_t(k % 2), x0 = 2 * i;
        if (is_narrow) {
            row0 = uint32_t(o) + dy, col0 = x0 + dx;
            return;
        }
        row0 = dy, col0 = rst_lci_wide_column(x0, width_) + dx;
    }

    void fit_at(bool is_narrow, int c, uint32_t row0, uint32_t col0, const int32_t t[9], int32_t st, Fit& f) const {
        if (is_narrow)
            area_sums<kNarrowBlock>(c, row0, col0, f.d);
        else
            area_sums<kWideBlock>(c, row0, col0, f.d);
        finish_fit(f, t, st);
    }

    void contribute(bool is_narrow, int c, uint32_t i, uint32_t row0, uint32_t col0, const int32_t t[9], int32_t st, int32_t vt,
                    const Fit& f, float m) {
        int32_t fv[36] = {};
        if (m != 0) {
            if (is_narrow)
                area_sums<kNarrowFine>(c, row0, col0, fv);
            else
                area_sums<kWideFine>(c, row0, col0, fv);
        }
        float window[36];
        predict(mean_, t, st, f, m, fv, 1.0f, window);
        add_window(window, i, c, vt > kTextured);
    }

    void pass(int o) {
        const int s = samples_;
        for (uint32_t i = 0; i + 3 <= width_; ++i) {
            int32_t t[3][9], st[3], vt[3];
            for (int c = 0; c < s; ++c) take_template(i, c, t[c], st[c], vt[c]);
            const int a = s == 1 ? 0 : vt[1] < vt[0] ? (vt[2] < vt[0] ? 0 : 2) : (vt[2] < vt[1] ? 1 : 2);
            const bool is_narrow = rst_lci_narrow(t[a], vt[a]);
            Fit fits[4];
            int32_t ys[4];
            int64_t vds[4];
            for (int k = 0; k < 4; ++k) {
                uint32_t row0, col0;
                patch(is_narrow, o, i, k, row0, col0);
                fit_at(is_narrow, a, row0, col0, t[a], st[a], fits[k]);
                ys[k] = fits[k].y, vds[k] = fits[k].vd;
            }
            const RstLciChoice choice = rst_lci_choose(ys, vds);
            const int chosen = choice.candidate;
            const float m = choice.slope;
            const Fit& fit = fits[chosen];
            uint32_t row0, col0;
            patch(is_narrow, o, i, chosen, row0, col0);
            contribute(is_narrow, a, i, row0, col0, t[a], st[a], vt[a], fit, m);
            for (int c = 0; c < s; ++c) {
                if (c == a) continue;
                Fit own;
                fit_at(is_narrow, c, row0, col0, t[c], st[c], own);
                contribute(is_narrow, c, i, row0, col0, t[c], st[c], vt[c], own, slope_of(own));
            }
        }
    }
};

// Matching at the same scale: the template's own footprint, reduced by 2 x 2 sums.
class SameScale : public RstScaleLCI {
public:
    SameScale(const std::vector<RstRead*>& inputs, const LciOptions& o, int samples, bool mean, bool first)
        : RstScaleLCI(inputs, o, samples, mean, 6, texts(samples, first)), first_(first) {
        // The first stage skips untextured templates, so no footprint is sure to come first.
        limited_clearing_ = !first;
    }

    bool initiate() override {
        if (!RstScaleLCI::initiate()) return false;
        if (!first_) return true;
        try {
            count_store_.assign(3 * size_t(src_len_), kAllFromEstimate);
        } catch (const std::bad_alloc&) {
            rst_report(RST_ERROR_MEMORY, texts(samples_, true));
            return false;
        }
        for (int i = 0; i < 3; ++i) counts_[i] = count_store_.data() + i * size_t(src_len_);
        return true;
    }

private:
    static const char* texts(int samples, bool first) {
        if (first) return samples == 1 ? "RstScaleLCI8_6To6_1::initiate()" : "RstScaleLCI8x3_6To6_1::initiate()";
        return samples == 1 ? "RstScaleLCI8_6To6_2::initiate ()" : "RstScaleLCI8x3_6To6_2::initiate ()";
    }

    void rotate_counts() { std::rotate(counts_, counts_ + 1, counts_ + 3); }

    bool advance(uint32_t k) override {
        const uint32_t n = 2 * k, last = 2 * height_;
        if (n == 0) {
            for (int r = 0; r < 3; ++r)
                if (!fetch(0, rows_[r])) return false;
            for (int r = 0; r < 6; ++r)
                if (!fetch(1, est_[size_t(r)])) return false;
            clear_accumulation();
            if (first_) std::fill(count_store_.begin(), count_store_.end(), kAllFromEstimate);
            pass();
            return true;
        }
        if (n + 6 > last) {
            // The first stage's emission still needs the estimate rows and counts of the last lines.
            if (first_) rotate_estimate(2), rotate_counts();
            return true;
        }
        std::rotate(rows_, rows_ + 1, rows_ + 3);
        if (!fetch(0, rows_[2])) return false;
        rotate_estimate(2);
        if (first_) {
            rotate_counts();
            std::fill(counts_[2], counts_[2] + src_len_, kAllFromEstimate);
        }
        if (!fetch(1, est_[4]) || !fetch(1, est_[5])) return false;
        pass();
        return true;
    }

    void emit(unsigned char* line) const override {
        if (!first_) return normalise(line, kRounding);
        const size_t s = size_t(samples_);
        const unsigned char* e = est_[line_ % 2];
        const float* acc = acc_[0];
        for (size_t j = 0; j < src_len_; ++j) {
            const uint8_t c = counts_[0][j];
            const size_t ch = j % s, p = j / s;
            for (size_t o : {2 * p * s + ch, (2 * p + 1) * s + ch}) {
                if (c == kAllFromEstimate) {
                    line[o] = e[o];
                    continue;
                }
                const float a = acc[o] + float(c) * float(e[o]);
                line[o] = a <= 0 ? 0 : a >= 2295.0f ? 255 : static_cast<unsigned char>(a * kNinth);
            }
        }
    }

    void pass() {
        const size_t s = size_t(samples_);
        for (uint32_t i = 0; i + 3 <= width_; ++i)
            for (int c = 0; c < samples_; ++c) {
                int32_t t[9], st, vt;
                take_template(i, c, t, st, vt);
                if (first_ && vt <= kTextured) continue;
                int32_t w[36];
                for (int r = 0; r < 6; ++r)
                    for (int q = 0; q < 6; ++q) w[r * 6 + q] = est_[size_t(r)][(2 * i + q) * s + c];
                Fit f;
                for (int y = 0; y < 3; ++y)
                    for (int x = 0; x < 3; ++x)
                        f.d[y * 3 + x] = w[2 * y * 6 + 2 * x] + w[2 * y * 6 + 2 * x + 1] + w[(2 * y + 1) * 6 + 2 * x] + w[(2 * y + 1) * 6 + 2 * x + 1];
                finish_fit(f, t, st);
                float window[36];
                predict(mean_, t, st, f, slope_of(f), w, 4.0f, window);
                if (first_) {
                    add_window(window, i, c, true);
                    for (int k = 0; k < 3; ++k) {
                        const size_t j = (i + k) * s + c;
                        --counts_[0][j], --counts_[1][j], --counts_[2][j];
                    }
                } else {
                    add_window(window, i, c, false);
                }
            }
    }

    bool first_;
    std::vector<uint8_t> count_store_;
    uint8_t* counts_[3] = {};
};

template <bool First>
struct SameStage final : SameScale {
    SameStage(const std::vector<RstRead*>& inputs, const LciOptions& o, int samples, bool mean) : SameScale(inputs, o, samples, mean, First) {}
};

}  // namespace

RstLciChoice rst_lci_choose(const int32_t y[4], const int64_t vd[4]) {
    double best = -1;
    RstLciChoice choice{0, 0.0f};
    for (int k = 0; k < 4; ++k) {
        float m = 0;
        double score = 0;
        if (vd[k] > 0) {
            m = float(double(float(y[k])) / double(vd[k]));
            if (!(-kSlopeLimit < m && m <= kSlopeLimit)) continue;
            score = double(float(y[k])) * double(m);
        }
        if (score > best) best = score, choice = {k, m};
    }
    return choice;
}

uint32_t rst_lci_wide_column(uint32_t x0, uint32_t width) { return x0 == 0 ? 0 : x0 + 6 == 2 * width ? 2 * width - 8 : x0 - 1; }

bool rst_lci_narrow(const int32_t t[9], int32_t vt) {
    if (vt < kWideActivity) return true;
    const int32_t d1 = (t[0] + t[1] + t[3]) - (t[5] + t[7] + t[8]), d2 = (t[1] + t[2] + t[5]) - (t[3] + t[6] + t[7]);
    const int32_t lh = (t[0] + t[3] + t[6]) + (t[2] + t[5] + t[8]) - 2 * (t[1] + t[4] + t[7]);
    const int32_t lv = (t[0] + t[1] + t[2]) + (t[6] + t[7] + t[8]) - 2 * (t[3] + t[4] + t[5]);
    return std::abs(std::abs(d1) - std::abs(d2)) <= kDiagonalsAlike && (std::abs(lh) >= kStrongLine || std::abs(lv) >= kStrongLine);
}

#define M714E_LCI_CREATE(Name, Stage, samples, mean)                                                        \
    RstRead* Name::create(const std::vector<RstRead*>& inputs, bool, const LciOptions* options) {         \
        return make_stage<Stage>(inputs, options, samples, mean, #Name "::create()");                    \
    }
M714E_LCI_CREATE(RstScaleLCI8_5To6, ScaleMatch, 1, false)
M714E_LCI_CREATE(RstScaleLCI8_5To6_other, ScaleMatch, 1, true)
M714E_LCI_CREATE(RstScaleLCI8x3_5To6, ScaleMatch, 3, false)
M714E_LCI_CREATE(RstScaleLCI8x3_5To6_other, ScaleMatch, 3, true)
M714E_LCI_CREATE(RstScaleLCI8_6To6_1, SameStage<true>, 1, false)
M714E_LCI_CREATE(RstScaleLCI8_6To6_1_other, SameStage<true>, 1, true)
M714E_LCI_CREATE(RstScaleLCI8x3_6To6_1, SameStage<true>, 3, false)
M714E_LCI_CREATE(RstScaleLCI8x3_6To6_1_other, SameStage<true>, 3, true)
M714E_LCI_CREATE(RstScaleLCI8_6To6_2, SameStage<false>, 1, false)
M714E_LCI_CREATE(RstScaleLCI8_6To6_2_other, SameStage<false>, 1, true)
M714E_LCI_CREATE(RstScaleLCI8x3_6To6_2, SameStage<false>, 3, false)
M714E_LCI_CREATE(RstScaleLCI8x3_6To6_2_other, SameStage<false>, 3, true)
#undef M714E_LCI_CREATE
