// MEP angle detection: every 2 x 2 block of source pixels gets one code byte, 255 for a flat
// block, else (shape << 4) | direction, the direction smoothed over the neighbouring blocks
// that agree with it. Pulled one code line per read: the blocks of each new pair of source
// lines are measured once, over a window of four lines with repeated edges; the output is
// (W + 2) x (H + 2) with codes in bytes 0 to W - 2 of each line.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "RstRead.h"
#include "RstRingBuffer.h"

// One 2 x 2 block's measurements.
struct AngleBlock {
    int32_t angle;        // gradient direction, 0 to 8192 for 0 to pi; 102400 for none
    int32_t cross_angle;  // the same with the components exchanged
    uint8_t no_angle;
    uint8_t no_cross_angle;
    uint8_t kind;   // direction class 0 to 8, 9 checkerboard, 100 flat
    uint8_t shape;  // 0 to 6
};
static_assert(sizeof(AngleBlock) == 12, "two 32-bit values and four bytes");

// The process-wide angle table, built once on first use: entry [y + 255][x + 255] for y from
// -255 to 0 and x from -255 to 255 is atan2(y, x) (plus pi when negative) x 8192 / pi, rounded
// half up.
const int32_t (&rst_mep_angle_table())[256][511];

// Measures the block (a b / c d) of one channel against the threshold T (angle_threshold x 50)
// into blk; a pattern whose shape is undefined (all four at or above the mean) leaves blk's
// shape as it was.
void rst_mep_measure(int32_t a, int32_t b, int32_t c, int32_t d, int32_t threshold, AngleBlock& blk);
// The channel of an RGB block whose four values decide: the largest h^2 + v^2, ties to the later.
int rst_mep_deciding_channel(const int32_t energy[3]);
// The code of the centre block among its neighbours: 255 when flat, else shape << 4 | direction.
uint8_t rst_mep_combine(const AngleBlock& centre, const AngleBlock& up, const AngleBlock& left, const AngleBlock& down,
                        const AngleBlock& right);

class RstDetectAngleForMEP : public RstProcess {
public:
    // RstDetectAngleForMEP8 for one sample per pixel, RstDetectAngleForMEP8x3 for three. -2 for
    // no source or bits other than 1 and 8, -3 unless 8-bit samples of one or three per pixel,
    // both "RstDetectAngleForMEP::create()".
    static RstRead* create(RstRead* source, int32_t angle_threshold, int32_t bits);

    void header(RstHeader& out) override;
    // The ring and the block rows; false after -1 "RstDetectAngleForMEP::initiate()".
    bool initiate() override;
    int read(unsigned char* line) override;
    void reset() override;
    int read_size() override { return int(width_ + 2); }

protected:
    RstDetectAngleForMEP(RstRead* source, int32_t angle_threshold, int samples);
    // The blocks of two window lines into row.
    void make_blocks(const unsigned char* upper, const unsigned char* lower, AngleBlock* row) const;
    void combine_row(unsigned char* line) const;

    uint32_t width_, height_;
    int samples_;
    int32_t threshold_;

private:
    void lay_rows();

    uint32_t line_ = 0;
    std::unique_ptr<RstRingBuffer> ring_;
    std::vector<AngleBlock> block_store_;
    AngleBlock* rows_[3] = {};  // upper, middle, lower
};

class RstDetectAngleForMEP8 final : public RstDetectAngleForMEP {
public:
    // -2 for no source, -3 unless 8-bit one-sample lines, "RstDetectAngleForMEP8::create()".
    static RstRead* create(RstRead* source, int32_t angle_threshold);

private:
    RstDetectAngleForMEP8(RstRead* source, int32_t t) : RstDetectAngleForMEP(source, t, 1) {}
};

class RstDetectAngleForMEP8x3 final : public RstDetectAngleForMEP {
public:
    // As RstDetectAngleForMEP8 for three samples, "RstDetectAngleForMEP8x3::create()".
    static RstRead* create(RstRead* source, int32_t angle_threshold);

private:
    RstDetectAngleForMEP8x3(RstRead* source, int32_t t) : RstDetectAngleForMEP(source, t, 3) {}
};
