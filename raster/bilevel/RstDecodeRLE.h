// RstDecodeRLE: a stage that paints the one-bit run lists of its source back into packed 1-bit
// lines (encode type 0), one run list per read. A CCITT decoder as source paints its clean
// lines itself, from their changing elements, with no run list between.
#pragma once

#include <cstdint>
#include <memory>

#include "RstRead.h"

class RstDecodeCCITTBWToRLE;

class RstDecodeRLE : public RstProcess {
public:
    // -2 without source, -3 unless 1 bit, 1 sample, one-bit run lists; none then.
    static RstDecodeRLE* create(RstRead* source);
    void header(RstHeader& out) override;
    bool initiate() override;
    int read(unsigned char* buffer) override;
    int skip(int count) override;
    void reset() override;
    int read_size() override;

    // Paints runs (terminated) into line of line_size bytes, all other bits 0. Runs outside
    // the line are cut off at it.
    static void paint(const unsigned char* runs, int run_bytes, unsigned char* line, int line_size);
    // Paints the black runs of n changing elements as a decoded line gives them (never
    // decreasing, within 0..width, width within the line): each pair a run from the first to
    // before the second, an odd last one a run to the width. As paint of the same runs.
    static void paint_elements(const int32_t* e, uint32_t n, int32_t width, unsigned char* line, int line_size);

private:
    explicit RstDecodeRLE(RstRead* source) : RstProcess(source) {}
    // The source when it is a CCITT decoder, which then paints its lines straight into the
    // buffer.
    RstDecodeCCITTBWToRLE* ccitt_ = nullptr;
    std::unique_ptr<unsigned char[]> runs_;
    int runs_size_ = 0;
    int line_size_ = 0;
};
