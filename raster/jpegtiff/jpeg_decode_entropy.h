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
// each place, as a whole MCU row's store would give them. Damage is recovered from as libjpeg
// recovers from it and noted for the next row's warning; every MCU is decoded or filled.
void decode_scan_rows(JpegCodecContext* c, uint32_t first, uint32_t last, uint32_t grid_row0);
// The marker after a scan's entropy data, the one its decoding reached or the next in the
// stream, or -11 where the data ends first. Whole bytes its codes did not reach, and bytes before
// the marker, are noted as damage of its last interval (of all of it, without restart intervals).
int marker_after_scan(JpegCodecContext* c);
// Progressive and multi-scan frames: every scan into the store, tables between scans read; 1
// at EOI or where the data ends (noted as damage), or the failure of a segment.
int decode_all_scans(JpegCodecContext* c);

}  // namespace jpeg_decode
