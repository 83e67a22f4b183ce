// RstMRCCanvasModifierForPFL: JPEG images, MMR masks, gray or RGB mask colours.
#include "RstMRCCanvasModifierForPFL.h"

#include <vector>

#include "RstColorType.h"
#include "RstContext.h"
#include "RstEncodeCCITT.h"
#include "RstEncodeJPEG.h"
#include "RstHeader.h"
#include "RstJPEGOption.h"
#include "RstStatus.h"
#include "RstTransformColorTo.h"

namespace {

constexpr int32_t kSampling422 = 0x12201110;

// Builds the coder over base (first converted to target, when given) and puts it in place
// of the object's image or mask; 1 when the object took it, 0 when not. base is consumed.
template <class Coder, class Link>
int replace(RstRead* base, const RstColorType* target, Coder coder, Link link) {
    RstRead* chain = target ? RstTransformColorTo::create(base, target) : base;
    if (!chain) {
        base->release();
        return 0;
    }
    RstRead* coded = coder(chain);
    if (!coded) {
        chain->release();
        return 0;
    }
    if (link(coded)) return 1;
    coded->release();
    return 0;
}

}  // namespace

RstMRCCanvasModifierForPFL::RstMRCCanvasModifierForPFL(int quality)
    : quality_(quality), page_type_(RstColorType::gray()), pixel_(RstColorType::gray(), 8, std::vector<unsigned char>{0}) {}

bool RstMRCCanvasModifierForPFL::modify(RstMRCCanvas& canvas, RstHeader& header) {
    if (canvas.objects().empty()) return false;
    for (RstMRCCanvas::MRCObject* object : canvas.objects()) {
        const int result = object->accept(*this);
        if (result != 1) {
            (void)rst_report(result, "RstMRCCanvasModifierForPFL::modify()");  // throws unless observed otherwise
            if (result < 1) return false;
        }
    }
    header = RstHeader();
    header.width = static_cast<uint32_t>(canvas.width);
    header.height = static_cast<uint32_t>(canvas.height);
    header.bits_per_sample = 8;
    header.samples_per_pixel = page_type_->channels();
    header.component_kind = 0;
    header.encode_type = kEncodeIMS;
    header.color_type = page_type_;
    return true;
}

int& RstMRCCanvasModifierForPFL::visit(int& result, RstMRCCanvas::UnmaskedImage& object) {
    RstRead* image = object.image();
    if (!image) return result = RST_ERROR_UNSUITABLE;
    const RstHeader h(image);
    const RstColorType* c = h.color_type;
    const RstEncodeJPEGOption option(quality_, kSampling422);
    const auto link = [&object](RstRead* stage) { return object.link_image(stage); };
    const auto jpeg = [&option](RstRead* stage) -> RstRead* { return RstEncodeJPEG::create(stage, &option); };
    const bool raw = h.encode_type == RST_ENCODE_RAW;
    if (h.bits_per_sample != 8 || (h.samples_per_pixel != 1 && h.samples_per_pixel != 3)) {
        result = RST_ERROR_UNSUITABLE;
    } else if (h.samples_per_pixel == 1) {
        if (!raw) result = h.encode_type == RST_ENCODE_JPEG && c && c->is_gray() ? 1 : RST_ERROR_UNSUITABLE;
        else if (!c || !(c->is_gray() || c->is_gray_reverse())) result = RST_ERROR_UNSUITABLE;
        else {
            return result = replace(image, RstColorType::gray(), jpeg, link);
        }
    } else {
        page_type_ = RstColorType::ycbcr();
        if (!raw) result = h.encode_type == RST_ENCODE_JPEG && c && c->is_ycbcr() ? 1 : RST_ERROR_UNSUITABLE;
        else if (!c || !(c->is_rgb() || c->is_ycbcr())) result = RST_ERROR_UNSUITABLE;
        else {
            return result = replace(image, RstColorType::ycbcr(), jpeg, link);
        }
    }
    image->release();  // only looked at
    return result;
}

int& RstMRCCanvasModifierForPFL::visit(int& result, RstMRCCanvas::MaskedImage&) {
    // Neither the PDF maker nor a Pagefolio page shows an image through a mask.
    return result = RST_ERROR_UNSUITABLE;
}

int& RstMRCCanvasModifierForPFL::visit(int& result, RstMRCCanvas::MaskedColor& object) {
    const RstMRCCanvas::ConstantColor& colour = object.colour();
    pixel_.set(colour.color_type, 8, colour.values);
    const RstColorType* c = colour.color_type;
    const RstColorType* target;
    if (c && (c->is_gray() || c->is_gray_reverse())) {
        target = RstColorType::gray();
    } else if (c && (c->is_rgb() || c->is_ycbcr())) {
        target = RstColorType::rgb();
        if (page_type_->channels() == 1) page_type_ = RstColorType::rgb();
    } else {
        return result = RST_ERROR_UNSUITABLE;
    }
    object.set_colour(RstMRCCanvas::ConstantColor(pixel_.transform_to(target), target, 8));
    RstRead* mask = object.mask();
    if (!mask) return result = RST_ERROR_UNSUITABLE;
    const RstHeader h(mask);
    const RstColorType* m = h.color_type;
    if (h.bits_per_sample != 1 || h.samples_per_pixel != 1) {
        result = RST_ERROR_UNSUITABLE;
    } else if (h.encode_type == RST_ENCODE_RAW || h.encode_type == RST_ENCODE_RUN_LIST) {
        if (!m || !(m->is_gray() || m->is_gray_reverse())) {
            result = RST_ERROR_UNSUITABLE;
        } else {
            // 1 = set, as the CCITT coders take it.
            const auto link = [&object](RstRead* stage) { return object.link_mask(stage); };
            const auto mmr = [](RstRead* stage) -> RstRead* { return RstEncodeMMR::create(stage, nullptr); };
            return result = replace(mask, m->is_gray_reverse() ? nullptr : RstColorType::gray_reverse(), mmr, link);
        }
    } else if (h.encode_type == RST_ENCODE_MH || h.encode_type == RST_ENCODE_MMR) {
        result = m && m->is_gray_reverse() ? 1 : RST_ERROR_UNSUITABLE;
    } else {
        result = RST_ERROR_UNSUITABLE;
    }
    mask->release();
    return result;
}
