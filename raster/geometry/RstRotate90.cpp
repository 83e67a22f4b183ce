// RstRotate90: the front end, the plain form's whole-image initiate, and its line assembly.
#include "RstRotate90.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>

#include "RstBitTranspose.h"
#include "RstContext.h"
#include "RstCreateGuard.h"
#include "RstGeometrySize.h"
#include "RstQuarterKernels.h"
#include "RstRotate90Block.h"
#include "RstRotate90RLE.h"
#include "RstStatus.h"

namespace {

// Output columns gathered per batch: whole cache lines from every stored line (one of one-byte
// pixels, three of three-byte), so each pass over the stored lines reads its bytes once, and
// eight bytes (64 pixels) of a 1-bit line.
constexpr uint32_t kByteBatch = 64;
constexpr uint32_t kBitBatch = 64;
// Stored lines handed to the gather kernel at a time: a 16 × 16 block of one-byte pixels.
constexpr uint32_t kRowGroup = 16;

constexpr std::array<unsigned char, 256> kReversed = [] {
    std::array<unsigned char, 256> t{};
    for (int v = 0; v < 256; ++v) {
        int r = 0;
        for (int k = 0; k < 8; ++k)
            if (v & (1 << k)) r |= 0x80 >> k;
        t[size_t(v)] = static_cast<unsigned char>(r);
    }
    return t;
}();

const char* depth_name(int pixel_bits) {
    switch (pixel_bits) {
    case 1: return "RstRotate90_1";
    case 8: return "RstRotate90_8";
    case 24: return "RstRotate90_24";
    default: return "RstRotate90_32";
    }
}

// A stage a create has made, through the end of the create protocol; none stays none (its
// create has reported).
RstRead* finish(RstRead* stage, RstCreateGuard& guard) { return stage ? rst_create_end(stage, guard) : nullptr; }

}  // namespace

int32_t RstRotate90::normalize(int32_t angle) {
    int32_t a = angle % 360;
    return a < 0 ? a + 360 : a;
}

RstRotate90::RstRotate90(RstRead* source, int32_t angle)
    : RstProcess(source), header_(source), angle_(angle) {
    source_width_ = header_.width;
    source_height_ = header_.height;
    source_line_bytes_ = header_.line_size();
}

RstRead* RstRotate90::create(RstRead* source, int32_t angle, bool use_block) {
    static const char kText[] = "RstRotate90::create()";
    angle = normalize(angle);
    if (!source || angle % 90 != 0) {
        rst_report(RST_ERROR_ARGUMENT, kText);
        return nullptr;
    }
    if (angle == 0) return source;
    RstCreateGuard guard(source);
    const RstHeader h(source);
    RstRead* result;
    if (h.encode_type == RST_ENCODE_RUN_LIST) {
        result = RstRotate90RLE::create(source, angle);
    } else if (use_block && ((h.bits_per_sample == 1 && RstRotate90Block::accepts(h, angle, 32)) ||
                             (h.bits_per_sample == 8 && RstRotate90Block::accepts(h, angle, 200)))) {
        result = RstRotate90Block::create(source, angle);
    } else if (h.bits_per_sample == 1 && h.samples_per_pixel == 1 && h.encode_type == RST_ENCODE_RAW) {
        result = RstRotate90_1::create(source, angle);
    } else if (h.bits_per_sample == 8 && h.samples_per_pixel == 1) {
        result = RstRotate90_8::create(source, angle);
    } else if (h.bits_per_sample == 8 && h.samples_per_pixel == 3) {
        result = RstRotate90_24::create(source, angle);
    } else if (h.bits_per_sample == 8 && h.samples_per_pixel == 4) {
        result = RstRotate90_32::create(source, angle);
    } else {
        rst_report(RST_ERROR_COMBINATION, kText);
        return nullptr;
    }
    return finish(result, guard);
}

bool RstRotate90::initiate() {
    static const char kText[] = "RstRotate90::initiate()";
    RstRead* src = first_input();
    // A source may write up to its read_size into the last line's place.
    const uint64_t slack = uint64_t(std::max(src->read_size() - source_line_bytes_, 0));
    image_ = rst_geometry_alloc(uint64_t(source_height_) * uint64_t(source_line_bytes_) + slack, false);
    if (!image_) {
        rst_report(RST_ERROR_MEMORY, kText);
        return false;
    }
    if (angle_ != 180) std::swap(header_.width, header_.height);
    const uint64_t out_bytes = (uint64_t(header_.samples_per_pixel) * uint64_t(header_.bits_per_sample) * header_.width + 7) / 8;
    if (out_bytes > uint64_t(INT32_MAX)) {
        rst_report(RST_ERROR_MEMORY, kText);
        return false;
    }
    if (angle_ != 180) {
        if (header_.bits_per_sample == 8)
            quarter_kernel_ = header_.samples_per_pixel == 1   ? rst_quarter_kernel<1>()
                              : header_.samples_per_pixel == 3 ? rst_quarter_kernel<3>()
                                                               : rst_quarter_kernel<4>();
        const uint32_t batch = header_.bits_per_sample == 1 ? kBitBatch : kByteBatch;
        batch_ = rst_geometry_alloc(uint64_t(batch) * out_bytes, false);
        if (!batch_) {
            rst_report(RST_ERROR_MEMORY, kText);
            return false;
        }
    }
    for (uint32_t i = 0; i < source_height_; ++i) {
        if (src->read(image_.get() + uint64_t(i) * uint64_t(source_line_bytes_)) != source_line_bytes_) {
            line_bytes_ = 0;
            rst_report(RST_ERROR_UNSUITABLE, kText);
            return false;
        }
    }
    line_bytes_ = static_cast<int32_t>(out_bytes);
    // The whole image is held here now; the source chain may go.
    detach_inputs();
    return true;
}

int RstRotate90::skip(int count) {
    if (count <= 0) return 0;
    const uint32_t left = header_.height > current_ ? header_.height - current_ : 0;
    const uint32_t n = std::min(uint32_t(count), left);
    current_ += n;
    return int(n);
}

template <int PixelBytes>
void RstRotate90::quarter_bytes(unsigned char* line) {
    const uint32_t c = column_of(current_);
    const uint64_t out = uint64_t(line_bytes_);
    if (c < batch_first_ || c >= batch_first_ + batch_count_) {
        batch_first_ = c - c % kByteBatch;
        batch_count_ = std::min(kByteBatch, source_width_ - batch_first_);
        const uint32_t h = source_height_;
        const uint64_t from = uint64_t(batch_first_) * PixelBytes;
        const size_t readable = size_t(uint64_t(source_line_bytes_) - from);
        // Sixteen stored lines at a time become sixteen pixels of every line of the batch.
        const unsigned char* rows[kRowGroup];
        for (uint32_t k0 = 0; k0 < h; k0 += kRowGroup) {
            const uint32_t n = std::min(kRowGroup, h - k0);
            for (uint32_t m = 0; m < n; ++m) {
                const uint32_t row = angle_ == 90 ? h - 1 - (k0 + m) : k0 + m;
                rows[m] = image_.get() + uint64_t(row) * uint64_t(source_line_bytes_) + from;
            }
            // Stored lines lie a page or more apart, beyond what the processor's own prefetch
            // follows: ask for the lines of the group after next while this one is gathered.
            const uint32_t ahead = k0 + 2 * kRowGroup;
            for (uint32_t m = 0; m < kRowGroup && ahead + m < h; ++m) {
                const uint32_t row = angle_ == 90 ? h - 1 - (ahead + m) : ahead + m;
                const unsigned char* p = image_.get() + uint64_t(row) * uint64_t(source_line_bytes_) + from;
                for (uint32_t b = 0; b < uint32_t(batch_count_) * PixelBytes; b += 64) __builtin_prefetch(p + b);
            }
            quarter_kernel_(rows, n, batch_count_, readable, batch_.get() + uint64_t(k0) * PixelBytes, size_t(out));
        }
    }
    std::memcpy(line, batch_.get() + uint64_t(c - batch_first_) * out, size_t(out));
}

void RstRotate90::quarter_bits(unsigned char* line) {
    const uint32_t c = column_of(current_);
    const uint64_t out = uint64_t(line_bytes_);
    if (c < batch_first_ || c >= batch_first_ + batch_count_) {
        batch_first_ = c - c % kBitBatch;
        batch_count_ = std::min(kBitBatch, source_width_ - batch_first_);
        const uint32_t h = source_height_;
        const uint64_t first_byte = batch_first_ / 8, bytes = (batch_count_ + 7) / 8;
        for (uint32_t k8 = 0; k8 < h; k8 += 8) {
            // Output pixels k8..k8+7 come from eight stored lines; past the height they are 0.
            const unsigned char* rows[8];
            for (uint32_t m = 0; m < 8; ++m) {
                const uint32_t k = k8 + m;
                rows[m] = k < h ? image_.get() + uint64_t(angle_ == 90 ? h - 1 - k : k) * uint64_t(source_line_bytes_) +
                                      first_byte
                                : nullptr;
            }
            for (uint64_t g = 0; g < bytes; ++g)
                rst_transpose8_scatter(rows, int64_t(g), batch_.get() + 8 * g * out + k8 / 8, int64_t(out));
        }
    }
    std::memcpy(line, batch_.get() + uint64_t(c - batch_first_) * out, size_t(out));
}

template <int PixelBytes>
void RstRotate90::half_bytes(unsigned char* line) {
    const unsigned char* src =
        image_.get() + uint64_t(source_height_ - 1 - current_) * uint64_t(source_line_bytes_);
    const uint32_t w = source_width_;
    for (uint32_t k = 0; k < w; ++k)
        std::memcpy(line + uint64_t(k) * PixelBytes, src + uint64_t(w - 1 - k) * PixelBytes, PixelBytes);
}

void RstRotate90::half_bits(unsigned char* line) {
    const unsigned char* s = image_.get() + uint64_t(source_height_ - 1 - current_) * uint64_t(source_line_bytes_);
    const int32_t bytes = source_line_bytes_;
    const unsigned a = source_width_ % 8;
    if (bytes == 0) return;
    if (a == 0) {
        for (int32_t j = 0; j < bytes; ++j) line[j] = kReversed[s[bytes - 1 - j]];
        return;
    }
    // The source's bits past the width shift out; the output's come in as 0.
    for (int32_t j = 0; j + 1 < bytes; ++j)
        line[j] = static_cast<unsigned char>((kReversed[s[bytes - 1 - j]] << (8 - a)) | (kReversed[s[bytes - 2 - j]] >> a));
    line[bytes - 1] = static_cast<unsigned char>(kReversed[s[0]] << (8 - a));
}

template <int PixelBits>
bool RstRotate90Depth<PixelBits>::suits(const RstHeader& h) {
    return h.encode_type == RST_ENCODE_RAW && h.bits_per_sample == (PixelBits == 1 ? 1 : 8) &&
           h.samples_per_pixel == (PixelBits == 1 ? 1 : PixelBits / 8);
}

template <int PixelBits>
RstRead* RstRotate90Depth<PixelBits>::create(RstRead* source, int32_t angle) {
    static const std::string text = std::string(depth_name(PixelBits)) + "::create()";
    angle = normalize(angle);
    if (!source || angle % 90 != 0) {
        rst_report(RST_ERROR_ARGUMENT, text.c_str());
        return nullptr;
    }
    if (angle == 0) return source;
    RstCreateGuard guard(source);
    if (!suits(RstHeader(source))) {
        rst_report(RST_ERROR_UNSUITABLE, text.c_str());
        return nullptr;
    }
    RstRead* leaf = angle == 90    ? RstRotate90Leaf<PixelBits, 90>::create(source)
                    : angle == 180 ? RstRotate90Leaf<PixelBits, 180>::create(source)
                                   : RstRotate90Leaf<PixelBits, 270>::create(source);
    return finish(leaf, guard);
}

template <int PixelBits, int Angle>
RstRead* RstRotate90Leaf<PixelBits, Angle>::create(RstRead* source) {
    static const std::string name = std::string(depth_name(PixelBits)) + "_" + std::to_string(Angle) + "::create";
    static const std::string text = name + "()";
    RstCreateGuard guard(source);
    if (!source) {
        rst_report(RST_ERROR_ARGUMENT, name.c_str());
        return nullptr;
    }
    if (!RstRotate90Depth<PixelBits>::suits(RstHeader(source))) {
        rst_report(RST_ERROR_UNSUITABLE, text.c_str());
        return nullptr;
    }
    return rst_create_end(new (std::nothrow) RstRotate90Leaf(source), guard);
}

template <int PixelBits, int Angle>
int RstRotate90Leaf<PixelBits, Angle>::read(unsigned char* line) {
    if (!this->line_left()) return 0;
    if constexpr (Angle == 180) {
        if constexpr (PixelBits == 1) this->half_bits(line);
        else this->template half_bytes<PixelBits / 8>(line);
    } else {
        if constexpr (PixelBits == 1) this->quarter_bits(line);
        else this->template quarter_bytes<PixelBits / 8>(line);
    }
    ++this->current_;
    return this->line_bytes_;
}

template class RstRotate90Depth<1>;
template class RstRotate90Depth<8>;
template class RstRotate90Depth<24>;
template class RstRotate90Depth<32>;
template class RstRotate90Leaf<1, 90>;
template class RstRotate90Leaf<1, 180>;
template class RstRotate90Leaf<1, 270>;
template class RstRotate90Leaf<8, 90>;
template class RstRotate90Leaf<8, 180>;
template class RstRotate90Leaf<8, 270>;
template class RstRotate90Leaf<24, 90>;
template class RstRotate90Leaf<24, 180>;
template class RstRotate90Leaf<24, 270>;
template class RstRotate90Leaf<32, 90>;
template class RstRotate90Leaf<32, 180>;
template class RstRotate90Leaf<32, 270>;
