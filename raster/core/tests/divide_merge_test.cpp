// Page division (every policy, counted in source reads) and the merge of 8-bit planes.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "RstDivide.h"
#include "RstMerge8bitPlanes.h"
#include "RstStatus.h"
#include "line_sources.h"

namespace {

struct Branches {
    RstRoot* divider = nullptr;
    std::vector<RstDivideReader*> readers;
};

Branches divide(RstRead* source, int policy, uint32_t n, int count) {
    Branches b;
    b.divider = RstDivide::create(source, policy, n);
    auto* d = dynamic_cast<RstDivide*>(b.divider);
    for (int i = 0; i < count; ++i) b.readers.push_back(d->new_reader());
    d->release();  // the branches keep it
    return b;
}

void release_all(Branches& b) {
    for (RstDivideReader* r : b.readers) r->release();
}

Line read_one(RstRead* r) {
    Line l(static_cast<size_t>(r->read_size()));
    l.resize(static_cast<size_t>(r->read(l.data())));
    return l;
}

struct PolicyCase {
    const char* name;
    int policy;
    uint32_t n;
    int reads_in_step;  // source reads when three branches read 10 lines in turn
};

const PolicyCase kPolicies[] = {
    {"none", RstDivide::kNoBuffer, 8, -1},
    {"one", RstDivide::kOneBuffer, 8, 10},
    {"n3", RstDivide::kNBuffer, 3, 10},
    {"full", RstDivide::kFullBuffer, 8, 10},
    {"page", RstDivide::kPageBuffer, 8, 10},
};

inline void PrintTo(const PolicyCase& c, std::ostream* os) { *os << c.name; }

class DividePolicy : public testing::TestWithParam<PolicyCase> {};

TEST_P(DividePolicy, BranchesReadInStepSeeEveryLine) {
    const PolicyCase& c = GetParam();
    PatternSource* source = PatternSource::create(make_header(5, 10, 8, 1));
    std::vector<Line> expected;
    for (int y = 0; y < 10; ++y) expected.push_back(source->line(y));
    int* reads = &source->reads;
    Branches b = divide(source, c.policy, c.n, 3);
    std::vector<std::vector<Line>> got(3);
    for (int y = 0; y < 10; ++y)
        for (int i = 0; i < 3; ++i) got[static_cast<size_t>(i)].push_back(read_one(b.readers[static_cast<size_t>(i)]));
    for (int i = 0; i < 3; ++i) EXPECT_EQ(got[static_cast<size_t>(i)], expected);
    // The full and page dividers let go of the source once they hold the page.
    bool let_go = c.policy == RstDivide::kFullBuffer || c.policy == RstDivide::kPageBuffer;
    if (!let_go && c.reads_in_step >= 0) {
        EXPECT_EQ(*reads, c.reads_in_step);
    }
    // Every branch replays the page from the start after a reset.
    b.readers[1]->reset();
    EXPECT_EQ(read_lines(b.readers[1]), expected);
    release_all(b);
}

INSTANTIATE_TEST_SUITE_P(Policies, DividePolicy, testing::ValuesIn(kPolicies),
                         [](const testing::TestParamInfo<PolicyCase>& i) { return std::string(i.param.name); });

TEST(Divide, OneLineDividerReadsEachSourceLineOnce) {
    PatternSource* source = PatternSource::create(make_header(5, 6, 8, 1));
    Branches b = divide(source, RstDivide::kOneBuffer, 8, 3);
    for (int y = 0; y < 6; ++y)
        for (RstDivideReader* r : b.readers) EXPECT_EQ(read_one(r), source->line(y));
    EXPECT_EQ(source->reads, 6);
    EXPECT_EQ(source->resets, 0);
    // Past the end the branch position still moves on.
    EXPECT_TRUE(read_one(b.readers[0]).empty());
    EXPECT_EQ(b.readers[0]->position(), 7u);
    release_all(b);
}

TEST(Divide, NoBufferReplaysFromTheStartForABranchBehind) {
    PatternSource* source = PatternSource::create(make_header(5, 20, 8, 1));
    Branches b = divide(source, RstDivide::kNoBuffer, 8, 2);
    EXPECT_EQ(b.readers[0]->skip(10), 10);
    EXPECT_EQ(b.readers[1]->skip(3), 3);  // within what the source passed: nothing is read
    int reads = source->reads;
    EXPECT_EQ(read_one(b.readers[1]), source->line(3));
    EXPECT_EQ(source->resets, 1);
    EXPECT_EQ(source->reads - reads, 4);  // three skipped by reading, then line 3
    EXPECT_EQ(read_one(b.readers[0]), source->line(10));
    release_all(b);
}

TEST(Divide, NBufferServesNearbyBranchesAndRereadsFarOnes) {
    PatternSource* source = PatternSource::create(make_header(5, 20, 8, 1));
    Branches b = divide(source, RstDivide::kNBuffer, 2, 2);
    b.readers[0]->skip(5);
    EXPECT_EQ(read_one(b.readers[0]), source->line(5));
    EXPECT_EQ(read_one(b.readers[0]), source->line(6));
    int reads = source->reads;
    b.readers[1]->skip(5);
    EXPECT_EQ(read_one(b.readers[1]), source->line(5));
    EXPECT_EQ(read_one(b.readers[1]), source->line(6));
    EXPECT_EQ(source->reads, reads);
    EXPECT_EQ(source->resets, 0);
    b.readers[1]->reset();
    b.readers[1]->skip(3);
    EXPECT_EQ(read_one(b.readers[1]), source->line(3));
    EXPECT_EQ(source->resets, 1);
    release_all(b);
}

TEST(Divide, NBufferFindsALineWhoseSlotALaterLineTook) {
    // Three buffers and three slots: after a jump, line 4 takes line 1's slot while line 1 is
    // still held; a branch at line 1 is served from its buffer, without the source.
    PatternSource* source = PatternSource::create(make_header(5, 20, 8, 1));
    Branches b = divide(source, RstDivide::kNBuffer, 3, 3);
    for (int y = 0; y < 3; ++y) EXPECT_EQ(read_one(b.readers[0]), source->line(y));
    EXPECT_EQ(b.readers[1]->skip(4), 4);
    EXPECT_EQ(read_one(b.readers[1]), source->line(4));
    EXPECT_EQ(b.readers[2]->skip(1), 1);
    const int reads = source->reads, resets = source->resets;
    EXPECT_EQ(read_one(b.readers[2]), source->line(1));
    EXPECT_EQ(read_one(b.readers[2]), source->line(2));
    EXPECT_EQ(source->reads, reads);
    EXPECT_EQ(source->resets, resets);
    release_all(b);
}

TEST(Divide, NBufferBranchesWanderingAtRandomReadTheirLines) {
    // Branches reading, skipping and starting again in any order, for buffer counts below,
    // at and above the lines they stray apart: each read is the source's line at its place.
    for (const uint32_t n : {2u, 3u, 5u, 16u})
        for (const unsigned seed : {1u, 2u, 3u}) {
            PatternSource* source = PatternSource::create(make_header(4, 40, 8, 1));
            Branches b = divide(source, RstDivide::kNBuffer, n, 4);
            std::vector<uint32_t> at(4, 0);
            std::mt19937 rng(seed * 31 + n);
            for (int step = 0; step < 400; ++step) {
                const size_t i = rng() % 4;
                const unsigned what = rng() % 10;
                if (what == 0) {
                    b.readers[i]->reset();
                    at[i] = 0;
                } else if (what == 1) {
                    const int k = int(rng() % 5) + 1;
                    const int skipped = b.readers[i]->skip(k);
                    EXPECT_EQ(skipped, int(std::min<uint32_t>(uint32_t(k), 40 - std::min(at[i], 40u))));
                    at[i] += uint32_t(std::max(skipped, 0));
                } else if (at[i] < 40) {
                    ASSERT_EQ(read_one(b.readers[i]), source->line(int(at[i]))) << "n " << n << " seed " << seed << " step " << step;
                    ++at[i];
                }
            }
            release_all(b);
        }
}

TEST(Divide, WhoKeepsTheSource) {
    struct {
        int policy;
        bool gone_after_page;  // let go once the whole page is held
    } cases[] = {{RstDivide::kNoBuffer, false}, {RstDivide::kOneBuffer, false}, {RstDivide::kNBuffer, false},
                 {RstDivide::kFullBuffer, true}, {RstDivide::kPageBuffer, true}};
    for (auto& c : cases) {
        SCOPED_TRACE(c.policy);
        int deleted = 0;
        PatternSource* source = PatternSource::create(make_header(5, 4, 8, 1));
        source->deleted = &deleted;
        Branches b = divide(source, c.policy, 3, 2);
        EXPECT_EQ(read_lines(b.readers[0]).size(), 4u);
        EXPECT_EQ(deleted, c.gone_after_page ? 1 : 0);
        EXPECT_EQ(read_lines(b.readers[1]).size(), 4u);
        b.readers[0]->release();
        EXPECT_EQ(deleted, c.gone_after_page ? 1 : 0);  // the other branch still holds the divider
        b.readers[1]->release();
        EXPECT_EQ(deleted, 1);
    }
}

TEST(Divide, FullDividerOverCodedSourceReadsToTheEnd) {
    // A coded source's chunk count is not in its header: the divider reads until 0.
    PatternSource* source = PatternSource::create(make_header(5, 4, 8, 1, RST_ENCODE_JPEG),
                                                  std::vector<Line>{Line(1024, 1), Line(1024, 2), Line(1024, 3), Line(1024, 4)});
    Branches b = divide(source, RstDivide::kFullBuffer, 8, 2);
    EXPECT_EQ(read_lines(b.readers[0]).size(), 4u);
    EXPECT_EQ(read_lines(b.readers[1]).size(), 4u);
    release_all(b);  // the source went when it returned 0; the sanitizer checks it
}

TEST(Divide, PageDividerRefusesCodedAndShortSources) {
    PatternSource* coded = PatternSource::create(make_header(5, 4, 8, 1, RST_ENCODE_JPEG));
    try {
        RstDivide::create(coded, RstDivide::kPageBuffer, 8);
        ADD_FAILURE();
    } catch (const RstStatus& s) {
        EXPECT_EQ(s.status(), RST_ERROR_UNSUITABLE);
    }
    coded->release();
    PatternSource* short_source = PatternSource::create(make_header(5, 4, 8, 1), 3);
    EXPECT_EQ(RstDivide::create(short_source, RstDivide::kPageBuffer, 8), nullptr);
    short_source->release();
}

TEST(Divide, CreateDispatch) {
    PatternSource* source = PatternSource::create(make_header(5, 4, 8, 1));
    struct {
        int policy;
        uint32_t n;
        bool (*is)(RstRoot*);
    } cases[] = {
        {2, 1, [](RstRoot* r) { return dynamic_cast<RstDivideOneBuffer*>(r) != nullptr; }},
        {2, 0, [](RstRoot* r) { return dynamic_cast<RstDivideNoBuffer*>(r) != nullptr; }},
        {2, 5, [](RstRoot* r) { return dynamic_cast<RstDivideNBuffer*>(r) != nullptr; }},
    };
    for (auto& c : cases) {
        RstRoot* d = RstDivide::create(source, c.policy, c.n);
        EXPECT_TRUE(c.is(d)) << c.policy << "/" << c.n;
        // Released without branches, the divider goes and takes the source with it; make a
        // new one for the next case.
        d->release();
        source = PatternSource::create(make_header(5, 4, 8, 1));
    }
    EXPECT_EQ(RstDivide::create(source, 7, 8), source);
    source->release();
}

std::vector<RstRead*> planes(std::vector<PatternSource*>& made, uint32_t width, std::vector<uint32_t> heights) {
    std::vector<RstRead*> out;
    for (uint32_t h : heights) {
        made.push_back(PatternSource::create(make_header(width, h, 8, 1)));
        out.push_back(made.back());
    }
    return out;
}

TEST(Merge8bitPlanes, InterleavesPlanesPixelByPixel) {
    std::vector<Line> r{{0x10, 0x11, 0x12, 0x13}}, g{{0x20, 0x21, 0x22, 0x23}}, bl{{0x30, 0x31, 0x32, 0x33}};
    std::vector<RstRead*> sources{PatternSource::create(make_header(4, 1, 8, 1), r),
                                  PatternSource::create(make_header(4, 1, 8, 1), g),
                                  PatternSource::create(make_header(4, 1, 8, 1), bl)};
    RstRead* merged = RstMerge8bitPlanes::create(&sources, RstColorType::rgb());
    RstHeader h(merged);
    EXPECT_EQ(h.samples_per_pixel, 3);
    EXPECT_EQ(h.color_type, RstColorType::rgb());
    EXPECT_EQ(merged->read_size(), 12);
    EXPECT_EQ(read_lines(merged),
              (std::vector<Line>{{0x10, 0x20, 0x30, 0x11, 0x21, 0x31, 0x12, 0x22, 0x32, 0x13, 0x23, 0x33}}));
    merged->release();
    // 16-bit planes: each sample's two bytes go together, as they stand.
    std::vector<Line> r16{{0x10, 0x01, 0x11, 0x02}}, g16{{0x20, 0x03, 0x21, 0x04}};
    std::vector<RstRead*> wide{PatternSource::create(make_header(2, 1, 16, 1), r16),
                               PatternSource::create(make_header(2, 1, 16, 1), g16)};
    merged = RstMerge8bitPlanes::create(&wide, RstColorType::rgb());
    EXPECT_EQ(RstHeader(merged).bits_per_sample, 16);
    EXPECT_EQ(merged->read_size(), 8);
    EXPECT_EQ(read_lines(merged), (std::vector<Line>{{0x10, 0x01, 0x20, 0x03, 0x11, 0x02, 0x21, 0x04}}));
    merged->release();
    // Planes of two depths are no image.
    std::vector<RstRead*> mixed{PatternSource::create(make_header(2, 1, 16, 1)),
                                PatternSource::create(make_header(2, 1, 8, 1))};
    try {
        RstMerge8bitPlanes::create(&mixed, RstColorType::gray());
        ADD_FAILURE();
    } catch (const RstStatus& st) {
        EXPECT_EQ(st.status(), RST_ERROR_UNSUITABLE);
    }
    for (RstRead* m : mixed) m->release();
}

TEST(Merge8bitPlanes, SkipsEveryPlaneAndChecksSources) {
    std::vector<PatternSource*> made;
    std::vector<RstRead*> sources = planes(made, 4, {5, 5, 5});
    RstRead* merged = RstMerge8bitPlanes::create(&sources, RstColorType::rgb());
    EXPECT_EQ(merged->skip(2), 2);
    std::vector<Line> rest = read_lines(merged);
    ASSERT_EQ(rest.size(), 3u);
    EXPECT_EQ(rest[0][3], made[1]->line(2)[1]);
    merged->release();

    std::vector<PatternSource*> more;
    std::vector<RstRead*> uneven = planes(more, 4, {5, 6});
    try {
        RstMerge8bitPlanes::create(&uneven, RstColorType::gray());
        ADD_FAILURE();
    } catch (const RstStatus& s) {
        EXPECT_EQ(s.status(), RST_ERROR_UNSUITABLE);
    }
    for (RstRead* s : uneven) s->release();

    RstRead* one = PatternSource::create(make_header(4, 5, 1, 1));
    std::vector<RstRead*> single{one};
    EXPECT_EQ(RstMerge8bitPlanes::create(&single, RstColorType::gray()), one);
    one->release();
}

TEST(Merge8bitPlanes, SecondPlaneEndingEarlyEndsTheImage) {
    std::vector<RstRead*> sources{PatternSource::create(make_header(4, 5, 8, 1)),
                                  PatternSource::create(make_header(4, 5, 8, 1), 4),
                                  PatternSource::create(make_header(4, 5, 8, 1))};
    RstRead* merged = RstMerge8bitPlanes::create(&sources, RstColorType::rgb());
    EXPECT_EQ(read_lines(merged).size(), 4u);
    merged->release();
}

}  // namespace
