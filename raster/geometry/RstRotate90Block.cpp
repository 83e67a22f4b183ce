// RstRotate90Block: the strip pass at initiate and the tile placement of each layout and angle.
#include "RstRotate90Block.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "RstBitTranspose.h"
#include "RstContext.h"
#include "RstCreateGuard.h"
#include "RstGeometrySize.h"
#include "RstStatus.h"

namespace {

const char* depth_name(int pixel_bits) {
    switch (pixel_bits) {
    case 1: return "RstRotate90Block_1";
    case 8: return "RstRotate90Block_8";
    default: return "RstRotate90Block_24";
    }
}

// One row of the acceptance test, the angle already in 0..359.
bool row_accepts(const RstHeader& h, int32_t angle, uint32_t block, int pixel_bits) {
    if (h.encode_type != RST_ENCODE_RAW || (angle != 90 && angle != 270)) return false;
    if (pixel_bits == 1) return h.bits_per_sample == 1 && h.samples_per_pixel == 1 && block >= 8 && block <= 32;
    return h.bits_per_sample == 8 && h.samples_per_pixel == pixel_bits / 8 && block >= 8 && block <= 4096;
}

RstRead* finish(RstRead* stage, RstCreateGuard& guard) { return stage ? rst_create_end(stage, guard) : nullptr; }

}  // namespace

RstRotate90Block::RstRotate90Block(RstRead* source, int32_t angle, uint32_t block_size)
    : RstRotate90(source, angle), block_(block_size) {}

bool RstRotate90Block::accepts(const RstHeader& h, int32_t angle, uint32_t block_size) {
    angle = normalize(angle);
    return row_accepts(h, angle, block_size, 1) || row_accepts(h, angle, block_size, 8) ||
           row_accepts(h, angle, block_size, 24);
}

RstRead* RstRotate90Block::create(RstRead* source, int32_t angle) {
    RstCreateGuard guard(source);
    if (!source) {
        rst_report(RST_ERROR_ARGUMENT, "RstRotate90Block::create()");
        return nullptr;
    }
    const RstHeader h(source);
    return finish(create(source, angle, h.bits_per_sample == 1 ? 32 : 200), guard);
}

RstRead* RstRotate90Block::create(RstRead* source, int32_t angle, uint32_t block_size) {
    angle = normalize(angle);
    RstCreateGuard guard(source);
    if (!source) {
        rst_report(RST_ERROR_ARGUMENT, "RstRotate90Block::create()");
        return nullptr;
    }
    const RstHeader h(source);
    RstRead* result;
    if (!accepts(h, angle, block_size)) result = RstRotate90::create(source, angle, false);
    else if (h.bits_per_sample == 1) result = RstRotate90Block_1::create(source, angle, block_size);
    else if (h.samples_per_pixel == 1) result = RstRotate90Block_8::create(source, angle, block_size);
    else result = RstRotate90Block_24::create(source, angle, block_size);
    return finish(result, guard);
}

bool RstRotate90Block::initiate() {
    static const char kText[] = "RstRotate90Block::initiate()";
    const uint64_t b = block_, w = source_width_, h = source_height_;
    const uint64_t pixel_bits = uint64_t(header_.bits_per_sample) * uint64_t(header_.samples_per_pixel);
    padded_height_ = (h + b - 1) / b * b;
    padded_width_ = (w + b - 1) / b * b;
    padded_line_ = (padded_width_ * pixel_bits + 7) / 8;
    RstRead* src = first_input();
    const uint64_t line = uint64_t(source_line_bytes_);
    // A source may write up to its read_size into the last strip row's place.
    const uint64_t slack = uint64_t(std::max<int64_t>(int64_t(src->read_size()) - int64_t(padded_line_), 0));
    image_ = rst_geometry_alloc(b * padded_line_ + slack, true);
    stride_ = pixel_bits == 1 ? padded_height_ / 8 : padded_height_ * (pixel_bits / 8);
    // Zeroed, so that what no source line covered reads as 0.
    rotated_ = image_ ? rst_geometry_alloc(padded_width_ * stride_, true) : nullptr;
    if (!rotated_) {
        rst_report(RST_ERROR_MEMORY, kText);
        return false;
    }
    std::swap(header_.width, header_.height);
    const uint64_t out_bytes = (pixel_bits * header_.width + 7) / 8;
    if (out_bytes > uint64_t(INT32_MAX)) {
        rst_report(RST_ERROR_MEMORY, kText);
        return false;
    }
    // The 1-bit quarter turn clockwise puts the real lines at the bottom of the first strip,
    // so that each rotated row starts with a real pixel and needs no bit shift.
    const uint64_t lead = pixel_bits == 1 && angle_ == 90 ? padded_height_ - h : 0;
    uint64_t delivered = 0;
    bool ended = false;
    for (uint64_t s = 0; s * b < padded_height_; ++s) {
        unsigned char* strip = image_.get();
        for (uint64_t r = 0; r < b; ++r) {
            unsigned char* row = strip + r * padded_line_;
            const uint64_t y = s * b + r;  // padded row
            bool filled = false;
            if (y >= lead && y - lead < h && !ended) {
                if (uint64_t(src->read(row)) == line) {
                    filled = true;
                    ++delivered;
                } else {
                    ended = true;
                }
            }
            if (!filled) std::memset(row, 0, size_t(padded_line_));
        }
        place_strip(s);
    }
    if (delivered < h) rst_report(RST_WARNING_SHORT_DATA, "RstRotate90Block::initiate() - the source ended early");
    if (pixel_bits == 1) first_line_ = angle_ == 90 ? 0 : (padded_width_ - w) * stride_;
    else first_line_ = angle_ == 90 ? (padded_height_ - h) * (pixel_bits / 8) : (padded_width_ - w) * stride_;
    line_bytes_ = static_cast<int32_t>(out_bytes);
    return true;
}

int RstRotate90Block::read(unsigned char* line) {
    if (!line_left()) return 0;
    std::memcpy(line, rotated_.get() + first_line_ + uint64_t(current_) * stride_, size_t(line_bytes_));
    ++current_;
    return line_bytes_;
}

template <int PixelBits>
RstRead* RstRotate90BlockDepth<PixelBits>::create(RstRead* source, int32_t angle, uint32_t block_size) {
    static const std::string text = std::string(depth_name(PixelBits)) + "::create()";
    angle = normalize(angle);
    RstCreateGuard guard(source);
    if (!source) {
        rst_report(RST_ERROR_ARGUMENT, text.c_str());
        return nullptr;
    }
    if constexpr (PixelBits == 1) {
        if (block_size < 8 || block_size > 32) {
            rst_report(RST_ERROR_ARGUMENT, text.c_str());
            return nullptr;
        }
        // Tiles of 8, 16 or 32 lines move as bytes, 16-bit or 32-bit units.
        block_size = block_size < 12 ? 8 : block_size < 24 ? 16 : 32;
    }
    if (!row_accepts(RstHeader(source), angle, block_size, PixelBits)) {
        rst_report(RST_ERROR_ARGUMENT, text.c_str());
        return nullptr;
    }
    RstRead* leaf = angle == 90 ? RstRotate90BlockLeaf<PixelBits, 90>::create(source, block_size)
                                : RstRotate90BlockLeaf<PixelBits, 270>::create(source, block_size);
    return finish(leaf, guard);
}

template <int PixelBits, int Angle>
RstRead* RstRotate90BlockLeaf<PixelBits, Angle>::create(RstRead* source, uint32_t block_size) {
    static const std::string name = std::string(depth_name(PixelBits)) + "_" + std::to_string(Angle) + "::create";
    static const std::string text = name + "()";
    RstCreateGuard guard(source);
    if (!source) {
        rst_report(RST_ERROR_ARGUMENT, name.c_str());
        return nullptr;
    }
    const bool tile_size = PixelBits != 1 || block_size == 8 || block_size == 16 || block_size == 32;
    if (!tile_size || !row_accepts(RstHeader(source), Angle, block_size, PixelBits)) {
        rst_report(RST_ERROR_ARGUMENT, text.c_str());
        return nullptr;
    }
    return rst_create_end(new (std::nothrow) RstRotate90BlockLeaf(source, block_size), guard);
}

template <int PixelBits, int Angle>
void RstRotate90BlockLeaf<PixelBits, Angle>::place_strip(uint64_t s) {
    const uint64_t b = this->block_, p = this->padded_height_, q = this->padded_width_;
    const uint64_t lp = this->padded_line_, stride = this->stride_;
    const unsigned char* strip = this->image_.get();
    unsigned char* rotated = this->rotated_.get();
    if constexpr (PixelBits == 1) {
        // Each 8 × 8 block of a tile: eight strip rows of one byte column become eight rotated
        // rows of one byte. Clockwise, padded row R lands on pixel P - 1 - R, so the rows are
        // taken bottom up; counter-clockwise on pixel R, top down.
        for (uint64_t t = 0; t * b < q; ++t) {
            for (uint64_t g = 0; g < b / 8; ++g) {
                const unsigned char* rows[8];
                for (uint64_t m = 0; m < 8; ++m) rows[m] = strip + (8 * g + (Angle == 90 ? 7 - m : m)) * lp;
                const uint64_t r0 = s * b + 8 * g;
                for (uint64_t cb = t * b / 8; cb < (t + 1) * b / 8; ++cb) {
                    if constexpr (Angle == 90)
                        rst_transpose8_scatter(rows, int64_t(cb), rotated + 8 * cb * stride + (p - 8 - r0) / 8, int64_t(stride));
                    else
                        rst_transpose8_scatter(rows, int64_t(cb), rotated + (q - 1 - 8 * cb) * stride + r0 / 8,
                                               -int64_t(stride));
                }
            }
        }
    } else {
        constexpr uint64_t pb = PixelBits / 8;
        for (uint64_t t = 0; t * b < q; ++t) {
            for (uint64_t k = 0; k < b; ++k) {
                const unsigned char* src = strip + k * lp + t * b * pb;
                const uint64_t pixel = Angle == 90 ? p - 1 - (s * b + k) : s * b + k;
                for (uint64_t n = 0; n < b; ++n) {
                    const uint64_t row = Angle == 90 ? t * b + n : q - 1 - (t * b + n);
                    std::memcpy(rotated + row * stride + pixel * pb, src + n * pb, pb);
                }
            }
        }
    }
}

template class RstRotate90BlockDepth<1>;
template class RstRotate90BlockDepth<8>;
template class RstRotate90BlockDepth<24>;
template class RstRotate90BlockLeaf<1, 90>;
template class RstRotate90BlockLeaf<1, 270>;
template class RstRotate90BlockLeaf<8, 90>;
template class RstRotate90BlockLeaf<8, 270>;
template class RstRotate90BlockLeaf<24, 90>;
template class RstRotate90BlockLeaf<24, 270>;
