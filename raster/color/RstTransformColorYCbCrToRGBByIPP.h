// RstTransformColorYCbCrToRGBByIPP: converts 8-bit interleaved YCbCr lines to RGB with the
// JFIF formula, in the caller's buffer; each read pulls one source line.
#pragma once
#include <cstdint>
#include <memory>

#include "RstColorKernels.h"
#include "RstRead.h"

class RstColorType;

class RstTransformColorYCbCrToRGBByIPP : public RstProcess {
public:
    static RstTransformColorYCbCrToRGBByIPP* create(RstRead* source, const RstColorType* color_type);

    void header(RstHeader& out) override;
    bool initiate() override;
    int read(unsigned char* line) override;
    int skip(int count) override { return source_skip(count); }
    void reset() override { source_reset(); }
    int read_size() override { return first_input()->read_size(); }

private:
    RstTransformColorYCbCrToRGBByIPP(RstRead* source, const RstColorType* color_type)
        : RstProcess(source), color_type_(color_type) {}

    const RstColorType* color_type_;
    uint32_t width_ = 0;
    uint32_t line_bytes_ = 0;
    std::unique_ptr<uint8_t[]> y_plane_;
    std::unique_ptr<uint8_t[]> cb_plane_;
    std::unique_ptr<uint8_t[]> cr_plane_;
    // Chosen at initiate.
    RstSplit3Kernel split_ = rst_split3_portable;
    RstYCbCrPlanesKernel convert_ = nullptr;
};

// R = Y + 1.402 (Cr − 128), G = Y − 0.34414 (Cb − 128) − 0.71414 (Cr − 128),
// B = Y + 1.772 (Cb − 128), with the coefficients in 16 fraction bits, each result rounded half
// up and saturated to 0 … 255. Planes in, interleaved RGB out; through the kernel this process
// chose (rst_ycbcr_to_rgb_planes_kernel), whose reference is the portable one.
void rst_ycbcr_to_rgb_planes(const uint8_t* y, const uint8_t* cb, const uint8_t* cr, uint8_t* rgb, uint32_t width);
void rst_ycbcr_to_rgb_planes_portable(const uint8_t* y, const uint8_t* cb, const uint8_t* cr, uint8_t* rgb,
                                      uint32_t width);
RstYCbCrPlanesKernel rst_ycbcr_to_rgb_planes_kernel();
