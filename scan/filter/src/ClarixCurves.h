// The core correction's decisions and curves, from the reduced copy's normalised histograms:
// levels with a colour-cast test, a brightness curve, a contrast curve and a saturation curve
// with its lightness-dependent table. Each step also models its effect on the lightness
// histogram, so the next one sees the distribution the image will have. All in 32-bit floats.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "BrivoRecords.h"
#include "RstHistogram.h"

using ClarixHistogram = std::array<float, 256>;
using ClarixTable = std::array<unsigned char, 256>;

// Saturation modes: none, the curve only, the curve and the lightness table.
enum ClarixSaturationMode : int32_t { kClarixSaturationOff = 0, kClarixSaturationCurve = 1, kClarixSaturationFull = 2 };

// The first bin from 0 whose running sum exceeds x, 0 when none does.
int clarix_low_point(const ClarixHistogram& h, float x);
// The first bin from 253 down whose running sum exceeds x, 255 when none does.
int clarix_high_point(const ClarixHistogram& h, float x);
// The stretch of (low, high) to 0..255; the identity when high is not above low.
ClarixTable clarix_stretch(int low, int high);
// The histogram with bin i moved to bin t[i].
ClarixHistogram clarix_remap(const ClarixHistogram& h, const ClarixTable& t);
// 0 (no flash), 2 (fired, no return light seen) or 1 (every other code).
int clarix_flash_class(int32_t flash);
// The interpolating polynomial through the points at 0..255, limited to 0..255 and rounded.
ClarixTable clarix_polynomial(const std::vector<float>& x, const std::vector<float>& y);
// The brightness curve's offset for the recorded exposure bias; 0 when none is recorded.
int clarix_bias_offset(const BrivoExifInfo& exif, float bias_scale);

// What the steps read and what they leave for the next.
struct ClarixState {
    ClarixHistogram r{}, g{}, b{}, s{}, l{};
    float lightness_mean = 0;  // of the lightness histogram before any modelling
    float saturation_mean = 0;
    BrivoExifInfo exif;
    BrivoCoreTuning tuning;
    int32_t saturation_mode = kClarixSaturationFull;
    float brightness_gain = 0, saturation_gain = 0, contrast_up_gain = 0, contrast_down_gain = 0;
    int32_t level_margin = 0;
    // The saturation curve's two gains.
    float u = 0, s_gain = 0;
};

// The state of an image measured into R, G, B and H, S, L histograms (three each, the R
// histogram's total counting the pixels, which is not 0).
ClarixState clarix_state_of(const std::vector<RstHistogramData>& rgb, const std::vector<RstHistogramData>& hsl,
                            const BrivoExifInfo& exif, const BrivoCoreTuning& tuning, int32_t saturation_mode);

// The scene set's working parameters.
void clarix_working_parameters(ClarixState& st);
// The three channel tables R, G, B; false when the image is refused.
bool clarix_levels(ClarixState& st, ClarixTable out[3]);
// True: one common stretch for the three channels.
bool clarix_colour_cast(const ClarixState& st, const int low[3], const int high[3]);
// Models the levels on the lightness histogram and gives the brightness curve.
ClarixTable clarix_brightness(ClarixState& st);
// The contrast curve over the brightness-remapped lightness (which it leaves in st.l).
ClarixTable clarix_contrast(ClarixState& st, const ClarixTable& brightness);
// The saturation table; sets the mode to 0 when there is nothing to raise.
ClarixTable clarix_saturation(ClarixState& st);
// The 256 x 256 table: row the saturation after the curve, column the lightness.
void clarix_lightness_table(const ClarixState& st, unsigned char* out);
// The corrections the steps decide on.
struct ClarixCorrection {
    ClarixTable curves[3];  // R, G, B: levels, then brightness, then contrast
    ClarixTable saturation;
    std::vector<unsigned char> lightness;  // 65,536 bytes in the full saturation mode, else empty
};

// Every step in order over the normalised histograms, means, shooting information and tuning
// of st: false when the image is to be left alone. st's saturation mode is the one decided.
bool clarix_compute(ClarixState& st, const PhotoCounts& counts, ClarixCorrection& out);

// Whether the pair counts look like a photograph.
bool clarix_photo_test(const PhotoCounts& c, int32_t saturation_mode);
