// Clipping: RstClipHeight keeps a band of rows, the RstClipWidth forms a band of columns (BS
// copies whole bytes, IS shifts one-bit lines that start inside a byte), and RstClip::create
// keeps any rectangle, handing run-list sources to the run-list clips.
#pragma once

#include <cstdint>
#include <memory>

#include "RstRead.h"

struct RstClip {
    // The source itself when the rectangle covers it. -2 without source; -3 for valued run
    // lists that are not unsigned 8, 16 or 32 bits; otherwise as the row and column clips.
    static RstRead* create(RstRead* source, uint32_t x, uint32_t y, uint32_t width, uint32_t height);
};

class RstClipHeight : public RstProcess {
public:
    // Rows y to y + height - 1, cut at the bottom; the source itself for the whole image. -2
    // without source, for height 0 or y past the image; -3 unless raw lines or run lists.
    static RstRead* create(RstRead* source, uint32_t y, uint32_t height);

    void header(RstHeader& out) override;
    int read(unsigned char* line) override;
    int skip(int count) override;
    void reset() override;
    int read_size() override { return first_input()->read_size(); }

private:
    RstClipHeight(RstRead* source, uint32_t y, uint32_t height);
    // The rows above the band are skipped once, on the first read or skip.
    void start();

    uint32_t y_;
    uint32_t height_;
    uint32_t delivered_ = 0;
    bool started_ = false;
};

class RstClipWidth : public RstProcess {
public:
    // Columns x to x + width - 1, cut at the right edge; the source itself for the whole
    // width. -2 without source, for width 0 or x past the image; -3 for coded lines; -50 for
    // depths other than 1 (one sample), 8, 16, 24 and 32 bits.
    static RstRead* create(RstRead* source, uint32_t x, uint32_t width);

    void header(RstHeader& out) override;
    bool initiate() override;
    int skip(int count) override { return source_skip(count); }
    void reset() override { source_reset(); }
    int read_size() override { return static_cast<int>(byte_count_); }

protected:
    RstClipWidth(RstRead* source, uint32_t x, uint32_t width);
    // Reads the source line into the line buffer; false for a short line.
    bool read_source();

    uint32_t width_;
    uint32_t byte_offset_;
    uint32_t byte_count_;
    std::unique_ptr<unsigned char[]> line_;
    uint32_t source_line_size_;
    // Only the first width mod 8 bits of a one-bit line's last byte are pixels.
    uint8_t last_mask_ = 0xFF;
};

class RstClipWidthBS : public RstClipWidth {
public:
    // Whole bytes: one-bit lines from a column that is a multiple of 8, or 8 to 32 bits per
    // sample; else -3.
    static RstRead* create(RstRead* source, uint32_t x, uint32_t width);
    int read(unsigned char* line) override;

private:
    using RstClipWidth::RstClipWidth;
};

class RstClipWidthIS : public RstClipWidth {
public:
    // One-bit lines from a column that is not a multiple of 8; else -3.
    static RstRead* create(RstRead* source, uint32_t x, uint32_t width);
    int read(unsigned char* line) override;

private:
    RstClipWidthIS(RstRead* source, uint32_t x, uint32_t width)
        : RstClipWidth(source, x, width), shift_(x % 8), back_shift_(8 - shift_) {}
    uint32_t shift_;
    uint32_t back_shift_;
};
