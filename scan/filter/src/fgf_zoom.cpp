// fgf_ZoomAndDelBack's pipeline.
#include "fgf_zoom.h"

#include <cstring>
#include <vector>

#include "RSTWrapper.h"
#include "RstScale.h"
#include "fgf_exposure.h"

namespace {

constexpr int kDone = 1;
constexpr int kFailed = 0;
// The cubic result of a bilevel band goes back to bits at mid-gray, as the bilevel enlargement
// does, so the destination holds the 1-bit band its caller sized.
constexpr uint32_t kBilevelThreshold = 127;

}  // namespace

int fgf_zoom_and_delete_back(const FgfParams& p) {
    DWORD bits = 8, channels = 1;
    switch (p.mode) {
    case kFgfBilevelThreshold:
    case kFgfBilevelDiffusion: bits = p.preview ? 8 : 1; break;
    case kFgfGray: break;
    case kFgfColor: channels = 3; break;
    default: return kFailed;
    }
    if (!p.source || !p.destination) return kFailed;
    RSTWrapper wrapper(p.source, p.lines, p.width, bits, channels);
    bool staged = false;
    if (p.destWidth != p.width || p.destLines != p.lines) {
        if (p.destWidth > DWORD(INT32_MAX)) return kFailed;
        if (wrapper.scale(int32_t(p.destWidth), p.destLines, RstScale::kCubicConvolution) != kDone) return kFailed;
        if (bits == 1 && wrapper.toBits(kBilevelThreshold) != kDone) return kFailed;
        staged = true;
    }
    if (p.deleteBackground) {
        // Both kinds of band (diffused bilevel without preview, and all others) take the one table.
        std::vector<BYTE> table(size_t(wrapper.samplesPerPixel() > 0 ? wrapper.samplesPerPixel() : 1) * 256);
        for (size_t i = 0; i < table.size(); ++i) table[i] = fgf_exposure_level(int(i % 256));
        if (wrapper.applySmoothTable(table.data()) != kDone) return kFailed;
        staged = true;
    }
    if (staged) return wrapper.runTo(p.destination) > 0 ? kDone : kFailed;
    const uint64_t line = (uint64_t(p.width) * bits * channels + 7) / 8;
    std::memcpy(p.destination, p.source, size_t(line * p.lines));
    return kDone;
}
