// One fuzz input as a band record and its band: the modes, depths and switches, sizes up to 64
// x 12, levels, gammas and tables from the input's bytes, source and destination sometimes null
// or apart, run through fgf_Run, fgf_FullToGray and the noise reduction.
#pragma once

#include <cstddef>
#include <cstdint>

void fgf_fuzz_one(const uint8_t* data, size_t size);
