// Nearest-neighbour scaling: the front end, the index table and the width reads, and the line
// repetition and dropping of the 0D height stages.
#include "RstScaleNN.h"

#include <algorithm>
#include <cstring>
#include <map>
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
    // A source whose read_size is below its packed line still gets a whole line's room, and a
    // byte more that the byte plan may read past it (and never use).
    line_ = rst_geometry_alloc(uint64_t(std::max(source_line_bytes_, h.line_size())) + 1, true);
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
    if (pixel_bytes == 0 && !plan_bytes()) {
        byte_at_.clear();
        kind_at_.clear();
        kinds_.clear();
    }
}

bool RstScaleWidthNN::plan_bytes() {
    // Enough kinds for any ratio whose pattern repeats within 64 output bytes; others take the
    // pixel loop.
    constexpr size_t kMostKinds = 64;
    const uint32_t n = output_width_;
    const uint32_t bytes = (n + 7) / 8;
    std::map<uint64_t, uint32_t> known;
    try {
        byte_at_.resize(bytes);
        kind_at_.resize(bytes);
        for (uint32_t k = 0; k < bytes; ++k) {
            const uint32_t first = 8 * k, count = std::min<uint32_t>(8, n - first);
            uint32_t low = table_[first];
            for (uint32_t j = 1; j < count; ++j) low = std::min(low, table_[first + j]);
            const uint32_t at = low >> 3;
            // Each pixel's place in the two bytes (0-15), 0xFF for none: the kind's key.
            uint64_t key = ~uint64_t(0);
            for (uint32_t j = 0; j < count; ++j) {
                const uint32_t place = table_[first + j] - 8 * at;
                if (place >= 16) return false;
                key = (key & ~(uint64_t(0xFF) << (8 * j))) | uint64_t(place) << (8 * j);
            }
            auto [it, fresh] = known.emplace(key, uint32_t(kinds_.size()));
            if (fresh) {
                if (known.size() > kMostKinds) return false;
                kinds_.resize(kinds_.size() + 512, 0);
                unsigned char* t = kinds_.data() + it->second;
                for (unsigned v = 0; v < 256; ++v)
                    for (uint32_t j = 0; j < count; ++j) {
                        const uint32_t place = uint32_t(key >> (8 * j)) & 0xFF;
                        const unsigned bit = 1u << (7 - j);
                        if (place < 8 && ((v >> (7 - place)) & 1)) t[v] |= static_cast<unsigned char>(bit);
                        if (place >= 8 && ((v >> (15 - place)) & 1)) t[256 + v] |= static_cast<unsigned char>(bit);
                    }
            }
            byte_at_[k] = at;
            kind_at_[k] = it->second;
        }
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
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
        if (!byte_at_.empty()) {
            const unsigned char* kinds = kinds_.data();
            for (size_t k = 0; k < byte_at_.size(); ++k) {
                const unsigned char* t = kinds + kind_at_[k];
                const unsigned char* s = src + byte_at_[k];
                line[k] = static_cast<unsigned char>(t[s[0]] | t[256 + s[1]]);
            }
            return output_line_bytes_;
        }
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
