// LC doubling stages: the line schedule, template matching and the two forms of prediction.
#include "RstScaleLC.h"

#include <algorithm>
#include <climits>
#include <new>

#include "RstContext.h"
#include "RstCreateGuard.h"
#include "RstHeader.h"
#include "RstStatus.h"

namespace {

constexpr float kNinth = 0.11111111f;
// Slope ranges: a neighbourhood this active may take a strongly scaled copy of a window.
constexpr int32_t kWideActivity = 80000;
constexpr float kWideSlope = 0.625f;
constexpr float kNarrowSlope = 0.075f;

// Block weights: 16 times the bilinear value of a 4-sample run at 0.25, 1.5 and 2.75.
constexpr int32_t kBlockWeight[3][4] = {{3, 1, 0, 0}, {0, 2, 2, 0}, {0, 0, 1, 3}};
// Fine weights: 16 times the run's value at 0, 0.5, 1, 2, 2.5 and 3 (one factor of 4 per axis).
constexpr int32_t kFineWeight[6][4] = {{4, 0, 0, 0}, {2, 2, 0, 0}, {0, 4, 0, 0},
                                       {0, 0, 4, 0}, {0, 0, 2, 2}, {0, 0, 0, 4}};

struct Stats {
    int32_t vd, y;
};

Stats stats(const RstLcBlock& b, const int32_t* t, int32_t st) {
    int32_t sq = 0, cross = 0;
    for (int k = 0; k < 9; ++k) sq += b.d[k] * b.d[k], cross += b.d[k] * t[k];
    return {9 * sq - b.sum * b.sum, 9 * cross - st * b.sum};
}

// The checks every class's create shares; make builds the stage once they pass.
template <class Make>
RstRead* make_leaf(RstRead* source, const LcOptions* options, int samples, const char* text, Make make) {
    RstCreateGuard guard(source);
    if (!source || !options) {
        rst_report(RST_ERROR_ARGUMENT, text);
        return nullptr;
    }
    const RstHeader h(source);
    const bool rgb_ok = samples == 1 || (h.color_type && h.color_type->is_rgb());
    if (h.bits_per_sample != 8 || h.samples_per_pixel != samples || h.component_kind != RST_COMPONENT_UINT ||
        h.encode_type != RST_ENCODE_RAW || h.colormap || !rgb_ok || h.width < 5 || h.height < 5) {
        rst_report(RST_ERROR_UNSUITABLE, text);
        return nullptr;
    }
    // The doubled line and height are 32-bit signed counts.
    if (uint64_t(h.width) * 2 * uint64_t(samples) > uint64_t(INT_MAX) || uint64_t(h.height) * 2 > uint64_t(INT_MAX)) {
        rst_report(RST_ERROR_ARGUMENT, text);
        return nullptr;
    }
    return rst_create_end(make(), guard);
}

}  // namespace

RstScaleLC::RstScaleLC(RstRead* source, const LcOptions& options, int samples) : RstProcess(source), samples_(samples) {
    const RstHeader h(source);
    width_ = h.width;
    height_ = h.height;
    src_len_ = width_ * uint32_t(samples);
    out_len_ = 2 * src_len_;
    threshold_ = options.threshold;
}

RstRead* RstScaleLC::create(RstRead* source, bool other, const LcOptions* options) {
    static const char kText[] = "RstScaleLC::create()";
    if (!source || !options) {
        RstCreateGuard guard(source);
        rst_report(RST_ERROR_ARGUMENT, kText);
        return nullptr;
    }
    const RstHeader h(source);
    if (h.samples_per_pixel == 1)
        return other ? RstScaleLC8_other::create(source, other, options) : RstScaleLC8::create(source, other, options);
    return other ? RstScaleLC8x3_other::create(source, other, options) : RstScaleLC8x3::create(source, other, options);
}

void RstScaleLC::header(RstHeader& out) {
    source_header(out);
    out.width = 2 * width_;
    out.height = 2 * height_;
}

bool RstScaleLC::initiate() {
    try {
        bytes_.assign(std::max<size_t>(src_len_, size_t(std::max(first_input()->read_size(), 0))), 0);
        row_store_.assign(5 * size_t(src_len_), 0);
        count_store_.assign(3 * size_t(src_len_), 0);
        acc_store_.assign(6 * size_t(out_len_), 0.0f);
        col_sum_.assign(src_len_, 0);
        col_sq_.assign(src_len_, 0);
    } catch (const std::bad_alloc&) {
        rst_report(RST_ERROR_MEMORY, "RstScaleLC::initiate()");
        return false;
    }
    lay_rings();
    return true;
}

void RstScaleLC::lay_rings() {
    for (int i = 0; i < 5; ++i) rows_[i] = row_store_.data() + i * size_t(src_len_);
    for (int i = 0; i < 3; ++i) counts_[i] = count_store_.data() + i * size_t(src_len_);
    for (int i = 0; i < 6; ++i) acc_[i] = acc_store_.data() + i * size_t(out_len_);
}

void RstScaleLC::reset() {
    source_reset();
    lay_rings();
    line_ = 0;
    failed_ = false;
}

bool RstScaleLC::fetch(int32_t* into) {
    if (first_input()->read(bytes_.data()) != first_input()->read_size()) return false;
    for (uint32_t i = 0; i < src_len_; ++i) into[i] = bytes_[i];
    return true;
}

int RstScaleLC::read(unsigned char* line) {
    const uint32_t n = line_, last = 2 * height_;
    if (failed_ || n >= last) return 0;
    if (n % 2 == 0) {
        std::rotate(counts_, counts_ + 1, counts_ + 3);
        std::fill(counts_[2], counts_[2] + src_len_, 0);
        if (n == 0) {
            for (int k = 0; k < 5; ++k)
                if (!fetch(rows_[k])) return failed_ = true, 0;
            std::fill(acc_store_.begin(), acc_store_.end(), 0.0f);
            std::fill(count_store_.begin(), count_store_.end(), 0);
            match_row(0);
        } else if (n == 2) {
            match_row(1);
        } else if (n + 6 < last) {
            std::rotate(rows_, rows_ + 1, rows_ + 5);
            if (!fetch(rows_[4])) return failed_ = true, 0;
            match_row(1);
        } else if (n + 4 < last) {
            match_row(2);
        }
    }
    emit_line(line);
    std::rotate(acc_, acc_ + 1, acc_ + 6);
    std::fill(acc_[5], acc_[5] + out_len_, 0.0f);
    ++line_;
    return int(out_len_);
}

void RstScaleLC::emit_line(unsigned char* dst) const {
    const uint32_t n = line_, last = 2 * height_;
    const int32_t* fallback = n < 2 ? rows_[0] : n + 6 < last ? rows_[1] : n + 4 < last ? rows_[2] : n + 2 < last ? rows_[3] : rows_[4];
    const int32_t* count = counts_[0];
    const float* acc = acc_[0];
    const uint32_t s = uint32_t(samples_);
    for (uint32_t j = 0; j < src_len_; ++j) {
        const uint32_t o = 2 * j - j % s;
        const int32_t c = count[j];
        if (c == 0) {
            dst[o] = dst[o + s] = static_cast<unsigned char>(fallback[j]);
            continue;
        }
        const float top = 255.0f * float(c);
        for (uint32_t k : {o, o + s}) {
            const float a = acc[k];
            dst[k] = a <= 0 ? 0 : a >= top ? 255 : static_cast<unsigned char>(a / float(c));
        }
    }
}

void RstScaleLC::block(int ch, int wcol, int wrow, RstLcBlock& out) const {
    const int s = samples_;
    int32_t across[4][3];
    for (int r = 0; r < 4; ++r) {
        const int32_t* row = rows_[wrow + r] + size_t(wcol) * s + ch;
        for (int x = 0; x < 3; ++x) {
            int32_t v = 0;
            for (int c = 0; c < 4; ++c) v += kBlockWeight[x][c] * row[c * s];
            across[r][x] = v;
        }
    }
    out.sum = 0;
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x) {
            int32_t v = 0;
            for (int r = 0; r < 4; ++r) v += kBlockWeight[y][r] * across[r][x];
            out.d[y * 3 + x] = v;
            out.sum += v;
        }
}

void RstScaleLC::fine(int ch, int wcol, int wrow, int32_t f[6][6]) const {
    const int s = samples_;
    int32_t across[4][6];
    for (int r = 0; r < 4; ++r) {
        const int32_t* row = rows_[wrow + r] + size_t(wcol) * s + ch;
        for (int v = 0; v < 6; ++v) {
            int32_t sum = 0;
            for (int c = 0; c < 4; ++c) sum += kFineWeight[v][c] * row[c * s];
            across[r][v] = sum;
        }
    }
    for (int u = 0; u < 6; ++u)
        for (int v = 0; v < 6; ++v) {
            int32_t sum = 0;
            for (int r = 0; r < 4; ++r) sum += kFineWeight[u][r] * across[r][v];
            f[u][v] = sum;
        }
}

void RstScaleLC::match_row(int offset) {
    const int s = samples_;
    const int w = int(width_);
    for (uint32_t j = 0; j < src_len_; ++j) {
        int32_t sum = 0, sq = 0;
        for (int r = 0; r < 3; ++r) {
            const int32_t v = rows_[offset + r][j];
            sum += v, sq += v * v;
        }
        col_sum_[j] = sum, col_sq_[j] = sq;
    }
    const float wide = kWideSlope, narrow = kNarrowSlope;
    for (int p = 0; p + 3 <= w; ++p) {
        int32_t st[3] = {}, vt[3] = {};
        for (int ch = 0; ch < s; ++ch) {
            const size_t j = size_t(p) * s + ch;
            st[ch] = col_sum_[j] + col_sum_[j + s] + col_sum_[j + 2 * s];
            const int32_t sq = col_sq_[j] + col_sq_[j + s] + col_sq_[j + 2 * s];
            vt[ch] = 9 * sq - st[ch] * st[ch];
        }
        // The largest activity decides, ties to the later channel.
        const int a = s == 1 ? 0 : vt[1] < vt[0] ? (vt[2] < vt[0] ? 0 : 2) : (vt[2] < vt[1] ? 1 : 2);
        if (vt[a] < threshold_) continue;
        int32_t t[3][9];
        for (int ch = 0; ch < s; ++ch)
            for (int y = 0; y < 3; ++y)
                for (int x = 0; x < 3; ++x) t[ch][y * 3 + x] = rows_[offset + y][size_t(p + x) * s + ch];
        const int d = p == 0 ? 1 : p == w - 3 ? p - 1 : p;
        const float limit = vt[a] >= kWideActivity ? wide : narrow;
        double best = -1;
        float slope = 0;
        int wrow = 0, wcol = d;
        RstLcBlock chosen{}, cand;
        for (int k = 0; k < 4; ++k) {
            const int kr = k / 2, kc = d - 1 + k % 2;
            block(a, kc, kr, cand);
            const Stats m = stats(cand, t[a], st[a]);
            double x = 0, score = 0;
            if (m.vd > 0) {
                const float y = float(m.y);
                const double q = double(y) / double(m.vd);
                // The first candidate's test and score keep the quotient unrounded.
                x = k == 0 ? q : double(float(q));
                if (!(-double(limit) < x && x <= double(limit))) continue;
                score = double(y) * x;
            }
            if (score > best) {
                best = float(score);
                slope = float(x);
                wrow = kr, wcol = kc;
                chosen = cand;
            }
        }
        // With none acceptable the slope stays 0, so the block does not matter, and the other
        // channels read the window at row 0, column d.
        add_prediction(p, a, wcol, wrow, slope, chosen, t[a], st[a]);
        for (int ch = 0; ch < s; ++ch) {
            if (ch != a) {
                if (vt[ch] < threshold_) continue;
                RstLcBlock other;
                block(ch, wcol, wrow, other);
                const Stats m = stats(other, t[ch], st[ch]);
                const float own = m.vd > 0 ? float(double(float(m.y)) / double(m.vd)) : 0.0f;
                add_prediction(p, ch, wcol, wrow, own, other, t[ch], st[ch]);
            }
            for (int k = 0; k < 3; ++k) {
                const size_t j = size_t(p + k) * s + ch;
                ++counts_[0][j], ++counts_[1][j], ++counts_[2][j];
            }
        }
    }
}

void RstScaleLC8::add_prediction(int p, int ch, int wcol, int wrow, float slope, const RstLcBlock& block,
                                 const int32_t* t, int32_t) {
    int32_t f[6][6];
    fine(ch, wcol, wrow, f);
    float base[9];
    for (int k = 0; k < 9; ++k) base[k] = float(t[k]) - slope * float(block.d[k]);
    const size_t s = size_t(samples_), first = 2 * size_t(p) * s + ch;
    for (int u = 0; u < 6; ++u)
        for (int v = 0; v < 6; ++v) acc_[u][first + v * s] += base[(u / 2) * 3 + v / 2] + slope * float(f[u][v]);
}

void RstScaleLC8_other::add_prediction(int p, int ch, int wcol, int wrow, float slope, const RstLcBlock& block,
                                       const int32_t*, int32_t st) {
    int32_t f[6][6];
    fine(ch, wcol, wrow, f);
    const float base = (float(st) - slope * float(block.sum)) * kNinth;
    const size_t s = size_t(samples_), first = 2 * size_t(p) * s + ch;
    for (int u = 0; u < 6; ++u)
        for (int v = 0; v < 6; ++v) acc_[u][first + v * s] += base + slope * float(f[u][v]);
}

RstRead* RstScaleLC8::create(RstRead* source, bool, const LcOptions* options) {
    return make_leaf(source, options, 1, "RstScaleLC8::create()",
                     [&] { return new (std::nothrow) RstScaleLC8(source, *options, 1); });
}

RstRead* RstScaleLC8_other::create(RstRead* source, bool, const LcOptions* options) {
    return make_leaf(source, options, 1, "RstScaleLC8_other::create()",
                     [&] { return new (std::nothrow) RstScaleLC8_other(source, *options, 1); });
}

RstRead* RstScaleLC8x3::create(RstRead* source, bool, const LcOptions* options) {
    return make_leaf(source, options, 3, "RstScaleLC8x3::create()",
                     [&] { return new (std::nothrow) RstScaleLC8x3(source, *options); });
}

RstRead* RstScaleLC8x3_other::create(RstRead* source, bool, const LcOptions* options) {
    return make_leaf(source, options, 3, "RstScaleLC8x3_other::create()",
                     [&] { return new (std::nothrow) RstScaleLC8x3_other(source, *options); });
}
