// The CCITT line encoders: EOLs, fill bits, the K factor and the end markers around the
// coding proper of RstCCITTLineCoding.
#include "RstEncodeRLEToCCITTBW.h"

#include <algorithm>
#include <new>

#include "RstBitsPuttable.h"
#include "RstCCITTLineCoding.h"
#include "RstContext.h"
#include "RstRLELine.h"
#include "RstStatus.h"

using namespace rst_ccitt;

uint32_t RstEncodeRLEToCCITTBW::bound_for(uint32_t width, bool two_dimensional) {
    // The traditional bound, (5w + 85) / 8 or (7w + 85) / 8, holds for wide lines only: a line
    // of one black pixel already needs 11 bits, its EOL and the RTC 90 more. So take the larger
    // of it and a worst case: a white run costs at most 6 bits a pixel, a black one 3, a
    // two-dimensional line at most 8 bits a pixel, plus one extra white 0 per line,
    // fill + EOL + tag, the six-EOL end marker and the pending byte.
    const uint64_t w = width;
    const uint64_t traditional = ((two_dimensional ? 7 : 5) * w + 85) >> 3;
    const uint64_t line_bits = two_dimensional ? 8 * (w + 1) + 32 : 6 * w + 8 + 8;
    const uint64_t worst = (line_bits + 20 + 6 * 13 + 8 + 7) / 8 + 1;
    return static_cast<uint32_t>(std::min<uint64_t>(std::max(traditional, worst), 0x7FFFFFFF));
}

bool RstEncodeRLEToCCITTBW::init() {
    run_size_ = rst_run_buffer_size(static_cast<uint32_t>(width_));
    runs_.reset(new (std::nothrow) unsigned char[run_size_]);
    line_elements_.reset(new (std::nothrow) int32_t[element_capacity(static_cast<uint32_t>(width_))]);
    if (!runs_ || !line_elements_) {
        rst_report(RST_ERROR_MEMORY, "RstEncodeRLEToCCITTBW::init()");
        return false;
    }
    bound_ = bound_for(static_cast<uint32_t>(width_), false);
    return true;
}

void RstEncodeRLEToCCITTBW::skip_lines(uint32_t n) {
    lines_coded_ = static_cast<uint32_t>(std::min<uint64_t>(uint64_t{lines_coded_} + n, height_));
}

void RstEncodeRLEToCCITTBW::restart() {
    lines_coded_ = 0;
    pending_ = 0;
    pending_bits_ = 0;
}

void RstEncodeRLEToCCITTBW::fetch_line(int32_t* elements) {
    int n = read_runs();
    // A source that ran short codes white lines, so the stream still holds the header's height.
    if (n < 8) empty_elements(width_, elements);
    else runs_to_elements(runs_.get(), std::min<uint32_t>(static_cast<uint32_t>(n), run_size_), width_, elements);
}

bool RstEncodeMHLine::init() { return RstEncodeRLEToCCITTBW::init(); }

int RstEncodeMHLine::encode_line(unsigned char* buf) {
    if (done()) return 0;
    ++lines_coded_;
    fetch_line(line_elements_.get());
    RstBitsPuttableEncodeBuffer w(buf, bound_, pending_, pending_bits_);
    if (option_.eol) {
        if (option_.fill) w.put_zeros((4 - w.pending_bits()) & 7);
        put_eol(w);
    } else if (option_.fill && w.pending_bits() > 0) {
        w.flush();
    }
    encode_1d(w, line_elements_.get(), width_);
    if (done()) {
        if (option_.end_marker)
            for (int i = 0; i < 6; ++i) put_eol(w);
        w.flush();
    }
    pending_ = w.pending();
    pending_bits_ = w.pending_bits();
    return static_cast<int>(w.written());
}

int RstEncodeMHLine::finish(unsigned char* buf) {
    RstBitsPuttableEncodeBuffer w(buf, bound_, pending_, pending_bits_);
    if (option_.end_marker)
        for (int i = 0; i < 6; ++i) put_eol(w);
    w.flush();
    pending_ = w.pending();
    pending_bits_ = w.pending_bits();
    lines_coded_ = height_;
    return static_cast<int>(w.written());
}

bool RstEncodeMMRAndMRLineBase::init() {
    if (!RstEncodeRLEToCCITTBW::init()) return false;
    ref_elements_.reset(new (std::nothrow) int32_t[element_capacity(static_cast<uint32_t>(width_))]);
    if (!ref_elements_) {
        rst_report(RST_ERROR_MEMORY, "RstEncodeCCITT2D::init()");
        return false;
    }
    clear_reference();
    bound_ = bound_for(static_cast<uint32_t>(width_), true);
    return true;
}

void RstEncodeMMRAndMRLineBase::clear_reference() { empty_elements(width_, ref_elements_.get()); }

void RstEncodeMMRAndMRLineBase::restart() {
    RstEncodeRLEToCCITTBW::restart();
    clear_reference();
}

void RstEncodeMRLine::restart() {
    RstEncodeMMRAndMRLineBase::restart();
    k_counter_ = 0;
}

namespace {
// EOL followed by the tag bit: 1 before a one-dimensional line, 0 before a two-dimensional one.
bool put_eol_tag(RstBitsPuttableEncodeBuffer& w, uint32_t tag) { return w.put(2 | tag, 13) != 0; }
}  // namespace

int RstEncodeMRLine::encode_line(unsigned char* buf) {
    if (done()) return 0;
    ++lines_coded_;
    fetch_line(line_elements_.get());
    RstBitsPuttableEncodeBuffer w(buf, bound_, pending_, pending_bits_);
    bool ok = true;
    if (option_.fill) ok = w.put_zeros((3 - w.pending_bits()) & 7) != 0;
    if (k_counter_ <= 0) {
        // K of 0 or less: only the first line is one-dimensional.
        k_counter_ = option_.k > 0 ? option_.k - 1 : 0x7FFFFFFF;
        ok = ok && put_eol_tag(w, 1) && encode_1d(w, line_elements_.get(), width_);
    } else {
        --k_counter_;
        ok = ok && put_eol_tag(w, 0) && encode_2d(w, line_elements_.get(), ref_elements_.get(), width_);
    }
    if (!ok) {
        rst_report(0, "RstEncodeMRLine::encode_line()");
        return 0;
    }
    if (done()) {
        if (option_.end_marker)
            for (int i = 0; i < 6; ++i) put_eol_tag(w, 1);
        w.flush();
    } else {
        swap_reference();
    }
    pending_ = w.pending();
    pending_bits_ = w.pending_bits();
    return static_cast<int>(w.written());
}

int RstEncodeMRLine::finish(unsigned char* buf) {
    RstBitsPuttableEncodeBuffer w(buf, bound_, pending_, pending_bits_);
    if (option_.end_marker)
        for (int i = 0; i < 6; ++i) put_eol_tag(w, 1);
    w.flush();
    pending_ = w.pending();
    pending_bits_ = w.pending_bits();
    lines_coded_ = height_;
    return static_cast<int>(w.written());
}

int RstEncodeMMRLine::encode_line(unsigned char* buf) {
    if (done()) return 0;
    ++lines_coded_;
    fetch_line(line_elements_.get());
    RstBitsPuttableEncodeBuffer w(buf, bound_, pending_, pending_bits_);
    if (!encode_2d(w, line_elements_.get(), ref_elements_.get(), width_)) {
        rst_report(0, "RstEncodeMMRLine::encode_line()");
        return 0;
    }
    if (done()) {
        if (option_.end_marker) {
            put_eol(w);
            put_eol(w);
        }
        w.flush();
    } else {
        swap_reference();
    }
    pending_ = w.pending();
    pending_bits_ = w.pending_bits();
    return static_cast<int>(w.written());
}

int RstEncodeMMRLine::finish(unsigned char* buf) {
    RstBitsPuttableEncodeBuffer w(buf, bound_, pending_, pending_bits_);
    if (option_.end_marker) {
        put_eol(w);
        put_eol(w);
    }
    w.flush();
    pending_ = w.pending();
    pending_bits_ = w.pending_bits();
    lines_coded_ = height_;
    return static_cast<int>(w.written());
}
