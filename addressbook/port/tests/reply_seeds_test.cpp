// Every kept fuzz seed and crasher of the reply parsers runs clean.
#include "reply_fuzz_input.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <vector>

TEST(ReplySeeds, RunClean) {
    const std::filesystem::path dir = M714E_REPLY_SEEDS;
    size_t seen = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir)) {
        std::ifstream f(e.path(), std::ios::binary);
        std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
        runReplyInput(bytes.data(), bytes.size());
        ++seen;
    }
    EXPECT_GT(seen, 0u);
}
