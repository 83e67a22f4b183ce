// RstByteDecode: decodes the Sun raster byte encoding (encode type 9) into raw lines; pulled
// one line per `read`, it takes its source's coded bytes one at a time through a code buffer.
#pragma once

#include <cstdint>

#include "RstCodeBuffer.h"
#include "RstRead.h"

class RstByteDecode : public RstProcess {
public:
    // None after reporting -2 (no source) or -3 (encode type not 9) "RstByteDecode::create()".
    static RstByteDecode* create(RstRead* source);

    // The source's header with encode type 0.
    void header(RstHeader& out) override;
    // The decoded line size; coded data that ends inside a line zero-fills the rest of it and
    // reports -3 "RstByteDecode::read()".
    int read(unsigned char* buffer) override;
    void reset() override;
    int read_size() override { return line_size_; }

private:
    explicit RstByteDecode(RstRead* source);
    // Starts the next run from the coded data; false when it has ended.
    bool next_run();

    int run_left_ = 0;
    unsigned char run_value_ = 0;
    int line_size_;
    bool odd_;
    uint32_t height_;
    uint32_t lines_delivered_ = 0;
    RstCodeBuffer code_;
};
