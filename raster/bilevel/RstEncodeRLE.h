// RstEncodeRLE: a stage that turns the packed 1-bit lines of its source into one-bit run lists
// (encode type 15), one source line per read.
#pragma once

#include <memory>

#include "RstBitsToRuns.h"
#include "RstRead.h"

class RstEncodeRLE : public RstProcess {
public:
    // -2 without source, -3 unless 1 bit, 1 sample, raw lines; none then.
    static RstEncodeRLE* create(RstRead* source);
    void header(RstHeader& out) override;
    bool initiate() override;
    int read(unsigned char* buffer) override;
    int skip(int count) override;
    void reset() override;
    int read_size() override;

private:
    explicit RstEncodeRLE(RstRead* source, uint32_t width);
    std::unique_ptr<unsigned char[]> line_;
    int line_size_ = 0;
    int packed_size_ = 0;
    int run_size_ = 0;
    RstBitsToRuns scan_;
};
