// Levels, colour-cast test, brightness, contrast and saturation curves of the core correction.
#include "ClarixCurves.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

constexpr int kLastCounted = 253;  // bins 254 and 255 never count towards a high point
// Images with less of their lightness below 140 than this are left alone.
constexpr float kMinDarkShare = 0.08f;
constexpr int kDarkBelow = 140;
// The photo test needs more pairs than this.
constexpr uint32_t kMinPairs = 100;

int flash_class_for_levels(const ClarixState& st) { return st.exif.biasMode == 2 ? 0 : clarix_flash_class(st.exif.flash); }

bool night_without_flash(const ClarixState& st, int flash) { return st.exif.sceneType == kBrivoSceneNight && flash != 1; }

bool camera_changed(int32_t v) { return v == 1 || v == 2; }

float band_sum(const ClarixHistogram& h, int from, int to) {
    float s = 0;
    for (int i = from; i <= to; ++i) s += h[i];
    return s;
}

ClarixHistogram normalised(const RstHistogramData& h, uint32_t total) {
    ClarixHistogram out{};
    for (uint32_t i = 0; i < 256; ++i) out[i] = float(h.get(i)) / float(total);
    return out;
}

}  // namespace

ClarixState clarix_state_of(const std::vector<RstHistogramData>& rgb, const std::vector<RstHistogramData>& hsl,
                            const BrivoExifInfo& exif, const BrivoCoreTuning& tuning, int32_t saturation_mode) {
    const uint32_t total = rgb[0].total();
    ClarixState st;
    st.exif = exif;
    st.tuning = tuning;
    st.saturation_mode = saturation_mode;
    st.r = normalised(rgb[0], total);
    st.g = normalised(rgb[1], total);
    st.b = normalised(rgb[2], total);
    st.s = normalised(hsl[1], total);
    st.l = normalised(hsl[2], total);
    st.lightness_mean = float(hsl[2].mean());
    st.saturation_mean = float(hsl[1].mean());
    return st;
}

int clarix_low_point(const ClarixHistogram& h, float x) {
    float sum = 0;
    for (int i = 0; i < 256; ++i) {
        sum += h[i];
        if (sum > x) return i;
    }
    return 0;
}

int clarix_high_point(const ClarixHistogram& h, float x) {
    float sum = 0;
    for (int i = kLastCounted; i >= 0; --i) {
        sum += h[i];
        if (sum > x) return i;
    }
    return 255;
}

ClarixTable clarix_stretch(int low, int high) {
    const int n = high - low;
    int32_t step = 256, start = 0;
    if (n >= 1) {
        step = 65280 / n;
        start = -low * step;
    }
    ClarixTable t;
    for (int i = 0; i < 256; ++i) {
        const int32_t v = (start + i * step) >> 8;  // arithmetic: the floor of the division
        t[i] = static_cast<unsigned char>(v <= 0 ? 0 : v >= 255 ? 255 : v);
    }
    return t;
}

ClarixHistogram clarix_remap(const ClarixHistogram& h, const ClarixTable& t) {
    ClarixHistogram out{};
    for (int i = 0; i < 256; ++i) out[t[i]] += h[i];
    return out;
}

int clarix_flash_class(int32_t flash) {
    switch (flash) {
    case 0: case 16: case 24: case 32: case 77: case -1: return 0;
    case 5: case 13: case 29: case 69: case 93: return 2;
    default: return 1;
    }
}

ClarixTable clarix_polynomial(const std::vector<float>& x, const std::vector<float>& y) {
    const size_t k = x.size();
    std::vector<float> c(y);
    for (size_t j = 1; j < k; ++j)
        for (size_t i = k - 1; i >= j; --i) c[i] = (c[i] - c[i - 1]) / (x[i] - x[i - j]);
    ClarixTable t;
    for (int l = 0; l < 256; ++l) {
        float v = c[k - 1];
        for (size_t i = k - 1; i-- > 0;) v = v * (float(l) - x[i]) + c[i];
        t[l] = static_cast<unsigned char>(std::clamp(v, 0.0f, 255.0f) + 0.5f);
    }
    return t;
}

int clarix_bias_offset(const BrivoExifInfo& exif, float bias_scale) {
    if (exif.biasMode != 1 && exif.biasMode != 2) return 0;
    // A denominator of 0 records no quotient at all: it is taken as no bias, not as an
    // infinite one.
    float g = exif.exposureBiasDen == 0 ? 0.0f : float(double(exif.exposureBiasNum) / exif.exposureBiasDen);
    if (g == float(kBrivoNoBias)) g = 0;
    g = std::clamp(g, -2.5f, 2.5f);
    const float p = g < 0 ? 2.0f : 1.1f;
    return static_cast<int>(std::trunc(bias_scale * g / (1 + std::pow(g * 0.33333334f, p)) + 0.5f));
}

void clarix_working_parameters(ClarixState& st) {
    const BrivoCoreTuning& t = st.tuning;
    const float* set = t.sceneOther;
    switch (st.exif.sceneType) {
    case kBrivoSceneLandscape: set = t.sceneLandscape; break;
    case kBrivoScenePortrait: set = t.scenePortrait; break;
    case kBrivoSceneNight: set = t.sceneNight; break;
    default: break;
    }
    st.brightness_gain = set[0] + 5.0f * t.brightnessStep;
    st.saturation_gain = set[1] + 0.1f * t.saturationStep;
    st.contrast_up_gain = set[2] + 5.0f * t.contrastUpStep;
    st.contrast_down_gain = set[3] + 5.0f * t.contrastDownStep;
    st.level_margin = t.marginBase + 50 * t.marginStep;
}

bool clarix_colour_cast(const ClarixState& st, const int low[3], const int high[3]) {
    const int min_high = std::min({high[0], high[1], high[2]}), max_high = std::max({high[0], high[1], high[2]});
    const int min_low = std::min({low[0], low[1], low[2]}), max_low = std::max({low[0], low[1], low[2]});
    if (min_high < max_low) return true;
    const int limit = st.exif.sceneType == kBrivoSceneLandscape ? 250 : 235;
    if (max_low - min_low > 30) return true;
    if (max_low >= 21 && low[1] >= max_low - 18) return true;
    if (max_high - min_high > 7 && high[1] <= min_high + 12) {
        const int h = high[0] <= high[2] ? high[0] : high[2];
        if (std::abs(h - high[1]) > 5 || h == high[2]) return true;
    }
    if (st.level_margin >= max_high - min_high && min_high - max_low > limit) return true;
    const ClarixHistogram* channels[3] = {&st.r, &st.g, &st.b};
    ClarixHistogram remapped[3];
    for (int c = 0; c < 3; ++c) remapped[c] = clarix_remap(*channels[c], clarix_stretch(low[c], high[c]));
    static const int kBands[4][2] = {{0, 63}, {65, 127}, {129, 191}, {193, 254}};
    float s = 0;
    for (const auto& band : kBands) {
        float lo = 0, hi = 0;
        for (int c = 0; c < 3; ++c) {
            const float v = band_sum(remapped[c], band[0], band[1]);
            lo = c == 0 ? v : std::min(lo, v);
            hi = c == 0 ? v : std::max(hi, v);
        }
        s = std::max(s, hi - lo);
    }
    if (s >= 0.193f) return !(high[0] == min_high && 0.21f < s && s < 0.3f && max_high - min_high < 65);
    if (high[2] != min_high) return max_high - min_high > 14;
    float m = 0;
    for (int j = 0; j < 256; ++j) m += float(j) * remapped[1][j];
    return !((m < 60 || m > 135) && max_high - min_high < 130 && min_high - max_low < 220);
}

bool clarix_levels(ClarixState& st, ClarixTable out[3]) {
    const ClarixHistogram* channels[3] = {&st.r, &st.g, &st.b};
    int low[3], high[3];
    for (int c = 0; c < 3; ++c) {
        low[c] = clarix_low_point(*channels[c], 0.003f);
        high[c] = clarix_high_point(*channels[c], 0.003f);
    }
    const int min_high = std::min({high[0], high[1], high[2]});
    const int max_low = std::max({low[0], low[1], low[2]});
    if (max_low > 50 && min_high < 175) {
        st.saturation_mode = kClarixSaturationOff;
        return false;
    }
    if (max_low > 10) st.saturation_mode = max_low < 31 ? kClarixSaturationCurve : kClarixSaturationOff;
    if (min_high < 170 || st.lightness_mean > 160) st.saturation_mode = kClarixSaturationOff;
    const int flash = flash_class_for_levels(st);
    bool common = true;
    if (st.exif.biasMode != 2 && (flash == 2 || (st.exif.whiteBalance != 1 && flash != 1)))
        common = clarix_colour_cast(st, low, high);
    float low_threshold = 0.002f, high_threshold = 0.003f;
    if (st.exif.sceneType == kBrivoSceneLandscape) {
        low_threshold = 0.01f;
        high_threshold = 0.005f;
    } else if (st.exif.sceneType == kBrivoScenePortrait) {
        high_threshold = 0.002f;
    } else if (night_without_flash(st, flash)) {
        low_threshold = 0.15f;
        high_threshold = 0.01f;
    }
    int low2[3], high2[3];
    for (int c = 0; c < 3; ++c) {
        low2[c] = clarix_low_point(*channels[c], low_threshold);
        high2[c] = clarix_high_point(*channels[c], high_threshold);
    }
    int common_low = night_without_flash(st, flash) ? std::max({low2[0], low2[1], low2[2]})
                                                    : std::min({low2[0], low2[1], low2[2]});
    int common_high = std::max({high2[0], high2[1], high2[2]});
    if (camera_changed(st.exif.contrast)) {
        common_low = static_cast<int>(std::trunc(common_low - common_low * 0.5f));
        common_high = static_cast<int>(std::trunc(common_high + (255 - common_high) * 0.5f));
        common = true;
    }
    for (int c = 0; c < 3; ++c) out[c] = common ? clarix_stretch(common_low, common_high) : clarix_stretch(low2[c], high2[c]);
    return true;
}

ClarixTable clarix_brightness(ClarixState& st) {
    const BrivoCoreTuning& t = st.tuning;
    const int low = clarix_low_point(st.l, 0.005f), high = clarix_high_point(st.l, 0.005f);
    st.l = clarix_remap(st.l, clarix_stretch(low, high));
    const int high2 = clarix_high_point(st.l, 0.015f);
    float scene_offset = 5, peak = t.brightnessPeak;
    switch (st.exif.sceneType) {
    case kBrivoSceneLandscape: scene_offset = 0; break;
    case kBrivoScenePortrait:
        scene_offset = 15;
        peak = t.brightnessPeak - 30;
        break;
    case kBrivoSceneNight: scene_offset = clarix_flash_class(st.exif.flash) == 1 ? 5 : 0; break;
    default: break;
    }
    float r = 1;
    if (float(high2) >= t.highlightKnee) {
        const float k = (t.highlightFactor - 1) / (255 - t.highlightKnee);
        r = float(high2) * k + (1 - t.highlightKnee * k);
    }
    const float b = st.lightness_mean - 0.4f * float(low);
    float c;
    if (b < t.brightnessLow) c = 0;
    else if (b <= peak) c = (b - t.brightnessLow) / (peak - t.brightnessLow);
    else if (b <= t.brightnessHigh) c = (b - t.brightnessHigh) / (peak - t.brightnessHigh);
    else c = -(b - t.brightnessHigh) / (255 - t.brightnessHigh);
    if (c >= 0 && low <= 35) c *= r;
    const float offset = float(clarix_bias_offset(st.exif, t.biasScale));
    float x1, y1;
    if (b <= 40 || b >= 140) {
        x1 = 128;
        y1 = c * st.brightness_gain + offset + 128;
    } else {
        x1 = b;
        y1 = c * st.brightness_gain + offset + scene_offset + b;
    }
    y1 = std::clamp(y1, 30.0f, 230.0f);
    return clarix_polynomial({0, x1, 255}, {0, y1, 255});
}

ClarixTable clarix_contrast(ClarixState& st, const ClarixTable& brightness) {
    float d = st.tuning.darkReference;
    if (st.exif.sceneType == kBrivoSceneLandscape || st.exif.sceneType == kBrivoScenePortrait) d += 0.15f;
    st.l = clarix_remap(st.l, brightness);
    const float e = band_sum(st.l, 0, 64);
    float f = 0, third = 192;
    if (!(e <= 0.15f || e >= 0.74f)) {
        const float diff = e - d;
        if (diff >= 0) {
            f = st.contrast_up_gain / (1 - d) * diff;
            third = 192 + f * 0.5f;
        } else {
            f = st.contrast_down_gain / d * diff;
        }
    }
    return clarix_polynomial({0, 64, 192, 255}, {0, 64 + f, third, 255});
}

ClarixTable clarix_saturation(ClarixState& st) {
    ClarixTable t;
    for (int j = 0; j < 256; ++j) t[j] = static_cast<unsigned char>(j);
    const BrivoCoreTuning& tu = st.tuning;
    const int l_median = clarix_low_point(st.l, 0.5f), s_median = clarix_low_point(st.s, 0.5f);
    if (l_median > 120 && s_median < 25) {
        st.saturation_mode = kClarixSaturationOff;
        return t;
    }
    const float m = st.saturation_mean;
    float u = 0;
    if (m <= tu.saturationPeak) u = st.saturation_gain * m / tu.saturationPeak;
    else if (m <= tu.saturationLimit) u = st.saturation_gain * (m - tu.saturationLimit) / (tu.saturationPeak - tu.saturationLimit);
    if (u < 0.1f) {
        st.saturation_mode = kClarixSaturationOff;
        return t;
    }
    float y1 = 130;
    if (st.saturation_mode == kClarixSaturationCurve)
        y1 = st.exif.sceneType == kBrivoSceneLandscape ? 132.0f : st.exif.sceneType == kBrivoScenePortrait ? 120.0f : 127.0f;
    st.u = u;
    st.s_gain = st.saturation_gain != 0 ? (1 - u / st.saturation_gain) * 0.1f : 0.1f;
    return clarix_polynomial({0, 120, 255}, {0, y1, 255});
}

void clarix_lightness_table(const ClarixState& st, unsigned char* out) {
    for (int p = 0; p < 256; ++p) {
        const float fp = p < 40 ? float(p) * 0.025f : float(255 - p) * 0.004651163f;
        for (int j = 0; j < 256; ++j) {
            const float tj = j < 128 ? float(j) * 0.0078125f : float(255 - j) * 0.007874016f;
            const float v = float(p) * ((st.u + 0.1f - st.s_gain) * tj * fp + st.s_gain + 0.9f);
            out[p * 256 + j] = static_cast<unsigned char>(std::clamp(v, 0.0f, 255.0f));
        }
    }
}

bool clarix_photo_test(const PhotoCounts& c, int32_t saturation_mode) {
    auto ratio = [](uint32_t a, uint32_t b) { return b > 0 ? float(a) / float(b) : 0.0f; };
    const float r1 = ratio(c.lightnessVarying, c.pairs);
    if (r1 < 0.1f) return false;
    const float r2 = ratio(c.lightnessEqual, c.pairs - c.lightnessVarying);
    if (r2 > 0.85f) return false;
    if (r1 <= 0.43f) return r2 <= 0.55f;
    const float r3 = ratio(c.hueVarying, c.pairs);
    if (r3 > 0.04f) return ratio(c.hueEqual, c.pairs - c.hueVarying) <= 0.91f;
    return r3 == 0 && saturation_mode == kClarixSaturationOff;
}

bool clarix_compute(ClarixState& st, const PhotoCounts& counts, ClarixCorrection& out) {
    if (st.s[0] >= 1.0f) st.saturation_mode = kClarixSaturationOff;
    float dark = 0;
    for (int i = 0; i < kDarkBelow; ++i) dark += st.l[i];
    if (dark < kMinDarkShare) return false;
    if (st.tuning.photoTest && !(counts.pairs > kMinPairs && clarix_photo_test(counts, st.saturation_mode))) return false;
    clarix_working_parameters(st);
    ClarixTable levels[3];
    if (!clarix_levels(st, levels)) return false;
    const ClarixTable brightness = clarix_brightness(st);
    ClarixTable contrast;
    if (camera_changed(st.exif.contrast)) {
        for (int j = 0; j < 256; ++j) contrast[j] = static_cast<unsigned char>(j);
        st.l = clarix_remap(st.l, brightness);
    } else {
        contrast = clarix_contrast(st, brightness);
        st.l = clarix_remap(st.l, contrast);
    }
    for (int c = 0; c < 3; ++c)
        for (int j = 0; j < 256; ++j) out.curves[c][j] = contrast[brightness[levels[c][j]]];
    if (camera_changed(st.exif.saturation) || st.exif.sceneType == kBrivoSceneNight)
        st.saturation_mode = kClarixSaturationOff;
    for (int j = 0; j < 256; ++j) out.saturation[j] = static_cast<unsigned char>(j);
    if (st.saturation_mode != kClarixSaturationOff) out.saturation = clarix_saturation(st);
    out.lightness.clear();
    if (st.saturation_mode == kClarixSaturationFull) {
        out.lightness.resize(256 * 256);
        clarix_lightness_table(st, out.lightness.data());
    }
    return true;
}
