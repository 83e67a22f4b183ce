// RstFilterWindow and RstKernel: the rectangle of source pixels a neighbourhood filter sees
// around each output pixel, and the integer weights laid over it (12 fraction bits, 4096 is
// 1.0). A kernel is accepted wherever a window is asked for.
#pragma once

#include <cstdint>

struct RstFilterWindow {
    uint32_t width = 0;     // columns
    uint32_t height = 0;    // rows
    uint32_t origin_x = 0;  // the column over the output pixel, 0 = leftmost
    uint32_t origin_y = 0;  // the row over the output line, 0 = top
};

class RstKernel : public RstFilterWindow {
public:
    RstKernel() = default;
    // Runs set with the other kernel's members, so copying a default kernel fails with -2.
    RstKernel(const RstKernel& other);
    RstKernel& operator=(const RstKernel& other);
    ~RstKernel();

    // Copies width × height weights, row by row from the top. Reports -2 "RstKernel::set()"
    // and keeps the kernel as it was for no weights, a zero size or an origin outside; -1,
    // the kernel again unchanged, when the weights cannot be allocated.
    void set(uint32_t width, uint32_t height, uint32_t origin_x, uint32_t origin_y, const int32_t* weights);

    const int32_t* weights() const { return weights_; }
    int32_t weight(uint32_t row, uint32_t column) const { return weights_[row * width + column]; }

private:
    int32_t* weights_ = nullptr;
};
