// Valued run-list thresholding.
#include "RstConvertBits32To1ThresholdRLE.h"

#include <algorithm>
#include <new>

#include "RstContext.h"
#include "RstCreateGuard.h"
#include "RstHeader.h"
#include "RstRLELine.h"
#include "RstRunCursor.h"
#include "RstStatus.h"

void RstConvertBits32To1ThresholdCommon::header(RstHeader& out) {
    source_header(out);
    out.bits_per_sample = 1;
    out.color_type = type_;
}

bool RstConvertBits32To1ThresholdCommon::accepts(const RstHeader& h) {
    return h.bits_per_sample == 32 && h.samples_per_pixel == 1 && !h.colormap && h.component_kind == 0;
}

RstConvertBits32To1ThresholdRLE* RstConvertBits32To1ThresholdRLE::create(RstRead* source, uint32_t threshold,
                                                                         const RstColorType* type) {
    RstCreateGuard guard(source);
    if (!source) {
        rst_report(RST_ERROR_ARGUMENT, "RstConvertBits32To1ThresholdRLE::create()");
        return nullptr;
    }
    RstHeader h(source);
    if (!accepts(h) || h.encode_type != RST_ENCODE_LABELED_RUN_LIST) {
        rst_report(RST_ERROR_UNSUITABLE, "RstConvertBits32To1ThresholdRLE::create()");
        return nullptr;
    }
    return rst_create_end(new (std::nothrow) RstConvertBits32To1ThresholdRLE(source, threshold, type), guard);
}

void RstConvertBits32To1ThresholdRLE::header(RstHeader& out) {
    RstConvertBits32To1ThresholdCommon::header(out);
    out.encode_type = RST_ENCODE_RUN_LIST;
}

bool RstConvertBits32To1ThresholdRLE::initiate() {
    line_size_ = static_cast<int>(rst_run_buffer_size(RstHeader(first_input()).width));
    runs_size_ = std::max(first_input()->read_size(), 12);
    runs_.reset(new (std::nothrow) unsigned char[static_cast<size_t>(runs_size_)]);
    if (!runs_) {
        rst_report(RST_ERROR_MEMORY, "RstConvertBits32To1ThresholdRLE::initiate()");
        return false;
    }
    return true;
}

int RstConvertBits32To1ThresholdRLE::read(unsigned char* line) {
    RstRead* src = source();
    int n = src ? src->read(runs_.get()) : 0;
    if (n <= 0) return 0;
    RstValuedRunCursor in(runs_.get(), std::min(n, runs_size_));
    RstRunOut out(line, line_size_);
    for (; !in.at_end(); in.advance())
        if (in.slot_ > threshold_) out.put(in.start_, in.end_);
    return out.finish();
}
