// RstHistogramSet: one histogram per label 1 … n, all of one bit depth, as the label histogram
// stages fill them. Label L's histogram is element L - 1.
#pragma once

#include <cstdint>
#include <vector>

#include "RstHistogram.h"

class RstHistogramSet {
public:
    // n empty histograms of 2^bits bins; a histogram that cannot be made reports through
    // RstHistogramData.
    RstHistogramSet(uint32_t n, int32_t bits);

    // Makes the vector hold exactly count histograms (new ones empty); true when it does.
    bool resize();
    // One more value v for label L. A label outside 1 … n is ignored: labels come from other
    // stages' lines, and no line may reach past the set.
    void add(uint32_t label, uint32_t value) {
        if (label - 1 < histograms_.size()) histograms_[label - 1].add(value);
    }
    // 0 for a label outside the set.
    uint32_t total(uint32_t label) const {
        return label - 1 < histograms_.size() ? histograms_[label - 1].total() : 0;
    }
    // The mean of label L's histogram; 0 for a label outside the set or an empty histogram.
    long double mean(uint32_t label) const {
        return label - 1 < histograms_.size() ? histograms_[label - 1].mean() : 0;
    }
    // Label L's histogram; L must lie in 1 … count().
    const RstHistogramData& histogram(uint32_t label) const { return histograms_.at(label - 1); }

    uint32_t count() const { return count_; }
    int32_t bits() const { return bits_; }

private:
    uint32_t count_;
    int32_t bits_;
    std::vector<RstHistogramData> histograms_;
};
