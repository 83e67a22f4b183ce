// RstConvertBits8To1Threshold: turns 8-bit one-channel lines into 1-bit lines, a bit 1 where the
// sample is above the threshold; one source line per read.
#pragma once

#include <cstdint>
#include <memory>

#include "RstRead.h"

// The packing kernels: n output bytes from 8 n samples, each bit 1 where its sample is above t,
// the first sample in the top bit. The portable one is the reference; the AVX2 one gives the
// same bytes.
using RstPackAboveKernel = void (*)(const unsigned char* samples, uint32_t n, unsigned t, unsigned char* out);
void rst_pack_above_portable(const unsigned char* samples, uint32_t n, unsigned t, unsigned char* out);
void rst_pack_above_avx2(const unsigned char* samples, uint32_t n, unsigned t, unsigned char* out);

class RstConvertBits8To1Threshold : public RstProcess {
public:
    // The source itself when it already has 1 bit per sample; none after reporting -2 (no
    // source, threshold above 254) or -3 (not plain 8-bit one-channel lines).
    static RstRead* create(RstRead* source, uint32_t threshold);
    void header(RstHeader& out) override;
    bool initiate() override;
    int read(unsigned char* line) override;
    int skip(int count) override { return source_skip(count); }
    void reset() override { source_reset(); }
    int read_size() override { return static_cast<int>(line_bytes_); }

private:
    RstConvertBits8To1Threshold(RstRead* source, uint8_t threshold) : RstProcess(source), threshold_(threshold) {}
    uint32_t line_bytes_ = 0;
    uint8_t threshold_;
    std::unique_ptr<unsigned char[]> buffer_;
    uint32_t source_bytes_ = 0;
    RstPackAboveKernel pack_ = rst_pack_above_portable;
};
