// RstConvertBits32To1Threshold: checks, the padded line buffer and the packing.
#include "RstConvertBits32To1Threshold.h"

#include <cstring>
#include <new>

#include "RstContext.h"
#include "RstCreateGuard.h"
#include "RstHeader.h"
#include "RstStatus.h"

RstConvertBits32To1Threshold* RstConvertBits32To1Threshold::create(RstRead* source, uint32_t threshold,
                                                                   const RstColorType* type) {
    static const char kText[] = "RstConvertBits32To1Threshold::create()";
    RstCreateGuard guard(source);
    if (!source) {
        rst_report(RST_ERROR_ARGUMENT, kText);
        return nullptr;
    }
    const RstHeader h(source);
    if (!accepts(h) || h.encode_type != RST_ENCODE_RAW) {
        rst_report(RST_ERROR_UNSUITABLE, kText);
        return nullptr;
    }
    return rst_create_end(new (std::nothrow) RstConvertBits32To1Threshold(source, threshold, type), guard);
}

void RstConvertBits32To1Threshold::header(RstHeader& out) {
    RstConvertBits32To1ThresholdCommon::header(out);
    out.encode_type = RST_ENCODE_RAW;
}

bool RstConvertBits32To1Threshold::initiate() {
    const uint64_t width = RstHeader(first_input()).width;
    line_size_ = static_cast<int>((width + 7) / 8);
    source_bytes_ = first_input()->read_size();
    uint64_t count = (width + 7) & ~uint64_t{7};
    const uint64_t source_words = (static_cast<uint64_t>(source_bytes_) + 3) / 4;
    if (count < source_words) count = source_words;
    if (count == 0) count = 8;
    if (count > 0x1FFFFFFF) {
        rst_report(RST_ERROR_MEMORY, "RstConvertBits32To1Threshold::initiate()");
        return false;
    }
    buffer_.reset(new (std::nothrow) uint32_t[count]);
    if (!buffer_) {
        rst_report(RST_ERROR_MEMORY, "RstConvertBits32To1Threshold::initiate()");
        return false;
    }
    std::memset(buffer_.get(), 0, count * 4);
    return true;
}

int RstConvertBits32To1Threshold::read(unsigned char* line) {
    if (first_input()->read(reinterpret_cast<unsigned char*>(buffer_.get())) != source_bytes_) return 0;
    const uint32_t* s = buffer_.get();
    const uint32_t t = threshold_;
    const int n = line_size_;  // a local: the byte stores could alias the member
    for (int i = 0; i < n; ++i, s += 8) {
        line[i] = static_cast<unsigned char>((s[0] > t) << 7 | (s[1] > t) << 6 | (s[2] > t) << 5 | (s[3] > t) << 4 |
                                             (s[4] > t) << 3 | (s[5] > t) << 2 | (s[6] > t) << 1 | (s[7] > t));
    }
    return line_size_;
}
