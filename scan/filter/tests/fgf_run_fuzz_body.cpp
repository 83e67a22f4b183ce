// The fuzz body: the record is decoded from the input's first bytes, the band and the tables
// from the rest (zeros once it runs out). Buffers are exactly as large as the record says, so
// the sanitizers see every byte read or written past them.
#include "fgf_run_fuzz_body.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "fgf_run.h"
#include "imgfilter.h"

namespace {

class Bytes {
public:
    Bytes(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    uint8_t byte() { return at_ < size_ ? data_[at_++] : 0; }
    int16_t word() { return int16_t(byte() | byte() << 8); }

private:
    const uint8_t* data_;
    size_t size_;
    size_t at_ = 0;
};

size_t band_bytes(const FgfParams& p) {
    const size_t pixels = size_t(p.width) * p.lines;
    if (p.mode == kFgfColor48) return pixels * 6;
    if (p.preview) return pixels * 3;
    if (p.mode == kFgfBilevelThreshold || p.mode == kFgfBilevelDiffusion) return (size_t(p.width) + 7) / 8 * p.lines;
    if (p.mode == kFgfGray && p.hardwareGray) return pixels;
    return pixels * 3;
}

}  // namespace

void fgf_fuzz_one(const uint8_t* data, size_t size) {
    Bytes in(data, size);
    FgfParams p;
    std::memset(&p, 0, sizeof p);
    const uint8_t flags = in.byte();
    p.mode = in.byte() % 8;
    p.width = 1 + in.byte() % 64;
    p.lines = 1 + in.byte() % 12;
    p.preview = flags & 1;
    p.hardwareGray = flags >> 1 & 1;
    p.skipTone = flags >> 2 & 1;
    p.useTables = flags >> 3 & 1;
    const bool apart = flags >> 4 & 1, noSource = (flags >> 5 & 3) == 3;
    p.tone.sharpness = int16_t(in.byte() % 6) - 1;
    p.tone.threshold = in.word();
    p.resolutionX = uint32_t(in.byte()) * 5;
    for (int e = 0; e < 5; ++e) {
        p.tone.inputShadow[e] = in.word() % 300;
        p.tone.inputHighlight[e] = in.word() % 300;
        p.tone.outputShadow[e] = in.word();
        p.tone.outputHighlight[e] = in.word();
        p.tone.gamma[e] = in.word();
    }
    for (auto& t : p.tables)
        for (BYTE& b : t) b = in.byte();

    std::vector<BYTE> band(band_bytes(p));
    for (BYTE& b : band) b = in.byte();
    // Apart, the destination holds the largest result: a preview expanded to 24 bits.
    std::vector<BYTE> other(size_t(p.width) * p.lines * 3);
    p.source = noSource ? nullptr : band.data();
    p.destination = noSource ? nullptr : apart ? other.data() : band.data();
    const FgfParams record = p;
    (void)fgf_run(p);
    // fgf_FullToGray's band is always 24-bit.
    p = record;
    std::vector<BYTE> full(size_t(p.width) * p.lines * 3);
    std::memcpy(full.data(), band.data(), std::min(full.size(), band.size()));
    if (!noSource) p.source = p.destination = full.data();
    (void)fgf_full_to_gray(p);
    std::vector<BYTE> bits((size_t(p.width) + 7) / 8 * p.lines);
    std::vector<BYTE> cleaned(bits.size());
    std::memcpy(bits.data(), band.data(), std::min(bits.size(), band.size()));
    (void)fgf_noise_reduction(noSource ? nullptr : bits.data(), cleaned.data(), p.width, p.lines);
}
