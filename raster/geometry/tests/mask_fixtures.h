// Bilevel masks for the morphology and labelling tests: a mask as rows of 0/1 bytes, turned
// into packed 1-bit lines or run lists and back, random and text-like masks, and scipy.ndimage
// run on a mask by /usr/bin/python3.
#pragma once

#include <cstdint>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "geometry_fixtures.h"
#include "tool_fixtures.h"

using Mask = std::vector<Bytes>;  // rows of 0/1

inline Mask blank(uint32_t w, uint32_t h) { return Mask(h, Bytes(w, 0)); }

inline std::vector<Bytes> packed_lines(const Mask& m) {
    std::vector<Bytes> out;
    for (const Bytes& row : m) {
        Bytes l((row.size() + 7) / 8, 0);
        for (size_t x = 0; x < row.size(); ++x)
            if (row[x]) l[x / 8] |= uint8_t(0x80 >> (x % 8));
        out.push_back(l);
    }
    return out;
}

inline Runs row_runs(const Bytes& row) {
    Runs r;
    for (size_t x = 0; x < row.size();) {
        if (!row[x]) {
            ++x;
            continue;
        }
        const size_t s = x;
        while (x < row.size() && row[x]) ++x;
        r.emplace_back(int32_t(s), int32_t(x - 1));
    }
    return r;
}

inline std::vector<Bytes> run_lines(const Mask& m) {
    std::vector<Bytes> out;
    for (const Bytes& row : m) out.push_back(run_line(row_runs(row)));
    return out;
}

inline LineSource* packed_source(const Mask& m) {
    return LineSource::create(image_header(uint32_t(m.empty() ? 0 : m[0].size()), uint32_t(m.size()), 1, 1),
                              packed_lines(m));
}

inline LineSource* run_source(const Mask& m, const RstColorType* type = nullptr) {
    RstHeader h = image_header(uint32_t(m.empty() ? 0 : m[0].size()), uint32_t(m.size()), 1, 1, RST_ENCODE_RUN_LIST);
    if (type) h.color_type = type;
    return LineSource::create(h, run_lines(m));
}

inline Mask unpack(const std::vector<Bytes>& lines, uint32_t w) {
    Mask m;
    for (const Bytes& l : lines) {
        Bytes row(w);
        for (uint32_t x = 0; x < w; ++x) row[x] = (l[x / 8] >> (7 - x % 8)) & 1;
        m.push_back(row);
    }
    return m;
}

inline Mask unrun(const std::vector<Bytes>& lines, uint32_t w) {
    Mask m;
    for (const Bytes& l : lines) {
        Bytes row(w, 0);
        for (auto [s, e] : runs_of(l))
            for (int32_t x = s; x <= e; ++x) row[size_t(x)] = 1;
        m.push_back(row);
    }
    return m;
}

// The runs of a labelled run list before its terminator.
struct LabelledRun {
    uint32_t label;
    int32_t start, end;
};
inline std::vector<LabelledRun> labelled_runs(const Bytes& line) {
    std::vector<LabelledRun> runs;
    for (size_t off = 0; off + 12 <= line.size(); off += 12) {
        LabelledRun r;
        std::memcpy(&r.label, line.data() + off, 4);
        std::memcpy(&r.start, line.data() + off + 4, 4);
        std::memcpy(&r.end, line.data() + off + 8, 4);
        if (r.start == -1) break;
        runs.push_back(r);
    }
    return runs;
}

inline Mask random_mask(uint32_t w, uint32_t h, uint32_t seed, unsigned percent) {
    std::mt19937 rng(seed);
    Mask m = blank(w, h);
    for (Bytes& row : m)
        for (unsigned char& v : row) v = rng() % 100 < percent;
    return m;
}

// Lines of glyph-like blobs: letters of random strokes in boxes along text lines, so that the
// labelling meets many small components with bays, holes and diagonal joins.
inline Mask text_mask(uint32_t w, uint32_t h, uint32_t seed) {
    std::mt19937 rng(seed);
    Mask m = blank(w, h);
    const uint32_t size = 9;
    for (uint32_t top = 2; top + size + 2 < h; top += size + 4)
        for (uint32_t left = 2; left + size + 2 < w; left += size + 2 + rng() % 3) {
            for (int stroke = 0; stroke < 3; ++stroke) {
                int x = int(left + rng() % size), y = int(top + rng() % size);
                const int dx = int(rng() % 3) - 1, dy = int(rng() % 3) - 1;
                for (int i = 0; i < int(size); ++i, x += dx, y += dy)
                    if (x >= int(left) && x < int(left + size) && y >= int(top) && y < int(top + size))
                        m[size_t(y)][size_t(x)] = 1;
            }
        }
    return m;
}

// The mask as sys.argv[1], read into m (H × W, bool); program leaves an array in out, printed
// as little-endian 32-bit values.
inline std::vector<uint32_t> scipy_on_mask(const Mask& m, const std::string& program) {
    const std::string path = fixture_path("mask.raw");
    std::ofstream file(path, std::ios::binary);
    for (const Bytes& row : m) file.write(reinterpret_cast<const char*>(row.data()), std::streamsize(row.size()));
    file.close();
    std::ostringstream p;
    p << "import sys\nimport numpy as np\nfrom scipy import ndimage\n"
      << "H, W = " << m.size() << ", " << (m.empty() ? 0 : m[0].size()) << "\n"
      << "m = np.fromfile(sys.argv[1], np.uint8).reshape(H, W).astype(bool)\n"
      << program << "\nprint(np.asarray(out, '<u4').tobytes().hex() or '-')\n";
    std::istringstream in(run_python(p.str(), path));
    std::string hex;
    in >> hex;
    std::vector<uint32_t> v;
    for (size_t i = 0; i + 7 < hex.size(); i += 8) {
        uint32_t x = 0;
        for (int b = 0; b < 4; ++b) x |= uint32_t(std::stoul(hex.substr(i + 2 * size_t(b), 2), nullptr, 16)) << (8 * b);
        v.push_back(x);
    }
    return v;
}

inline std::vector<uint32_t> flat(const Mask& m) {
    std::vector<uint32_t> v;
    for (const Bytes& row : m) v.insert(v.end(), row.begin(), row.end());
    return v;
}
