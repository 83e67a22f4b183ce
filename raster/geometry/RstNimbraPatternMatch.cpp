// The pattern matcher's window step and its row buffers.
#include "RstNimbraPatternMatch.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <new>

#include "RstContext.h"
#include "RstCreateGuard.h"
#include "RstHeader.h"
#include "RstPatternKernels.h"
#include "RstStatus.h"

namespace {

constexpr int32_t kCentre = 255;

}  // namespace

bool RstNimbraPatternMatch::kernel_usable(const RstKernel& kernel) {
    if (!kernel.weights() || kernel.width != kernel.height || kernel.width < 3 || !rst_window_valid(kernel))
        return false;
    std::array<uint32_t, 9> seen{};  // -4 … -1, 1 … 4, centre
    for (uint32_t i = 0; i < kernel.height; ++i)
        for (uint32_t j = 0; j < kernel.width; ++j) {
            const int32_t c = kernel.weight(i, j);
            if (c == 0) continue;
            if (c == kCentre)
                ++seen[8];
            else if (c >= -4 && c <= 4)
                ++seen[size_t(c < 0 ? c + 4 : c + 3)];
            else
                return false;
        }
    return std::all_of(seen.begin(), seen.end(), [](uint32_t n) { return n > 0; });
}

RstNimbraPatternMatch::RstNimbraPatternMatch(RstRead* source, const RstKernel& kernel, const unsigned char* fill,
                                             const RstNimbraPatternParam& param)
    : RstFilter<1>(source, kernel, fill), k_(kernel.width), param_(param) {
    for (uint32_t i = 0; i < k_; ++i)
        for (uint32_t j = 0; j < k_; ++j)
            if (const int32_t c = kernel.weight(i, j)) cells_.push_back({i, j, c});
    // Every test a pixel must pass only rules it out, so they can come in any order: the
    // centre alone rejects paper and flat areas, the near sides most of the rest (smooth
    // pictures), and the far cells are read only for what is left. The count of centre cells
    // at the window minimum does not depend on the order of the cells either.
    const auto near_first = std::stable_partition(cells_.begin(), cells_.end(),
                                                  [](const Cell& e) { return e.code == kCentre; });
    centre_end_ = size_t(near_first - cells_.begin());
    near_end_ = size_t(std::stable_partition(near_first, cells_.end(), [](const Cell& e) { return e.code > 0; }) -
                       cells_.begin());
    std::stable_sort(cells_.begin() + ptrdiff_t(centre_end_), cells_.begin() + ptrdiff_t(near_end_),
                     [](const Cell& a, const Cell& b) { return a.code < b.code; });
    std::stable_sort(cells_.begin() + ptrdiff_t(near_end_), cells_.end(),
                     [](const Cell& a, const Cell& b) { return a.code > b.code; });
    for (const Cell& e : cells_)
        if (e.code != kCentre) ++(e.code > 0 ? near_count_[e.code] : far_count_[-e.code]);
    near_group_end_[0] = centre_end_;
    far_group_end_[0] = near_end_;
    for (int q = 1; q <= 4; ++q) {
        near_group_end_[q] = near_group_end_[q - 1] + size_t(near_count_[q]);
        far_group_end_[q] = far_group_end_[q - 1] + size_t(far_count_[q]);
    }
    at_.resize(cells_.size());
    centre_divisor_.set(int(centre_end_));
    for (int q = 1; q <= 4; ++q) near_divisor_[q].set(near_count_[q]);
}

RstNimbraPatternMatch* RstNimbraPatternMatch::create(RstRead* source, const RstKernel* kernel,
                                                     const unsigned char* fill, const RstNimbraPatternParam* param) {
    static const char kText[] = "RstNimbraPatternMatch::create()";
    RstCreateGuard guard(source);
    if (!source || !kernel || !kernel->weights() || !fill || !param) {
        rst_report(RST_ERROR_ARGUMENT, kText);
        return nullptr;
    }
    const RstHeader h(source);
    if (!h.is_raw_gray8()) {
        rst_report(RST_ERROR_UNSUITABLE, kText);
        return nullptr;
    }
    if (!kernel_usable(*kernel)) {
        rst_report(RST_ERROR_ARGUMENT, kText);
        return nullptr;
    }
    RstNimbraPatternMatch* stage = nullptr;
    try {
        stage = new RstNimbraPatternMatch(source, *kernel, fill, *param);
    } catch (const std::bad_alloc&) {
        stage = nullptr;
    }
    return rst_create_end(stage, guard);
}

bool RstNimbraPatternMatch::initiate() {
    static const char kText[] = "RstNimbraPatternMatch::initiate()";
    b_ = param_.half_size;
    const uint64_t n = uint64_t(b_) * 2 + 1;
    const uint64_t length = uint64_t(width_) + n - 1;
    if (!ring_ || n > UINT32_MAX || length > SIZE_MAX / n) {
        rst_report(RST_ERROR_MEMORY, kText);
        return false;
    }
    n_ = uint32_t(n);
    row_length_ = size_t(length);
    rows_.reset(new (std::nothrow) unsigned char[row_length_ * n_ + 8]());
    if (!rows_) {
        rst_report(RST_ERROR_MEMORY, kText);
        return false;
    }
    pass_rows_ = RstPatternRows{};
    pass_rows_.centre_count = int(centre_end_);
    for (int q = 1; q <= 4; ++q) pass_rows_.group_count[q - 1] = near_count_[q];
    pass_rows_.min_contrast = param_.min_contrast;
    pass_rows_.max_centre_spread = param_.max_centre_spread;
    pass_ = rst_pattern_rows_fit(pass_rows_) ? rst_pattern_vector_kernel() : nullptr;
    if (pass_) {
        candidates_.reset(new (std::nothrow) unsigned char[size_t(width_) + 8]);
        if (!candidates_) {
            rst_report(RST_ERROR_MEMORY, kText);
            return false;
        }
    }
    return true;
}

void RstNimbraPatternMatch::mark(int64_t row, int64_t x, int dy0, int dy1, int dx0, int dx1) {
    // Marks are a few bytes wide and come by the thousand on a page of lines: up to eight are set
    // by one OR of a word (the row buffers end in eight spare bytes), the ring slot of a row is
    // the centre's stepped, not divided.
    static const std::array<uint64_t, 9> kOnes = [] {
        std::array<uint64_t, 9> ones{};
        for (size_t span = 0; span <= 8; ++span) {
            unsigned char bytes[8] = {};
            std::memset(bytes, 255, span);
            std::memcpy(&ones[span], bytes, 8);
        }
        return ones;
    }();
    const int span = dx1 - dx0 + 1;
    if (span <= 0) return;
    for (int dy = dy0; dy <= dy1; ++dy) {
        // Rows above the page would share a buffer with a row still to come, rows below it
        // are never delivered.
        const int64_t r = row + dy;
        if (r < 0 || r >= int64_t(height_)) continue;
        int64_t slot = int64_t(centre_slot_) + dy;
        if (slot < 0) slot += n_;
        else if (slot >= int64_t(n_)) slot -= n_;
        unsigned char* p = rows_.get() + size_t(slot) * row_length_ + (x + b_ + dx0);
        if (span <= 8) {
            uint64_t word;
            std::memcpy(&word, p, 8);
            word |= kOnes[size_t(span)];
            std::memcpy(p, &word, 8);
        } else {
            for (int dx = 0; dx < span; ++dx) p[dx] = 255;
        }
    }
}

bool RstNimbraPatternMatch::step() {
    if (!ring_->advance()) return false;
    const int64_t c = int64_t(steps_++);
    centre_slot_ = uint32_t(uint64_t(c) % n_);
    const int b = int(b_);
    const int contrast = param_.min_contrast, side = param_.max_side_difference;
    const uint32_t k = k_;
    unsigned char* const* lines = ring_->lines();
    for (size_t i = 0; i < cells_.size(); ++i) at_[i] = lines[cells_[i].row] + cells_[i].column;
    const unsigned char* const* at = at_.data();
    const int cc = int(centre_end_);
    const int* const cp = near_count_;
    const int* const cm = far_count_;
    const unsigned char* candidates = nullptr;
    if (pass_) {
        pass_rows_.centre = at;
        pass_rows_.sides = at + centre_end_;
        pass_(pass_rows_, width_, candidates_.get());
        candidates = candidates_.get();
    }
    for (uint32_t x = 0; x < width_; ++x) {
        if (candidates) {
            // Most of a page fails the first tests: eight pixels at a time pass over them.
            for (uint64_t none = 0; x + 8 <= width_; x += 8) {
                std::memcpy(&none, candidates + x, 8);
                if (none != 0) break;
            }
            if (x >= width_) break;
            if (!candidates[x]) continue;
        }
        auto cell = [&](uint32_t i, uint32_t j) { return int(lines[i][x + j]); };
        int minimum = 256, centre_minima = 0, sc = 0, max_c = 0;
        size_t i = 0;
        for (; i < centre_end_; ++i) {
            const int v = at[i][x];
            if (v < minimum) {
                minimum = v;
                centre_minima = 1;
            } else if (v == minimum) {
                ++centre_minima;
            }
            sc += v;
            max_c = std::max(max_c, v);
        }
        const int mean_c = centre_divisor_.divide(sc);
        if (max_c - mean_c > param_.max_centre_spread || mean_c <= contrast) continue;
        int sp[5] = {}, sm[5] = {};
        for (int q = 1; q <= 4; ++q) {
            int sum = 0;
            for (; i < near_group_end_[q]; ++i) {
                const int v = at[i][x];
                if (v < minimum) {
                    minimum = v;
                    centre_minima = 0;
                }
                sum += v;
            }
            sp[q] = sum;
        }
        const CountDivisor* nd = near_divisor_;
        int m[5] = {0, nd[1].divide(sp[1]), nd[2].divide(sp[2]), nd[3].divide(sp[3]), nd[4].divide(sp[4])};
        int i0 = 1;
        for (int q = 2; q <= 4; ++q)
            if (m[q] < m[i0]) i0 = q;
        const int r = m[i0];
        if (r >= 255 - contrast || mean_c <= r + contrast) continue;
        for (int q = 1; q <= 4; ++q) {
            int sum = 0;
            for (; i < far_group_end_[q]; ++i) {
                const int v = at[i][x];
                if (v < minimum) {
                    minimum = v;
                    centre_minima = 0;
                }
                sum += v;
            }
            sm[q] = sum;
        }
        if (centre_minima >= param_.max_centre_minima || minimum >= 255 - contrast) continue;
        int direction;
        if (i0 == 4 || r == 0)
            direction = i0;
        else if (m[1] + m[2] < m[3] + m[4])
            direction = m[1] < m[2] ? 1 : 2;
        else
            direction = m[3] < m[4] ? 3 : 4;
        static constexpr int kOpposite[5] = {0, 2, 1, 4, 3};
        const int md = m[direction], mo = m[kOpposite[direction]];
        if (mean_c > mo && mean_c - mo > contrast && std::abs(md - mo) <= side) {
            mark(c, x, -(b - 1), b - 1, -(b - 1), b - 1);
            continue;
        }
        // Corners: the far side's two ends decide which way the corner turns; A is the mean
        // over the arm cells, B the near cell of the other leg.
        enum Corner { kUpLeft, kUpRight, kDownLeft, kDownRight };
        const uint32_t e = k - 1, f = k - 2;
        int a1, a2, first_a, first_b, second_a, second_b;
        Corner first, second;
        auto mean = [](int sum, int count) { return sum / count; };
        switch (direction) {
        case 1:
            a1 = mean(cell(e, 1) + sm[2], cm[2] + 1);
            a2 = mean(cell(e, f) + sm[2], cm[2] + 1);
            first_a = mean(cell(f, 1) + sp[3] + sp[2] + sc, cp[3] + cp[2] + cc + 1);
            first_b = mean(cell(1, 1) + sp[1], cp[1] + 1);
            first = kDownLeft;
            second_a = mean(cell(f, f) + sp[4] + sp[2] + sc, cp[4] + cp[2] + cc + 1);
            second_b = mean(cell(1, f) + sp[1], cp[1] + 1);
            second = kDownRight;
            break;
        case 2:
            a1 = mean(cell(0, 1) + sm[1], cm[1] + 1);
            a2 = mean(cell(0, f) + sm[1], cm[1] + 1);
            first_a = mean(cell(1, 1) + sp[1] + sp[3] + sc, cp[1] + cp[3] + cc + 1);
            first_b = mean(cell(f, 1) + sp[2], cp[2] + 1);
            first = kUpLeft;
            second_a = mean(cell(1, f) + sp[1] + sp[4] + sc, cp[1] + cp[4] + cc + 1);
            second_b = mean(cell(f, f) + sp[2], cp[2] + 1);
            second = kUpRight;
            break;
        case 3:
            a1 = mean(cell(1, e) + sm[4], cm[4] + 1);
            a2 = mean(cell(f, e) + sm[4], cm[4] + 1);
            first_a = mean(cell(1, f) + sp[1] + sp[4] + sc, cp[1] + cp[4] + cc + 1);
            first_b = mean(cell(1, 1) + sp[3], cp[3] + 1);
            first = kUpRight;
            second_a = mean(cell(f, f) + sp[4] + sp[2] + sc, cp[4] + cp[2] + cc + 1);
            second_b = mean(cell(f, 1) + sp[3], cp[3] + 1);
            second = kDownRight;
            break;
        default:
            a1 = mean(cell(1, 0) + sm[3], cm[3] + 1);
            a2 = mean(cell(f, 0) + sm[3], cm[3] + 1);
            first_a = mean(cell(1, 1) + sp[3] + sp[1] + sc, cp[1] + cp[3] + cc + 1);
            first_b = mean(cell(1, f) + sp[4], cp[4] + 1);
            first = kUpLeft;
            second_a = mean(cell(f, 1) + sp[3] + sp[2] + sc, cp[3] + cp[2] + cc + 1);
            second_b = mean(cell(f, f) + sp[4], cp[4] + 1);
            second = kDownLeft;
            break;
        }
        const bool take_first = a1 < a2;
        const int a = take_first ? a1 : a2;
        const int big_a = take_first ? first_a : second_a, big_b = take_first ? first_b : second_b;
        if (!(big_a > a && big_a - a > contrast && std::abs(big_b - a) <= side)) continue;
        switch (take_first ? first : second) {
        case kUpLeft: mark(c, x, -b, b - 1, -b, b - 1); break;
        case kUpRight: mark(c, x, -b, b - 1, -b + 1, b); break;
        case kDownLeft: mark(c, x, -b + 1, b, -b, b - 1); break;
        case kDownRight: mark(c, x, -b + 1, b, -b + 1, b); break;
        }
    }
    return true;
}

bool RstNimbraPatternMatch::advance_line(unsigned char* line) {
    if (!primed_) {
        primed_ = true;
        for (uint32_t i = 0; i < b_; ++i)
            if (!step()) return false;
    }
    if (delivered_ >= height_ || !step()) return false;
    unsigned char* row = buffer(delivered_);
    if (line) std::memcpy(line, row + b_, width_);
    std::memset(row, 0, row_length_);
    ++delivered_;
    return true;
}

int RstNimbraPatternMatch::read(unsigned char* line) { return advance_line(line) ? int(width_) : 0; }

int RstNimbraPatternMatch::skip(int count) {
    int i = 0;
    while (i < count && advance_line(nullptr)) ++i;
    return i;
}

void RstNimbraPatternMatch::reset() {
    RstFilter<1>::reset();
    steps_ = 0;
    primed_ = false;
    if (rows_) std::memset(rows_.get(), 0, row_length_ * n_);
}
