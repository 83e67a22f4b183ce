// RstConvertBits32To1Threshold: turns 32-bit one-channel raw lines (label images, say) into
// 1-bit lines, a bit 1 where the sample is above the threshold; one source line per read.
#pragma once

#include <cstdint>
#include <memory>

#include "RstConvertBits32To1ThresholdRLE.h"

class RstConvertBits32To1Threshold : public RstConvertBits32To1ThresholdCommon {
public:
    // None after reporting -2 (no source) or -3 (not plain 32-bit one-channel raw lines).
    static RstConvertBits32To1Threshold* create(RstRead* source, uint32_t threshold, const RstColorType* type);
    void header(RstHeader& out) override;
    bool initiate() override;
    int read(unsigned char* line) override;

private:
    RstConvertBits32To1Threshold(RstRead* source, uint32_t threshold, const RstColorType* type)
        : RstConvertBits32To1ThresholdCommon(source, threshold, type) {}
    std::unique_ptr<uint32_t[]> buffer_;
    int source_bytes_ = 0;
};
