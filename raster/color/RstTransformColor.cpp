// RstTransformColor: line loop of the colour stages, transformer chains and the range records.
#include "RstTransformColor.h"

#include <new>

#include "RstContext.h"
#include "RstCreateGuard.h"
#include "RstHeader.h"
#include "RstStatus.h"

const RstLabRange rst_itu_lab_default_range = {{{8, 100, 0}, {8, 170, 128}, {8, 200, 96}}};
const RstLabRange rst_lab_default_range = {{{8, 100, 0}, {8, 255, 128}, {8, 255, 128}}};
const RstXYZ rst_d50_white = {0.9642, 1.0, 0.8249};

RstColorAttributes::RstColorAttributes(RstRead* stage) {
    RstHeader h(stage);
    bits_ = h.bits_per_sample;
    channels_ = h.samples_per_pixel;
    kind_ = h.component_kind;
}

void ColorTransformerList::append(ColorTransformer* transformer) {
    push_back(RstCountedPtr<ColorTransformer>(transformer));
}

ColorTransformerList ColorTransformerList::inverse(int32_t* reason) const {
    ColorTransformerList out;
    if (reason) *reason = kCtInverseBuilt;
    for (auto it = rbegin(); it != rend(); ++it) {
        ColorTransformerInverse inv = *it ? (*it)->inverse() : ColorTransformerInverse{nullptr, kCtInverseNone};
        if (inv.reason != kCtInverseBuilt || !inv.transformer) {
            delete inv.transformer;
            if (reason) *reason = inv.reason != kCtInverseBuilt ? inv.reason : kCtInverseNone;
            return ColorTransformerList();
        }
        out.append(inv.transformer);
    }
    return out;
}

RstTransformColor::RstTransformColor(RstRead* source, ColorTransformer* transformer,
                                     const RstColorType* color_type)
    : RstProcess(source), transformer_(transformer), color_type_(color_type) {
    if (!color_type_) color_type_ = RstHeader(source).color_type;
}

RstTransformColor::~RstTransformColor() = default;

RstTransformColor* RstTransformColor::create(RstRead* source, ColorTransformer* transformer,
                                             const RstColorType* color_type) {
    std::unique_ptr<ColorTransformer> owned(transformer);
    RstCreateGuard guard(source);
    if (!source || !transformer) {
        rst_report(RST_ERROR_ARGUMENT, "RstTransformColor::create()");
        return nullptr;
    }
    if (RstHeader(source).encode_type != RST_ENCODE_RAW) {
        rst_report(RST_ERROR_UNSUITABLE, "RstTransformColor::create()");
        return nullptr;
    }
    auto* stage = new (std::nothrow) RstTransformColor(source, owned.get(), color_type);
    if (stage) owned.release();
    return rst_create_end(stage, guard);
}

ColorTransformer* RstTransformColor::clone_last(const ColorTransformerList& list) {
    if (list.empty() || !list.back()) return nullptr;
    return list.back()->clone();
}

RstRead* RstTransformColor::create_previous(RstRead* source, const ColorTransformerList& list) {
    if (list.size() <= 1) return source;
    RstRead* current = source;
    auto last = std::prev(list.end());
    for (auto it = list.begin(); it != last; ++it) {
        if (!*it || !(*it)->is_valid()) {
            rst_report(RST_ERROR_MEMORY, "RstTransformColor::create_previous()");
            return nullptr;
        }
        std::unique_ptr<ColorTransformer> copy((*it)->clone());
        if (!copy || !copy->is_valid()) {
            rst_report(RST_ERROR_MEMORY, "RstTransformColor::create_previous()");
            return nullptr;
        }
        auto* stage = new (std::nothrow) RstTransformColor(current, copy.get(), nullptr);
        if (!stage) {
            rst_report(RST_ERROR_MEMORY, "RstTransformColor::create_previous()");
            return nullptr;
        }
        copy.release();
        current = stage;
        if (!rst_initiate_once(stage)) return nullptr;
    }
    return current;
}

void RstTransformColor::header(RstHeader& out) {
    source_header(out);
    if (transformer_) {
        out.bits_per_sample = transformer_->output_bits();
        out.samples_per_pixel = transformer_->output_channels();
        out.component_kind = transformer_->output_kind();
    }
    out.color_type = color_type_;
}

bool RstTransformColor::initiate() {
    if (RstHeader(first_input()).encode_type != RST_ENCODE_RAW) {
        rst_report(RST_ERROR_UNSUITABLE, "RstTransformColor::initiate()");
        return false;
    }
    if (!transformer_ || !transformer_->is_valid() || input_line_) {
        rst_report(RST_ERROR_MEMORY, "RstTransformColor::initiate()");
        return false;
    }
    input_pixel_bits_ = static_cast<uint32_t>(transformer_->input_channels() * transformer_->input_bits());
    output_pixel_bits_ = static_cast<uint32_t>(transformer_->output_channels() * transformer_->output_bits());
    const int in_size = first_input()->read_size();
    if (input_pixel_bits_ == 0 || in_size <= 0) {
        rst_report(RST_ERROR_UNSUITABLE, "RstTransformColor::initiate()");
        return false;
    }
    const uint64_t pixels = static_cast<uint64_t>(in_size) * 8 / input_pixel_bits_;
    const uint64_t out_size = (output_pixel_bits_ * pixels + 7) / 8;
    // A line that would not fit an int cannot be read through the stage interface.
    if (out_size > 0x7FFFFFFF) {
        rst_report(RST_ERROR_ARGUMENT, "RstTransformColor::initiate()");
        return false;
    }
    output_line_size_ = static_cast<uint32_t>(out_size);
    input_line_.reset(new (std::nothrow) unsigned char[static_cast<size_t>(in_size)]);
    if (!input_line_) {
        rst_report(RST_ERROR_MEMORY, "RstTransformColor::initiate()");
        return false;
    }
    return true;
}

int RstTransformColor::read(unsigned char* line) {
    const int n = first_input()->read(input_line_.get());
    if (n <= 0) return 0;
    const uint32_t pixels = static_cast<uint32_t>(static_cast<uint64_t>(n) * 8 / input_pixel_bits_);
    transformer_->transform_buffers(input_line_.get(), line, pixels);
    return static_cast<int>((static_cast<uint64_t>(pixels) * output_pixel_bits_ + 7) / 8);
}
