// Expansion (dilation) and shrink (erosion) of one-bit run-list images by a (2n + 1)² square.
// Each source line is read once and its runs widened (or narrowed) by n on both sides into a
// ring of 2n + 1 run lists; an output line is the union (or intersection) of the ring's rows.
// Pixels outside the image count as 0, so a shrink clears the first and last n lines and
// columns; a shrink of a gray-type source (1 = white) goes through inversion instead.
//
// Skipping to the end: a skip passes up to and including the last line, as the other filters
// do; it never passes the end, returns the lines it passed, and 0 when no line is left. A
// source that fails during a skip ends it, and the count says how far it got.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "RstRead.h"

class RstFilter1RLE : public RstProcess {
public:
    void header(RstHeader& out) override { source_header(out); }
    // Makes the ring and reads its first lines; false after -1 (no memory) or -3 (the source
    // failed) "RstFilter1RLE::initiate()". A radius of the width or more is -2 "RstRLELineEx::sifht_x()".
    bool initiate() override;
    int read(unsigned char* line) override;
    int skip(int count) override;
    void reset() override;
    int read_size() override { return int(line_size_); }

protected:
    RstFilter1RLE(RstRead* source, uint32_t radius, int32_t shift);
    // Combines the window rows into out (buffer_size_ bytes); returns its bytes.
    virtual int filter_line(unsigned char* out) = 0;

    // Merges two terminated lists into a third of at most the given bytes; returns its bytes.
    using Merge = int (*)(const unsigned char*, const unsigned char*, unsigned char*, int);
    // Rows 0 and 1 into a work buffer, then each further row into the other buffer in turn;
    // the result ends in out.
    int combine(Merge merge, unsigned char* out);

    unsigned char* row(uint32_t r) const { return order_[r]; }
    unsigned char* work(int i) const { return work_[i].get(); }

private:
    // Reads the next source line into the row, cleaned and widened; false when the source has
    // no line or the widening failed.
    bool prepare(unsigned char* row);
    bool prime();
    bool advance();
    static void make_empty(unsigned char* row);

    std::vector<std::unique_ptr<unsigned char[]>> rows_;
    std::vector<unsigned char*> order_;
    std::unique_ptr<unsigned char[]> work_[2];
    bool primed_ = false;

protected:
    uint32_t radius_;
    uint32_t delivered_ = 0;
    uint32_t line_size_;
    uint32_t window_rows_;
    uint32_t height_;
    uint32_t width_;
    int32_t shift_;
    uint32_t buffer_size_ = 0;
};

class RstExpansionFilter1RLE final : public RstFilter1RLE {
public:
    // -2 for no source or radius 0, -3 unless one-bit one-sample run lists with fifth value 0,
    // both "RstExpansionFilter1RLE::create()".
    static RstRead* create(RstRead* source, uint32_t radius);

private:
    using RstFilter1RLE::RstFilter1RLE;
    int filter_line(unsigned char* out) override;
};

class RstShrinkFilter1RLE final : public RstFilter1RLE {
public:
    // As the expansion, under "RstShrinkFilter1RLE::create()"; a gray-type source gives the
    // inversion of the expansion of its inversion.
    static RstRead* create(RstRead* source, uint32_t radius);

private:
    using RstFilter1RLE::RstFilter1RLE;
    int filter_line(unsigned char* out) override;
};
