// libFuzzer entry for the three CCITT decoders: the first bytes choose the decoder, its
// options and the image size, the rest is the coded data.
#include <cstdint>
#include <cstring>
#include <vector>

#include "RstCCITTOption.h"
#include "RstDecodeCCITT.h"
#include "RstHeader.h"
#include "RstRLELine.h"
#include "RstStatus.h"

namespace {

class FuzzSource : public RstRead {
public:
    FuzzSource(const uint8_t* data, size_t size, uint32_t w, uint32_t h, int encode, int chunk)
        : data_(data), size_(size), w_(w), h_(h), encode_(encode), chunk_(chunk) {}
    void header(RstHeader& h) override {
        h.width = w_;
        h.height = h_;
        h.bits_per_sample = 1;
        h.samples_per_pixel = 1;
        h.encode_type = encode_;
        h.color_type = RstColorType::gray_reverse();
    }
    int read(unsigned char* buf) override {
        size_t n = size_ - pos_ < size_t(chunk_) ? size_ - pos_ : size_t(chunk_);
        if (n) std::memcpy(buf, data_ + pos_, n);
        pos_ += n;
        return int(n);
    }
    void reset() override { pos_ = 0; }
    int read_size() override { return chunk_; }

private:
    const uint8_t* data_;
    size_t size_, pos_ = 0;
    uint32_t w_, h_;
    int encode_, chunk_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 4) return 0;
    const int kind = (data[0] & 3) % 3;
    const bool end_marker = data[0] & 4, eol = data[0] & 8, fill = data[0] & 16;
    const uint32_t width = 1 + ((uint32_t(data[1]) << 8 | data[2]) % 7000);
    const uint32_t height = 1 + data[3] % 64;
    const int chunk = 1 + (data[0] >> 5) * 150;
    RstRead* src = new FuzzSource(data + 4, size - 4, width, height, kind + 1, chunk);
    RstRead* dec = nullptr;
    try {
        if (kind == 0) {
            RstMHOption o(end_marker, false, eol, false, fill);
            dec = RstDecodeMH::create(src, &o);
        } else if (kind == 1) {
            RstMROption o(end_marker, false, false, fill, 0);
            dec = RstDecodeMR::create(src, &o);
        } else {
            RstMMROption o(end_marker, false, fill);
            dec = RstDecodeMMR::create(src, &o);
        }
    } catch (const RstStatus&) {
        src->release();
        return 0;
    }
    // Exactly the list size the stage promises, so a write past it shows.
    std::vector<uint8_t> line(size_t(dec->read_size()));
    try {
        for (uint32_t y = 0; y <= height; ++y) {
            int n = dec->read(line.data());
            if (n == 0) break;
            if (n < 8 || n > int(line.size())) __builtin_trap();
            int32_t prev = -2;
            for (int off = 0; off + 8 <= n; off += 8) {
                int32_t pair[2];
                std::memcpy(pair, line.data() + off, 8);
                if (pair[0] == -1) break;
                // Runs stay inside the line, ordered and maximal.
                if (pair[0] <= prev + 1 || pair[1] < pair[0] || uint32_t(pair[1]) >= width) __builtin_trap();
                prev = pair[1];
            }
        }
    } catch (const RstStatus&) {
    }
    dec->release();
    return 0;
}
