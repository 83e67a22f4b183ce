// Lightness scaling: every output pixel is the source pixel of its window with the highest
// (maximum) or lowest (minimum) lightness, its colour copied whole, so no new colour appears.
// Bilevel images go to OR and AND scaling; 8-bit images are first brought by nearest neighbour
// to the target width (when wider) and height (when higher), mirrored when asked, and divided
// into the colour image and its gray rendering, which the compose stage reads side by side,
// one line of each per source line of the window.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "RstRead.h"

struct RstScaleLightness {
    // minimum: the lowest lightness wins, else the highest. -2 for no source or a size of 0;
    // -3 for depths other than 1 and 8. A negative width mirrors.
    static RstRead* create(RstRead* source, int32_t width, uint32_t height, bool minimum);
};

// Better: std::greater<unsigned char> (maximum) or std::less<unsigned char> (minimum); a pixel
// replaces the choice only when strictly better, so ties keep the upper, then the left pixel.
template <class Better>
class RstScaleLightness8xNR final : public RstCompose {
public:
    // sources: the colour image (raw 8-bit, any samples) and its lightness (raw 8-bit gray, one
    // sample, no map, same size). Their own size gives the colour source back (the lightness
    // is released). -2 unless two non-null sources and sizes above 0, or for a target larger
    // than the sources; -3 for the layouts above.
    static RstRead* create(const std::vector<RstRead*>& sources, uint32_t width, uint32_t height);

    void header(RstHeader& out) override;
    bool initiate() override { return color_ && light_ && best_ && table_; }
    int read(unsigned char* line) override;
    void reset() override;
    int read_size() override { return samples_ * int(width_); }

private:
    RstScaleLightness8xNR(const std::vector<RstRead*>& sources, uint32_t width, uint32_t height);
    RstRead* input(size_t i) const { return static_cast<RstRead*>(inputs()[i]); }
    // Both sources' next lines; false unless whole.
    bool fetch();

    std::unique_ptr<unsigned char[]> color_;
    std::unique_ptr<unsigned char[]> light_;
    std::unique_ptr<unsigned char[]> best_;
    std::unique_ptr<uint32_t[]> table_;
    uint32_t width_, height_;
    int samples_;
    int color_bytes_, light_bytes_;
    uint32_t produced_ = 0;
    int32_t position_ = 0;
    int32_t step_;
};

using RstScaleLightnessMax = RstScaleLightness8xNR<std::greater<unsigned char>>;
using RstScaleLightnessMin = RstScaleLightness8xNR<std::less<unsigned char>>;
