// rst_divide_branches: a divider over a source and all the branches its consumers will read,
// taken at once; the divider is let go then and lives as long as its branches do.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "RstRead.h"

// `count` branches of a new divider of the policy over source; empty (with nothing left
// over) when source is none or the divider or a branch cannot be made.
std::vector<RstRead*> rst_divide_branches(RstRead* source, int policy, uint32_t lines, size_t count);
