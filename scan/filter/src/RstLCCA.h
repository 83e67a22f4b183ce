// The block-fitting conditioners of the enlargement families: every 3 x 3 block of an 8-bit
// image (RstLCCA_8, one channel; RstLCCA_24, RGB) is passed, replaced by a least-squares fit
// against an outward-spread view of its 5 x 5 neighbourhood, or by that fit pushed through a
// cubic contrast curve, by the spread of its values; overlapping proposals are averaged. Pulled
// one line per read over a window of five source lines and three accumulator lines; the
// outermost blocks of the image always pass.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "RstRead.h"

// The conditioner's thresholds, read once when the stage is made.
struct LccaParams {
    int32_t reserved;          // not read
    int32_t enhance_min;       // spreads from here on may be steepened; below, a channel passes
    int32_t smooth_min;        // lower end of the spreads that are smoothed
    int32_t smooth_max_units;  // upper end of that range, in units of 1080
    float strength;            // the contrast curve's strength
};
static_assert(sizeof(LccaParams) == 20, "five 32-bit values");

// The contrast curve over the fitted values f of one block, in place: values between the
// block's extremes are pushed away from its middle by strength (clamping is the caller's).
void rst_lcca_contrast(float* f, int count, float strength);

// The slope and intercept of the least-squares fit of y on x over count values, exact integer
// sums; the slope in double precision when wide, else rounded to single precision. A block
// whose x values are all equal gets slope 0.
struct RstLccaFit {
    double slope;
    float intercept;
};
RstLccaFit rst_lcca_fit(const int32_t* x, const int32_t* y, int count, bool wide);

class RstLCCA : public RstProcess {
public:
    // RstLCCA_8 for one sample per pixel, else RstLCCA_24. -2 "RstLCCA::create()" for no
    // source or no parameters.
    static RstRead* create(RstRead* source, const LccaParams* params);

    void header(RstHeader& out) override { source_header(out); }
    // The window and accumulator lines; false after -1 "RstLCCA::initiate()".
    bool initiate() override;
    int read(unsigned char* line) override;
    void reset() override;
    int read_size() override { return int(samples_per_line_); }

protected:
    RstLCCA(RstRead* source, const LccaParams& params, int samples);

    // Adds the blocks x = 1 .. W-4 of window lines 1-3 (the middle of the window), each passed,
    // fitted or steepened; the first and last block of the band pass.
    virtual void process_band() = 0;
    // Adds the band of blocks starting at window line first unprocessed.
    void copy_band(int first);
    // Adds one block (top-left column x of window line first) unchanged, every sample.
    void add_block(int first, uint32_t x);
    // Writes the current accumulator line with the given vertical coverage.
    void put_line(int vertical, unsigned char* line) const;
    int horizontal_count(uint32_t column) const;

    uint32_t width_, height_;
    int samples_;
    uint32_t samples_per_line_;
    int32_t enhance_min_, smooth_min_;
    int64_t smooth_max_;
    float strength_;
    int32_t* window_[5] = {};
    float* acc_[3] = {};

private:
    // The next source line into the bottom of the window; false for a short one.
    bool fetch(int32_t* into);
    // The window and accumulator rings in their first order.
    void lay_rings();

    uint32_t line_ = 0;
    bool failed_ = false;
    std::unique_ptr<unsigned char[]> bytes_;
    std::vector<int32_t> window_store_;
    std::vector<float> acc_store_;
};

class RstLCCA_8 final : public RstLCCA {
public:
    // -2 for no source or parameters, -3 unless raw unsigned 8-bit one-sample lines without a
    // colour map, both "RstLCCA_8::create()"; the source itself below 5 x 5.
    static RstRead* create(RstRead* source, const LccaParams* params);

private:
    RstLCCA_8(RstRead* source, const LccaParams& params) : RstLCCA(source, params, 1) {}
    void process_band() override;
};

class RstLCCA_24 final : public RstLCCA {
public:
    // As RstLCCA_8 for raw unsigned 8-bit RGB lines, "RstLCCA_24::create()".
    static RstRead* create(RstRead* source, const LccaParams* params);

private:
    RstLCCA_24(RstRead* source, const LccaParams& params) : RstLCCA(source, params, 3) {}
    void process_band() override;
};
