// RstPixelNot: inverts every bit of each pulled line in the caller's buffer; RstReverseRGB
// (RGB ↔ CMY) and RstReverseGray (gray ↔ reversed gray) are the same inversion reporting the
// opposite colour type.
#pragma once
#include "RstPixelUnaryOperation.h"

class RstColorType;

class RstPixelNot : public RstPixelUnaryOperation {
public:
    // A new stage for a raw source without colour map, the run-list inversion for one-bit run
    // lists; none after reporting -2 (no source) or -50 (a colour map or coded lines).
    static RstPixelUnaryOperation* create(RstRead* source);
    int read(unsigned char* line) override;
    int read_size() override { return line_size_; }

protected:
    using RstPixelUnaryOperation::RstPixelUnaryOperation;
};

class RstReverseRGB : public RstPixelNot {
public:
    // color_type none chooses the opposite of the source's (RGB ↔ CMY).
    static RstReverseRGB* create(RstRead* source, const RstColorType* color_type);
    void header(RstHeader& out) override;

private:
    RstReverseRGB(RstRead* source, const RstColorType* color_type) : RstPixelNot(source), color_type_(color_type) {}
    const RstColorType* color_type_;
};

class RstReverseGray : public RstPixelNot {
public:
    // color_type none chooses the opposite of the source's (gray ↔ reversed gray; 1-bit L* to
    // reversed gray).
    static RstReverseGray* create(RstRead* source, const RstColorType* color_type);
    void header(RstHeader& out) override;

private:
    RstReverseGray(RstRead* source, const RstColorType* color_type) : RstPixelNot(source), color_type_(color_type) {}
    const RstColorType* color_type_;
};
