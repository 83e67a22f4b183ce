// The image side of the PDF parser shared by its content interpreter and its filters: colour
// space codes, the pending image coding and the state of the image being painted.
#pragma once

#include <cstdint>

namespace rst_pdf {

// Colour-space families, as bits of an allowed mask.
enum Family : int {
    kFamilyGray = 1,
    kFamilyRGB = 2,
    kFamilyCMYK = 4,
    kFamilyCalGray = 8,
    kFamilyCalRGB = 16,
    kFamilyLab = 64,
    kFamilyICC = 128,
    kFamilyIndexed = 1024,
};

// The current colour space's codes.
enum Space : int { kSpaceGray = 1, kSpaceRGB = 2, kSpaceCalGray = 8, kSpaceCalRGB = 16, kSpaceLab = 64 };

enum Coding : int { kCodingNone = 0, kCodingDCT = 1, kCodingG3 = 2, kCodingG4 = 4 };

// The coding of the last stream whose filter named an image coding; the image's own data range
// is its stream's.
struct PendingCoding {
    int coding = kCodingNone;
    int black_is_1 = -1;
    // A CCITT stream's /Columns and /Rows (0: not given).
    int columns = 1728;
    int rows = 0;
};

struct ImageState {
    int bits = 0;
    bool decode_present = false;
    float decode[8] = {0, 1, 0, 1, 0, 1, 0, 1};
    bool invert = false;
    int mask_mode = 0;
    uint8_t keys[8] = {};
};

extern PendingCoding g_pending;
extern ImageState g_image;

}  // namespace rst_pdf
