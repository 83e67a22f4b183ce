// Rationals and the single-value reading of IFD entries.
#include "RstTIFFTypes.h"

#include <numeric>

void RstRational::reduce() {
    if (numerator == 0) {
        denominator = 1;
        return;
    }
    if (numerator == 1 || denominator == 1 || denominator == 0) return;
    const uint32_t g = std::gcd(numerator, denominator);
    numerator /= g;
    denominator /= g;
}

int64_t RstTIFFIFDEntry::single_value() const {
    if (count > 1 || needs_offset()) return value;
    unsigned char field[4];
    std::memcpy(field, &value, sizeof field);
    switch (type) {
    case RstTIFF6Types::kByte:
    case RstTIFF6Types::kAscii:
    case RstTIFF6Types::kUndefined:
        return field[0];
    case RstTIFF6Types::kSByte:
        return static_cast<int8_t>(field[0]);
    case RstTIFF6Types::kShort: {
        uint16_t v;
        std::memcpy(&v, field, sizeof v);
        return v;
    }
    case RstTIFF6Types::kSShort: {
        int16_t v;
        std::memcpy(&v, field, sizeof v);
        return v;
    }
    case RstTIFF6Types::kSLong:
        return static_cast<int32_t>(value);
    default:
        return value;
    }
}
