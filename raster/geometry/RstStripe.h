// RstStripe: cuts a stage into horizontal stripes, each a row clip over a branch of one divider
// of the source, for the layer writers and the segmentation that work a stripe at a time. The
// stripes are read (or released) by the caller; the divider goes with the last of them.
#pragma once

#include <cstdint>
#include <vector>

#include "RstRead.h"

struct RstStripe {
    // Stripe i starts where stripe i - 1 ended, the first at row 0. -2 "RstStripe::create()"
    // without source or heights; the list stays empty when a stripe cannot be cut.
    static std::vector<RstRead*>& create(std::vector<RstRead*>& out, RstRead* source,
                                         const std::vector<uint32_t>& heights, int policy, uint32_t lines);
    // Stripe i starts at starts[i]; -2 also when the two lists differ in length.
    static std::vector<RstRead*>& create(std::vector<RstRead*>& out, RstRead* source,
                                         const std::vector<uint32_t>& heights, const std::vector<uint32_t>& starts,
                                         int policy, uint32_t lines);
    // Stripes of `stripe` rows, each starting `stripe - overlap` rows below the one before, as
    // many as reach the source's last row (the last one cut at the bottom). A stripe of 0, or a
    // source shorter than one stripe, gives the source itself. -2 without source and for an
    // overlap not below the stripe height.
    static std::vector<RstRead*>& create(std::vector<RstRead*>& out, RstRead* source, uint32_t stripe,
                                         uint32_t overlap, int policy, uint32_t lines);
};
