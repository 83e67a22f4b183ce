// The JPEG coding options the JPEG, TIFF, PDF, mixed-raster and Pagefolio writers and the JPEG
// readers exchange. Options are plain values copied into every stage that uses them; only the
// table set is shared, by reference count.
#pragma once

#include <cstdint>

#include "RstCodingOption.h"
#include "RstCountedPtr.h"
#include "RstJPEGTableSet.h"
#include "jpeg_codec.h"

class RstColorType;

// The JPEG constants the option classes carry.
class RstJPEGTypes {
public:
    static constexpr int kTableSlots = 4;

    // Packed sampling words: horizontal ratios of components 0..3 in the high half, vertical in
    // the low half, one nibble each.
    static constexpr int32_t kSampling444 = 0x11101110;
    static constexpr int32_t kSampling422 = 0x12201110;
    static constexpr int32_t kSampling420 = 0x12201220;
    static constexpr int32_t kSampling411 = 0x14401110;
};

class RstJPEGOption : public RstCodingOption, public RstJPEGTypes {
public:
    RstJPEGOption() = default;
    // A new set whose arrays share tables' entries; none without tables.
    RstJPEGOption(const RstJPEGTableSet* tables, const RstColorType* color_type, int32_t restart_rows);

    int encode_type() const override;
    // A copy of the JPEG part only; none after -1 "RstJPEGOption::clone()".
    RstCodingOption* clone() const override;

    RstCountedPtr<RstJPEGTableSet> tables;  // none: the codec's own tables
    // What the decoded lines are to be: RGB converts, YCbCr or none keeps YCbCr. Not used when
    // encoding.
    const RstColorType* color_type = nullptr;
    int32_t restart_rows = 0;  // rows per decoder band; 0: one band
    // The coefficient bytes a progressive or multi-scan image may take while it is decoded; one
    // that needs more is refused with -17 (RST_ERROR_TOO_LARGE). The default holds the largest
    // page the device scans. Not used when encoding.
    uint64_t coefficient_bound = kJpegCoefficientBoundDefault;
};

class RstEncodeJPEGOption : public RstJPEGOption {
public:
    RstEncodeJPEGOption(int32_t quality, int32_t sampling) : quality(quality), sampling(sampling) {}

    // The quality, sampling and smoothing with the JPEG part (the table set shared); writer
    // options lose their own fields. None after -1 "RstEncodeJPEGOption::clone()".
    RstCodingOption* clone() const override;
    // Takes other's table set, colour type and restart rows; quality, sampling and smoothing
    // stay.
    void assign(const RstJPEGOption& other);

    static constexpr int32_t kSmoothingNone = 1;
    static constexpr int32_t kSmoothingChroma = 2;  // low-pass the chroma before subsampling

    int32_t quality;   // 0..100
    int32_t sampling;  // packed sampling word
    int32_t smoothing = kSmoothingNone;
};

class RstWriteJPEGOption : public RstEncodeJPEGOption {
public:
    RstWriteJPEGOption(int32_t x_resolution, int32_t y_resolution, int32_t quality, int32_t sampling);
    // 200 × 200 dpi with the marker written and no target, then other's JPEG part, quality,
    // sampling and smoothing.
    explicit RstWriteJPEGOption(const RstEncodeJPEGOption& other);
    RstWriteJPEGOption(const RstWriteJPEGOption&) = default;
    RstWriteJPEGOption& operator=(const RstWriteJPEGOption&) = default;

    int32_t x_resolution;  // dots per inch, written into the application marker
    int32_t y_resolution;
    uint8_t write_marker = 1;  // 1: the JFIF APP0 or G3FAX APP1 that suits the colour type
    // 1: three components kept as they are (RGB) all coded on the luminance tables, as libtiff
    // codes a TIFF page of RGB photometric.
    uint8_t one_table_set = 0;
    // What the source is converted to before coding; RstColorType::none() keeps its own.
    const RstColorType* target_color_type;
};

class RstReadJPEG23Option : public RstJPEGOption {
public:
    RstReadJPEG23Option() = default;

    int32_t scale = 1;  // output reduction divisor: 1, 2, 4 or 8
    // Gray or reversed gray asks the decoder for the luminance only.
    const RstColorType* output_color_type = nullptr;
};
