// The integer images the MEP block enlargement reads: the source widened to signed 32-bit
// samples with a border of repeated edge pixels, sharpened against its four neighbours at a
// distance (RstEdgeEnhanceForMEP, the first three doublings) or plainly (RstByteToIntForMEP).
// Both are pulled one line per read over a ring of source lines with repeated edges.
#pragma once

#include <cstdint>
#include <memory>

#include "RstRead.h"
#include "RstRingBuffer.h"

// The header's sample kind (its fifth value) of the pre-stages' signed 32-bit samples, which the
// block enlargement requires of its integer image.
inline constexpr int32_t kRstMepSignedSamples = 1;

// A gain in 4096ths (a Q12 fixed-point value).
using RstMepGain = int32_t;
inline constexpr RstMepGain kRstMepUnitGain = 4096;

// The Q12 gain of a real one, truncated toward zero.
RstMepGain rst_mep_gain(float gain);

class RstMepIntStage : public RstProcess {
public:
    // The source header at the stage's size, 32-bit signed samples.
    void header(RstHeader& out) override;
    void reset() override;
    int read_size() override { return int(4 * size_t(out_width_) * samples_); }

protected:
    RstMepIntStage(RstRead* source, uint32_t out_width, uint32_t out_height);
    // The ring over the window; false after -1 with text.
    bool make_ring(const RstFilterWindow& window, const char* text);
    // Advances the ring for the next output line; false at the end.
    bool next_line();

    uint32_t out_width_, out_height_;
    int samples_;
    uint32_t line_ = 0;
    std::unique_ptr<RstRingBuffer> ring_;
};

class RstEdgeEnhanceForMEP final : public RstMepIntStage {
public:
    // (W + 2m - 2) x (H + 2m - 2): G P - k (the four neighbours at distance d), k = (G - 4096) / 4,
    // in 4096ths rounded, unclamped; a gain below 4096 is taken as 4096. -2 for no source, a
    // margin or distance of 0, or a window that does not fit 31 bits; -3 unless 8-bit samples;
    // both "RstEdgeEnhanceForMEP::create()".
    static RstRead* create(RstRead* source, uint32_t margin, uint32_t distance, RstMepGain gain);
    // false after -1 "RstEdgeEnhanceForMEP::initiate()".
    bool initiate() override;
    int read(unsigned char* line) override;
    int64_t gain() const { return gain_; }
    uint32_t distance() const { return distance_; }

private:
    RstEdgeEnhanceForMEP(RstRead* source, uint32_t margin, uint32_t distance, RstMepGain gain);
    uint32_t margin_, distance_;
    int64_t gain_, side_;
};

class RstByteToIntForMEP final : public RstMepIntStage {
public:
    // (W + 2m) x (H + 2m): each sample at (X - m, Y - m), clamped into the image. -2 for no
    // source, -3 unless 8-bit samples, both "RstByteToIntForMEP::create()".
    static RstRead* create(RstRead* source, uint32_t margin);
    // false after -1 "RstByteToIntForMEP::initiate()".
    bool initiate() override;
    int read(unsigned char* line) override;

private:
    RstByteToIntForMEP(RstRead* source, uint32_t margin);
    uint32_t margin_;
};
