// Test stages and helpers of the geometry tests: a source of given lines (raw or run lists)
// that counts its reads, skips and resets and may end before its header's height, random
// images, and run-list lines as pairs.
#pragma once

#include <cstdint>
#include <cstring>
#include <random>
#include <utility>
#include <vector>

#include "RstCreateGuard.h"
#include "RstHeader.h"
#include "RstRLELine.h"
#include "RstRead.h"

using Bytes = std::vector<unsigned char>;
using Runs = std::vector<std::pair<int32_t, int32_t>>;

inline RstHeader image_header(uint32_t width, uint32_t height, int bits, int samples, int encode = RST_ENCODE_RAW) {
    RstHeader h;
    h.width = width;
    h.height = height;
    h.bits_per_sample = bits;
    h.samples_per_pixel = samples;
    h.encode_type = encode;
    h.color_type = bits == 1 ? RstColorType::gray_reverse() : samples >= 3 ? RstColorType::rgb() : RstColorType::gray();
    return h;
}

// Delivers its lines in order, at most `lines_given` of them (all by default). skip moves
// without reading, so that a test sees which lines were read.
class LineSource : public RstRead {
public:
    static LineSource* create(const RstHeader& h, std::vector<Bytes> lines, int read_size = 0, int lines_given = -1) {
        RstOwnerPtr<LineSource> s(new LineSource(h, std::move(lines), read_size, lines_given));
        return rst_create_end(s);
    }
    void header(RstHeader& out) override { out = header_; }
    int read(unsigned char* buffer) override {
        ++reads;
        if (next_ >= limit()) return 0;
        const Bytes& l = lines_[next_];
        if (!l.empty()) std::memcpy(buffer, l.data(), l.size());
        read_lines.push_back(int(next_));
        ++next_;
        return int(l.size());
    }
    int skip(int count) override {
        ++skips;
        size_t n = 0;
        while (int(n) < count && next_ < limit()) ++n, ++next_;
        return int(n);
    }
    void reset() override {
        ++resets;
        next_ = 0;
    }
    int read_size() override {
        if (read_size_) return read_size_;
        if (header_.encode_type == RST_ENCODE_RUN_LIST) return int(rst_run_buffer_size(header_.width));
        return header_.line_size();
    }

    int reads = 0, skips = 0, resets = 0;
    std::vector<int> read_lines;

private:
    LineSource(const RstHeader& h, std::vector<Bytes> lines, int read_size, int lines_given)
        : header_(h), lines_(std::move(lines)), read_size_(read_size),
          given_(lines_given < 0 ? lines_.size() : size_t(lines_given)) {}
    size_t limit() const { return std::min(given_, lines_.size()); }
    RstHeader header_;
    std::vector<Bytes> lines_;
    int read_size_;
    size_t given_;
    size_t next_ = 0;
};

// Random packed lines of the header's layout.
inline std::vector<Bytes> random_lines(const RstHeader& h, uint32_t seed) {
    std::mt19937 rng(seed);
    std::vector<Bytes> lines(h.height, Bytes(size_t(h.line_size())));
    for (Bytes& l : lines)
        for (unsigned char& b : l) b = static_cast<unsigned char>(rng());
    return lines;
}

// Every line a stage delivers, each read into a buffer of exactly read_size bytes so that a
// write past it shows under the address sanitizer.
inline std::vector<Bytes> drain(RstRead* stage) {
    std::vector<Bytes> out;
    for (;;) {
        Bytes buffer(size_t(stage->read_size()));
        const int n = stage->read(buffer.data());
        if (n <= 0) return out;
        out.emplace_back(buffer.begin(), buffer.begin() + n);
    }
}

inline Bytes run_line(const Runs& runs) {
    Bytes out((runs.size() + 1) * 8);
    for (size_t i = 0; i <= runs.size(); ++i) {
        const int32_t pair[2] = {i < runs.size() ? runs[i].first : -1, i < runs.size() ? runs[i].second : -1};
        std::memcpy(out.data() + i * 8, pair, 8);
    }
    return out;
}

inline Runs runs_of(const Bytes& line) {
    Runs r;
    for (size_t off = 0; off + 8 <= line.size(); off += 8) {
        int32_t pair[2];
        std::memcpy(pair, line.data() + off, 8);
        if (pair[0] == -1) break;
        r.emplace_back(pair[0], pair[1]);
    }
    return r;
}

// Clears the bits of each 1-bit line past the width.
inline void clean_padding(std::vector<Bytes>& lines, uint32_t width) {
    if (width % 8 == 0) return;
    for (Bytes& l : lines)
        if (!l.empty()) l.back() &= static_cast<unsigned char>(0xFF << (8 - width % 8));
}
