// The band path: matching, correction, the image filter and the negative, in that order.
#include "image_path.h"

#include <cstring>
#include <utility>
#include <vector>

#include "colour_matching.h"
#include "image_filter_binding.h"
#include "scan_transport.h"
#include "source_session.h"
#include "source_switches.h"
#include "tone_fix.h"
#include "tone_tables.h"

namespace twainsource {

namespace {

// Tone record fields the filter library leaves to the source (offsets within ToneParams).
constexpr size_t kToneUnset = 64, kToneSteps = 166, kToneCompositionKind = 168, kToneChannels = 170,
                 kToneColourMode = 218, kToneChannelMode = 220;
constexpr SHORT kKindThreshold = 0x101, kKindDiffusion = 0x501, kKindGray = 3, kKindColour = 6, kKindPalette = 4;
constexpr SHORT kDepthBilevel = 1, kDepthByte = 4;
constexpr SHORT kBandChannelMode = 1;  // the band path filters per channel whatever the settings hold
constexpr SHORT kDiffusionScale = 32;
constexpr SHORT kDefaultThreshold = 128;
constexpr SHORT kSingleChannelKind = 5;

void put16(ToneParams& t, size_t at, SHORT v) { std::memcpy(reinterpret_cast<BYTE*>(&t) + at, &v, sizeof v); }

bool diffusion(const TransferSettings& s) { return s.pixelType == TWPT_BW && s.bitDepthReduction == TWBR_DIFFUSION; }

// Gray with a correction handle outside the preview is filtered, and matched, as colour.
bool grayAsColour(const TransferSettings& s, const BandScan& scan) {
    return s.pixelType == TWPT_GRAY && s.colourCorrection && !scan.preview;
}

}  // namespace

bool BuildToneParams(const TransferSettings& s, const BandScan& scan, ToneParams& t) {
    std::memset(&t, 0, sizeof t);
    const bool wide = scan.composition == kCompositionColour48;
    switch (s.pixelType) {
    case TWPT_BW:
        t.imageKind = diffusion(s) ? kKindDiffusion : kKindThreshold;
        t.imageKindDepth = kDepthBilevel;
        break;
    case TWPT_GRAY: t.imageKind = kKindGray, t.imageKindDepth = kDepthByte; break;
    case TWPT_RGB: t.imageKind = kKindColour, t.imageKindDepth = kDepthByte; break;
    case TWPT_PALETTE: t.imageKind = kKindPalette, t.imageKindDepth = kDepthByte; break;
    default: return false;
    }
    const bool bilevel = s.pixelType == TWPT_BW, colour = s.pixelType == TWPT_RGB || s.pixelType == TWPT_PALETTE;
    put16(t, kToneUnset, -1);
    t.sharpness = wide || bilevel ? 1 : s.sharpness;
    t.bitOrder = bilevel && s.negative && !wide ? 2 : 1;
    put16(t, kToneSteps, 3);
    put16(t, kToneCompositionKind, bilevel && scan.composition == kCompositionLineArt ? 0 : 1);
    put16(t, kToneChannels, colour ? SHORT(kBandChannelMode + 1) : kSingleChannelKind);
    // Levels master, red, green, blue, then the master again.
    const int order[5] = {0, 1, 2, 3, 0};
    for (int i = 0; i < 5; ++i) {
        const LevelSet& l = s.levels[order[i]];
        t.inputShadow[i] = l.inShadow;
        t.inputHighlight[i] = l.inHighlight;
        t.outputShadow[i] = l.outShadow;
        t.outputHighlight[i] = l.outHighlight;
    }
    t.diffusionLevel = diffusion(s) ? SHORT(s.threshold * kDiffusionScale) : 0;
    t.threshold = bilevel && !diffusion(s) ? s.threshold : kDefaultThreshold;
    if (colour) {
        put16(t, kToneColourMode, 0);
        put16(t, kToneChannelMode, kBandChannelMode);
    } else {
        put16(t, kToneChannelMode, kSingleChannelKind);
    }
    // Per channel (the band's channel mode 1): red, green and blue gammas, then the master twice.
    t.gamma[0] = s.levels[1].gamma;
    t.gamma[1] = s.levels[2].gamma;
    t.gamma[2] = s.levels[3].gamma;
    t.gamma[3] = t.gamma[4] = s.levels[0].gamma;
    return true;
}

bool BuildFilterParams(const TransferSettings& s, const BandScan& scan, BYTE* pixels, DWORD width, DWORD lines,
                       FgfParams& p) {
    std::memset(&p, 0, sizeof p);
    if (!BuildToneParams(s, scan, p.tone)) return false;
    if (diffusion(s)) p.mode = kFgfBilevelDiffusion;
    else if (scan.composition == kCompositionColour48) p.mode = kFgfColor48;
    else if (grayAsColour(s, scan)) p.mode = kFgfColor;
    else if (s.pixelType == TWPT_BW) p.mode = kFgfBilevelThreshold;
    else if (s.pixelType == TWPT_GRAY) p.mode = kFgfGray;
    else if (s.pixelType == TWPT_RGB) p.mode = kFgfColor;
    else return false;
    p.source = p.destination = pixels;
    p.width = width;
    p.lines = lines;
    p.preview = scan.preview ? 1 : 0;
    p.useTables = 0;
    std::memcpy(p.tables, s.toneTables, sizeof p.tables);
    BuildMasterToneTable(s, s.autoExposure != 0, p.tables[0]);
    if (s.autoExposure && scan.preview) std::memcpy(p.tables[0], kAutoExposureTable.data(), 256);
    p.deleteBackground = DWORD(s.autoExposure);
    p.hardwareGray = scan.hardwareGray ? 1 : 0;
    // The handle's value says "correction runs"; a handle whose low half is 0 must still say so.
    const auto handle = reinterpret_cast<uintptr_t>(s.colourCorrection);
    p.skipTone = handle == 0 ? 0 : DWORD(handle) != 0 ? DWORD(handle) : 1;
    p.resolutionX = DWORD(s.xResolution);
    p.resolutionY = DWORD(s.yResolution);
    return true;
}

bool ApplyFilters(const TransferSettings& s, const BandScan& scan, BYTE* pixels, DWORD width, DWORD lines) {
    FgfParams p;
    if (!BuildFilterParams(s, scan, pixels, width, lines, p)) return false;
    if (!ImageFilter().run) return false;
    if (!Session().previewRunning && ImageFilter().run(&p) == 0) return false;
    if (!s.negative) return true;
    const DWORD bytes = TightLineBytes(scan.composition, width);
    if (scan.composition == kCompositionLineArt || scan.composition == kCompositionHalftone) {
        for (size_t i = 0; i < size_t(bytes) * lines; ++i) pixels[i] = BYTE(~pixels[i]);
    } else if (scan.composition != kCompositionColour48) {
        const bool oneByte = scan.hardwareGray && p.tone.imageKind == kKindGray && !s.colourCorrection;
        const DWORD step = oneByte ? 1 : 3;
        for (DWORD j = 0; j < lines; ++j)
            for (DWORD x = 0; x + step <= bytes; x += step)
                for (DWORD k = 0; k < (oneByte ? 1u : 3u); ++k) pixels[size_t(j) * bytes + x + k] ^= 0xFF;
    }
    return true;
}

void SwapRedBlue(BYTE* rows, DWORD count, DWORD width, DWORD stride, DWORD sampleBytes) {
    for (DWORD j = 0; j < count; ++j)
        for (DWORD x = 0; x < width; ++x) {
            BYTE* p = rows + size_t(j) * stride + size_t(x) * 3 * sampleBytes;
            for (DWORD k = 0; k < sampleBytes; ++k) std::swap(p[k], p[2 * sampleBytes + k]);
        }
}

TW_UINT16 ProcessBand(const TransferSettings& s, const BandScan& scan, BYTE* band, DWORD width, DWORD lines,
                      DWORD stride) {
    if (s.pixelType == TWPT_GRAY || s.pixelType == TWPT_RGB || s.pixelType == TWPT_PALETTE) {
        const SHORT matchedAs = grayAsColour(s, scan) ? kCompositionColour : scan.composition;
        if (Switches().convertToSrgb) MatchColors(band, width, lines, stride, matchedAs, scan.hardwareGray);
    }
    // The correction and the filter take tight lines; the band's are DWORD-aligned.
    const DWORD tight = TightLineBytes(scan.composition, width);
    static std::vector<BYTE> packed;
    BYTE* lines0 = band;
    if (tight != stride) {
        packed.resize(size_t(tight) * lines);
        for (DWORD j = 0; j < lines; ++j) std::memcpy(&packed[size_t(j) * tight], band + size_t(j) * stride, tight);
        lines0 = packed.data();
    }
    // With a handle the band is colour (the request asks for it): corrected red first. A refused
    // band goes on uncorrected.
    if (s.colourCorrection && scan.composition == kCompositionColour) {
        SwapRedBlue(lines0, lines, width, tight, 1);
        (void)ToneFixCorrect(s.colourCorrection, lines0, width, lines);
        SwapRedBlue(lines0, lines, width, tight, 1);
    }
    if (!ApplyFilters(s, scan, lines0, width, lines)) return TWCC_OPERATIONERROR;
    if (lines0 != band)
        for (DWORD j = 0; j < lines; ++j) std::memcpy(band + size_t(j) * stride, &packed[size_t(j) * tight], tight);
    return TWCC_SUCCESS;
}

}  // namespace twainsource
