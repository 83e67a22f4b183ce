// RstExpandMask: widens an 8-bit mask before the background maker looks past it, so that the
// background takes no colour from the fringes of text: every mask pixel with a mask neighbour
// becomes a 5 × 5 square, an isolated pixel stays as it is. Each input line is stamped once
// into one of five groups of five rows (the lines it reaches), and an output line ORs the five
// groups that reach it. A 5 × 9 window filter.
#pragma once

#include <cstdint>
#include <memory>

#include "RstFilter.h"

class RstExpandMask final : public RstFilter<1> {
public:
    // source: 8-bit one-sample raw lines without colour map. -2 without source, -3 otherwise,
    // "RstExpandMask::create()".
    static RstExpandMask* create(RstRead* source);

    // -1 "RstExpandMask::initiate()" without the row table.
    bool initiate() override;
    int read(unsigned char* line) override;
    int skip(int count) override;

private:
    explicit RstExpandMask(RstRead* source);
    // The window's move to the next output line and the group updates it brings.
    bool step();
    unsigned char* group_row(uint32_t group, uint32_t row) const { return table_.get() + (group * 5 + row) * stride_; }
    // Copies ring rows first … first + 4 into the group, then stamps ring row `line`.
    void refill(uint32_t group, uint32_t first, uint32_t line);

    size_t stride_ = 0;
    std::unique_ptr<unsigned char[]> table_;
};
