// Each layer's coded stream of a canvas's objects, handed to a callable in order (a masked
// image's mask before its image), for the PDF reader benchmarks to drain or write out.
#pragma once

#include "RstMRCCanvas.h"
#include "RstRead.h"

template <class Take>
struct EachStream : RstMRCCanvas::ObjectVisitor {
    explicit EachStream(Take t) : take(t) {}
    Take take;
    int& visit(int& r, RstMRCCanvas::UnmaskedImage& o) override {
        take(o.image());
        return r = 1;
    }
    int& visit(int& r, RstMRCCanvas::MaskedImage& o) override {
        take(o.mask());
        take(o.image());
        return r = 1;
    }
    int& visit(int& r, RstMRCCanvas::MaskedColor& o) override {
        take(o.mask());
        return r = 1;
    }
};
