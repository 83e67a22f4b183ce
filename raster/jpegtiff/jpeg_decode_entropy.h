// The JPEG decoder's entropy decoding: the bit buffer, Huffman codes, the block decoders of
// sequential and progressive scans, restart intervals with the search past damaged data, and
// the scan loops that put each block into the coefficient store or, for a frame of one
// sequential scan, straight into the planes.
#pragma once

#include <cstdint>

#include "jpeg_decode_state.h"

namespace jpeg_decode {

// One scan's MCUs of MCU rows [first, last) into the grid; rows of the grid are counted from
// grid_row0 (0 for the whole frame, first for one MCU row). A frame of one sequential scan
// keeps no grid: each block is decoded into one block of store and goes into the planes while
// it is in the cache, so the planes always hold the transform of the last blocks decoded at
// each place, as a whole MCU row's store would give them. The worst status a block gave.
int decode_scan_rows(JpegCodecContext* c, uint32_t first, uint32_t last, uint32_t grid_row0);
// Progressive and multi-scan frames: every scan into the store, tables between scans read; 1
// at EOI, or the failure of a segment or of the search for a marker.
int decode_all_scans(JpegCodecContext* c);

}  // namespace jpeg_decode
