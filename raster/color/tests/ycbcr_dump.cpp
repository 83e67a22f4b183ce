// Writes the YCbCr stage's RGB for a grid of inputs to standard output as text lines
// "Y Cb Cr R G B", for the independent check in check_ycbcr.py.
#include <cstdio>
#include <cstring>
#include <vector>

#include "RstColorType.h"
#include "RstHeader.h"
#include "RstTransformColorYCbCrToRGBByIPP.h"

namespace {
class GridSource : public RstRead {
public:
    explicit GridSource(std::vector<unsigned char> line) : line_(std::move(line)) {}
    void header(RstHeader& h) override {
        h.width = static_cast<uint32_t>(line_.size() / 3);
        h.height = 1;
        h.bits_per_sample = 8;
        h.samples_per_pixel = 3;
        h.color_type = RstColorType::ycbcr();
    }
    int read(unsigned char* buffer) override {
        if (done_) return 0;
        done_ = true;
        std::memcpy(buffer, line_.data(), line_.size());
        return static_cast<int>(line_.size());
    }
    void reset() override { done_ = false; }

private:
    std::vector<unsigned char> line_;
    bool done_ = false;
};
}  // namespace

int main() {
    std::vector<unsigned char> ycc;
    for (int y = 0; y < 256; y += 5)
        for (int cb = 0; cb < 256; cb += 5)
            for (int cr = 0; cr < 256; cr += 5) ycc.insert(ycc.end(), {uint8_t(y), uint8_t(cb), uint8_t(cr)});
    RstRead* stage = RstTransformColorYCbCrToRGBByIPP::create(new GridSource(ycc), RstColorType::rgb());
    std::vector<unsigned char> rgb(ycc.size());
    if (stage->read(rgb.data()) != static_cast<int>(rgb.size())) return 1;
    stage->release();
    for (size_t p = 0; p < ycc.size(); p += 3)
        std::printf("%d %d %d %d %d %d\n", ycc[p], ycc[p + 1], ycc[p + 2], rgb[p], rgb[p + 1], rgb[p + 2]);
    return 0;
}
