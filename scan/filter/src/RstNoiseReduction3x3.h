// Bilevel noise reduction over 3 x 3 windows of 8-bit samples (0 clear, anything else set; a
// 1-bit source is widened to 0 and 255 first): RstNoiseReductionFilter3x3 keeps a set pixel
// with enough set neighbours, RstNoiseReductionFilter3x3Check4 one on a horizontal or vertical
// stroke or with a high enough weighted count. Outside the image is clear. Pulled one line per
// read through the filter frame's ring.
#pragma once

#include <cstdint>

#include "RstFilter.h"

struct RstNoiseReduction3x3 {
    // Type 0: keep with 2 set neighbours; type 2: with 5; type 1: the stroke check; any other
    // type gives none without a report. None after reporting, under
    // "RstNoiseReduction3x3::create()", -2 (no source) or -3 (not raw 1- or 8-bit one-sample
    // unsigned lines without a colour map).
    static RstRead* create(RstRead* source, int type);
};

class RstNoiseReductionFilter3x3 final : public RstFilter<1> {
public:
    // -2 "RstNoiseReductionFilter3x3::create()" for no source or level 0; the source itself for
    // a level above 8; -3 "RstReduceNoiseReductionFilter3x3::create()" for another layout.
    static RstRead* create(RstRead* source, uint32_t level);
    int read(unsigned char* line) override;

private:
    RstNoiseReductionFilter3x3(RstRead* source, uint32_t keep_count);
    uint32_t keep_count_;  // level + 1: the centre counts too
};

class RstNoiseReductionFilter3x3Check4 final : public RstFilter<1> {
public:
    // -2 "RstNoiseReductionFilter3x3Check4::create()" for no source;
    // -3 "RstReduceNoiseReductionFilter3x3Check4::create()" for another layout.
    static RstRead* create(RstRead* source);
    int read(unsigned char* line) override;

private:
    explicit RstNoiseReductionFilter3x3Check4(RstRead* source);
    uint32_t keep_count_;  // the weighted count a pixel off a stroke needs
};
