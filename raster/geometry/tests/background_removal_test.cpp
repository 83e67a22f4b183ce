// Background removal: which part of a region holding pixels of both candidate masks is taken
// for background (the part whose gray is nearer the region's surroundings; without
// surroundings the smaller part, the dark one at equal counts), regions of one mask left alone,
// the modes, raw and run-list masks alike, and the refusals.
#include <gtest/gtest.h>

#include <functional>

#include "RstRemoveBackground.h"
#include "RstStatus.h"
#include "mask_fixtures.h"
#include "message_capture.h"
#include "thrown_status.h"

namespace {

struct Released {
    void operator()(RstRead* r) const {
        if (r) r->release();
    }
};
using Stage = std::unique_ptr<RstRead, Released>;

struct Strip {
    std::vector<Bytes> gray;
    Mask bright, dark;
};

Strip page(uint32_t w, uint32_t h, unsigned char paper) {
    return {std::vector<Bytes>(h, Bytes(w, paper)), blank(w, h), blank(w, h)};
}

// Sets the rectangle [x0, x1] × [y0, y1] in the mask and paints it in the gray page.
void put(Strip& s, Mask& m, uint32_t x0, uint32_t x1, uint32_t y0, uint32_t y1, unsigned char gray) {
    for (uint32_t y = y0; y <= y1; ++y)
        for (uint32_t x = x0; x <= x1; ++x) {
            m[y][x] = 1;
            s.gray[y][x] = gray;
        }
}

LineSource* mask_stage(const Mask& m, bool runs) { return runs ? run_source(m) : packed_source(m); }

// The resulting mask, for raw and for run-list candidate masks; both must agree.
Mask removed(const Strip& s, int32_t mode, uint32_t closing = 1) {
    const uint32_t w = uint32_t(s.gray[0].size());
    Mask first;
    for (bool runs : {false, true}) {
        Stage r(RstRemoveBackground::create(LineSource::create(image_header(w, uint32_t(s.gray.size()), 8, 1), s.gray),
                                            mask_stage(s.bright, runs), mask_stage(s.dark, runs), closing, mode));
        EXPECT_TRUE(r);
        if (!r) return {};
        const RstHeader h(r.get());
        EXPECT_EQ(h.encode_type, RST_ENCODE_RUN_LIST);
        EXPECT_EQ(h.bits_per_sample, 1);
        const Mask m = unrun(drain(r.get()), w);
        if (!runs) first = m;
        else EXPECT_EQ(m, first) << "run-list masks give what raw masks give";
    }
    return first;
}

Mask either(const Mask& a, const Mask& b) {
    Mask m = a;
    for (size_t y = 0; y < m.size(); ++y)
        for (size_t x = 0; x < m[y].size(); ++x) m[y][x] |= b[y][x];
    return m;
}

TEST(RemoveBackground, EmptyMasksByMode) {
    const Strip s = page(24, 10, 200);
    for (int32_t mode : {0, 1, 2}) EXPECT_EQ(removed(s, mode), blank(24, 10)) << "mode " << mode;
}

TEST(RemoveBackground, WithoutMixedRegionsEachModeGivesItsMasks) {
    Strip s = page(40, 16, 200);
    put(s, s.bright, 2, 6, 2, 5, 250);
    put(s, s.dark, 20, 30, 8, 12, 40);
    EXPECT_EQ(removed(s, RstRemoveBackground::kBright), s.bright);
    EXPECT_EQ(removed(s, RstRemoveBackground::kDark), s.dark);
    EXPECT_EQ(removed(s, RstRemoveBackground::kBoth), either(s.bright, s.dark));
}

TEST(RemoveBackground, ThePartNearerTheSurroundingGrayIsBackground) {
    const struct {
        const char* name;
        unsigned char paper, bright_gray, dark_gray;
        bool bright_goes;
    } cases[] = {
        // Surroundings equal to the bright part's mean: the bright part is paper seen through.
        {"bright like the paper", 200, 200, 50, true},
        {"dark like the paper", 60, 230, 60, false},
        {"bright nearer", 150, 180, 40, true},
        {"dark nearer", 120, 250, 100, false},
    };
    for (const auto& c : cases) {
        Strip s = page(40, 20, c.paper);
        // One region: a bright block touching a dark block, merged by the closing.
        put(s, s.bright, 10, 14, 5, 14, c.bright_gray);
        put(s, s.dark, 15, 19, 5, 14, c.dark_gray);
        // A region of the bright mask alone stays in every case.
        put(s, s.bright, 30, 34, 2, 4, c.bright_gray);
        Mask lone = blank(40, 20);
        for (uint32_t y = 2; y <= 4; ++y)
            for (uint32_t x = 30; x <= 34; ++x) lone[y][x] = 1;
        const Mask bright_left = c.bright_goes ? lone : s.bright;
        const Mask dark_left = c.bright_goes ? s.dark : blank(40, 20);
        EXPECT_EQ(removed(s, RstRemoveBackground::kBright), bright_left) << c.name;
        EXPECT_EQ(removed(s, RstRemoveBackground::kDark), dark_left) << c.name;
        EXPECT_EQ(removed(s, RstRemoveBackground::kBoth), either(bright_left, dark_left)) << c.name;
    }
}

TEST(RemoveBackground, TheDecisionOnAMixedRegion) {
    const struct {
        const char* name;
        uint32_t contour_count;
        long double contour, bright_mean, dark_mean;
        uint32_t bright_count, dark_count;
        bool bright_goes;
    } cases[] = {
        {"contour equals the bright mean", 30, 200, 200, 50, 10, 10, true},
        {"contour equals the dark mean", 30, 50, 200, 50, 10, 10, false},
        // Differences are truncated before they are compared: 0.9 and −0.9 both count 0.
        {"a tie after truncation keeps the bright part", 30, 100, 100.9L, 99.1L, 5, 50, false},
        {"1.5 against 2.5: bright nearer", 30, 100, 101.5L, 97.5L, 5, 50, true},
        // A region without surroundings: the part with fewer pixels goes.
        {"no contour, bright smaller", 0, 0, 200, 50, 9, 10, true},
        {"no contour, dark smaller", 0, 0, 200, 50, 10, 9, false},
        {"no contour, equal counts: the dark part goes", 0, 0, 200, 50, 10, 10, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RstRemoveBackground::bright_is_background(c.contour_count, c.contour, c.bright_count, c.bright_mean,
                                                            c.dark_count, c.dark_mean),
                  c.bright_goes)
            << c.name;
}

TEST(RemoveBackground, ARegionOnOneGrayLosesItsDarkPart) {
    // The closing of the run-list masks leaves a border around any region, so a region always
    // has a contour: on a page of one gray both parts are equally near it, and the dark goes.
    for (uint32_t bright_columns : {3u, 4u, 5u}) {
        Strip s = page(8, 4, 128);
        put(s, s.bright, 0, bright_columns - 1, 0, 3, 128);
        put(s, s.dark, bright_columns, 7, 0, 3, 128);
        EXPECT_EQ(removed(s, RstRemoveBackground::kBoth), s.bright) << bright_columns;
    }
}

TEST(RemoveBackground, ARegionFillingTheStripLosesItsSmallerPartTheDarkAtEqualCounts) {
    // Masks of the gray type are closed with the outside of the strip counted as set, so a
    // region can cover the whole strip and have no contour: the pixel counts decide. (Masks of
    // the reversed-gray type, as the text detection hands over, keep a border and a contour.)
    // The bright part lies along the edges, where a contour would have found its gray.
    enum Left { kBrightMask, kDarkMask, kNothing };
    struct Case {
        const char* name;
        uint32_t dark_rows;  // the middle rows of the 8, the others bright
        int32_t mode;
        Left left;
    } cases[] = {
        {"equal counts: the dark part goes", 4, RstRemoveBackground::kBoth, kBrightMask},
        {"equal counts, bright mask: it stays", 4, RstRemoveBackground::kBright, kBrightMask},
        {"equal counts, dark mask: it goes", 4, RstRemoveBackground::kDark, kNothing},
        {"fewer dark pixels: the dark part goes", 2, RstRemoveBackground::kBoth, kBrightMask},
        {"fewer bright pixels: the bright part goes", 6, RstRemoveBackground::kBoth, kDarkMask},
    };
    for (const Case& c : cases) {
        Strip s = page(8, 8, 0);
        const uint32_t top = 4 - c.dark_rows / 2, bottom = top + c.dark_rows - 1;
        put(s, s.dark, 0, 7, top, bottom, 50);
        for (uint32_t y = 0; y < 8; ++y)
            if (y < top || y > bottom) put(s, s.bright, 0, 7, y, y, 200);
        Stage r(RstRemoveBackground::create(LineSource::create(image_header(8, 8, 8, 1), s.gray),
                                            run_source(s.bright, RstColorType::gray()),
                                            run_source(s.dark, RstColorType::gray()), 1, c.mode));
        ASSERT_TRUE(r) << c.name;
        EXPECT_EQ(RstHeader(r.get()).color_type, RstColorType::gray()) << c.name;
        EXPECT_EQ(unrun(drain(r.get()), 8), c.left == kBrightMask ? s.bright : c.left == kDarkMask ? s.dark : blank(8, 8))
            << c.name;
    }
}

TEST(RemoveBackground, OtherModesFail) {
    for (bool regions : {false, true}) {
        Strip s = page(20, 10, 200);
        if (regions) {
            put(s, s.bright, 2, 4, 2, 4, 250);
            put(s, s.dark, 5, 7, 2, 4, 20);
        }
        RstRead* gray = LineSource::create(image_header(20, 10, 8, 1), s.gray);
        RstRead* bright = packed_source(s.bright);
        RstRead* dark = packed_source(s.dark);
        MessageCapture messages;
        EXPECT_EQ(thrown_status([&] { (void)RstRemoveBackground::create(gray, bright, dark, 1, 5); }), RST_ERROR_ARGUMENT)
            << (regions ? "after the analysis" : "without regions");
        EXPECT_EQ(messages.lines().back(), "RstRemoveBackground::create()");
        // The inputs are the caller's again.
        gray->release();
        bright->release();
        dark->release();
    }
}

TEST(RemoveBackground, Refusals) {
    // A refused create leaves its inputs to the caller, who lets them go after each case.
    std::vector<RstRead*> given;
    auto keep = [&given](RstRead* s) {
        given.push_back(s);
        return s;
    };
    auto gray = [&](uint32_t w, uint32_t h) {
        return keep(LineSource::create(image_header(w, h, 8, 1), std::vector<Bytes>(h, Bytes(w, 0))));
    };
    auto packed_source = [&](const Mask& m) { return keep(::packed_source(m)); };
    const Mask m = blank(16, 8);
    const struct {
        const char* name;
        int status;
        std::function<RstRead*()> make;
    } cases[] = {
        {"no gray", -2, [&] { return RstRemoveBackground::create(nullptr, packed_source(m), packed_source(m), 1, 2); }},
        {"no dark mask", -2, [&] { return RstRemoveBackground::create(gray(16, 8), packed_source(m), nullptr, 1, 2); }},
        {"closing 0", -2, [&] { return RstRemoveBackground::create(gray(16, 8), packed_source(m), packed_source(m), 0, 2); }},
        {"a one-bit gray page", -3, [&] { return RstRemoveBackground::create(packed_source(m), packed_source(m), packed_source(m), 1, 2); }},
        {"an 8-bit mask", -3, [&] { return RstRemoveBackground::create(gray(16, 8), gray(16, 8), packed_source(m), 1, 2); }},
        {"a mask of another size", -3,
         [&] { return RstRemoveBackground::create(gray(16, 8), packed_source(blank(16, 9)), packed_source(m), 1, 2); }},
    };
    for (const auto& c : cases) {
        MessageCapture messages;
        RstRead* made = nullptr;
        EXPECT_EQ(thrown_status([&] { made = c.make(); }), c.status) << c.name;
        EXPECT_EQ(made, nullptr);
        EXPECT_EQ(messages.lines().back(), "RstRemoveBackground::create()") << c.name;
        for (RstRead* s : given) s->release();
        given.clear();
    }
}

}  // namespace
