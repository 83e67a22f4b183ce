// Every kept fuzz input (the seeds made by make_probe_seeds.sh and the crashers the fuzzer
// found) through the fuzz body once, under the sanitizers of the test build.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "probe_fuzz_body.h"

TEST(ProbeFuzzRegression, KeptInputsRunClean) {
    const std::filesystem::path folder = std::filesystem::path(M714E_PROBE_CORPUS);
    ASSERT_TRUE(std::filesystem::is_directory(folder)) << folder;
    int inputs = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        std::ifstream in(entry.path(), std::ios::binary);
        const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        SCOPED_TRACE(entry.path().filename().string());
        probe_fuzz_one(bytes.data(), bytes.size());
        ++inputs;
    }
    EXPECT_GT(inputs, 0);
}
