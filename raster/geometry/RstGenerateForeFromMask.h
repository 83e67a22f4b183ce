// RstGenerateForeFromMask: the foreground layer of a page and its mask, one block row at a
// time: every block takes the mean colour of the image under the shrunk mask, blocks without
// mask pixels take a neighbour's along the row, so that the layer is flat where nothing shows
// through and compresses well. Sources: the image, the shrunk mask, the gap marks
// (RstMoveMid); every line of a block row is the same line.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "RstRead.h"

class RstGenerateForeFromMask final : public RstCompose {
public:
    // sources: exactly image (8-bit three-sample L*a*b* or YCbCr), shrunk mask and gap marks
    // (8-bit one-sample), raw, fifth value 0, no colour map, of one size. -2 for another count,
    // a missing source, or a block size of 0; -3 otherwise; "RstGenerateForeFromMask::create()".
    static RstGenerateForeFromMask* create(const std::vector<RstRead*>& sources, uint32_t bw, uint32_t bh);

    void header(RstHeader& out) override;
    // -1 "RstGenerateForeFromMask::initiate()" without the tables and rows.
    bool initiate() override;
    int read(unsigned char* line) override;
    // Positions every source at the block row of the line skipped to (reset, then skip), so a
    // skip from any line lands where reading would.
    int skip(int count) override;
    void reset() override;
    int read_size() override { return int(line_size_); }

private:
    RstGenerateForeFromMask(const std::vector<RstRead*>& sources, uint32_t bw, uint32_t bh);
    RstRead* source(int i) const { return static_cast<RstRead*>(inputs()[size_t(i)]); }
    bool make_block_row();
    void fill(uint32_t from, uint32_t to, const unsigned char* colour);

    uint32_t bw_, bh_;
    uint32_t width_, height_;
    uint32_t nbx_ = 0, nby_ = 0;
    uint32_t samples_ = 3;
    uint32_t line_size_ = 0;
    uint32_t line_ = 0;
    uint32_t produced_ = 0;
    unsigned char white_[3];
    std::vector<unsigned char> colours_;  // samples × nbx
    std::vector<unsigned char> own_, mark_, state_;
    std::vector<unsigned char> image_rows_, mask_rows_, gap_rows_;
};
