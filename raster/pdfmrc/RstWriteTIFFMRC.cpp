// The TIFF-MRC page: layers made, cut into stripes, and written around each mask strip.
#include "RstWriteTIFFMRC.h"

#include <cmath>
#include <new>

#include "RstColorType.h"
#include "RstContext.h"
#include "RstCreateGuard.h"
#include "RstDivide.h"
#include "RstHeader.h"
#include "RstMakeMRCLayers.h"
#include "RstScaleNN.h"
#include "RstStatus.h"
#include "RstStripe.h"
#include "RstTransformColorTo.h"
#include "RstWriteRaw.h"

namespace {

using T = RstTIFFTypes;

double value_of(const RstRational& r) { return r.denominator ? double(r.numerator) / r.denominator : 0; }

// Drains a writer stage to its end.
void run(RstWrite* w) {
    while (w->write() > 0) {
    }
}

}  // namespace

RstWrite* RstWriteTIFFMRC::create(RstRead* source, RstWriteTIFFMultiPageManager* manager,
                                  const RstWriteTIFFMRCOption* option) {
    RstCreateGuard guard(source);
    if (!source || !manager || !manager->storage || manager->storage->is_closed() || (option && option->is_tiled())) {
        rst_report(RST_ERROR_ARGUMENT, "RstWriteTIFFMRC::create()");
        return nullptr;
    }
    const RstHeader h(source);
    if (h.encode_type != RST_ENCODE_RAW || h.bits_per_sample != 8 || h.samples_per_pixel != 3) {
        rst_report(RST_ERROR_UNSUITABLE, "RstWriteTIFFMRC::create().");
        return nullptr;
    }
    RstRead* lab = RstTransformColorTo::create(source, RstLABColorType::itu_instance());
    if (!lab) return nullptr;
    RstWrite* writer = RstEncodeAndWriteTIFFMRC::create(lab, manager, option);
    if (writer) guard.disarm();
    return writer;
}

RstWrite* RstWriteTIFFMRC::create_marked(RstRead* source, RstWriteTIFFMultiPageManager* manager,
                                         const RstWriteTIFFOption* option) {
    if (const auto* full = dynamic_cast<const RstWriteTIFFMRCOption*>(option)) return create(source, manager, full);
    const RstWriteTIFFMRCOption marked(*option);
    return create(source, manager, &marked);
}

namespace {

// The TIFF writer hands marked pages here once this writer is part of the program.
[[maybe_unused]] const bool kMarkedPagesHandled = RstWriteTIFF::set_mrc_page_writer(&RstWriteTIFFMRC::create_marked);

}  // namespace

void RstWriteTIFFMRC::create_children_vector(std::vector<RstTIFFMRCChild>& out, const std::vector<RstRead*>& stripes,
                                             double s, const RstWriteTIFFMRCOption& option,
                                             const RstCodingOption* coding, uint32_t layer) {
    static const char kText[] = "RstWriteTIFFMRC::create_children_vector()";
    RstWriteTIFFMRCChildOption child(200, 200, coding);
    const double x_dpi = value_of(option.x_resolution_rational), y_dpi = value_of(option.y_resolution_rational);
    child.x_resolution_rational = RstRational::from_real(x_dpi * s);
    child.y_resolution_rational = RstRational::from_real(y_dpi * s);
    child.resolution_unit = option.resolution_unit;
    child.x_position = RstRational{0, 1};
    child.y_position = RstRational{0, 1};
    uint64_t top = 0;
    for (size_t i = 0; i < stripes.size(); ++i) {
        RstRead* stripe = stripes[i];
        const RstHeader h(stripe);
        if (s != 1) {
            const uint32_t w = uint32_t(std::floor(h.width * s + 0.5)), ht = uint32_t(std::floor(h.height * s + 0.5));
            stripe = RstScaleNN::create(stripe, int32_t(w ? w : 1), ht ? ht : 1);
            if (!stripe) return;
            if (uint32_t(std::floor(double(ht) / s + 0.5)) != h.height)
                rst_report(kHeightWarning,
                           "create_children_vector() in writetiffmrc - child's height will not be the same as original.");
        }
        RstTIFFMRCChild c{stripe, child};
        c.option.y_position = RstRational::from_real(double(top) / (y_dpi ? y_dpi : 1));
        top += h.height;
        try {
            c.option.image_layer.assign({layer, uint32_t(i + 1)});
            out.push_back(c);
        } catch (const std::bad_alloc&) {
            stripe->release();
            break;
        }
    }
    if (out.size() < stripes.size()) rst_report(RST_ERROR_MEMORY, kText);
}

bool RstEncodeAndWriteTIFFMRC::create_option_and_layers(RstRead* source, RstWriteTIFFMultiPageManager* manager,
                                                        RstWriteTIFFMRCOption& option, RstRead*& mask,
                                                        std::vector<RstTIFFMRCChild>& foreground,
                                                        std::vector<RstTIFFMRCChild>& background) {
    static const char kText[] = "RstEncodeAndWriteTIFFMRC::create_option_and_layers()";
    const RstHeader h(source);
    if (option.image_layer.size() >= 2) option.image_layer[1] = manager->pages_completed + 1;
    option.image_length = h.height;
    (void)option.validate_strip_attrs();
    std::vector<uint32_t> heights;
    try {
        if (!option.strip_row_counts.empty()) {
            heights = option.strip_row_counts;
        } else {
            const uint64_t n = option.strips_per_image();
            const uint32_t rows = option.rows_per_strip();
            heights.assign(size_t(n), rows);
            if (n > 0) heights.back() = uint32_t(h.height - (n - 1) * uint64_t(rows));
        }
    } catch (const std::bad_alloc&) {
        rst_report(RST_ERROR_MEMORY, kText);
        return false;
    }
    std::vector<RstRead*> layers;
    RstRead* back_layer = nullptr;
    RstRead* fore_layer = nullptr;
    switch (option.layer_mode) {
    case RstWriteTIFFMRCOption::kThreeLayers:
        rst_make_mrc3_layers_white(layers, source, int32_t(option.rows_per_strip()));
        if (layers.size() != 3) return false;
        back_layer = layers[1];
        fore_layer = layers[2];
        break;
    case RstWriteTIFFMRCOption::kForeground:
        RstMakeMRC2LayersFore::create(layers, source);
        if (layers.size() != 2) return false;
        fore_layer = layers[1];
        break;
    case RstWriteTIFFMRCOption::kBackground:
        RstMakeMRC2LayersBack::create(layers, source);
        if (layers.size() != 2) return false;
        back_layer = layers[1];
        break;
    default: return false;  // the option refuses other modes
    }
    mask = layers[0];
    std::vector<RstRead*> back_stripes, fore_stripes;
    if (back_layer) RstStripe::create(back_stripes, back_layer, heights, RstDivide::kNoBuffer, 8);
    if (fore_layer) RstStripe::create(fore_stripes, fore_layer, heights, RstDivide::kNoBuffer, 8);
    if ((back_layer && back_stripes.empty()) || (fore_layer && fore_stripes.empty())) return false;
    if (!back_stripes.empty()) {
        RstWriteTIFFMRC::create_children_vector(background, back_stripes, 1.0 / option.background_reduction, option,
                                                option.background_coding.get(), RstWriteTIFFMRC::kBackgroundLayer);
        if (background.empty()) return false;
        option.add_child(RstHeader(background[0].stripe), background[0].option);
    }
    if (!fore_stripes.empty()) {
        RstWriteTIFFMRC::create_children_vector(foreground, fore_stripes, 1.0 / option.foreground_reduction, option,
                                                option.foreground_coding.get(), RstWriteTIFFMRC::kForegroundLayer);
        if (foreground.empty()) return false;
        option.add_child(RstHeader(foreground[0].stripe), foreground[0].option);
    }
    return true;
}

RstWrite* RstEncodeAndWriteTIFFMRC::create(RstRead* source, RstWriteTIFFMultiPageManager* manager,
                                           const RstWriteTIFFMRCOption* given) {
    static const char kText[] = "RstEncodeAndWriteTIFFMRC::create()";
    RstCreateGuard guard(source);
    if (!source || !manager || !manager->storage || manager->storage->is_closed()) {
        rst_report(RST_ERROR_ARGUMENT, kText);
        return nullptr;
    }
    RstWriteTIFFMRCOption option = given ? *given
                                         : RstWriteTIFFMRCOption(RstWriteTIFFMRCOption::kForeground, 200, 200, 0,
                                                                 nullptr, nullptr, nullptr, 1, 1);
    if (!(option.x_resolution_rational == option.y_resolution_rational)) {
        rst_report(RST_ERROR_ARGUMENT, "RstEncodeAndWriteTIFFMRC::create() - X resolution != Y resolution.");
        return nullptr;
    }
    RstRead* mask = nullptr;
    std::vector<RstTIFFMRCChild> foreground, background;
    auto release_children = [&] {
        for (RstTIFFMRCChild& c : foreground) c.stripe->release();
        for (RstTIFFMRCChild& c : background) c.stripe->release();
    };
    try {
        if (!create_option_and_layers(source, manager, option, mask, foreground, background)) {
            release_children();
            if (mask) mask->release();
            return nullptr;
        }
    } catch (...) {
        release_children();
        if (mask) mask->release();
        throw;
    }
    const RstHeader mh(mask);
    RstWriteTIFFOption page = RstWriteTIFFOption::for_encoding(&option, mh);
    RstWrite* writer = nullptr;
    try {
        writer = make_with(mask, manager, page, mh, [&](RstNestedProcess* nested, bool raw) {
            return new (std::nothrow) RstEncodeAndWriteTIFFMRC(nested, manager, page, mh, raw, background, foreground);
        });
    } catch (...) {
        release_children();
        throw;
    }
    if (!writer) {
        release_children();
        return nullptr;
    }
    guard.disarm();
    return writer;
}

RstEncodeAndWriteTIFFMRC::RstEncodeAndWriteTIFFMRC(RstNestedProcess* nested, RstWriteTIFFMultiPageManager* manager,
                                                   const RstWriteTIFFOption& option, const RstHeader& raster, bool raw,
                                                   std::vector<RstTIFFMRCChild> background,
                                                   std::vector<RstTIFFMRCChild> foreground)
    : RstEncodeAndWriteTIFF(nested, manager, option, raster, raw), background_(std::move(background)),
      foreground_(std::move(foreground)) {}

RstEncodeAndWriteTIFFMRC::~RstEncodeAndWriteTIFFMRC() {
    if (background_writer_) background_writer_->release();
    if (foreground_writer_) foreground_writer_->release();
    for (size_t i = next_background_; i < background_.size(); ++i) background_[i].stripe->release();
    for (size_t i = next_foreground_; i < foreground_.size(); ++i) foreground_[i].stripe->release();
    if (background_manager_) background_manager_->dispose();
    if (foreground_manager_) foreground_manager_->dispose();
}

bool RstEncodeAndWriteTIFFMRC::initiate() {
    if (!RstEncodeAndWriteTIFF::initiate()) return false;
    OutputStorage* s = storage();
    const uint32_t order = manager()->byte_order;
    background_manager_ = new (std::nothrow) RstWriteTIFFChildMultiPageManager(s, uint32_t(background_.size()), order);
    foreground_manager_ = new (std::nothrow) RstWriteTIFFChildMultiPageManager(s, uint32_t(foreground_.size()), order);
    if (!background_manager_ || !foreground_manager_) {
        rst_report(RST_ERROR_MEMORY, "RstWriteTIFFMRC::initialize()", this);
        return false;
    }
    return true;
}

RstWrite* RstEncodeAndWriteTIFFMRC::create_encoder(RstRead* stripe, OutputStorage* storage) {
    switch (page_.compression()) {
    case T::kCompressionNone: {
        const RstHeader h(stripe);
        return RstWriteRaw::create(stripe, storage, h.line_size(), false, bit_reverse());
    }
    case T::kCompressionCCITTT4:
    case T::kCompressionCCITTT6:
    case T::kCompressionJBIGT85: return RstEncodeAndWriteTIFF::create_encoder(stripe, storage);
    default:
        rst_report(0, "RstEncodeAndWriteTIFFMRC::create_encoder() - invalid compression is specified", this);
        return nullptr;
    }
}

bool RstEncodeAndWriteTIFFMRC::finish_child(RstWrite*& writer) {
    if (!writer) return true;
    RstWrite* w = writer;
    writer = nullptr;
    run(w);
    w->release();
    return true;
}

bool RstEncodeAndWriteTIFFMRC::strip_ended() {
    return finish_child(background_writer_) && finish_child(foreground_writer_);
}

bool RstEncodeAndWriteTIFFMRC::start_child(std::vector<RstTIFFMRCChild>& children, size_t& next,
                                           RstWriteTIFFMultiPageManager* manager, RstWrite*& writer) {
    if (next >= children.size()) return true;
    // Layer IFDs start on even offsets, as the primary IFD's SubIFDs predicted.
    OutputStorage* s = storage();
    if ((s->tell() & 1) && s->skip(1) != 1) {
        rst_report(RST_ERROR_IO, "RstWriteTIFFMRC::next_strip()", this);
        return false;
    }
    RstTIFFMRCChild& c = children[next++];
    writer = RstWriteTIFF::create(c.stripe, manager, &c.option);
    return writer != nullptr;
}

bool RstEncodeAndWriteTIFFMRC::strip_starting() {
    return start_child(background_, next_background_, background_manager_, background_writer_) &&
           start_child(foreground_, next_foreground_, foreground_manager_, foreground_writer_);
}
