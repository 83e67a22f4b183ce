// RstNimbraPatternMatch: finds thin lines, line ends and corners on an 8-bit image through a
// square kernel of cell codes (255 centre; 1 … 4 the near cells above, below, left and right
// of it; -1 … -4 the far cells beyond them; 0 unused). Every hit marks a small square of 255s
// around the pixel in an output of 0s, so that each output line is complete once the window
// has passed b rows below it.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "RstFilter.h"
#include "RstKernel.h"
#include "RstPatternKernels.h"

struct RstNimbraPatternParam {
    uint8_t max_centre_minima;    // centre cells holding the window minimum must be fewer
    uint8_t max_centre_spread;    // largest centre value above the centre mean
    uint8_t min_contrast;         // centre over its sides, and sides under white
    uint8_t max_side_difference;  // the two sides of a line, or a corner's legs
    uint32_t half_size;           // b: marks reach b pixels, output lags b lines
};
static_assert(sizeof(RstNimbraPatternParam) == 8);

class RstNimbraPatternMatch final : public RstFilter<1> {
public:
    // source: 8-bit one-sample raw lines without colour map (-3). kernel (copied): square, of
    // the nine codes only, each at least once, for the matcher divides by every group's count;
    // fill: the byte assumed outside the image. -2 for no source, kernel weights, fill or
    // parameters, or a kernel as above not, all "RstNimbraPatternMatch::create()".
    static RstNimbraPatternMatch* create(RstRead* source, const RstKernel* kernel, const unsigned char* fill,
                                         const RstNimbraPatternParam* param);

    // The row buffers; false after -1 "RstNimbraPatternMatch::initiate()".
    bool initiate() override;
    int read(unsigned char* line) override;
    int skip(int count) override;
    // From the first line again, with clean row buffers and priming.
    void reset() override;

    // Whether a kernel is one the matcher can divide over (see create).
    static bool kernel_usable(const RstKernel& kernel);

private:
    RstNimbraPatternMatch(RstRead* source, const RstKernel& kernel, const unsigned char* fill,
                          const RstNimbraPatternParam& param);
    // One window step: the centre row is the number of steps done so far.
    bool step();
    void mark(int64_t row, int64_t x, int dy0, int dy1, int dx0, int dx1);
    unsigned char* buffer(uint64_t row) const { return rows_.get() + size_t(row % n_) * row_length_; }
    bool advance_line(unsigned char* line);

    struct Cell {
        uint32_t row, column;
        int32_t code;
    };
    // A division by a cell count as a multiply: for a sum of n cells' bytes (below 255n) the
    // rounded-up reciprocal 2^32 / n gives the exact quotient while 255 n^2 stays under 2^32.
    struct CountDivisor {
        uint64_t reciprocal = 0;
        int count = 1;
        void set(int n) {
            count = n;
            reciprocal = n > 0 && n <= kMaxReciprocalCount ? ((uint64_t(1) << 32) + uint64_t(n) - 1) / uint64_t(n) : 0;
        }
        int divide(int sum) const {
            return reciprocal ? int((uint64_t(uint32_t(sum)) * reciprocal) >> 32) : sum / count;
        }
    };
    static constexpr int kMaxReciprocalCount = 4096;
    std::vector<Cell> cells_;  // the centre cells, then the near ones, then the far ones
    size_t centre_end_ = 0, near_end_ = 0;
    // Where the cells of each code end: near ones of codes 1 … 4, then far ones of -1 … -4, each
    // code's cells together so that its sum stays in a register.
    size_t near_group_end_[5] = {}, far_group_end_[5] = {};
    int near_count_[5] = {}, far_count_[5] = {};  // cells of each code, by its magnitude
    CountDivisor centre_divisor_, near_divisor_[5];
    std::vector<const unsigned char*> at_;         // each cell's place in the window, a step's
    uint32_t k_;
    RstNimbraPatternParam param_;
    uint32_t b_ = 0;
    uint32_t n_ = 1;
    size_t row_length_ = 0;
    std::unique_ptr<unsigned char[]> rows_;
    uint64_t steps_ = 0;
    uint32_t centre_slot_ = 0;  // the ring slot of the step's centre row
    bool primed_ = false;
    // The vector pass over a row's first tests, where the CPU and the kernel allow it.
    RstPatternKernel pass_ = nullptr;
    RstPatternRows pass_rows_;
    std::unique_ptr<unsigned char[]> candidates_;
};
