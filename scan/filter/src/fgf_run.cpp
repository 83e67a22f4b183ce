// fgf_Run's modes: bilevel bands pass, preview bands get their mode's look, scanned bands
// sharpness, tables, tone curves and the highlight table; 48-bit colour is remapped in place.
#include "fgf_run.h"

#include <cstring>
#include <memory>
#include <new>

#include "LUTMaker.h"
#include "RstColorType.h"
#include "RstConvertBits8To1Threshold.h"
#include "RstHeader.h"
#include "RstNoiseReduction3x3.h"
#include "RstReadRaw.h"
#include "RstStatus.h"
#include "RstWriteRaw.h"
#include "fgf_tables.h"

namespace {

constexpr int kDone = 1;
constexpr int kFailed = 0;
constexpr int kBitsPerSample = 8;
constexpr int kMaxSharpness = 3;
constexpr uint32_t kNoiseThreshold = 128;
constexpr int kStrokeCheck = 1;
constexpr int kAllSet = 0;     // thresholds at or below: every pixel 255
constexpr int kAllClear = 255; // at or above: every pixel 0

uint64_t pixels_of(const FgfParams& p) { return uint64_t(p.width) * p.lines; }

// The expansion of one-byte results to 24-bit pixels of three equal bytes, in place from the
// last pixel backwards: each pixel's bytes lie at or after the byte they come from, so no
// buffer is needed and the step cannot fail.
void expand_to_24(BYTE* band, uint64_t pixels) {
    for (uint64_t i = pixels; i-- > 0;) {
        const BYTE v = band[i];
        band[3 * i] = v;
        band[3 * i + 1] = v;
        band[3 * i + 2] = v;
    }
}

// The gray or diffused preview of a bilevel mode, made 0 or 255 at the band's threshold (a
// sample at or above it is 255) and expanded. Thresholds outside 1 to 254 decide alone.
int finish_bilevel_preview(RSTWrapper& w, const FgfParams& p) {
    const int t = p.tone.threshold;
    if (t > kAllSet && t < kAllClear && w.thresholdToBilevel(t) != kDone) return kFailed;
    if (w.runTo(p.destination) <= 0) return kFailed;
    if (t <= kAllSet) std::memset(p.destination, 255, size_t(pixels_of(p)));
    if (t >= kAllClear) std::memset(p.destination, 0, size_t(pixels_of(p)));
    expand_to_24(p.destination, pixels_of(p));
    return kDone;
}

// The caller's band, unchanged, in destination; a failed stage leaves the band as it came.
int copy_back(const FgfParams& p, int channels) {
    if (p.destination != p.source) std::memmove(p.destination, p.source, size_t(pixels_of(p) * channels));
    return kFailed;
}

int remap_48(const FgfParams& p) {
    if (p.destination != p.source || !p.source) return kFailed;
    if (p.preview) return kDone;
    const uint16_t* t = fgf_table16();
    BYTE* b = p.source;
    const uint64_t samples = pixels_of(p) * 3;
    for (uint64_t i = 0; i < samples; ++i, b += 2) {
        const uint16_t v = t[b[0] | b[1] << 8];
        b[0] = BYTE(v);
        b[1] = BYTE(v >> 8);
    }
    return kDone;
}

}  // namespace

bool fgf_apply_table(RSTWrapper& w, const FgfParams& p, int kind) {
    int size = 0;
    if (p.preview && (p.mode == kFgfGray || p.mode == kFgfBilevelDiffusion))
        size = 256;
    else if (p.mode == kFgfColor || (p.mode == kFgfGray && !p.preview))
        size = 768;
    const int needed = lut_kind_size(kind);
    // The stage reads 256 entries for each sample of a pixel.
    if (size == 0 || needed == 0 || needed > size || w.samplesPerPixel() * 256 > needed) return false;
    std::unique_ptr<BYTE[]> table(new (std::nothrow) BYTE[size_t(size)]);
    if (!table) return false;
    LUTMaker maker(&p);
    return maker.build(table.get(), kind) && w.applySmoothTable(table.get()) == kDone;
}

int fgf_run(const FgfParams& p) {
    int channels = 3;
    switch (p.mode) {
    case kFgfBilevelThreshold:
    case kFgfBilevelDiffusion:
        // The device has made the band bilevel already.
        if (!p.preview) return kDone;
        break;
    case kFgfGray: channels = !p.preview && p.hardwareGray ? 1 : 3; break;
    case kFgfColor: break;
    case kFgfColor48: return remap_48(p);
    default: return kFailed;
    }
    if (!p.source || !p.destination) return kFailed;
    RSTWrapper w(p.source, p.lines, p.width, kBitsPerSample, DWORD(channels));
    const bool previewGray = p.preview && p.mode == kFgfGray;

    if (p.preview) {
        if (p.mode == kFgfBilevelThreshold) {
            if (w.toGray() != kDone) return kFailed;
            return finish_bilevel_preview(w, p);
        }
        if (p.mode == kFgfBilevelDiffusion) {
            if (w.toGray() != kDone) return kFailed;
            if (!fgf_apply_table(w, p, kLUTCallerGray) || w.diffuseToBilevel() != kDone) return copy_back(p, channels);
            return finish_bilevel_preview(w, p);
        }
        if (p.mode == kFgfGray && w.toGray() != kDone) return kFailed;
    }

    const int sharpness = p.tone.sharpness;
    if (!p.preview && sharpness >= 1 && sharpness <= kMaxSharpness) {
        const double* k = fgf_sharpness_kernel(fgf_resolution_class(p.resolutionX), sharpness);
        if (w.convolve(k, kFgfKernelSize) != kDone) return copy_back(p, channels);
    }

    if (!p.skipTone) {
        if (p.useTables && !fgf_apply_table(w, p, previewGray ? kLUTCallerGray : kLUTCallerTables))
            return copy_back(p, channels);
        if (!fgf_apply_table(w, p, previewGray ? kLUTGrayCurve : kLUTToneCurves)) return copy_back(p, channels);
    }

    const BYTE* highlight = p.preview ? fgf_preview_highlight_table() : fgf_scan_highlight_table();
    if (w.applyColorTable(highlight) != kDone) return kFailed;

    if (w.runTo(p.destination) <= 0) return kFailed;
    if (previewGray) expand_to_24(p.destination, pixels_of(p));
    return kDone;
}

int fgf_full_to_gray(const FgfParams& p) {
    if (p.mode != kFgfGray || !p.source || !p.destination) return kFailed;
    RSTWrapper w(p.source, p.lines, p.width, kBitsPerSample, 3);
    if (w.toGray() != kDone) return kFailed;
    if (w.runTo(p.destination) <= 0) return kFailed;
    expand_to_24(p.destination, pixels_of(p));
    return kDone;
}

int fgf_noise_reduction(const BYTE* source, BYTE* destination, DWORD width, DWORD lines) {
    RstHeader h;
    h.width = width;
    h.height = lines;
    h.bits_per_sample = 1;
    h.samples_per_pixel = 1;
    h.color_type = RstColorType::rgb();
    const uint64_t lineBytes = (uint64_t(width) + 7) / 8;
    if (lineBytes > 0x7FFFFFFF) return RST_ERROR_ARGUMENT;
    RstRead* last = nullptr;
    RstWrite* writer = nullptr;
    try {
        // Each create either returns its stage or throws, leaving the chain below to release.
        last = RstReadRawFromByteArray::create(source, h, int(lineBytes), false, false);
        if (!last) throw RstStatus(RST_ERROR_MEMORY);
        RstRead* cleaned = RstNoiseReduction3x3::create(last, kStrokeCheck);
        if (!cleaned) throw RstStatus(RST_ERROR_MEMORY);
        last = cleaned;
        RstRead* bits = RstConvertBits8To1Threshold::create(last, kNoiseThreshold);
        if (!bits) throw RstStatus(RST_ERROR_MEMORY);
        last = bits;
        const RstHeader out(last);
        const uint64_t total = uint64_t(lines) * uint64_t(last->read_size());
        // A band past the 32-bit sizes is refused by the writer's own check.
        writer = RstWriteMemory::create(last, destination, out.line_size(), int(total > 0x7FFFFFFF ? 0 : total));
        if (!writer) throw RstStatus(RST_ERROR_MEMORY);
        while (writer->write() > 0) {
        }
    } catch (const RstStatus& s) {
        if (writer)
            writer->release();
        else if (last)
            last->release();
        return s.status();
    }
    writer->release();
    return kDone;
}
