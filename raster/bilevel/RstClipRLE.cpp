// Run-list clipping and joining.
#include "RstClipRLE.h"

#include <algorithm>
#include <new>

#include "RstClip.h"
#include "RstContext.h"
#include "RstCreateGuard.h"
#include "RstHeader.h"
#include "RstRLELine.h"
#include "RstRunCursor.h"
#include "RstStatus.h"

void RstClipWidthRLECommon::header(RstHeader& out) {
    source_header(out);
    out.width = last_ - first_ + 1;
}

bool RstClipWidthRLECommon::initiate() {
    RstHeader h(first_input());
    if (last_ > h.width - 1) last_ = h.width - 1;
    runs_size_ = std::max(first_input()->read_size(), 12);
    runs_.reset(new (std::nothrow) unsigned char[static_cast<size_t>(runs_size_)]);
    if (!runs_) {
        rst_report(RST_ERROR_MEMORY, "RstClipWidthRLECommon::initiate()");
        return false;
    }
    line_size_ = line_size();
    return true;
}

namespace {

template <class Stage>
RstRead* create_column_clip(RstRead* source, uint32_t x, uint32_t width, const char* text, int encode) {
    if (!source || width == 0) {
        RstCreateGuard guard(source);
        rst_report(RST_ERROR_ARGUMENT, text);
        return nullptr;
    }
    RstHeader h(source);
    if (x == 0 && width >= h.width) return source;
    RstCreateGuard guard(source);
    if (x >= h.width) {
        rst_report(RST_ERROR_ARGUMENT, text);
        return nullptr;
    }
    if (h.encode_type != encode || h.samples_per_pixel != 1 || (encode == RST_ENCODE_RUN_LIST && h.bits_per_sample != 1)) {
        rst_report(RST_ERROR_UNSUITABLE, text);
        return nullptr;
    }
    // x + width - 1 without wrapping past the largest column.
    uint32_t last = width - 1 > UINT32_MAX - x ? UINT32_MAX : x + width - 1;
    return rst_create_end(new (std::nothrow) Stage(source, x, last), guard);
}

}  // namespace

RstRead* RstClipWidthRLE::create(RstRead* source, uint32_t x, uint32_t width) {
    return create_column_clip<RstClipWidthRLE>(source, x, width, "RstClipWidthRLE::create()", RST_ENCODE_RUN_LIST);
}

int RstClipWidthRLE::read(unsigned char* line) {
    RstRead* src = source();
    int n = src ? src->read(runs_.get()) : 0;
    if (n <= 0) return 0;
    RstRunCursor in(runs_.get(), std::min(n, runs_size_));
    RstRunOut out(line, line_size_);
    for (; !in.at_end() && uint32_t(in.start_) <= last_; in.advance()) {
        uint32_t s = uint32_t(in.start_), e = uint32_t(in.end_);
        if (e < first_) continue;
        uint32_t ns = s > first_ ? s - first_ : 0;
        out.put(int32_t(ns), int32_t(std::min(e, last_) - first_));
    }
    return out.finish();
}

template <class T>
RstRead* RstClipWidthRLEN<T>::create(RstRead* source, uint32_t x, uint32_t width) {
    return create_column_clip<RstClipWidthRLEN<T>>(source, x, width, "RstClipWidthRLEN::create()",
                                                   RST_ENCODE_LABELED_RUN_LIST);
}

template <class T>
int RstClipWidthRLEN<T>::read(unsigned char* line) {
    RstRead* src = source();
    int n = src ? src->read(runs_.get()) : 0;
    if (n <= 0) return 0;
    RstValuedRunCursor in(runs_.get(), std::min(n, runs_size_));
    RstValuedRunOut out(line, line_size_);
    // Only the value type's own bytes of the slot are kept.
    const uint32_t mask = sizeof(T) == 4 ? 0xFFFFFFFFu : (1u << (8 * sizeof(T))) - 1;
    for (; !in.at_end() && uint32_t(in.start_) <= last_; in.advance()) {
        uint32_t s = uint32_t(in.start_), e = uint32_t(in.end_);
        if (e < first_) continue;
        uint32_t ns = s > first_ ? s - first_ : 0;
        out.put(in.slot_ & mask, int32_t(ns), int32_t(std::min(e, last_) - first_));
    }
    return out.finish();
}

template class RstClipWidthRLEN<unsigned char>;
template class RstClipWidthRLEN<unsigned short>;
template class RstClipWidthRLEN<unsigned int>;

namespace {

// The run-list row clips check the coding, then use the core's row clip.
RstRead* run_list_rows(RstRead* source, uint32_t y, uint32_t height, const char* text, bool one_bit) {
    RstCreateGuard guard(source);
    if (!source) {
        rst_report(RST_ERROR_ARGUMENT, text);
        return nullptr;
    }
    const RstHeader h(source);
    const bool suits = one_bit ? h.encode_type == RST_ENCODE_RUN_LIST && h.bits_per_sample == 1 && h.samples_per_pixel == 1
                               : h.encode_type == RST_ENCODE_LABELED_RUN_LIST;
    if (!suits) {
        rst_report(RST_ERROR_UNSUITABLE, text);
        return nullptr;
    }
    RstRead* result = RstClipHeight::create(source, y, height);
    if (result) guard.disarm();
    return result;
}

}  // namespace

RstRead* RstClipHeightRLE::create(RstRead* source, uint32_t y, uint32_t height) {
    return run_list_rows(source, y, height, "RstClipHeightRLE::create()", true);
}

RstRead* RstClipHeightRLEN::create(RstRead* source, uint32_t y, uint32_t height) {
    return run_list_rows(source, y, height, "RstClipHeightRLEN::create()", false);
}

RstRead* RstAlignXRLE::create(std::vector<RstRead*>* sources) {
    const char* text = "RstAlignXRLE::create()";
    if (!sources || sources->empty()) {
        rst_report(RST_ERROR_ARGUMENT, text);
        return nullptr;
    }
    if (sources->size() == 1) return (*sources)[0];
    RstCreateGuard guard(*sources);
    RstRead* first = (*sources)[0];
    if (!first) {
        rst_report(RST_ERROR_ARGUMENT, text);
        return nullptr;
    }
    RstHeader h1(first);
    if (h1.bits_per_sample != 1 || h1.samples_per_pixel != 1 || h1.encode_type != RST_ENCODE_RUN_LIST) {
        rst_report(RST_ERROR_UNSUITABLE, text);
        return nullptr;
    }
    uint64_t total = 0;
    for (RstRead* s : *sources) {
        if (!s) {
            rst_report(RST_ERROR_ARGUMENT, text);
            return nullptr;
        }
        RstHeader h(s);
        if (h.height != h1.height || h.bits_per_sample != 1 || h.samples_per_pixel != 1 ||
            h.color_type != h1.color_type || h.component_kind != h1.component_kind || h.encode_type != h1.encode_type) {
            rst_report(RST_ERROR_UNSUITABLE, text);
            return nullptr;
        }
        total += h.width;
    }
    // The joined width must stay a width the run lists can hold.
    if (total > 0x7FFFFFFE) {
        rst_report(RST_ERROR_ARGUMENT, text);
        return nullptr;
    }
    return rst_create_end(new (std::nothrow) RstAlignXRLE(*sources), guard);
}

bool RstAlignXRLE::initiate() {
    for (size_t i = 0; i < inputs().size(); ++i) buffer_size_ = std::max(buffer_size_, input(i)->read_size());
    buffer_size_ = std::max(buffer_size_, 8);
    buffer_.reset(new (std::nothrow) unsigned char[static_cast<size_t>(buffer_size_)]);
    if (!buffer_) {
        rst_report(RST_ERROR_MEMORY, "RstAlignXRLE::initiate()");
        return false;
    }
    line_size_ = rst_run_buffer_size(total_width_);
    return true;
}

int RstAlignXRLE::read(unsigned char* line) {
    RstRLELineEx joined(line, 0, 0);
    joined.terminate();
    for (size_t i = 0; i < inputs().size(); ++i) {
        int n = input(i)->read(buffer_.get());
        if (n <= 0) return 0;
        int32_t width = static_cast<int32_t>(RstHeader(input(i)).width);
        // append trusts its lists: take the source's runs through the bounded cursor, cut to
        // the source's width and in order, before joining.
        RstRunCursor in(buffer_.get(), std::min(n, buffer_size_));
        RstRunOut clean(buffer_.get(), buffer_size_);
        int32_t last_end = -2;
        for (; !in.at_end(); in.advance()) {
            int32_t s = std::max(in.start_, last_end + 1), e = std::min(in.end_, width - 1);
            if (s > e) continue;
            if (clean.count() > 0 && s == last_end + 1) clean.extend_last(e);
            else clean.put(s, e);
            last_end = e;
        }
        clean.finish();
        RstRLELineEx part(buffer_.get(), width, 0);
        joined.append(part);
    }
    return joined.length_;
}
