// RstRotate90Block: the tile-wise quarter turn of raw 1-bit, 8-bit and 8-bit three-channel
// images. While it is initiated it reads the source a strip of b lines at a time and turns each
// b × b tile into a buffer that holds the whole rotated image, padded to whole blocks both
// ways; a read is then one copy. It keeps its source until it is released.
#pragma once

#include <cstdint>
#include <memory>

#include "RstRotate90.h"

class RstRotate90Block : public RstRotate90 {
public:
    // Block size 32 for 1-bit sources, 200 otherwise. -2 for no source.
    static RstRead* create(RstRead* source, int32_t angle);
    // What the tile-wise form does not take (180 degrees, four channels, run lists...) goes to
    // the plain form, RstRotate90::create(source, angle, false). -2 for no source.
    static RstRead* create(RstRead* source, int32_t angle, uint32_t block_size);
    // Raw lines, 90 or 270 degrees (after normalising), and 1-bit with a block size of 8 to 32
    // or 8-bit with one or three samples and 8 to 4096.
    static bool accepts(const RstHeader& h, int32_t angle, uint32_t block_size);

    // -1 without memory for the strip or the rotated image. A source that ends before its
    // height is a warning (3); the lines it did not deliver are 0 in the rotated image.
    bool initiate() override;
    int read(unsigned char* line) override;

    // The geometry of the rotated image, for callers that hand its rows on.
    uint32_t block_size() const { return block_; }
    uint64_t padded_height() const { return padded_height_; }  // P: source height in whole blocks
    uint64_t padded_width() const { return padded_width_; }    // Q: source width in whole blocks
    uint64_t line_stride() const { return stride_; }           // bytes from one output line to the next
    uint64_t first_line_offset() const { return first_line_; } // of output line 0 in the rotated image

protected:
    RstRotate90Block(RstRead* source, int32_t angle, uint32_t block_size);
    // Turns strip s (b rows of padded_line_ bytes in image_) into its place in rotated_.
    virtual void place_strip(uint64_t s) = 0;

    std::unique_ptr<unsigned char[]> rotated_;
    uint32_t block_;
    uint64_t first_line_ = 0;
    uint64_t stride_ = 0;
    uint64_t padded_height_ = 0;
    uint64_t padded_width_ = 0;
    uint64_t padded_line_ = 0;  // Lp: bytes of a padded source line, the strip's row stride
};

// Layouts: 1 (1-bit), 8 and 24 (one or three 8-bit samples).
template <int PixelBits>
class RstRotate90BlockDepth : public RstRotate90Block {
public:
    // -2 for no source, a 1-bit block size outside 8 to 32 (others are fitted to 8, 16 or 32:
    // 12 becomes 16, 24 becomes 32) or a source the form does not take.
    static RstRead* create(RstRead* source, int32_t angle, uint32_t block_size);

protected:
    using RstRotate90Block::RstRotate90Block;
};

using RstRotate90Block_1 = RstRotate90BlockDepth<1>;
using RstRotate90Block_8 = RstRotate90BlockDepth<8>;
using RstRotate90Block_24 = RstRotate90BlockDepth<24>;

template <int PixelBits, int Angle>
class RstRotate90BlockLeaf final : public RstRotate90BlockDepth<PixelBits> {
public:
    // -2 for no source or a source, angle or block size the leaf does not take (1-bit leaves
    // take the tile sizes 8, 16 and 32 only).
    static RstRead* create(RstRead* source, uint32_t block_size);

private:
    RstRotate90BlockLeaf(RstRead* source, uint32_t block_size)
        : RstRotate90BlockDepth<PixelBits>(source, Angle, block_size) {}
    void place_strip(uint64_t s) override;
};

using RstRotate90Block_1_90 = RstRotate90BlockLeaf<1, 90>;
using RstRotate90Block_1_270 = RstRotate90BlockLeaf<1, 270>;
using RstRotate90Block_8_90 = RstRotate90BlockLeaf<8, 90>;
using RstRotate90Block_8_270 = RstRotate90BlockLeaf<8, 270>;
using RstRotate90Block_24_90 = RstRotate90BlockLeaf<24, 90>;
using RstRotate90Block_24_270 = RstRotate90BlockLeaf<24, 270>;
