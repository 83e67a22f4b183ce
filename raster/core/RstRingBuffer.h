// RstRingBuffer: the window of source lines a neighbourhood filter reads for each output
// line, each line widened by margins left and right; `advance` pulls one source line (the
// first call fills the window) and rotates the line table, never moving line data. The edge
// kinds fill what lies outside the image: RstRingBufferOutlineCopy repeats the nearest edge
// pixel or line, RstRingBufferConstantFill reads as one constant pixel.
#pragma once

#include <cstdint>
#include <memory>

#include "RstKernel.h"
#include "RstRead.h"

class RstRingBuffer {
public:
    virtual ~RstRingBuffer() = default;
    RstRingBuffer(const RstRingBuffer&) = delete;
    RstRingBuffer& operator=(const RstRingBuffer&) = delete;

    // Moves the window down one source line (the first call fills it). False when the source
    // delivered a short line, or when the ring has no line memory.
    virtual bool advance() = 0;

    // Row j of the window, top first; byte x × channels + c is channel c of image pixel
    // x - origin x of that row, for x from 0 to width + kernel width - 2.
    unsigned char* line(uint32_t row) const { return lines_[row]; }
    unsigned char* const* lines() const { return lines_.get(); }
    uint32_t lines_read() const { return lines_read_; }
    // Restart: set 0 here and reset the source; the next advance refills the window.
    void set_lines_read(uint32_t n) { lines_read_ = n; }
    uint32_t width() const { return width_; }
    uint32_t height() const { return height_; }
    int channels() const { return channels_; }
    int line_length() const { return line_length_; }
    uint32_t kernel_width() const { return window_.width; }
    uint32_t kernel_height() const { return window_.height; }
    uint32_t origin_x() const { return window_.origin_x; }
    uint32_t origin_y() const { return window_.origin_y; }

protected:
    // Takes width, height and channels from the source's header and copies the window's four
    // values. Reports -3 "RstRingBuffer::RstRingBuffer()" for a source not of 8 bits per
    // sample and -1 (or -2 for a line that cannot be addressed) when the line memory cannot
    // be had; the ring then has no line memory.
    RstRingBuffer(RstRead* source, const RstFilterWindow& window);

    // Reads the next source line into row at the image offset; false when it came short.
    bool read_into(unsigned char* row, int read_size);
    // Rotates the table: every entry moves up one, the old top becomes the bottom.
    void rotate();
    // Fills a row whole with the pixel, one pixel after another.
    void fill_row(unsigned char* row, const unsigned char* pixel) const;
    bool usable() const { return memory_ != nullptr; }
    int image_offset() const { return static_cast<int>(window_.origin_x) * channels_; }
    int last_offset() const { return (static_cast<int>(width_) - 1 + static_cast<int>(window_.origin_x)) * channels_; }

    uint32_t lines_read_ = 0;
    std::unique_ptr<unsigned char*[]> lines_;
    uint32_t width_ = 0;
    uint32_t height_ = 0;
    int channels_ = 0;
    std::unique_ptr<unsigned char[]> memory_;
    RstRead* source_;
    RstFilterWindow window_;
    int line_length_ = 0;
};

class RstRingBufferOutlineCopy : public RstRingBuffer {
public:
    RstRingBufferOutlineCopy(RstRead* source, const RstFilterWindow& window) : RstRingBuffer(source, window) {}
    bool advance() override;

private:
    // Left margin pixels copy the line's first pixel, right margin pixels its last.
    void fill_margins(unsigned char* row) const;
};

class RstRingBufferConstantFill : public RstRingBuffer {
public:
    // fill: channels bytes, copied. -1 "RstRingBufferConstantFill::RstRingBufferConstantFill()"
    // when the copy cannot be had.
    RstRingBufferConstantFill(RstRead* source, const RstFilterWindow& window, const unsigned char* fill);
    bool advance() override;

private:
    std::unique_ptr<unsigned char[]> fill_;
};
