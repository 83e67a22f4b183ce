// RstMirrorXRLE: mirrors a one-bit run-list image (encode type 15) left to right, line by line:
// each read pulls one source line and writes its runs reversed and mirrored. Header, skip and
// reset are the source's.
#pragma once

#include <cstdint>
#include <memory>

#include "RstRead.h"

class RstMirrorXRLE : public RstProcess {
public:
    // -2 for no source, -3 unless 1-bit single-channel run lists.
    static RstRead* create(RstRead* source);

    void header(RstHeader& out) override { source_header(out); }
    // -1 "RstMirrorXRLE::initiate()" without memory for the line.
    bool initiate() override;
    // Runs that reach outside the line are cut to it first; 0 when the source ends.
    int read(unsigned char* line) override;
    int skip(int count) override { return count == 0 ? 0 : source_skip(count); }
    void reset() override { source_reset(); }
    int read_size() override { return read_size_; }

private:
    RstMirrorXRLE(RstRead* source, int read_size, int32_t last)
        : RstProcess(source), read_size_(read_size), last_(last) {}

    int read_size_;
    int32_t last_;  // W - 1
    std::unique_ptr<unsigned char[]> line_;
};
