// RstReinterpret: lets a source's lines pass unchanged under another header of the same
// height and line size (a relabelling; pulled like its source).
#pragma once

#include "RstHeader.h"
#include "RstRead.h"

class RstReinterpret : public RstReadDecorator {
public:
    // None after reporting -2 "RstReinterpret::create()" when the source is missing or its
    // height or line size differs from the header's.
    static RstReinterpret* create(RstRead* source, const RstHeader& header);

    void header(RstHeader& out) override { out = header_; }

private:
    RstReinterpret(RstRead* source, const RstHeader& header) : RstReadDecorator(source), header_(header) {}

    RstHeader header_;
};
