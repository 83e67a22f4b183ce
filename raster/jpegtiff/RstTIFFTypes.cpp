// Rationals and the single-value reading of IFD entries.
#include "RstTIFFTypes.h"

#include <algorithm>
#include <cmath>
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

RstSRational RstSRational::from_real(double v) {
    const double i = std::trunc(v);
    if (i == v && std::fabs(v) <= 2147483647.0) return {static_cast<int32_t>(v), 1};
    const double a = std::fabs(i);
    const int f = a <= 1 ? 1 : 1 + static_cast<int>(std::ceil(std::log2(a)));
    // A magnitude that leaves no fraction bits keeps only its integral part.
    if (f >= 31) return {static_cast<int32_t>(std::clamp(i, -2147483648.0, 2147483647.0)), 1};
    const double d = std::ldexp(1.0, 31 - f);
    RstSRational r{static_cast<int32_t>(std::trunc(v * d)), static_cast<int32_t>(d)};
    if (r.numerator == 0) return {0, 1};
    const uint32_t n = r.numerator < 0 ? 0u - static_cast<uint32_t>(r.numerator) : static_cast<uint32_t>(r.numerator);
    if (n == 1 || r.denominator == 1) return r;
    const int32_t g = static_cast<int32_t>(std::gcd(n, static_cast<uint32_t>(r.denominator)));
    r.numerator /= g;
    r.denominator /= g;
    return r;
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
