// The block background: representative colours of partly covered blocks, neighbours' colours
// for covered ones.
#include "RstGenerateBlockBackFromMask.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <type_traits>

#include "RstColorType.h"
#include "RstContext.h"
#include "RstCreateGuard.h"
#include "RstHeader.h"
#include "RstStatus.h"

namespace {

constexpr unsigned char kOn = 255;
constexpr unsigned char kLabWhite[3] = {255, 128, 96};
constexpr unsigned char kYCbCrWhite[3] = {255, 128, 128};
constexpr double kFarthest = 3.0 * 255 * 255;

bool plain_8bit(const RstHeader& h) {
    return h.bits_per_sample == 8 && h.component_kind == RST_COMPONENT_UINT && h.encode_type == RST_ENCODE_RAW &&
           !h.colormap;
}

}  // namespace

RstGenerateBlockBackFromMask::RstGenerateBlockBackFromMask(RstRead* image, RstRead* mask, uint32_t bw, uint32_t bh)
    : RstCompose({image, mask}), bw_(bw), bh_(bh) {
    const RstHeader h(image);
    width_ = h.width;
    height_ = h.height;
    samples_ = uint32_t(h.samples_per_pixel);
    if (samples_ == 1) {
        default_colour_[0] = h.color_type->is_gray_reverse() ? 0 : 255;
    } else {
        std::copy_n(h.color_type->is_ycbcr() ? kYCbCrWhite : kLabWhite, 3, default_colour_);
    }
}

RstGenerateBlockBackFromMask* RstGenerateBlockBackFromMask::create(RstRead* image, RstRead* mask, uint32_t bw,
                                                                   uint32_t bh) {
    static const char kText[] = "RstGenerateBlockBackFromMask::create()";
    RstCreateGuard guard(image, mask);
    if (!image || !mask || bw == 0 || bh == 0) {
        rst_report(RST_ERROR_ARGUMENT, kText);
        return nullptr;
    }
    const RstHeader i(image), m(mask);
    const RstColorType* t = i.color_type;
    const bool one = i.samples_per_pixel == 1 && t && (t->is_gray_reverse() || (t->is_gray() && !t->is_lstar()));
    const bool three = i.samples_per_pixel == 3 && t && (t == RstLABColorType::itu_instance() || t->is_ycbcr());
    const bool fits = plain_8bit(i) && (one || three) && plain_8bit(m) && m.samples_per_pixel == 1 &&
                      m.width == i.width && m.height == i.height;
    if (!fits) {
        rst_report(RST_ERROR_UNSUITABLE, kText);
        return nullptr;
    }
    RstGenerateBlockBackFromMask* stage = nullptr;
    try {
        stage = new RstGenerateBlockBackFromMask(image, mask, bw, bh);
    } catch (const std::bad_alloc&) {
        rst_report(RST_ERROR_MEMORY, kText);
        return nullptr;
    }
    return rst_create_end(stage, guard);
}

void RstGenerateBlockBackFromMask::header(RstHeader& out) { image()->header(out); }

void RstGenerateBlockBackFromMask::fill_pixels(unsigned char* row, const unsigned char* colour, size_t pixels) {
    for (size_t p = 0; p < pixels; ++p) std::memcpy(row + p * samples_, colour, samples_);
}

bool RstGenerateBlockBackFromMask::initiate() {
    nbx_ = (width_ + bw_ - 1) / bw_;
    nby_ = (height_ + bh_ - 1) / bh_;
    wp_ = nbx_ * bw_;
    hp_ = nby_ * bh_;
    image_line_size_ = uint32_t(image()->read_size());
    mask_line_size_ = uint32_t(mask()->read_size());
    out_line_size_ = width_ * samples_;
    padded_line_size_ = wp_ * samples_;
    try {
        image_block_.assign(size_t(bh_) * padded_line_size_, 0);
        mask_block_.assign(size_t(bh_) * wp_, 0);
        output_.assign(2 * size_t(bh_) * padded_line_size_, 0);
        count_table_.assign(3 * (size_t(nbx_) + 2), 0);
        colour_table_.assign(3 * (size_t(nbx_) + 2) * samples_, 0);
    } catch (const std::bad_alloc&) {
        rst_report(RST_ERROR_MEMORY, "RstGenerateBlockBackFromMask::initiate()", this);
        return false;
    }
    primed_ = prime();
    return true;
}

bool RstGenerateBlockBackFromMask::prime() {
    std::memcpy(current_, default_colour_, samples_);
    fill_pixels(image_block_.data(), default_colour_, size_t(bh_) * wp_);
    fill_pixels(output_.data(), default_colour_, 2 * size_t(bh_) * wp_);
    fill_pixels(colour_table_.data(), default_colour_, 3 * (size_t(nbx_) + 2));
    std::fill(mask_block_.begin(), mask_block_.end(), 0);
    std::fill(count_table_.begin(), count_table_.end(), 0);
    for (int r = 0; r < 3; ++r) {
        counts_[r] = count_table_.data() + size_t(r) * (nbx_ + 2);
        colours_[r] = colour_table_.data() + size_t(r) * (nbx_ + 2) * samples_;
    }
    out_rows_[0] = output_.data();
    out_rows_[1] = output_.data() + size_t(bh_) * padded_line_size_;
    source_lines_ = block_rows_ = delivered_ = 0;
    if (!read_block_row()) return false;
    analyse_block_row(counts_[2], colours_[2]);
    std::memcpy(out_rows_[1], image_block_.data(), image_block_.size());
    return true;
}

bool RstGenerateBlockBackFromMask::read_block_row() {
    for (uint32_t r = 0; r < bh_; ++r) {
        unsigned char* image_row = image_block_.data() + size_t(r) * padded_line_size_;
        unsigned char* mask_row = mask_block_.data() + size_t(r) * wp_;
        if (source_lines_ < height_) {
            if (image()->read(image_row) != int(image_line_size_) || mask()->read(mask_row) != int(mask_line_size_))
                return false;
        } else if (source_lines_ < hp_) {
            std::memset(mask_row, 0, wp_);
            fill_pixels(image_row, default_colour_, wp_);
        } else {
            return false;
        }
        ++source_lines_;
    }
    ++block_rows_;
    return true;
}

void RstGenerateBlockBackFromMask::analyse_block_row(uint32_t* counts, unsigned char* colours) {
    const uint32_t area = bw_ * bh_;
    for (uint32_t bx = 0; bx < nbx_; ++bx) {
        const size_t x0 = size_t(bx) * bw_;
        // The uncovered pixels are counted first: their sums serve only a block they partly
        // cover (a block wholly uncovered, most of a photograph, keeps its colour as it is).
        uint32_t j = 0;
        for (uint32_t r = 0; r < bh_; ++r) {
            const unsigned char* m = mask_block_.data() + size_t(r) * wp_ + x0;
            const uint32_t w = bw_;
            for (uint32_t i = 0; i < w; ++i) j += m[i] == 0 ? 1 : 0;
        }
        uint64_t sums[3] = {0, 0, 0};
        // The sums with the sample count a constant for the compiler, so that a row's stay in
        // registers; without a branch, for such blocks mix covered and uncovered pixels.
        auto sum_rows = [&](auto samples) {
            constexpr uint32_t n = decltype(samples)::value;
            for (uint32_t r = 0; r < bh_; ++r) {
                const unsigned char* m = mask_block_.data() + size_t(r) * wp_ + x0;
                const unsigned char* p = image_block_.data() + size_t(r) * padded_line_size_ + x0 * n;
                uint64_t row[3] = {0, 0, 0};
                for (uint32_t i = 0; i < bw_; ++i) {
                    const uint32_t open = m[i] == 0 ? 0xFFFFFFFFu : 0;
                    for (uint32_t c = 0; c < n; ++c) row[c] += p[size_t(i) * n + c] & open;
                }
                for (uint32_t c = 0; c < n; ++c) sums[c] += row[c];
            }
        };
        if (j > 0 && j < area) {
            if (samples_ == 3)
                sum_rows(std::integral_constant<uint32_t, 3>());
            else
                sum_rows(std::integral_constant<uint32_t, 1>());
            double mean[3] = {0, 0, 0};
            for (uint32_t c = 0; c < samples_; ++c) mean[c] = double(sums[c]) / j;
            double best = kFarthest;
            for (uint32_t r = 0; r < bh_; ++r) {
                const unsigned char* m = mask_block_.data() + size_t(r) * wp_ + x0;
                const unsigned char* p = image_block_.data() + size_t(r) * padded_line_size_ + x0 * samples_;
                for (uint32_t i = 0; i < bw_; ++i) {
                    if (m[i] != 0) continue;
                    double d = 0;
                    for (uint32_t c = 0; c < samples_; ++c) {
                        const double e = p[size_t(i) * samples_ + c] - mean[c];
                        d += e * e;
                    }
                    if (d < best) {
                        best = d;
                        std::memcpy(current_, p + size_t(i) * samples_, samples_);
                    }
                }
            }
            for (uint32_t r = 0; r < bh_; ++r) {
                const unsigned char* m = mask_block_.data() + size_t(r) * wp_ + x0;
                unsigned char* p = image_block_.data() + size_t(r) * padded_line_size_ + x0 * samples_;
                for (uint32_t i = 0; i < bw_; ++i)
                    if (m[i] == kOn) std::memcpy(p + size_t(i) * samples_, current_, samples_);
            }
        }
        std::memcpy(colours + (size_t(bx) + 1) * samples_, current_, samples_);
        counts[bx + 1] = j;
    }
}

void RstGenerateBlockBackFromMask::fill_covered_blocks() {
    const uint32_t area = bw_ * bh_;
    for (uint32_t bx = 0; bx < nbx_; ++bx) {
        const size_t e = size_t(bx) + 1;
        if (counts_[1][e] != 0) continue;
        // Left, right, above, below, then the corners: the first that is partly covered.
        const struct {
            int row;
            size_t entry;
        } order[] = {{1, e - 1}, {1, e + 1}, {0, e}, {2, e}, {0, e - 1}, {0, e + 1}, {2, e - 1}, {2, e + 1}};
        const unsigned char* colour = colours_[1] + (e - 1) * samples_;
        for (const auto& n : order) {
            const uint32_t count = counts_[n.row][n.entry];
            if (count > 0 && count < area) {
                colour = colours_[n.row] + n.entry * samples_;
                break;
            }
        }
        std::memcpy(current_, colour, samples_);
        for (uint32_t r = 0; r < bh_; ++r)
            fill_pixels(out_rows_[0] + size_t(r) * padded_line_size_ + size_t(bx) * bw_ * samples_, current_, bw_);
    }
}

int RstGenerateBlockBackFromMask::read(unsigned char* line) {
    if (!primed_ || delivered_ >= height_) return 0;
    const uint32_t k = delivered_ % bh_;
    ++delivered_;
    if (k == 0) {
        std::swap(out_rows_[0], out_rows_[1]);
        uint32_t* c0 = counts_[0];
        counts_[0] = counts_[1];
        counts_[1] = counts_[2];
        counts_[2] = c0;
        unsigned char* k0 = colours_[0];
        colours_[0] = colours_[1];
        colours_[1] = colours_[2];
        colours_[2] = k0;
        if (block_rows_ < nby_) {
            if (!read_block_row()) return 0;
            analyse_block_row(counts_[2], colours_[2]);
            std::memcpy(out_rows_[1], image_block_.data(), image_block_.size());
        } else {
            std::fill(counts_[2], counts_[2] + nbx_ + 2, 0);
            fill_pixels(colours_[2], default_colour_, size_t(nbx_) + 2);
        }
        fill_covered_blocks();
    }
    std::memcpy(line, out_rows_[0] + size_t(k) * padded_line_size_, out_line_size_);
    return int(out_line_size_);
}

void RstGenerateBlockBackFromMask::reset() {
    image()->reset();
    mask()->reset();
    primed_ = prime();
}
