// The per-label histogram set.
#include "RstHistogramSet.h"

#include <new>

RstHistogramSet::RstHistogramSet(uint32_t n, int32_t bits) : count_(n), bits_(bits) { resize(); }

bool RstHistogramSet::resize() {
    try {
        if (histograms_.size() > count_) histograms_.resize(count_, RstHistogramData(uint32_t(bits_)));
        while (histograms_.size() < count_) histograms_.emplace_back(uint32_t(bits_));
    } catch (const std::bad_alloc&) {
        return false;
    }
    return histograms_.size() == count_;
}
