// The three-layer and two-layer splits of an ITU L*a*b* page.
#include "RstMakeMRCLayers.h"

#include "RstColorType.h"
#include "RstContext.h"
#include "RstConvertBits24To8.h"
#include "RstConvertBits8To1Threshold.h"
#include "RstCreateGuard.h"
#include "RstDivide.h"
#include "RstHeader.h"
#include "RstMRCParam.h"
#include "RstMakeLayer.h"
#include "RstPixelNot.h"
#include "RstSelectChannel.h"
#include "RstStatus.h"
#include "RstVORNT.h"

namespace {

// Releases the list's stages unless the make finished.
class LayerList {
public:
    explicit LayerList(std::vector<RstRead*>& out) : out_(out) {}
    ~LayerList() {
        if (done_) return;
        for (RstRead* s : out_)
            if (s) s->release();
        out_.clear();
    }
    void add(RstRead* stage) { out_.push_back(stage); }
    void done() { done_ = true; }

private:
    std::vector<RstRead*>& out_;
    bool done_ = false;
};

// The source check every maker shares: 8-bit three-sample raw ITU L*a*b*, no colour map.
bool source_fits(RstRead* source, const char* text) {
    if (!source) {
        rst_report(RST_ERROR_MEMORY, text);
        return false;
    }
    const RstHeader h(source);
    if (h.bits_per_sample != 8 || h.samples_per_pixel != 3 || h.encode_type != RST_ENCODE_RAW ||
        h.component_kind != RST_COMPONENT_UINT || h.colormap || h.color_type != RstLABColorType::itu_instance()) {
        rst_report(RST_ERROR_UNSUITABLE, text);
        return false;
    }
    return true;
}

RstDivide* divide(RstRead* source, int policy, uint32_t lines, const char* text) {
    if (!source) return nullptr;
    RstDivide* d = dynamic_cast<RstDivide*>(RstDivide::create(source, policy, lines));
    if (!d) rst_report(RST_ERROR_MEMORY, text);
    return d;
}

}  // namespace

std::vector<RstRead*>& RstMakeMRC3Layers::create(std::vector<RstRead*>& out, RstRead* source,
                                                 const RstMRCParam& param) {
    static const char kText[] = "RstMakeMRC3Layers::create()";
    RstCreateGuard guard(source);
    if (!source_fits(source, kText)) return out;
    // The source is read once, into a page buffer: the mask reads the whole page (its text
    // detection and two-tone page twice over) before the background and foreground start, so any
    // smaller buffer has the source's colour conversion run again for every later pass.
    RstDivide* page = divide(source, RstDivide::kPageBuffer, 0, kText);
    if (!page) return out;
    RstRead* hold = page->new_reader();
    RstRead* for_mask = page->new_reader();
    RstRead* for_back = page->new_reader();
    RstRead* for_fore = page->new_reader();
    page->release();
    LayerList list(out);
    RstDivide* masks = divide(RstVORNT::create(for_mask, &param, 0), RstDivide::kPageBuffer, 8, kText);
    if (!masks) return out;
    RstRead* mask = masks->new_reader();
    RstRead* back_mask = masks->new_reader();
    RstRead* fore_mask = masks->new_reader();
    masks->release();
    list.add(mask);
    RstRead* back = RstMakeBack::create(for_back, back_mask, param.back_param);
    if (!back) return out;
    list.add(back);
    RstRead* fore = RstMakeFore::create(for_fore, fore_mask, param.fore_param);
    if (!fore) return out;
    list.add(fore);
    hold->release();
    list.done();
    guard.disarm();
    return out;
}

std::vector<RstRead*>& rst_make_mrc3_layers_white(std::vector<RstRead*>& out, RstRead* source, int32_t stripe_height) {
    const RstMRCParamWhiteBG param(stripe_height);
    return RstMakeMRC3Layers::create(out, source, param);
}

std::vector<RstRead*>& RstMakeMRC2LayersFore::create(std::vector<RstRead*>& out, RstRead* source) {
    static const char kText[] = "RstMakeMRC2LayersFore::create()";
    RstCreateGuard guard(source);
    if (!source_fits(source, kText)) return out;
    RstDivide* page = divide(source, RstDivide::kNBuffer, 8, kText);
    if (!page) return out;
    RstRead* for_mask = page->new_reader();
    RstRead* for_fore = page->new_reader();
    page->release();
    LayerList list(out);
    RstRead* lightness = RstSelectChannel::create(for_mask, 0, RstColorType::gray_reverse());
    RstRead* light = lightness ? RstConvertBits8To1Threshold::create(lightness, kLightnessThreshold) : nullptr;
    // The mask marks what is not light: L* at most the threshold.
    RstDivide* masks = divide(light ? RstPixelNot::create(light) : nullptr, RstDivide::kNoBuffer, 8, kText);
    if (!masks) return out;
    RstRead* mask = masks->new_reader();
    RstRead* fore_mask = masks->new_reader();
    masks->release();
    list.add(mask);
    RstRead* fore = RstMakeFore::create(for_fore, fore_mask, RstMRCParamWhiteBG::kForeParam);
    if (!fore) return out;
    list.add(fore);
    list.done();
    guard.disarm();
    return out;
}

std::vector<RstRead*>& RstMakeMRC2LayersBack::create(std::vector<RstRead*>& out, RstRead* source) {
    static const char kText[] = "RstMakeMRC2LayersBack::create()";
    RstCreateGuard guard(source);
    if (!source_fits(source, kText)) return out;
    RstDivide* page = divide(source, RstDivide::kNBuffer, 27, kText);
    if (!page) return out;
    RstRead* for_mask = page->new_reader();
    RstRead* for_back = page->new_reader();
    page->release();
    LayerList list(out);
    RstRead* marked = RstConvertBits24To8::create(for_mask, kLightnessLimit, kNeutralRadius, 0, 255);
    RstDivide* masks = divide(marked ? RstConvertBits8To1Threshold::create(marked, kMarkThreshold) : nullptr,
                              RstDivide::kNBuffer, 16, kText);
    if (!masks) return out;
    RstRead* mask = masks->new_reader();
    RstRead* back_mask = masks->new_reader();
    masks->release();
    list.add(mask);
    RstRead* back = RstMakeBack::create(for_back, back_mask, RstMakeBack::kMaskReference);
    if (!back) return out;
    list.add(back);
    list.done();
    guard.disarm();
    return out;
}
