// The options of a TIFF-MRC page: RstWriteTIFFMRCOption describes the mask page (its TIFF
// members and coding) and how its colour layers are made and coded; RstWriteTIFFMRCChildOption
// describes one layer image of it.
#pragma once

#include <cstdint>

#include "RstCountedPtr.h"
#include "RstWriteTIFF.h"

class RstWriteTIFFMRCOption : public RstWriteTIFFOption {
public:
    enum LayerMode : int32_t { kThreeLayers = 0, kForeground = 1, kBackground = 2 };
    static constexpr uint32_t kMRCPageSubfileType = 18;  // mixed raster content, a page
    static constexpr uint32_t kMaskLayer = 2;

    // Refused with -2 "RstWriteTIFFMRCOption::RstWriteTIFFMRCOption()" for a layer coding
    // option other than none or JPEG, a reduction other than 1, 2, 4 or 8, or a layer mode other
    // than 0, 1, 2.
    RstWriteTIFFMRCOption(int32_t layer_mode, double x_resolution, double y_resolution, uint32_t rows_per_strip,
                          const RstCodingOption* mask_coding, const RstCodingOption* background_coding,
                          const RstCodingOption* foreground_coding, uint32_t background_reduction,
                          uint32_t foreground_reduction);
    // A plain page option marked as a TIFF-MRC page: mask and foreground, nothing reduced.
    explicit RstWriteTIFFMRCOption(const RstWriteTIFFOption& page);
    RstWriteTIFFMRCOption(const RstWriteTIFFMRCOption&) = default;
    RstWriteTIFFMRCOption& operator=(const RstWriteTIFFMRCOption&) = default;
    ~RstWriteTIFFMRCOption() override = default;

    // Whether an option asks for a TIFF-MRC page (the primary IFD of one).
    static bool marks_mrc_page(const RstWriteTIFFOption& option);

    uint32_t background_reduction = 1;
    uint32_t foreground_reduction = 1;
    int32_t layer_mode = kForeground;
    RstCountedPtr<RstCodingOption> foreground_coding;
    RstCountedPtr<RstCodingOption> background_coding;

private:
    void mark();
};

class RstWriteTIFFMRCChildOption : public RstWriteTIFFOption {
public:
    static constexpr uint32_t kLayerSubfileType = 16;
    RstWriteTIFFMRCChildOption(double x_resolution, double y_resolution, const RstCodingOption* coding);
};
