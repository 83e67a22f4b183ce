// RstCodingOption: base of the coders' parameter objects, naming the encode type they produce.
#pragma once

class RstCodingOption {
public:
    virtual ~RstCodingOption() = default;
    virtual int encode_type() const = 0;
    // A new copy owned by the caller.
    virtual RstCodingOption* clone() const = 0;
};
