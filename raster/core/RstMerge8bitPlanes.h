// RstMerge8bitPlanes: interleaves several single-channel images of one size into one
// multi-channel image, samples of 8 bits (or of 16, as the TIFF reader's planes of 16-bit pages
// come, each sample's two bytes kept as they come); each `read` pulls one line from every
// source in order.
#pragma once

#include <memory>
#include <vector>

#include "RstColorType.h"
#include "RstRead.h"

class RstMerge8bitPlanes : public RstCompose {
public:
    // The merged stage, the only source itself, or none after reporting
    // "RstMerge8bitPlanes::create()": -2 (no or empty sources, no colour type), -1 (a missing
    // source), -3 (a source not raw single-channel 8- or 16-bit without colour map, or of
    // another size or depth than the first).
    static RstRead* create(const std::vector<RstRead*>* sources, const RstColorType* color_type);

    void header(RstHeader& out) override;
    // -1 "RstMerge8bitPlanes::initiate()" when the line buffer cannot be had.
    bool initiate() override;
    // A short line from any source ends the merged image.
    int read(unsigned char* line) override;
    int skip(int count) override;
    void reset() override;
    int read_size() override { return line_size_; }

private:
    RstMerge8bitPlanes(const std::vector<RstRead*>& sources, const RstColorType* color_type);

    int line_size_;
    int width_;
    int planes_;
    int sample_bytes_;  // 1 or 2
    const RstColorType* color_type_;
    std::unique_ptr<unsigned char[]> line_;
};
