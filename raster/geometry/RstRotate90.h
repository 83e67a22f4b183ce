// RstRotate90: rotation by quarter turns, 90 being clockwise. The front end picks the form by
// the source's header: run lists go to RstRotate90RLE, the tile-wise form (RstRotate90Block)
// when the caller allows it, otherwise the plain form here, which reads the whole source into
// memory while it is initiated, lets the source go, and assembles each output line on read.
#pragma once

#include <cstdint>
#include <memory>

#include "RstHeader.h"
#include "RstQuarterKernels.h"
#include "RstRead.h"

class RstRotate90 : public RstProcess {
public:
    // The last stage of the new chain; the source itself for a zero angle. -2 for no source or
    // an angle that is not a multiple of 90, -50 for a layout no form takes.
    static RstRead* create(RstRead* source, int32_t angle, bool use_block);
    // The angle in 0..359.
    static int32_t normalize(int32_t angle);

    void header(RstHeader& out) override { out = header_; }
    // Reads the whole source: -1 without memory, -3 for a line of another size.
    bool initiate() override;
    int skip(int count) override;
    void reset() override { current_ = 0; }
    int read_size() override { return header_.line_size(); }

protected:
    RstRotate90(RstRead* source, int32_t angle);
    // The frame of every read: false when no line is left.
    bool line_left() const { return current_ < header_.height && line_bytes_ != 0; }
    // Output line current_ of a quarter turn, gathered through a batch of neighbouring columns
    // so that every stored line is visited once per batch rather than once per output line.
    template <int PixelBytes>
    void quarter_bytes(unsigned char* line);
    void quarter_bits(unsigned char* line);
    template <int PixelBytes>
    void half_bytes(unsigned char* line);
    void half_bits(unsigned char* line);

    std::unique_ptr<unsigned char[]> image_;
    uint32_t current_ = 0;
    RstHeader header_;
    int32_t line_bytes_ = 0;  // of an output line; 0 after a failed initiate
    uint32_t source_width_;
    uint32_t source_height_;
    int32_t source_line_bytes_;
    int32_t angle_;

private:
    // Source column of output line y.
    uint32_t column_of(uint32_t y) const { return angle_ == 90 ? y : source_width_ - 1 - y; }
    std::unique_ptr<unsigned char[]> batch_;
    RstQuarterKernel quarter_kernel_ = nullptr;  // the 8-bit quarter turns' gather
    uint32_t batch_first_ = 0;
    uint32_t batch_count_ = 0;
};

// The layouts of the plain form, by pixel size: 1 (one 1-bit sample), 8, 24 and 32 (one, three
// or four 8-bit samples).
template <int PixelBits>
class RstRotate90Depth : public RstRotate90 {
public:
    // -2 for no source or a bad angle, -3 for another layout (encode type included).
    static RstRead* create(RstRead* source, int32_t angle);
    static bool suits(const RstHeader& h);

protected:
    using RstRotate90::RstRotate90;
};

using RstRotate90_1 = RstRotate90Depth<1>;
using RstRotate90_8 = RstRotate90Depth<8>;
using RstRotate90_24 = RstRotate90Depth<24>;
using RstRotate90_32 = RstRotate90Depth<32>;

template <int PixelBits, int Angle>
class RstRotate90Leaf final : public RstRotate90Depth<PixelBits> {
public:
    // -2 for no source, -3 for another layout.
    static RstRead* create(RstRead* source);
    int read(unsigned char* line) override;

private:
    explicit RstRotate90Leaf(RstRead* source) : RstRotate90Depth<PixelBits>(source, Angle) {}
};

using RstRotate90_1_90 = RstRotate90Leaf<1, 90>;
using RstRotate90_1_180 = RstRotate90Leaf<1, 180>;
using RstRotate90_1_270 = RstRotate90Leaf<1, 270>;
using RstRotate90_8_90 = RstRotate90Leaf<8, 90>;
using RstRotate90_8_180 = RstRotate90Leaf<8, 180>;
using RstRotate90_8_270 = RstRotate90Leaf<8, 270>;
using RstRotate90_24_90 = RstRotate90Leaf<24, 90>;
using RstRotate90_24_180 = RstRotate90Leaf<24, 180>;
using RstRotate90_24_270 = RstRotate90Leaf<24, 270>;
using RstRotate90_32_90 = RstRotate90Leaf<32, 90>;
using RstRotate90_32_180 = RstRotate90Leaf<32, 180>;
using RstRotate90_32_270 = RstRotate90Leaf<32, 270>;
