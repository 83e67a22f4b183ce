// The TIFF-MRC page and layer options.
#include "RstWriteTIFFMRCOption.h"

#include <new>

#include "RstContext.h"
#include "RstHeader.h"
#include "RstStatus.h"

namespace {

constexpr char kOption[] = "RstWriteTIFFMRCOption::RstWriteTIFFMRCOption()";

bool reduction_ok(uint32_t r) { return r == 1 || r == 2 || r == 4 || r == 8; }

bool layer_coding_ok(const RstCodingOption* c) { return !c || c->encode_type() == RST_ENCODE_RAW || c->encode_type() == RST_ENCODE_JPEG; }

RstCountedPtr<RstCodingOption> copy_of(const RstCodingOption* c) {
    if (!c) return RstCountedPtr<RstCodingOption>();
    RstCodingOption* copy = c->clone();
    if (!copy) rst_report(RST_ERROR_MEMORY, kOption);
    return RstCountedPtr<RstCodingOption>(copy);
}

}  // namespace

RstWriteTIFFMRCOption::RstWriteTIFFMRCOption(int32_t layer_mode, double x_resolution, double y_resolution,
                                             uint32_t rows_per_strip, const RstCodingOption* mask_coding,
                                             const RstCodingOption* background_coding,
                                             const RstCodingOption* foreground_coding, uint32_t background_reduction,
                                             uint32_t foreground_reduction)
    : RstWriteTIFFOption(x_resolution, y_resolution, mask_coding ? mask_coding->encode_type() : RST_ENCODE_RAW,
                         rows_per_strip, mask_coding),
      background_reduction(background_reduction), foreground_reduction(foreground_reduction), layer_mode(layer_mode) {
    // The modes the layer makers know; any other would make no mask.
    const bool mode_ok = layer_mode == kThreeLayers || layer_mode == kForeground || layer_mode == kBackground;
    if (!layer_coding_ok(background_coding) || !layer_coding_ok(foreground_coding) ||
        !reduction_ok(background_reduction) || !reduction_ok(foreground_reduction) || !mode_ok) {
        rst_report(RST_ERROR_ARGUMENT, kOption, this);
        return;
    }
    this->background_coding = copy_of(background_coding);
    this->foreground_coding = copy_of(foreground_coding);
    mark();
}

RstWriteTIFFMRCOption::RstWriteTIFFMRCOption(const RstWriteTIFFOption& page) : RstWriteTIFFOption(page) {
    coding_option = RstCountedPtr<RstCodingOption>();
    mark();
}

void RstWriteTIFFMRCOption::mark() {
    new_subfile_type = kMRCPageSubfileType;
    try {
        image_layer.assign({kMaskLayer, 0});
    } catch (const std::bad_alloc&) {
        rst_report(RST_ERROR_MEMORY, kOption, this);
    }
}

bool RstWriteTIFFMRCOption::marks_mrc_page(const RstWriteTIFFOption& o) {
    return (o.new_subfile_type & 16) && o.image_layer.size() >= 2 && o.image_layer[0] == kMaskLayer;
}

RstWriteTIFFMRCChildOption::RstWriteTIFFMRCChildOption(double x_resolution, double y_resolution,
                                                       const RstCodingOption* coding)
    : RstWriteTIFFOption(x_resolution, y_resolution, coding ? coding->encode_type() : RST_ENCODE_RAW, 0, coding) {
    new_subfile_type = kLayerSubfileType;
    try {
        image_layer.resize(2, 0);
    } catch (const std::bad_alloc&) {
        rst_report(RST_ERROR_MEMORY, "RstWriteTIFFMRCChildOption::RstWriteTIFFMRCChildOption()", this);
    }
}
