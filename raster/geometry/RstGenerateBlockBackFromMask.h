// RstGenerateBlockBackFromMask: the background layer in its block form: in every block the
// mask partly covers, the covered pixels take the block's most typical background pixel (the
// one nearest the mean of its uncovered pixels); a block the mask covers whole takes the colour
// of a partly covered neighbour. Sources: the image and its 8-bit mask. The output runs one
// block row behind the input, since a covered block looks at the row below it.
#pragma once

#include <cstdint>
#include <vector>

#include "RstRead.h"

class RstGenerateBlockBackFromMask final : public RstCompose {
public:
    // image: 8 bits, raw, no colour map, one sample of gray or reversed gray, or three of ITU
    // L*a*b* or YCbCr; mask: 8-bit one-sample, raw, no colour map; one size. -2 for a missing
    // source or a block size of 0, -3 otherwise, "RstGenerateBlockBackFromMask::create()".
    static RstGenerateBlockBackFromMask* create(RstRead* image, RstRead* mask, uint32_t bw, uint32_t bh);

    void header(RstHeader& out) override;
    // Sizes the tables and reads the first block row; -1 "RstGenerateBlockBackFromMask::initiate()"
    // when a table cannot be had.
    bool initiate() override;
    int read(unsigned char* line) override;
    // Starts over as initiate did, so the stage gives the same lines again.
    void reset() override;
    int read_size() override { return int(out_line_size_); }

private:
    RstGenerateBlockBackFromMask(RstRead* image, RstRead* mask, uint32_t bw, uint32_t bh);
    RstRead* image() const { return static_cast<RstRead*>(inputs()[0]); }
    RstRead* mask() const { return static_cast<RstRead*>(inputs()[1]); }
    // Reads the first block row into the tables and the output; false when it cannot.
    bool prime();
    bool read_block_row();
    void analyse_block_row(uint32_t* counts, unsigned char* colours);
    void fill_covered_blocks();
    void fill_pixels(unsigned char* row, const unsigned char* colour, size_t pixels);

    uint32_t width_, height_, samples_;
    uint32_t bw_, bh_;
    uint32_t nbx_ = 0, nby_ = 0, wp_ = 0, hp_ = 0;
    uint32_t image_line_size_ = 0, mask_line_size_ = 0, out_line_size_ = 0, padded_line_size_ = 0;
    uint32_t source_lines_ = 0, block_rows_ = 0, delivered_ = 0;
    bool primed_ = false;
    unsigned char default_colour_[3] = {0, 0, 0};
    unsigned char current_[3] = {0, 0, 0};
    std::vector<unsigned char> image_block_, mask_block_, output_;
    unsigned char* out_rows_[2] = {nullptr, nullptr};
    std::vector<uint32_t> count_table_;
    std::vector<unsigned char> colour_table_;
    uint32_t* counts_[3] = {nullptr, nullptr, nullptr};
    unsigned char* colours_[3] = {nullptr, nullptr, nullptr};
};
