// Small test stages shared by the line reader, writer, bridge and division tests: a source of
// patterned lines that counts its reads, and expected-line helpers.
#pragma once

#include <cstring>
#include <vector>

#include "RstCreateGuard.h"
#include "RstHeader.h"
#include "RstRead.h"

using Line = std::vector<unsigned char>;

// Byte i of line y.
inline unsigned char pattern_byte(int y, int i) { return static_cast<unsigned char>(y * 37 + i * 11 + 5); }

inline RstHeader make_header(uint32_t width, uint32_t height, int bits, int samples, int encode = RST_ENCODE_RAW) {
    RstHeader h;
    h.width = width;
    h.height = height;
    h.bits_per_sample = bits;
    h.samples_per_pixel = samples;
    h.encode_type = encode;
    h.color_type = samples == 3 ? RstColorType::rgb() : RstColorType::gray();
    return h;
}

// Delivers `height` lines of the pattern (or of given lines); `short_after` lines in, every
// further line comes out one byte short. Counts read, skip and reset calls.
class PatternSource : public RstRead {
public:
    static PatternSource* create(const RstHeader& h, int short_after = -1) {
        RstOwnerPtr<PatternSource> s(new PatternSource(h, short_after));
        return rst_create_end(s);
    }
    static PatternSource* create(const RstHeader& h, std::vector<Line> lines) {
        RstOwnerPtr<PatternSource> s(new PatternSource(h, -1));
        s->lines_ = std::move(lines);
        return rst_create_end(s);
    }
    ~PatternSource() override {
        if (deleted) ++*deleted;
    }
    void header(RstHeader& out) override { out = header_; }
    int read(unsigned char* buffer) override {
        ++reads;
        if (next_ >= static_cast<int>(header_.height) || (ends_after >= 0 && next_ >= ends_after)) return 0;
        int size = header_.line_size();
        Line l = line(next_);
        std::memcpy(buffer, l.data(), l.size());
        if (short_after_ >= 0 && next_ >= short_after_) size -= 1;
        ++next_;
        return size;
    }
    int skip(int count) override {
        ++skips;
        return RstRead::skip(count);
    }
    void reset() override {
        ++resets;
        next_ = 0;
    }
    Line line(int y) const {
        if (!lines_.empty()) return lines_[static_cast<size_t>(y)];
        Line l(static_cast<size_t>(header_.line_size()));
        for (size_t i = 0; i < l.size(); ++i) l[i] = pattern_byte(y, static_cast<int>(i));
        return l;
    }
    int reads = 0, skips = 0, resets = 0;
    int ends_after = -1;  // when set, the data ends after this many lines, short of the height
    int* deleted = nullptr;  // counts the deletion, when set

private:
    PatternSource(const RstHeader& h, int short_after) : header_(h), short_after_(short_after) {}
    RstHeader header_;
    int short_after_;
    int next_ = 0;
    std::vector<Line> lines_;
};

// All lines of a stage, each of the count read returned.
inline std::vector<Line> read_lines(RstRead* stage) {
    std::vector<Line> out;
    Line buffer(static_cast<size_t>(stage->read_size()));
    for (int n; (n = stage->read(buffer.data())) > 0;) out.emplace_back(buffer.begin(), buffer.begin() + n);
    return out;
}
