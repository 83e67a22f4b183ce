// RstMoveMid: marks, on each line of an 8-bit mask, the middle of every gap of background
// pixels that ends where a mask run starts, so the foreground maker knows where the colour of
// one run hands over to the next. Pulled one line per read; skip and reset go to the source.
#pragma once

#include <memory>

#include "RstRead.h"

class RstMoveMid final : public RstProcess {
public:
    // source: 8-bit one-sample raw lines without colour map. -2 without source, -3 otherwise,
    // "RstMoveMid::create()".
    static RstMoveMid* create(RstRead* source);

    void header(RstHeader& out) override { source_header(out); }
    // -1 "RstMoveMid::initiate()" without the line buffer.
    bool initiate() override;
    // 255 at each gap's middle, 0 elsewhere; 0 when the source line came short.
    int read(unsigned char* line) override;
    int skip(int count) override { return source_skip(count); }
    void reset() override { source_reset(); }
    int read_size() override { return length_; }

private:
    explicit RstMoveMid(RstRead* source);

    int length_;
    std::unique_ptr<unsigned char[]> in_;
};
