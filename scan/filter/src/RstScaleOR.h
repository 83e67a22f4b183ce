// OR and AND reduction of bilevel images, the twins told apart by a rule type: an output pixel
// (or line) is set when any source pixel of its window is set (OR), or only when all are (AND).
// The width stage combines the pixels of each window inside one line through a boundary table;
// the height stage reads the first line of each window into the caller's line and combines the
// others into it byte by byte. Enlargements go to the nearest-neighbour stages; run-list
// sources to the run-list twins. Each read pulls one window of source lines.
#pragma once

#include <cstdint>
#include <memory>

#include "RstLogicRule.h"
#include "RstScaleFrame.h"

template <class Rule>
struct RstScaleLogic {
    // The last stage of the chain, or the source itself for its own size: the height stage
    // first when the height shrinks. -2 for no source or a size of 0; -3 unless raw lines or
    // run lists (which the run-list twins take).
    static RstRead* create(RstRead* source, int32_t width, uint32_t height);
};

template <class Rule>
class RstScaleWidthLogic final : public RstScaleWidth {
public:
    // The source for its own width; -2 for no source or width 0; -3 unless raw one-bit
    // one-sample lines; a wider target goes to RstScaleWidthNN. A negative width mirrors.
    static RstRead* create(RstRead* source, int32_t width);
    bool initiate() override { return table_ && line_; }
    int read(unsigned char* line) override;

    // Source pixel boundaries of the |width| + 1 window edges (exposed for the tests).
    const int32_t* table() const { return table_.get(); }

private:
    RstScaleWidthLogic(RstRead* source, int32_t width);

    std::unique_ptr<int32_t[]> table_;
    std::unique_ptr<unsigned char[]> line_;
    int32_t width_;
    bool halving_ = false;  // windows of two pixels each, read a byte at a time
};

template <class Rule>
class RstScaleHeightLogic final : public RstScaleHeight {
public:
    // The source for its own height; -2 for no source or height 0; -3 unless raw one-bit
    // one-sample lines; a taller target goes to RstScaleHeight0D.
    static RstRead* create(RstRead* source, uint32_t height);
    bool initiate() override { return line_ != nullptr; }
    int read(unsigned char* line) override;

    int32_t step() const { return step_; }

private:
    RstScaleHeightLogic(RstRead* source, uint32_t height);
    void init_step() override;
    // A window that cannot be read whole ends the image until a reset.
    int end_image() {
        produced_ = output_height_;
        return 0;
    }

    std::unique_ptr<unsigned char[]> line_;
};

using RstScaleOR = RstScaleLogic<RstLogicOr>;
using RstScaleAND = RstScaleLogic<RstLogicAnd>;
using RstScaleWidthOR = RstScaleWidthLogic<RstLogicOr>;
using RstScaleWidthAND = RstScaleWidthLogic<RstLogicAnd>;
using RstScaleHeightOR = RstScaleHeightLogic<RstLogicOr>;
using RstScaleHeightAND = RstScaleHeightLogic<RstLogicAnd>;
