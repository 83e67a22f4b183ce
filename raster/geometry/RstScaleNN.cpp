// Nearest-neighbour scaling: the front end, the index table and the width reads, and the line
// repetition and dropping of the 0D height stages.
#include "RstScaleNN.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>

#include "RstContext.h"
#include "RstCreateGuard.h"
#include "RstGeometrySize.h"
#include "RstHeader.h"
#include "RstScaleRLENN.h"
#include "RstStatus.h"

namespace {

RstRead* finish(RstRead* stage, RstCreateGuard& guard) { return stage ? rst_create_end(stage, guard) : nullptr; }

bool line_coding(int encode) {
    return encode == RST_ENCODE_RAW || encode == RST_ENCODE_RUN_LIST || encode == RST_ENCODE_LABELED_RUN_LIST;
}

}  // namespace

RstRead* RstScaleNN::create(RstRead* source, int32_t width, uint32_t height) {
    static const char kText[] = "RstScaleNN::create()";
    RstCreateGuard guard(source);
    if (!source || width == 0 || height == 0) {
        rst_report(RST_ERROR_ARGUMENT, kText);
        return nullptr;
    }
    const RstHeader h(source);
    if (h.encode_type == RST_ENCODE_RUN_LIST) {
        RstRead* runs = RstScaleRLENN::create(source, width, height);
        if (runs == source) guard.disarm();
        return runs == source ? source : finish(runs, guard);
    }
    if (h.encode_type != RST_ENCODE_RAW) {
        rst_report(RST_ERROR_UNSUITABLE, kText);
        return nullptr;
    }
    RstRead* last;
    // The width stage works on the smaller number of lines.
    if (height < h.height) {
        RstRead* rows = RstScaleHeight0D::create(source, height, 0);
        last = rows ? RstScaleWidthNN::create(rows, width) : nullptr;
    } else {
        RstRead* columns = RstScaleWidthNN::create(source, width);
        last = columns ? RstScaleHeight0D::create(columns, height, 0) : nullptr;
    }
    return finish(last, guard);
}

RstScaleWidthNN::RstScaleWidthNN(RstRead* source, int32_t width, uint32_t pixel_bytes)
    : RstScaleWidth(source, width) {
    const uint32_t n = output_width_;
    const RstHeader h(source);
    table_.reset(new (std::nothrow) uint32_t[n ? n : 1]);
    // A source whose read_size is below its packed line still gets a whole line's room.
    line_ = rst_geometry_alloc(uint64_t(std::max(source_line_bytes_, h.line_size())), true);
    if (!table_ || !line_) {
        rst_report(RST_ERROR_MEMORY, "RstScaleWidthNN::RstScaleWidthNN()");
        return;
    }
    // Truncated 12-fraction-bit steps: output pixel i takes the source pixel under its centre,
    // from the right end when mirrored. 64 bits hold S × 4096 for every width.
    const int64_t s = int64_t(source_width_) * 4096;
    const int64_t step = s / width;
    int64_t p = step / 2;
    if (width < 0) p += s;
    const int64_t last = int64_t(source_width_) - 1;
    for (uint32_t i = 0; i < n; ++i, p += step) {
        const int64_t index = std::clamp<int64_t>(p >> 12, 0, std::max<int64_t>(last, 0));
        table_[i] = uint32_t(pixel_bytes ? index * pixel_bytes : index);
    }
}

bool RstScaleWidthNN::initiate() { return table_ && line_; }

bool RstScaleWidthNN::fetch() { return first_input()->read(line_.get()) == source_line_bytes_; }

RstRead* RstScaleWidthNN::create(RstRead* source, int32_t width) {
    static const char kText[] = "RstScaleWidthNN::create()";
    RstCreateGuard guard(source);
    RstRead* done;
    // Each format's leaf is chosen below, the rest refused there.
    auto any = [](const RstHeader&) { return 0; };
    if (!rst_scale_open(source, width, RstScaleSame::kNone, any, kText, guard, done)) return done;
    const RstHeader h(source);
    RstRead* result = nullptr;
    if (h.encode_type == RST_ENCODE_RAW && h.bits_per_sample == 1 && h.samples_per_pixel == 1)
        result = RstScaleWidthNN1::create(source, width);
    else if (h.encode_type == RST_ENCODE_RAW && h.bits_per_sample == 8 && h.samples_per_pixel == 1)
        result = RstScaleWidthNN8::create(source, width);
    else if (h.encode_type == RST_ENCODE_RAW && h.bits_per_sample == 8 && h.samples_per_pixel == 3)
        result = RstScaleWidthNN24::create(source, width);
    else if (h.encode_type == RST_ENCODE_RAW && h.bits_per_sample == 8 && h.samples_per_pixel == 4)
        result = RstScaleWidthNN32::create(source, width);
    else {
        rst_report(RST_ERROR_UNSUITABLE, kText);
        return nullptr;
    }
    return finish(result, guard);
}

template <int PixelBits>
RstRead* RstScaleWidthNNLeaf<PixelBits>::create(RstRead* source, int32_t width) {
    static const std::string text = "RstScaleWidthNN" + std::to_string(PixelBits) + "::create()";
    RstCreateGuard guard(source);
    RstRead* done;
    auto pixels = [](const RstHeader& h) {
        const bool fits = h.encode_type == RST_ENCODE_RAW && h.bits_per_sample == (PixelBits == 1 ? 1 : 8) &&
                          h.samples_per_pixel == (PixelBits == 1 ? 1 : PixelBits / 8);
        return fits ? 0 : int(RST_ERROR_UNSUITABLE);
    };
    if (!rst_scale_open(source, width, RstScaleSame::kWidth, pixels, text.c_str(), guard, done)) return done;
    if (!rst_scale_extents_fit(RstHeader(source).width, rst_scale_magnitude(width), text.c_str())) return nullptr;
    return rst_create_end(new (std::nothrow) RstScaleWidthNNLeaf(source, width), guard);
}

template <int PixelBits>
int RstScaleWidthNNLeaf<PixelBits>::read(unsigned char* line) {
    if (!fetch()) return 0;
    const unsigned char* src = line_.get();
    const uint32_t* table = table_.get();
    const uint32_t n = output_width_;
    if constexpr (PixelBits == 1) {
        uint32_t i = 0;
        for (uint32_t byte = 0; i < n; ++byte) {
            unsigned v = 0;
            // Eight pixels to a byte; past the width the bits stay 0.
            for (unsigned bit = 0; bit < 8; ++bit, ++i) {
                v <<= 1;
                if (i < n) v |= (src[table[i] >> 3] >> (7 - (table[i] & 7))) & 1u;
            }
            line[byte] = static_cast<unsigned char>(v);
        }
    } else if constexpr (PixelBits == 8) {
        for (uint32_t i = 0; i < n; ++i) line[i] = src[table[i]];
    } else {
        constexpr uint32_t pb = PixelBits / 8;
        for (uint32_t i = 0; i < n; ++i) std::memcpy(line + uint64_t(i) * pb, src + table[i], pb);
    }
    return output_line_bytes_;
}

template class RstScaleWidthNNLeaf<1>;
template class RstScaleWidthNNLeaf<8>;
template class RstScaleWidthNNLeaf<24>;
template class RstScaleWidthNNLeaf<32>;

RstScaleHeight0D::RstScaleHeight0D(RstRead* source, uint32_t height, int32_t top_aligned)
    : RstScaleHeight(source, height), top_aligned_(top_aligned) {
    init_step();
}

void RstScaleHeight0D::init_step() {
    // The creates keep both heights below 2^19, so the step and every position fit in int32.
    step_ = int32_t(uint64_t(source_height_) * 4096 / output_height_);
    position_ = top_aligned_ ? 0 : step_ / 2;
}

int RstScaleHeight0D::skip(int count) {
    if (count <= 0) return 0;
    for (int i = 0; i < count; ++i) {
        if (++produced_ > output_height_) return i;
        position_ += step_;
    }
    return count;
}

RstRead* RstScaleHeight0D::create(RstRead* source, uint32_t height, int32_t top_aligned) {
    static const char kText[] = "RstScaleHeight0D::create()";
    RstCreateGuard guard(source);
    if (!source || height == 0) {
        rst_report(RST_ERROR_ARGUMENT, kText);
        return nullptr;
    }
    const RstHeader h(source);
    if (!line_coding(h.encode_type)) {
        rst_report(RST_ERROR_UNSUITABLE, kText);
        return nullptr;
    }
    if (height == h.height) {
        guard.disarm();
        return source;
    }
    RstRead* result = height > h.height ? RstScaleHeight0DE::create(source, height, top_aligned)
                                        : RstScaleHeight0DR::create(source, height, top_aligned);
    return finish(result, guard);
}

namespace {

// The checks shared by both 0D creates; enlarge tells which way the height must go.
bool height_request_suits(RstRead* source, uint32_t height, bool enlarge, const char* text) {
    if (!source || height == 0) {
        rst_report(RST_ERROR_ARGUMENT, text);
        return false;
    }
    const RstHeader h(source);
    if (enlarge ? height <= h.height : height >= h.height) {
        rst_report(RST_ERROR_ARGUMENT, text);
        return false;
    }
    if (!line_coding(h.encode_type)) {
        rst_report(RST_ERROR_UNSUITABLE, text);
        return false;
    }
    return rst_scale_extents_fit(h.height, height, text);
}

}  // namespace

RstRead* RstScaleHeight0DE::create(RstRead* source, uint32_t height, int32_t top_aligned) {
    RstCreateGuard guard(source);
    if (!height_request_suits(source, height, true, "RstScaleHeight0DE::create()")) return nullptr;
    return rst_create_end(new (std::nothrow) RstScaleHeight0DE(source, height, top_aligned), guard);
}

bool RstScaleHeight0DE::initiate() {
    saved_ = rst_geometry_alloc(uint64_t(std::max(read_size(), 0)), false);
    if (!saved_) {
        rst_report(RST_ERROR_MEMORY, "RstScaleHeight0DE::initiate()");
        return false;
    }
    return true;
}

int RstScaleHeight0DE::read(unsigned char* line) {
    if (++produced_ > output_height_) return 0;
    const uint32_t s = uint32_t(position_ >> 12);
    if (s < consumed_) {
        std::memcpy(line, saved_.get(), size_t(saved_length_));
    } else {
        RstRead* src = first_input();
        if (s > consumed_) consumed_ += uint32_t(std::max(src->skip(int(s - consumed_)), 0));
        // A source that writes more than its read_size is cut there; the caller's buffer and
        // the saved line both hold read_size bytes.
        saved_length_ = std::clamp(src->read(line), 0, line_bytes_);
        if (saved_length_ == 0) return 0;
        ++consumed_;
        // Kept only when the next output line needs this source line too.
        if (uint32_t((position_ + step_) >> 12) < consumed_) std::memcpy(saved_.get(), line, size_t(saved_length_));
    }
    position_ += step_;
    return saved_length_;
}

RstRead* RstScaleHeight0DR::create(RstRead* source, uint32_t height, int32_t top_aligned) {
    RstCreateGuard guard(source);
    if (!height_request_suits(source, height, false, "RstScaleHeight0DR::create()")) return nullptr;
    return rst_create_end(new (std::nothrow) RstScaleHeight0DR(source, height, top_aligned), guard);
}

int RstScaleHeight0DR::read(unsigned char* line) {
    if (++produced_ > output_height_) return 0;
    RstRead* src = first_input();
    const uint32_t s = uint32_t(position_ >> 12);
    if (s > consumed_) consumed_ += uint32_t(std::max(src->skip(int(s - consumed_)), 0));
    const int n = src->read(line);
    if (n > 0) {
        ++consumed_;
        position_ += step_;
    }
    return std::max(n, 0);
}
