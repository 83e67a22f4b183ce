// The MEP pre-stages: plain and edge-enhanced integer images with a border.
#include "RstMepPreStages.h"

#include <cmath>
#include <cstring>
#include <new>

#include "RstContext.h"
#include "RstCreateGuard.h"
#include "RstHeader.h"
#include "RstStatus.h"

RstMepGain rst_mep_gain(float gain) {
    const double q = std::trunc(double(gain) * kRstMepUnitGain);
    // A gain beyond the 32-bit range (or none) saturates instead of wrapping.
    if (!(q >= double(INT32_MIN))) return INT32_MIN;
    if (q > double(INT32_MAX)) return INT32_MAX;
    return RstMepGain(q);
}

RstMepIntStage::RstMepIntStage(RstRead* source, uint32_t out_width, uint32_t out_height)
    : RstProcess(source), out_width_(out_width), out_height_(out_height) {
    samples_ = RstHeader(source).samples_per_pixel;
}

void RstMepIntStage::header(RstHeader& out) {
    source_header(out);
    out.width = out_width_;
    out.height = out_height_;
    out.bits_per_sample = 32;
    out.component_kind = kRstMepSignedSamples;
}

void RstMepIntStage::reset() {
    source_reset();
    ring_->set_lines_read(0);
    line_ = 0;
}

bool RstMepIntStage::make_ring(const RstFilterWindow& window, const char* text) {
    ring_.reset(new (std::nothrow) RstRingBufferOutlineCopy(first_input(), window));
    if (ring_ && ring_->lines()) return true;
    ring_.reset();
    rst_report(RST_ERROR_MEMORY, text);
    return false;
}

bool RstMepIntStage::next_line() { return line_ < out_height_ && ring_->advance(); }

namespace {

// The checks both pre-stages share: the source and its samples, and an output whose lines
// of 32-bit samples and height stay 31-bit counts.
template <class Make>
RstRead* make_pre(RstRead* source, bool arguments, uint64_t grow, const char* text, Make make) {
    RstCreateGuard guard(source);
    if (!source || !arguments) {
        rst_report(RST_ERROR_ARGUMENT, text);
        return nullptr;
    }
    const RstHeader h(source);
    if (h.bits_per_sample != 8 || h.samples_per_pixel <= 0) {
        rst_report(RST_ERROR_UNSUITABLE, text);
        return nullptr;
    }
    if ((uint64_t(h.width) + grow) * 4 * uint64_t(h.samples_per_pixel) > uint64_t(INT32_MAX) ||
        uint64_t(h.height) + grow > uint64_t(INT32_MAX) || grow > uint64_t(INT32_MAX) / 4) {
        rst_report(RST_ERROR_ARGUMENT, text);
        return nullptr;
    }
    return rst_create_end(make(h), guard);
}

}  // namespace

RstEdgeEnhanceForMEP::RstEdgeEnhanceForMEP(RstRead* source, uint32_t margin, uint32_t distance, RstMepGain gain)
    : RstMepIntStage(source, RstHeader(source).width + 2 * margin - 2, RstHeader(source).height + 2 * margin - 2),
      margin_(margin), distance_(distance) {
    gain_ = gain < kRstMepUnitGain ? kRstMepUnitGain : gain;
    side_ = (gain_ - kRstMepUnitGain) / 4;
}

RstRead* RstEdgeEnhanceForMEP::create(RstRead* source, uint32_t margin, uint32_t distance, RstMepGain gain) {
    const uint64_t reach = uint64_t(margin) + distance;
    return make_pre(source, margin != 0 && distance != 0, 2 * reach, "RstEdgeEnhanceForMEP::create()",
                    [&](const RstHeader&) { return new (std::nothrow) RstEdgeEnhanceForMEP(source, margin, distance, gain); });
}

bool RstEdgeEnhanceForMEP::initiate() {
    const uint32_t reach = margin_ + distance_;
    return make_ring({2 * reach - 1, 2 * reach - 1, reach - 1, reach - 1}, "RstEdgeEnhanceForMEP::initiate()");
}

int RstEdgeEnhanceForMEP::read(unsigned char* line) {
    if (!next_line()) return 0;
    // The centre sits at window row d and column X + d: its neighbours at rows 0 and 2d and
    // columns X and X + 2d.
    const size_t s = size_t(samples_), d = distance_;
    const unsigned char *up = ring_->line(0), *mid = ring_->line(uint32_t(d)), *down = ring_->line(uint32_t(2 * d));
    const size_t n = size_t(out_width_) * s;
    for (size_t j = 0; j < n; ++j) {
        const size_t centre = j + d * s;
        const int64_t around = int64_t(up[centre]) + down[centre] + mid[j] + mid[centre + d * s];
        const int32_t v = int32_t((gain_ * mid[centre] - side_ * around + 2048) >> 12);
        std::memcpy(line + 4 * j, &v, 4);
    }
    ++line_;
    return read_size();
}

RstByteToIntForMEP::RstByteToIntForMEP(RstRead* source, uint32_t margin)
    : RstMepIntStage(source, RstHeader(source).width + 2 * margin, RstHeader(source).height + 2 * margin), margin_(margin) {}

RstRead* RstByteToIntForMEP::create(RstRead* source, uint32_t margin) {
    return make_pre(source, true, 2 * uint64_t(margin) + 1, "RstByteToIntForMEP::create()",
                    [&](const RstHeader&) { return new (std::nothrow) RstByteToIntForMEP(source, margin); });
}

bool RstByteToIntForMEP::initiate() {
    return make_ring({2 * margin_ + 1, 2 * margin_ + 1, margin_, margin_}, "RstByteToIntForMEP::initiate()");
}

int RstByteToIntForMEP::read(unsigned char* line) {
    if (!next_line()) return 0;
    const unsigned char* row = ring_->line(0);
    const size_t n = size_t(out_width_) * samples_;
    for (size_t j = 0; j < n; ++j) {
        const int32_t v = row[j];
        std::memcpy(line + 4 * j, &v, 4);
    }
    ++line_;
    return read_size();
}
