// RstPixelColorUInt: the checks, the 1 × 1 image and the cached conversion.
#include "RstPixelColorUInt.h"

#include "RstApplyColormap.h"
#include "RstColorType.h"
#include "RstContext.h"
#include "RstReadRaw.h"
#include "RstStatus.h"
#include "RstTransformColorTo.h"

int RstPixelColorUInt::check(const RstColorType* t, int bits, const std::vector<unsigned char>& values) {
    if (!t || t == RstColorType::none() || values.size() < static_cast<size_t>(t->channels()))
        return RST_ERROR_ARGUMENT;
    if (bits != 8 && !(bits == 1 && t->channels() == 1)) return RST_ERROR_COMBINATION;
    return 0;
}

RstPixelColorUInt::RstPixelColorUInt(const RstColorType* color_type, int bits, const std::vector<unsigned char>& values)
    : target_(color_type), values_(values) {
    if (int status = check(color_type, bits, values)) {
        rst_report(status, "RstPixelColorUInt::RstPixelColorUInt()");
        return;
    }
    pixel_header_.width = 1;
    pixel_header_.height = 1;
    pixel_header_.bits_per_sample = bits;
    pixel_header_.samples_per_pixel = color_type->channels();
    pixel_header_.component_kind = RST_COMPONENT_UINT;
    pixel_header_.encode_type = RST_ENCODE_RAW;
    pixel_header_.color_type = color_type;
}

RstPixelColorUInt::~RstPixelColorUInt() { drop_conversion(); }

void RstPixelColorUInt::drop_conversion() {
    if (conversion_) conversion_->release();
    conversion_ = nullptr;
}

void RstPixelColorUInt::set(const RstColorType* color_type, int bits, const std::vector<unsigned char>& values) {
    if (check(color_type, bits, values)) {
        rst_report(RST_ERROR_ARGUMENT, "RstPixelColorUInt::set()");
        return;
    }
    const unsigned char* before = values_.data();
    const bool moves = values.size() > values_.capacity();
    // The conversion reads the values in place: it must go before their storage can move.
    if (moves || bits != pixel_header_.bits_per_sample || color_type != pixel_header_.color_type) drop_conversion();
    values_.assign(values.begin(), values.end());
    if (values_.data() != before) drop_conversion();
    pixel_header_.bits_per_sample = bits;
    if (color_type != pixel_header_.color_type) {
        pixel_header_.color_type = color_type;
        pixel_header_.samples_per_pixel = color_type->channels();
    }
}

const std::vector<unsigned char>& RstPixelColorUInt::transform_to(const RstColorType* target) {
    if (!target || target == RstColorType::none()) {
        rst_report(RST_ERROR_ARGUMENT, "RstPixelColorUInt::transform_to()");
        return result_;
    }
    if (conversion_ && target == target_) {
        conversion_->reset();
    } else {
        drop_conversion();
        const int line = (pixel_header_.samples_per_pixel * pixel_header_.bits_per_sample + 7) / 8;
        RstRead* stage = RstReadRawFromByteArray::create(values_.data(), pixel_header_, line, false, false);
        if (!stage) return result_;
        RstRead* converted = nullptr;
        try {
            RstRead* wide = pixel_header_.bits_per_sample == 1 ? RstConvertBits1To8::create(stage, 0, 255) : stage;
            converted = wide ? RstTransformColorTo::create(wide, target, rst_itu_lab_default_range) : nullptr;
        } catch (...) {
            // A failed create leaves what was built on the reader to go with it.
            stage->release();
            throw;
        }
        if (!converted) {
            stage->release();
            return result_;
        }
        conversion_ = converted;
        target_ = target;
    }
    result_.resize(static_cast<size_t>(target->channels()));
    // The stage writes a whole line; a target of more bytes than channels (none today) must
    // not write past the result.
    std::vector<unsigned char> line(static_cast<size_t>(conversion_->read_size()) + 1);
    if (conversion_->read(line.data()) > 0)
        for (size_t i = 0; i < result_.size() && i < line.size(); ++i) result_[i] = line[i];
    return result_;
}
