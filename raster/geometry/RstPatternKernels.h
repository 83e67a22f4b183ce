// The pattern matcher's first two tests over a whole window row at once, as a pass ahead of
// its per-pixel loop: a pixel left out here is one that loop would turn away on its centre or
// its near sides, so the loop runs only for the rest and gives the same marks. The centre test
// is exact (a mean at least k is a sum at least k times the count), the near-side test a
// necessary condition without divisions. The portable kernel is the reference; the AVX2 one
// gives the same bytes.
#pragma once

#include <cstddef>
#include <cstdint>

struct RstPatternRows {
    // Each cell's bytes at the row's first pixel: the centre cells, then the near cells of
    // codes 1 … 4, group_count of each.
    const unsigned char* const* centre = nullptr;
    const unsigned char* const* sides = nullptr;
    int centre_count = 0;
    int group_count[4] = {};
    int min_contrast = 0;
    int max_centre_spread = 0;
};

// out[x] = 1 for a pixel that may pass both tests, 0 for one that cannot, for x < n.
using RstPatternKernel = void (*)(const RstPatternRows& rows, size_t n, unsigned char* out);

void rst_pattern_candidates_portable(const RstPatternRows& rows, size_t n, unsigned char* out);
void rst_pattern_candidates_avx2(const RstPatternRows& rows, size_t n, unsigned char* out);
// Whether the kernels' 16-bit sums hold for these counts (every product below stays under
// 2^15): the matcher runs its own loop alone otherwise.
bool rst_pattern_rows_fit(const RstPatternRows& rows);
// The AVX2 kernel where rst_simd_level() allows it, else none: the matcher keeps its own loop.
RstPatternKernel rst_pattern_vector_kernel();
