// Stripes: where each stripe starts and how many rows it gives for the three cuts, the source
// itself for a stripe of 0 or a short page, and the refusals that leave the source usable.
#include <gtest/gtest.h>

#include <memory>

#include "RstDivide.h"
#include "RstStatus.h"
#include "RstStripe.h"
#include "geometry_fixtures.h"
#include "message_capture.h"
#include "thrown_status.h"

namespace {

// Row y of the test page carries y in every byte, so a stripe's rows name themselves.
std::vector<Bytes> numbered_rows(uint32_t height) {
    std::vector<Bytes> rows;
    for (uint32_t y = 0; y < height; ++y) rows.emplace_back(3, static_cast<unsigned char>(y));
    return rows;
}

LineSource* page(uint32_t height) { return LineSource::create(image_header(3, height, 8, 1), numbered_rows(height)); }

struct Span {
    int first;
    int rows;
    bool operator==(const Span&) const = default;
    friend std::ostream& operator<<(std::ostream& os, const Span& s) {
        return os << "[" << s.first << " +" << s.rows << "]";
    }
};

// First row and row count of every stripe, each stripe released after it was read.
std::vector<Span> spans(std::vector<RstRead*>& stripes) {
    std::vector<Span> out;
    for (RstRead* s : stripes) {
        const std::vector<Bytes> rows = drain(s);
        out.push_back({rows.empty() ? -1 : rows.front()[0], int(rows.size())});
        s->release();
    }
    stripes.clear();
    return out;
}

TEST(Stripe, OneHeightWithOverlap) {
    const struct {
        uint32_t height, stripe, overlap;
        std::vector<Span> expected;
    } cases[] = {
        {100, 30, 0, {{0, 30}, {30, 30}, {60, 30}, {90, 10}}},
        {100, 30, 10, {{0, 30}, {20, 30}, {40, 30}, {60, 30}, {80, 20}}},
        {90, 30, 0, {{0, 30}, {30, 30}, {60, 30}}},
        // Ten rows past the last full step: the overlap already covers them, no sixth stripe.
        {110, 30, 10, {{0, 30}, {20, 30}, {40, 30}, {60, 30}, {80, 30}}},
        // Fifteen rows past it: the overlap of 10 does not, a sixth stripe takes the last 5.
        {115, 30, 10, {{0, 30}, {20, 30}, {40, 30}, {60, 30}, {80, 30}, {100, 15}}},
        {30, 30, 0, {{0, 30}}},
        // A stripe count by steps, not by the last row covered: stripes at 20 and 30 follow one
        // that already reached the bottom.
        {40, 30, 20, {{0, 30}, {10, 30}, {20, 20}, {30, 10}}},
    };
    for (const auto& c : cases) {
        for (int policy : {int(RstDivide::kNoBuffer), int(RstDivide::kNBuffer), int(RstDivide::kPageBuffer)}) {
            std::vector<RstRead*> stripes;
            RstStripe::create(stripes, page(c.height), c.stripe, c.overlap, policy, c.overlap);
            EXPECT_EQ(spans(stripes), c.expected) << c.height << " rows, stripe " << c.stripe << " overlap "
                                                  << c.overlap << " policy " << policy;
        }
    }
}

TEST(Stripe, StripeZeroOrShortPageIsTheSourceItself) {
    const struct {
        uint32_t height, stripe, overlap;
    } cases[] = {{20, 30, 0}, {20, 30, 10}, {100, 0, 0}, {100, 0, 5}};
    for (const auto& c : cases) {
        LineSource* source = page(c.height);
        std::vector<RstRead*> stripes;
        RstStripe::create(stripes, source, c.stripe, c.overlap, RstDivide::kNoBuffer, 8);
        ASSERT_EQ(stripes.size(), 1u);
        EXPECT_EQ(stripes[0], source) << c.height << " rows, stripe " << c.stripe;
        EXPECT_EQ(spans(stripes), (std::vector<Span>{{0, int(c.height)}}));
    }
}

TEST(Stripe, HeightListsFollowOrStartWhereTold) {
    std::vector<RstRead*> stripes;
    RstStripe::create(stripes, page(50), {10, 25, 40}, RstDivide::kNoBuffer, 8);
    EXPECT_EQ(spans(stripes), (std::vector<Span>{{0, 10}, {10, 25}, {35, 15}}));

    RstStripe::create(stripes, page(50), {10, 5, 20}, {40, 0, 30}, RstDivide::kFullBuffer, 8);
    EXPECT_EQ(spans(stripes), (std::vector<Span>{{40, 10}, {0, 5}, {30, 20}}));
}

TEST(Stripe, RefusalsReportAndLeaveTheSourceUsable) {
    const struct {
        const char* name;
        std::function<void(std::vector<RstRead*>&, RstRead*)> cut;
    } cases[] = {
        {"overlap equal to the stripe",
         [](auto& out, RstRead* s) { RstStripe::create(out, s, 30, 30, RstDivide::kNoBuffer, 8); }},
        {"overlap above the stripe",
         [](auto& out, RstRead* s) { RstStripe::create(out, s, 30, 31, RstDivide::kNoBuffer, 8); }},
        {"no heights", [](auto& out, RstRead* s) { RstStripe::create(out, s, {}, RstDivide::kNoBuffer, 8); }},
        {"starts of another length",
         [](auto& out, RstRead* s) { RstStripe::create(out, s, {10, 10}, {0}, RstDivide::kNoBuffer, 8); }},
        {"a start past the page",
         [](auto& out, RstRead* s) { RstStripe::create(out, s, {10, 10}, {0, 100}, RstDivide::kNoBuffer, 8); }},
    };
    for (const auto& c : cases) {
        LineSource* source = page(100);
        std::vector<RstRead*> stripes;
        MessageCapture messages;
        EXPECT_EQ(thrown_status([&] { c.cut(stripes, source); }), RST_ERROR_ARGUMENT) << c.name;
        EXPECT_TRUE(stripes.empty()) << c.name;
        EXPECT_EQ(drain(source).size(), 100u) << c.name;
        source->release();
    }
    MessageCapture messages;
    std::vector<RstRead*> stripes;
    EXPECT_EQ(thrown_status([&] { RstStripe::create(stripes, nullptr, 30, 0, RstDivide::kNoBuffer, 8); }),
              RST_ERROR_ARGUMENT);
    ASSERT_FALSE(messages.lines().empty());
    EXPECT_EQ(messages.lines().back(), "RstStripe::create()");
}

}  // namespace
