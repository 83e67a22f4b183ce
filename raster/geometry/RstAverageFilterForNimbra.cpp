// The clipped box mean of the text detection.
#include "RstAverageFilterForNimbra.h"

#include <algorithm>
#include <new>

#include "RstContext.h"
#include "RstCreateGuard.h"
#include "RstHeader.h"
#include "RstStatus.h"

RstAverageFilterForNimbra::RstAverageFilterForNimbra(RstRead* source, const RstFilterWindow& window)
    : RstProcess(source) {
    const RstHeader h(source);
    width_ = h.width;
    height_ = h.height;
    rows_before_ = window.height / 2;
    rows_after_ = (window.height - 1) / 2;
    columns_before_ = window.width / 2;
    columns_after_ = (window.width - 1) / 2;
    slots_ = window.height;
}

RstRead* RstAverageFilterForNimbra::create(RstRead* source, const RstFilterWindow& window) {
    static const char kText[] = "RstAverageFilterForNimbra::create()";
    RstCreateGuard guard(source);
    if (!source || window.width == 0 || window.height == 0 || window.origin_x >= window.width ||
        window.origin_y >= window.height) {
        rst_report(RST_ERROR_ARGUMENT, kText);
        return nullptr;
    }
    if (!RstHeader(source).is_raw_gray8()) {
        rst_report(RST_ERROR_UNSUITABLE, kText);
        return nullptr;
    }
    if (window.width == 1 && window.height == 1) {
        guard.disarm();
        return source;
    }
    return rst_create_end(new (std::nothrow) RstAverageFilterForNimbra(source, window), guard);
}

bool RstAverageFilterForNimbra::initiate() {
    try {
        sums_.assign(width_ ? width_ : 1, 0);
        rows_.assign(size_t(slots_) * width_, 0);
    } catch (const std::bad_alloc&) {
        rst_report(RST_ERROR_MEMORY, "RstAverageFilterN::initiate()", this);
        return false;
    }
    return true;
}

void RstAverageFilterForNimbra::drop_row(uint32_t row) {
    const unsigned char* slot = rows_.data() + size_t(row % slots_) * width_;
    for (uint32_t x = 0; x < width_; ++x) sums_[x] -= slot[x];
}

bool RstAverageFilterForNimbra::take_row(uint32_t row) {
    // The slot's old row lies above the window by now (the window is at most `slots_` rows
    // high); it leaves the sums before its slot is reused.
    if (row >= slots_ && row - slots_ >= sums_first_) {
        drop_row(row - slots_);
        sums_first_ = row - slots_ + 1;
    }
    unsigned char* slot = rows_.data() + size_t(row % slots_) * width_;
    if (first_input()->read(slot) != int(width_)) return false;
    for (uint32_t x = 0; x < width_; ++x) sums_[x] += slot[x];
    ++rows_in_;
    return true;
}

int RstAverageFilterForNimbra::read(unsigned char* line) {
    if (delivered_ >= height_) return 0;
    const uint32_t y = delivered_;
    const uint32_t first = y > rows_before_ ? y - rows_before_ : 0;
    const uint32_t last = uint32_t(std::min<uint64_t>(uint64_t(y) + rows_after_, height_ - 1));
    while (rows_in_ <= last)
        if (!take_row(rows_in_)) return 0;
    while (sums_first_ < first) drop_row(sums_first_++);
    const uint64_t rows = last - first + 1;
    uint64_t s = 0;
    uint32_t lo = 0, hi = 0;  // the running sum holds columns lo … hi − 1
    for (uint32_t x = 0; x < width_; ++x) {
        const uint32_t want_lo = x > columns_before_ ? x - columns_before_ : 0;
        const uint32_t want_hi = uint32_t(std::min<uint64_t>(uint64_t(x) + columns_after_ + 1, width_));
        while (hi < want_hi) s += sums_[hi++];
        while (lo < want_lo) s -= sums_[lo++];
        const uint64_t d = uint64_t(hi - lo) * rows;
        line[x] = static_cast<unsigned char>((s + d / 2) / d);
    }
    ++delivered_;
    return int(width_);
}

int RstAverageFilterForNimbra::skip(int count) {
    if (count <= 0) return 0;
    if (scratch_.empty()) {
        try {
            scratch_.assign(width_ ? width_ : 1, 0);
        } catch (const std::bad_alloc&) {
            rst_report(RST_ERROR_MEMORY, "RstAverageFilterN::skip()", this);
            return 0;
        }
    }
    int i = 0;
    while (i < count && read(scratch_.data()) > 0) ++i;
    return i;
}

void RstAverageFilterForNimbra::reset() {
    delivered_ = rows_in_ = sums_first_ = 0;
    std::fill(sums_.begin(), sums_.end(), 0);
    source_reset();
}
