// Linear-interpolation scaling: every output pixel (line) is the value at its centre on the
// straight line between the two nearest source pixels (lines), centres aligned; past the
// first and last source centre the edge repeats. Raw 8-bit lines only; a negative width
// mirrors.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "RstLinearKernels.h"
#include "RstScaleFrame.h"

struct RstScaleLI {
    // The last stage of the chain, or the source itself for its own size; -2 for no source or
    // a size of 0.
    static RstRead* create(RstRead* source, int32_t width, uint32_t height);
};

class RstScaleWidthLI : public RstScaleWidth {
public:
    // -2 for no source or width 0; -3 unless raw 8-bit 1, 3 or 4-sample lines without a
    // colour map, checked before the size; then the leaf.
    static RstRead* create(RstRead* source, int32_t width);
    // Builds the position table; false after -1 "RstScaleWidthLI::make_table()".
    bool initiate() override;
    // Per output pixel: (byte offset of the left neighbour in the margined line) × 4096 + the
    // right neighbour's weight. 64 bits, so that wide four-sample lines still fit.
    static bool make_table(uint32_t source_width, int32_t width, int bytes, std::vector<int64_t>& table);

protected:
    RstScaleWidthLI(RstRead* source, int32_t width, int bytes);
    // The next source line between its two margin pixels; false when it came short.
    bool fetch();

    std::unique_ptr<unsigned char[]> line_;  // one margin pixel, the line, one margin pixel, slack
    std::vector<int64_t> table_;
    std::vector<RstLinearTap> taps_;  // the table as the kernels take it
    bool halves_ = false;             // every output pixel the mean of the next two
    const RstLinearKernels* kernels_ = nullptr;
    int32_t requested_;
    int bytes_;
};

// Bytes: 1, 3 or 4 bytes per pixel.
template <int Bytes>
class RstScaleWidthLILeaf final : public RstScaleWidthLI {
public:
    // -2 for no source or width 0; the source for its own width; -3 for another layout (the
    // one-sample leaf refuses colour maps).
    static RstRead* create(RstRead* source, int32_t width);
    int read(unsigned char* line) override;

private:
    RstScaleWidthLILeaf(RstRead* source, int32_t width) : RstScaleWidthLI(source, width, Bytes) {}
};

using RstScaleWidthLI8 = RstScaleWidthLILeaf<1>;
using RstScaleWidthLI24 = RstScaleWidthLILeaf<3>;
using RstScaleWidthLI32 = RstScaleWidthLILeaf<4>;

class RstScaleHeightLI final : public RstScaleHeight {
public:
    // -2 for no source or height 0; the source at its own height; -3 unless raw 8-bit lines
    // without a colour map. Reads source line 0 at once.
    static RstRead* create(RstRead* source, uint32_t height);
    bool initiate() override { return upper_ && lower_; }
    int read(unsigned char* line) override;

private:
    RstScaleHeightLI(RstRead* source, uint32_t height);
    // Reads line 0 into the lower buffer; consumed counts one ahead (line j read: j + 2).
    void init_step() override;
    bool fetch(unsigned char* into);

    std::unique_ptr<unsigned char[]> upper_, lower_;
    bool first_ok_ = false;
    const RstLinearKernels* kernels_ = &rst_linear_kernels();
};
