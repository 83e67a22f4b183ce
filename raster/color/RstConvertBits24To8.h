// RstConvertBits24To8: marks the dark, nearly neutral pixels of an 8-bit L*a*b* image in one
// 8-bit L* channel (inside value) and gives every other pixel the outside value; one source
// line per read.
#pragma once

#include <cstdint>
#include <memory>

#include "RstRead.h"

class RstConvertBits24To8 : public RstProcess {
public:
    // A pixel is inside when L < lightness_limit and its a*, b* lie within radius of the
    // neutral point of the default ITU encoding. None after reporting -2 (no source) or -3 (not
    // plain 8-bit L*a*b* lines).
    static RstConvertBits24To8* create(RstRead* source, uint8_t lightness_limit, uint32_t radius, uint8_t outside,
                                       uint8_t inside);
    void header(RstHeader& out) override;
    bool initiate() override;
    int read(unsigned char* line) override;
    int skip(int count) override { return source_skip(count); }
    void reset() override { source_reset(); }
    int read_size() override { return static_cast<int>(output_bytes_); }

private:
    RstConvertBits24To8(RstRead* source, uint8_t lightness_limit, uint32_t radius, uint8_t outside, uint8_t inside);
    uint8_t lightness_limit_;
    uint32_t squared_radius_;
    uint8_t outside_, inside_;
    int32_t source_bytes_;
    int32_t output_bytes_;
    std::unique_ptr<unsigned char[]> buffer_;
};
