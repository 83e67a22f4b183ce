// Error-diffusion bilevel conversion of 8-bit one-channel lines: RstConvertBits8To1ED holds the
// source line and the line count, Type1 spreads each pixel's error to four neighbours on two
// lines (7, 3, 5 and the rest, over 16), Type2 to twelve on three lines (over 48). A set bit is
// a light pixel. Pulled one line per read; the error lines rotate, they are never copied.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "RstRead.h"

class RstConvertBits8To1ED : public RstProcess {
public:
    // The source's header with 1 bit per sample.
    void header(RstHeader& out) override;
    // Takes the size from the source and allocates the source line (-1
    // "RstConvertBits8To1ED::initiate()"), then the class's error lines.
    bool initiate() override;
    int skip(int count) override { return source_skip(count); }
    // From the first line again, the carried errors cleared.
    void reset() override;
    int read_size() override { return int((uint64_t(width_) + 7) / 8); }

protected:
    explicit RstConvertBits8To1ED(RstRead* source) : RstProcess(source) {}
    // Zeroed error lines of width + 2 × margin entries; false after -1 under text.
    [[nodiscard]] bool allocate(std::vector<std::vector<int32_t>*> lines, uint32_t margin, const char* text);
    virtual void clear_errors() = 0;
    // Pulls the next source line: false past the last line or on a short read.
    [[nodiscard]] bool next_line();

    std::unique_ptr<unsigned char[]> source_line_;
    uint32_t lines_read_ = 0;
    uint32_t width_ = 0;
    uint32_t height_ = 0;
    int source_size_ = 0;
};

class RstConvertBits8To1EDType1 final : public RstConvertBits8To1ED {
public:
    // A 1-bit source is returned itself. None after reporting, under
    // "RstConvertBits8To1EDType1::create()", -2 (no source) or -3 (not raw 8-bit one-channel
    // lines without a colour map).
    static RstRead* create(RstRead* source);
    bool initiate() override;
    int read(unsigned char* line) override;

private:
    explicit RstConvertBits8To1EDType1(RstRead* source) : RstConvertBits8To1ED(source) {}
    void clear_errors() override;
    // Entry k is the error of pixel k - 1.
    std::vector<int32_t> this_line_, next_line_;
};

class RstConvertBits8To1EDType2 final : public RstConvertBits8To1ED {
public:
    // As Type1, under "RstConvertBits8To1EDType2::create()".
    static RstRead* create(RstRead* source);
    bool initiate() override;
    int read(unsigned char* line) override;

private:
    explicit RstConvertBits8To1EDType2(RstRead* source) : RstConvertBits8To1ED(source) {}
    void clear_errors() override;
    // Entry k is the error of pixel k - 2.
    std::vector<int32_t> this_line_, next_line_, line_after_;
};
