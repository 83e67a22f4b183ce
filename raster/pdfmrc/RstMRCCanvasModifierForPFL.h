// RstMRCCanvasModifierForPFL: rewrites a canvas's objects in place into the only kinds an IMS
// page for the PDF maker or a Pagefolio document carries (JPEG gray or YCbCr images, MH or
// MMR masks painted in a gray or RGB colour) and describes the page that results as a raster
// coded as an IMS stream.
#pragma once

#include <cstdint>

#include "RstIMSObject.h"
#include "RstMRCCanvas.h"
#include "RstPixelColorUInt.h"

class RstHeader;

class RstMRCCanvasModifierForPFL : public RstMRCCanvas::ObjectVisitor {
public:
    // The encode type of a page coded as an IMS stream.
    static constexpr int32_t kEncodeIMS = kRstEncodeIMS;

    explicit RstMRCCanvasModifierForPFL(int quality);

    // False for a canvas without objects, or (after reporting the object's status
    // "RstMRCCanvasModifierForPFL::modify()") when an object cannot be brought into form.
    [[nodiscard]] bool modify(RstMRCCanvas& canvas, RstHeader& header);

    // 1 done, 0 the object refused the replacement, -3 the object cannot be taken.
    int& visit(int& result, RstMRCCanvas::UnmaskedImage& object) override;
    int& visit(int& result, RstMRCCanvas::MaskedImage& object) override;
    int& visit(int& result, RstMRCCanvas::MaskedColor& object) override;

    const RstColorType* page_color_type() const { return page_type_; }

private:
    int quality_;
    const RstColorType* page_type_;
    RstPixelColorUInt pixel_;
};
