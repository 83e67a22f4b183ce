// The foreground and background layer chains.
#include "RstMakeLayer.h"

#include <new>
#include <vector>

#include "RstApplyColormap.h"
#include "RstColorType.h"
#include "RstContext.h"
#include "RstCreateGuard.h"
#include "RstDecodeRLE.h"
#include "RstDivide.h"
#include "RstDivideBranches.h"
#include "RstExpandMask.h"
#include "RstExpansionFilter.h"
#include "RstGenerateBackFromMask.h"
#include "RstGenerateBlockBackFromMask.h"
#include "RstGenerateForeFromMask.h"
#include "RstHeader.h"
#include "RstMoveMid.h"
#include "RstShrinkMask.h"
#include "RstStatus.h"

namespace {

constexpr uint32_t kForeMaskLines = 5;
constexpr uint32_t kBackMaskLines = 16;
constexpr uint32_t kBackBlock = 16;
constexpr unsigned char kOn = 255;

bool plain(const RstHeader& h) { return h.component_kind == RST_COMPONENT_UINT && !h.colormap; }

RstRead* widen(RstRead* mask) { return mask ? RstConvertBits1To8::create(mask, 0, kOn) : nullptr; }

}  // namespace

uint32_t RstMakeFore::block_side(int32_t fore_mode) {
    return fore_mode == kSmallBlocks ? 8 : fore_mode == kLargeBlocks ? 32 : 16;
}

RstRead* RstMakeFore::create(RstRead* image, RstRead* mask, int32_t fore_mode) {
    static const char kText[] = "RstMakeFore::create()";
    RstCreateGuard guard(image, mask);
    if (!image || !mask) {
        rst_report(RST_ERROR_ARGUMENT, kText);
        return nullptr;
    }
    const RstHeader hi(image), hm(mask);
    const bool fits = hi.bits_per_sample == 8 && hi.samples_per_pixel == 3 && hi.encode_type == RST_ENCODE_RAW &&
                      plain(hi) && hi.color_type && (hi.color_type->is_lab() || hi.color_type->is_ycbcr()) &&
                      hm.bits_per_sample == 1 && hm.samples_per_pixel == 1 && hm.encode_type == RST_ENCODE_RAW &&
                      plain(hm) && hm.width == hi.width && hm.height == hi.height;
    if (!fits) {
        rst_report(RST_ERROR_UNSUITABLE, kText);
        return nullptr;
    }
    std::vector<RstRead*> masks = rst_divide_branches(widen(mask), RstDivide::kNBuffer, kForeMaskLines, 2);
    if (masks.empty()) return nullptr;
    std::vector<RstRead*> sources;
    try {
        sources.reserve(3);
    } catch (const std::bad_alloc&) {
        rst_report(RST_ERROR_MEMORY, kText);
        return nullptr;
    }
    RstRead* shrunk = RstShrinkMask::create(masks[0], false);
    RstRead* marks = shrunk ? RstMoveMid::create(masks[1]) : nullptr;
    if (!marks) return nullptr;
    sources = {image, shrunk, marks};
    const uint32_t side = block_side(fore_mode);
    RstRead* fore = RstGenerateForeFromMask::create(sources, side, side);
    if (!fore) return nullptr;
    guard.disarm();
    return fore;
}

RstRead* RstMakeBack::create(RstRead* image, RstRead* mask, int32_t back_mode) {
    static const char kText[] = "RstMakeBack::create()";
    RstCreateGuard guard(image, mask);
    if (!image || !mask) {
        rst_report(RST_ERROR_ARGUMENT, kText);
        return nullptr;
    }
    const RstHeader hi(image), hm(mask);
    if (hm.bits_per_sample != 1 || !plain(hm) || hm.width != hi.width || hm.height != hi.height ||
        (hm.encode_type != RST_ENCODE_RAW && hm.encode_type != RST_ENCODE_RUN_LIST)) {
        rst_report(RST_ERROR_UNSUITABLE, kText);
        return nullptr;
    }
    const bool runs = hm.encode_type == RST_ENCODE_RUN_LIST;
    const RstColorType* t = hi.color_type;
    const bool itu = t == RstLABColorType::itu_instance();
    const bool image_8bit = hi.bits_per_sample == 8 && plain(hi) && hi.encode_type == RST_ENCODE_RAW;
    RstRead* back = nullptr;
    if (back_mode == kBlocks) {
        if (!image_8bit || !t || !((t->is_gray() && !t->is_lstar()) || itu || t->is_ycbcr())) {
            rst_report(RST_ERROR_UNSUITABLE, kText);
            return nullptr;
        }
        RstRead* grown = RstExpansionFilter1::create(mask, 1);
        if (grown && runs) grown = RstDecodeRLE::create(grown);
        RstRead* wide = widen(grown);
        if (!wide) return nullptr;
        back = RstGenerateBlockBackFromMask::create(image, wide, kBackBlock, kBackBlock);
    } else if (back_mode == kMaskReference) {
        RstRead* lines = runs ? RstDecodeRLE::create(mask) : mask;
        if (!lines) return nullptr;
        if (!image_8bit || !itu) {
            rst_report(RST_ERROR_UNSUITABLE, kText);
            return nullptr;
        }
        std::vector<RstRead*> masks = rst_divide_branches(widen(lines), RstDivide::kNBuffer, kBackMaskLines, 2);
        if (masks.empty()) return nullptr;
        RstRead* widened = RstExpandMask::create(masks[0]);
        if (!widened) return nullptr;
        back = RstGenerateBackFromMask::create(image, widened, masks[1], RstFilterWindow{5, 5, 2, 2});
    } else {
        rst_report(RST_ERROR_ARGUMENT, kText);
        return nullptr;
    }
    if (!back) return nullptr;
    guard.disarm();
    return back;
}
