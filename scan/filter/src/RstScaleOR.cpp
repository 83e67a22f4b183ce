// The OR and AND reductions of packed lines and their front ends.
#include "RstScaleOR.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <new>

#include "RstContext.h"
#include "RstCreateGuard.h"
#include "RstGeometrySize.h"
#include "RstHeader.h"
#include "RstScaleNN.h"
#include "RstScaleRLEOR.h"
#include "RstStatus.h"

namespace {

bool one_bit_raw(const RstHeader& h) {
    return h.bits_per_sample == 1 && h.samples_per_pixel == 1 && h.encode_type == RST_ENCODE_RAW;
}

// The bits of byte x / 8 from pixel x on, and those up to pixel x included.
unsigned char from_bit(int32_t x) { return static_cast<unsigned char>(0xFF >> (x & 7)); }
unsigned char upto_bit(int32_t x) { return static_cast<unsigned char>(0xFF00 >> ((x & 7) + 1)); }

// Four output bits of a source byte's four pixel pairs, first pair highest.
template <class Rule>
std::array<unsigned char, 256> pair_table() {
    std::array<unsigned char, 256> t{};
    for (int b = 0; b < 256; ++b)
        for (int pair = 0; pair < 4; ++pair) {
            const unsigned char both = Rule::combine((b >> (7 - 2 * pair)) & 1, (b >> (6 - 2 * pair)) & 1);
            if (both) t[size_t(b)] |= static_cast<unsigned char>(8 >> pair);
        }
    return t;
}

}  // namespace

// Whole bytes are tested at once: the OR reduction of a page is mostly windows of white.
bool RstLogicOr::window(const unsigned char* line, int32_t from, int32_t to) {
    int32_t first = from >> 3;
    const int32_t last = (to - 1) >> 3;
    if (first == last) return line[first] & from_bit(from) & upto_bit(to - 1);
    if (line[first] & from_bit(from)) return true;
    for (++first; first < last; ++first)
        if (line[first]) return true;
    return line[last] & upto_bit(to - 1);
}

bool RstLogicAnd::window(const unsigned char* line, int32_t from, int32_t to) {
    int32_t first = from >> 3;
    const int32_t last = (to - 1) >> 3;
    if (first == last) {
        const unsigned char m = from_bit(from) & upto_bit(to - 1);
        return (line[first] & m) == m;
    }
    if ((line[first] & from_bit(from)) != from_bit(from)) return false;
    for (++first; first < last; ++first)
        if (line[first] != 0xFF) return false;
    return (line[last] & upto_bit(to - 1)) == upto_bit(to - 1);
}

bool rst_logic_neutral(const unsigned char* line, int32_t first, int32_t last, unsigned char neutral) {
    for (int32_t b = first; b <= last; ++b)
        if (line[b] != neutral) return false;
    return true;
}

template <class Rule>
RstRead* RstScaleLogic<Rule>::create(RstRead* source, int32_t width, uint32_t height) {
    RstCreateGuard guard(source);
    if (!source || width == 0 || height == 0) {
        rst_report(RST_ERROR_ARGUMENT, Rule::kFront);
        return nullptr;
    }
    const RstHeader h(source);
    if (h.encode_type == RST_ENCODE_RUN_LIST) {
        RstRead* runs = RstScaleRLELogic<Rule>::create(source, width, height);
        if (runs == source) {
            guard.disarm();
            return source;
        }
        return rst_scale_finish(runs, guard);
    }
    if (h.encode_type != RST_ENCODE_RAW) {
        rst_report(RST_ERROR_UNSUITABLE, Rule::kFront);
        return nullptr;
    }
    return rst_scale_chain<RstScaleWidthLogic<Rule>, RstScaleHeightLogic<Rule>>(source, h.height, width, height, guard);
}

template <class Rule>
RstRead* RstScaleWidthLogic<Rule>::create(RstRead* source, int32_t width) {
    RstCreateGuard guard(source);
    if (!source || width == 0) {
        rst_report(RST_ERROR_ARGUMENT, Rule::kWidth);
        return nullptr;
    }
    const RstHeader h(source);
    if (int64_t(width) == int64_t(h.width)) {
        guard.disarm();
        return source;
    }
    if (!one_bit_raw(h)) {
        rst_report(RST_ERROR_UNSUITABLE, Rule::kWidth);
        return nullptr;
    }
    const uint64_t n = rst_scale_magnitude(width);
    if (h.width < n) return rst_scale_finish(RstScaleWidthNN::create(source, width), guard);
    if (!rst_scale_extents_fit(h.width, n, Rule::kWidth)) return nullptr;
    return rst_create_end(new (std::nothrow) RstScaleWidthLogic(source, width), guard);
}

template <class Rule>
RstScaleWidthLogic<Rule>::RstScaleWidthLogic(RstRead* source, int32_t width)
    : RstScaleWidth(source, width), width_(width) {
    const uint32_t n = output_width_;
    table_.reset(new (std::nothrow) int32_t[size_t(n) + 1]);
    // A source whose read_size is below its packed line still gets a whole line's room.
    line_ = rst_geometry_alloc(uint64_t(std::max(source_line_bytes_, RstHeader(source).line_size())), true);
    if (!table_ || !line_) {
        rst_report(RST_ERROR_MEMORY, Rule::kWidthNew);
        return;
    }
    // Edges to the nearest source boundary; a mirrored table runs from the right end down.
    const int32_t e = int32_t((int64_t(source_width_) * 4096) / width);
    int32_t f = 2048 + (width <= 0 ? int32_t(source_width_) * 4096 : 0);
    for (uint32_t i = 0; i <= n; ++i, f += e) table_[i] = f >> 12;
    halving_ = width > 0 && uint64_t(source_width_) == 2 * uint64_t(n);
}

template <class Rule>
int RstScaleWidthLogic<Rule>::read(unsigned char* line) {
    if (first_input()->read(line_.get()) != source_line_bytes_) return 0;
    const int32_t* t = table_.get();
    const unsigned char* in = line_.get();
    if (halving_) {
        // Every window a pair of pixels: a source byte gives four output bits.
        static const std::array<unsigned char, 256> pairs = pair_table<Rule>();
        const uint32_t whole = output_width_ / 8;
        for (uint32_t k = 0; k < whole; ++k)
            line[k] = static_cast<unsigned char>(pairs[in[2 * k]] << 4 | pairs[in[2 * k + 1]]);
        if (output_width_ % 8) {
            const uint32_t rest = output_width_ % 8;  // 2 x rest source pixels, in one or two bytes
            unsigned char out = static_cast<unsigned char>(pairs[in[2 * whole]] << 4);
            if (rest > 4) out |= pairs[in[2 * whole + 1]];
            line[whole] = static_cast<unsigned char>(out & (0xFF00 >> rest));
        }
        return output_line_bytes_;
    }
    const bool mirrored = width_ <= 0;
    const unsigned char settled = Rule::kEmpty ? 0xFF : 0x00;  // the byte that decides nothing
    for (uint32_t first = 0; first < output_width_; first += 8) {
        const uint32_t last = std::min(first + 8, output_width_);
        // Pages are mostly paper: when every source byte under eight output pixels is the
        // neutral byte, so are the eight.
        const int32_t lo = mirrored ? t[last] : t[first], hi = mirrored ? t[first] : t[last];
        if (lo < hi && rst_logic_neutral(in, lo >> 3, (hi - 1) >> 3, settled)) {
            line[first >> 3] = static_cast<unsigned char>(settled & (0xFF00 >> (last - first)));
            continue;
        }
        unsigned char out = 0;
        for (uint32_t i = first; i < last; ++i) {
            const int32_t from = mirrored ? t[i + 1] : t[i];
            const int32_t to = mirrored ? t[i] : t[i + 1];
            const bool set = from < to ? Rule::window(in, from, to) : Rule::kEmpty;
            if (set) out |= static_cast<unsigned char>(0x80 >> (i & 7));
        }
        line[first >> 3] = out;
    }
    return output_line_bytes_;
}

template <class Rule>
RstRead* RstScaleHeightLogic<Rule>::create(RstRead* source, uint32_t height) {
    RstCreateGuard guard(source);
    if (!source || height == 0) {
        rst_report(RST_ERROR_ARGUMENT, Rule::kHeight);
        return nullptr;
    }
    const RstHeader h(source);
    if (height == h.height) {
        guard.disarm();
        return source;
    }
    if (!one_bit_raw(h)) {
        rst_report(RST_ERROR_UNSUITABLE, Rule::kHeight);
        return nullptr;
    }
    if (h.height < height) return rst_scale_finish(RstScaleHeight0D::create(source, height, 0), guard);
    if (!rst_scale_extents_fit(h.height, height, Rule::kHeight)) return nullptr;
    return rst_create_end(new (std::nothrow) RstScaleHeightLogic(source, height), guard);
}

template <class Rule>
RstScaleHeightLogic<Rule>::RstScaleHeightLogic(RstRead* source, uint32_t height) : RstScaleHeight(source, height) {
    line_ = rst_geometry_alloc(uint64_t(std::max(line_bytes_, RstHeader(source).line_size())), true);
    if (!line_) {
        rst_report(RST_ERROR_MEMORY, Rule::kHeightNew);
        return;
    }
    init_step();
}

template <class Rule>
void RstScaleHeightLogic<Rule>::init_step() {
    step_ = int32_t((uint64_t(source_height_) * 4096) / output_height_);
    position_ = 0;
}

template <class Rule>
int RstScaleHeightLogic<Rule>::read(unsigned char* line) {
    if (++produced_ > output_height_) return 0;
    RstRead* source = first_input();
    if (source->read(line) != line_bytes_) return end_image();
    ++consumed_;
    const uint32_t end = uint32_t((int64_t(position_) + step_ + 2048) >> 12);
    unsigned char* other = line_.get();
    while (consumed_ < end) {
        if (source->read(other) != line_bytes_) return end_image();
        ++consumed_;
        for (int32_t k = 0; k < line_bytes_; ++k) line[k] = Rule::combine(line[k], other[k]);
    }
    position_ += step_;
    return line_bytes_;
}

template struct RstScaleLogic<RstLogicOr>;
template struct RstScaleLogic<RstLogicAnd>;
template class RstScaleWidthLogic<RstLogicOr>;
template class RstScaleWidthLogic<RstLogicAnd>;
template class RstScaleHeightLogic<RstLogicOr>;
template class RstScaleHeightLogic<RstLogicAnd>;
