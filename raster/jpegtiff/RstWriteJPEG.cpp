// The JPEG and JFIF file writers' pipelines.
#include "RstWriteJPEG.h"

#include <vector>

#include "RstColorType.h"
#include "RstContext.h"
#include "RstConvolutionFilter.h"
#include "RstCreateGuard.h"
#include "RstDivide.h"
#include "RstKernel.h"
#include "RstMerge8bitPlanes.h"
#include "RstPushPullWriteBridge.h"
#include "RstPushWriteJPEG.h"
#include "RstReadCode.h"
#include "RstSelectChannel.h"
#include "RstStatus.h"
#include "RstTransformColorTo.h"

namespace {

bool storage_usable(OutputStorage* storage) { return storage && !storage->is_closed(); }

bool is_coded_source(RstRead* source) { return dynamic_cast<RstReadCode*>(source) != nullptr; }

// The low-pass kernel matched to the subsampling (12 fraction bits); false for a word that
// subsamples in no known way.
bool smoothing_kernel(int32_t sampling, RstKernel& kernel) {
    static const int32_t kHorizontal[3] = {1024, 2048, 1024};
    static const int32_t kBoth[9] = {0, 682, 0, 682, 1365, 682, 0, 682, 0};
    if (sampling == RstJPEGTypes::kSampling422 || sampling == RstJPEGTypes::kSampling411) {
        kernel.set(3, 1, 1, 0, kHorizontal);
        return true;
    }
    if (sampling == RstJPEGTypes::kSampling420) {
        kernel.set(3, 3, 1, 1, kBoth);
        return true;
    }
    return false;
}

// Splits the source into its three channels, filters channels 1 and 2 and merges them back;
// none when a step failed (its report said why).
RstRead* smooth_chroma(RstRead* source, int32_t sampling) {
    const RstHeader h(source);
    const RstColorType* type = h.color_type;
    RstKernel kernel;
    const bool have_kernel = smoothing_kernel(sampling, kernel);
    RstDivide* divider = RstDivideOneBuffer::create(source);
    if (!divider) return nullptr;
    std::vector<RstRead*> channels;
    for (uint32_t c = 0; c < 3; ++c) {
        RstRead* branch = divider->new_reader();
        RstRead* channel = branch ? RstSelectChannel::create(branch, c, RstColorType::gray()) : nullptr;
        if (channel && c > 0) {
            if (!have_kernel) {
                rst_report(RST_ERROR_ARGUMENT, "RstConvolutionFilter::create()");
                channel->release();
                channel = nullptr;
            } else {
                channel = RstConvolutionFilter::create(channel, kernel);
            }
        }
        if (!channel) {
            for (RstRead* made : channels) made->release();
            divider->release();
            return nullptr;
        }
        channels.push_back(channel);
    }
    divider->release();  // the branches hold it
    RstRead* merged = RstMerge8bitPlanes::create(&channels, type);
    if (!merged)
        for (RstRead* made : channels) made->release();
    return merged;
}

}  // namespace

RstWrite* RstWriteJPEG::create(RstRead* source, OutputStorage* storage, const RstWriteJPEGOption* option,
                               int bit_reverse) {
    static const char kText[] = "RstWriteJPEG::create()";
    if (!source || !storage_usable(storage)) {
        rst_report(RST_ERROR_ARGUMENT, kText);
        return nullptr;
    }
    if (is_coded_source(source)) {
        rst_report(RST_ERROR_NOT_POSSIBLE, kText);
        return nullptr;
    }
    RstCreateGuard guard(source);
    const RstWriteJPEGOption defaults(200, 200, 75, RstJPEGTypes::kSampling444);
    const RstWriteJPEGOption& o = option ? *option : defaults;

    RstRead* chain = source;
    // Only three channels have a chroma to smooth: a gray page with a subsampling word is coded
    // as one component, and splitting it into three would fail the page.
    if (o.smoothing == RstEncodeJPEGOption::kSmoothingChroma && o.sampling != RstJPEGTypes::kSampling444 &&
        RstHeader(source).samples_per_pixel == 3) {
        chain = smooth_chroma(chain, o.sampling);
        if (!chain) return nullptr;
    }
    RstHeader header(chain);
    const RstColorType* target = o.target_color_type;
    if (target && target != RstColorType::none() && target != header.color_type &&
        !(header.color_type && header.color_type->is_rgb() && target->is_ycbcr())) {
        chain = RstTransformColorTo::create(chain, target);
        if (!chain) return nullptr;
        header = RstHeader(chain);
    }
    RstPushWriteJPEG* push = RstPushWriteJPEG::create(storage, header, &o, bit_reverse);
    if (!push) return nullptr;
    RstPushPullWriteBridge* bridge = RstPushPullWriteBridge::create(chain, push, storage);
    if (!bridge) {
        push->release();
        return nullptr;
    }
    return rst_create_end(static_cast<RstWrite*>(bridge), guard);
}

RstWrite* RstWriteJFIF::create(RstRead* source, OutputStorage* storage, const RstWriteJPEGOption* option,
                               int bit_reverse) {
    static const char kText[] = "RstWriteJFIF::create()";
    if (is_coded_source(source)) {
        rst_report(RST_ERROR_NOT_POSSIBLE, kText);
        return nullptr;
    }
    if (!source || !storage_usable(storage)) {
        rst_report(RST_ERROR_ARGUMENT, kText);
        return nullptr;
    }
    RstCreateGuard guard(source);
    RstWriteJPEGOption copy(200, 200, 75, RstJPEGTypes::kSampling444);
    if (option) copy = *option;
    copy.write_marker = 1;
    const RstHeader h(source);
    const bool gray = h.color_type && (h.color_type->is_gray() || h.color_type->is_gray_reverse());
    copy.target_color_type = gray ? RstColorType::gray() : RstColorType::ycbcr();
    return rst_create_end(RstWriteJPEG::create(source, storage, &copy, bit_reverse), guard);
}
