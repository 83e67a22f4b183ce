// The -lh4- compressor: every stream is decoded by lhasa (wrapped as a level-0 LZH member by
// pfl_check.py) back to its input, its check word is the XOR of its words, output comes in
// whole 1024-byte pieces with a pause after each, and a counting run agrees with a real one.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "PflCompressor.h"
#include "pfl_fixtures.h"
#include "tool_fixtures.h"

namespace {

using Bytes = std::vector<unsigned char>;

struct Collect {
    Bytes bytes;
    std::vector<int> pieces;
    int limit = -1;  // take at most this many of a delivery (-1: all)
};

int collect(void* user, const unsigned char* p, int n) {
    auto* c = static_cast<Collect*>(user);
    const int take = c->limit >= 0 ? std::min(n, c->limit) : n;
    c->bytes.insert(c->bytes.end(), p, p + take);
    c->pieces.push_back(n);
    return take;
}

struct Source {
    const char* name;
    Bytes bytes;
};

Bytes random_bytes(size_t n, unsigned seed) {
    std::mt19937 rng(seed);
    Bytes b(n);
    for (auto& x : b) x = static_cast<unsigned char>(rng());
    return b;
}

Bytes text_bytes(size_t n) {
    static const char* words[] = {"page ", "scan ", "thumbnail ", "document ", "the ", "of ", "folio\r\n",
                                  "structure ", "record ", "lastmid ", "childdim "};
    std::mt19937 rng(7);
    std::string s;
    while (s.size() < n) s += words[rng() % 11];
    s.resize(n);
    return Bytes(s.begin(), s.end());
}

std::vector<Source> sources() {
    std::vector<Source> list;
    list.push_back({"empty", {}});
    list.push_back({"one", {0x41}});
    list.push_back({"three", {1, 2, 3}});
    list.push_back({"spaces", Bytes(5000, ' ')});
    list.push_back({"constant", Bytes(70000, 0)});
    list.push_back({"random", random_bytes(100000, 1)});
    list.push_back({"text", text_bytes(120000)});
    for (size_t n : {4095u, 4096u, 4097u, 16359u, 16360u, 16361u, 16384u}) {
        list.push_back({nullptr, text_bytes(n)});
        list.push_back({nullptr, random_bytes(n, static_cast<unsigned>(n))});
    }
    // Long matches mixed with literals, and a pattern whose best match lies exactly 4096 back.
    Bytes mixed = random_bytes(4096, 9);
    Bytes tail = mixed;
    mixed.insert(mixed.end(), tail.begin(), tail.end());
    for (int i = 0; i < 30000; ++i) mixed.push_back(static_cast<unsigned char>((i * i) % 7 + (i % 300 == 0 ? 100 : 0)));
    list.push_back({"mixed", mixed});
    return list;
}

std::string name_of(const Source& s, size_t i) {
    return s.name ? s.name : "sized" + std::to_string(i) + "_" + std::to_string(s.bytes.size());
}

// Drives a stream as the document builder does: empties the output before every call and
// offers bytes again when the engine paused before taking any.
Bytes compress(PflCompressor& c, const Bytes& in, size_t piece, Collect& out) {
    EXPECT_EQ(c.start(collect, &out), 0);
    size_t at = 0;
    while (at < in.size()) {
        const size_t before = out.bytes.size();
        const int n = static_cast<int>(std::min(piece, in.size() - at));
        const int r = c.feed(in.data() + at, n);
        if (r > 0) at += static_cast<size_t>(r);
        else if (out.bytes.size() == before) at += static_cast<size_t>(n);
    }
    int r;
    while ((r = c.finish()) > 0) {}
    EXPECT_EQ(r, 0);
    return out.bytes;
}

TEST(PflCompressor, LhasaDecodesEveryStreamToItsInput) {
    PflCompressor c;
    ASSERT_EQ(c.create(), 0);
    const auto list = sources();
    std::vector<std::string> names;
    std::set<int64_t> tails;
    for (size_t i = 0; i < list.size(); ++i) {
        const Source& s = list[i];
        const std::string name = name_of(s, i);
        // Odd feed sizes: the engine's own buffering must not depend on the caller's pieces.
        Collect out;
        const Bytes packed = compress(c, s.bytes, 777 + i * 100, out);
        const int64_t size = c.size();
        const uint32_t check = c.check();
        EXPECT_EQ(size, static_cast<int64_t>(packed.size())) << name;
        tails.insert(size % 4);
        for (size_t k = 0; k + 1 < out.pieces.size(); ++k) EXPECT_EQ(out.pieces[k], 1024) << name << " piece " << k;
        ASSERT_FALSE(out.pieces.empty()) << name;
        EXPECT_GE(out.pieces.back(), 1) << name;
        EXPECT_LE(out.pieces.back(), 1024) << name;

        // A counting run over the same bytes, fed differently, gives the same size and word.
        ASSERT_EQ(c.start(nullptr, nullptr), 0);
        for (size_t at = 0; at < s.bytes.size(); at += 4096) {
            const int n = static_cast<int>(std::min<size_t>(4096, s.bytes.size() - at));
            EXPECT_EQ(c.feed(s.bytes.data() + at, n), 0) << name << ": a counting run never pauses";
        }
        EXPECT_EQ(c.finish(), 0);
        EXPECT_EQ(c.size(), size) << name;
        EXPECT_EQ(c.check(), check) << name;

        write_file(fixture_path(name + ".raw"), s.bytes);
        write_file(fixture_path(name + ".lh4"), packed);
        char hex[16];
        std::snprintf(hex, sizeof hex, "%08x", check);
        std::ofstream(fixture_path(name + ".chk")) << hex;
        names.push_back(name);
    }
    // The check word leaves out every length of incomplete last word.
    EXPECT_EQ(tails.size(), 4u);
    EXPECT_EQ(run_pfl_check("lzh", names), "ok\n");
}

TEST(PflCompressor, RandomDataExpandsOnlySlightlyAndTextShrinks) {
    PflCompressor c;
    ASSERT_EQ(c.create(), 0);
    for (const Source& s : sources()) {
        if (!s.name || s.bytes.size() < 1000) continue;
        Collect out;
        compress(c, s.bytes, 4096, out);
        const double ratio = static_cast<double>(c.size()) / static_cast<double>(s.bytes.size());
        if (std::string(s.name) == "random") {
            EXPECT_LT(ratio, 1.02) << s.name;
        } else {
            EXPECT_LT(ratio, 0.5) << s.name;
        }
    }
}

TEST(PflCompressor, OnePiecePerCallAndARepeatedOfferAfterAPause) {
    PflCompressor c;
    ASSERT_EQ(c.create(), 0);
    const Bytes in = random_bytes(40000, 3);
    Collect out;
    ASSERT_EQ(c.start(collect, &out), 0);
    size_t at = 0;
    int zero_with_output = 0;
    while (at < in.size()) {
        const size_t before = out.pieces.size();
        const int n = static_cast<int>(std::min<size_t>(3000, in.size() - at));
        const int r = c.feed(in.data() + at, n);
        EXPECT_LE(out.pieces.size(), before + 1) << "at most one delivery per call";
        EXPECT_GE(r, 0);
        EXPECT_LE(r, n);
        if (r > 0) {
            EXPECT_EQ(out.pieces.size(), before + 1) << "a positive count is a pause after a delivery";
            at += static_cast<size_t>(r);
        } else if (out.pieces.size() > before) {
            ++zero_with_output;  // paused before taking any: same bytes again
        } else {
            at += static_cast<size_t>(n);
        }
    }
    int r;
    int finish_calls = 0;
    while ((r = c.finish()) > 0) ++finish_calls;
    EXPECT_EQ(r, 0);
    EXPECT_GT(zero_with_output + finish_calls, 0) << "random data leaves more than a piece per buffer";
    EXPECT_EQ(c.size(), static_cast<int64_t>(out.bytes.size()));
    EXPECT_EQ(c.finish(), 0) << "a finished stream stays finished";
}

TEST(PflCompressor, ACallbackTakingLessFailsTheStream) {
    PflCompressor c;
    ASSERT_EQ(c.create(), 0);
    const Bytes in = random_bytes(20000, 5);
    Collect out;
    out.limit = 1000;
    ASSERT_EQ(c.start(collect, &out), 0);
    for (size_t at = 0; at < in.size(); at += 512) (void)c.feed(in.data() + at, 512);  // results do not matter here
    EXPECT_EQ(out.pieces.size(), 1u) << "nothing is delivered after the refused piece";
    EXPECT_EQ(c.feed(in.data(), 512), 0);
    EXPECT_EQ(c.finish(), -1);
    EXPECT_EQ(c.finish(), -1);
    // A new stream starts afresh.
    Collect again;
    const size_t again_size = compress(c, in, 4096, again).size();
    EXPECT_EQ(again_size, static_cast<size_t>(c.size()));

    // A short take at the last, partial piece fails finish too.
    Collect last;
    last.limit = 10;
    ASSERT_EQ(c.start(collect, &last), 0);
    EXPECT_EQ(c.feed(in.data(), 100), 0);
    EXPECT_EQ(c.finish(), -1);
}

TEST(PflCompressor, NothingWorksWithoutAnEngineAndAFreshStreamIsEmpty) {
    PflCompressor none;
    unsigned char b = 0;
    EXPECT_EQ(none.start(nullptr, nullptr), -1);
    EXPECT_EQ(none.feed(&b, 1), -1);
    EXPECT_EQ(none.finish(), -1);
    EXPECT_EQ(none.size(), -1);

    PflCompressor c;
    ASSERT_EQ(c.create(), 0);
    ASSERT_EQ(c.start(nullptr, nullptr), 0);
    // No output yet: no bytes, and a stream of fewer than four bytes has check word 0.
    EXPECT_EQ(c.size(), 0);
    EXPECT_EQ(c.check(), 0u);
}

}  // namespace
