// The enhancement chain's tests: YCbCr images in memory, a pull of every line a stage gives,
// and the numpy reference (brivo_model.py), which runs once for the whole program over every
// case the test files register, the first time a case asks for its result.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "RstColorType.h"
#include "RstColormap.h"
#include "RstHeader.h"
#include "RstTestSources.h"
#include "filter_model.h"

namespace brivo_test {

using Bytes = std::vector<unsigned char>;

inline RstHeader ycc_header(uint32_t width, uint32_t height, const RstColorType* type = RstYCbCrColorType::instance()) {
    RstHeader h = rst_test_header(width, height, 8, 3);
    h.color_type = type;
    return h;
}

// Smooth ramps with a little noise and a few edges, as a photograph has; the same bytes for the
// same arguments.
Bytes photo(uint32_t width, uint32_t height, uint32_t seed);
// A photo under a blue sky over its top third, as a landscape.
Bytes landscape(uint32_t width, uint32_t height, uint32_t seed);
// Every pixel the same.
Bytes flat(uint32_t width, uint32_t height, unsigned char y, unsigned char cb, unsigned char cr);

// A source over a copy of the bytes, not yet initiated.
inline RstRead* source_of(const RstHeader& h, Bytes bytes) { return RstTestRowSource::create(h, std::move(bytes)); }

// Every line of the stage, concatenated; the stage is released.
Bytes pull(RstRead* stage);

// Releases a stage at scope end.
struct Released {
    explicit Released(RstRoot* s) : stage(s) {}
    ~Released() {
        if (stage) stage->release();
    }
    RstRoot* stage;
};

// A case of the numpy model: its kind and arguments as brivo_model.py lists them, and its input.
struct ModelCase {
    std::string kind;
    std::string arguments;
    std::function<Bytes()> input;
};

// Registers a case at program start; its result is there by name once the model has run.
bool register_model_case(const std::string& name, ModelCase c);
// The model's output of the case (running the model over every case first, once).
Bytes model_output(const std::string& name);

}  // namespace brivo_test
