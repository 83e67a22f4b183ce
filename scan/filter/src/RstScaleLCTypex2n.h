// The doubling chain of the LC families: n doublings of an 8-bit gray or RGB image by a
// doubling stage type, the first in its detail form and every later one in its mean form;
// images too small for the doubling window go to cubic convolution instead. Only builds: the
// chain it returns holds every state.
#pragma once

#include <cstdint>

#include "RstContext.h"
#include "RstCreateGuard.h"
#include "RstHeader.h"
#include "RstRead.h"
#include "RstScaleCC.h"
#include "RstStatus.h"

// The smallest side the doubling stages take.
inline constexpr uint32_t kRstLcSmallest = 5;

template <class LcType>
struct RstScaleLCTypex2n_8 {
    // The source at W x 2^n by H x 2^n (n at least 1). -2 for no source, -3 unless unsigned
    // 8-bit lines without a colour map of one sample or of RGB, both
    // "RstScaleLCTypex2n_8<LcType>::create()"; the stages' own refusals as theirs.
    template <class Options>
    static RstRead* create(RstRead* source, int32_t n, const Options* options) {
        static const char kText[] = "RstScaleLCTypex2n_8<LcType>::create()";
        RstCreateGuard guard(source);
        if (!source) {
            rst_report(RST_ERROR_ARGUMENT, kText);
            return nullptr;
        }
        const RstHeader h(source);
        const bool layout = h.samples_per_pixel == 1 || (h.samples_per_pixel == 3 && h.color_type && h.color_type->is_rgb());
        if (h.bits_per_sample != 8 || h.component_kind != RST_COMPONENT_UINT || h.colormap || !layout) {
            rst_report(RST_ERROR_UNSUITABLE, kText);
            return nullptr;
        }
        if (h.width < kRstLcSmallest || h.height < kRstLcSmallest) {
            RstRead* cc = RstScaleCC::create(source, int32_t(h.width << n), h.height << n);
            return cc ? rst_create_end(cc, guard) : nullptr;
        }
        RstRead* s = LcType::create(source, false, options);
        for (int32_t i = 1; s && i < n; ++i) s = LcType::create(s, true, options);
        return s ? rst_create_end(s, guard) : nullptr;
    }
};
