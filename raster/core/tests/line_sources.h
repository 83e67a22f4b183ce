// What the line reader, writer, bridge and division tests share: their headers, a source of
// patterned lines that counts its reads, and expected-line helpers.
#pragma once

#include <cstring>
#include <vector>

#include "RstColorType.h"
#include "RstCreateGuard.h"
#include "RstHeader.h"
#include "RstRead.h"
#include "RstTestSources.h"

using Line = std::vector<unsigned char>;

// Byte i of line y.
inline unsigned char pattern_byte(int y, int i) { return rst_test_pattern_byte(y, i); }

inline RstHeader make_header(uint32_t width, uint32_t height, int bits, int samples, int encode = RST_ENCODE_RAW) {
    RstHeader h = rst_test_header(width, height, bits, samples, encode);
    h.color_type = samples == 3 ? RstColorType::rgb() : RstColorType::gray();
    return h;
}

// `height` lines of the pattern (or the lines given), each read counting the header's line
// size; `short_after` lines in, every further line comes out one byte short. skip reads the
// lines it passes.
class PatternSource : public RstTestLineSource {
public:
    static PatternSource* create(const RstHeader& h, int short_after = -1) {
        RstOwnerPtr<PatternSource> s(new PatternSource(h, {}, {.short_after = short_after, .skip_reads = true}));
        s->make_pattern();
        return rst_create_end(s);
    }
    static PatternSource* create(const RstHeader& h, std::vector<Line> lines) {
        RstOwnerPtr<PatternSource> s(new PatternSource(h, std::move(lines), {.header_size = true, .skip_reads = true}));
        return rst_create_end(s);
    }

private:
    using RstTestLineSource::RstTestLineSource;
};

// All lines of a stage, each of the count read returned.
inline std::vector<Line> read_lines(RstRead* stage) {
    std::vector<Line> out;
    Line buffer(static_cast<size_t>(stage->read_size()));
    for (int n; (n = stage->read(buffer.data())) > 0;) out.emplace_back(buffer.begin(), buffer.begin() + n);
    return out;
}
