// Linear interpolation: the centre table, the margined width read and the two-line height read.
#include "RstScaleLI.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>
#include <utility>

#include "RstContext.h"
#include "RstCreateGuard.h"
#include "RstGeometrySize.h"
#include "RstStatus.h"

RstRead* RstScaleLI::create(RstRead* source, int32_t width, uint32_t height) {
    RstCreateGuard guard(source);
    if (!source || width == 0 || height == 0) {
        rst_report(RST_ERROR_ARGUMENT, "RstScaleLI::create()");
        return nullptr;
    }
    const RstHeader h(source);
    return rst_scale_chain<RstScaleWidthLI, RstScaleHeightLI>(source, h.height, width, height, guard);
}

RstScaleWidthLI::RstScaleWidthLI(RstRead* source, int32_t width, int bytes)
    : RstScaleWidth(source, width), requested_(width), bytes_(bytes) {
    const RstHeader h(source);
    // Sixteen bytes past the right margin pixel, which the vector kernels read (and never use).
    line_ = rst_geometry_alloc(uint64_t(std::max(source_line_bytes_, h.line_size())) + 2 * uint64_t(bytes) + 16, true);
    if (!line_) rst_report(RST_ERROR_MEMORY, "RstScaleWidthLI::RstScaleWidthLI()");
}

bool RstScaleWidthLI::make_table(uint32_t source_width, int32_t width, int bytes, std::vector<int64_t>& table) {
    try {
        table.resize(size_t(rst_scale_magnitude(width)));
    } catch (const std::bad_alloc&) {
        rst_report(RST_ERROR_MEMORY, "RstScaleWidthLI::make_table()");
        return false;
    }
    const int64_t right = int64_t(source_width) * 4096;
    const int64_t step = right / width;
    int64_t p = step / 2 + 2048 + (width < 0 ? right : 0);
    for (int64_t& e : table) {
        e = bytes > 1 ? (p >> 12) * bytes * 4096 + (p & 4095) : p;
        p += step;
    }
    return true;
}

bool RstScaleWidthLI::initiate() {
    if (!line_ || !make_table(source_width_, requested_, bytes_, table_)) return false;
    try {
        taps_.resize(table_.size());
    } catch (const std::bad_alloc&) {
        rst_report(RST_ERROR_MEMORY, "RstScaleWidthLI::initiate()");
        return false;
    }
    // Offsets within a line of fewer than 2^19 pixels of four bytes fit 32 bits.
    halves_ = true;
    for (size_t i = 0; i < table_.size(); ++i) {
        const uint32_t offset = uint32_t(table_[i] >> 12), f = uint32_t(table_[i] & 4095);
        taps_[i] = {offset, rst_linear_weights(f)};
        halves_ = halves_ && f == 2048 && offset == uint32_t(bytes_) * uint32_t(2 * i + 1);
    }
    halves_ = halves_ && (bytes_ == 1 || bytes_ == 3);
    kernels_ = &rst_linear_kernels();
    return true;
}

bool RstScaleWidthLI::fetch() {
    unsigned char* buf = line_.get();
    if (first_input()->read(buf + bytes_) != source_line_bytes_) return false;
    const size_t b = size_t(bytes_), last = size_t(source_width_) * b;
    std::memcpy(buf, buf + b, b);
    std::memcpy(buf + last + b, buf + last, b);
    return true;
}

RstRead* RstScaleWidthLI::create(RstRead* source, int32_t width) {
    static const char kText[] = "RstScaleWidthLI::create()";
    RstCreateGuard guard(source);
    RstRead* done;
    auto raw8 = [](const RstHeader& h) { return rst_scale_raw8_status(h, 0, true); };
    if (!rst_scale_open(source, width, RstScaleSame::kNone, raw8, kText, guard, done)) return done;
    const RstHeader h(source);
    RstRead* leaf = nullptr;
    switch (h.samples_per_pixel) {
    case 1: leaf = RstScaleWidthLI8::create(source, width); break;
    case 3: leaf = RstScaleWidthLI24::create(source, width); break;
    case 4: leaf = RstScaleWidthLI32::create(source, width); break;
    default: rst_report(RST_ERROR_UNSUITABLE, kText); return nullptr;
    }
    if (leaf == source) {
        guard.disarm();
        return source;
    }
    return rst_scale_finish(leaf, guard);
}

template <int Bytes>
RstRead* RstScaleWidthLILeaf<Bytes>::create(RstRead* source, int32_t width) {
    static const std::string text = "RstScaleWidthLI" + std::to_string(Bytes * 8) + "::create()";
    RstCreateGuard guard(source);
    RstRead* done;
    auto raw8 = [](const RstHeader& h) { return rst_scale_raw8_status(h, Bytes, Bytes == 1); };
    if (!rst_scale_open(source, width, RstScaleSame::kWidth, raw8, text.c_str(), guard, done)) return done;
    const RstHeader h(source);
    if (!rst_scale_extents_fit(h.width, rst_scale_magnitude(width), text.c_str())) return nullptr;
    return rst_create_end(new (std::nothrow) RstScaleWidthLILeaf(source, width), guard);
}

template <int Bytes>
int RstScaleWidthLILeaf<Bytes>::read(unsigned char* line) {
    if (!fetch()) return 0;
    const unsigned char* buf = line_.get();
    const size_t n = output_width_;
    if (halves_) {
        (Bytes == 1 ? kernels_->halve1 : kernels_->halve3)(buf + Bytes, n, line);
    } else {
        const auto kernel = Bytes == 1 ? kernels_->width1 : Bytes == 3 ? kernels_->width3 : kernels_->width4;
        kernel(buf, taps_.data(), n, line);
    }
    return output_line_bytes_;
}

template class RstScaleWidthLILeaf<1>;
template class RstScaleWidthLILeaf<3>;
template class RstScaleWidthLILeaf<4>;

RstScaleHeightLI::RstScaleHeightLI(RstRead* source, uint32_t height) : RstScaleHeight(source, height) {
    upper_ = rst_geometry_alloc(uint64_t(std::max(line_bytes_, 0)), true);
    lower_ = rst_geometry_alloc(uint64_t(std::max(line_bytes_, 0)), true);
    if (!upper_ || !lower_) {
        rst_report(RST_ERROR_MEMORY, "RstScaleHeightLI::RstScaleHeightLI()");
        return;
    }
    init_step();
}

bool RstScaleHeightLI::fetch(unsigned char* into) {
    if (first_input()->read(into) != line_bytes_) return false;
    ++consumed_;
    return true;
}

void RstScaleHeightLI::init_step() {
    consumed_ = 1;
    first_ok_ = fetch(lower_.get());
    consumed_ = 2;
    step_ = int32_t(uint64_t(source_height_) * 4096 / output_height_);
    position_ = step_ / 2 + 2048;
}

RstRead* RstScaleHeightLI::create(RstRead* source, uint32_t height) {
    static const char kText[] = "RstScaleHeightLI::create()";
    RstCreateGuard guard(source);
    RstRead* done;
    auto raw8 = [](const RstHeader& h) { return rst_scale_raw8_status(h, 0, true); };
    if (!rst_scale_open(source, height, RstScaleSame::kHeight, raw8, kText, guard, done)) return done;
    const RstHeader h(source);
    if (!rst_scale_extents_fit(h.height, height, kText)) return nullptr;
    return rst_create_end(new (std::nothrow) RstScaleHeightLI(source, height), guard);
}

int RstScaleHeightLI::read(unsigned char* line) {
    if (++produced_ > output_height_ || !first_ok_) return 0;
    const size_t bytes = size_t(line_bytes_);
    const uint32_t s = uint32_t(position_ >> 12);
    // Above the centre of line 0, or at or below that of the last line: the edge line repeats.
    if (position_ < 4096 || s >= source_height_) {
        std::memcpy(line, lower_.get(), bytes);
    } else {
        const int64_t d = int64_t(s) - int64_t(consumed_);
        if (d == -1) {
            std::swap(upper_, lower_);
            if (!fetch(lower_.get())) return 0;
        } else if (d >= 0) {
            RstRead* src = first_input();
            if (d > 0) consumed_ += uint32_t(std::max(src->skip(int(d)), 0));
            if (!fetch(upper_.get()) || !fetch(lower_.get())) return 0;
        }
        kernels_->blend(upper_.get(), lower_.get(), uint32_t(position_ & 4095), bytes, line);
    }
    position_ += step_;
    return line_bytes_;
}
