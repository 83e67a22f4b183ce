// Area-weighted scaling: every output pixel is the mean of the source area its window covers,
// each source pixel (or line) weighted by the part of it inside the window. Enlarging (PPE)
// mixes at most two neighbours; reducing (PPR) takes a partial first, whole middle and partial
// last pixel; an exact whole-factor reduction goes to area reduction. Raw 8-bit lines only.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "RstAreaKernels.h"
#include "RstScaleFrame.h"

struct RstScalePP {
    // The last stage of the chain, or the source itself for its own size; -2 for no source or
    // a size of 0. A negative width mirrors. Whole factors both ways go to RstScaleIAR.
    static RstRead* create(RstRead* source, int32_t width, uint32_t height);
};

class RstScaleWidthPP : public RstScaleWidth {
public:
    // PPE when the width grows, PPR when it shrinks by no whole factor or mirrors, else
    // RstScaleWidthIAR (the source itself for its own width). -2 for no source or width 0.
    static RstRead* create(RstRead* source, int32_t width);

protected:
    RstScaleWidthPP(RstRead* source, int32_t width);
    bool fetch() { return first_input()->read(line_.get()) == source_line_bytes_; }

    // Zero bytes after the line: a reducing window's taps past its end read them (3 pixels
    // of 4 bytes at most, the most taps a table takes less one).
    static constexpr int kLineSlack = 16;

    int32_t step_;  // (S × 4096) / width, truncated toward zero; negative when mirrored
    std::unique_ptr<unsigned char[]> line_;
};

class RstScaleWidthPPE : public RstScaleWidthPP {
public:
    // -2 for no source, width 0 or a magnitude below the source width; -3 unless raw 8-bit 1,
    // 3 or 4-sample lines without a colour map.
    static RstRead* create(RstRead* source, int32_t width);
    bool initiate() override { return line_ && !offset_.empty(); }

protected:
    RstScaleWidthPPE(RstRead* source, int32_t width, int bytes);

    std::vector<int32_t> offset_;  // byte offset of the pixel holding each window's start
    std::vector<int32_t> weight_;  // that pixel's share in 4096ths; 4096: the window lies in it
};

class RstScaleWidthPPR : public RstScaleWidthPP {
public:
    // -2 for no source, width 0 or a magnitude above the source width; -3 as for PPE.
    static RstRead* create(RstRead* source, int32_t width);
    // Builds the weight table, and the tap table when the windows suit it; false after -1
    // "RstScaleWidthPPR::make_table()".
    bool initiate() override;
    // Two weights per output pixel: its window's first (partial) and last (partial) pixel.
    static bool make_table(uint32_t source_width, int32_t width, std::vector<int32_t>& table);

protected:
    RstScaleWidthPPR(RstRead* source, int32_t width);

    int32_t first_start_, first_end_;  // the first window, in 4096ths
    std::vector<int32_t> table_;
    int32_t requested_;
    // Windows of at most kMostTaps pixels that multiply (RstAreaMean) read through these: each
    // window's first pixel and taps_ weights from it, 0 past its end; taps_ 0: the table above.
    static constexpr int kMostTaps = 4;
    static_assert((kMostTaps - 1) * 4 <= kLineSlack, "the line's slack covers the taps past a window");
    int taps_ = 0;
    std::vector<int32_t> first_;
    std::vector<uint32_t> weights_;
    std::vector<uint32_t> sums_;  // a line's window sums, before their means
    // Three-sample lines through windows of three taps: each pixel's samples kPackedShift bits
    // apart in one word, so that a tap weighs all three with one multiply; the words past the
    // line stay 0.
    static constexpr int kPackedShift = 21;
    std::vector<uint64_t> packed_;
    const RstAreaKernels* kernels_ = &rst_area_kernels();
};

// Bytes: 1, 3 or 4 bytes per pixel.
template <int Bytes>
class RstScaleWidthPPELeaf final : public RstScaleWidthPPE {
public:
    // The source for its own width; else the PPE checks (the one-sample leaf refuses maps).
    static RstRead* create(RstRead* source, int32_t width);
    int read(unsigned char* line) override;

private:
    RstScaleWidthPPELeaf(RstRead* source, int32_t width) : RstScaleWidthPPE(source, width, Bytes) {}
};

template <int Bytes>
class RstScaleWidthPPRLeaf final : public RstScaleWidthPPR {
public:
    static RstRead* create(RstRead* source, int32_t width);
    int read(unsigned char* line) override;

private:
    template <int Taps>
    void read_taps(unsigned char* line);
    // The window sums of a three-sample line through three taps, from its packed samples:
    // false when the stage keeps no packed line.
    bool sum_packed(const unsigned char* src);
    RstScaleWidthPPRLeaf(RstRead* source, int32_t width) : RstScaleWidthPPR(source, width) {}
};

using RstScaleWidthPPE8 = RstScaleWidthPPELeaf<1>;
using RstScaleWidthPPE24 = RstScaleWidthPPELeaf<3>;
using RstScaleWidthPPE32 = RstScaleWidthPPELeaf<4>;
using RstScaleWidthPPR8 = RstScaleWidthPPRLeaf<1>;
using RstScaleWidthPPR24 = RstScaleWidthPPRLeaf<3>;
using RstScaleWidthPPR32 = RstScaleWidthPPRLeaf<4>;

class RstScaleHeightPP : public RstScaleHeight {
public:
    // PPE for a taller image, PPR for a shorter one by no whole factor, else RstScaleHeightIAR;
    // the source at its own height. -2 for no source or height 0.
    static RstRead* create(RstRead* source, uint32_t height);
    bool initiate() override { return line_ != nullptr; }

protected:
    RstScaleHeightPP(RstRead* source, uint32_t height);
    void init_step() override;
    // Skips to source line s and reads it into the line buffer; false when it came short.
    bool fetch(uint32_t s);

    std::unique_ptr<unsigned char[]> line_;
};

class RstScaleHeightPPE final : public RstScaleHeightPP {
public:
    // The source at its own height; -2 for no source, height 0 or not above the source's; -3
    // unless raw 8-bit lines without a colour map.
    static RstRead* create(RstRead* source, uint32_t height);
    int read(unsigned char* line) override;

private:
    using RstScaleHeightPP::RstScaleHeightPP;
};

class RstScaleHeightPPR final : public RstScaleHeightPP {
public:
    // As PPE, for a height below the source's.
    static RstRead* create(RstRead* source, uint32_t height);
    // -1 "RstScaleHeightPPR::read()" when the accumulator cannot be had.
    int read(unsigned char* line) override;

private:
    using RstScaleHeightPP::RstScaleHeightPP;
    // Made on the first read and kept: 32 bits hold the sums of a window that multiplies
    // (RstAreaMean), 64 those of any reduction.
    std::vector<uint32_t> narrow_;
    std::vector<uint64_t> accumulator_;
    const RstAreaKernels* kernels_ = &rst_area_kernels();
};
