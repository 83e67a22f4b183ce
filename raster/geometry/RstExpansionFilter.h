// Expansion and shrink of bilevel masks and the value-growing window filter.
//
// RstExpansionFilter1 and RstShrinkFilter1 expand or shrink the 1-pixels of a one-bit image by
// a (2n + 1)² square. Packed lines go through a chain of pixel OR (or AND) operations of the
// image with copies of itself shifted along the lines, then of that result with copies shifted
// across them; pixels outside the image are neutral, so a shrink keeps the border of an all-1
// image. Run lists go to the run-list filters (RstFilter1RLE.h), whose borders count as 0.
//
// RstExpansionFilter is a window filter over 8-bit one-sample lines: a pixel whose window holds
// the match value becomes the set value, any other keeps its own.
#pragma once

#include <cstdint>
#include <vector>

#include "RstFilter.h"

struct RstExpansionFilter1 {
    // -2 for no source or radius 0, -3 unless one bit, one sample, fifth value 0 and raw lines
    // or run lists, -1 when a divider cannot be made, all "RstExpansionFilter1::create()".
    static RstRead* create(RstRead* source, uint32_t radius);
};

struct RstShrinkFilter1 {
    // As the expansion, under "RstShrinkFilter1::create()".
    static RstRead* create(RstRead* source, uint32_t radius);
};

class RstExpansionFilter final : public RstFilter<1> {
public:
    // fill: none (outline copy) or one byte for the pixels outside the image. -2 for no source,
    // a window narrower or lower than 2 or its origin outside it, -3 unless 8-bit one-sample
    // raw lines, both "RstExpansionFilter::create()".
    static RstRead* create(RstRead* source, const RstFilterWindow& window, const unsigned char* fill,
                           unsigned char match, unsigned char set);
    bool initiate() override;
    int read(unsigned char* line) override;

private:
    RstExpansionFilter(RstRead* source, const RstFilterWindow& window, const unsigned char* fill, unsigned char match,
                       unsigned char set);

    unsigned char match_;
    unsigned char set_;
    RstFilterWindow window_;
    std::vector<unsigned char> columns_;  // per ring column: some window row holds the match
};
