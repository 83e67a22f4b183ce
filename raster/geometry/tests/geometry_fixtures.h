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
#include "RstTestSources.h"

using Bytes = std::vector<unsigned char>;
using Runs = std::vector<std::pair<int32_t, int32_t>>;

inline RstHeader image_header(uint32_t width, uint32_t height, int bits, int samples, int encode = RST_ENCODE_RAW) {
    return rst_test_header(width, height, bits, samples, encode);
}

// Delivers its lines in order, at most `lines_given` of them (all by default). skip moves
// without reading, so that a test sees which lines were read; run lists are read into a run
// buffer of the width unless `read_size` says otherwise.
class LineSource : public RstTestLineSource {
public:
    static LineSource* create(const RstHeader& h, std::vector<Bytes> lines, int read_size = 0, int lines_given = -1) {
        if (!read_size)
            read_size = h.encode_type == RST_ENCODE_RUN_LIST ? int(rst_run_buffer_size(h.width)) : h.line_size();
        RstOwnerPtr<LineSource> s(new LineSource(h, std::move(lines), {.read_size = read_size, .lines_given = lines_given}));
        return rst_create_end(s);
    }

private:
    using RstTestLineSource::RstTestLineSource;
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
