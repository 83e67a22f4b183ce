// RstConvertBits32To1ThresholdRLE: a stage that turns a 32-bit valued run-list image into a
// one-bit run-list image, a run black when its value is above the threshold; one source line
// per read.
#pragma once

#include <cstdint>
#include <memory>

#include "RstRead.h"

class RstColorType;

class RstConvertBits32To1ThresholdCommon : public RstProcess {
public:
    void header(RstHeader& out) override;
    int skip(int count) override { return count == 0 ? 0 : source_skip(count); }
    void reset() override { source_reset(); }
    int read_size() override { return line_size_; }
    // The header test shared with the raw-line form: 32 bits, 1 sample, no map, plain.
    static bool accepts(const RstHeader& h);

protected:
    RstConvertBits32To1ThresholdCommon(RstRead* source, uint32_t threshold, const RstColorType* type)
        : RstProcess(source), threshold_(threshold), type_(type) {}
    uint32_t threshold_;
    int line_size_ = 0;
    const RstColorType* type_;
};

class RstConvertBits32To1ThresholdRLE : public RstConvertBits32To1ThresholdCommon {
public:
    // -2 without source, -3 unless the header test passes with valued run lists.
    static RstConvertBits32To1ThresholdRLE* create(RstRead* source, uint32_t threshold, const RstColorType* type);
    void header(RstHeader& out) override;
    bool initiate() override;
    int read(unsigned char* line) override;
    RstConvertBits32To1ThresholdRLE(RstRead* source, uint32_t threshold, const RstColorType* type)
        : RstConvertBits32To1ThresholdCommon(source, threshold, type) {}

private:
    std::unique_ptr<unsigned char[]> runs_;
    int runs_size_ = 0;
};
