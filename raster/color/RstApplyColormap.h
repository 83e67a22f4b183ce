// RstApplyColormap: replaces each index of a pulled indexed line by the colour-map entry it
// names (RstApplyColormapNBit<In,Out> for index depth In and entry depth Out of 1, 8 or 16
// bits); and RstConvertBits1To8, which widens each pulled 1-bit line to one byte per sample.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "RstRead.h"

class RstApplyColormap : public RstProcess {
public:
    // The source itself when it has no colour map; none after reporting -2 (no source), -3 (not
    // a raw one-sample unsigned image) or -50 (depths other than 1, 8, 16).
    static RstRead* create(RstRead* source);

    void reset() override { source_reset(); }

protected:
    using RstProcess::RstProcess;
    std::unique_ptr<unsigned char[]> line_;
};

template <int In, int Out>
class RstApplyColormapNBit : public RstApplyColormap {
public:
    static RstRead* create(RstRead* source);

    void header(RstHeader& out) override;
    bool initiate() override;
    // An index at or past the map's entry count gives all components 0: palettes shorter than
    // the index range are common, and the table is never read outside its entries.
    int read(unsigned char* line) override;
    int read_size() override;

private:
    using RstApplyColormap::RstApplyColormap;
    uint32_t components_ = 0;
    uint32_t width_ = 0;
    uint32_t entries_ = 0;
    int source_size_ = 0;
    std::vector<uint32_t> table_;  // (entries + 1) × components; the extra entry is all 0
};

class RstConvertBits1To8 : public RstProcess {
public:
    // The source itself when it has 8 bits; none after reporting -2 (no source, or a value
    // above 1 for an image with a colour map) or -3 (not raw 1-bit unsigned).
    static RstRead* create(RstRead* source, uint8_t zero_value, uint8_t one_value);

    void header(RstHeader& out) override;
    bool initiate() override;
    int read(unsigned char* line) override;
    int skip(int count) override { return source_skip(count); }
    void reset() override { source_reset(); }
    int read_size() override { return static_cast<int>(line_samples_); }

private:
    RstConvertBits1To8(RstRead* source, uint8_t zero_value, uint8_t one_value)
        : RstProcess(source), zero_value_(zero_value), one_value_(one_value) {}

    uint32_t whole_bytes_ = 0;
    uint32_t line_samples_ = 0;
    uint32_t rest_bits_ = 0;
    uint8_t zero_value_;
    uint8_t one_value_;
    int source_size_ = 0;
    std::unique_ptr<unsigned char[]> line_;
    std::unique_ptr<unsigned char[]> expansion_;  // 256 × 8 bytes
};
