// The foreground's block colours and their spread along a block row.
#include "RstGenerateForeFromMask.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "RstColorType.h"
#include "RstContext.h"
#include "RstCreateGuard.h"
#include "RstHeader.h"
#include "RstStatus.h"

namespace {

constexpr unsigned char kOn = 255;
constexpr unsigned char kYCbCrWhite[3] = {255, 128, 128};
// Also the white of any other L*a*b* type: the layers are made from ITU L*a*b* pages.
constexpr unsigned char kLabWhite[3] = {255, 128, 96};
enum State : unsigned char { kNothing = 0, kMarked = 1, kColoured = 2 };

bool plain_8bit(const RstHeader& h, int samples) {
    return h.bits_per_sample == 8 && h.samples_per_pixel == samples && h.component_kind == RST_COMPONENT_UINT &&
           h.encode_type == RST_ENCODE_RAW && !h.colormap;
}

}  // namespace

RstGenerateForeFromMask::RstGenerateForeFromMask(const std::vector<RstRead*>& sources, uint32_t bw, uint32_t bh)
    : RstCompose(sources), bw_(bw), bh_(bh) {
    const RstHeader h(sources.front());
    width_ = h.width;
    height_ = h.height;
    const unsigned char* white = h.color_type->is_ycbcr() ? kYCbCrWhite : kLabWhite;
    std::copy_n(white, 3, white_);
}

RstGenerateForeFromMask* RstGenerateForeFromMask::create(const std::vector<RstRead*>& sources, uint32_t bw,
                                                         uint32_t bh) {
    static const char kText[] = "RstGenerateForeFromMask::create()";
    RstCreateGuard guard(sources);
    if (sources.size() != 3 || std::find(sources.begin(), sources.end(), nullptr) != sources.end() || bw == 0 ||
        bh == 0) {
        rst_report(RST_ERROR_ARGUMENT, kText);
        return nullptr;
    }
    const RstHeader image(sources[0]), mask(sources[1]), gaps(sources[2]);
    const bool fits = plain_8bit(image, 3) && image.color_type &&
                      (image.color_type->is_lab() || image.color_type->is_ycbcr()) && plain_8bit(mask, 1) &&
                      plain_8bit(gaps, 1) && mask.width == image.width && gaps.width == image.width &&
                      mask.height == image.height && gaps.height == image.height;
    if (!fits) {
        rst_report(RST_ERROR_UNSUITABLE, kText);
        return nullptr;
    }
    RstGenerateForeFromMask* stage = nullptr;
    try {
        stage = new RstGenerateForeFromMask(sources, bw, bh);
    } catch (const std::bad_alloc&) {
        stage = nullptr;
    }
    return rst_create_end(stage, guard);
}

void RstGenerateForeFromMask::header(RstHeader& out) { source(0)->header(out); }

bool RstGenerateForeFromMask::initiate() {
    nbx_ = width_ / bw_;
    nby_ = height_ / bh_;
    line_size_ = uint32_t(source(0)->read_size());
    try {
        colours_.assign(size_t(samples_) * nbx_, 0);
        own_.assign(nbx_, 0);
        mark_.assign(nbx_, 0);
        state_.assign(nbx_, 0);
        image_rows_.assign(size_t(bh_) * line_size_, 0);
        mask_rows_.assign(size_t(bh_) * width_, 0);
        gap_rows_.assign(size_t(bh_) * width_, 0);
    } catch (const std::bad_alloc&) {
        rst_report(RST_ERROR_MEMORY, "RstGenerateForeFromMask::initiate()", this);
        return false;
    }
    return true;
}

void RstGenerateForeFromMask::fill(uint32_t from, uint32_t to, const unsigned char* colour) {
    unsigned char* out = image_rows_.data();
    for (uint32_t x = from; x < to; ++x) std::memcpy(out + size_t(x) * samples_, colour, samples_);
}

bool RstGenerateForeFromMask::make_block_row() {
    if (produced_ >= nby_) {
        // Below the last whole block row: every line repeats the first line there.
        return source(0)->read(image_rows_.data()) == int(line_size_);
    }
    for (uint32_t r = 0; r < bh_; ++r) {
        if (source(0)->read(image_rows_.data() + size_t(r) * line_size_) != int(line_size_) ||
            source(1)->read(mask_rows_.data() + size_t(r) * width_) != int(width_) ||
            source(2)->read(gap_rows_.data() + size_t(r) * width_) != int(width_))
            return false;
    }
    std::fill(own_.begin(), own_.end(), 0);
    std::fill(mark_.begin(), mark_.end(), 0);
    std::fill(state_.begin(), state_.end(), 0);
    for (uint32_t bx = 0; bx < nbx_; ++bx) {
        uint32_t count = 0;
        uint64_t sums[3] = {0, 0, 0};
        bool marked = false;
        for (uint32_t r = 0; r < bh_; ++r) {
            const unsigned char* mask = mask_rows_.data() + size_t(r) * width_ + size_t(bx) * bw_;
            const unsigned char* gaps = gap_rows_.data() + size_t(r) * width_ + size_t(bx) * bw_;
            const unsigned char* image = image_rows_.data() + size_t(r) * line_size_ + size_t(bx) * bw_ * samples_;
            for (uint32_t i = 0; i < bw_; ++i) {
                marked |= gaps[i] == kOn;
                if (mask[i] != kOn) continue;
                ++count;
                for (uint32_t c = 0; c < samples_; ++c) sums[c] += image[size_t(i) * samples_ + c];
            }
        }
        if (count >= 1) {
            own_[bx] = 1;
            // The mean in fixed point, rounded; 64 bits so that large blocks cannot wrap.
            for (uint32_t c = 0; c < samples_; ++c)
                colours_[size_t(bx) * samples_ + c] = static_cast<unsigned char>((sums[c] * 4096 / count + 2048) >> 12);
        }
        mark_[bx] = marked ? 1 : 0;
        state_[bx] = own_[bx] ? kColoured : mark_[bx] ? kMarked : kNothing;
    }
    for (uint32_t bx = 1; bx < nbx_; ++bx)
        if (state_[bx] == kNothing) state_[bx] = state_[bx - 1];
    uint32_t first = 0;  // first pixel not yet written
    uint32_t last = 0;
    for (uint32_t bx = 0; bx < nbx_; ++bx) {
        const uint32_t end = (bx + 1) * bw_;
        if (own_[bx]) {
            fill(first, end, colours_.data() + size_t(bx) * samples_);
            last = bx;
            first = end;
        } else if (state_[bx] == kColoured) {
            fill(first, end, colours_.data() + size_t(last) * samples_);
            first = end;
        }
    }
    if (first == 0) {
        fill(0, width_, white_);
    } else {
        unsigned char before[3];
        std::memcpy(before, image_rows_.data() + size_t(first - 1) * samples_, samples_);
        fill(first, width_, before);
    }
    ++produced_;
    return true;
}

int RstGenerateForeFromMask::read(unsigned char* line) {
    if (line_ >= height_) return 0;
    if (line_ % bh_ == 0 && produced_ != line_ / bh_ + 1 && !make_block_row()) return 0;
    std::memcpy(line, image_rows_.data(), line_size_);
    ++line_;
    return int(line_size_);
}

int RstGenerateForeFromMask::skip(int count) {
    if (count <= 0 || line_ >= height_) return 0;
    int skipped;
    if (uint64_t(line_) + uint32_t(count) < height_) {
        line_ += uint32_t(count);
        skipped = count;
    } else {
        skipped = int(height_ - 1 - line_);
        line_ = height_ - 1;
    }
    produced_ = line_ / bh_;
    const uint64_t rows = uint64_t(produced_) * bh_;
    for (int i = 0; i < 3; ++i) {
        source(i)->reset();
        if (rows > 0) (void)source(i)->skip(int(rows));
    }
    if (line_ % bh_ != 0 && !make_block_row()) return 0;
    return skipped;
}

void RstGenerateForeFromMask::reset() {
    produced_ = 0;
    for (int i = 0; i < 3; ++i) source(i)->reset();
    line_ = 0;
}
