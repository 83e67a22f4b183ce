// For the fuzz bodies: every layer's coded data of a canvas read through, each stage for at
// most a given number of lines, so that no input makes a body run without end.
#pragma once

#include <cstddef>
#include <vector>

#include "RstMRCCanvas.h"
#include "RstRead.h"

namespace canvas_drain {

inline void drain(RstRead* stage, int maxLines) {
    if (!stage) return;
    std::vector<unsigned char> buffer(size_t(stage->read_size()) + 16);
    for (int i = 0; i < maxLines && stage->read(buffer.data()) > 0; ++i) {
    }
    stage->release();
}

struct Reader : RstMRCCanvas::ObjectVisitor {
    explicit Reader(int lines) : maxLines(lines) {}
    int maxLines;
    int& visit(int& r, RstMRCCanvas::UnmaskedImage& o) override {
        drain(o.image(), maxLines);
        return r = 1;
    }
    int& visit(int& r, RstMRCCanvas::MaskedImage& o) override {
        drain(o.mask(), maxLines);
        drain(o.image(), maxLines);
        return r = 1;
    }
    int& visit(int& r, RstMRCCanvas::MaskedColor& o) override {
        drain(o.mask(), maxLines);
        return r = 1;
    }
};

}  // namespace canvas_drain
