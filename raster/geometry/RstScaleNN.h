// Nearest-neighbour scaling of pixel lines: the front end RstScaleNN, the width stages (every
// output pixel a copy of the source pixel under its centre, on 1-, 8-, 24- and 32-bit pixels,
// mirrored for a negative width) and the height stages that repeat (0DE) or drop (0DR) whole
// lines, which serve raw lines and both kinds of run lists alike.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "RstScaleFrame.h"

struct RstScaleNN {
    // The last stage of the chain, or the source itself for its own size. The height stage
    // reads the source when the height shrinks, the width stage otherwise. -2 for no source or
    // a size of 0; -3 for coded sources. One-bit run lists go to RstScaleRLENN.
    static RstRead* create(RstRead* source, int32_t width, uint32_t height);
};

class RstScaleWidthNN : public RstScaleWidth {
public:
    // Picks the leaf by the layout, which is checked before the size: -2 for no source or
    // width 0, -3 for anything but raw 1-bit or 8-bit 1, 3 or 4-sample lines.
    static RstRead* create(RstRead* source, int32_t width);
    // -1 when the constructor could not have its table or line.
    bool initiate() override;

protected:
    // Builds the index table (-1 "RstScaleWidthNN::RstScaleWidthNN()" without memory).
    RstScaleWidthNN(RstRead* source, int32_t width, uint32_t pixel_bytes);
    // The next source line into line_; false when it is not a whole line.
    bool fetch();

    // One-bit lines by bytes: false (and no plan) when some output byte draws on more than two
    // source bytes or the line has too many kinds of byte.
    bool plan_bytes();

    std::unique_ptr<uint32_t[]> table_;  // source pixel (1, 8 bits) or its byte offset (24, 32)
    std::unique_ptr<unsigned char[]> line_;
    // One-bit lines: each output byte is the OR of two table looks-up, of its first source byte
    // and the next, in the tables of its kind (512 bytes a kind, the first byte's 256 first).
    std::vector<uint32_t> byte_at_;
    std::vector<uint32_t> kind_at_;  // offset of the kind's tables in kinds_
    std::vector<unsigned char> kinds_;
};

// PixelBits: 1, 8, 24 or 32.
template <int PixelBits>
class RstScaleWidthNNLeaf final : public RstScaleWidthNN {
public:
    // The source itself for its own width whatever its layout; otherwise -2 for no source,
    // width 0 or widths of 2^19 and more, -3 for another layout.
    static RstRead* create(RstRead* source, int32_t width);
    int read(unsigned char* line) override;

private:
    RstScaleWidthNNLeaf(RstRead* source, int32_t width) : RstScaleWidthNN(source, width, PixelBits == 1 ? 0 : PixelBits / 8) {}
};

using RstScaleWidthNN1 = RstScaleWidthNNLeaf<1>;
using RstScaleWidthNN8 = RstScaleWidthNNLeaf<8>;
using RstScaleWidthNN24 = RstScaleWidthNNLeaf<24>;
using RstScaleWidthNN32 = RstScaleWidthNNLeaf<32>;

class RstScaleHeight0D : public RstScaleHeight {
public:
    // Repeats for a taller, drops for a shorter image; the source itself at its own height.
    // -2 for no source or height 0, -3 unless raw lines or run lists (encode type 0, 15, 16).
    static RstRead* create(RstRead* source, uint32_t height, int32_t top_aligned);
    // Moves without reading; the lines passed over are skipped on the source by the next read.
    int skip(int count) override;

protected:
    RstScaleHeight0D(RstRead* source, uint32_t height, int32_t top_aligned);
    void init_step() override;
    int32_t top_aligned_;
};

class RstScaleHeight0DE final : public RstScaleHeight0D {
public:
    // -2 for no source, a height not above the source's or of 2^19 and more; -3 as above.
    static RstRead* create(RstRead* source, uint32_t height, int32_t top_aligned);
    // -1 "RstScaleHeight0DE::initiate()" without memory for the saved line.
    bool initiate() override;
    int read(unsigned char* line) override;

private:
    using RstScaleHeight0D::RstScaleHeight0D;
    std::unique_ptr<unsigned char[]> saved_;
    int32_t saved_length_ = 0;
};

class RstScaleHeight0DR final : public RstScaleHeight0D {
public:
    // -2 for no source, a height not below the source's, or a source of 2^19 lines and more.
    static RstRead* create(RstRead* source, uint32_t height, int32_t top_aligned);
    int read(unsigned char* line) override;

private:
    using RstScaleHeight0D::RstScaleHeight0D;
};
