// Colour types: kind predicates and channels per instance, identity of the shared instances,
// and one build under concurrent first use.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "RstColorType.h"

namespace {

struct Kind {
    const char* name;
    const RstColorType* (*get)();
    const char* true_predicates;  // letters: g gray, r reversed gray, R rgb, y cmy, k cmyk, l lab, Y ycbcr, h hsl, s L*
    int channels;
};

const Kind kKinds[] = {
    {"none", [] { return RstColorType::none(); }, "", 0},
    {"rgb", [] { return static_cast<const RstColorType*>(RstRGBColorType::instance()); }, "R", 3},
    {"gray", [] { return static_cast<const RstColorType*>(RstGrayColorType::instance()); }, "g", 1},
    {"gray_reverse", [] { return static_cast<const RstColorType*>(RstGrayReverseColorType::instance()); }, "r", 1},
    {"ycbcr", [] { return static_cast<const RstColorType*>(RstYCbCrColorType::instance()); }, "Y", 3},
    {"hsl", [] { return static_cast<const RstColorType*>(RstHSLColorType::instance()); }, "h", 3},
    {"cmy", [] { return static_cast<const RstColorType*>(RstCMYColorType::instance()); }, "y", 3},
    {"cmyk", [] { return static_cast<const RstColorType*>(RstCMYKColorType::instance()); }, "k", 4},
    {"lab", [] { return static_cast<const RstColorType*>(RstLABColorType::instance()); }, "l", 3},
    {"itu_lab", [] { return static_cast<const RstColorType*>(RstLABColorType::itu_instance()); }, "l", 3},
    {"lstar", [] { return static_cast<const RstColorType*>(RstLstarColorType::instance()); }, "gs", 1},
};

TEST(RstColorTypeTest, PredicatesAndChannels) {
    for (const Kind& k : kKinds) {
        const RstColorType* t = k.get();
        std::string want = k.true_predicates;
        auto has = [&](char c) { return want.find(c) != std::string::npos; };
        EXPECT_EQ(t->is_gray(), has('g')) << k.name;
        EXPECT_EQ(t->is_gray_reverse(), has('r')) << k.name;
        EXPECT_EQ(t->is_rgb(), has('R')) << k.name;
        EXPECT_EQ(t->is_cmy(), has('y')) << k.name;
        EXPECT_EQ(t->is_cmyk(), has('k')) << k.name;
        EXPECT_EQ(t->is_lab(), has('l')) << k.name;
        EXPECT_EQ(t->is_ycbcr(), has('Y')) << k.name;
        EXPECT_EQ(t->is_hsl(), has('h')) << k.name;
        EXPECT_EQ(t->is_lstar(), has('s')) << k.name;
        EXPECT_EQ(t->channels(), k.channels) << k.name;
    }
}

TEST(RstColorTypeTest, ElevenDistinctInstancesAndTheirAliases) {
    for (const Kind& a : kKinds) {
        EXPECT_EQ(a.get(), a.get()) << a.name;
        for (const Kind& b : kKinds) {
            if (&a == &b) continue;
            EXPECT_NE(a.get(), b.get()) << a.name << " " << b.name;
        }
    }
    EXPECT_EQ(RstColorType::rgb(), RstRGBColorType::instance());
    EXPECT_EQ(RstColorType::gray(), RstGrayColorType::instance());
    EXPECT_EQ(RstColorType::gray_reverse(), RstGrayReverseColorType::instance());
    EXPECT_EQ(RstColorType::ycbcr(), RstYCbCrColorType::instance());
    EXPECT_EQ(RstColorType::cmy(), RstCMYColorType::instance());
    EXPECT_EQ(RstColorType::cmyk(), RstCMYKColorType::instance());
    EXPECT_EQ(RstColorType::lstar(), RstLstarColorType::instance());
}

// Every test runs in its own process, so this is the first use of every instance.
TEST(RstColorTypeTest, ConcurrentFirstUseBuildsEachInstanceOnce) {
    constexpr int kThreads = 12;
    std::atomic<int> ready{0};
    std::vector<std::vector<const RstColorType*>> seen(kThreads);
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i)
        threads.emplace_back([&, i] {
            ready.fetch_add(1);
            while (ready.load() < kThreads) std::this_thread::yield();
            // Threads start at different kinds so that every instance is raced for.
            for (size_t j = 0; j < std::size(kKinds); ++j) seen[i].push_back(kKinds[(i + j) % std::size(kKinds)].get());
        });
    for (auto& t : threads) t.join();
    for (int i = 0; i < kThreads; ++i)
        for (size_t j = 0; j < std::size(kKinds); ++j)
            EXPECT_EQ(seen[i][j], kKinds[(i + j) % std::size(kKinds)].get());
}

}  // namespace
