// The JBIG coding options: stripe height (L0), the largest AT offset (MX), the option bits and,
// for T.43, the resolution of the version-and-resolution segment.
#pragma once

#include <cstdint>

#include "RstCodingOption.h"

class RstJBIGTypes {};

class RstEncodeJBIGOption : public RstCodingOption, public RstJBIGTypes {
public:
    // Option bits (others are ignored): 0x01 T.43 planes one after the other, 0x08 TPBON,
    // 0x20 VLENGTH, 0x40 LRLTWO, 0x80 T.43 "G4FAX" segments.
    enum : int32_t { kPlaneByPlane = 0x01, kTPBON = 0x08, kVLENGTH = 0x20, kLRLTWO = 0x40, kG4FAX = 0x80 };

    RstEncodeJBIGOption(int32_t l0, int32_t mx) : l0(l0), mx(mx) {}

    int32_t l0;  // 0 keeps 128
    int32_t mx;  // low 8 bits reach the coder; 0 keeps 0
};

class RstEncodeJBIGT85Option : public RstEncodeJBIGOption {
public:
    RstEncodeJBIGT85Option(int32_t l0, int32_t mx, int32_t options) : RstEncodeJBIGOption(l0, mx), options(options) {}
    int encode_type() const override;
    // None after reporting -1 "RstEncodeJBIGT85Option::clone()".
    RstEncodeJBIGT85Option* clone() const override;

    int32_t options;
};

class RstEncodeJBIGT43Option : public RstEncodeJBIGOption {
public:
    RstEncodeJBIGT43Option(int32_t l0, int32_t mx, int32_t resolution, int32_t options)
        : RstEncodeJBIGOption(l0, mx), options(options), resolution(resolution) {}
    int encode_type() const override;
    // None after reporting -1 "RstEncodeJBIGT43Option::clone()".
    RstEncodeJBIGT43Option* clone() const override;

    int32_t options;
    int32_t resolution;  // dots per inch
};
