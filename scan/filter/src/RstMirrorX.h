// RstMirrorX: reverses every line left to right, keeping the image's size, depth and header.
// The scaling front ends put it before their stages for a negative width. The create picks a
// form by the layout: packed bits (RstMirrorX1), 8-bit pixels of 1, 3 or 4 samples
// (RstMirrorX8, 24, 32) or any other count (RstMirrorXany), and one-bit run lists
// (RstMirrorXRLE of the raster geometry). Each read reverses one source line in the caller's
// buffer; skip and reset are the source's, since a line depends on its own source line only.
#pragma once

#include <cstdint>

#include "RstRead.h"

class RstMirrorX : public RstProcess {
public:
    // -2 for no source; -50 for a layout no form takes (another encoding or bit depth, packed
    // bits of several samples).
    static RstRead* create(RstRead* source);

    void header(RstHeader& out) override { source_header(out); }
    int skip(int count) override { return count == 0 ? 0 : source_skip(count); }
    void reset() override { source_reset(); }
    int read_size() override { return line_bytes_; }

protected:
    explicit RstMirrorX(RstRead* source);
    // The source line into the caller's buffer; false unless it is a whole line.
    bool fetch(unsigned char* line) { return first_input()->read(line) == line_bytes_; }

    uint32_t width_;
    int line_bytes_;
};

class RstMirrorX1 final : public RstMirrorX {
public:
    // -2 for no source, -3 unless raw 1-bit one-sample lines.
    static RstRead* create(RstRead* source);
    // Byte order and bit order reversed, then the fill bits that came first shifted out.
    int read(unsigned char* line) override;

private:
    using RstMirrorX::RstMirrorX;
};

// Bytes: 1, 3 or 4 bytes per pixel; 0 for the samples per pixel of the source (RstMirrorXany).
template <int Bytes>
class RstMirrorXPixels final : public RstMirrorX {
public:
    // -2 for no source, -3 unless raw 8-bit lines of the form's sample count (any for
    // RstMirrorXany).
    static RstRead* create(RstRead* source);
    // Whole pixels swapped; the samples inside a pixel keep their order.
    int read(unsigned char* line) override;

private:
    RstMirrorXPixels(RstRead* source, int samples) : RstMirrorX(source), samples_(samples) {}
    int samples_;
};

using RstMirrorX8 = RstMirrorXPixels<1>;
using RstMirrorX24 = RstMirrorXPixels<3>;
using RstMirrorX32 = RstMirrorXPixels<4>;
using RstMirrorXany = RstMirrorXPixels<0>;
