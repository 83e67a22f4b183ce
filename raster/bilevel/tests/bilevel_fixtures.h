// Test-only stages and images for the bilevel tests: a raw 1-bit line source, a run-list
// source, a coded-bytes source, and page-like random images.
#pragma once

#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "RstHeader.h"
#include "RstRead.h"
#include "RstTestSources.h"

// A packed 1-bit image, MSB leftmost, rows of (width + 7) / 8 bytes.
struct BitImage {
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint8_t> bits;
    uint32_t stride() const { return (width + 7) / 8; }
    bool get(uint32_t x, uint32_t y) const { return bits[y * stride() + x / 8] & (0x80 >> (x % 8)); }
    void set(uint32_t x, uint32_t y, bool v) {
        uint8_t& b = bits[y * stride() + x / 8];
        b = v ? (b | (0x80 >> (x % 8))) : (b & ~(0x80 >> (x % 8)));
    }
    const uint8_t* row(uint32_t y) const { return bits.data() + y * stride(); }
    // Padding bits past the width set to 0.
    void clean_padding() {
        if (width % 8 == 0) return;
        for (uint32_t y = 0; y < height; ++y) bits[y * stride() + stride() - 1] &= uint8_t(0xFF << (8 - width % 8));
    }
};

inline BitImage make_image(uint32_t w, uint32_t h) {
    BitImage img;
    img.width = w;
    img.height = h;
    img.bits.assign(size_t(img.stride()) * h, 0);
    return img;
}

// Text-like: rows of random glyph strokes, lines that often repeat their predecessor with small
// shifts (the case two-dimensional coding is for), and some noise.
inline BitImage page_image(uint32_t w, uint32_t h, uint32_t seed) {
    BitImage img = make_image(w, h);
    std::mt19937 rng(seed);
    for (uint32_t y = 0; y < h; ++y) {
        uint32_t mode = rng() % 6;
        if (y > 0 && mode < 3) {
            int shift = int(rng() % 3) - 1;
            for (uint32_t x = 0; x < w; ++x) {
                int sx = int(x) + shift;
                img.set(x, y, sx >= 0 && sx < int(w) && img.get(uint32_t(sx), y - 1));
            }
        } else if (mode == 3) {
            for (uint32_t x = 0; x < w; ++x) img.set(x, y, rng() % 2);
        } else if (mode == 4) {
            uint32_t x = 0;
            while (x < w) {
                // One draw per statement: the image is the same whatever order a compiler picks.
                const uint32_t longest = rng() % 4 == 0 ? 3000u : 40u;
                uint32_t run = 1 + rng() % longest;
                bool black = rng() % 2;
                for (uint32_t i = 0; i < run && x < w; ++i, ++x) img.set(x, y, black);
            }
        }
    }
    return img;
}

// Delivers an image's rows as raw reversed-gray lines; padding bits may be made dirty.
class RawSource : public RstRead {
public:
    explicit RawSource(BitImage img, bool dirty_padding = false) : img_(std::move(img)), dirty_(dirty_padding) {}
    void header(RstHeader& h) override {
        h.width = img_.width;
        h.height = img_.height;
        h.bits_per_sample = 1;
        h.samples_per_pixel = 1;
        h.encode_type = RST_ENCODE_RAW;
        h.color_type = RstColorType::gray_reverse();
    }
    int read(unsigned char* buf) override {
        if (next_ >= img_.height) return 0;
        std::memcpy(buf, img_.row(next_), img_.stride());
        if (dirty_ && img_.width % 8) buf[img_.stride() - 1] |= uint8_t(0xFF >> (img_.width % 8));
        ++next_;
        return int(img_.stride());
    }
    void reset() override { next_ = 0; }
    int read_size() override { return int(img_.stride()); }

private:
    BitImage img_;
    bool dirty_;
    uint32_t next_ = 0;
};

// Delivers coded bytes in chunks, under a one-bit header of the given encode type.
class CodedSource : public RstTestChunkSource {
public:
    CodedSource(std::vector<uint8_t> data, uint32_t w, uint32_t h, int encode, int chunk = 1024)
        : RstTestChunkSource(rst_test_header(w, h, 1, 1, encode), std::move(data), chunk) {}
};

// Every read of a stage, each into a buffer of exactly read_size bytes (so that a write past
// it shows under the address sanitizer), concatenated.
inline std::vector<uint8_t> drain(RstRead* stage) {
    std::vector<uint8_t> out;
    for (;;) {
        std::vector<uint8_t> buf(size_t(stage->read_size()));
        int n = stage->read(buf.data());
        if (n <= 0) break;
        out.insert(out.end(), buf.begin(), buf.begin() + n);
    }
    return out;
}
