// The 2 x 2 block conditioner of the bilevel enlargement's smoothing passes: every active block
// of one 8-bit channel is replaced by its least-squares fit against the quadrant sums of its
// 4 x 4 neighbourhood, steepened by the contrast curve; all-black, all-white and quiet blocks
// pass. Pulled one line per read over a window of four source lines and two accumulator lines.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "RstRead.h"

class RstLCAI_LCCA final : public RstProcess {
public:
    // -2 for no source or a strength above 2.0, -3 unless raw unsigned 8-bit one-sample lines
    // without a colour map, both "RstLCAI_LCCA::create()". The source itself when its width or
    // height is below 4: no block of it has a whole neighbourhood.
    static RstRead* create(RstRead* source, float strength);

    void header(RstHeader& out) override { source_header(out); }
    // The window and accumulator lines; false after -1 "RstLCAI_LCCA::initiate()".
    bool initiate() override;
    int read(unsigned char* line) override;
    void reset() override;
    int read_size() override { return int(width_); }
    float strength() const { return strength_; }

private:
    RstLCAI_LCCA(RstRead* source, float strength);
    bool fetch(unsigned char* into);
    // Adds the band of blocks on window lines 1 and 2.
    void process_band();
    void lay_rings();

    uint32_t width_, height_;
    float strength_;
    uint32_t line_ = 0;
    bool failed_ = false;
    std::vector<unsigned char> window_store_;
    std::vector<float> acc_store_;
    unsigned char* window_[4] = {};
    float* acc_[2] = {};
    size_t read_bytes_ = 0;
};
