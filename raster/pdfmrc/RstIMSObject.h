// RstIMSObject: one object record of an IMS layered stream (or of its IMT variant, which adds
// the placement) as the writer fills it and the readers parse it, with the validity rules the
// readers apply and the raster header a record stands for. The stream's word values are named
// here once for the writer, the readers and their tests.
#pragma once

#include <cstdint>

#include "RstHeader.h"

class RstColorType;

// The encode type of a page carried as an IMS stream.
constexpr int32_t kRstEncodeIMS = 22;

struct RstIMS {
    static constexpr uint32_t kMagicIMS = 0x736D692E;  // ".ims"
    static constexpr uint32_t kMagicIMT = 0x746D692E;  // ".imt"
    static constexpr uint32_t kVersion = 0x00010000;
    static constexpr uint32_t kTerminator = 0xDEADFEED;
    static constexpr int kHeaderBytes = 28;
    static constexpr int kRecordWords = 17;
    static constexpr int kRecordBytes = 68;
    static constexpr int kIMTRecordBytes = 96;
    static constexpr int kTerminatorBytes = 8;

    enum ObjectType : uint32_t {
        kImage = 1,
        kMask = 2,
        kColorMask = 3,
        kColorRectangle = 4,
        kThumbnail = 6,
        kBilevelImage = 7,
    };
    enum Compression : uint32_t {
        kUncompressed = 1,
        kUncompressed2 = 2,
        kUncompressed3 = 3,
        kMH = 16,
        kMMR = 17,
        kJPEG = 32,
    };
    enum ColorSpace : uint32_t {
        kNoColorSpace = 0,
        kGrayReverse1 = 1,
        kGray1 = 2,
        kGray8Read = 16,
        kGray8 = 18,
        kLstarRead = 19,
        kLstar = 20,
        kRGBRead = 32,
        kRGB = 33,
        kITULab = 35,
        kCIELab = 36,
        kYCbCrRead = 38,
        kYCbCr = 39,
    };
    // SubSampling words of the stream header.
    enum SubSampling : uint32_t { kNoSubSampling = 1, kSub422 = 2, kSub420 = 3, kSub411 = 4 };

    // The code the writer gives a colour type at a bit depth; kNoColorSpace for one without.
    static uint32_t color_space_of(const RstColorType* type, int32_t bits);
    // The stream's compression code of an encode type; 0 for one without.
    static uint32_t compression_of(int32_t encode_type);
};

class RstIMSObject {
public:
    // The general check: colour words at most 255, known colour space, compression and
    // object type, nonzero width and height.
    bool is_valid() const;
    bool is_valid_image() const;
    bool is_valid_mask() const;
    bool is_valid_color_mask() const;
    bool is_valid_thumbnail() const;
    bool is_valid_bilevel_image() const;
    // Fills `header` from the record: a code without a colour type gives the type with no
    // channels, a compression without an encode type gives -1.
    void to_header();

    // Line bytes of an uncompressed record of these dimensions.
    static uint32_t line_bytes_of(uint32_t width, int32_t samples, int32_t bits);

    uint32_t object_type = 0;
    int32_t x_offset = 0;
    int32_t y_offset = 0;
    int32_t x_extent = 0;
    int32_t y_extent = 0;
    uint32_t w = 0;
    uint32_t h = 0;
    uint32_t line_bytes = 0;
    uint32_t compression = 0;
    uint32_t color_space = 0;
    uint32_t white[3] = {0, 0, 0};
    uint32_t sep[3] = {0, 0, 0};
    uint32_t num_bytes = 0;
    // The IMT placement.
    uint32_t position = 0;
    float ctm_a = 1, ctm_b = 0, ctm_c = 0, ctm_d = 1;
    int32_t ctm_e = 0, ctm_f = 0;

    RstHeader header;

private:
    bool image_rule() const;
    bool bilevel_rule() const;
    bool coding_rule() const;
};
