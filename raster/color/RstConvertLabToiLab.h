// RstConvertLabToiLab: inverts the lightness of an 8-bit L*a*b* image (dark becomes high) and
// leaves a* and b*, in the caller's buffer; one source line per read.
#pragma once

#include "RstRead.h"

class RstConvertLabToiLab : public RstProcess {
public:
    // None after reporting -2 (no source) or -3 (not plain 8-bit L*a*b* lines).
    static RstConvertLabToiLab* create(RstRead* source);
    void header(RstHeader& out) override { source_header(out); }
    int read(unsigned char* line) override;
    int skip(int count) override { return source_skip(count); }
    void reset() override { source_reset(); }
    int read_size() override { return line_bytes_; }

private:
    explicit RstConvertLabToiLab(RstRead* source) : RstProcess(source), line_bytes_(source->read_size()) {}
    int line_bytes_;
};
