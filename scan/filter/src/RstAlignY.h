// RstAlignY: several images of one width and layout read one after another, top first, as one
// taller image. A read takes the next line of the current image and moves on to the next
// image when that one is done.
#pragma once

#include <cstdint>
#include <vector>

#include "RstRead.h"

class RstAlignY final : public RstCompose {
public:
    // The single entry itself. -2 for no list, an empty one or a null entry; -3 unless the first
    // is raw lines or run lists with fifth header value 0 and every other matches its width,
    // depth, samples, colour type, fifth value, encoding and colour map. Heights may differ.
    static RstRead* create(std::vector<RstRead*>* sources);

    void header(RstHeader& out) override;
    int read(unsigned char* line) override;
    // Through as many images as it takes; the image in which the count ends stays current.
    int skip(int count) override;
    void reset() override;
    int read_size() override { return line_size_; }

private:
    explicit RstAlignY(const std::vector<RstRead*>& sources);
    RstRead* input(size_t i) const { return static_cast<RstRead*>(inputs()[i]); }

    uint32_t total_height_ = 0;
    int line_size_;
    size_t current_ = 0;
};
