// Packed one-bit expansion and shrink by chained shifted pixel operations, and the 8-bit
// value-growing window filter.
#include "RstExpansionFilter.h"

#include <algorithm>
#include <new>

#include "RstContext.h"
#include "RstCreateGuard.h"
#include "RstDivide.h"
#include "RstFilter1RLE.h"
#include "RstHeader.h"
#include "RstPixelBinaryOperation.h"
#include "RstStatus.h"

namespace {

// Windows up to this wide take the line-by-line ORs.
constexpr uint32_t kShortWindow = 16;

// The lines below never overlap, the indexes are a pointer's width and the select reads both
// sides: so the compiler takes the loops a vector at a time.
// hit[x] = any[x] | … | any[x + span - 1].
void or_window(const unsigned char* __restrict any, unsigned char* __restrict hit, size_t width, size_t span) {
    for (size_t x = 0; x < width; ++x) hit[x] = any[x];
    for (size_t d = 1; d < span; ++d) {
        const unsigned char* __restrict from = any + d;
        for (size_t x = 0; x < width; ++x) hit[x] |= from[x];
    }
}

// line[x] = set where hit[x], else centre[x].
void select_set(const unsigned char* __restrict hit, const unsigned char* __restrict centre, unsigned char set,
                size_t width, unsigned char* __restrict line) {
    for (size_t x = 0; x < width; ++x) {
        const unsigned char c = centre[x];
        line[x] = hit[x] ? set : c;
    }
}

// One pass: p = OP over the shifts -reach … reach of readers of one divider, along the lines
// (across = false) or across them. Shifts of the image's size or more change nothing, so
// reach is already clipped to size - 1 and at least 1.
RstRead* shifted_pass(RstRead* source, uint32_t reach, bool across, RstPixelBinaryOperationCommand& command,
                      const char* text) {
    RstRoot* divider = across ? RstDivide::create(source, RstDivide::kNBuffer, 2 * reach + 1)
                              : RstDivide::create(source, RstDivide::kOneBuffer, 8);
    RstDivide* d = dynamic_cast<RstDivide*>(divider);
    if (!d) {
        if (divider) divider->release();
        rst_report(RST_ERROR_MEMORY, text);
        return nullptr;
    }
    // The branches hold the divider; letting it go now leaves it to the last of them.
    RstOwnerPtr<RstRoot> owner(d);
    RstRead* p = d->new_reader();
    if (!p) return nullptr;
    for (uint32_t i = 1; i <= reach; ++i) {
        for (int32_t shift : {int32_t(i), -int32_t(i)}) {
            RstRead* copy = d->new_reader();
            if (!copy) {
                p->release();
                return nullptr;
            }
            p = across ? RstPixelBinaryOperation::create(p, copy, &command, 0, shift)
                       : RstPixelBinaryOperation::create(p, copy, &command, shift, 0);
            if (!p) return nullptr;
        }
    }
    return p;
}

template <class Command, class RunListFilter>
RstRead* morphology(RstRead* source, uint32_t radius, const char* text) {
    RstCreateGuard guard(source);
    if (!source || radius == 0) {
        rst_report(RST_ERROR_ARGUMENT, text);
        return nullptr;
    }
    const RstHeader h(source);
    if (h.bits_per_sample != 1 || h.samples_per_pixel != 1 || h.component_kind != RST_COMPONENT_UINT ||
        (h.encode_type != RST_ENCODE_RAW && h.encode_type != RST_ENCODE_RUN_LIST)) {
        rst_report(RST_ERROR_UNSUITABLE, text);
        return nullptr;
    }
    if (h.encode_type == RST_ENCODE_RUN_LIST) {
        RstRead* r = RunListFilter::create(source, radius);
        if (r) guard.disarm();
        return r;
    }
    Command command;
    RstRead* p = source;
    const uint32_t along = std::min<uint64_t>(radius, h.width ? h.width - 1 : 0);
    const uint32_t across = std::min<uint64_t>(radius, h.height ? h.height - 1 : 0);
    if (along > 0 && !(p = shifted_pass(p, along, false, command, text))) return nullptr;
    if (across > 0 && !(p = shifted_pass(p, across, true, command, text))) return nullptr;
    guard.disarm();
    return p;
}

}  // namespace

RstRead* RstExpansionFilter1::create(RstRead* source, uint32_t radius) {
    return morphology<RstPixelOrCommand, RstExpansionFilter1RLE>(source, radius, "RstExpansionFilter1::create()");
}

RstRead* RstShrinkFilter1::create(RstRead* source, uint32_t radius) {
    return morphology<RstPixelAndCommand, RstShrinkFilter1RLE>(source, radius, "RstShrinkFilter1::create()");
}

RstExpansionFilter::RstExpansionFilter(RstRead* source, const RstFilterWindow& window, const unsigned char* fill,
                                       unsigned char match, unsigned char set)
    : RstFilter<1>(source, window, fill), match_(match), set_(set), window_(window) {}

RstRead* RstExpansionFilter::create(RstRead* source, const RstFilterWindow& window, const unsigned char* fill,
                                    unsigned char match, unsigned char set) {
    static const char kText[] = "RstExpansionFilter::create()";
    RstCreateGuard guard(source);
    if (!source || window.width <= 1 || window.height <= 1 || !rst_window_valid(window)) {
        rst_report(RST_ERROR_ARGUMENT, kText);
        return nullptr;
    }
    const RstHeader h(source);
    if (h.encode_type != RST_ENCODE_RAW || h.bits_per_sample != 8 || h.samples_per_pixel != 1) {
        rst_report(RST_ERROR_UNSUITABLE, kText);
        return nullptr;
    }
    return rst_create_end(new (std::nothrow) RstExpansionFilter(source, window, fill, match, set), guard);
}

bool RstExpansionFilter::initiate() {
    try {
        columns_.assign(2 * size_t(width_) + window_.width, 0);
    } catch (const std::bad_alloc&) {
        rst_report(RST_ERROR_MEMORY, "RstExpansionFilter::initiate()");
        return false;
    }
    return true;
}

int RstExpansionFilter::read(unsigned char* line) {
    if (delivered_ >= height_ || !ring_->advance()) return 0;
    // Column c of the ring lies in the windows of pixels c - width + 1 … c: a pixel is set when
    // the last matching column at or before x + width - 1 is not left of x.
    const size_t columns = size_t(width_) + window_.width - 1;
    unsigned char* any = columns_.data();
    std::fill(any, any + columns, 0);
    const unsigned char match = match_;  // a local: the byte lines could alias a member
    for (uint32_t r = 0; r < window_.height; ++r) {
        const unsigned char* row = ring_->line(r);
        for (size_t c = 0; c < columns; ++c) any[c] |= row[c] == match;
    }
    const unsigned char* centre = ring_->line(window_.origin_y) + window_.origin_x;
    if (window_.width <= kShortWindow) {
        // A short window is a few whole-line ORs of the columns and one select, which the
        // vectoriser takes; the pixel is set when any column of x … x + width - 1 matched.
        or_window(any, any + columns, width_, window_.width);
        select_set(any + columns, centre, set_, width_, line);
        ++delivered_;
        return int(width_);
    }
    int64_t last = -1;
    for (size_t c = 0; c + 1 < window_.width; ++c)
        if (any[c]) last = int64_t(c);
    for (uint32_t x = 0; x < width_; ++x) {
        if (any[x + window_.width - 1]) last = int64_t(x) + window_.width - 1;
        line[x] = last >= int64_t(x) ? set_ : centre[x];
    }
    ++delivered_;
    return int(width_);
}
