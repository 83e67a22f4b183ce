// Test-only helpers for the colour stages: the source that delivers given lines under a given
// header (raster/testing's), a pull of every line of a stage, and a check of a reported status.
#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "RstHeader.h"
#include "RstRead.h"
#include "RstTestSources.h"
#include "../../core/tests/thrown_status.h"

// Delivers given lines under a given header.
using LineSource = RstTestLineSource;

// A raw header of one line.
RstHeader make_header(uint32_t width, int bits, int samples, const RstColorType* type,
                      int kind = RST_COMPONENT_UINT, uint32_t height = 1);

// A source whose single line is bytes (as a native-order byte image of the given header).
LineSource* make_source(const RstHeader& h, const std::vector<unsigned char>& bytes);
LineSource* make_source16(const RstHeader& h, const std::vector<uint16_t>& words);

// Every line the stage delivers, concatenated.
std::vector<unsigned char> read_all(RstRead* stage);
std::vector<uint16_t> as_words(const std::vector<unsigned char>& bytes);


// Releases a stage at scope end.
struct StageRelease {
    explicit StageRelease(RstRoot* s) : stage(s) {}
    ~StageRelease() {
        if (stage) stage->release();
    }
    RstRoot* stage;
};
