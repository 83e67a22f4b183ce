// RstPixelUnaryOperation: base of the stages that change each pulled line in the caller's buffer
// and report the source's header; the raw inversion and the run-list inversion both build on it,
// so it sits below the colour and bilevel folders.
#pragma once
#include "RstRead.h"

class RstPixelUnaryOperation : public RstProcess {
public:
    void header(RstHeader& out) override { source_header(out); }
    int skip(int count) override { return source_skip(count); }
    void reset() override { source_reset(); }

protected:
    explicit RstPixelUnaryOperation(RstRead* source) : RstProcess(source), line_size_(source->read_size()) {}
    int line_size_;
};
