// RstPixelColorUInt: one pixel's colour of a given colour type with unsigned components, which
// converts itself to other colour types through the ordinary stages and keeps the last
// conversion pipeline for the next call with the same target.
#pragma once

#include <cstdint>
#include <vector>

#include "RstHeader.h"
#include "RstRead.h"

class RstColorType;

class RstPixelColorUInt {
public:
    // bits 8, or 1 for a one-channel type (the top bit of values[0] is the pixel). Reports -2
    // (no or the base colour type, fewer values than channels) or -50 (other bits).
    RstPixelColorUInt(const RstColorType* color_type, int bits, const std::vector<unsigned char>& values);
    ~RstPixelColorUInt();
    RstPixelColorUInt(const RstPixelColorUInt&) = delete;
    RstPixelColorUInt& operator=(const RstPixelColorUInt&) = delete;

    // The same checks (each -2), then new values; a changed type, depth or storage drops the
    // cached conversion, which reads the header and the values in place.
    void set(const RstColorType* color_type, int bits, const std::vector<unsigned char>& values);
    // The pixel as 8-bit components of the target, one per channel; unchanged after a failure.
    const std::vector<unsigned char>& transform_to(const RstColorType* target);
    // The last stage of the cached conversion, or none.
    const RstRead* conversion() const { return conversion_; }

private:
    static int check(const RstColorType* color_type, int bits, const std::vector<unsigned char>& values);
    void drop_conversion();

    const RstColorType* target_;
    std::vector<unsigned char> result_;
    RstRead* conversion_ = nullptr;
    std::vector<unsigned char> values_;
    RstHeader pixel_header_;
};
