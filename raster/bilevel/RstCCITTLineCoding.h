// The coding proper of one CCITT line: runs and EOLs through the bit writer, one- and
// two-dimensionally. Lines are given as changing elements: the pixel positions where the
// colour changes (even entries white to black), ended by the width repeated three times.
#pragma once

#include <cstdint>

#include "RstBitsPuttable.h"

namespace rst_ccitt {

// Entries an element array of a width needs, sentinels included.
inline uint32_t element_capacity(uint32_t width) { return width + 4; }
// Turns a run list into elements; runs are clipped to the line and repaired into order and
// maximal runs, so a damaged list never makes the coder leave the line. Returns the count.
int32_t runs_to_elements(const unsigned char* runs, uint32_t run_bytes, int32_t width, int32_t* elements);
// An all-white line.
void empty_elements(int32_t width, int32_t* elements);

// Each returns false at the first code that did not fit.
bool put_run(RstBitsPuttableEncodeBuffer& w, bool black, uint32_t length);
bool put_eol(RstBitsPuttableEncodeBuffer& w);
bool encode_1d(RstBitsPuttableEncodeBuffer& w, const int32_t* line, int32_t width);
bool encode_2d(RstBitsPuttableEncodeBuffer& w, const int32_t* line, const int32_t* ref, int32_t width);

}  // namespace rst_ccitt
