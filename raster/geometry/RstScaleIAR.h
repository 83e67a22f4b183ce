// Area reduction by whole factors: every output pixel is the mean of an x-by-y block of source
// pixels, rounded half up. The width stages average runs of pixels sample by sample, the height
// stage groups of lines byte by byte; raw lines of 8-bit samples only.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "RstScaleFrame.h"

struct RstScaleIAR {
    // The height stage alone or the width stage alone when the other factor is 1, the source
    // itself for 1 and 1, else one RstScaleBlockIAR: a height stage and a width stage in a row
    // would round twice and miss the block's rounded mean by one now and then. -2 for no
    // source, a factor of 0 or above its extent; -3 unless raw 8-bit 1, 3 or 4-sample lines
    // without a colour map.
    static RstRead* create(RstRead* source, int32_t x_factor, int32_t y_factor);
};

class RstScaleWidthIAR : public RstScaleWidth {
public:
    // Picks the leaf by samples per pixel. -2 for no source, factor 0 or a factor above the
    // width (a negative one too); the source for factor 1; -3 unless raw 8-bit 1, 3 or 4-sample
    // lines without a colour map.
    static RstRead* create(RstRead* source, int32_t factor);
    bool initiate() override { return line_ != nullptr; }

protected:
    RstScaleWidthIAR(RstRead* source, uint32_t factor);
    bool fetch() { return first_input()->read(line_.get()) == source_line_bytes_; }

    uint32_t factor_;
    std::unique_ptr<unsigned char[]> line_;
};

// Bytes: 1, 3 or 4 bytes per pixel.
template <int Bytes>
class RstScaleWidthIARLeaf final : public RstScaleWidthIAR {
public:
    // As the middle create, for its own sample count; the one-sample leaf refuses colour maps.
    static RstRead* create(RstRead* source, int32_t factor);
    int read(unsigned char* line) override;

private:
    RstScaleWidthIARLeaf(RstRead* source, uint32_t factor) : RstScaleWidthIAR(source, factor) {}
};

using RstScaleWidthIAR8 = RstScaleWidthIARLeaf<1>;
using RstScaleWidthIAR24 = RstScaleWidthIARLeaf<3>;
using RstScaleWidthIAR32 = RstScaleWidthIARLeaf<4>;

class RstScaleHeightIAR final : public RstScaleHeight {
public:
    // -2 for no source, factor 0 or above the height; the source for factor 1; -3 unless raw
    // 8-bit lines without a colour map (any samples per pixel).
    static RstRead* create(RstRead* source, int32_t factor);
    bool initiate() override { return !accumulator_.empty() || line_bytes_ <= 0; }
    // Exactly factor source lines per output line; the lines past the last whole group are
    // never read.
    int read(unsigned char* line) override;

private:
    RstScaleHeightIAR(RstRead* source, uint32_t factor);
    void init_step() override {}

    // 64 bits: a factor of more than 2^24 lines would overflow 32.
    std::vector<uint64_t> accumulator_;
    uint32_t factor_;
};

// Both factors in one pass: the sums of y lines, then of x pixels, one rounding per block.
class RstScaleBlockIAR final : public RstScaleHeight {
public:
    void header(RstHeader& out) override;
    int read_size() override { return output_line_bytes_; }
    bool initiate() override {
        return line_ && (!sums32_.empty() || !sums64_.empty()) && (second_ || x_factor_ != 2 || y_factor_ != 2);
    }
    int read(unsigned char* line) override;

private:
    friend struct RstScaleIAR;
    RstScaleBlockIAR(RstRead* source, uint32_t x_factor, uint32_t y_factor);
    void init_step() override {}

    template <class Sum>
    int read_blocks(std::vector<Sum>& sums, unsigned char* line);

    std::unique_ptr<unsigned char[]> line_;
    std::unique_ptr<unsigned char[]> second_;  // halving: a block's second line
    // 32-bit sums while a block's total fits them, else 64.
    std::vector<uint32_t> sums32_;
    std::vector<uint64_t> sums64_;
    uint64_t reciprocal_ = 0;  // ⌈2^40 / block size⌉ below 2^16 pixels: the mean by a multiply
    uint32_t x_factor_, y_factor_;
    uint32_t output_width_;
    int samples_;
    int output_line_bytes_;
};
