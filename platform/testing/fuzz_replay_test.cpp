// A fuzz body over its seed folder in every build (m714e_add_fuzz_target): each seed and each
// crasher kept there runs once, in the sanitizers of the build, in the order of their names.
// Compiled once for every fuzz target; each target's generated source names its seed folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
extern const char m714e_fuzz_seeds[];

TEST(FuzzReplay, EveryKeptInputRunsClean) {
    const std::filesystem::path folder(m714e_fuzz_seeds);
    ASSERT_TRUE(std::filesystem::is_directory(folder)) << folder;
    std::vector<std::filesystem::path> inputs;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.is_regular_file()) inputs.push_back(entry.path());
    std::sort(inputs.begin(), inputs.end());
    ASSERT_FALSE(inputs.empty()) << folder;
    for (const auto& path : inputs) {
        std::ifstream in(path, std::ios::binary);
        // An exact-size copy, as libFuzzer gives, so a read past the input shows.
        const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        SCOPED_TRACE(path.filename().string());
        EXPECT_EQ(LLVMFuzzerTestOneInput(bytes.data(), bytes.size()), 0);
    }
}
