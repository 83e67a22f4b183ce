// The fuzz body over a fixed set of pseudo-random records in every test run, so a record
// layout the sanitizers object to shows up without a fuzzing session.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "fgf_run_fuzz_body.h"

namespace {

TEST(FgfRunFuzzBody, RandomRecordsRunThrough) {
    std::mt19937 rng(85);
    for (int i = 0; i < 1500; ++i) {
        std::vector<uint8_t> input(rng() % 2600);
        for (uint8_t& b : input) b = static_cast<uint8_t>(rng());
        fgf_fuzz_one(input.data(), input.size());
    }
}

}  // namespace
