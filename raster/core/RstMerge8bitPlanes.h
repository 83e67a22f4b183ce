// RstMerge8bitPlanes: interleaves several single-channel 8-bit images of one size into one
// multi-channel image; each `read` pulls one line from every source in order.
#pragma once

#include <memory>
#include <vector>

#include "RstColorType.h"
#include "RstRead.h"

class RstMerge8bitPlanes : public RstCompose {
public:
    // The merged stage, the only source itself, or none after reporting
    // "RstMerge8bitPlanes::create()": -2 (no or empty sources, no colour type), -1 (a missing
    // source), -3 (a source not raw 8-bit single-channel without colour map, or of another
    // size than the first).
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
    const RstColorType* color_type_;
    std::unique_ptr<unsigned char[]> line_;
};
