// Two-dimensional pages whose lines code runs of length 0 (H(0,0) at a line's start, H(x,0)
// mid-line, a white run of 0 between black runs, a vertical code landing on a0), which some
// writers send and no conformant encoder does: the next line is coded against the changing
// elements as they were coded. The streams are written here bit by bit, wrapped as G3 2-D and
// G4 TIFF pages, and decoded by ours and by libtiff, pixel for pixel; then a seeded run of
// random mode sequences of the same kinds. Damaged lines are delivered as far as they decode.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <unistd.h>

#include "RstCCITTBWTables.h"
#include "RstCCITTOption.h"
#include "RstContext.h"
#include "RstDecodeCCITT.h"
#include "RstDecodeRLE.h"
#include "RstStatus.h"
#include "bilevel_fixtures.h"
#include "ccitt_tiff.h"

namespace {

// A code of a two-dimensional line: a vertical offset (-3 to 3), a horizontal pair or a pass.
enum : int { kH = 4, kP = 5 };
struct Code {
    int mode;
    uint32_t r1 = 0, r2 = 0;
};

// A coded line: two-dimensional codes, or the runs of a one-dimensional line from white.
struct Line {
    bool one_d = false;
    std::vector<Code> codes;
    std::vector<uint32_t> runs;
};

// The stream, most significant bit first.
class BitWriter {
public:
    void put(uint32_t code, int length) {
        for (int i = length - 1; i >= 0; --i) {
            if (bits_ % 8 == 0) bytes_.push_back(0);
            if ((code >> i) & 1) bytes_.back() |= uint8_t(0x80 >> (bits_ % 8));
            ++bits_;
        }
    }
    void eol() { put(1, 12); }
    // A run as T.4 codes it: make-up codes of 2560, one more make-up code, a terminating code.
    void run(bool black, uint32_t length) {
        const RstCCITTCodeTable& t = black ? RstCCITTBWTables::mh_black_table() : RstCCITTBWTables::mh_white_table();
        auto code = [&](uint32_t v) {
            const RstCCITTCodeTable::Entry* e = t.find(int32_t(v));
            ASSERT_NE(e, nullptr) << v;
            put(e->code, int(e->length));
        };
        for (; length >= 2560; length -= 2560) code(2560);
        if (length >= 64) code(length / 64 * 64);
        code(length % 64);
    }
    void mode(const Code& c, bool black) {
        // P 0001, H 001, V0 1, VR1-3 011 000011 0000011, VL1-3 010 000010 0000010.
        static const uint32_t kVCode[] = {0x2, 0x2, 0x2, 0x1, 0x3, 0x3, 0x3};
        static const int kVLength[] = {7, 6, 3, 1, 3, 6, 7};
        if (c.mode == kP) {
            put(1, 4);
        } else if (c.mode == kH) {
            put(1, 3);
            run(black, c.r1);
            run(!black, c.r2);
        } else {
            put(kVCode[c.mode + 3], kVLength[c.mode + 3]);
        }
    }
    const std::vector<uint8_t>& bytes() const { return bytes_; }

private:
    std::vector<uint8_t> bytes_;
    size_t bits_ = 0;
};

// The test's own model of two-dimensional decoding over changing elements as coded: b1 is the
// first reference element right of a0 that changes to the colour other than a0's.
class LineModel {
public:
    LineModel(uint32_t width, const std::vector<int32_t>& reference) : w_(int32_t(width)), ref_(reference) {
        ref_.insert(ref_.end(), 3, w_);
    }
    size_t b1_index() const {
        size_t i = size_t(std::upper_bound(ref_.begin(), ref_.end() - 3, a0) - ref_.begin());
        if ((i & 1) != size_t(colour)) ++i;
        return i;
    }
    int32_t b1() const { return ref_[b1_index()]; }
    int32_t b2() const { return ref_[b1_index() + 1]; }
    // libtiff takes b1 from the next pair of the reference, without looking at a0, while no
    // element of the line is coded yet: after passes at a line's start onto a pair of equal
    // elements its b1 is not the one T.4 gives (b1 right of a0), and no code that uses b1
    // can be sent there.
    bool b1_ambiguous() const {
        if (!elements.empty() || passes == 0) return false;
        size_t k = std::min(ref_.size() - 1, size_t(2 * passes));
        return ref_[k] != b1();
    }
    void apply(const Code& c) {
        if (c.mode == kP) {
            a0 = b2();
            ++passes;
        } else if (c.mode == kH) {
            int32_t from = std::max(a0, 0);
            int32_t a1 = from + int32_t(c.r1), a2 = a1 + int32_t(c.r2);
            if (colour == 0 && a1 >= w_) {
                a0 = w_;
                return;
            }
            elements.push_back(a1);
            elements.push_back(a2);
            a0 = a2;
        } else {
            int32_t a1 = b1() + c.mode;
            elements.push_back(a1);
            colour ^= 1;
            a0 = a1;
        }
    }
    int32_t w_;
    std::vector<int32_t> ref_;
    int32_t a0 = -1;
    int colour = 0;
    int passes = 0;
    std::vector<int32_t> elements;
};

// The changing elements a line leaves for the next one.
std::vector<int32_t> elements_of(const Line& line, uint32_t width, const std::vector<int32_t>& reference) {
    if (line.one_d) {
        // A pair of a white and a black run of 0 leaves no elements.
        std::vector<int32_t> e;
        int32_t x = 0;
        for (size_t i = 0; i < line.runs.size(); i += 2) {
            const uint32_t black = i + 1 < line.runs.size() ? line.runs[i + 1] : 0;
            if (line.runs[i] == 0 && black == 0 && i + 1 < line.runs.size()) continue;
            e.push_back(x += int32_t(line.runs[i]));
            if (i + 1 < line.runs.size()) e.push_back(x += int32_t(black));
        }
        return e;
    }
    LineModel m(width, reference);
    for (const Code& c : line.codes) m.apply(c);
    return m.elements;
}

// Black between an even element and the next; an odd count leaves the last run open to the end.
void draw(BitImage& img, uint32_t y, const std::vector<int32_t>& e) {
    for (size_t i = 0; i < e.size(); i += 2) {
        int32_t end = i + 1 < e.size() ? e[i + 1] : int32_t(img.width);
        for (int32_t x = e[i]; x < end && x < int32_t(img.width); ++x) img.set(uint32_t(x), y, true);
    }
}

struct Page {
    uint32_t width;
    std::vector<Line> lines;
    bool mmr;
    // The strip: G4 ends with EOFB; G3 2-D has EOL and tag bit before every line and ends
    // with RTC.
    std::vector<uint8_t> strip() const {
        BitWriter w;
        std::vector<int32_t> ref;
        for (const Line& line : lines) {
            if (!mmr) {
                w.eol();
                w.put(line.one_d ? 1 : 0, 1);
            }
            if (line.one_d) {
                for (size_t i = 0; i < line.runs.size(); ++i) w.run(i % 2 == 1, line.runs[i]);
            } else {
                LineModel m(width, ref);
                for (const Code& c : line.codes) {
                    w.mode(c, m.colour == 1);
                    m.apply(c);
                }
            }
            ref = elements_of(line, width, ref);
        }
        for (int i = 0; i < (mmr ? 2 : 6); ++i) {
            w.eol();
            if (!mmr) w.put(1, 1);
        }
        return w.bytes();
    }
    BitImage model() const {
        BitImage img = make_image(width, uint32_t(lines.size()));
        std::vector<int32_t> ref;
        for (size_t y = 0; y < lines.size(); ++y) {
            ref = elements_of(lines[y], width, ref);
            draw(img, uint32_t(y), ref);
        }
        return img;
    }
};

// Our decoder over the strip; status is the last one reported (1: none).
BitImage decode_ours(const Page& p, const std::vector<uint8_t>& strip, int& status) {
    const uint32_t h = uint32_t(p.lines.size());
    rst_context()->exchange_status(RST_NO_REPORT);
    RstRead* src = new CodedSource(strip, p.width, h, p.mmr ? RST_ENCODE_MMR : RST_ENCODE_MR, 97);
    RstRead* dec = nullptr;
    if (p.mmr) {
        RstMMROption o(true, false, false);
        dec = RstDecodeMMR::create(src, &o);
    } else {
        RstMROption o(true, false, false, false, 0);
        dec = RstDecodeMR::create(src, &o);
    }
    std::unique_ptr<RstRead, void (*)(RstRead*)> raw(RstDecodeRLE::create(dec), [](RstRead* s) { s->release(); });
    BitImage img = make_image(p.width, h);
    std::vector<uint8_t> buf(size_t(raw->read_size()));
    for (uint32_t y = 0; y < h; ++y) {
        EXPECT_EQ(raw->read(buf.data()), int(img.stride())) << "line " << y;
        std::memcpy(img.bits.data() + y * img.stride(), buf.data(), img.stride());
    }
    status = rst_context()->last_status();
    return img;
}

BitImage decode_libtiff(const Page& p, const std::vector<uint8_t>& strip, std::string& messages) {
    static int file = 0;
    const std::string path = temp_path("zero_runs_" + std::to_string(getpid()) + "_" + std::to_string(file++) + ".tif");
    TiffCodec codec = p.mmr ? TiffCodec{COMPRESSION_CCITTFAX4, 0} : TiffCodec{COMPRESSION_CCITTFAX3, 1};
    return libtiff_read(path, strip, p.width, uint32_t(p.lines.size()), codec, messages);
}

std::string image_diff(const BitImage& a, const BitImage& b) {
    for (uint32_t y = 0; y < a.height; ++y)
        for (uint32_t x = 0; x < a.width; ++x)
            if (a.get(x, y) != b.get(x, y)) return "first difference at x " + std::to_string(x) + " line " + std::to_string(y);
    return "";
}

// "H0,0 H202,74 | P V0 VL2" (lines apart by |), "1D:5,0,5" a one-dimensional line's runs.
std::vector<Line> parse(const std::string& text) {
    std::vector<Line> lines(1);
    std::istringstream in(text);
    std::string t;
    while (in >> t) {
        if (t == "|") {
            lines.emplace_back();
        } else if (t.rfind("1D:", 0) == 0) {
            lines.back().one_d = true;
            std::istringstream runs(t.substr(3));
            for (std::string r; std::getline(runs, r, ',');) lines.back().runs.push_back(uint32_t(std::stoul(r)));
        } else if (t[0] == 'H') {
            size_t comma = t.find(',');
            lines.back().codes.push_back({kH, uint32_t(std::stoul(t.substr(1, comma - 1))), uint32_t(std::stoul(t.substr(comma + 1)))});
        } else if (t == "P") {
            lines.back().codes.push_back({kP});
        } else if (t == "V0") {
            lines.back().codes.push_back({0});
        } else {
            int n = t[2] - '0';
            lines.back().codes.push_back({t[1] == 'R' ? n : -n});
        }
    }
    return lines;
}

using Runs = std::vector<std::pair<uint32_t, uint32_t>>;

BitImage image_of(uint32_t width, const std::vector<Runs>& rows) {
    BitImage img = make_image(width, uint32_t(rows.size()));
    for (size_t y = 0; y < rows.size(); ++y)
        for (auto [s, e] : rows[y])
            for (uint32_t x = s; x <= e; ++x) img.set(x, uint32_t(y), true);
    return img;
}

struct PageCase {
    const char* name;
    uint32_t width;
    const char* lines;
    std::vector<Runs> black;  // each line's black runs, first and last pixel
};

const PageCase kPages[] = {
    {"H00_then_pass", 300, "H0,0 H202,74 H24,0 | P V0 V0 V0 | V0 V0 V0", {{{202, 275}}, {{202, 275}}, {{202, 275}}}},
    {"Hx0_mid_line", 100, "H10,20 H15,0 H20,10 H25,0 | V0 V0 P V0 V0 V0", {{{10, 29}, {65, 74}}, {{10, 29}, {65, 74}}}},
    {"white_0_between_black_runs", 40, "H5,5 H0,5 H25,0 | V0 V0 V0", {{{5, 14}}, {{5, 9}}}},
    {"vertical_landing_on_a0", 40, "H10,2 H28,0 | V0 VL2 V0 | V0 V0", {{{10, 11}}, {}, {{10, 39}}}},
    {"repeated_H00", 50, "H0,0 H0,0 H0,0 H10,5 H35,0 | V0 V0 V0", {{{10, 14}}, {{0, 14}}}},
    {"repeated_H00_mid_line_then_pass", 50, "H20,5 H0,0 H0,0 H10,5 H10,0 | V0 V0 P V0",
     {{{20, 24}, {35, 39}}, {{20, 24}}}},
    {"pass_and_vertical_at_the_edges", 16, "H0,3 H10,1 H2,0 | V0 V0 VR2 V0 | P VR1",
     {{{0, 2}, {13, 13}}, {{0, 2}, {15, 15}}, {}}},
    {"one_d_zero_runs_then_two_d", 40, "1D:5,0,5,5,0,5,20 | V0 V0 V0", {{{10, 19}}, {{5, 14}}}},
    {"one_d_white_0_between_black_runs_then_two_d", 40, "1D:3,4,0,3,30 | V0 V0 V0", {{{3, 9}}, {{3, 6}}}},
    {"one_d_white_0_black_0_changes_nothing", 40, "1D:0,2,0,30,0,0,8 | VR2 P", {{{0, 31}}, {{2, 39}}}},
};

class CCITTZeroRuns : public ::testing::TestWithParam<PageCase> {};

// Each page as G3 2-D and, without one-dimensional lines, as G4.
TEST_P(CCITTZeroRuns, DecodesAsLibtiffAndAsCoded) {
    const PageCase& c = GetParam();
    const std::vector<Line> lines = parse(c.lines);
    const bool has_1d = std::any_of(lines.begin(), lines.end(), [](const Line& l) { return l.one_d; });
    const BitImage expect = image_of(c.width, c.black);
    for (bool mmr : {false, true}) {
        if (mmr && has_1d) continue;
        SCOPED_TRACE(mmr ? "G4" : "G3 2-D");
        Page page{c.width, lines, mmr};
        ASSERT_EQ(image_diff(page.model(), expect), "") << "the case's own lines";
        std::vector<uint8_t> strip = page.strip();
        int status = 0;
        EXPECT_EQ(image_diff(decode_ours(page, strip, status), expect), "");
        EXPECT_EQ(status, RST_NO_REPORT) << rst_context()->last_text();
        std::string messages;
        EXPECT_EQ(image_diff(decode_libtiff(page, strip, messages), expect), "");
        EXPECT_EQ(messages, "");
    }
}

INSTANTIATE_TEST_SUITE_P(Pages, CCITTZeroRuns, ::testing::ValuesIn(kPages),
                         [](const auto& info) { return std::string(info.param.name); });

// Damaged data: a horizontal code in black whose white run passes the line's end. The black
// run it completed stays, as in libtiff, and the line is reported.
TEST(CCITTDamagedLine, HorizontalInBlackKeepsTheBlackRunItEnded) {
    const BitImage expect = image_of(10, {{{2, 9}}, {{2, 3}}});
    for (bool mmr : {false, true}) {
        SCOPED_TRACE(mmr ? "G4" : "G3 2-D");
        Page page{10, parse("H2,8 | V0 H2,9"), mmr};
        std::vector<uint8_t> strip = page.strip();
        int status = 0;
        EXPECT_EQ(image_diff(decode_ours(page, strip, status), expect), "");
        EXPECT_GT(status, 1) << "reported as a warning";
        std::string messages;
        EXPECT_EQ(image_diff(decode_libtiff(page, strip, messages), expect), "");
        EXPECT_NE(messages, "") << "libtiff finds the line damaged too";
    }
}

// A run length for a room of pixels: often 0, mostly short, now and then long (make-up codes).
uint32_t random_run(std::mt19937& rng, uint32_t room) {
    const uint32_t kind = rng() % 20;
    if (room == 0 || kind < 7) return 0;
    if (kind < 14) return std::min<uint32_t>(room, 1 + rng() % 8);
    if (kind < 19) return std::min<uint32_t>(room, 1 + rng() % 100);
    return uint32_t(rng() % (room + 1));
}

// Elements a random line may code: libtiff keeps at least twice the width a line on
// two-dimensional pages.
size_t element_room(uint32_t width) { return width + 16; }

// A two-dimensional line of random codes a decoder must accept: passes while b1 is inside the
// line, vertical codes that stay between a0 and the width (landing on a0 included) and
// horizontal pairs with runs of 0; after some codes, or when the line holds many elements, one
// horizontal pair ends it.
Line random_2d(std::mt19937& rng, uint32_t width, const std::vector<int32_t>& ref) {
    LineModel m(width, ref);
    Line line;
    const int32_t w = int32_t(width);
    for (int n = 0; m.a0 < w; ++n) {
        const uint32_t room = uint32_t(w - std::max(m.a0, 0));
        std::vector<Code> options;
        if (n >= 60 || m.elements.size() + 4 > element_room(width)) {
            options.push_back({kH, room, 0});
        } else {
            const uint32_t r1 = random_run(rng, room);
            options.push_back({kH, r1, random_run(rng, room - r1)});
            options.push_back({kH, random_run(rng, room), 0});
            options.push_back({kH, 0, 0});
            if (!m.b1_ambiguous()) {
                const int32_t b1 = m.b1();
                if (b1 < w) options.insert(options.end(), 2, Code{kP});
                for (int v = -3; v <= 3; ++v) {
                    const int32_t a1 = b1 + v;
                    if (a1 > w || a1 < std::max(m.a0, 0)) continue;
                    options.insert(options.end(), a1 == m.a0 ? 3 : 1, Code{v});
                }
            }
        }
        const Code c = options[rng() % options.size()];
        line.codes.push_back(c);
        m.apply(c);
    }
    return line;
}

// A one-dimensional line of runs from white, runs of 0 among them.
Line random_1d(std::mt19937& rng, uint32_t width) {
    Line line;
    line.one_d = true;
    uint32_t x = 0;
    do {
        const uint32_t room = width - x;
        const bool last = line.runs.size() >= 60 || line.runs.size() + 2 > element_room(width);
        const uint32_t r = last ? room : random_run(rng, room);
        line.runs.push_back(r);
        x += r;
    } while (x < width);
    return line;
}

uint32_t test_seed() {
    const char* given = std::getenv("M714E_CCITT_SEED");
    return given ? uint32_t(std::stoul(given)) : std::random_device{}();
}

// Random pages of random lines, G3 2-D with one- and two-dimensional lines and G4, a few
// thousand lines each: ours, libtiff and the test's own model give the same pixels.
// M714E_CCITT_SEED repeats a run.
TEST(CCITTZeroRunsRandom, PagesDecodeAsLibtiff) {
    const uint32_t seed = test_seed();
    std::printf("M714E_CCITT_SEED=%u\n", seed);
    RecordProperty("seed", std::to_string(seed));
    SCOPED_TRACE("M714E_CCITT_SEED=" + std::to_string(seed));
    std::mt19937 rng(seed);
    for (bool mmr : {false, true}) {
        uint32_t lines = 0, zero_pairs = 0;
        for (int number = 0; lines < 3000; ++number) {
            const uint32_t kind = rng() % 5;
            const uint32_t width = kind < 2 ? 1 + rng() % 40 : kind < 4 ? 41 + rng() % 360 : 401 + rng() % 2600;
            Page page{width, {}, mmr};
            std::vector<int32_t> ref;
            for (uint32_t y = 0, h = 10 + rng() % 50; y < h; ++y) {
                page.lines.push_back(!mmr && rng() % 2 ? random_1d(rng, width) : random_2d(rng, width, ref));
                ref = elements_of(page.lines.back(), width, ref);
                for (size_t i = 1; i < ref.size(); ++i) zero_pairs += ref[i] == ref[i - 1] && ref[i] < int32_t(width);
            }
            lines += uint32_t(page.lines.size());
            const std::vector<uint8_t> strip = page.strip();
            int status = 0;
            std::string messages;
            const BitImage theirs = decode_libtiff(page, strip, messages);
            const BitImage ours = decode_ours(page, strip, status);
            const std::string where = std::string(mmr ? "G4" : "G3 2-D") + " page " + std::to_string(number) +
                                      ", width " + std::to_string(width) + ": ";
            ASSERT_EQ(messages, "") << where;
            ASSERT_EQ(image_diff(page.model(), theirs), "") << where << "the test's model against libtiff";
            ASSERT_EQ(image_diff(ours, theirs), "") << where;
            ASSERT_EQ(status, RST_NO_REPORT) << where << rst_context()->last_text();
        }
        std::printf("%s: %u lines, %u runs of 0 in the references\n", mmr ? "G4" : "G3 2-D", lines, zero_pairs);
        EXPECT_GT(zero_pairs, lines) << "the lines code runs of 0";
    }
}

}  // namespace
