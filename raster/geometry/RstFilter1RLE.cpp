// Run-list expansion and shrink: the ring of widened lines and the two line merges.
#include "RstFilter1RLE.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#include "RstContext.h"
#include "RstCreateGuard.h"
#include "RstHeader.h"
#include "RstPixelOperationRLE.h"
#include "RstRLELine.h"
#include "RstRunCursor.h"
#include "RstStatus.h"

namespace {

bool accepts(RstRead* source, const char* text) {
    const RstHeader h(source);
    if (h.bits_per_sample != 1 || h.samples_per_pixel != 1 || h.component_kind != RST_COMPONENT_UINT ||
        h.encode_type != RST_ENCODE_RUN_LIST) {
        rst_report(RST_ERROR_UNSUITABLE, text);
        return false;
    }
    return true;
}

// Both inputs are terminated, sorted lists of runs at least one pixel apart; so is the output.
int unite(const unsigned char* a, const unsigned char* b, unsigned char* out, int bytes) {
    RstRunCursor x(a, bytes), y(b, bytes);
    RstRunOut o(out, bytes);
    while (!x.at_end() || !y.at_end()) {
        RstRunCursor& first = y.at_end() || (!x.at_end() && x.start_ <= y.start_) ? x : y;
        const int32_t s = first.start_;
        int32_t e = first.end_;
        first.advance();
        for (bool grew = true; grew;) {
            grew = false;
            for (RstRunCursor* c : {&x, &y})
                while (!c->at_end() && int64_t{c->start_} <= int64_t{e} + 1) {
                    e = std::max(e, c->end_);
                    c->advance();
                    grew = true;
                }
        }
        o.put(s, e);
    }
    return o.finish();
}

int intersect(const unsigned char* a, const unsigned char* b, unsigned char* out, int bytes) {
    RstRunCursor x(a, bytes), y(b, bytes);
    RstRunOut o(out, bytes);
    while (!x.at_end() && !y.at_end()) {
        const int32_t s = std::max(x.start_, y.start_), e = std::min(x.end_, y.end_);
        if (s <= e) o.put(s, e);
        if (x.end_ == y.end_) {
            x.advance();
            y.advance();
        } else if (x.end_ < y.end_) {
            x.advance();
        } else {
            y.advance();
        }
    }
    return o.finish();
}

}  // namespace

RstFilter1RLE::RstFilter1RLE(RstRead* source, uint32_t radius, int32_t shift)
    : RstProcess(source), radius_(radius), shift_(shift) {
    const RstHeader h(source);
    width_ = h.width;
    height_ = h.height;
    line_size_ = uint32_t(std::max(source->read_size(), 0));
    window_rows_ = 2 * radius + 1;
}

bool RstFilter1RLE::initiate() {
    static const char kText[] = "RstFilter1RLE::initiate()";
    buffer_size_ = std::max({line_size_, rst_run_buffer_size(width_), 16u});
    try {
        rows_.resize(window_rows_);
        order_.resize(window_rows_);
        for (auto& r : rows_) r.reset(new unsigned char[buffer_size_]);
        for (auto& w : work_) w.reset(new unsigned char[buffer_size_]);
    } catch (const std::bad_alloc&) {
        rst_report(RST_ERROR_MEMORY, kText);
        return false;
    }
    if (!prime()) {
        rst_report(RST_ERROR_UNSUITABLE, kText);
        return false;
    }
    return true;
}

void RstFilter1RLE::make_empty(unsigned char* row) {
    const int32_t end[2] = {-1, -1};
    std::memcpy(row, end, sizeof end);
}

bool RstFilter1RLE::prepare(unsigned char* row) {
    RstRead* src = source();
    const int n = src ? src->read(row) : 0;
    if (n <= 0) return false;
    // The source's list is cleaned in place (never overtaking the read position): runs clamped
    // to the line and joined where they meet; runs out of order fail the line.
    const int32_t last = int32_t(std::min<uint32_t>(width_, INT32_MAX)) - 1;
    RstRunCursor in(row, std::min(n, int(buffer_size_)));
    RstRunOut out(row, int(buffer_size_));
    int32_t previous_start = -1, pending_s = -1, pending_e = -2;
    for (; !in.at_end(); in.advance()) {
        if (in.start_ < previous_start) return false;
        previous_start = in.start_;
        const int32_t s = std::max(in.start_, 0), e = std::min(in.end_, last);
        if (s > e) continue;
        if (pending_s >= 0 && int64_t{s} <= int64_t{pending_e} + 1) {
            pending_e = std::max(pending_e, e);
            continue;
        }
        if (pending_s >= 0) out.put(pending_s, pending_e);
        pending_s = s;
        pending_e = e;
    }
    if (pending_s >= 0) out.put(pending_s, pending_e);
    const int bytes = out.finish();
    RstRLELineEx view(row, int32_t(width_), bytes);
    if (uint32_t(std::abs(shift_)) >= width_) {
        view.sifht_x(shift_);  // reports the radius
        return false;
    }
    view.sifht_x(shift_);
    return true;
}

bool RstFilter1RLE::prime() {
    primed_ = false;
    for (uint32_t r = 0; r < window_rows_; ++r) order_[r] = rows_[r].get();
    for (uint32_t r = 0; r <= radius_; ++r) make_empty(order_[r]);
    for (uint32_t r = radius_ + 1; r < window_rows_; ++r) {
        if (r - radius_ - 1 < height_) {
            if (!prepare(order_[r])) return false;
        } else {
            make_empty(order_[r]);
        }
    }
    primed_ = true;
    return true;
}

bool RstFilter1RLE::advance() {
    std::rotate(order_.begin(), order_.begin() + 1, order_.end());
    unsigned char* bottom = order_.back();
    bool ok = true;
    if (uint64_t(radius_) + delivered_ < height_)
        ok = prepare(bottom);
    else
        make_empty(bottom);
    if (ok) ++delivered_;
    return ok;
}

int RstFilter1RLE::read(unsigned char* line) {
    if (!primed_ || delivered_ >= height_ || !advance()) return 0;
    const int bytes = filter_line(work(1));
    // The caller's buffer holds read_size bytes; a source that claims less than the largest
    // list of its width still gets a terminated line.
    RstRunOut out(line, int(line_size_));
    for (RstRunCursor c(work(1), bytes); !c.at_end(); c.advance()) out.put(c.start_, c.end_);
    return out.finish();
}

int RstFilter1RLE::skip(int count) {
    if (count <= 0 || !primed_ || delivered_ >= height_) return 0;
    const uint32_t n = std::min<uint32_t>(uint32_t(count), height_ - delivered_);
    uint32_t passed = 0;
    if (n >= window_rows_) {
        // The surplus goes to the source's skip unprepared; the window is then refilled whole.
        const uint32_t surplus = n - window_rows_;
        const uint64_t position = std::min<uint64_t>(uint64_t(radius_) + delivered_, height_);
        const uint32_t expected = uint32_t(std::min<uint64_t>(surplus, height_ - position));
        RstRead* src = source();
        const uint32_t got = expected && src ? uint32_t(std::max(src->skip(int(expected)), 0)) : 0;
        delivered_ += got < expected ? got : surplus;
        if (got < expected) return int(got);
        passed = surplus;
        for (uint32_t r = 0; r < window_rows_; ++r) order_[r] = rows_[r].get();
    }
    while (passed < n) {
        if (!advance()) return int(passed);
        ++passed;
    }
    return int(passed);
}

int RstFilter1RLE::combine(Merge merge, unsigned char* out) {
    const int size = int(buffer_size_);
    unsigned char* current = work(0);
    unsigned char* other = out;
    int bytes = merge(row(0), row(1), current, size);
    for (uint32_t r = 2; r < window_rows_; ++r) {
        bytes = merge(current, row(r), other, size);
        std::swap(current, other);
    }
    if (current != out) std::memcpy(out, current, size_t(bytes));
    return bytes;
}

void RstFilter1RLE::reset() {
    delivered_ = 0;
    source_reset();
    prime();
}

RstRead* RstExpansionFilter1RLE::create(RstRead* source, uint32_t radius) {
    static const char kText[] = "RstExpansionFilter1RLE::create()";
    RstCreateGuard guard(source);
    if (!source || radius == 0) {
        rst_report(RST_ERROR_ARGUMENT, kText);
        return nullptr;
    }
    if (!accepts(source, kText)) return nullptr;
    return rst_create_end(new (std::nothrow) RstExpansionFilter1RLE(source, radius, int32_t(std::min<uint32_t>(radius, INT32_MAX))), guard);
}

int RstExpansionFilter1RLE::filter_line(unsigned char* out) { return combine(&unite, out); }

int RstShrinkFilter1RLE::filter_line(unsigned char* out) { return combine(&intersect, out); }

RstRead* RstShrinkFilter1RLE::create(RstRead* source, uint32_t radius) {
    static const char kText[] = "RstShrinkFilter1RLE::create()";
    RstCreateGuard guard(source);
    if (!source || radius == 0) {
        rst_report(RST_ERROR_ARGUMENT, kText);
        return nullptr;
    }
    if (!accepts(source, kText)) return nullptr;
    if (RstHeader(source).color_type == RstColorType::gray()) {
        RstRead* inverted = RstPixelNotRLE::create(source);
        RstRead* expanded = inverted ? RstExpansionFilter1RLE::create(inverted, radius) : nullptr;
        RstRead* result = expanded ? RstPixelNotRLE::create(expanded) : nullptr;
        if (result) guard.disarm();
        return result;
    }
    return rst_create_end(new (std::nothrow) RstShrinkFilter1RLE(source, radius, -int32_t(std::min<uint32_t>(radius, INT32_MAX))), guard);
}
