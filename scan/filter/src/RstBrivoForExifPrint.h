// The photo enhancement chain over an 8-bit YCbCr image: noise suppression, the core
// correction, the memorized sky colour and luma sharpening, each as its shooting information
// and switches ask. Every decision is taken while the chain is built; the chain returned only
// applies the corrections as it is read, and its caller releases it whole.
#pragma once

#include "BrivoRecords.h"
#include "RstRead.h"

struct RstBrivoForExifPrint {
    // buffer: none, or lines × width × 3 bytes of the caller's, into which the image is read
    // whole before each correcting stage (which then measures by reading it again). switches
    // and the tuning blocks may be none. With exif's bypass 1 the source itself, before any
    // check. -2 no source or no shooting information, -3 not a YCbCr image, -11 a short line
    // while reading into the buffer; the stages' statuses pass through.
    static RstRead* create(RstRead* source, unsigned char* buffer, const BrivoExifInfo* exif,
                           const BrivoStageSwitches* switches, const BrivoCoreTuning* core_tuning,
                           const BrivoSkyTuning* sky_tuning, const BrivoSharpnessTuning* sharpness_tuning);
};

// ProcessClarix's body: the chain with the default shooting information over packed R, G, B
// lines, written into destination. 1 done; 0 for another layout, no buffers or an image too
// large to address. Raster statuses are thrown.
int process_clarix(const unsigned char* source, unsigned char* destination, uint32_t width, uint32_t lines,
                   uint32_t bits_per_sample, uint32_t samples_per_pixel);
