// The cleaning stage before a bilevel doubling: a two-level 8-bit image keeps its size while,
// by mode, jags beside short edge pieces are re-decided by vote and one-pixel bumps removed
// (1), isolated pixels removed (2), both (3), or the ends of one-pixel-thin features trimmed
// (4). Pulled one line per read over a window of four source lines; what a line decides for
// the line below is seen by that line's own step.
#pragma once

#include <cstdint>
#include <vector>

#include "RstRead.h"

class RstLCAI_Repair0 final : public RstProcess {
public:
    // -2 "RstLCAI_Repai0r::create()" (so spelled, as callers match it) for no source or a mode
    // above 4; -3 "RstLCAI_Repair0::create()" unless raw unsigned 8-bit one-sample lines without
    // a colour map. The source itself when its width or height is below 4, too small for the
    // window. A mode of 0 or below passes every line as read.
    static RstRead* create(RstRead* source, int32_t mode);

    void header(RstHeader& out) override { source_header(out); }
    // The window and output lines; false after -1 "RstLCAI_Repair0::initiate()".
    bool initiate() override;
    int read(unsigned char* line) override;
    void reset() override;
    int read_size() override { return int(width_); }

private:
    RstLCAI_Repair0(RstRead* source, int32_t mode);
    bool fetch(unsigned char* into) { return first_input()->read(into) == int(width_); }
    // Decides line c (into the current output line) and what it can for line c + 1.
    void process();
    void lay_rings();

    uint32_t width_, height_;
    int32_t mode_;
    uint32_t line_ = 0;
    bool failed_ = false;
    size_t in_bytes_ = 0;
    std::vector<unsigned char> store_;
    unsigned char* window_[4] = {};
    unsigned char* out_[2] = {};  // the line being output, the next
    // The line above as read, before the step before wrote its decisions into it: the thin-end
    // rule looks at it, so that trimming a vertical line's end does not walk down the line.
    unsigned char* above_as_read_ = nullptr;
};
