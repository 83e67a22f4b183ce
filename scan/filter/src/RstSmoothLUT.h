// RstSmoothLUT: applies an 8-bit table per channel after smoothing it and spreading it to
// sixteen sub-steps per input value, reading each sample at a small random offset, so steep
// or stepped tone curves leave no visible bands. Pulled one line per read, in the caller's
// buffer.
#pragma once

#include <cstdint>
#include <memory>

#include "RstRead.h"

class RstSmoothLUT : public RstProcess {
public:
    // table: samples per pixel × 256 bytes, channel-major; copied. None after reporting -2
    // "RstSmoothLUT::create() - invalid param" (no source or table), -3 "RstSmoothLUT::create()
    // - invalid data" (not 8 bits per sample, or a colour map) or -1
    // "RstSmoothLUTInternal::set_lut() - no memory".
    static RstSmoothLUT* create(RstRead* source, const unsigned char* table);

    void header(RstHeader& out) override { source_header(out); }
    int skip(int count) override { return source_skip(count); }
    void reset() override { source_reset(); }

protected:
    explicit RstSmoothLUT(RstRead* source) : RstProcess(source) {}
};

// The entries per channel of the spread table, and the smoothing's limits.
constexpr int kSmoothLUTEntries = 4096;
constexpr int kSmoothLUTMaxPasses = 100;
constexpr double kSmoothLUTSettled = 0.02;

// The generator the stage draws from: the Windows runtime's sequence (0..32767) with a state
// of its own, so a host's rand() sequence is left as it was.
class RstSmoothLUTRandom {
public:
    explicit RstSmoothLUTRandom(uint32_t seed) : state_(seed) {}
    int next() {
        state_ = state_ * 214013u + 2531011u;
        return static_cast<int>((state_ >> 16) & 0x7FFF);
    }
    uint32_t state() const { return state_; }

private:
    uint32_t state_;
};

class RstSmoothLUTInternal final : public RstSmoothLUT {
public:
    RstSmoothLUTInternal(RstRead* source, int channels);
    // Smooths and spreads the caller's channels × 256 bytes; false after -1 when the spread
    // table cannot be had.
    [[nodiscard]] bool set_lut(const unsigned char* table);
    // Seeds the draws from the platform clock's seconds.
    bool initiate() override;
    int read(unsigned char* line) override;

    const unsigned char* spread_table() const { return table_.get(); }

private:
    int channels_;
    int line_size_ = 0;
    RstSmoothLUTRandom random_{1};
    std::unique_ptr<unsigned char[]> table_;  // channels × 4096
};

