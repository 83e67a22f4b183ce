// The two combining rules of the bilevel reductions, OR and AND, shared by the packed-line and
// the run-list stages: what an empty window gives, how bytes combine, and each stage's texts.
#pragma once

#include <cstdint>

class RstRunCursor;
class RstRunOut;

// Whether bytes first to last (inclusive) of a packed line all equal neutral.
bool rst_logic_neutral(const unsigned char* line, int32_t first, int32_t last, unsigned char neutral);

struct RstLogicOr {
    static constexpr bool kEmpty = false;  // what a window without pixels gives
    static unsigned char combine(unsigned char a, unsigned char b) { return a | b; }
    // Whether the pixels [from, to) of a packed line decide the result: any set.
    static bool window(const unsigned char* line, int32_t from, int32_t to);
    // The output pixels [a, b) that a source run (s, t) reaches at ratio ratio (4096ths, at
    // most 1.0): every pixel it touches.
    static void candidate(int64_t s, int64_t t, int64_t ratio, int64_t& a, int64_t& b);
    // The union of two run lists, touching runs joined.
    static void merge(RstRunCursor& upper, RstRunCursor& lower, RstRunOut& out);
    static constexpr const char* kFront = "RstScaleOR::create()";
    static constexpr const char* kWidth = "RstScaleWidthOR::create()";
    static constexpr const char* kWidthNew = "RstScaleWidthOR::RstScaleWidthOR()";
    static constexpr const char* kHeight = "RstScaleHeightOR::create()";
    static constexpr const char* kHeightNew = "RstScaleHeightOR::RstScaleHeightOR()";
    static constexpr const char* kRunFront = "RstScaleRLEOR::create()";
    static constexpr const char* kRunWidth = "RstScaleWidthRLEOR::create()";
    static constexpr const char* kRunHeight = "RstScaleHeightRLEOR::create()";
    static constexpr const char* kRunHeightNew = "RstScaleHeightRLEOR::RstScaleHeightRLEOR()";
};

struct RstLogicAnd {
    static constexpr bool kEmpty = true;
    static unsigned char combine(unsigned char a, unsigned char b) { return a & b; }
    // All of the pixels [from, to) set.
    static bool window(const unsigned char* line, int32_t from, int32_t to);
    // The output pixels a source run covers wholly, short of the last when the next source
    // pixel ends in the same output pixel; may be empty.
    static void candidate(int64_t s, int64_t t, int64_t ratio, int64_t& a, int64_t& b);
    // The intersection of two run lists.
    static void merge(RstRunCursor& upper, RstRunCursor& lower, RstRunOut& out);
    static constexpr const char* kFront = "RstScaleAND::create()";
    static constexpr const char* kWidth = "RstScaleWidthAND::create()";
    static constexpr const char* kWidthNew = "RstScaleWidthAND::RstScaleWidthAND()";
    static constexpr const char* kHeight = "RstScaleHeightAND::create()";
    static constexpr const char* kHeightNew = "RstScaleHeightAND::RstScaleHeightAND()";
    static constexpr const char* kRunFront = "RstScaleRLEAND::create()";
    static constexpr const char* kRunWidth = "RstScaleWidthRLEAND::create()";
    static constexpr const char* kRunHeight = "RstScaleHeightRLEAND::create()";
    static constexpr const char* kRunHeightNew = "RstScaleHeightRLEAND::RstScaleHeightRLEAND()";
};
