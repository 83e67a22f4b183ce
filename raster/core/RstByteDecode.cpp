// RstByteDecode: runs, literals and the filler byte after odd lines.
#include "RstByteDecode.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "RstContext.h"
#include "RstCreateGuard.h"
#include "RstHeader.h"
#include "RstStatus.h"

namespace {

constexpr int kEscape = 0x80;

RstHeader decoded_header(RstRead* source) {
    RstHeader h(source);
    h.encode_type = RST_ENCODE_RAW;
    return h;
}

}  // namespace

RstByteDecode::RstByteDecode(RstRead* source)
    : RstProcess(source), code_(source) {
    RstHeader h = decoded_header(source);
    line_size_ = h.line_size();
    odd_ = (line_size_ & 1) != 0;
    height_ = h.height;
}

RstByteDecode* RstByteDecode::create(RstRead* source) {
    RstCreateGuard guard(source);
    if (!source) {
        rst_report(RST_ERROR_ARGUMENT, "RstByteDecode::create()");
        return nullptr;
    }
    RstHeader h(source);
    if (h.encode_type != RST_ENCODE_SUN_RASTER) {
        rst_report(RST_ERROR_UNSUITABLE, "RstByteDecode::create()");
        return nullptr;
    }
    return rst_create_end(new (std::nothrow) RstByteDecode(source), guard);
}

void RstByteDecode::header(RstHeader& out) { out = decoded_header(first_input()); }

bool RstByteDecode::next_run() {
    int b = code_.next();
    if (b < 0) return false;
    if (b != kEscape) {
        run_value_ = static_cast<unsigned char>(b);
        run_left_ = 1;
        return true;
    }
    int n = code_.next();
    if (n < 0) return false;
    if (n == 0) {
        run_value_ = kEscape;
        run_left_ = 1;
        return true;
    }
    int v = code_.next();
    if (v < 0) return false;
    run_value_ = static_cast<unsigned char>(v);
    run_left_ = n + 1;
    return true;
}

int RstByteDecode::read(unsigned char* buffer) {
    if (lines_delivered_ >= height_) return 0;
    ++lines_delivered_;
    int filled = 0;
    while (filled < line_size_) {
        if (run_left_ == 0 && !next_run()) {
            // The image ended inside this line: what is missing reads as zero.
            std::memset(buffer + filled, 0, static_cast<size_t>(line_size_ - filled));
            rst_report(RST_ERROR_UNSUITABLE, "RstByteDecode::read()", this);
            return filled;
        }
        int n = std::min(run_left_, line_size_ - filled);
        std::memset(buffer + filled, run_value_, static_cast<size_t>(n));
        filled += n;
        run_left_ -= n;
    }
    // Lines are stored with an even length: an odd line is followed by one filler byte.
    if (odd_) {
        if (run_left_ == 0 && !next_run()) {
            rst_report(RST_ERROR_UNSUITABLE, "RstByteDecode::read()", this);
            return line_size_;
        }
        --run_left_;
    }
    return line_size_;
}

void RstByteDecode::reset() {
    source_reset();
    lines_delivered_ = 0;
    run_left_ = 0;
    run_value_ = 0;
    code_.clear();
}
