// Run lists and the run-list stages: widening, narrowing and joining lists, the raw <-> run
// conversion, and the pixel operations, clips, join and threshold against a per-pixel
// reference on random masks.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <random>

#include "RstBitsToRuns.h"
#include "RstClipRLE.h"
#include "RstContext.h"
#include "RstConvertBits32To1ThresholdRLE.h"
#include "RstDecodeRLE.h"
#include "RstEncodeRLE.h"
#include "RstPixelOperationRLE.h"
#include "RstRLELine.h"
#include "RstStatus.h"
#include "bilevel_fixtures.h"

namespace {

using Runs = std::vector<std::pair<int32_t, int32_t>>;

std::vector<uint8_t> to_bytes(const Runs& runs) {
    std::vector<uint8_t> out((runs.size() + 1) * 8);
    for (size_t i = 0; i <= runs.size(); ++i) {
        int32_t pair[2] = {i < runs.size() ? runs[i].first : -1, i < runs.size() ? runs[i].second : -1};
        std::memcpy(out.data() + i * 8, pair, 8);
    }
    return out;
}

Runs from_bytes(const uint8_t* p, int bytes) {
    Runs r;
    for (int off = 0; off + 8 <= bytes; off += 8) {
        int32_t pair[2];
        std::memcpy(pair, p + off, 8);
        if (pair[0] == -1) {
            EXPECT_EQ(off + 8, bytes) << "the byte count ends at the terminator";
            return r;
        }
        r.emplace_back(pair[0], pair[1]);
    }
    ADD_FAILURE() << "no terminator";
    return r;
}

// The maximal runs of a row of pixels.
Runs reference_runs(const std::vector<bool>& px) {
    Runs r;
    for (size_t x = 0; x < px.size();) {
        if (!px[x]) {
            ++x;
            continue;
        }
        size_t s = x;
        while (x < px.size() && px[x]) ++x;
        r.emplace_back(int32_t(s), int32_t(x - 1));
    }
    return r;
}

struct AppendCase {
    const char* name;
    int32_t w1;
    Runs a;
    int32_t w2;
    Runs b;
    Runs expect;
};

TEST(RstRLELineEx, AppendJoinsSideBySide) {
    const AppendCase cases[] = {
        {"touching runs join", 10, {{8, 9}}, 10, {{0, 3}}, {{8, 13}}},
        {"gap stays", 10, {{8, 9}}, 10, {{1, 3}}, {{8, 9}, {11, 13}}},
        {"empty right only adds width", 10, {{2, 3}}, 5, {}, {{2, 3}}},
        {"empty left shifts", 10, {}, 10, {{0, 3}, {6, 6}}, {{10, 13}, {16, 16}}},
        {"last run not at the edge", 10, {{2, 8}}, 4, {{0, 0}}, {{2, 8}, {10, 10}}},
        {"onto width 0", 0, {}, 7, {{0, 6}}, {{0, 6}}},
    };
    for (const AppendCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> left = to_bytes(c.a);
        left.resize(rst_run_buffer_size(uint32_t(c.w1 + c.w2)) + 8);
        std::vector<uint8_t> right = to_bytes(c.b);
        RstRLELineEx l(left.data(), c.w1, int32_t((c.a.size() + 1) * 8));
        RstRLELineEx r(right.data(), c.w2, int32_t(right.size()));
        l.append(r);
        EXPECT_EQ(l.width_, c.w1 + c.w2);
        EXPECT_EQ(from_bytes(left.data(), l.length_ ? l.length_ : int((c.a.size() + 1) * 8)), c.expect);
        EXPECT_EQ(r.length_, 0);
    }
}

struct ShiftCase {
    const char* name;
    int32_t width;
    Runs runs;
    int d;
    Runs expect;
};

TEST(RstRLELineEx, SifhtXWidensNarrowsAndClamps) {
    const ShiftCase cases[] = {
        {"widen merges", 10, {{2, 3}, {5, 6}}, 1, {{1, 7}}},
        {"narrow drops", 10, {{2, 3}, {5, 6}}, -1, {}},
        {"left edge clamps", 10, {{0, 0}}, 3, {{0, 3}}},
        {"right edge clamps", 10, {{8, 9}}, 2, {{6, 9}}},
        {"narrow keeps long runs", 20, {{0, 9}, {12, 19}}, -2, {{2, 7}, {14, 17}}},
        {"empty", 10, {}, 4, {}},
        {"widen touching joins", 20, {{2, 2}, {5, 5}}, 1, {{1, 6}}},
        {"widen keeps a gap", 20, {{2, 2}, {6, 6}}, 1, {{1, 3}, {5, 7}}},
    };
    for (const ShiftCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> buf = to_bytes(c.runs);
        RstRLELineEx line(buf.data(), c.width, int32_t(buf.size()));
        line.sifht_x(c.d);
        EXPECT_EQ(from_bytes(buf.data(), line.length_), c.expect);
    }
}

TEST(RstRLELineEx, SifhtXRejectsTheWholeWidth) {
    Runs runs{{2, 3}};
    for (int d : {10, -10, 11}) {
        std::vector<uint8_t> buf = to_bytes(runs);
        RstRLELineEx line(buf.data(), 10, 16);
        EXPECT_THROW(line.sifht_x(d), RstStatus);
        EXPECT_EQ(from_bytes(buf.data(), 16), runs);
    }
}

TEST(RstRLELineN, GrowsOnlyWhenOwned) {
    RstRLELineN<unsigned int> owned(2);
    owned.new_buf();
    for (int i = 0; i < 300; ++i) ASSERT_TRUE(owned.put(uint32_t(i), 2 * i, 2 * i));
    EXPECT_EQ(owned.capacity_, 2 + 3 * 128);
    for (int i = 0; i < 300; ++i) ASSERT_EQ(owned.entries_[i].value(), uint32_t(i));
    EXPECT_EQ(owned.terminate(), 301 * 12);

    std::vector<uint8_t> buf(3 * 12);
    RstRLELineN<unsigned char> over(buf.data(), int32_t(buf.size()));
    EXPECT_TRUE(over.put(1, 0, 0));
    EXPECT_TRUE(over.put(2, 2, 2));
    EXPECT_FALSE(over.put(3, 4, 4)) << "a caller's buffer never grows";
    EXPECT_EQ(over.terminate(), 36);
}

// raw -> runs -> raw for every width 1-70, padding bits set in the source.
TEST(RstEncodeRLE, RoundTripsWithDirtyPadding) {
    for (uint32_t w = 1; w <= 70; ++w) {
        SCOPED_TRACE("width " + std::to_string(w));
        BitImage img = page_image(w, 12, w);
        for (uint32_t x = 0; x < w; ++x) {
            img.set(x, 0, x % 2 == 0);  // the largest list: fills the buffer exactly
            img.set(x, 1, true);
            img.set(x, 2, false);
        }
        img.clean_padding();
        RstEncodeRLE* enc = RstEncodeRLE::create(new RawSource(img, true));
        ASSERT_EQ(enc->read_size(), int(((w + 1) / 2) * 8 + 8));
        std::vector<uint8_t> runs(size_t(enc->read_size()));
        for (uint32_t y = 0; y < img.height; ++y) {
            int n = enc->read(runs.data());
            std::vector<bool> px(w);
            for (uint32_t x = 0; x < w; ++x) px[x] = img.get(x, y);
            ASSERT_EQ(from_bytes(runs.data(), n), reference_runs(px)) << "line " << y;
        }
        enc->reset();
        RstDecodeRLE* dec = RstDecodeRLE::create(enc);
        std::vector<uint8_t> line(size_t(dec->read_size()));
        for (uint32_t y = 0; y < img.height; ++y) {
            ASSERT_EQ(dec->read(line.data()), int(img.stride()));
            ASSERT_EQ(std::memcmp(line.data(), img.row(y), img.stride()), 0) << "line " << y;
        }
        EXPECT_EQ(dec->read(line.data()), 0);
        dec->release();
    }
}

TEST(RstBitsToRuns, WordAndTailEdges) {
    RstBitsToRuns w30(30);
    uint8_t ones[5] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    std::vector<uint8_t> out(w30.buffer_size());
    EXPECT_EQ(from_bytes(out.data(), w30.convert(ones, out.data())), (Runs{{0, 29}}));
    RstBitsToRuns w33(33);
    uint8_t cross[5] = {0, 0, 0, 0x01, 0x80};
    out.resize(w33.buffer_size());
    EXPECT_EQ(from_bytes(out.data(), w33.convert(cross, out.data())), (Runs{{31, 32}}));
    EXPECT_EQ(cross[4], 0x80) << "the line is left as it was";
}

// Lists in order (the decoders' lists: short and long runs, runs in the line's last part word)
// and damaged ones (runs that go back, overlap, end before they start or leave the line), on
// lines of every length around the word size, against painting pixel by pixel.
TEST(RstDecodeRLE, PaintsAsPixelByPixel) {
    std::mt19937 random(714);
    for (int line_size = 1; line_size <= 41; ++line_size)
        for (const bool damaged : {false, true})
            for (int trial = 0; trial < 20; ++trial) {
                const int32_t pixels = line_size * 8;
                Runs runs;
                int32_t x = int32_t(random() % 5);
                while (x < pixels + 10 && runs.size() < 60) {
                    const int32_t length = random() % 4 == 0 ? int32_t(random() % 150) : int32_t(random() % 6);
                    int32_t s = x, e = x + length;
                    if (damaged && random() % 3 == 0) s = int32_t(random() % (pixels + 20)) - 5;
                    if (damaged && random() % 5 == 0) e = s - 1 - int32_t(random() % 3);
                    runs.emplace_back(s, e);
                    x = e + 2 + int32_t(random() % 9);
                }
                std::vector<uint8_t> expected(size_t(line_size), 0);
                // Starts and ends are read as unsigned: a negative start is outside the line,
                // a negative end past its end.
                for (const auto& [s, e] : runs) {
                    if (s == -1) break;  // the end of the list
                    const uint32_t us = uint32_t(s), ue = std::min(uint32_t(e), uint32_t(pixels - 1));
                    if (us >= uint32_t(pixels) || uint32_t(e) < us) continue;
                    for (uint32_t p = us; p <= ue; ++p) expected[p / 8] |= uint8_t(0x80 >> (p % 8));
                }
                const std::vector<uint8_t> list = to_bytes(runs);
                std::vector<uint8_t> line(size_t(line_size), 0x5A);
                RstDecodeRLE::paint(list.data(), int(list.size()), line.data(), line_size);
                EXPECT_EQ(line, expected) << line_size << " " << damaged << " " << trial;
            }
}

// A decoded line's changing elements (never decreasing, equal ones a run of 0, an odd last one
// a run to the width), on lines of every length around the word size and widths that leave
// the last byte part empty, against painting pixel by pixel: text-like lines of few changes
// and halftone-like ones of many (painted another way), the latter with stretches of whole
// words that do not change often or seldom.
TEST(RstDecodeRLE, PaintsElementsAsPixelByPixel) {
    std::mt19937 random(715);
    for (int line_size = 1; line_size <= 41; ++line_size)
        for (int trial = 0; trial < 60; ++trial) {
            const int32_t width = line_size * 8 - int32_t(random() % 8);
            const int kind = trial % 3;
            std::vector<int32_t> e;
            for (int32_t x = int32_t(random() % 3); x <= width && (kind != 0 || e.size() < 80);) {
                e.push_back(x);
                const bool jump = random() % (kind == 2 ? 24 : 4) == 0;
                x += jump ? int32_t(random() % 150) : int32_t(random() % (kind == 0 ? 5 : 3));
            }
            std::vector<uint8_t> expected(size_t(line_size), 0);
            for (size_t k = 0; k < e.size(); k += 2) {
                const int32_t end = k + 1 < e.size() ? e[k + 1] : width;
                for (int32_t p = e[k]; p < end; ++p) expected[size_t(p / 8)] |= uint8_t(0x80 >> (p % 8));
            }
            std::vector<uint8_t> line(size_t(line_size), 0x5A);
            RstDecodeRLE::paint_elements(e.data(), uint32_t(e.size()), width, line.data(), line_size);
            EXPECT_EQ(line, expected) << line_size << " " << trial;
        }
}

// Elements out of order, which no decoder gives, paint nothing outside the line, few or many.
TEST(RstDecodeRLE, PaintsNoElementOutsideTheLine) {
    std::mt19937 random(716);
    for (int line_size : {1, 7, 8, 9, 16, 23})
        for (uint32_t n : {3u, 40u, 400u}) {
            std::vector<int32_t> e(n);
            for (int32_t& x : e) x = int32_t(random() % uint32_t(line_size * 8 + 1));
            std::vector<uint8_t> room(size_t(line_size) + 16, 0x5A);
            RstDecodeRLE::paint_elements(e.data(), n, line_size * 8, room.data(), line_size);
            for (size_t i = size_t(line_size); i < room.size(); ++i) ASSERT_EQ(room[i], 0x5A) << line_size << " " << n;
        }
}

TEST(RstDecodeRLE, PaintsBytes) {
    std::vector<uint8_t> runs = to_bytes({{0, 9}, {12, 13}});
    uint8_t line[2];
    RstDecodeRLE::paint(runs.data(), int(runs.size()), line, 2);
    EXPECT_EQ(line[0], 0xFF);
    EXPECT_EQ(line[1], 0xCC);
}

TEST(RstEncodeRLE, CreateChecksTheSource) {
    EXPECT_THROW(RstEncodeRLE::create(nullptr), RstStatus);
    RstEncodeRLE* enc = RstEncodeRLE::create(new RawSource(make_image(8, 1)));
    try {
        RstEncodeRLE::create(enc);
        ADD_FAILURE() << "a run-list source accepted";
    } catch (const RstStatus& s) {
        EXPECT_EQ(s.status(), RST_ERROR_UNSUITABLE);
    }
    RstRead* raw = new RawSource(make_image(8, 1));
    try {
        RstDecodeRLE::create(raw);
        ADD_FAILURE() << "a raw source accepted";
    } catch (const RstStatus& s) {
        EXPECT_EQ(s.status(), RST_ERROR_UNSUITABLE);
    }
    raw->release();
    enc->release();
}

// ---- operations against a per-pixel reference ----

using Mask = std::vector<std::vector<bool>>;
using Labels = std::vector<std::vector<uint32_t>>;

Mask random_mask(uint32_t w, uint32_t h, std::mt19937& rng) {
    Mask m(h, std::vector<bool>(w));
    for (auto& row : m) {
        uint32_t density = rng() % 4;
        for (uint32_t x = 0; x < w;) {
            uint32_t run = 1 + rng() % (density + 3);
            bool v = rng() % 3 == 0;
            for (uint32_t i = 0; i < run && x < w; ++i) row[x++] = v;
        }
    }
    return m;
}

class RunListSource : public RstRead {
public:
    explicit RunListSource(Mask m, const RstColorType* type = RstColorType::gray_reverse())
        : m_(std::move(m)), type_(type) {}
    void header(RstHeader& h) override {
        h.width = m_.empty() ? 0 : uint32_t(m_[0].size());
        h.height = uint32_t(m_.size());
        h.bits_per_sample = 1;
        h.samples_per_pixel = 1;
        h.encode_type = RST_ENCODE_RUN_LIST;
        h.color_type = type_;
    }
    int read(unsigned char* buf) override {
        if (y_ >= m_.size()) return 0;
        std::vector<uint8_t> b = to_bytes(reference_runs(m_[y_++]));
        std::memcpy(buf, b.data(), b.size());
        return int(b.size());
    }
    void reset() override { y_ = 0; }
    int read_size() override { return int(rst_run_buffer_size(uint32_t(m_[0].size()))); }

private:
    Mask m_;
    const RstColorType* type_;
    size_t y_ = 0;
};

// Valued runs: maximal runs of equal non-zero labels.
class ValuedSource : public RstRead {
public:
    explicit ValuedSource(Labels l, int bits = 32) : l_(std::move(l)), bits_(bits) {}
    void header(RstHeader& h) override {
        h.width = uint32_t(l_[0].size());
        h.height = uint32_t(l_.size());
        h.bits_per_sample = bits_;
        h.samples_per_pixel = 1;
        h.encode_type = RST_ENCODE_LABELED_RUN_LIST;
        h.color_type = RstColorType::none();
    }
    int read(unsigned char* buf) override {
        if (y_ >= l_.size()) return 0;
        const auto& row = l_[y_++];
        int n = 0;
        auto put = [&](uint32_t v, int32_t s, int32_t e) {
            std::memcpy(buf + n * 12, &v, 4);
            std::memcpy(buf + n * 12 + 4, &s, 4);
            std::memcpy(buf + n * 12 + 8, &e, 4);
            ++n;
        };
        for (size_t x = 0; x < row.size();) {
            if (!row[x]) {
                ++x;
                continue;
            }
            size_t s = x;
            while (x < row.size() && row[x] == row[s]) ++x;
            put(row[s], int32_t(s), int32_t(x - 1));
        }
        put(0, -1, -1);
        return n * 12;
    }
    void reset() override { y_ = 0; }
    int read_size() override { return int(l_[0].size() * 12 + 12); }

private:
    Labels l_;
    int bits_;
    size_t y_ = 0;
};

// maximal: runs must be separated by a 0-pixel (the threshold copies touching entries one for
// one, as labelled runs never touch).
Mask read_mask(RstRead* stage, bool maximal = true) {
    RstHeader h(stage);
    EXPECT_EQ(h.encode_type, RST_ENCODE_RUN_LIST);
    Mask m;
    std::vector<uint8_t> buf(size_t(stage->read_size()));
    for (int n; (n = stage->read(buf.data())) > 0;) {
        std::vector<bool> row(h.width);
        for (auto [s, e] : from_bytes(buf.data(), n)) {
            EXPECT_TRUE(s >= 0 && e >= s && uint32_t(e) < h.width) << s << "," << e;
            for (int32_t x = s; x <= e && uint32_t(x) < h.width; ++x) {
                EXPECT_FALSE(row[size_t(x)]) << "runs overlap";
                row[size_t(x)] = true;
            }
        }
        if (maximal) {
            EXPECT_EQ(from_bytes(buf.data(), n), reference_runs(row)) << "runs are maximal and ordered";
        }
        m.push_back(row);
    }
    return m;
}

Labels read_labels(RstRead* stage) {
    RstHeader h(stage);
    Labels l;
    std::vector<uint8_t> buf(size_t(stage->read_size()));
    for (int n; (n = stage->read(buf.data())) > 0;) {
        std::vector<uint32_t> row(h.width);
        for (int off = 0; off + 12 <= n; off += 12) {
            uint32_t v;
            int32_t s, e;
            std::memcpy(&v, buf.data() + off, 4);
            std::memcpy(&s, buf.data() + off + 4, 4);
            std::memcpy(&e, buf.data() + off + 8, 4);
            if (s == -1) break;
            for (int32_t x = s; x <= e; ++x) row[size_t(x)] = v;
        }
        l.push_back(row);
    }
    return l;
}

Mask per_pixel(const Mask& a, const Mask& b, const std::function<bool(bool, bool)>& f) {
    Mask m = a;
    for (size_t y = 0; y < a.size(); ++y)
        for (size_t x = 0; x < a[y].size(); ++x) m[y][x] = f(a[y][x], b[y][x]);
    return m;
}

struct Release {
    void operator()(RstRead* s) const { s->release(); }
};
using StagePtr = std::unique_ptr<RstRead, Release>;

TEST(RunListOperations, NotAndOrMatchPerPixel) {
    std::mt19937 rng(1);
    for (uint32_t w : {1u, 2u, 9u, 33u, 200u}) {
        SCOPED_TRACE("width " + std::to_string(w));
        Mask a = random_mask(w, 20, rng), b = random_mask(w, 20, rng);
        StagePtr n(RstPixelNotRLE::create(new RunListSource(a)));
        EXPECT_EQ(read_mask(n.get()), per_pixel(a, a, [](bool p, bool) { return !p; }));
        std::vector<RstRead*> s1{new RunListSource(a), new RunListSource(b)};
        StagePtr both(RstPixelAndSameSizeRLE1::create(&s1));
        EXPECT_EQ(read_mask(both.get()), per_pixel(a, b, [](bool p, bool q) { return p && q; }));
        std::vector<RstRead*> s2{new RunListSource(a), new RunListSource(b)};
        StagePtr either(RstPixelOrSameSizeRLE1::create(&s2));
        EXPECT_EQ(read_mask(either.get()), per_pixel(a, b, [](bool p, bool q) { return p || q; }));
    }
}

Labels random_labels(uint32_t w, uint32_t h, std::mt19937& rng) {
    Labels l(h, std::vector<uint32_t>(w));
    for (auto& row : l)
        for (uint32_t x = 0; x < w;) {
            uint32_t run = 1 + rng() % 6;
            uint32_t v = rng() % 3 ? 0 : (rng() % 4 == 0 ? 0xFFFFFFFFu : rng() % 9);
            for (uint32_t i = 0; i < run && x < w; ++i) row[x++] = v;
        }
    return l;
}

TEST(RunListOperations, ValuedAndAndThresholdMatchPerPixel) {
    std::mt19937 rng(2);
    for (uint32_t w : {1u, 7u, 64u, 150u}) {
        SCOPED_TRACE("width " + std::to_string(w));
        Labels l = random_labels(w, 15, rng);
        Mask m = random_mask(w, 15, rng);
        std::vector<RstRead*> s{new ValuedSource(l), new RunListSource(m)};
        StagePtr masked(RstPixelAndSameSizeRLEN32_RLE1::create(&s));
        Labels expect = l;
        for (size_t y = 0; y < l.size(); ++y)
            for (size_t x = 0; x < w; ++x) expect[y][x] = m[y][x] ? l[y][x] : 0;
        EXPECT_EQ(read_labels(masked.get()), expect);
        for (uint32_t t : {0u, 4u, 0xFFFFFFFEu}) {
            StagePtr th(RstConvertBits32To1ThresholdRLE::create(new ValuedSource(l), t, RstColorType::gray_reverse()));
            RstHeader h(th.get());
            EXPECT_EQ(h.bits_per_sample, 1);
            EXPECT_EQ(h.color_type, RstColorType::gray_reverse());
            Mask got = read_mask(th.get(), false);
            for (size_t y = 0; y < l.size(); ++y)
                for (size_t x = 0; x < w; ++x) ASSERT_EQ(got[y][x], l[y][x] > t) << x << "," << y << " t " << t;
        }
    }
}

TEST(RunListOperations, ClipsMatchPerPixel) {
    std::mt19937 rng(3);
    const uint32_t w = 100, h = 12;
    Mask m = random_mask(w, h, rng);
    Labels l = random_labels(w, h, rng);
    struct Band {
        uint32_t x, width, y, height;
    };
    for (Band b : {Band{3, 4, 0, 12}, Band{10, 91, 2, 5}, Band{99, 5, 11, 3}, Band{0, 50, 4, 100}, Band{37, 1, 0, 1}}) {
        SCOPED_TRACE(std::to_string(b.x) + "+" + std::to_string(b.width) + ", " + std::to_string(b.y));
        uint32_t cw = std::min(b.width, w - b.x), ch = std::min(b.height, h - b.y);
        StagePtr clip(RstClipWidthRLE::create(RstClipHeightRLE::create(new RunListSource(m), b.y, b.height), b.x, b.width));
        Mask expect(ch, std::vector<bool>(cw));
        for (uint32_t y = 0; y < ch; ++y)
            for (uint32_t x = 0; x < cw; ++x) expect[y][x] = m[b.y + y][b.x + x];
        EXPECT_EQ(RstHeader(clip.get()).width, cw);
        EXPECT_EQ(RstHeader(clip.get()).height, ch);
        EXPECT_EQ(read_mask(clip.get()), expect);
        StagePtr vclip(
            RstClipWidthRLEN<unsigned int>::create(RstClipHeightRLEN::create(new ValuedSource(l), b.y, b.height), b.x, b.width));
        Labels lexpect(ch, std::vector<uint32_t>(cw));
        for (uint32_t y = 0; y < ch; ++y)
            for (uint32_t x = 0; x < cw; ++x) lexpect[y][x] = l[b.y + y][b.x + x];
        EXPECT_EQ(read_labels(vclip.get()), lexpect);
    }
}

TEST(RunListOperations, ClipPassThroughAndRefusals) {
    RstRead* src = new RunListSource(Mask(3, std::vector<bool>(10)));
    EXPECT_EQ(RstClipWidthRLE::create(src, 0, 10), src);
    EXPECT_EQ(RstClipHeightRLE::create(src, 0, 3), src);
    try {
        RstClipWidthRLE::create(src, 10, 1);
        ADD_FAILURE();
    } catch (const RstStatus& s) {
        EXPECT_EQ(s.status(), RST_ERROR_ARGUMENT);
    }
    src->release();
}

TEST(RunListOperations, JoinMatchesPerPixel) {
    std::mt19937 rng(4);
    std::vector<uint32_t> widths{10, 1, 33, 7, 64};
    std::vector<Mask> parts;
    std::vector<RstRead*> sources;
    for (uint32_t w : widths) {
        parts.push_back(random_mask(w, 9, rng));
        // Edges black often, so that runs meet across the seams.
        for (auto& row : parts.back())
            if (rng() % 2) row.front() = row.back() = true;
        sources.push_back(new RunListSource(parts.back()));
    }
    StagePtr join(RstAlignXRLE::create(&sources));
    Mask expect(9);
    for (const Mask& p : parts)
        for (size_t y = 0; y < 9; ++y) expect[y].insert(expect[y].end(), p[y].begin(), p[y].end());
    EXPECT_EQ(RstHeader(join.get()).width, 115u);
    EXPECT_EQ(read_mask(join.get()), expect);
}

TEST(RunListOperations, MismatchedSourcesAreRefused) {
    auto expect_status = [](int status, const std::function<void()>& f) {
        try {
            f();
            ADD_FAILURE() << "accepted";
        } catch (const RstStatus& s) {
            EXPECT_EQ(s.status(), status);
        }
    };
    Mask small(4, std::vector<bool>(10)), wide(4, std::vector<bool>(11)), tall(5, std::vector<bool>(10));
    for (const Mask* other : {&wide, &tall}) {
        std::vector<RstRead*> s{new RunListSource(small), new RunListSource(*other)};
        expect_status(RST_ERROR_UNSUITABLE, [&] { RstPixelAndSameSizeRLE1::create(&s); });
        for (RstRead* r : s) r->release();
    }
    std::vector<RstRead*> one{new RunListSource(small)};
    expect_status(RST_ERROR_ARGUMENT, [&] { RstPixelOrSameSizeRLE1::create(&one); });
    one[0]->release();
    std::vector<RstRead*> colours{new RunListSource(small), new RunListSource(tall, RstColorType::gray())};
    expect_status(RST_ERROR_UNSUITABLE, [&] { RstAlignXRLE::create(&colours); });
    for (RstRead* r : colours) r->release();
    expect_status(RST_ERROR_UNSUITABLE, [] {
        RstRead* raw = new RawSource(make_image(8, 1));
        try {
            RstPixelNotRLE::create(raw);
        } catch (...) {
            raw->release();
            throw;
        }
    });
}

}  // namespace
