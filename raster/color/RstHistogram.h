// RstHistogram: a pass-through stage that counts every sample of a whole 8-bit image into one
// histogram per channel while it is initiated, then delivers the source's lines from the first.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "RstRead.h"

// One histogram: 2^bits bins of 32-bit counts and their total.
class RstHistogramData {
public:
    // Reports -2 "RstHistogramData" for bits 0 (or more than 16, which no caller can size).
    explicit RstHistogramData(uint32_t bits);
    RstHistogramData(const RstHistogramData&) = default;
    RstHistogramData& operator=(const RstHistogramData&) = default;
    virtual ~RstHistogramData() = default;

    uint32_t bin_count() const { return bin_count_; }
    uint32_t total() const { return total_; }
    // 0 for a bin past the last.
    uint32_t get(uint32_t bin) const { return bin < bin_count_ ? bins_[bin] : 0; }
    // Adds n to the bin and to the total; a bin past the last is ignored.
    void add(uint32_t bin, uint32_t n = 1) {
        if (bin >= bin_count_) return;
        bins_[bin] += n;
        total_ += n;
    }
    const uint32_t* bins() const { return bins_.data(); }
    // add in two halves, for a caller that counts a run of pixels' total once: the bin, which
    // must lie below bin_count(), and then the run's count.
    void add_to_bin(uint32_t bin) { ++bins_[bin]; }
    void add_to_total(uint32_t n) { total_ += n; }
    // Σ v × bin[v] / total; 0 for an empty histogram. The sum is kept in 64 bits, which holds
    // 2^16 bins of up to 2^32 - 1 counts each, and divided in extended precision.
    long double mean() const;
    // Σ v × bin[v] and Σ v² × bin[v], each term exact and summed in extended precision; 0 without
    // bins.
    long double sum() const;
    long double square_sum() const;
    // square_sum / total − mean², the mean rounded to double first; 0 for an empty histogram.
    long double variance() const;

private:
    uint32_t bin_count_ = 0;
    std::vector<uint32_t> bins_;
    uint32_t total_ = 0;
};

class RstHistogramCore : public RstProcess {
public:
    void header(RstHeader& out) override { source_header(out); }
    int read(unsigned char* line) override;
    int skip(int count) override;
    void reset() override { source_reset(); }
    int read_size() override { return line_size_; }
    bool initiate() override;

protected:
    RstHistogramCore(RstRead* source, std::vector<RstHistogramData>* histograms);
    virtual void count_line() = 0;

    uint32_t bits_ = 8;
    uint32_t channels_;
    uint32_t width_;
    bool reset_pending_ = true;
    std::vector<RstHistogramData>* histograms_;
    std::unique_ptr<unsigned char[]> line_;
    uint32_t line_size_;
};

class RstHistogram : public RstHistogramCore {
public:
    // The caller's vector is emptied and refilled with one histogram per channel and must live
    // as long as the stage. None after reporting -2 (no source) or -3 (not 8-bit raw lines).
    static RstHistogram* create(RstRead* source, std::vector<RstHistogramData>* histograms);

protected:
    using RstHistogramCore::RstHistogramCore;
    void count_line() override;
};
