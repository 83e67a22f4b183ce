// RstShrinkMask: thins an 8-bit mask so that the foreground maker takes its colours from the
// inside of strokes, not from their anti-aliased edges: every horizontal run loses two pixels
// at each end, a short run keeps one pixel. With the vertical flag the same judgement runs
// down each column and a pixel stays only where both keep it. A 5 × 5 window filter.
#pragma once

#include <cstdint>
#include <memory>

#include "RstFilter.h"

class RstShrinkMask final : public RstFilter<1> {
public:
    // source: 8-bit one-sample raw lines without colour map. -2 without source, -3 otherwise,
    // "RstShrinkMask::create()".
    static RstShrinkMask* create(RstRead* source, bool vertical);

    // -1 "RstShrinkMask::initiate()" without the column states (vertical only).
    bool initiate() override;
    int read(unsigned char* line) override;
    // Advances the window, keeping the column states of the vertical judgement.
    int skip(int count) override;

    // The judgement on a window a b c d e (c the centre) with the run state s, which it
    // updates; the result byte.
    static unsigned char judge(unsigned char a, unsigned char b, unsigned char c, unsigned char d, unsigned char e,
                               unsigned char& s);

private:
    RstShrinkMask(RstRead* source, bool vertical);
    unsigned char judge_column(uint32_t x);

    bool vertical_;
    std::unique_ptr<unsigned char[]> column_states_;
};
