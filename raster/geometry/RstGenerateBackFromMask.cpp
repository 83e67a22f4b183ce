// The mask-reference background: window means outside the widened mask.
#include "RstGenerateBackFromMask.h"

#include <cstring>
#include <new>

#include "RstColorType.h"
#include "RstContext.h"
#include "RstCreateGuard.h"
#include "RstHeader.h"
#include "RstStatus.h"

namespace {

constexpr unsigned char kOn = 255;
constexpr unsigned char kLabWhite[3] = {255, 128, 96};
constexpr int kChannels = 3;

bool plain_8bit(const RstHeader& h) {
    return h.bits_per_sample == 8 && h.component_kind == RST_COMPONENT_UINT && h.encode_type == RST_ENCODE_RAW &&
           !h.colormap;
}

}  // namespace

RstGenerateBackFromMask::RstGenerateBackFromMask(RstRead* image, RstRead* widened, RstRead* mask,
                                                 const RstFilterWindow& kernel)
    : RstFilterMaskRef({image, widened, mask}, kernel) {}

RstGenerateBackFromMask* RstGenerateBackFromMask::create(RstRead* image, RstRead* widened, RstRead* mask,
                                                         const RstFilterWindow& kernel) {
    static const char kText[] = "RstGenerateBackFromMask::create()";
    RstCreateGuard guard(image, widened, mask);
    if (!image || !widened || !mask) {
        rst_report(RST_ERROR_ARGUMENT, kText);
        return nullptr;
    }
    const RstHeader i(image), w(widened), m(mask);
    const bool fits = plain_8bit(i) && i.samples_per_pixel == kChannels && i.color_type && i.color_type->is_lab() &&
                      plain_8bit(w) && plain_8bit(m) && w.width == i.width && m.width == i.width &&
                      w.height == i.height && m.height == i.height && rst_window_valid(kernel);
    if (!fits) {
        rst_report(RST_ERROR_UNSUITABLE, kText);
        return nullptr;
    }
    RstGenerateBackFromMask* stage = nullptr;
    try {
        stage = new RstGenerateBackFromMask(image, widened, mask, kernel);
    } catch (const std::bad_alloc&) {
        stage = nullptr;
    }
    return rst_create_end(stage, guard);
}

bool RstGenerateBackFromMask::average(const RstRingBuffer& mask, uint32_t x, unsigned char* colour) const {
    const RstRingBuffer& image = rings_->ring(0);
    uint32_t count = 0;
    uint64_t sums[kChannels] = {0, 0, 0};
    // Ring index x + j is image column x − origin x + j.
    for (uint32_t r = 0; r < window_.height; ++r) {
        const unsigned char* m = mask.line(r) + x;
        const unsigned char* p = image.line(r) + size_t(x) * kChannels;
        for (uint32_t j = 0; j < window_.width; ++j) {
            if (m[j] != 0) continue;
            ++count;
            for (int c = 0; c < kChannels; ++c) sums[c] += p[size_t(j) * kChannels + size_t(c)];
        }
    }
    if (count == 0) return false;
    for (int c = 0; c < kChannels; ++c) colour[c] = static_cast<unsigned char>((sums[c] * 4096 / count + 2048) >> 12);
    return true;
}

int RstGenerateBackFromMask::read(unsigned char* line) {
    if (delivered_ >= height_ || !rings_->advance()) return 0;
    const RstRingBuffer& image = rings_->ring(0);
    const RstRingBuffer& widened = rings_->ring(1);
    const RstRingBuffer& mask = rings_->ring(2);
    const unsigned char* centre = image.line(window_.origin_y) + size_t(window_.origin_x) * kChannels;
    const unsigned char* under = widened.line(window_.origin_y) + window_.origin_x;
    unsigned char colour[kChannels];
    std::memcpy(colour, kLabWhite, kChannels);
    for (uint32_t x = 0; x < width_; ++x) {
        unsigned char* out = line + size_t(x) * kChannels;
        if (under[x] == kOn) {
            // Where neither mask leaves a cell free, the last replacement of the line goes on.
            if (!average(widened, x, colour)) (void)average(mask, x, colour);
            std::memcpy(out, colour, kChannels);
        } else {
            std::memcpy(out, centre + size_t(x) * kChannels, kChannels);
        }
    }
    ++delivered_;
    return int(line_size_);
}
