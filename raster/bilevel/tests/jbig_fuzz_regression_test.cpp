// Reruns every kept JBIG fuzz input (seeds and the crashers once found) through the readers.
#include <gtest/gtest.h>

#include <filesystem>

#include "jbig_fixtures.h"
#include "jbig_fuzz_body.h"

TEST(JbigFuzzRegression, EveryKeptInputRunsClean) {
    const std::filesystem::path dir = std::filesystem::path(M714E_JBIG_FUZZ_CORPUS);
    size_t inputs = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        const Bytes data = read_file(entry.path().string());
        jbig_fuzz_one(data.data(), data.size());
        ++inputs;
    }
    EXPECT_GT(inputs, 0u);
}
