// LC doubling: every 3 x 3 neighbourhood of an 8-bit gray or RGB image with enough activity is
// fitted by least squares to four slightly larger copies of itself (4 x 4 windows half a pixel
// away, sampled at a pitch of 1.25), and the best-fitting copy's finer structure is transferred
// to the neighbourhood's 6 x 6 output block; overlapping predictions are averaged and pixels no
// prediction reaches repeat their source pixel. Pulled one output line per read over five
// source rows, six accumulation rows and three coverage rows, all rings of row pointers.
#pragma once

#include <cstdint>
#include <vector>

#include "RstRead.h"

// What the LC front-end and its doublings read during their create.
struct LcOptions {
    int32_t threshold;  // the activity a 3 x 3 neighbourhood needs for a prediction
    bool use_lcca;      // the front-end conditions an 8-bit source by RstLCCA first
};

// One candidate window's 3 x 3 block (16 times the bilinear samples) and its statistics.
struct RstLcBlock {
    int32_t d[9];
    int32_t sum;
};

class RstScaleLC : public RstProcess {
public:
    // A doubling stage of the detail form (other false) or the mean form: RstScaleLC8 and
    // RstScaleLC8_other for one sample per pixel, the RGB classes for any other count (which
    // refuse counts other than 3). -2 "RstScaleLC::create()" for no source or options.
    static RstRead* create(RstRead* source, bool other, const LcOptions* options);

    void header(RstHeader& out) override;
    // The rows and rings; false after -1 "RstScaleLC::initiate()".
    bool initiate() override;
    int read(unsigned char* line) override;
    void reset() override;
    int read_size() override { return int(out_len_); }

protected:
    RstScaleLC(RstRead* source, const LcOptions& options, int samples);

    // Adds the predictions of the templates on ring rows offset to offset + 2.
    void match_row(int offset);
    // Adds one template's 36 predictions of channel ch (first pixel p) from the window at ring
    // row wrow, sample column wcol (pixel units), with the chosen block of that window.
    virtual void add_prediction(int p, int ch, int wcol, int wrow, float slope, const RstLcBlock& block,
                                const int32_t* t, int32_t st) = 0;
    // The fine values of the window: 16 times its samples at 0, 0.5, 1, 2, 2.5 and 3.
    void fine(int ch, int wcol, int wrow, int32_t f[6][6]) const;
    float* acc_[6] = {};
    int samples_;

private:
    bool fetch(int32_t* into);
    void emit_line(unsigned char* dst) const;
    void lay_rings();
    // The block of the window at ring row wrow, pixel column wcol, channel ch.
    void block(int ch, int wcol, int wrow, RstLcBlock& out) const;

    uint32_t width_, height_;
    uint32_t src_len_, out_len_;
    int32_t threshold_;
    uint32_t line_ = 0;
    bool failed_ = false;
    std::vector<unsigned char> bytes_;
    std::vector<int32_t> row_store_, count_store_;
    std::vector<float> acc_store_;
    // Column sums and sums of squares of the three template rows, per sample.
    std::vector<int32_t> col_sum_, col_sq_;
    int32_t* rows_[5] = {};
    int32_t* counts_[3] = {};
};

// Gray, detail form: each 2 x 2 block keeps its template value's offset from the fitted block.
class RstScaleLC8 : public RstScaleLC {
public:
    // -2 for no source or options; -3 unless raw unsigned 8-bit one-sample lines without a
    // colour map, at least 5 x 5; both "RstScaleLC8::create()". other is not read.
    static RstRead* create(RstRead* source, bool other, const LcOptions* options);

protected:
    RstScaleLC8(RstRead* source, const LcOptions& options, int samples) : RstScaleLC(source, options, samples) {}
    void add_prediction(int p, int ch, int wcol, int wrow, float slope, const RstLcBlock& block, const int32_t* t,
                        int32_t st) override;
};

// Gray, mean form: every output of the block keeps the template mean's offset.
class RstScaleLC8_other : public RstScaleLC8 {
public:
    // As RstScaleLC8, "RstScaleLC8_other::create()".
    static RstRead* create(RstRead* source, bool other, const LcOptions* options);

protected:
    RstScaleLC8_other(RstRead* source, const LcOptions& options, int samples) : RstScaleLC8(source, options, samples) {}
    void add_prediction(int p, int ch, int wcol, int wrow, float slope, const RstLcBlock& block, const int32_t* t,
                        int32_t st) override;
};

// RGB, detail form: the channel of largest activity chooses the window for all three.
class RstScaleLC8x3 : public RstScaleLC8 {
public:
    // As RstScaleLC8 for raw unsigned 8-bit RGB lines, "RstScaleLC8x3::create()".
    static RstRead* create(RstRead* source, bool other, const LcOptions* options);

private:
    RstScaleLC8x3(RstRead* source, const LcOptions& options) : RstScaleLC8(source, options, 3) {}
};

// RGB, mean form.
class RstScaleLC8x3_other : public RstScaleLC8_other {
public:
    // As RstScaleLC8x3, "RstScaleLC8x3_other::create()".
    static RstRead* create(RstRead* source, bool other, const LcOptions* options);

private:
    RstScaleLC8x3_other(RstRead* source, const LcOptions& options) : RstScaleLC8_other(source, options, 3) {}
};
