// RstReduceTone256To2Threshold: turns each 8-bit sample into one of two values by a threshold,
// in the caller's buffer; one source line per read. RstReduceTone256To2ThresholdByHist picks the
// threshold from the dark end of the image's smoothed histogram.
#pragma once

#include <cstdint>

#include "RstRead.h"

class RstReduceTone256To2Threshold : public RstProcess {
public:
    // Samples above threshold become high, the others low. None after reporting -2 (no source)
    // or -3 (not plain 8-bit one-channel lines).
    static RstReduceTone256To2Threshold* create(RstRead* source, uint8_t threshold, uint8_t low, uint8_t high);
    void header(RstHeader& out) override { source_header(out); }
    bool initiate() override;
    int read(unsigned char* line) override;
    int skip(int count) override { return count == 0 ? 0 : source_skip(count); }
    void reset() override { source_reset(); }
    int read_size() override { return static_cast<int>(line_bytes_); }
    uint8_t threshold() const { return threshold_; }

private:
    RstReduceTone256To2Threshold(RstRead* source, uint8_t threshold, uint8_t low, uint8_t high)
        : RstProcess(source), threshold_(threshold), low_(low), high_(high) {}
    uint8_t threshold_, low_, high_;
    uint32_t line_bytes_ = 0;
};

struct RstReduceTone256To2ThresholdByHist {
    // Reads the image once to count it (the source must allow a reset), then returns the
    // reduction to 0/255 at the chosen threshold over the histogram stage. None after reporting
    // -2 (no source) or -3 (not plain 8-bit one-channel lines).
    static RstReduceTone256To2Threshold* create(RstRead* source);
    // The threshold for a 256-bin histogram of an image of pixels samples.
    static uint8_t choose_threshold(const uint32_t* bins, uint64_t pixels);
};
