// Convolution and average filters over 8-bit images of 1, 3 or 4 samples per pixel, each
// sample filtered on its own. The convolution correlates the window with a kernel of
// 12-fraction-bit weights (no mirroring) and brings the sum back to 8 bits, optionally keeping
// the magnitude of negative sums; the average delivers the rounded window mean from running
// column sums. Both are RstFilter<N> stages.
#pragma once

#include <cstdint>
#include <vector>

#include "RstConvolutionKernels.h"
#include "RstFilter.h"
#include "RstKernel.h"

struct RstConvolutionFilter {
    // -2 for no source or a kernel without weights, -3 for a colour map or not 8 bits per
    // sample, -50 for other than 1, 3 or 4 samples per pixel; then the class create.
    static RstRead* create(RstRead* source, const RstKernel& kernel);
};

template <int N>
class RstConvolutionFilterN final : public RstFilter<N> {
public:
    // The source itself for the 1 × 1 identity kernel (its header unexamined); -2 for no
    // source or no weights, -3 unless raw 8-bit lines of N samples without a colour map.
    static RstRead* create(RstRead* source, const RstKernel& kernel, bool absolute);
    int read(unsigned char* line) override;

private:
    RstConvolutionFilterN(RstRead* source, const RstKernel& kernel, bool absolute);
    template <class Sum>
    void correlate(Sum* sums) const;

    bool absolute_;
    RstKernel kernel_;
    // Sums stay in 32 bits when the kernel cannot overflow them, else they are taken in 64.
    bool wide_;
    std::vector<int32_t> sums32_;
    std::vector<int64_t> sums64_;
    // With 16-bit weights and 32-bit sums where the processor has it: the vector kernel over
    // the kernel's non-zero taps (ring row, byte offset, weight), each read's lines in tap_lines_.
    RstConvolutionKernel vector_ = nullptr;
    std::vector<uint32_t> tap_rows_;
    std::vector<size_t> tap_offsets_;
    std::vector<int32_t> tap_weights_;
    std::vector<const unsigned char*> tap_lines_;
};

struct RstAverageFilter {
    // fill: none (outline copy) or one byte per sample. -2 for no source, -3 for a colour map
    // or not 8 bits per sample, -50 for other than 1, 3 or 4 samples; then the class create.
    static RstRead* create(RstRead* source, const RstFilterWindow& window, const unsigned char* fill);
};

template <int N>
class RstAverageFilterN : public RstFilter<N> {
public:
    // -2 for no source or a window with a zero size or its origin outside; the source itself
    // for a 1 × 1 window; -3 unless raw 8-bit lines of N samples without a colour map.
    static RstRead* create(RstRead* source, const RstFilterWindow& window, const unsigned char* fill);
    // Makes the column sums; false after -1 "RstAverageFilterN::initiate()".
    bool initiate() override;
    int read(unsigned char* line) override;
    // Reads the lines, since the running sums need every one (-1 "RstAverageFilterN::skip()"
    // without a scratch line).
    int skip(int count) override;

protected:
    RstAverageFilterN(RstRead* source, const RstFilterWindow& window, const unsigned char* fill);

    std::vector<uint32_t> column_sums_;
    uint32_t sums_length_;
    RstFilterWindow window_;
    uint64_t reciprocal_ = 0;  // ⌈2^40 / cells⌉ when cells < 2^16: an exact quotient by multiply
    // A 32-bit multiply and shift that give the same quotient for every total the window can
    // reach (shift 0: none does).
    uint32_t reciprocal32_ = 0;
    int shift32_ = 0;
};
