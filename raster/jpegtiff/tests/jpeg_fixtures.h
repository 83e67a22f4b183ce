// Shared pieces of the JPEG tests: an in-memory output for the codec, libjpeg's decode of what
// was written (its warnings counted), djpeg and cjpeg runs, segment walking and PSNR.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "jpeg_codec.h"

using Bytes = std::vector<uint8_t>;

// A seekable byte sink; fail_after stops accepting bytes after that many (-1: never).
struct MemoryOut {
    Bytes bytes;
    size_t position = 0;
    int64_t fail_after = -1;
    static JpegCodecOutputOps ops();
};

struct Decoded {
    bool ok = false;
    int warnings = 0;
    int width = 0, height = 0, components = 0;
    Bytes pixels;
    std::string error;
};
// libjpeg's decode; rgb_input: the file's three components are RGB (as a TIFF reader says);
// fast: with its fast integer transform and without smoothing (djpeg -dct fast -nosmooth).
Decoded libjpeg_decode(const Bytes& jpeg, bool rgb_input = false, bool fast = false);
// libjpeg's coding of CMYK pixels as CMYK (every component full size) or, ycck, as YCCK with its
// default sampling (Y and K 2 × 2); both carry libjpeg's Adobe segment. Empty on failure.
Bytes libjpeg_encode_cmyk(const Bytes& cmyk, int width, int height, bool ycck, int quality);

// djpeg over the bytes: empty when it decoded without a word on stderr, else what it said.
std::string djpeg_complaints(const Bytes& jpeg, const std::string& name);
// What djpeg (at `djpeg_options`), ImageMagick and python3-pil make of each file, as RGB or
// gray samples, in one shell run: djpeg and convert once a file (they take one each), python3-pil
// once for all. An empty view is a file the tool did not decode.
struct OutsideViews {
    std::vector<Bytes> djpeg, magick, pil;
};
OutsideViews outside_decodes(const std::vector<Bytes>& jpegs, const std::string& name,
                             const std::string& djpeg_options = "");
// djpeg's samples at `djpeg_options` of each file (empty where it did not decode), in one shell
// run.
std::vector<Bytes> djpeg_decodes(const std::vector<Bytes>& jpegs, const std::string& name,
                                 const std::string& djpeg_options);
// cjpeg -baseline at quality and sampling ("1x1", "2x1", "2x2", "4x1") over a PPM/PGM of the
// pixels.
Bytes cjpeg_encode(const Bytes& pixels, int width, int height, int components, int quality,
                   const std::string& sampling, const std::string& name);

struct Segment {
    uint8_t marker;
    size_t offset;  // of the 0xFF
    Bytes body;     // after the length word
};
// The segments up to and including SOS.
std::vector<Segment> header_segments(const Bytes& jpeg);
const Segment* find_segment(const std::vector<Segment>& segments, uint8_t marker);
// A marker segment as it stands in a file: FF, marker, the length word, the payload.
Bytes segment(uint8_t marker, const Bytes& payload);
Bytes cat2(const Bytes& a, const Bytes& b);
// Markers inside the entropy-coded data after SOS (0xFF followed by neither 0 nor a fill byte).
std::vector<uint8_t> scan_markers(const Bytes& jpeg);

double psnr(const Bytes& a, const Bytes& b);

// A smooth test pattern with some texture: width × height pixels of components bytes.
Bytes test_image(int width, int height, int components, uint32_t seed = 1);

// Encodes the rows through the codec; the status of the first failing call, else 1.
int encode(MemoryOut& out, const Bytes& pixels, int width, int height, int components, int kind, int quality,
           int convert, int declared_height = -1);
