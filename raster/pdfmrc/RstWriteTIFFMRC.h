// The TIFF-MRC page writer: an RGB page becomes one page of a TIFF file whose primary IFD is
// the 1-bit mask and whose colour layers (background, foreground) are chains of layer IFDs, one
// per mask strip, reached from the primary IFD's SubIFDs. Each mask strip is written with the
// layer IFDs of its stripes before it and the layers' data after it.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "RstWriteTIFF.h"
#include "RstWriteTIFFMRCOption.h"

// One stripe of a colour layer and the option it is written with.
struct RstTIFFMRCChild {
    RstRead* stripe;
    RstWriteTIFFOption option;
};

struct RstWriteTIFFMRC {
    static constexpr uint32_t kBackgroundLayer = 1;
    static constexpr uint32_t kForegroundLayer = 3;
    static constexpr int kHeightWarning = 202;

    // source: raw 8-bit three-sample lines (RGB). The page's writer stage, or none: -2
    // "RstWriteTIFFMRC::create()" without source, manager or an open storage, or for a tiled
    // option; -3 "RstWriteTIFFMRC::create()." for another source. Without option the default:
    // mask and foreground at 200 dpi, one strip, nothing coded or reduced.
    static RstWrite* create(RstRead* source, RstWriteTIFFMultiPageManager* manager, const RstWriteTIFFMRCOption* option);
    // A page RstWriteTIFF::create was given with an option marking it as TIFF-MRC: its TIFF
    // members, the mask and foreground, nothing reduced.
    static RstWrite* create_marked(RstRead* source, RstWriteTIFFMultiPageManager* manager,
                                   const RstWriteTIFFOption* option);
    // One child per stripe, scaled by `scale` (warning 202 when a scaled stripe's height does
    // not come back to its own), placed at its top row, layer `layer`; -1
    // "RstWriteTIFFMRC::create_children_vector()" when the list comes out short.
    static void create_children_vector(std::vector<RstTIFFMRCChild>& out, const std::vector<RstRead*>& stripes,
                                       double scale, const RstWriteTIFFMRCOption& option,
                                       const RstCodingOption* coding, uint32_t layer);
};

class RstEncodeAndWriteTIFFMRC final : public RstEncodeAndWriteTIFF {
public:
    // source: ITU L*a*b*. -2 "RstEncodeAndWriteTIFFMRC::create()" without source, manager or an
    // open storage; -2 "RstEncodeAndWriteTIFFMRC::create() - X resolution != Y resolution." when
    // the two resolutions are not the same fraction.
    static RstWrite* create(RstRead* source, RstWriteTIFFMultiPageManager* manager, const RstWriteTIFFMRCOption* option);
    // The page's mask and its layers' children by the layer mode; false after a report.
    static bool create_option_and_layers(RstRead* source, RstWriteTIFFMultiPageManager* manager,
                                         RstWriteTIFFMRCOption& option, RstRead*& mask,
                                         std::vector<RstTIFFMRCChild>& foreground,
                                         std::vector<RstTIFFMRCChild>& background);

    RstEncodeAndWriteTIFFMRC(RstNestedProcess* nested, RstWriteTIFFMultiPageManager* manager,
                             const RstWriteTIFFOption& option, const RstHeader& raster, bool raw,
                             std::vector<RstTIFFMRCChild> background, std::vector<RstTIFFMRCChild> foreground);
    ~RstEncodeAndWriteTIFFMRC() override;
    // The primary IFD, then the two layer managers; -1 "RstWriteTIFFMRC::initialize()".
    bool initiate() override;

protected:
    // Raw, CCITT or JBIG mask strips; status 0 "RstEncodeAndWriteTIFFMRC::create_encoder() -
    // invalid compression is specified" for any other compression.
    RstWrite* create_encoder(RstRead* stripe, OutputStorage* storage) override;
    // The layers' data of the strip that ended, each writer run to its end and let go.
    bool strip_ended() override;
    // The next layer IFDs, written as their writers are made.
    bool strip_starting() override;

private:
    bool start_child(std::vector<RstTIFFMRCChild>& children, size_t& next, RstWriteTIFFMultiPageManager* manager,
                     RstWrite*& writer);
    static bool finish_child(RstWrite*& writer);

    std::vector<RstTIFFMRCChild> background_, foreground_;
    size_t next_background_ = 0, next_foreground_ = 0;
    RstWrite* background_writer_ = nullptr;
    RstWrite* foreground_writer_ = nullptr;
    RstWriteTIFFChildMultiPageManager* background_manager_ = nullptr;
    RstWriteTIFFChildMultiPageManager* foreground_manager_ = nullptr;
};
