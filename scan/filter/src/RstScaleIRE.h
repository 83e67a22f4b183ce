// Integer replication: enlargement by a whole factor that repeats every pixel factor times
// across (RstScaleWidthIRE1 for packed bits through a table of bit patterns, RstScaleWidthIRE8,
// 24 and 32 byte for byte) and every line factor times down (RstScaleHeightIRE, raw lines and
// run lists alike). The width stages expand in place, backwards, in the caller's line.
#pragma once

#include <cstdint>
#include <memory>

#include "RstScaleFrame.h"

class RstScaleWidthIRE : public RstScaleWidth {
public:
    // The source itself for factor 1, whatever it is; otherwise the form for raw 1-bit
    // one-sample or 8-bit 1, 3 or 4-sample lines (a colour map is kept). -2 for no source or a
    // factor of 0 or less, -3 for other layouts; -2 when the output width reaches 2^19.
    static RstRead* create(RstRead* source, int32_t factor);

protected:
    RstScaleWidthIRE(RstRead* source, int32_t factor) : RstScaleWidth(source, uint32_t(factor), 1u), factor_(factor) {}
    // Reads the source line into the caller's line; false when it came short.
    bool fetch(unsigned char* line) { return first_input()->read(line) == source_line_bytes_; }

    int32_t factor_;
};

class RstScaleWidthIRE1 final : public RstScaleWidthIRE {
public:
    // As RstScaleWidthIRE::create for raw 1-bit one-sample lines only.
    static RstRead* create(RstRead* source, int32_t factor);
    bool initiate() override { return table_ != nullptr; }
    int read(unsigned char* line) override;

private:
    // Builds the table (-1 "RstScaleWidthIRE1::RstScaleWidthIRE1()" without memory).
    RstScaleWidthIRE1(RstRead* source, int32_t factor);

    // factor bytes per byte value: its bits from the most significant, each factor times.
    std::unique_ptr<unsigned char[]> table_;
};

// Bytes: 1, 3 or 4 bytes per pixel.
template <int Bytes>
class RstScaleWidthIREBytes final : public RstScaleWidthIRE {
public:
    // As RstScaleWidthIRE::create for raw 8-bit lines of Bytes samples only.
    static RstRead* create(RstRead* source, int32_t factor);
    int read(unsigned char* line) override;

private:
    using RstScaleWidthIRE::RstScaleWidthIRE;
};

using RstScaleWidthIRE8 = RstScaleWidthIREBytes<1>;
using RstScaleWidthIRE24 = RstScaleWidthIREBytes<3>;
using RstScaleWidthIRE32 = RstScaleWidthIREBytes<4>;

class RstScaleHeightIRE final : public RstScaleHeight {
public:
    // -2 for no source or a factor of 0 or less; -3 unless raw lines or run lists (encode type
    // 0, 15, 16), also for factor 1; then the source for factor 1, else the stage; -2 when the
    // output height reaches 2^19.
    static RstRead* create(RstRead* source, int32_t factor);
    bool initiate() override { return held_ != nullptr; }
    // Each source line factor times, each copy of the size the source gave it.
    int read(unsigned char* line) override;

private:
    RstScaleHeightIRE(RstRead* source, int32_t factor);
    void init_step() override;

    std::unique_ptr<unsigned char[]> held_;
    int32_t factor_;
    int32_t repeats_ = 0;  // times the held line has been given out
    int held_size_ = 0;
};
