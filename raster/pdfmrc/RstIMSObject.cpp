// The IMS record's codes, validity rules and raster header.
#include "RstIMSObject.h"

#include <initializer_list>

#include "RstColorType.h"

uint32_t RstIMS::color_space_of(const RstColorType* type, int32_t bits) {
    if (!type) return kNoColorSpace;
    if (type->is_gray_reverse()) return bits == 1 ? kGrayReverse1 : kNoColorSpace;
    // L* answers is_gray too; it has its own code.
    if (type->is_lstar()) return kLstar;
    if (type->is_gray()) return bits == 1 ? kGray1 : kGray8;
    if (type->is_rgb()) return kRGB;
    if (type == RstLABColorType::itu_instance()) return kITULab;
    if (type == RstLABColorType::instance()) return kCIELab;
    if (type->is_ycbcr()) return kYCbCr;
    return kNoColorSpace;
}

uint32_t RstIMS::compression_of(int32_t encode_type) {
    switch (encode_type) {
    case RST_ENCODE_RAW: return kUncompressed;
    case RST_ENCODE_MH: return kMH;
    case RST_ENCODE_MMR: return kMMR;
    case RST_ENCODE_JPEG: return kJPEG;
    default: return 0;
    }
}

uint32_t RstIMSObject::line_bytes_of(uint32_t width, int32_t samples, int32_t bits) {
    return static_cast<uint32_t>((static_cast<uint64_t>(width) * static_cast<uint64_t>(samples) *
                                      static_cast<uint64_t>(bits) + 7) / 8);
}

namespace {

bool one_of(uint32_t v, std::initializer_list<uint32_t> set) {
    for (uint32_t s : set)
        if (v == s) return true;
    return false;
}

}  // namespace

bool RstIMSObject::is_valid() const {
    for (int i = 0; i < 3; ++i)
        if (white[i] > 255 || sep[i] > 255) return false;
    using S = RstIMS;
    return one_of(color_space, {S::kGrayReverse1, S::kGray1, S::kGray8Read, S::kGray8, S::kLstarRead, S::kLstar,
                                S::kRGBRead, S::kRGB, S::kITULab, S::kCIELab, S::kYCbCrRead, S::kYCbCr}) &&
           one_of(compression, {S::kUncompressed, S::kUncompressed2, S::kUncompressed3, S::kMH, S::kMMR, S::kJPEG}) &&
           h != 0 && w != 0 &&
           one_of(object_type, {S::kImage, S::kMask, S::kColorMask, S::kColorRectangle, S::kThumbnail,
                                S::kBilevelImage, S::kTerminator});
}

bool RstIMSObject::image_rule() const {
    using S = RstIMS;
    if (one_of(color_space, {S::kGray8Read, S::kGray8, S::kLstarRead, S::kLstar}))
        return one_of(compression, {S::kUncompressed, S::kUncompressed2, S::kUncompressed3, S::kJPEG});
    if (one_of(color_space, {S::kRGBRead, S::kRGB, S::kITULab, S::kCIELab, S::kYCbCrRead, S::kYCbCr}))
        return one_of(compression, {S::kUncompressed, S::kJPEG});
    return false;
}

bool RstIMSObject::coding_rule() const {
    using S = RstIMS;
    return one_of(compression, {S::kUncompressed, S::kUncompressed2, S::kUncompressed3, S::kMH, S::kMMR});
}

bool RstIMSObject::bilevel_rule() const {
    return (color_space == RstIMS::kGrayReverse1 || color_space == RstIMS::kGray1) && coding_rule();
}

bool RstIMSObject::is_valid_image() const { return object_type == RstIMS::kImage && image_rule(); }
bool RstIMSObject::is_valid_mask() const { return object_type == RstIMS::kMask && bilevel_rule(); }
bool RstIMSObject::is_valid_color_mask() const { return object_type == RstIMS::kColorMask && coding_rule(); }
bool RstIMSObject::is_valid_thumbnail() const {
    return object_type == RstIMS::kThumbnail && (bilevel_rule() || image_rule());
}
bool RstIMSObject::is_valid_bilevel_image() const { return object_type == RstIMS::kBilevelImage && bilevel_rule(); }

void RstIMSObject::to_header() {
    using S = RstIMS;
    const RstColorType* type = RstColorType::none();
    switch (color_space) {
    case S::kGrayReverse1: type = RstColorType::gray_reverse(); break;
    case S::kGray1:
    case S::kGray8Read:
    case S::kGray8: type = RstColorType::gray(); break;
    case S::kLstarRead:
    case S::kLstar: type = RstColorType::lstar(); break;
    case S::kRGBRead:
    case S::kRGB: type = RstColorType::rgb(); break;
    case S::kITULab: type = RstLABColorType::itu_instance(); break;
    case S::kCIELab: type = RstLABColorType::instance(); break;
    case S::kYCbCrRead:
    case S::kYCbCr: type = RstColorType::ycbcr(); break;
    default: break;
    }
    header = RstHeader();
    header.width = w;
    header.height = h;
    header.color_type = type;
    header.samples_per_pixel = type->channels();
    header.bits_per_sample =
        type->channels() == 1 && (color_space == S::kGrayReverse1 || color_space == S::kGray1) ? 1 : 8;
    header.component_kind = RST_COMPONENT_UINT;
    switch (compression) {
    case S::kUncompressed:
    case S::kUncompressed2:
    case S::kUncompressed3: header.encode_type = RST_ENCODE_RAW; break;
    case S::kMH: header.encode_type = RST_ENCODE_MH; break;
    case S::kMMR: header.encode_type = RST_ENCODE_MMR; break;
    case S::kJPEG: header.encode_type = RST_ENCODE_JPEG; break;
    default: header.encode_type = -1; break;
    }
}
