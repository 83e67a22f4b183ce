// RstDecodeRLE: a stage that paints the one-bit run lists of its source back into packed 1-bit
// lines (encode type 0), one run list per read.
#pragma once

#include <memory>

#include "RstRead.h"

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

private:
    explicit RstDecodeRLE(RstRead* source) : RstProcess(source) {}
    std::unique_ptr<unsigned char[]> runs_;
    int runs_size_ = 0;
    int line_size_ = 0;
};
