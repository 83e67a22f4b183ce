// RstReduceTone256To2Threshold and the histogram-based threshold search.
#include "RstReduceTone256To2Threshold.h"

#include <new>
#include <vector>

#include "RstContext.h"
#include "RstCreateGuard.h"
#include "RstHeader.h"
#include "RstHistogram.h"
#include "RstStatus.h"

RstReduceTone256To2Threshold* RstReduceTone256To2Threshold::create(RstRead* source, uint8_t threshold, uint8_t low,
                                                                   uint8_t high) {
    static const char kText[] = "RstReduceTone256To2Threshold::create()";
    RstCreateGuard guard(source);
    if (!source) {
        rst_report(RST_ERROR_ARGUMENT, kText);
        return nullptr;
    }
    const RstHeader h(source);
    if (h.bits_per_sample != 8 || h.samples_per_pixel != 1 || h.encode_type != RST_ENCODE_RAW || h.colormap) {
        rst_report(RST_ERROR_UNSUITABLE, kText);
        return nullptr;
    }
    return rst_create_end(new (std::nothrow) RstReduceTone256To2Threshold(source, threshold, low, high), guard);
}

bool RstReduceTone256To2Threshold::initiate() {
    const RstHeader h(first_input());
    line_bytes_ = h.width * static_cast<uint32_t>(h.samples_per_pixel);
    // The source reads straight into the caller's line, which is sized by our read_size: a
    // source that wrote more would overrun it.
    if (first_input()->read_size() != static_cast<int>(line_bytes_)) {
        rst_report(RST_ERROR_UNSUITABLE, "RstReduceTone256To2Threshold::initiate()");
        return false;
    }
    return true;
}

int RstReduceTone256To2Threshold::read(unsigned char* line) {
    if (first_input()->read(line) != static_cast<int>(line_bytes_)) return 0;
    // The members in locals: the byte stores could alias them, which keeps the loop scalar.
    const uint32_t n = line_bytes_;
    const unsigned char threshold = threshold_, high = high_, low = low_;
    for (uint32_t i = 0; i < n; ++i) line[i] = line[i] > threshold ? high : low;
    return static_cast<int>(line_bytes_);
}

uint8_t RstReduceTone256To2ThresholdByHist::choose_threshold(const uint32_t* bins, uint64_t pixels) {
    constexpr int kHalf = 1;
    constexpr int kLimit = 40;
    uint32_t s[256];
    for (int i = 0; i < 256; ++i) {
        const int lo = i - kHalf < 0 ? 0 : i - kHalf;
        const int hi = i + kHalf > 255 ? 255 : i + kHalf;
        uint64_t sum = 0;
        for (int j = lo; j <= hi; ++j) sum += bins[j];
        s[i] = static_cast<uint32_t>(static_cast<double>(sum) / (hi - lo + 1) + 0.5);
    }
    int p = 0;
    for (int i = 1; i <= kLimit; ++i)
        if (s[i] > s[p]) p = i;
    const uint32_t a = static_cast<uint32_t>(0.01 * static_cast<double>(pixels));
    const uint32_t b = static_cast<uint32_t>(0.2 * s[p]);
    if (p == kLimit) return kLimit;
    for (int j = p; j < kLimit; ++j) {
        const int64_t falling = j == 0 ? -1 : static_cast<int64_t>(s[j]) - s[j - 1];
        const int64_t rising = static_cast<int64_t>(s[j + 1]) - s[j];
        if (falling < 0 && rising >= 0 && s[j] < a && s[j] < b) return static_cast<uint8_t>(j);
    }
    for (int i = p; i < kLimit; ++i)
        if (s[i] < a && s[i] < b) return static_cast<uint8_t>(i);
    return kLimit;
}

RstReduceTone256To2Threshold* RstReduceTone256To2ThresholdByHist::create(RstRead* source) {
    static const char kText[] = "RstReduceTone256To2ThresholdByHist::create()";
    RstCreateGuard guard(source);
    if (!source) {
        rst_report(RST_ERROR_ARGUMENT, kText);
        return nullptr;
    }
    const RstHeader h(source);
    if (!h.is_raw_gray8()) {
        rst_report(RST_ERROR_UNSUITABLE, kText);
        return nullptr;
    }
    std::vector<RstHistogramData> histograms;
    RstHistogram* counted = RstHistogram::create(source, &histograms);
    if (!counted) return nullptr;
    guard.disarm();  // the source now belongs to the histogram stage
    const uint8_t t = choose_threshold(histograms[0].bins(), static_cast<uint64_t>(h.width) * h.height);
    // The histogram stage reads its vector only while initiated, so the local one may go now.
    return RstReduceTone256To2Threshold::create(counted, t, 0, 255);
}
