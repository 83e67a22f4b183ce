// 3 × 3 Sobel edge filters over one-sample images: each output pixel is the magnitude of the
// gradient across one direction, at most 255. The horizontal filter compares the line above
// with the line below, the vertical one the column to the left with the column to the right.
// Outline copy at the edges; 1-bit sources are widened to 0/255 first.
#pragma once

#include <cstddef>

#include "RstFilter.h"

// The line kernels: out[x] for x < width from rows that start at the pixel left of x = 0 and
// hold width + 2 pixels. across: the row above against the row below; down: the column left
// against the column right. The portable kernels are the reference; the AVX2 ones give the
// same bytes.
struct RstSobelKernels {
    void (*across)(const unsigned char* above, const unsigned char* below, size_t width, unsigned char* out);
    void (*down)(const unsigned char* above, const unsigned char* middle, const unsigned char* below, size_t width,
                 unsigned char* out);
};
extern const RstSobelKernels kRstSobelKernelsPortable;
extern const RstSobelKernels kRstSobelKernelsAvx2;
// The kernels for this process (rst_simd_level).
const RstSobelKernels& rst_sobel_kernels();

class RstSobelFilter3x3 : public RstFilter<1> {
public:
    // direction 1: horizontal; any other value: vertical. -2 for no source, -3 unless raw
    // 1- or 8-bit one-sample lines of plain values without a colour map.
    static RstRead* create(RstRead* source, unsigned char direction);
    int read(unsigned char* line) override;

protected:
    explicit RstSobelFilter3x3(RstRead* source);
    const RstSobelKernels* kernels_;
    // The source's checks under the caller's text; false after the report.
    static bool suits(RstRead* source, const char* text);
    // A leaf over the source, widened to 8 bits when it has 1.
    template <class Leaf>
    static RstRead* make(RstRead* source, const char* text);
    // One output line from the three ring rows, each starting at the pixel left of x = 0.
    virtual void gradients(const unsigned char* above, const unsigned char* middle, const unsigned char* below,
                           unsigned char* out) const = 0;
};

class RstSobelFilter3x3Horizontal final : public RstSobelFilter3x3 {
public:
    static RstRead* create(RstRead* source);

private:
    friend class RstSobelFilter3x3;
    using RstSobelFilter3x3::RstSobelFilter3x3;
    void gradients(const unsigned char* above, const unsigned char* middle, const unsigned char* below,
                   unsigned char* out) const override;
};

class RstSobelFilter3x3Vertical final : public RstSobelFilter3x3 {
public:
    static RstRead* create(RstRead* source);

private:
    friend class RstSobelFilter3x3;
    using RstSobelFilter3x3::RstSobelFilter3x3;
    void gradients(const unsigned char* above, const unsigned char* middle, const unsigned char* below,
                   unsigned char* out) const override;
};
