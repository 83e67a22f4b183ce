// MEP block enlargement: merges a doubling's three branches (the bordered integer image, the
// code map and the base enlargement). Every 2 x 2 source block with an edge code gets its
// 4 x 4 output pixels from the code's directional kernel over the block's 4 x 4 window;
// overlapping blocks are averaged and pixels no such block reaches keep the base value.
// Pulled one output line per read: sources 0 and 1 one line per two output lines, source 2
// one line per output line; four integer rows, four accumulation rows and two count rows.
#pragma once

#include <cstdint>
#include <vector>

#include "RstRead.h"

class RstEnlargeBlockForMEP : public RstCompose {
public:
    // RstEnlargeBlockForMEP8 or RstEnlargeBlockForMEP24 by source 0's samples. -2 for a list
    // other than three sources; -3 unless source 1 holds 8-bit one-sample codes and source 0
    // 32-bit signed samples of one or three per pixel, at least 3 x 3, with source 2 at twice
    // the image's size in 8-bit samples of the same count; all "RstEnlargeBlockForMEP::create()".
    static RstRead* create(const std::vector<RstRead*>& sources);

    void header(RstHeader& out) override;
    // The rows, cleared, and the first three integer lines; false after -1
    // "RstEnlargeBlockForMEP::initiate()".
    bool initiate() override;
    // One output line; 0 after 2H lines or once a source came short.
    int read(unsigned char* line) override;
    void reset() override;
    int read_size() override { return int(out_len_); }

protected:
    RstEnlargeBlockForMEP(const std::vector<RstRead*>& sources, int samples);
    RstRead* input(int i) const { return static_cast<RstRead*>(inputs()[size_t(i)]); }

private:
    bool start();
    void add_blocks();

    uint32_t width_, height_;  // the source image, without the border
    int samples_;
    uint32_t int_len_, out_len_;
    uint32_t line_ = 0;
    bool failed_ = false;
    std::vector<int32_t> int_store_, acc_store_, count_store_;
    std::vector<unsigned char> codes_;
    int32_t* rows_[4] = {};
    int32_t* acc_[4] = {};
    int32_t* counts_[2] = {};
};

class RstEnlargeBlockForMEP8 final : public RstEnlargeBlockForMEP {
public:
    // As RstEnlargeBlockForMEP for one sample, "RstEnlargeBlockForMEP8::create()".
    static RstRead* create(const std::vector<RstRead*>& sources);

private:
    explicit RstEnlargeBlockForMEP8(const std::vector<RstRead*>& s) : RstEnlargeBlockForMEP(s, 1) {}
};

class RstEnlargeBlockForMEP8x3 final : public RstEnlargeBlockForMEP {
public:
    // As RstEnlargeBlockForMEP for three samples, "RstEnlargeBlockForMEP24::create()".
    static RstRead* create(const std::vector<RstRead*>& sources);

private:
    explicit RstEnlargeBlockForMEP8x3(const std::vector<RstRead*>& s) : RstEnlargeBlockForMEP(s, 3) {}
};

// The RGB class's create as the family names it.
struct RstEnlargeBlockForMEP24 {
    static RstRead* create(const std::vector<RstRead*>& sources) { return RstEnlargeBlockForMEP8x3::create(sources); }
};
