// Run-list pixel operations: single linear merges over the runs of a line.
#include "RstPixelOperationRLE.h"

#include <algorithm>
#include <new>

#include "RstContext.h"
#include "RstCreateGuard.h"
#include "RstHeader.h"
#include "RstRunCursor.h"
#include "RstStatus.h"

RstPixelNotRLE* RstPixelNotRLE::create(RstRead* source) {
    RstCreateGuard guard(source);
    if (!source) {
        rst_report(RST_ERROR_ARGUMENT, "RstPixelNotRLE::create()");
        return nullptr;
    }
    RstHeader h(source);
    if (h.encode_type != RST_ENCODE_RUN_LIST || h.bits_per_sample != 1 || h.samples_per_pixel != 1) {
        rst_report(RST_ERROR_UNSUITABLE, "RstPixelNotRLE::create()");
        return nullptr;
    }
    return rst_create_end(new (std::nothrow) RstPixelNotRLE(source), guard);
}

bool RstPixelNotRLE::initiate() {
    RstHeader h(first_input());
    last_ = static_cast<int32_t>(h.width) - 1;
    runs_.reset(new (std::nothrow) unsigned char[static_cast<size_t>(std::max(line_size_, 8))]);
    if (!runs_) {
        rst_report(RST_ERROR_MEMORY, "RstPixelNotRLE::initiate()");
        return false;
    }
    return true;
}

int RstPixelNotRLE::read(unsigned char* line) {
    RstRead* src = source();
    int n = src ? src->read(runs_.get()) : 0;
    if (n <= 0) return 0;
    RstRunCursor in(runs_.get(), std::min(n, line_size_));
    RstRunOut out(line, line_size_);
    if (in.at_end()) {
        out.put(0, last_);
        return out.finish();
    }
    if (in.start_ > 0) out.put(0, in.start_ - 1);
    int32_t prev_end = in.end_;
    for (in.advance(); !in.at_end(); in.advance()) {
        if (in.start_ > prev_end + 1) out.put(prev_end + 1, in.start_ - 1);
        prev_end = std::max(prev_end, in.end_);
    }
    if (prev_end + 1 <= last_) out.put(prev_end + 1, last_);
    return out.finish();
}

void RstPixelBinaryOperationSameSizeRLECommon::header(RstHeader& out) { input(0)->header(out); }

bool RstPixelBinaryOperationSameSizeRLECommon::initiate() {
    line_size_ = input(0)->read_size();
    width_ = static_cast<int32_t>(RstHeader(input(0)).width);
    first_size_ = std::max(line_size_, 12);
    second_size_ = std::max(input(1)->read_size(), 12);
    first_.reset(new (std::nothrow) unsigned char[static_cast<size_t>(first_size_)]);
    second_.reset(new (std::nothrow) unsigned char[static_cast<size_t>(second_size_)]);
    if (!first_ || !second_) {
        rst_report(RST_ERROR_MEMORY, "RstPixelBinaryOperation::initiate()");
        return false;
    }
    return true;
}

int RstPixelBinaryOperationSameSizeRLECommon::skip(int count) {
    if (count == 0) return 0;
    int n = input(0)->skip(count);
    return input(1)->skip(n);
}

void RstPixelBinaryOperationSameSizeRLECommon::reset() {
    input(0)->reset();
    input(1)->reset();
}

bool RstPixelBinaryOperationSameSizeRLECommon::read_both() {
    if (inputs().size() < 2) return false;
    first_bytes_ = input(0)->read(first_.get());
    if (first_bytes_ <= 0) return false;
    second_bytes_ = input(1)->read(second_.get());
    if (second_bytes_ <= 0) return false;
    first_bytes_ = std::min(first_bytes_, first_size_);
    second_bytes_ = std::min(second_bytes_, second_size_);
    return true;
}

int RstPixelBinaryOperationSameSizeRLE1::read(unsigned char* line) { return read_both() ? combine(line) : 0; }

int RstPixelAndSameSizeRLE1::combine(unsigned char* output) {
    RstRunCursor a(first_.get(), first_bytes_), b(second_.get(), second_bytes_);
    RstRunOut out(output, line_size_);
    while (!a.at_end() && !b.at_end()) {
        uint32_t s = std::max(uint32_t(a.start_), uint32_t(b.start_));
        uint32_t e = std::min(uint32_t(a.end_), uint32_t(b.end_));
        if (a.end_ == b.end_) {
            a.advance();
            b.advance();
        } else if (uint32_t(a.end_) < uint32_t(b.end_)) {
            a.advance();
        } else {
            b.advance();
        }
        if (s <= e) out.put(int32_t(s), int32_t(e));
    }
    return out.finish();
}

int RstPixelOrSameSizeRLE1::combine(unsigned char* output) {
    RstRunCursor a(first_.get(), first_bytes_), b(second_.get(), second_bytes_);
    RstRunOut out(output, line_size_);
    // Merged runs may still touch the next run of either list: absorb until neither does.
    while (!a.at_end() && !b.at_end()) {
        RstRunCursor& take = uint32_t(b.start_) < uint32_t(a.start_) ? b : a;
        int64_t s = take.start_, e = take.end_;
        take.advance();
        for (bool more = true; more;) {
            more = false;
            for (RstRunCursor* c : {&a, &b}) {
                while (!c->at_end() && int64_t(c->start_) <= e + 1) {
                    e = std::max<int64_t>(e, c->end_);
                    c->advance();
                    more = true;
                }
            }
        }
        out.put(int32_t(s), int32_t(e));
    }
    for (RstRunCursor* c : {&a, &b})
        for (; !c->at_end(); c->advance()) out.put(c->start_, c->end_);
    return out.finish();
}

int RstPixelAndSameSizeRLEN32_RLE1::read(unsigned char* line) {
    if (!read_both()) return 0;
    RstValuedRunCursor a(first_.get(), std::min(first_bytes_, line_size_));
    RstRunCursor b(second_.get(), second_bytes_);
    RstValuedRunOut out(line, line_size_);
    while (!a.at_end() && !b.at_end()) {
        uint32_t s = std::max(uint32_t(a.start_), uint32_t(b.start_));
        uint32_t e = std::min(uint32_t(a.end_), uint32_t(b.end_));
        uint32_t value = a.slot_;
        if (a.end_ == b.end_) {
            a.advance();
            b.advance();
        } else if (uint32_t(a.end_) < uint32_t(b.end_)) {
            a.advance();
        } else {
            b.advance();
        }
        if (s <= e) out.put(value, int32_t(s), int32_t(e));
    }
    return out.finish();
}

namespace {

// The checks every two-source create makes; the headers, or none after the report.
bool check_pair(std::vector<RstRead*>* sources, const char* text, RstHeader& h1, RstHeader& h2) {
    if (!sources || sources->size() != 2 || !(*sources)[0] || !(*sources)[1]) {
        rst_report(RST_ERROR_ARGUMENT, text);
        return false;
    }
    h1 = RstHeader((*sources)[0]);
    h2 = RstHeader((*sources)[1]);
    if (h1.width != h2.width || h1.height != h2.height || h1.samples_per_pixel != 1 || h2.samples_per_pixel != 1 ||
        h1.component_kind != 0 || h2.component_kind != 0) {
        rst_report(RST_ERROR_UNSUITABLE, text);
        return false;
    }
    return true;
}

template <class Stage>
Stage* create_rle1(std::vector<RstRead*>* sources, const char* text) {
    std::vector<RstRead*> none;
    RstCreateGuard guard(sources ? *sources : none);
    RstHeader h1, h2;
    if (!check_pair(sources, text, h1, h2)) return nullptr;
    if (h1.bits_per_sample != 1 || h2.bits_per_sample != 1 || h1.encode_type != RST_ENCODE_RUN_LIST ||
        h2.encode_type != RST_ENCODE_RUN_LIST || h1.color_type != h2.color_type) {
        rst_report(RST_ERROR_UNSUITABLE, text);
        return nullptr;
    }
    return rst_create_end(new (std::nothrow) Stage(*sources), guard);
}

}  // namespace

RstPixelAndSameSizeRLE1* RstPixelAndSameSizeRLE1::create(std::vector<RstRead*>* sources) {
    return create_rle1<RstPixelAndSameSizeRLE1>(sources, "RstPixelAndSameSizeRLE1::create()");
}

RstPixelOrSameSizeRLE1* RstPixelOrSameSizeRLE1::create(std::vector<RstRead*>* sources) {
    return create_rle1<RstPixelOrSameSizeRLE1>(sources, "RstPixelOrSameSizeRLE1::create()");
}

RstPixelAndSameSizeRLEN32_RLE1* RstPixelAndSameSizeRLEN32_RLE1::create(std::vector<RstRead*>* sources) {
    const char* text = "RstPixelAndSameSizeRLEN32_RLE1::create()";
    std::vector<RstRead*> none;
    RstCreateGuard guard(sources ? *sources : none);
    RstHeader h1, h2;
    if (!check_pair(sources, text, h1, h2)) return nullptr;
    if (h1.bits_per_sample != 32 || h1.encode_type != RST_ENCODE_LABELED_RUN_LIST || h2.bits_per_sample != 1 ||
        h2.encode_type != RST_ENCODE_RUN_LIST) {
        rst_report(RST_ERROR_UNSUITABLE, text);
        return nullptr;
    }
    return rst_create_end(new (std::nothrow) RstPixelAndSameSizeRLEN32_RLE1(*sources), guard);
}
